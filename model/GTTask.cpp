/*
 * Answers questions about one task from its state record and its tree item, and passes edits on.
 * Reads go through Fields(), while structure (children, project, root) comes from the item behind
 * m_reference. Most edits are forwarded to the task manager with the task as first argument; Init,
 * Serialize and AttachToTreeItem work on the task's own record or reference. Managers are looked
 * up through the object manager on each call, so every use allows for a missing one: an edit is
 * then dropped and a query returns a fallback. The record's equality and number checks sit here
 * too, as they decide what counts as a change and what may be loaded.
 */
#include "model/GTTask.h"

#include "kernel/QNArch.h"
#include "kernel/QNAssert.h"
#include "kernel/QNDateTime.h"
#include "kernel/QNStateUndoManager.h"
#include "model/GTAssignmentManager.h"
#include "model/GTCalendarManagerMS.h"
#include "model/GTExactCast.h"
#include "model/GTModelKernel.h"
#include "model/GTProject.h"
#include "model/GTResource.h"
#include "model/GTTaskManager.h"
#include "model/GTTreeItem.h"
#include "model/GTTreeItemManager.h"

#include <algorithm>
#include <cmath>

namespace {

// The tolerance is absolute and includes its limit. A NaN is near nothing, not even another NaN,
// so a record holding one in a date or span never equals its own copy.
bool Near(double a, double b)
{
    return std::fabs(a - b) <= kGTTaskEps;
}

// Stored versions 0 to 9 lack the early and late dates, the slacks and the critical flag.
constexpr std::int32_t kFirstVersionWithCriticalPath = 10;

// Every number a task carries into the scheduling: a file or paste that holds one outside its
// range is refused whole (a NaN result would be posted as changed on every recalculation).
bool HasSchedulableNumbers(const CGTTaskFields& f)
{
    // Each list holds copies under one range rule, so a new numeric field that reaches the
    // scheduling must be added to the list whose rule fits it.
    const auto dates = {f.start, f.finish, f.deadline, f.designStart, f.designFinish,
                        f.earlyStart, f.earlyFinish, f.lateStart, f.lateFinish};
    const auto spans = {f.duration, f.designDuration, f.startSlack, f.finishSlack};
    const auto amounts = {f.baseCost, f.cost, f.complete};
    // Amounts need only be finite: a negative cost or a completion above 1 passes here.
    return std::all_of(dates.begin(), dates.end(), IsQNDayNumber)
           && std::all_of(spans.begin(), spans.end(), IsQNDaySpan)
           && std::all_of(amounts.begin(), amounts.end(), [](double v) { return std::isfinite(v); });
}

} // namespace

// Dates, spans and completion compare within the tolerance, so rounding noise from a recalculation
// is no change. Texts, flags, unit, entry order and both costs compare exactly. A field added to
// the record must be added here as well, or an edit of it alone would look like no change.
bool CGTTaskFields::operator==(const CGTTaskFields& o) const
{
    // The start first: a move differs there, and the texts further on sit in cold cache lines.
    return Near(start, o.start) && name == o.name && note == o.note && hyperlink == o.hyperlink
           && hyperlinkType == o.hyperlinkType && durationUnit == o.durationUnit && lastEntered == o.lastEntered
           && previousEntered == o.previousEntered && milestone == o.milestone && hasDeadline == o.hasDeadline
           && critical == o.critical && baseCost == o.baseCost && cost == o.cost && Near(finish, o.finish)
           && Near(duration, o.duration) && Near(designStart, o.designStart) && Near(designFinish, o.designFinish)
           && Near(designDuration, o.designDuration) && Near(complete, o.complete) && Near(deadline, o.deadline)
           && Near(earlyStart, o.earlyStart) && Near(earlyFinish, o.earlyFinish) && Near(lateStart, o.lateStart)
           && Near(lateFinish, o.lateFinish) && Near(startSlack, o.startSlack) && Near(finishSlack, o.finishSlack);
}

// Without a state record this returns one shared default record, so readers need no null test. The
// cast picks the fields out of the record type, which carries more than the fields.
const CGTTaskFields& CGTTask::Fields() const
{
    static const CGTTaskFields empty;
    const auto* prop = ReadStateT<CGTTaskProp>();
    return prop ? static_cast<const CGTTaskFields&>(*prop) : empty;
}

// Fills the record of a new task. With no record to write it leaves the task as it is.
void CGTTask::Init()
{
    CQNKernel* kernel = GetKernel();
    auto* prop = GetStateT<CGTTaskProp>();
    if (!prop)
        return;
    // A loaded or pasted task takes its name from the data: counting a default name here
    // would move the counter on every open, and an empty stored name must stay empty.
    if (!GTIsLoading(kernel))
        prop->name = MakeDefaultName(kernel, 272, 273);
    // All four dates get the same value, so the task starts out with no length between start and
    // finish. Without the kernel property the date is 0.
    const double date = GTGetPropertyDouble(kernel, kGTPropNewDate).value_or(0.0);
    prop->start = prop->designStart = prop->finish = prop->designFinish = date;
}

// The order of the writes is the file format: the reading half must take the same values in the
// same order, and a new value needs a version test to keep older files readable.
void CGTTask::Serialize(CQNArch& archive)
{
    auto* objects = GetContext().GetObjectManager();
    if (!objects)
        return;
    if (archive.IsStoring()) {
        const CGTTaskFields& f = Fields();
        objects->WriteObjectRef(archive, m_reference);
        archive.WriteBool(f.hasDeadline);
        archive.WriteBool(f.milestone);
        // The last six numbers and the critical flag after them form the block that the reader
        // takes only from newer versions. Keep them together and at the end of this list.
        for (double v : {f.baseCost, f.duration, f.finish, f.start, f.complete, f.cost, f.deadline, f.designDuration,
                         f.designFinish, f.designStart, f.earlyStart, f.earlyFinish, f.lateStart, f.lateFinish,
                         f.startSlack, f.finishSlack})
            archive.WriteDouble(v);
        archive.WriteBool(f.critical);
        archive.WriteWString(f.name.str());
        archive.WriteWString(f.note.str());
        // The enumerations travel as unsigned and are cast back on reading, so -1 is written as
        // 4294967295 and returns as -1.
        archive.WriteUInt(static_cast<std::uint32_t>(f.lastEntered));
        archive.WriteUInt(static_cast<std::uint32_t>(f.previousEntered));
        archive.WriteUInt(static_cast<std::uint32_t>(f.durationUnit));
        return;
    }
    auto* prop = GetStateT<CGTTaskProp>();
    if (!prop)
        return;
    objects->ReadObjectRef(archive, m_reference);
    // Values are read into a local record and moved over only at the end, so a failed read leaves
    // the task's fields as they were. The item reference is read directly into the member before
    // that.
    CGTTaskFields f; // the hyperlink is not stored: a loaded task has none
    archive.ReadBool(f.hasDeadline);
    archive.ReadBool(f.milestone);
    for (double* v : {&f.baseCost, &f.duration, &f.finish, &f.start, &f.complete, &f.cost, &f.deadline,
                      &f.designDuration, &f.designFinish, &f.designStart})
        archive.ReadDouble(*v);
    // A negative version is read with the newest layout. Version 9 skips the block and keeps the
    // defaults for these fields; version 10 reads it.
    if (objects->GetStoredFormatVersion() < 0 || objects->GetStoredFormatVersion() >= kFirstVersionWithCriticalPath) {
        for (double* v : {&f.earlyStart, &f.earlyFinish, &f.lateStart, &f.lateFinish, &f.startSlack, &f.finishSlack})
            archive.ReadDouble(*v);
        archive.ReadBool(f.critical);
    }
    std::u16string name, note;
    archive.ReadWString(name);
    archive.ReadWString(note);
    f.name = std::move(name);
    f.note = std::move(note);
    std::uint32_t last = 0, previous = 0, unit = 0;
    archive.ReadUInt(last);
    archive.ReadUInt(previous);
    archive.ReadUInt(unit);
    f.lastEntered = static_cast<std::int32_t>(last);
    f.previousEntered = static_cast<std::int32_t>(previous);
    f.durationUnit = static_cast<std::int32_t>(unit);
    // Tested before the number check, so that an earlier failure keeps its own reason instead of
    // being replaced by BadValue.
    if (archive.IsFailed())
        return;
    if (!HasSchedulableNumbers(f)) {
        archive.SetFailure(EQNArchFailure::BadValue);
        return;
    }
    // Assigns the fields part only; whatever else the state record holds stays untouched.
    static_cast<CGTTaskFields&>(*prop) = std::move(f);
}

// Can be null, for instance before an item is bound, so callers test the result before they use
// it.
CGTTreeItem* CGTTask::GetItem() const
{
    return GTExactCast<CGTTreeItem>(m_reference.GetObject());
}

CGTTaskManager* CGTTask::GetTaskManager() const
{
    auto* objects = GetContext().GetObjectManager();
    return objects ? GTExactCast<CGTTaskManager>(objects->GetManagerObject(kGTClassTaskManager)) : nullptr;
}

// True for an item without a parent whose tree belongs to a project. A parentless item in a tree
// with no owner project does not count.
bool CGTTask::IsProjectSummary() const
{
    const CGTTreeItem* item = GetItem();
    if (!item || item->GetParentItem())
        return false;
    const CGTTreeItemManager* tree = item->GetManager();
    return tree && tree->GetOwnerProject();
}

IGTProject* CGTTask::GetProjectInterface()
{
    if (!IsProjectSummary())
        return nullptr;
    // The test above has already found the item, its manager and the owner project, so the chain
    // needs no null tests. Loosening IsProjectSummary would make this line unsafe.
    return GetItem()->GetManager()->GetOwnerProject();
}

IGTTreeItem* CGTTask::GetTreeItem() const
{
    return GetItem();
}

// Having children wins over the milestone flag: a milestone that gains a child reads as a phase,
// and as a milestone again once the last child is gone, if the flag is still set. Only the child
// test is cached, because it depends on the tree; the flag is read afresh each time.
EGTTaskKind CGTTask::GetKind() const
{
    // A cancelled update puts items' records back and tells nobody: its count joins the stamp.
    const CQNStateUndoManager* undo = GetUndoManager();
    // With a shape stamp of 40 and 2 rollbacks the key is 42. A cancelled update makes it 43,
    // which no longer matches, so the children are counted again.
    const std::uint64_t stamp = CGTTreeItem::GetShapeStamp() + (undo ? undo->GetRollbackCount() : 0);
    const void* object = m_reference.GetObject();
    // The bound object is part of the key too, as attaching the task to another item need not move
    // the stamp.
    if (stamp != m_kindStamp || object != m_kindItem) {
        const CGTTreeItem* item = GetItem();
        m_kindPhase = item && item->GetChildCount() > 0;
        m_kindStamp = stamp;
        m_kindItem = object;
    }
#ifdef QN_DEBUG_CHECKS
    // Recounts on each call in checked builds, to catch a change of children that did not move the
    // stamp.
    QN_ASSERT(m_kindPhase == (GetItem() && GetItem()->GetChildCount() > 0));
#endif
    if (m_kindPhase)
        return GTTaskKindPhase;
    return Fields().milestone ? GTTaskKindMilestone : GTTaskKindTask;
}

// The last two entered values decide which end is held. Start and finish, in either order, give a
// fixed task. Duration entered after finish holds the finish; duration after anything else holds
// the start. A lone start or finish holds itself, and a last entry of another value gives no mode.
EGTScheduleMode CGTTask::GetScheduleMode() const
{
    const std::int32_t a = Fields().lastEntered;
    const std::int32_t b = Fields().previousEntered;
    switch (a) {
    case GTEnteredStart:
        return b == GTEnteredFinish ? GTScheduleFixed : GTScheduleStartDriven;
    case GTEnteredFinish:
        return b == GTEnteredStart ? GTScheduleFixed : GTScheduleFinishDriven;
    case GTEnteredDuration:
        return b == GTEnteredFinish ? GTScheduleFinishDriven : GTScheduleStartDriven;
    default:
        return GTScheduleNone;
    }
}

// Looks past a duration to the date entered before it: duration after finish gives finish. If
// neither entry is a date, the answer is start.
std::int32_t CGTTask::GetLastEnteredDate() const
{
    const std::int32_t a = Fields().lastEntered;
    const std::int32_t b = Fields().previousEntered;
    if (a == GTEnteredStart || a == GTEnteredFinish)
        return a;
    if (b == GTEnteredStart || b == GTEnteredFinish)
        return b;
    return GTEnteredStart;
}

bool CGTTask::IsRootTask() const
{
    const CGTTreeItem* item = GetItem();
    return item && item->IsRoot();
}

namespace {

CGTCalendarManagerMS* FindCalendars(const CGTTask& task)
{
    auto* objects = task.GetContext().GetObjectManager();
    return objects ? GTExactCast<CGTCalendarManagerMS>(objects->GetManagerObject(kGTClassCalendarManagerMS))
                   : nullptr;
}

} // namespace

// Durations are stored in days. Without a calendar manager the plain number of days is returned,
// whatever the task's unit.
double CGTTask::GetDurationInUnit() const
{
    CGTCalendarManagerMS* calendars = FindCalendars(*this);
    return calendars ? calendars->DaysToUnit(Fields().duration, Fields().durationUnit) : Fields().duration;
}

double CGTTask::GetDesignDurationInUnit() const
{
    CGTCalendarManagerMS* calendars = FindCalendars(*this);
    double days = Fields().designDuration;
    if (!calendars)
        return days;
    // For a phase, the stored design duration is replaced by the working time between its design
    // dates, measured with the first calendar. The stored value is used when there is no calendar.
    if (IsPhase())
        if (const CGTCalendarMS* standard = calendars->GetFirstCalendar())
            standard->GetWorkBetween(Fields().designStart, Fields().designFinish, days, nullptr);
    return calendars->DaysToUnit(days, Fields().durationUnit);
}

double CGTTask::GetStartSlackInUnit(std::int32_t unit) const
{
    CGTCalendarManagerMS* calendars = FindCalendars(*this);
    return calendars ? calendars->DaysToUnit(Fields().startSlack, unit) : Fields().startSlack;
}

double CGTTask::GetFinishSlackInUnit(std::int32_t unit) const
{
    CGTCalendarManagerMS* calendars = FindCalendars(*this);
    return calendars ? calendars->DaysToUnit(Fields().finishSlack, unit) : Fields().finishSlack;
}

std::int32_t CGTTask::GetChildCount() const
{
    const CGTTreeItem* item = GetItem();
    return item ? item->GetChildCount() : 0;
}

// Null when there is no item or no such child; the child's own task may be null as well.
IGTTask* CGTTask::GetChild(std::int32_t i) const
{
    const CGTTreeItem* item = GetItem();
    CGTTreeItem* child = item ? item->GetChildItem(i) : nullptr;
    return child ? child->GetTask() : nullptr;
}

IGTTask* CGTTask::InsertChild(std::int32_t position)
{
    CGTTaskManager* m = GetTaskManager();
    return m ? m->InsertChildTask(this, position) : nullptr;
}

std::int32_t CGTTask::DeleteChild(std::int32_t i)
{
    if (CGTTaskManager* m = GetTaskManager())
        m->DeleteChildTask(this, i);
    // The result is 0 whether or not a child was deleted, so it says nothing about success.
    return 0;
}

IGTTreeItem* CGTTask::FindTreeItemOf(IGTProject* project) const
{
    if (!project)
        return nullptr;
    CGTTreeItem* item = GetItem();
    if (!item)
        return nullptr;
    // The task's own item is tried before its linked copies. Both sides are compared as IGTProject
    // pointers, because a class pointer and a pointer to one of its bases can differ in address.
    if (static_cast<IGTProject*>(item->GetOwnerProject()) == project)
        return item;
    for (std::int32_t i = 0; i < item->GetLinkedCount(); ++i) {
        CGTTreeItem* copy = item->GetLinkedItem(i);
        if (copy && static_cast<IGTProject*>(copy->GetOwnerProject()) == project)
            return copy;
    }
    return nullptr;
}

void CGTTask::SetName(std::u16string_view name)
{
    if (CGTTaskManager* m = GetTaskManager())
        m->SetTaskName(this, name);
}

void CGTTask::SetNote(std::u16string_view note)
{
    if (CGTTaskManager* m = GetTaskManager())
        m->SetTaskNote(this, note);
}

// False also when there is no task manager, so a false result does not tell why the flag was left
// alone.
bool CGTTask::SetMilestone(bool milestone)
{
    CGTTaskManager* m = GetTaskManager();
    return m && m->SetTaskMilestone(this, milestone);
}

void CGTTask::Delete()
{
    if (CGTTaskManager* m = GetTaskManager())
        m->DeleteTaskTree(this);
}

// Ties both directions: the task refers to this item, and the item and its copies refer to the
// task. A null item keeps the present binding.
void CGTTask::AttachToTreeItem(CGTTreeItem* item)
{
    if (!item)
        return;
    m_reference.Bind(item);
    item->SetObjectOnAllCopies(this);
}

IGTTask* CGTTask::InsertSubproject(std::int32_t position, CGTProject* project)
{
    CGTTaskManager* m = GetTaskManager();
    return m ? m->InsertSubproject(this, position, project) : nullptr;
}

// Lets a caller that still holds a deleted task call this without setting off a recalculation of
// it.
void CGTTask::RecalcIfAlive(bool keepAssignments)
{
    if (IsDeleted())
        return;
    if (CGTTaskManager* m = GetTaskManager())
        m->RecalcTask(this, keepAssignments);
}

// Setters that only forward to the task manager.
#define GT_TASK_FORWARD(Method, ManagerMethod, Params, Args) \
    void CGTTask::Method Params                              \
    {                                                         \
        if (CGTTaskManager* m = GetTaskManager())             \
            m->ManagerMethod Args;                            \
    }

// Each line expands to a whole method: SetStart(date) calls SetTaskStart(this, date) on the
// manager. The parentheses around the parameter and argument lists keep their commas from
// splitting the macro's arguments.
GT_TASK_FORWARD(SetHyperlink, SetTaskHyperlink, (std::u16string_view text, std::int32_t type), (this, text, type))
GT_TASK_FORWARD(SetStart, SetTaskStart, (double date), (this, date))
GT_TASK_FORWARD(SetFinish, SetTaskFinish, (double date), (this, date))
GT_TASK_FORWARD(SetDuration, SetTaskDuration, (double days, std::int32_t unit), (this, days, unit))
GT_TASK_FORWARD(SetDurationInUnit, SetTaskDurationInUnit, (double value, std::int32_t unit), (this, value, unit))
GT_TASK_FORWARD(SetStartAndDuration, SetTaskStartAndDuration, (double start, double days, std::int32_t unit),
                (this, start, days, unit))
GT_TASK_FORWARD(SetStartAndFinish, SetTaskStartAndFinish, (double start, double finish), (this, start, finish))
GT_TASK_FORWARD(MoveBy, MoveTaskBy, (double days), (this, days))
GT_TASK_FORWARD(SetBaseCost, SetTaskBaseCost, (double cost), (this, cost))
GT_TASK_FORWARD(SetComplete, SetTaskComplete, (double fraction), (this, fraction))
GT_TASK_FORWARD(SetHasDeadline, SetTaskHasDeadline, (bool hasDeadline), (this, hasDeadline))
GT_TASK_FORWARD(SetDeadline, SetTaskDeadline, (double date), (this, date))
GT_TASK_FORWARD(SetDesignStart, SetTaskDesignStart, (double date), (this, date))
GT_TASK_FORWARD(SetDesignFinish, SetTaskDesignFinish, (double date), (this, date))
GT_TASK_FORWARD(SetDesignDuration, SetTaskDesignDuration, (double days), (this, days))
GT_TASK_FORWARD(SetCost, SetTaskCost, (double cost), (this, cost))
GT_TASK_FORWARD(SetEarlyStart, SetTaskEarlyStart, (double date), (this, date))
GT_TASK_FORWARD(SetEarlyFinish, SetTaskEarlyFinish, (double date), (this, date))
GT_TASK_FORWARD(SetLateStart, SetTaskLateStart, (double date), (this, date))
GT_TASK_FORWARD(SetLateFinish, SetTaskLateFinish, (double date), (this, date))
GT_TASK_FORWARD(SetStartSlack, SetTaskStartSlack, (double days), (this, days))
GT_TASK_FORWARD(SetFinishSlack, SetTaskFinishSlack, (double days), (this, days))
GT_TASK_FORWARD(SetCritical, SetTaskCritical, (bool critical), (this, critical))

#undef GT_TASK_FORWARD

double CGTTask::GetResourceCostInPeriod(double from, double to) const
{
    // The manager takes a non-const task, hence the cast in this const query. Without a manager
    // the cost is 0.
    CGTTaskManager* m = GetTaskManager();
    return m ? m->GetResourceCostInPeriod(const_cast<CGTTask*>(this), from, to) : 0.0;
}

double CGTTask::GetBaseCostInPeriod(double from, double to) const
{
    CGTTaskManager* m = GetTaskManager();
    return m ? m->GetBaseCostInPeriod(const_cast<CGTTask*>(this), from, to) : 0.0;
}

void CGTTask::SetCompleteDate(double date)
{
    if (CGTTaskManager* m = GetTaskManager())
        m->SetTaskCompleteDate(this, date);
}

double CGTTask::GetCompleteDate() const
{
    CGTTaskManager* m = GetTaskManager();
    // Without a manager the fallback is the design start.
    return m ? m->GetTaskCompleteDate(const_cast<CGTTask*>(this)) : GetDesignStart();
}

// The result tells whether the first assignment's resource is a worker, not whether anything was
// found: a list that starts with another kind of resource is filled and still gives false. The
// list is emptied first, so old entries never survive a failed call.
bool CGTTask::CollectAssignments(std::vector<CGTAssignment*>& out) const
{
    out.clear();
    auto* objects = GetContext().GetObjectManager();
    auto* assignments =
        objects ? GTExactCast<CGTAssignmentManager>(objects->GetManagerObject(kGTClassAssignmentManager)) : nullptr;
    if (!assignments)
        return false;
    assignments->CollectAssignments(this, out);
    const CGTResource* first = out.empty() ? nullptr : out.front()->GetResourceObject();
    return first && first->IsWorker();
}
