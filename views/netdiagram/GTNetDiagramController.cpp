/*
 * Draws the tasks as boxes in columns and rows, joined by arrows for their links. Relayout does
 * the main work: it turns links and phase nesting into a successor map, has GTNetLayout assign
 * columns and rows, and then creates, connects, fills and sizes the boxes. The maps m_tasks,
 * m_items and m_successors share the task id as key and carry the state from step to step, so the
 * steps depend on their order. Model changes do not redraw the diagram at once; OnActivate looks
 * at the document's out-of-date mark and lays out anew if needed. Changes made by the layout stay
 * out of the undo history when the diagram has its own.
 */
#include "views/netdiagram/GTNetDiagramController.h"

#include "appdata/GTApplicationData.h"
#include "appdata/GTDialogControllers.h"
#include "appdata/GTTexts.h"
#include "drawing/interaction/QNDInnerMessage.h"
#include "drawing/kernel/QNDDrawView.h"
#include "drawing/kernel/QNDStyle.h"
#include "format/NBFormatManager.h"
#include "framework/QNMessageBox.h"
#include "kernel/QNStateUndoManager.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTClassID.h"
#include "model/GTDependencyManager.h"
#include "model/GTDocument.h"
#include "model/GTLink.h"
#include "model/GTLinkManager.h"
#include "model/GTNotificationDocumentMessage.h"
#include "model/GTTask.h"
#include "model/GTTaskManager.h"
#include "model/GTTaskWalk.h"
#include "model/GTTreeItem.h"
#include "views/netdiagram/GTNetDiagramLayout.h"
#include "views/drawings/NBDGanttLink.h"
#include "views/drawings/NBDNDItemDrawing.h"
#include "views/drawings/NBDrawKernel.h"
#include "views/drawings/NBGanttDrawManager.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr std::uint32_t kYesNo = 0x004;

// Null if any step on the way is missing or the object under this id is of another type, so one
// test at the caller covers all these cases.
template <class TManager>
TManager* ManagerOf(CGTDocument* document, nb_ClassID id)
{
    CQNKernel* kernel = document ? document->GetKernel() : nullptr;
    auto* objects = kernel ? kernel->GetObjectManager() : nullptr;
    return objects ? dynamic_cast<TManager*>(objects->GetManagerObject(id)) : nullptr;
}

CGTTask* TaskOfItem(const CGTTreeItem* item)
{
    return item ? dynamic_cast<CGTTask*>(item->GetTask()) : nullptr;
}

// The task of the parent item of the task's own item.
CGTTask* ParentTask(const CGTTask* task)
{
    const CGTTreeItem* item = task ? task->GetItem() : nullptr;
    return item ? TaskOfItem(item->GetParentItem()) : nullptr;
}

// The tasks above the task's item and above its linked copies, in that order, up to the
// first copy without a parent. For a top-level task: the project's root task.
std::vector<CGTTask*> ParentPhases(const CGTTask* task)
{
    std::vector<CGTTask*> out;
    const CGTTreeItem* item = task ? task->GetItem() : nullptr;
    if (!item)
        return out;
    if (CGTTask* parent = TaskOfItem(item->GetParentItem()))
        out.push_back(parent);
    for (std::int32_t i = 0; i < item->GetLinkedCount(); ++i) {
        const CGTTreeItem* copy = item->GetLinkedItem(i);
        CGTTask* parent = copy ? TaskOfItem(copy->GetParentItem()) : nullptr;
        // With the own item under A and copies under B, nothing and C, in this order, the result
        // is A and B; C is not reached. A missing parent of the own item does not stop the search,
        // only that of a copy does.
        if (!parent)
            break;
        out.push_back(parent);
    }
    return out;
}

// A task without a tree item is not a root. The task itself must not be null.
bool IsRootTask(const CGTTask* task)
{
    const CGTTreeItem* item = task->GetItem();
    return item && !item->GetParentItem();
}

} // namespace

// ---- set-up --------------------------------------------------------------------------------

CGTNetDiagramController::CGTNetDiagramController(CGTDocument* document) : CGTViewController(document, false, false)
{
    // Only for the document's own notifications (its properties changed): the model's
    // events reach the diagram through the out-of-date mark.
    if (document)
        document->AddListener(this);
}

// The kernel deletes the boxes and arrows with itself.
CGTNetDiagramController::~CGTNetDiagramController() = default;

// The kernel is borrowed, and the controller becomes both listener and printing delegate of its
// draw manager. SetupView needs the kernel, so it can run only after this.
void CGTNetDiagramController::AttachDrawKernel(CNBDrawKernel* kernel)
{
    m_kernel = kernel;
    if (CNBGanttDrawManager* manager = GetDrawManager()) {
        manager->AddListener(this);
        manager->GetView().SetPrintingDelegate(this);
    }
}

CNBGanttDrawManager* CGTNetDiagramController::GetDrawManager() const
{
    return m_kernel ? m_kernel->GetGanttDrawManager() : nullptr;
}

void CGTNetDiagramController::SetupView()
{
    if (CQNDStyle* style = m_kernel ? m_kernel->GetDefaultStyle() : nullptr)
        NBSetStyleColor(style->GetAttrib(QND_ATTR_LINE_COLOR), NBOpaqueColor(192, 192, 192));
    SetZoomSteps(0);
    // Comes last, so that the style and zoom set just above do not remain as steps the user could
    // undo.
    ClearDrawingHistory();
}

bool CGTNetDiagramController::HasTasks(CGTDocument& document)
{
    auto* tasks = ManagerOf<IGTTaskManager>(&document, kGTClassTaskManager);
    if (!tasks)
        return false;
    // Root tasks do not count: a document holding nothing else gives false.
    for (IteratorT<IGTTask> it = tasks->GetTasks(false); !it.IsEnd(); it.Next())
        if (auto* task = dynamic_cast<CGTTask*>(it.GetCurrent()); task && !IsRootTask(task))
            return true;
    return false;
}

void CGTNetDiagramController::OnActivate()
{
    CNBGanttDrawManager* manager = GetDrawManager();
    if (!m_document || !manager)
        return;
    if (m_document->IsNetDiagramOutOfDate()) {
        CQNRect extent;
        manager->GetDrawingsExtent(extent, false);
        // A bottom of zero is taken as a diagram not drawn yet. It is laid out without asking,
        // because the question is evaluated only if the first test fails.
        if (extent.bottom == 0.0 ||
            ShowMessageBox(GTText::NetworkDiagramQueryNeedUpdate.Text(), u"", kYesNo) == QN_ANSWER_YES)
            Relayout();
    }
    if (CGTApplicationData* app = GetApplicationData())
        if (auto* pane = app->GetDialogFactory().Get<IGTResourceAssignmentDlgController>(GTDlgResourceAssignment))
            pane->SetSelection({}, m_document->GetKernel(), true, true);
    // Cleared after a No as well, so the question does not return at the next activation unless
    // the document has been marked again.
    m_document->SetNetDiagramOutOfDate(false);
}

// ---- layout successors ---------------------------------------------------------------------

void CGTNetDiagramController::AddLayoutSuccessor(CGTTask* task, Successors& entry, CGTLink* link)
{
    // A phase stands for its first tasks (those no link from a sibling enters), down through
    // nested phases; children in order.
    GTWalkTasksBelow(task, [&](CGTTask* t) {
        // The walk's target itself is exempt, because the link being followed may be the very
        // sibling link that put it in the list. Example: a link leads to phase P, whose child A
        // leads to child B. A is recorded, while B is in the sorted list and is skipped with all
        // below it.
        if (t != task && std::binary_search(m_siblingSuccessors.begin(), m_siblingSuccessors.end(), t->GetID()))
            return false;
        if (t->IsPhase())
            return true;
        // A second link to the same task replaces the first here, whereas InheritPhaseSuccessors
        // leaves an existing entry alone.
        entry[t->GetID()] = link;
        return false;
    });
}

const CGTNetDiagramController::Successors& CGTNetDiagramController::PhaseSuccessors(CGTTask* phase)
{
    // Worked out at the first request and kept until BuildSuccessorMap clears it, as several tasks
    // may end the same phase. The test is for presence, not content, so a phase without links is
    // not searched twice either.
    auto [it, made] = m_phaseSuccessors.try_emplace(phase);
    if (made) {
        auto [from, to] = m_links.equal_range(phase);
        Successors successors;
        for (auto l = from; l != to; ++l)
            AddLayoutSuccessor(l->second.first, successors, l->second.second);
        it = m_phaseSuccessors.find(phase); // the map may have grown meanwhile
        it->second = std::move(successors);
    }
    return it->second;
}

void CGTNetDiagramController::InheritPhaseSuccessors(CGTTask* phase, Successors& entry)
{
    // The phase and every phase around it, each once.
    std::vector<CGTTask*> stack{phase};
    // Through linked copies two phases can lie in the same outer phase; the set keeps that one
    // from being visited again and ends the loop even if the nesting came back to its start.
    std::unordered_set<CGTTask*> seen{phase};
    while (!stack.empty()) {
        CGTTask* p = stack.back();
        stack.pop_back();
        // Insert leaves an existing key untouched, so a task's own link wins over an inherited one
        // to the same successor, and the phase's own link over those of the phases around it.
        for (const auto& [id, link] : PhaseSuccessors(p))
            entry.insert({id, link});
        const std::vector<CGTTask*> outer = ParentPhases(p);
        // Pushed in reverse so that the first parent is taken off the stack first, which matters
        // because the first link inserted for a successor stays.
        for (auto it = outer.rbegin(); it != outer.rend(); ++it)
            if (seen.insert(*it).second)
                stack.push_back(*it);
    }
}

void CGTNetDiagramController::CollectLayoutSuccessors(CGTTask* first)
{
    // Every task reachable from the first, each once; the entries do not depend on the order.
    std::vector<CGTTask*> work{first};
    while (!work.empty()) {
        CGTTask* task = work.back();
        work.pop_back();
        // Claims the slot before the successors are known. In a ring A to B to A the second visit
        // to A finds the slot and stops. The map is shared by the calls for all start tasks, so a
        // task reached from two of them is worked out once.
        auto [slot, made] = m_successors.try_emplace(task->GetID());
        if (!made)
            continue;
        Successors entry;
        auto [from, to] = m_links.equal_range(task);
        for (auto l = from; l != to; ++l)
            AddLayoutSuccessor(l->second.first, entry, l->second.second);
        // A task none of whose successors lies in one of its phases ends them: it leads to
        // what follows them.
        const std::vector<CGTTask*> phases = ParentPhases(task);
        // Example: phase P holds A and B, A leads to B, and P leads to C. A has a successor inside
        // P, so it does not end P. B has none, so it ends P and inherits C. A task outside any
        // phase has nothing to inherit.
        bool ends = !phases.empty();
        for (const auto& [id, link] : entry) {
            const auto t = m_tasks.find(id);
            CGTTask* parent = t == m_tasks.end() ? nullptr : ParentTask(t->second);
            if (parent && std::find(phases.begin(), phases.end(), parent) != phases.end()) {
                ends = false;
                break;
            }
        }
        if (ends)
            for (CGTTask* phase : phases)
                InheritPhaseSuccessors(phase, entry);
        // A successor id unknown to m_tasks stays in the entry but is not followed. It gets no
        // slot of its own, and LayOutSuccessors later drops it for that reason.
        for (const auto& [id, link] : entry)
            if (const auto t = m_tasks.find(id); t != m_tasks.end() && !m_successors.count(id))
                work.push_back(t->second);
        m_successors[task->GetID()] = std::move(entry);
    }
}

void CGTNetDiagramController::BuildSuccessorMap(std::vector<CGTTask*>& starts)
{
    // These maps hold plain pointers to tasks and links, so they are emptied before each build.
    // All links must be gathered before the first CollectLayoutSuccessors, which reads them and
    // fills the phase cache from them.
    m_successors.clear();
    m_links.clear();
    m_phaseSuccessors.clear();
    m_siblingSuccessors.clear();
    starts.clear();
    if (auto* links = ManagerOf<IGTLinkManager>(m_document, kGTClassLinkManager))
        for (IteratorT<IGTLink> it = links->GetLinks(); !it.IsEnd(); it.Next()) {
            auto* link = dynamic_cast<CGTLink*>(it.GetCurrent());
            CGTTask* from = link ? link->GetFromTask() : nullptr;
            CGTTask* to = link ? link->GetToTask() : nullptr;
            if (!from || !to)
                continue;
            m_links.emplace(from, std::make_pair(to, link));
            const CGTTreeItem* a = from->GetItem();
            const CGTTreeItem* b = to->GetItem();
            // The shared parent must exist: two items that both lack one are not siblings. Tasks
            // directly below the same root do count.
            if (a && b && a->GetParentItem() && a->GetParentItem() == b->GetParentItem())
                m_siblingSuccessors.push_back(to->GetID());
        }
    // AddLayoutSuccessor searches this list by bisection and would miss ids in an unsorted one. An
    // id entered by several links may appear more than once without changing the answer.
    std::sort(m_siblingSuccessors.begin(), m_siblingSuccessors.end());
    auto* dependencies = ManagerOf<CGTDependencyManager>(m_document, kGTClassDependencyManager);
    // A failed query may have left some tasks in the list, so it is emptied. Relayout reads an
    // empty list as the sign to leave the boxes where they are.
    if (!dependencies || !dependencies->GetStartTasks(starts)) {
        starts.clear();
        return;
    }
    for (CGTTask* start : starts)
        CollectLayoutSuccessors(start);
}

// ---- placing -------------------------------------------------------------------------------

void CGTNetDiagramController::RemoveItem(std::int32_t taskId)
{
    const auto it = m_items.find(taskId);
    if (it == m_items.end())
        return;
    CNBGanttDrawManager* manager = GetDrawManager();
    if (manager) {
        // An item holds only the arrows that leave its box; those arriving belong to the items
        // they start from. They are deleted before the box they are attached to.
        for (const auto& [key, connector] : it->second.connectors)
            manager->Delete(connector);
        if (it->second.box)
            manager->Delete(it->second.box);
    }
    m_items.erase(it);
}

const GTNDItemDrawingStruct* CGTNetDiagramController::GetItem(std::int32_t taskId) const
{
    const auto it = m_items.find(taskId);
    return it == m_items.end() ? nullptr : &it->second;
}

void CGTNetDiagramController::Relayout()
{
    CNBGanttDrawManager* manager = GetDrawManager();
    auto* tasks = ManagerOf<IGTTaskManager>(m_document, kGTClassTaskManager);
    if (!manager || !tasks)
        return;
    // Collected anew for each layout, since the tasks may have changed since the last one.
    // RemoveGoneItems compares the boxes with this map, so it has to be filled first.
    m_tasks.clear();
    for (IteratorT<IGTTask> it = tasks->GetTasks(false); !it.IsEnd(); it.Next())
        if (auto* task = dynamic_cast<CGTTask*>(it.GetCurrent()))
            m_tasks[task->GetID()] = task;
    // Has to be open before CommitWithoutHistory, which acts on the current update and thereby
    // covers all the drawing changes that follow.
    CQNUpdateBracket<CQNDObject> update(*manager);
    CommitWithoutHistory();
    // Stands before the test for start tasks, so the boxes of deleted tasks go even when nothing
    // is laid out anew.
    RemoveGoneItems();
    std::vector<CGTTask*> starts;
    BuildSuccessorMap(starts);
    // Without start tasks the boxes stay where they are.
    if (starts.empty())
        return;
    std::vector<std::int32_t> idOf;
    const GTNetLayoutResult placed = LayOutSuccessors(starts, idOf);
    // The four steps build on each other: arrows need the boxes made here, and the final fitting
    // measures the texts that ShowBoxes has filled in.
    PlaceBoxes(*manager, placed, idOf);
    ConnectBoxes(*manager, placed, idOf);
    ShowBoxes();
    FitAndPlaceBoxes();
}

void CGTNetDiagramController::RemoveGoneItems()
{
    // Collected first and removed afterwards, because RemoveItem erases from the map this loop
    // runs over.
    std::vector<std::int32_t> gone;
    for (const auto& [id, item] : m_items)
        if (!m_tasks.count(id))
            gone.push_back(id);
    for (std::int32_t id : gone)
        RemoveItem(id);
}

GTNetLayoutResult CGTNetDiagramController::LayOutSuccessors(const std::vector<CGTTask*>& starts,
                                                            std::vector<std::int32_t>& idOf) const
{
    // Dense node numbers by task id, so successors are visited by id.
    std::unordered_map<std::int32_t, std::uint32_t> node;
    node.reserve(m_successors.size());
    idOf.reserve(m_successors.size());
    for (const auto& [id, entry] : m_successors) {
        // The number is the current length of idOf, so idOf must arrive empty. For map entries 12,
        // 30 and 47 in this order the numbers are 0, 1 and 2, and idOf leads back from 1 to 30.
        node[id] = static_cast<std::uint32_t>(idOf.size());
        idOf.push_back(id);
    }
    GTNetLayoutGraph graph;
    graph.successors.resize(idOf.size());
    for (const auto& [id, entry] : m_successors) {
        std::vector<std::uint32_t>& out = graph.successors[node[id]];
        // A successor without an entry of its own has no number and is left out, so the graph
        // refers only to nodes it contains.
        for (const auto& [succ, link] : entry)
            if (const auto n = node.find(succ); n != node.end())
                out.push_back(n->second);
    }
    for (CGTTask* start : starts)
        if (const auto n = node.find(start->GetID()); n != node.end())
            graph.starts.push_back(n->second);
    return GTNetLayout(graph);
}

void CGTNetDiagramController::PlaceBoxes(CNBGanttDrawManager& manager, const GTNetLayoutResult& placed,
                                         const std::vector<std::int32_t>& idOf)
{
    // Reset for all items first, so a box this layout does not reach counts as unplaced and
    // FitAndPlaceBoxes leaves its origin alone.
    for (auto& [id, item] : m_items)
        item.placed = item.rowSet = false;
    for (std::uint32_t v = 0; v < idOf.size(); ++v) {
        if (!placed.placed[v])
            continue;
        GTNDItemDrawingStruct& item = m_items[idOf[v]];
        item.column = placed.column[v];
        item.row = placed.row[v];
        item.placed = item.rowSet = true;
        // An existing box is used again, which keeps the arrows attached to it and means the
        // listener is added once per box.
        if (!item.box) {
            item.box = manager.CreateNDItemDrawing();
            if (item.box)
                item.box->AddListener(this);
        }
    }
}

void CGTNetDiagramController::ConnectBoxes(CNBGanttDrawManager& manager, const GTNetLayoutResult& placed,
                                           const std::vector<std::int32_t>& idOf)
{
    // One arrow per link and successor box: kept when it was there, made when not, and those
    // of links that are gone (or lead elsewhere now) are deleted.
    for (std::uint32_t v = 0; v < idOf.size(); ++v) {
        if (!placed.placed[v])
            continue;
        GTNDItemDrawingStruct& item = m_items[idOf[v]];
        std::map<std::pair<std::int32_t, std::int32_t>, CNBDGanttLink*> kept;
        for (const auto& [succ, link] : m_successors[idOf[v]]) {
            const auto s = m_items.find(succ);
            if (s == m_items.end() || !s->second.placed || !s->second.box || !item.box)
                continue;
            // The link id alone would not do: link 5 into a phase that starts with tasks 12 and 13
            // needs two arrows, under the keys (5, 12) and (5, 13). Without a link the first part
            // is -1.
            const std::pair<std::int32_t, std::int32_t> key(link ? link->GetID() : -1, succ);
            const auto old = item.connectors.find(key);
            CNBDGanttLink* connector = nullptr;
            if (old != item.connectors.end()) {
                connector = old->second;
                // Taken out of the old map once kept, so what remains there after the loop is
                // exactly the arrows to delete.
                item.connectors.erase(old);
            } else {
                connector = manager.CreateGanttLink(1, item.box, s->second.box);
            }
            if (connector)
                kept[key] = connector;
        }
        for (const auto& [key, connector] : item.connectors)
            manager.Delete(connector);
        item.connectors = std::move(kept);
    }
}

void CGTNetDiagramController::ShowBoxes()
{
    for (auto& [id, item] : m_items) {
        const auto t = m_tasks.find(id);
        if (!item.box || t == m_tasks.end())
            continue;
        // A phase's box is hidden, not deleted, so it can be shown again if the task stops being a
        // phase. Its texts are not filled, and the fitting does not measure it while it is hidden.
        if (t->second->IsPhase()) {
            item.box->Hide();
            continue;
        }
        item.box->Show();
        FillItemTexts(*item.box, *t->second);
    }
}

void CGTNetDiagramController::FitAndPlaceBoxes()
{
    double widest = 0.0;
    // Only visible, placed boxes decide the width, but every box receives it, so the boxes share
    // one value width. A widest text of 61.3 gives 62 after rounding up and 64 with the spare
    // pixels.
    for (const auto& [id, item] : m_items)
        if (item.box && item.placed && item.box->IsVisible())
            widest = std::max(widest, item.box->MeasureValues());
    // A pixel to spare on each side of the text, as the back end rounds its glyphs.
    const double valueWidth = std::ceil(widest) + 2.0;
    double boxWidth = CNBDNDItemDrawing::kWidth;
    for (auto& [id, item] : m_items)
        if (item.box) {
            item.box->SetValueWidth(valueWidth);
            boxWidth = std::max(boxWidth, item.box->GetSize().cx);
        }
    // The pitch grows by as much as the widest box exceeds kWidth, which keeps the gap between
    // columns constant. With boxes 30 wider than kWidth, column 2 starts 60 further right than at
    // the basic pitch.
    m_columnPitch = kColumnPitch + boxWidth - CNBDNDItemDrawing::kWidth;
    for (auto& [id, item] : m_items)
        if (item.box && item.placed)
            item.box->SetOrigin({item.column * m_columnPitch, item.row * kRowPitch});
}

// ---- texts ---------------------------------------------------------------------------------

void CGTNetDiagramController::FillItemTexts(CNBDNDItemDrawing& box, IGTTask& task)
{
    auto* formats = m_document ? dynamic_cast<CNBFormatManager*>(m_document->GetFormatManager()) : nullptr;
    if (!formats)
        return;
    // Duration and both slacks are given in the task's own duration unit, so the figures within
    // one box can be compared.
    const std::int32_t unit = task.GetDurationUnit();
    box.SetName(task.GetName());
    box.SetStart(formats->FormatDate(task.GetDesignStart()));
    box.SetFinish(formats->FormatDate(task.GetDesignFinish()));
    box.SetDuration(formats->FormatDuration(task.GetDesignDurationInUnit(), unit));
    box.SetCost(formats->FormatCost(task.GetCost()));
    box.SetEarlyStart(formats->FormatDate(task.GetEarlyStart()));
    box.SetEarlyFinish(formats->FormatDate(task.GetEarlyFinish()));
    box.SetStartSlack(formats->FormatDuration(task.GetStartSlackInUnit(unit), unit));
    box.SetLateStart(formats->FormatDate(task.GetLateStart()));
    box.SetLateFinish(formats->FormatDate(task.GetLateFinish()));
    box.SetFinishSlack(formats->FormatDuration(task.GetFinishSlackInUnit(unit), unit));
}

void CGTNetDiagramController::RefreshAllItemTexts()
{
    CNBGanttDrawManager* manager = GetDrawManager();
    auto* tasks = ManagerOf<IGTTaskManager>(m_document, kGTClassTaskManager);
    if (!manager || !tasks)
        return;
    CQNUpdateBracket<CQNDObject> update(*manager);
    CommitWithoutHistory();
    for (IteratorT<IGTTask> it = tasks->GetTasks(false); !it.IsEnd(); it.Next()) {
        // Only tasks that already have a box are refreshed; none is created here. Columns and rows
        // stay as they were, because changed formats do not alter the links.
        const auto item = m_items.find(it.GetCurrent()->GetID());
        if (item != m_items.end() && item->second.box)
            FillItemTexts(*item->second.box, *it.GetCurrent());
    }
    // New texts may need more or less room, so the common width and the column pitch are worked
    // out again.
    FitAndPlaceBoxes();
}

// ---- zoom, notifications, history ----------------------------------------------------------

void CGTNetDiagramController::SetZoomSteps(std::int32_t steps)
{
    // At either limit a further step changes nothing. The count is stored even when there is no
    // draw manager yet.
    m_zoomSteps = std::clamp(steps, -kMaxZoomSteps, kMaxZoomSteps);
    CNBGanttDrawManager* manager = GetDrawManager();
    if (!manager)
        return;
    {
        // From the step count, not by multiplying the old factor: in and out again is 1.
        CQNUpdateBracket<CQNDObject> update(*manager);
        // Step 0 gives a factor of 1, and -1 gives the reciprocal of kZoomStep.
        const double factor = std::pow(kZoomStep, m_zoomSteps);
        manager->SetZoom(factor, factor);
        manager->UpdateDocumentSize();
    }
    // Stands outside the bracket, so the repaint is requested after the update with the new zoom
    // has closed.
    manager->InvalidateRect(nullptr);
}

void CGTNetDiagramController::ZoomIn()
{
    SetZoomSteps(m_zoomSteps + 1);
}

void CGTNetDiagramController::ZoomOut()
{
    SetZoomSteps(m_zoomSteps - 1);
}

void CGTNetDiagramController::CommitWithoutHistory()
{
    // The update open now records nothing and ends the history before it (only the
    // diagram's own history: a kernel on a shared one records as usual).
    if (m_kernel && !m_kernel->HostSuppliesUndo())
        m_kernel->GetUndoManager().CommitWithoutHistory();
}

void CGTNetDiagramController::ClearDrawingHistory()
{
    // A history shared with a host is left alone, since clearing it would also discard the host's
    // steps.
    if (m_kernel && !m_kernel->HostSuppliesUndo())
        m_kernel->GetUndoManager().ClearAll();
}

bool CGTNetDiagramController::OnNotify(CQNBroadcaster* sender, CQNNotification* notification)
{
    if (auto* message = dynamic_cast<CQNDrawKernelNotificationMessage*>(notification)) {
        // The rectangle is widened in place, for the sender to read back: 0, 0, 100, 50 becomes
        // -10, -10, 110, 60.
        if (CQNRect* rect = message->GetRect()) {
            rect->left -= 10.0;
            rect->top -= 10.0;
            rect->right += 10.0;
            rect->bottom += 10.0;
        }
        return true;
    }
    if (auto* message = dynamic_cast<CGTNotificationDocumentMessage*>(notification)) {
        if (message->GetCode() == CGTNotificationDocumentMessage::kPropertiesChanged)
            RefreshAllItemTexts();
        return true;
    }
    // A box tells of a header click once its section changed.
    if (dynamic_cast<CQNDInnerMessageClickZone*>(notification) && dynamic_cast<CNBDNDItemDrawing*>(sender))
        ClearDrawingHistory();
    return true;
}

// ---- printing ------------------------------------------------------------------------------

void CGTNetDiagramController::ClearSelectionWithoutHistory()
{
    // Called before page counting as well as before printing, so that both work on the same
    // unselected diagram.
    CNBGanttDrawManager* manager = GetDrawManager();
    if (!manager)
        return;
    CQNUpdateBracket<CQNDObject> update(*manager);
    CommitWithoutHistory();
    manager->ClearSelection();
}

void CGTNetDiagramController::GetPageCount(std::int32_t& count)
{
    ClearSelectionWithoutHistory();
    Paginate(nullptr, GetDrawManager(), count);
}

void CGTNetDiagramController::OnBeginPrinting()
{
    // The selection has to go before the base class begins, so that its preparations already find
    // the drawing without it.
    ClearSelectionWithoutHistory();
    CGTViewController::OnBeginPrinting();
}

CQNRect CGTNetDiagramController::GetPrintDrawingExtent(const CGTPrintingProperties& /*settings*/) const
{
    CQNRect extent;
    if (const CNBGanttDrawManager* manager = GetDrawManager())
        manager->GetDrawingsExtent(extent, false);
    // An empty diagram has nothing to print, not a blank page of margin.
    if (extent.Width() <= 0.0 || extent.Height() <= 0.0)
        return CQNRect();
    // The margin is added on the left and top only: 0, 0, 200, 100 becomes -10, -10, 200, 100. It
    // must follow the test for an empty extent, which would otherwise see a width of 10.
    extent.left -= 10.0;
    extent.top -= 10.0;
    return extent;
}

std::vector<CQNRect> CGTNetDiagramController::GetPrintBoxes() const
{
    std::vector<CQNRect> boxes;
    const CNBGanttDrawManager* manager = GetDrawManager();
    const CQNDDrawingStorageFields* r = manager ? manager->ReadStorage() : nullptr;
    if (!r)
        return boxes;
    // Goes through the draw manager's stored drawings instead of m_items, so arrows have to be
    // sorted out by type. The hidden boxes of phases are dropped too.
    for (const auto& ref : r->items)
        if (const auto* box = dynamic_cast<const CNBDNDItemDrawing*>(ref.Get()); box && box->IsVisible())
            boxes.push_back(box->GetBoundingRect());
    return boxes;
}

// ---- view data -----------------------------------------------------------------------------

CGTNetDiagramViewData::CGTNetDiagramViewData(CGTDocument& document)
    : m_kernel(std::make_unique<CNBDrawKernel>(nullptr)),
      m_controller(std::make_unique<CGTNetDiagramController>(&document))
{
    // The default style must exist before SetupView colours it, and the kernel must be attached by
    // then, or SetupView would find none.
    m_kernel->InitDefaultStyle();
    m_controller->AttachDrawKernel(m_kernel.get());
    m_controller->SetupView();
}

CGTNetDiagramViewData::~CGTNetDiagramViewData()
{
    // The controller holds a plain pointer to the kernel, so it goes first; the boxes and arrows
    // then go with the kernel.
    m_controller.reset();
    m_kernel.reset();
}
