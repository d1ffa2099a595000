/*
 * Stands between the selected tasks and the dialog's data. SetSelection loads the data from the
 * first task, marks the values the other tasks do not share, and for the sheet also builds the
 * link and resource rows. Edits return by two routes: OnValueChanged writes one value to the
 * selected tasks at once, while Apply writes the modified fields, then the assignments, then the
 * links inside one kernel update. The controller is set inactive while it loads a selection and
 * while it applies the fields. Values are told apart by numeric ids, which must agree between
 * loading, OnValueChanged and ApplyTaskFields.
 */
#include "dialogs/task/GTTaskInfoDlgController.h"

#include "appdata/GTKernelLookup.h"
#include "appdata/GTTexts.h"
#include "appdata/NBDialog.h"
#include "dialogs/panes/GTDlgTaskGeneralPane.h"
#include "framework/QNMessageBox.h"
#include "kernel/QNKernel.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTAssignmentManager.h"
#include "model/GTClassID.h"
#include "model/GTLink.h"
#include "model/GTLinkManager.h"
#include "model/GTResourceManager.h"
#include "model/GTTask.h"
#include "model/GTTreeItem.h"
#include "model/GTTreeItemManager.h"

#include <cmath>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr double kDeadlineAfterFinish = 0.703; // days after the scheduled finish
constexpr std::uint32_t kInformationBox = 0x100;

// Cuts the time of day off: 45000.75 becomes 45000. Dates are shown and compared in this form.
double WholeDay(double date)
{
    return std::trunc(date);
}

// The milestone test comes first, so a task that answers yes to both questions counts as a
// milestone.
eStateTask KindOf(const IGTTask& task)
{
    if (task.IsMilestone())
        return StateTaskMilestone;
    return task.IsPhase() ? StateTaskPhase : StateTaskTask;
}

// A missing object gives -1, the same number that marks a link row without a link.
std::int32_t IdOf(const IQNKernelObject* object)
{
    return object ? object->GetID() : -1;
}

// "12 - Name": the row of the task's own tree item and its name.
std::u16string Numbered(const IGTTask* task)
{
    if (!task)
        return {};
    const IGTTreeItem* item = task->GetTreeItem();
    // A task without a tree item gets row 0. The text built here is digits and ASCII signs only,
    // so widening it character by character is exact.
    const std::string row = std::to_string(item ? item->GetTreePos() : 0) + " - ";
    return std::u16string(row.begin(), row.end()) + task->GetName();
}

std::u16string LinkRefusal(std::int32_t code)
{
    // A code without a message gives an empty text; the refusal line then names the predecessor
    // alone.
    const GTText::LinkCheckMessage* message = GTText::FindLinkCheckMessage(code);
    return message ? message->text.Text() : std::u16string();
}

// Identifies a candidate by task, row and name. The name is held by pointer but compared by
// content, so the string must stay where it is for as long as the key is in a set.
struct CandidateKey {
    std::int32_t id;
    std::int32_t position;
    const std::u16string* name;
    bool operator==(const CandidateKey& o) const { return id == o.id && position == o.position && *name == *o.name; }
};
// Packs the id into the upper and the position into the lower 32 bits: id 5 at position 3 gives
// 21474836483. The name is left out, which is allowed, since equal keys still hash alike and the
// comparison separates the rest.
struct CandidateHash {
    std::size_t operator()(const CandidateKey& k) const
    {
        return std::hash<std::int64_t>()((std::int64_t(k.id) << 32) ^ std::uint32_t(k.position));
    }
};

} // namespace

CGTTaskInfoDlgController::CGTTaskInfoDlgController(bool pane) : m_pane(pane) {}

CGTTaskInfoDlgController::~CGTTaskInfoDlgController()
{
    m_selectedTasks.clear();
    m_selection.clear();
}

std::unique_ptr<CNBDlgData> CGTTaskInfoDlgController::CreateData()
{
    auto data = std::make_unique<CGTTaskInfoDlgData>();
    // From here on the data reports changed values to this controller through OnValueChanged.
    data->SetListener(this);
    m_formats = nullptr;
    return data;
}

IGTTask* CGTTaskInfoDlgController::FirstTask() const
{
    // Null for an empty selection, for an empty first entry and for an item without a task.
    // Callers treat these alike.
    return m_selection.empty() || !m_selection.front() ? nullptr : m_selection.front()->GetTask();
}

// The last second of the given day. For 45000.4 that is 45001 less 1/86400, about 45000.99999. A
// finish picked as a day thus includes that whole day.
double CGTTaskInfoDlgController::EndOfDay(double day)
{
    return std::floor(WholeDay(day) + 1.0) - 1.0 / 86400.0;
}

void CGTTaskInfoDlgController::SetSelection(const std::vector<IGTTreeItem*>& items, IQNKernel* kernel,
                                            INBFormatManager* formats)
{
    // What was typed into the pane belongs to the tasks it was typed for: a click into a view
    // that takes no focus changes the selection without the focus loss that would save it.
    if (m_pane && IsActive())
        if (auto* pane = dynamic_cast<CGTDlgTaskGeneralPane*>(GetDialog()))
            pane->SavePendingEdits();
    // Comes after the pending edits are saved, which need the old selection and an active
    // controller.
    SetActive(false);
    m_formats = formats;
    m_selection = items;
    m_kernel = kernel;
    if (CGTTaskInfoDlgData* data = GetData()) {
        // An empty selection makes the data invalid, though the fill below still runs.
        data->SetValid(!items.empty());
        FillFromSelection(*data);
        // The pane leaves the assignments out, as FillFromSelection does with the links.
        if (!m_pane)
            FillAssignments(items, kernel);
    } else {
        // Without data no fill renews this set, and it would go on pointing to tasks of the
        // previous selection.
        m_selectedTasks.clear();
    }
    // The dialog is refreshed before the controller becomes active again, so the refresh still
    // counts as loading.
    if (CNBDialog* dialog = GetDialog())
        dialog->UpdateFromController();
    SetActive(true);
}

void CGTTaskInfoDlgController::FillFromSelection(CGTTaskInfoDlgData& data)
{
    // The first task supplies the values shown. If it is missing, the plain values in the data
    // stay as they are.
    IGTTask* first = FirstTask();
    if (first) {
        data.name.Fill(first->GetName());
        data.duration.Fill(first->GetDesignDurationInUnit());
        data.durationUnit.Fill(static_cast<eStdTime>(first->GetDurationUnit()));
        data.complete.Fill(first->GetComplete());
        data.kind.Fill(KindOf(*first));
        data.start.Fill(WholeDay(first->GetDesignStart()));
        data.finish.Fill(WholeDay(first->GetDesignFinish()));
        data.hasDeadline.Fill(first->HasDeadline());
        // Without a deadline the finish day stands in, so the picker has a sensible date to show.
        // hasDeadline tells the two cases apart.
        data.deadline.Fill(WholeDay(first->HasDeadline() ? first->GetDeadline() : first->GetDesignFinish()));
        data.baseCost.Fill(first->GetBaseCost());
        data.cost.Fill(first->GetCost());
        data.note.Fill(first->GetNote());
        // Each further task is compared with the first one's values in the data. With durations of
        // 2, 2 and 5 days the third task marks the duration as differing.
        for (std::size_t i = 1; i < m_selection.size(); ++i) {
            const IGTTask* task = m_selection[i] ? m_selection[i]->GetTask() : nullptr;
            if (!task)
                continue;
            // Sets the mark and never takes it back, so a later task that agrees does not hide an
            // earlier one that differs.
            auto differ = [&data](int id, bool differs) {
                if (differs)
                    data.SetState(id, ValueStateSelectionDiffers);
            };
            differ(12, task->GetNote() != data.note.Get());
            differ(1, task->GetName() != data.name.Get());
            // Number and unit share one mark. They are compared as entered, not as lengths of
            // time, so 7 days and 1 week differ.
            differ(2, task->GetDesignDurationInUnit() != data.duration.Get()
                          || task->GetDurationUnit() != data.durationUnit.Get());
            differ(4, task->GetComplete() != data.complete.Get());
            differ(5, KindOf(*task) != data.kind.Get());
            // Whole days are compared: starts at 45000.3 and 45000.7 count as equal.
            differ(6, WholeDay(task->GetDesignStart()) != data.start.Get());
            differ(7, WholeDay(task->GetDesignFinish()) != data.finish.Get());
            differ(8, task->HasDeadline() != data.hasDeadline.Get());
            // A task without a deadline has no date to compare; that it lacks one is already
            // covered by id 8.
            if (task->HasDeadline())
                differ(9, WholeDay(task->GetDeadline()) != data.deadline.Get());
            differ(10, task->GetBaseCost() != data.baseCost.Get());
        }
    }

    if (m_pane)
        return;
    data.linkCandidates.clear();
    data.linkRows.clear();
    if (m_selection.size() == 1 && first) {
        // The answer is true when there is nothing to link to, so this branch is the one without
        // candidates.
        if (BuildLinkCandidates(first, data)) {
            data.linksUnavailable = true;
            data.severalSelected = false;
        } else {
            data.linksUnavailable = false;
            BuildLinkRows(first, data);
        }
    } else {
        // An empty selection, or a single item without a task, ends up here as well and is handled
        // like several tasks.
        data.linksUnavailable = true;
        data.severalSelected = true;
    }
}

int CGTTaskInfoDlgController::ShowPage(int page)
{
    // Lets the sheet open even if the last selection left the data invalid.
    if (CNBDlgData* data = GetDlgData())
        data->SetValid(true);
    // Set before the modal call, because the sheet reads the start page while it prepares its
    // pages.
    m_startPage = page;
    return ShowModal();
}

void CGTTaskInfoDlgController::BeginApply()
{
    // Opens the update that EndApply closes. The two must be paired, with the same m_kernel at
    // both ends.
    if (m_kernel)
        m_kernel->BeginUpdate();
}

void CGTTaskInfoDlgController::EndApply()
{
    if (m_kernel)
        m_kernel->EndUpdate();
}

void CGTTaskInfoDlgController::OnValueChanged(CBaseValueState*, int id)
{
    CGTTaskInfoDlgData* data = GetData();
    if (!data || !m_kernel)
        return;
    // One update spans the whole selection, so the changes to several tasks are grouped in the
    // kernel.
    CQNUpdateBracket<IQNKernel> update(*m_kernel);
    // Taken from the kind in the data, not asked of each task: it decides for the whole selection
    // whether duration, progress and finish are written.
    const bool plainTask = data->kind.Get() == StateTaskTask;
    for (IGTTreeItem* item : m_selection) {
        IGTTask* task = item ? item->GetTask() : nullptr;
        // The selection may still hold tasks that were deleted in the meantime; they are left
        // alone.
        if (!task || task->IsDeleted())
            continue;
        switch (id) {
        case 1: task->SetName(data->name.Get()); break;
        // Number and unit are meaningful only together, so a change of one writes both.
        case 2:
        case 3:
            if (plainTask)
                task->SetDurationInUnit(data->duration.Get(), data->durationUnit.Get());
            break;
        case 4:
            if (plainTask)
                task->SetComplete(data->complete.Get());
            break;
        case 5:
            // A phase in a mixed selection keeps its kind while the other tasks change theirs.
            if (!task->IsPhase())
                task->SetMilestone(data->kind.Get() == StateTaskMilestone);
            break;
        case 6: task->SetStart(data->start.Get()); break;
        case 7:
            // The picker supplies the start of a day; the task is to finish at the end of it.
            if (plainTask)
                task->SetFinish(EndOfDay(data->finish.Get()));
            break;
        case 8:
            task->SetHasDeadline(data->hasDeadline.Get());
            // A deadline just switched on needs a date. With a scheduled finish of 45000.0 it
            // becomes 45000.703, until id 9 brings a picked date.
            if (data->hasDeadline.Get())
                task->SetDeadline(task->GetDesignFinish() + kDeadlineAfterFinish);
            break;
        case 9:
            if (data->hasDeadline.Get())
                task->SetDeadline(data->deadline.Get());
            break;
        case 10: task->SetBaseCost(data->baseCost.Get()); break;
        default: break;
        }
    }
}

int CGTTaskInfoDlgController::OnEndEvents(const EventList&)
{
    // Reloads everything from the model after a round of events. The copy is needed because
    // SetSelection overwrites m_selection and goes on reading its argument afterwards.
    SetSelection(std::vector<IGTTreeItem*>(m_selection), m_kernel, m_formats);
    return 0;
}

void CGTTaskInfoDlgController::Apply()
{
    std::u16string refusals;
    {
        // The inner block closes the update before the message box opens; otherwise the kernel
        // would stay in the update until the user answers. Without a kernel there is no bracket.
        std::unique_ptr<CQNUpdateBracket<IQNKernel>> update;
        if (m_kernel)
            update = std::make_unique<CQNUpdateBracket<IQNKernel>>(*m_kernel);
        ApplyTaskFields();
        ApplyAssignments();
        refusals = ApplyLinks();
    }
    if (!refusals.empty())
        ShowMessageBox(refusals, GTText::MsgLinkErrorTitle.Text(), kInformationBox);
}

void CGTTaskInfoDlgController::ApplyTaskFields()
{
    SetActive(false);
    if (CGTTaskInfoDlgData* data = GetData()) {
        // Only values in the modified state are written. One that merely differs between the tasks
        // is skipped, so each task keeps its own.
        auto modified = [data](int id) { return data->GetState(id) == ValueStateModified; };
        const bool plainTask = data->kind.Get() == StateTaskTask;
        // Runs a write on each selected task that still exists, passing over empty items and
        // deleted tasks.
        auto each = [this](auto write) {
            for (IGTTreeItem* item : m_selection)
                if (IGTTask* task = item ? item->GetTask() : nullptr; task && !task->IsDeleted())
                    write(*task);
        };
        if (modified(12))
            each([data](IGTTask& t) { t.SetNote(data->note.Get()); });
        if (modified(1))
            each([data](IGTTask& t) { t.SetName(data->name.Get()); });
        // Either id writes the pair, as in OnValueChanged.
        if ((modified(2) || modified(3)) && plainTask)
            each([data](IGTTask& t) { t.SetDurationInUnit(data->duration.Get(), data->durationUnit.Get()); });
        if (modified(4) && plainTask)
            each([data](IGTTask& t) { t.SetComplete(data->complete.Get()); });
        if (modified(5))
            each([data](IGTTask& t) {
                // Asked of each task, since a selection can mix phases with ordinary tasks.
                if (!t.IsPhase())
                    t.SetMilestone(data->kind.Get() == StateTaskMilestone);
            });
        if (modified(6))
            each([data](IGTTask& t) { t.SetStart(data->start.Get()); });
        // A start and a duration entered together fix the finish: writing it too would make the
        // finish the last entered value.
        if (modified(7) && plainTask && !(modified(6) && modified(2)))
            each([data](IGTTask& t) { t.SetFinish(EndOfDay(data->finish.Get())); });
        // The flag goes first, so that the date below meets a task that already has a deadline.
        if (modified(8))
            each([data](IGTTask& t) { t.SetHasDeadline(data->hasDeadline.Get()); });
        if (modified(9) && data->hasDeadline.Get())
            each([data](IGTTask& t) { t.SetDeadline(data->deadline.Get()); });
        if (modified(10))
            each([data](IGTTask& t) { t.SetBaseCost(data->baseCost.Get()); });
    }
    SetActive(true);
}

// ---------------------------------------------------------------------------------------
// Links

bool CGTTaskInfoDlgController::BuildLinkCandidates(IGTTask* task, CGTTaskInfoDlgData& data) const
{
    data.linkCandidates.clear();
    IGTTreeItem* own = task ? task->GetTreeItem() : nullptr;
    // True stands for no candidates. A task without a tree item has no place in a tree from which
    // others could be offered.
    if (!own)
        return true;
    // The trees to search: the one of the task's own item and those of the items linked to it.
    std::vector<IGTTreeItem*> references{own};
    for (std::int32_t i = 0; i < own->GetLinkedCount(); ++i)
        if (IGTTreeItem* linked = own->GetLinked(i))
            references.push_back(linked);
    // Names live in the list; the set points into it, so reserve the worst case first.
    std::size_t itemCount = 0;
    for (IGTTreeItem* reference : references)
        if (IGTTreeItemManager* tree = reference->GetTreeItemManager())
            for (auto it = tree->GetItems(nullptr, true); !it.IsEnd(); it.Next())
                ++itemCount;
    // The second walk adds at most one candidate per counted item, so the list never reallocates
    // and the name pointers in the set stay good.
    data.linkCandidates.reserve(itemCount);
    std::unordered_set<CandidateKey, CandidateHash> seen;
    for (IGTTreeItem* reference : references) {
        IGTTreeItemManager* tree = reference->GetTreeItemManager();
        if (!tree)
            continue;
        for (auto it = tree->GetItems(nullptr, true); !it.IsEnd(); it.Next()) {
            IGTTreeItem* item = it.GetCurrent();
            IGTTask* other = item ? item->GetTask() : nullptr;
            // Leaves out the task itself and whatever lies above or below the reference item. For
            // a task inside a phase, its sibling is offered but the phase is not.
            if (!other || other == task || item->IsDescendantOf(reference) || reference->IsDescendantOf(item))
                continue;
            SGTLinkCandidate candidate{other->GetID(), item->GetTreePos(), other->GetName()};
            // Several references can lead to the same tree, which would list its items again. A
            // task that appears at another position still gets its own entry.
            if (seen.count(CandidateKey{candidate.taskId, candidate.position, &candidate.name}))
                continue;
            data.linkCandidates.push_back(std::move(candidate));
            // The key must point to the name in the list, since the local one has been moved from
            // and ends with this pass.
            const SGTLinkCandidate& kept = data.linkCandidates.back();
            seen.insert(CandidateKey{kept.taskId, kept.position, &kept.name});
        }
    }
    return data.linkCandidates.empty();
}

void CGTTaskInfoDlgController::BuildLinkRows(IGTTask* task, CGTTaskInfoDlgData& data) const
{
    data.linkRows.clear();
    auto* links = GTKernelManager<IGTLinkManager>(m_kernel, kGTClassLinkManager);
    if (!links || !task)
        return;
    // Links that lead to the task, so each row stands for a predecessor. The link's id is kept in
    // the row, which lets ApplyLinks change that link in place.
    for (auto it = links->GetLinksTo(task); !it.IsEnd(); it.Next()) {
        IGTLink* link = it.GetCurrent();
        auto row = std::make_unique<SGTTaskLinkRow>();
        row->linkId = link->GetID();
        row->predecessorId = IdOf(link->GetFrom());
        row->type = link->GetType();
        row->lag = link->GetLagInUnit();
        row->lagUnit = link->GetLagUnit();
        data.linkRows.push_back(std::move(row));
    }
}

std::u16string CGTTaskInfoDlgController::ApplyLinks()
{
    auto* links = GTKernelManager<IGTLinkManager>(m_kernel, kGTClassLinkManager);
    CGTTaskInfoDlgData* data = GetData();
    IGTTask* edited = FirstTask();
    // An empty text means that nothing was refused, and so also that there was nothing to apply.
    if (!links || !data || !edited)
        return {};
    std::u16string text;
    // The first refusal writes the heading with the edited task, and each one adds a line for its
    // predecessor. The text stays empty while all goes well.
    auto refuse = [&](const IGTTask* predecessor, std::int32_t code) {
        if (text.empty())
            text = GTText::MsgLinkErrorProlog.Text() + u"\"" + Numbered(edited) + u"\" :\n\n";
        text += GTText::MsgLinkLineStart.Text() + u"\"" + Numbered(predecessor) + u"\" : " + LinkRefusal(code) + u"\n";
    };
    // Deletions first, so that a row re-pointed to a deleted row's predecessor is not refused
    // as a duplicate; a link is never deleted and made again, which would change its id.
    for (const auto& row : data->linkRows) {
        // An id of -1 marks a row added in the dialog. If it was deleted again there, none of the
        // three passes touches it, as the model never knew it.
        if (!row->deleted || row->linkId == -1)
            continue;
        // The row may have been edited before it was deleted: the link's own ends and type
        // name it.
        if (auto* link = GTLiveObject<IGTLink>(m_kernel, row->linkId))
            links->DeleteLink(link->GetFrom(), link->GetTo(), link->GetType());
    }
    for (const auto& row : data->linkRows) {
        if (row->deleted || row->linkId == -1)
            continue;
        // Ids are looked up afresh, because the link or the predecessor may be gone since the rows
        // were built. A vanished link is passed over, a vanished predecessor is reported.
        auto* link = GTLiveObject<IGTLink>(m_kernel, row->linkId);
        auto* predecessor = GTLiveObject<IGTTask>(m_kernel, row->predecessorId);
        if (!link)
            continue;
        if (!predecessor) {
            refuse(predecessor, GTLinkMissingTask);
            continue;
        }
        // A refused predecessor does not end the row: type and lag are still applied to the link
        // as it stands.
        if (const std::int32_t code = link->SetFrom(predecessor); code != GTLinkValid)
            refuse(predecessor, code);
        // 3 answers a type that changed.
        if (const std::int32_t code = link->SetType(row->type); code != GTLinkValid && code != GTLinkExists)
            refuse(predecessor, code);
        link->SetLagInUnit(row->lag, row->lagUnit);
    }
    // New links come last, when the deletions and changes above have already freed their
    // predecessors.
    for (const auto& row : data->linkRows) {
        if (row->deleted || row->linkId != -1)
            continue;
        auto* predecessor = GTLiveObject<IGTTask>(m_kernel, row->predecessorId);
        if (const std::int32_t code = links->AddLink(predecessor, edited, row->type, row->lag, row->lagUnit, true);
            code != GTLinkValid)
            refuse(predecessor, code);
    }
    // The closing words follow only where there are refusals to close.
    if (!text.empty())
        text += u"\n" + GTText::MsgLinkErrorEpilog.Text();
    return text;
}

// ---------------------------------------------------------------------------------------
// Assignments

bool CGTTaskInfoDlgController::BuildResourceRows(CGTTaskInfoDlgData& data, IQNKernel* kernel)
{
    // Collects the tasks behind the selection for quick lookup and makes one row per resource,
    // assigned or not. The answer tells whether there is a task at all.
    m_selectedTasks.clear();
    for (IGTTreeItem* item : m_selection)
        if (IGTTask* task = item ? item->GetTask() : nullptr)
            m_selectedTasks.insert(task);
    data.resourceRows.clear();
    if (auto* resources = GTKernelManager<IGTResourceManager>(kernel, kGTClassResourceManager)) {
        for (auto it = resources->GetResources(); !it.IsEnd(); it.Next()) {
            IGTResource* resource = it.GetCurrent();
            auto row = std::make_unique<SGTTaskResourceRow>();
            row->resourceId = resource->GetID();
            row->name = resource->GetName();
            row->material = resource->GetType() == GTResourceMaterial;
            data.resourceRows.push_back(std::move(row));
        }
    }
    return !m_selectedTasks.empty();
}

void CGTTaskInfoDlgController::FillAssignments(const std::vector<IGTTreeItem*>& selection, IQNKernel* kernel)
{
    m_selectedTasks.clear();
    CGTTaskInfoDlgData* data = GetData();
    if (!data)
        return;
    data->SetValid(!selection.empty());
    // Without a task the resource rows are still there, just with nothing assigned.
    if (!BuildResourceRows(*data, kernel))
        return;
    auto* assignments = GTKernelManager<IGTAssignmentManager>(kernel, kGTClassAssignmentManager);
    if (!assignments)
        return;
    std::unordered_map<std::int32_t, SGTTaskResourceRow*> rowOf;
    for (const auto& row : data->resourceRows)
        rowOf.emplace(row->resourceId, row.get()); // the first row of an id wins
    // One walk over all assignments, filtered by the selected tasks. The first match sets a row's
    // units and hours, later ones either agree and are counted or mark the row as differing.
    for (auto it = assignments->GetAssignments(); !it.IsEnd(); it.Next()) {
        IGTAssignment* assignment = it.GetCurrent();
        if (!m_selectedTasks.count(assignment->GetTask()))
            continue;
        const auto found = rowOf.find(IdOf(assignment->GetResource()));
        if (found == rowOf.end())
            continue;
        SGTTaskResourceRow& row = *found->second;
        // Once the values differ, no further assignment can make them agree again.
        if (row.differs)
            continue;
        // Read in hours for each assignment, so the work of different tasks can be compared.
        const double man = assignment->GetManHour(GTDurationHours);
        if (row.assigned) {
            if (assignment->GetUse() != row.units || man != row.manHour)
                row.differs = true;
            else
                ++row.count;
        } else {
            row.assigned = true;
            row.units = assignment->GetUse();
            row.manHour = man;
            row.count = 1;
        }
    }
    // A resource must be assigned alike throughout the selection. With three items selected and
    // two equal assignments the count is 2, so the row differs after all.
    for (const auto& row : data->resourceRows)
        if (row->assigned && row->count != int(selection.size()))
            row->differs = true;
}

void CGTTaskInfoDlgController::ApplyAssignments()
{
    CGTTaskInfoDlgData* data = GetData();
    auto* assignments = GTKernelManager<IGTAssignmentManager>(m_kernel, kGTClassAssignmentManager);
    if (!data || !assignments)
        return;
    for (const auto& row : data->resourceRows) {
        // Rows in any other state are not written, so their assignments stay as the model has
        // them.
        if (row->rowState != 3)
            continue;
        auto* resource = GTLiveObject<IGTResource>(m_kernel, row->resourceId);
        if (!resource)
            continue;
        for (IGTTreeItem* item : m_selection) {
            IGTTask* task = item ? item->GetTask() : nullptr;
            if (!task)
                continue;
            IGTAssignment* existing = assignments->FindAssignment(resource, task);
            // Zero units remove the assignment; where there is none, nothing happens.
            if (row->units == 0.0) {
                if (existing)
                    assignments->DeleteAssignment(resource, task);
            } else if (existing) {
                // Work and units are not both written: hours entered by hand take precedence,
                // otherwise the units are set.
                if (row->manHourEdited)
                    existing->SetManHour(row->manHour, static_cast<EGTDurationUnit>(row->manHourUnit));
                else
                    existing->SetUse(row->units);
            } else {
                // A new assignment takes its work from the units, not from the row.
                assignments->AddAssignment(resource, task, row->units);
            }
        }
    }
}
