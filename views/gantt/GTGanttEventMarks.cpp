/*
 * Turns the model's change events into marks kept on the owning controller, saying which items and
 * links to create, delete, refill or give new dates. OnEvent looks the event's id up in a table
 * filled by the constructor and runs the handler found there, which usually ends in MarkItem,
 * MarkTask or MarkLink. No row or bar is updated here: marks gather by id in the controller's
 * m_itemMarks and m_linkMarks, so several events about one item add up to one entry with combined
 * bits. Renumbering sets a single flag instead, and a calendar edit leaves no mark but asks the
 * draw manager for a repaint.
 */
#include "views/gantt/GTGanttEventMarks.h"

#include "model/GTAssignment.h"
#include "model/GTAssignmentManager.h"
#include "model/GTClassID.h"
#include "model/GTDocument.h"
#include "model/GTEvents.h"
#include "model/GTLink.h"
#include "model/GTLinkManager.h"
#include "model/GTPrefetch.h"
#include "model/GTProject.h"
#include "model/GTResource.h"
#include "model/GTTask.h"
#include "model/GTTreeItem.h"
#include "model/GTTreeItemManager.h"
#include "views/gantt/GTGanttController.h"
#include "views/drawings/NBGanttDrawManager.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Ids listed here are registered with Ignore, so OnEvent answers 0 for them and no mark is left.
const std::int32_t kResultEvents[] = {
    CGTEventTaskUpdateDesignStartDate::kID,   CGTEventTaskUpdateDesignFinishDate::kID,
    CGTEventTaskUpdateDesignDuration::kID,    CGTEventTaskUpdateDesignEarlyStart::kID,
    CGTEventTaskUpdateDesignEarlyFinish::kID, CGTEventTaskUpdateDesignLateStart::kID,
    CGTEventTaskUpdateDesignLateFinish::kID,  CGTEventTaskUpdateDesignESEFSlack::kID,
    CGTEventTaskUpdateDesignLSLFSlack::kID,   CGTEventTaskUpdateDesignIsCriticalPath::kID};

} // namespace

CGTGanttEventMarks::CGTGanttEventMarks(CGTGanttController& owner) : m_owner(owner)
{
    // Has to run before the first event: with an empty table OnEvent answers -1 to whatever it is
    // given.
    BuildEventMap();
}

int CGTGanttEventMarks::OnEvent(CQNEventListener::Event& event)
{
    const auto it = m_eventMap.find(static_cast<std::int32_t>(event.GetID()));
    // The answer tells whether the id is registered, not whether something was marked: an ignored
    // id gives 0, an unknown one -1.
    if (it != m_eventMap.end())
        (this->*(it->second))(event);
    return it == m_eventMap.end() ? -1 : 0;
}

void CGTGanttEventMarks::BuildEventMap()
{
    // Registering an id twice keeps the later handler, so the groups below must not overlap. The
    // handlers cast the event without a check, so an id must go to a handler that expects its
    // event class.
    auto on = [this](std::int32_t id, ModelHandler handler) { m_eventMap[id] = handler; };
    // The task's own fields. The scheduled results (design dates, early and late dates,
    // slacks, critical flag) arrive once per update in the dates notice, and so does an
    // entered start or finish: a row and a bar show only the dates it led to. The entered
    // duration stays: its unit shows without any date moving.
    for (std::int32_t id : {CGTEventTaskUpdateName::kID, CGTEventTaskUpdateDuration::kID,
                            CGTEventTaskUpdateComplete::kID, CGTEventTaskUpdateCost::kID,
                            CGTEventTaskUpdateBaseCost::kID, CGTEventTaskUpdateSetMiletone::kID,
                            CGTEventTaskUpdateResetMiletone::kID, CGTEventTaskUpdateDeadline::kID})
        on(id, &CGTGanttEventMarks::OnTaskChanged);
    for (std::int32_t id : kResultEvents)
        on(id, &CGTGanttEventMarks::Ignore);
    for (std::int32_t id : {CGTEventTaskUpdateStartDate::kID, CGTEventTaskUpdateFinishDate::kID})
        on(id, &CGTGanttEventMarks::Ignore);
    on(static_cast<std::int32_t>(CGTEventTaskDatesChanged::kID), &CGTGanttEventMarks::OnTaskDatesChanged);
    on(CGTEventTreeItemAdd::kID, &CGTGanttEventMarks::OnItemAdded);
    on(CGTEventTreeItemDel::kID, &CGTGanttEventMarks::OnItemDeleted);
    on(CGTEventTreeItemChangeParent::kID, &CGTGanttEventMarks::OnItemParentChanged);
    for (std::int32_t id : {CGTEventTreeItemMoveUp::kID, CGTEventTreeItemMoveDown::kID})
        on(id, &CGTGanttEventMarks::OnItemMoved);
    on(CGTEventTreeItemLinksForAddTreeItems::kID, &CGTGanttEventMarks::Ignore);
    on(CGTEventTreeItemShiftLeft::kID, &CGTGanttEventMarks::OnItemShiftedLeft);
    on(CGTEventTreeItemShiftRight::kID, &CGTGanttEventMarks::OnItemShiftedRight);
    on(CGTEventTreeItemChangeTreePos::kID, &CGTGanttEventMarks::OnItemRenumbered);
    on(CGTEventLinkAdd::kID, &CGTGanttEventMarks::OnLinkAdded);
    on(CGTEventLinkDel::kID, &CGTGanttEventMarks::OnLinkDeleted);
    for (std::int32_t id : {CGTEventLinkUpdateFrom::kID, CGTEventLinkUpdateTo::kID, CGTEventLinkUpdateType::kID})
        on(id, &CGTGanttEventMarks::OnLinkChanged);
    for (std::int32_t id :
         {CGTEventAssignmentAdd::kID, CGTEventAssignmentUpdateResource::kID, CGTEventAssignmentUpdateUse::kID})
        on(id, &CGTGanttEventMarks::OnAssignmentChanged);
    on(CGTEventAssignmentDel::kID, &CGTGanttEventMarks::OnAssignmentDeleted);
    on(CGTEventAssignmentUpdateTask::kID, &CGTGanttEventMarks::OnAssignmentMoved);
    for (std::int32_t id : {CGTEventResourceUpdate::kID, CGTEventResourceUpdateType::kID})
        on(id, &CGTGanttEventMarks::OnResourceChanged);
    for (std::int32_t id : {CGTEventCalendarMSAdd::kID, CGTEventCalendarMSDel::kID, CGTEventCalendarMSUpdate::kID})
        on(static_cast<std::int32_t>(id), &CGTGanttEventMarks::OnCalendarChanged);
}

// Bits are added to those already there: an item added and then renamed before its mark is cleared
// holds kCreate and kRefill in one entry.
void CGTGanttEventMarks::MarkItem(const IGTTreeItem* item, std::uint32_t bits)
{
    if (!m_owner.BelongsHere(item))
        return;
    auto* concrete = dynamic_cast<CGTTreeItem*>(const_cast<IGTTreeItem*>(item));
    if (!concrete)
        return;
    // Indexing creates the entry when the id is new, which is why the tests for a foreign or null
    // item come first.
    CGTGanttController::Mark& mark = m_owner.m_itemMarks[concrete->GetID()];
    mark.item = concrete;
    mark.bits |= bits;
}

void CGTGanttEventMarks::MarkTask(const IGTTask* task, std::uint32_t bits)
{
    MarkItem(m_owner.ItemOfTask(task), bits);
}

// Unlike MarkItem, this does not ask BelongsHere, so an entry says nothing about whether the
// link's ends are shown in this chart.
void CGTGanttEventMarks::MarkLink(CGTLink* link, std::uint32_t bits)
{
    if (!link)
        return;
    CGTGanttController::LinkMark& mark = m_owner.m_linkMarks[link->GetID()];
    mark.link = link;
    mark.bits |= bits;
}

void CGTGanttEventMarks::OnTaskChanged(CQNEventListener::Event& event)
{
    MarkTask(static_cast<CGTEventTask&>(event).GetTask(), CGTGanttController::kRefill);
}

// The chart's shading of non-working time reads the calendars as it paints: an edited
// calendar repaints the chart, whether or not a task moved.
void CGTGanttEventMarks::OnCalendarChanged(CQNEventListener::Event&)
{
    // The draw manager is asked for only once there is a draw kernel; before that there is nothing
    // to repaint and the event passes without effect.
    if (CNBGanttDrawManager* manager = m_owner.m_drawKernel ? m_owner.GetDrawManager() : nullptr)
        manager->InvalidateRect(nullptr);
}

void CGTGanttEventMarks::OnTaskDatesChanged(CQNEventListener::Event& event)
{
    // A reschedule names most of a long plan: its items (of this project by their tasks) are
    // marked in id order, in one walk of the marks, instead of a search of the map each.
    const auto& tasks = static_cast<CGTEventTaskDatesChanged&>(event).GetTasks();
    // The id is copied beside its pointer so that sorting and walking compare numbers without
    // reading the items again.
    std::vector<std::pair<std::int32_t, CGTTreeItem*>> items;
    items.reserve(tasks.size());
    // Each task and then its item is a cache miss of its own: asked for some tasks ahead.
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        // Two stages, because a task must be in cache before its item can be asked for cheaply.
        // With a distance of 8, turn 2 asks for task 18 and turn 10 for that task's item, which is
        // then used in turn 18. The bounds tests stop both stages near the end of the list.
        if (i + 2 * kGTPrefetchAhead < tasks.size())
            GTPrefetchObject(tasks[i + 2 * kGTPrefetchAhead]);
        if (i + kGTPrefetchAhead < tasks.size() && tasks[i + kGTPrefetchAhead])
            tasks[i + kGTPrefetchAhead]->PrefetchItem();
        if (CGTTreeItem* item = m_owner.ItemOfTask(tasks[i]))
            items.emplace_back(item->GetID(), item);
    }
    // Ascending ids match the order of the marks, so the position below only has to move forward
    // and each insertion hint falls next to its place.
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    auto& marks = m_owner.m_itemMarks;
    // Decided once, from the sizes before anything is inserted. Either way the position ends on
    // the first mark whose id is not below the wanted one; only the cost differs.
    const bool walk = GTWalksMap(items.size(), marks.size());
    auto at = marks.begin();
    for (const auto& [id, item] : items) {
        if (walk)
            while (at != marks.end() && at->first < id)
                ++at;
        else
            at = marks.lower_bound(id);
        // With marks 3 and 9 and items 5 and 9, the search for 5 stops at 9, so 5 is inserted
        // before it; the search for 9 then steps on to the existing entry and adds to its bits. A
        // repeated id finds its own entry again.
        if (at == marks.end() || at->first != id)
            at = marks.emplace_hint(at, id, CGTGanttController::Mark{});
        at->second.item = item;
        at->second.bits |= CGTGanttController::kDates;
    }
}

void CGTGanttEventMarks::OnItemAdded(CQNEventListener::Event& event)
{
    CGTTreeItem* item = static_cast<CGTEventTreeItem&>(event).GetTreeItem();
    MarkItem(item, CGTGanttController::kCreate);
    // A project's root shown here (an inserted subproject): its links come with it.
    if (!item || !item->IsProjectRoot() || !m_owner.BelongsHere(item) || !m_owner.m_document)
        return;
    // The added root leads to its task, the task to the item in its own tree, and that tree to the
    // project whose links are wanted.
    IGTTask* task = item->GetTask();
    IGTTreeItem* own = task ? task->GetTreeItem() : nullptr;
    const IGTTreeItemManager* ownTree = own ? own->GetTreeItemManager() : nullptr;
    IGTProject* other = ownTree ? ownTree->GetProject() : nullptr;
    auto* links = dynamic_cast<CGTLinkManager*>(m_owner.m_document->GetKernel()->GetObjectManager()->GetManagerObject(kGTClassLinkManager));
    if (!other || !links)
        return;
    // Walks all links of the manager and takes those with both ends in the inserted project; a
    // link with just one end there is passed over.
    for (IteratorT<IGTLink> it = links->GetLinks(); !it.IsEnd(); it.Next()) {
        IGTLink* link = it.GetCurrent();
        if (link && link->GetFrom() && link->GetTo() && link->GetFrom()->FindTreeItemOf(other) &&
            link->GetTo()->FindTreeItemOf(other))
            MarkLink(dynamic_cast<CGTLink*>(link), CGTGanttController::kCreate);
    }
}

void CGTGanttEventMarks::OnItemDeleted(CQNEventListener::Event& event)
{
    auto& e = static_cast<CGTEventTreeItemDel&>(event);
    CGTTreeItem* item = e.GetTreeItem();
    // A deleted item may have left its tree already: its entry here says where it was.
    const CGTGanttControllerFields* maps = m_owner.ReadMaps();
    // An item with an entry here is marked directly, past the BelongsHere test in MarkItem, which
    // could turn it away once it has left its tree. Without an entry it still has to pass that
    // test.
    if (item && maps && maps->items.find(item->GetID())) {
        CGTGanttController::Mark& mark = m_owner.m_itemMarks[item->GetID()];
        mark.item = item;
        // Earlier bits stay: an item added and deleted between two readings of the marks carries
        // both kCreate and kDelete.
        mark.bits |= CGTGanttController::kDelete;
    } else {
        MarkItem(item, CGTGanttController::kDelete);
    }
    // A deleted item answers no task: keep the one it carried for the links' check.
    if (const auto it = item ? m_owner.m_itemMarks.find(item->GetID()) : m_owner.m_itemMarks.end(); it != m_owner.m_itemMarks.end())
        it->second.task = e.GetTask();
}

void CGTGanttEventMarks::OnItemParentChanged(CQNEventListener::Event& event)
{
    auto& e = static_cast<CGTEventTreeItemChangeParent&>(event);
    CGTTreeItem* item = e.GetTreeItem();
    if (item && !item->IsDeleted())
        MarkItem(item, CGTGanttController::kRefill);
    CGTTreeItem* old = e.GetOldParent();
    // The parent left behind is refilled too, as it has lost a child, unless it has been deleted
    // itself.
    if (old && !old->IsDeleted())
        MarkItem(old, CGTGanttController::kRefill);
}

void CGTGanttEventMarks::OnItemShiftedLeft(CQNEventListener::Event& event)
{
    CGTTreeItem* item = static_cast<CGTEventTreeItem&>(event).GetTreeItem();
    IGTTreeItem* parent = item ? item->GetParent() : nullptr;
    if (!parent)
        return;
    // Refills the item together with its siblings under the parent it has when the event is
    // handled; an item without a parent marks nothing.
    for (std::int32_t i = 0; i < parent->GetChildCount(); ++i)
        MarkItem(parent->GetChild(i), CGTGanttController::kRefill);
}

// The two rows that swapped places among their siblings: placed again and refilled (the rows
// after them are told only that their numbers changed).
void CGTGanttEventMarks::OnItemMoved(CQNEventListener::Event& event)
{
    MarkItem(static_cast<CGTEventTreeItem&>(event).GetTreeItem(), CGTGanttController::kRefill);
}

void CGTGanttEventMarks::OnItemShiftedRight(CQNEventListener::Event& event)
{
    CGTTreeItem* item = static_cast<CGTEventTreeItem&>(event).GetTreeItem();
    // Here the refill goes to the item's current parent alone, not to the item or its siblings.
    if (item)
        MarkItem(item->GetParent(), CGTGanttController::kRefill);
}

void CGTGanttEventMarks::OnItemRenumbered(CQNEventListener::Event& event)
{
    // One flag serves the whole chart: a move that renumbers 500 rows sets it 500 times and adds
    // no marks. Items of other trees leave it alone.
    if (CGTTreeItem* item = static_cast<CGTEventTreeItem&>(event).GetTreeItem(); m_owner.BelongsHere(item))
        m_owner.m_rowsRenumbered = true;
}

void CGTGanttEventMarks::OnLinkAdded(CQNEventListener::Event& event)
{
    MarkLink(static_cast<CGTEventLink&>(event).GetLink(), CGTGanttController::kCreate);
}

void CGTGanttEventMarks::OnLinkDeleted(CQNEventListener::Event& event)
{
    // The id is read from the link itself, so the event must arrive while the deleted link's
    // object still exists.
    MarkLink(static_cast<CGTEventLink&>(event).GetLink(), CGTGanttController::kDelete);
}

void CGTGanttEventMarks::OnLinkChanged(CQNEventListener::Event& event)
{
    MarkLink(static_cast<CGTEventLink&>(event).GetLink(), CGTGanttController::kRefill);
}

void CGTGanttEventMarks::OnAssignmentChanged(CQNEventListener::Event& event)
{
    if (CGTAssignment* assignment = static_cast<CGTEventAssignment&>(event).GetAssignment())
        MarkTask(assignment->GetTask(), CGTGanttController::kRefill);
}

void CGTGanttEventMarks::OnAssignmentDeleted(CQNEventListener::Event& event)
{
    // The task comes from the event rather than from the deleted assignment, and a task deleted as
    // well gets no refill.
    CGTTask* task = static_cast<CGTEventAssignmentDel&>(event).GetTask();
    if (task && !task->IsDeleted())
        MarkTask(task, CGTGanttController::kRefill);
}

void CGTGanttEventMarks::OnAssignmentMoved(CQNEventListener::Event& event)
{
    auto& e = static_cast<CGTEventAssignmentUpdateTask&>(event);
    // Both tasks are refilled, one for gaining the assignment and one for losing it. Their order
    // does not matter, since marks are kept by id.
    MarkTask(e.GetNewTask(), CGTGanttController::kRefill);
    MarkTask(e.GetOldTask(), CGTGanttController::kRefill);
}

void CGTGanttEventMarks::OnResourceChanged(CQNEventListener::Event& event)
{
    CGTResource* resource = static_cast<CGTEventResource&>(event).GetResource();
    if (!resource || !m_owner.m_document)
        return;
    auto* assignments = dynamic_cast<IGTAssignmentManager*>(
        m_owner.m_document->GetKernel()->GetObjectManager()->GetManagerObject(kGTClassAssignmentManager));
    if (!assignments)
        return;
    // A resource edit reaches the rows through its assignments: a task holding the resource twice
    // is marked twice but keeps one entry, and a resource without assignments marks nothing.
    for (IteratorT<IGTAssignment> it = assignments->GetAssignmentsOfResource(resource); !it.IsEnd(); it.Next())
        if (IGTAssignment* a = it.GetCurrent())
            MarkTask(a->GetTask(), CGTGanttController::kRefill);
}
