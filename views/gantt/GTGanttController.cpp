#include "views/gantt/GTGanttController.h"

#include "appdata/GTApplicationData.h"
#include "appdata/GTProjectData.h"
#include "appdata/GTTaskData.h"
#include "appdata/GTTexts.h"
#include "appdata/GTViewKind.h"
#include "appdata/QNPopupMenuController.h"
#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridControlCell.h"
#include "controls/grid/QNGridControlColumnHeader.h"
#include "controls/grid/QNGridControlNode.h"
#include "controls/grid/QNGridControlRow.h"
#include "controls/grid/QNGridKernel.h"
#include "controls/grid/QNGridNotificationMessage.h"
#include "drawing/kernel/QNDDrawView.h"
#include "drawing/kernel/QNDSelectionManager.h"
#include "format/NBFormatManager.h"
#include "framework/QNMessageBox.h"
#include "kernel/QNProgress.h"
#include "kernel/QNStateUndoManager.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTAssignment.h"
#include "model/GTAssignmentManager.h"
#include "model/GTCalendarManagerMS.h"
#include "model/GTClassID.h"
#include "model/GTDocument.h"
#include "model/GTEvents.h"
#include "model/GTExactCast.h"
#include "model/GTLink.h"
#include "model/GTLinkManager.h"
#include "model/GTNotificationDocumentMessage.h"
#include "model/GTProject.h"
#include "model/GTResource.h"
#include "model/GTTask.h"
#include "model/GTTreeItem.h"
#include "model/GTTreeItemManager.h"
#include "reports/GTRTexts.h"
#include "views/gantt/GTBkgrDraw.h"
#include "appdata/GTPrintingProperties.h"
#include "views/drawings/NBDGanttLink.h"
#include "views/drawings/NBDTaskDrawing.h"
#include "views/drawings/NBDrawKernel.h"
#include "views/drawings/NBGanttDrawManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {

// A row index is valid for the full list and the row is alive.
bool IsLive(const CQNGridControlNode* node)
{
    return node && !node->IsDeleted();
}
} // namespace

// ---------------------------------------------------------------------------------------
// Construction

CGTGanttController::CGTGanttController(CGTDocument* document, CGTTaskDataManager* taskRows,
                                       CGTProjectDataManager* projectRows)
    : CGTViewController(document, true, true), m_taskRows(taskRows), m_projectRows(projectRows)
{
    AttachKernels(nullptr, nullptr);
    if (CGTApplicationData* app = GetApplicationData()) {
        app->AddListener(this);
        app->GetFilterManager().AddListener(this);
    }
    if (document)
        if (CQNStateUndoManager* undo = document->GetStateUndoManager())
            undo->AddListener(this);
}

CGTGanttController::~CGTGanttController()
{
    if (CGTApplicationData* app = GetApplicationData()) {
        app->RemoveListener(this);
        app->GetFilterManager().RemoveListener(this);
    }
    if (m_document)
        if (CQNStateUndoManager* undo = m_document->GetStateUndoManager())
            undo->RemoveListener(this);
    m_taskGrid.View().Detach();
    if (CNBGanttDrawManager* manager = GetDrawManager()) {
        manager->RemoveListener(this);
        if (manager->GetBackgroundPainter() == m_bars.GetBackgroundPainter())
            manager->SetBackgroundPainter(nullptr);
        manager->SetCriticalOutlineRule(nullptr);
    }
    if (m_document)
        m_document->RemoveListener(this);
}

void CGTGanttController::AttachKernels(CNBDrawKernel* drawKernel, CQNGridKernel* gridKernel)
{
    // The grid first: the background painter matches its header to the grid's.
    m_taskGrid.Attach(gridKernel);
    m_drawKernel = drawKernel;
    m_bars.ResetBackgroundPainter();
    if (CNBGanttDrawManager* manager = GetDrawManager()) {
        m_bars.InstallBackgroundPainter();
        manager->SetCriticalOutlineRule([this](const CNBDTaskDrawing& bar) {
            if (!m_showCritical)
                return false;
            CGTTreeItem* item = m_bars.FindItemOfDrawing(&bar);
            IGTTask* task = item && !item->IsDeleted() ? item->GetTask() : nullptr;
            return task && task->IsCritical();
        });
        if (!manager->GetEventQueue().HasListener(this))
            manager->GetEventQueue().AddListener(this);
        manager->AddListener(this);
        manager->GetView().SetPrintingDelegate(this);
    }
}

void CGTGanttController::ListenToViews()
{
    if (CQNGridControl* grid = GetGridControl())
        grid->GetFrameworkView().AddListener(this);
    if (CNBGanttDrawManager* manager = GetDrawManager())
        manager->GetView().AddListener(this);
}

void CGTGanttController::SetupView()
{
    if (!GetGridControl())
        return;
    m_taskGrid.SetupView(kHeaderHeight);
    if (CNBGanttDrawManager* manager = GetDrawManager())
        manager->SetTopBandHeight(kHeaderHeight);
}

void CGTGanttController::SetProject(IGTProject* project)
{
    if (project == m_project)
        return;
    m_project = project;
    if (!project) {
        m_bars.SetBackgroundTimeScale(nullptr);
        return;
    }
    CGTTimeScale* timeScale = GetProjectTimeScale();
    if (!timeScale)
        return;
    m_bars.SetBackgroundTimeScale(timeScale);
    if (m_document)
        if (CQNKernel* kernel = m_document->GetKernel())
            if (auto* calendars = dynamic_cast<IGTCalendarManagerMS*>(
                    kernel->GetObjectManager()->GetManagerObject(kGTClassCalendarManagerMS)))
                timeScale->SetCalendar(calendars->GetStandardCalendar());
    static_cast<CGTTimeScaleEventManager&>(*timeScale).AddListener(this);
    if (IGTTask* summary = project->GetSummaryTask()) {
        timeScale->SetRangeStart(summary->GetStart());
        timeScale->SetRangeEnd(summary->GetFinish());
    }
    timeScale->UpdateView();
    if (CGTApplicationData* app = GetApplicationData())
        timeScale->SetFirstWeekday(static_cast<std::int32_t>(app->GetWeekStartOn()));
}

CNBGanttDrawManager* CGTGanttController::GetDrawManager() const
{
    return m_drawKernel ? m_drawKernel->GetGanttDrawManager() : nullptr;
}

CGTTimeScale* CGTGanttController::GetProjectTimeScale() const
{
    if (!m_project || !m_projectRows)
        return nullptr;
    CGTProjectData* row = m_projectRows->GetProjectData(m_project);
    return row ? &row->GetAttrib().GetTimeScale() : nullptr;
}

CNBFormatManager* CGTGanttController::Formats() const
{
    return m_document ? dynamic_cast<CNBFormatManager*>(m_document->GetFormatManager()) : nullptr;
}

CGTTaskData* CGTGanttController::RowDataOf(const IGTTask* task) const
{
    return m_taskRows ? m_taskRows->GetTaskData(task) : nullptr;
}

// ---------------------------------------------------------------------------------------
// Model events: marking only

int CGTGanttController::OnEvent(CQNEventListener::Event* event)
{
    return event ? m_marks.OnEvent(*event) : -1;
}

int CGTGanttController::OnBeginEvents(const CQNEventListener::EventList&)
{
    ClearPendingMarks();
    return 0;
}

int CGTGanttController::OnEndEvents(const CQNEventListener::EventList&)
{
    ApplyPendingUpdates();
    return 0;
}

void CGTGanttController::ClearPendingMarks()
{
    m_itemMarks.clear();
    m_linkMarks.clear();
    m_marksArena.release();
    m_rowsRenumbered = false;
}

bool CGTGanttController::BelongsHere(const IGTTreeItem* item) const
{
    if (!item || !m_project)
        return false;
    const IGTTreeItemManager* tree = item->GetTreeItemManager();
    return tree && tree->GetProject() == m_project;
}

CGTTreeItem* CGTGanttController::ItemOfTask(const IGTTask* task) const
{
    if (!task || !m_project)
        return nullptr;
    // Asked twice per link by block commands: the exact class spares the cross cast.
    return GTExactCast<CGTTreeItem>(task->FindTreeItemOf(m_project));
}

// ---------------------------------------------------------------------------------------
// The end-of-batch pass

CGTGanttControllerProp* CGTGanttController::GetCurrentState()
{
    return IsDeleted() ? nullptr : GetStateT<CGTGanttControllerProp>();
}

bool CGTGanttController::BothEndsHere(const IGTLink* link) const
{
    return link && ItemOfTask(link->GetFrom()) && ItemOfTask(link->GetTo());
}

void CGTGanttController::ApplyPendingUpdates()
{
    if (IsDeleted())
        return;
    CQNUpdateBracket<CNBGanttDrawManager> drawUpdate(GetDrawManager());
    std::vector<CGTTreeItem*> newItems;
    {
        CQNUpdateBracket<CQNGridControl> gridUpdate(GetGridControl());
        m_bars.DeleteStaleConnectors();
        DeleteMarkedItems();
        CreateMarkedItems(newItems);
    }
    {
        CQNUpdateBracket<CQNGridControl> gridUpdate(GetGridControl());
        RefreshMarkedItems();
        // After the bars stand where the batch put them: new connectors are routed once.
        m_bars.CreateMarkedLinks();
        m_bars.ReconnectLinks();
    }
    if (CGTViewController::GetActive() == this)
        SyncDrawing(true);
    ShowFilterMessage(newItems);
}

void CGTGanttController::DeleteMarkedItems()
{
    std::vector<std::pair<int, CQNGridControlNode*>> nodes;
    std::vector<std::int32_t> goneIds; // ascending, as the marks are
    const CGTGanttControllerFields* maps = ReadMaps();
    if (!maps)
        return;
    const auto gone = GTMarkedEntries(maps->items, m_itemMarks, [](const Mark& mark) { return (mark.bits & kDelete) != 0; });
    {
        const CQNDBatchRemoval removal(GetDrawManager());
        for (const auto& [id, entry] : gone) {
            m_bars.DeleteBar(entry.bar);
            if (IsLive(entry.node) && entry.node->GetRow())
                nodes.emplace_back(entry.node->GetRow()->GetIndex(), entry.node);
            goneIds.push_back(id);
        }
    }
    if (!goneIds.empty())
        GTEraseFound(GetCurrentState()->items, goneIds);
    // Highest row first: removing a node never shifts one still to be removed.
    std::stable_sort(nodes.begin(), nodes.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<CQNGridControlNode*> ordered;
    for (const auto& entry : nodes)
        ordered.push_back(entry.second);
    m_taskGrid.RemoveGridNodes(ordered);
}

void CGTGanttController::CreateMarkedItems(std::vector<CGTTreeItem*>& newItems)
{
    CQNGridControl* grid = GetGridControl();
    CNBGanttDrawManager* manager = GetDrawManager();
    CQNUpdateBracket<CQNGridControl> update(grid);
    const auto creates = [](const auto& mark) { return (mark.bits & kCreate) && !(mark.bits & kDelete); };
    std::size_t creating = 0;
    for (const auto& [id, mark] : m_itemMarks)
        creating += creates(mark) ? 1 : 0;
    // A few bars join the bars' reverse table in place; more make it again when next asked.
    if (creating > CGTGanttBars::kBarsNotedInPlace)
        m_itemOfBarStale = true;
    // The grid's and the drawings' id tables likewise: the first row shows how many ids a row
    // and its bar take, and the tables take the room of the rest at once, as a load's do. The
    // connectors made next take an id each at least: too few to reserve on their own after
    // the bars, they share the bars' room.
    CQNObjectManager_RTTIObject* gridTable = grid ? grid->GetTable() : nullptr;
    CQNObjectManager_RTTIObject* drawTable = manager ? manager->GetTable() : nullptr;
    const std::int32_t gridFirst = gridTable ? gridTable->PeekNextID() : 0;
    const std::int32_t drawFirst = drawTable ? drawTable->PeekNextID() : 0;
    std::size_t made = 0;
    for (auto& [id, mark] : m_itemMarks) {
        if (!creates(mark))
            continue;
        if (made++ == 1) {
            const std::size_t rest = creating - 1;
            if (gridTable)
                gridTable->ReserveIDs(static_cast<std::size_t>(gridTable->PeekNextID() - gridFirst) * rest);
            std::size_t connecting = 0;
            for (const auto& [linkId, linkMark] : m_linkMarks)
                connecting += creates(linkMark) ? 1 : 0;
            if (drawTable)
                drawTable->ReserveIDs(static_cast<std::size_t>(drawTable->PeekNextID() - drawFirst) * rest + connecting);
        }
        CGTTreeItem* item = mark.item;
        if (GetFilter() >= 0)
            newItems.push_back(item);
        mark.bits = kRefill;
        SGTGanttItemEntry entry;
        entry.item = item;
        entry.bar = manager ? manager->CreateTaskDrawingInterface() : nullptr;
        entry.node = m_taskGrid.MakeNode(item);
        if (entry.bar)
            m_bars.NoteBarMade(entry.bar, id);
        GetCurrentState()->items.insert_or_assign(id, entry);
        m_fillProgress.Step();
    }
}

void CGTGanttController::RefreshMarkedItems()
{
    std::vector<SGTGanttItemEntry> refreshed; // copies: a write may free the map's nodes
    // Per refreshed row: the index its fill found it at, unmoved (-1: placed again below).
    std::vector<std::int32_t> placedAt;
    // Nodes whose children moved during this pass: only their rows' places are checked again.
    std::vector<const CQNGridControlNode*> moved;
    const CGTGanttControllerFields* maps = ReadMaps();
    if (!maps)
        return;
    // Rows below an insert or delete change only their number, written when the row is read.
    if (m_rowsRenumbered)
        if (CQNGridControl* grid = GetGridControl())
            grid->MarkAllRowsStale();
    // A reschedule of most of the plan marks most of its items: found in one walk of the map
    // in step with the marks (both in id order), until a mend below writes the map.
    bool walkMarks = GTWalksMap(m_itemMarks.size(), maps->items.size());
    auto walkedMark = maps->items.begin();
    for (const auto& [id, mark] : m_itemMarks) {
        if (!(mark.bits & (0x1F | kDates)) || (mark.bits & kDelete))
            continue;
        const SGTGanttItemEntry* entry = GTFindEntry(maps->items, walkMarks, walkedMark, id);
        if (!entry)
            continue;
        bool datesOnly = !(mark.bits & 0x1F);
        if (!IsLive(entry->node) && GetGridControl()) {
            datesOnly = false;
            walkMarks = false;
            // An entry without a row (made without a grid, or read so from a file).
            SGTGanttItemEntry mended = *entry;
            mended.node = m_taskGrid.MakeNode(mended.item);
            if (IsLive(mended.node))
                moved.push_back(mended.node->GetParent());
            GetCurrentState()->items.insert_or_assign(id, mended);
            maps = ReadMaps();
            entry = maps->items.find(id);
        }
        placedAt.push_back(m_taskGrid.FillRow(entry->node, entry->item, moved, datesOnly));
        // Beyond that many rows the bulk move below repaints the whole view.
        if (refreshed.size() <= CQNDDrawManager::kMaxSeparateInvalidations && IsLive(entry->node) &&
            entry->node->GetRow())
            m_bars.InvalidateRowBand(entry->node->GetRow()->GetIndex());
        refreshed.push_back(*entry);
        m_fillProgress.Step();
    }
    // Refreshed siblings mostly keep their order (a paste, a reschedule): an item found right
    // after the one placed before among the same siblings takes that index, instead of a search through its siblings'
    // records (the first of each run of siblings is searched).
    const CGTTreeItem* lastParent = nullptr;
    std::int32_t lastIndex = -1;
    const auto place = [&lastParent, &lastIndex, &moved](const SGTGanttItemEntry& entry, std::int32_t known) {
        if (!IsLive(entry.node))
            return;
        CQNGridControlNode* parent = entry.node->GetParent();
        if (!parent)
            return;
        const CGTTreeItem* parentItem = entry.item->GetParentItem();
        const bool next = known < 0 && parentItem && parentItem == lastParent &&
                          parentItem->GetChildItem(lastIndex + 1) == entry.item;
        const std::int32_t at = known >= 0 ? known : next ? lastIndex + 1 : entry.item->GetIndex();
        lastParent = parentItem;
        lastIndex = at;
        // Asking the place for its node, not the node for its place (a scan).
        const std::int32_t index = std::min(at, parent->GetChildCount() - 1);
        if (index >= 0 && parent->GetChildNode(index) != entry.node) {
            moved.push_back(parent);
            entry.node->MoveTo(parent, index);
        }
    };
    // A row its fill found in place (or did not check) stays there unless rows moved under its
    // parent since; a row not found so may move under its parent, which then counts as moved.
    for (std::size_t i = 0; i < refreshed.size(); ++i)
        if (placedAt[i] == -1 && IsLive(refreshed[i].node))
            moved.push_back(refreshed[i].node->GetParent());
    std::sort(moved.begin(), moved.end());
    moved.erase(std::unique(moved.begin(), moved.end()), moved.end());
    const std::size_t movedParents = moved.size(); // place() adds only parents listed already
    const auto mayHaveMoved = [&moved, movedParents](const SGTGanttItemEntry& entry) {
        const auto end = moved.begin() + static_cast<std::ptrdiff_t>(movedParents);
        return std::binary_search(moved.begin(), end, static_cast<const CQNGridControlNode*>(entry.node->GetParent()));
    };
    // Beyond the rectangles one update repaints one by one, the bars move in bulk: nobody is
    // told per bar, their links are routed once and the view is repainted once.
    std::optional<CNBGanttBulkMove> bulk;
    if (refreshed.size() > CQNDDrawManager::kMaxSeparateInvalidations)
        bulk.emplace(GetDrawManager());
    for (std::size_t i = 0; i < refreshed.size(); ++i) {
        m_bars.PrefetchBars(refreshed, i);
        if (IsLive(refreshed[i].node) && (placedAt[i] == -1 || mayHaveMoved(refreshed[i])))
            place(refreshed[i], placedAt[i]);
        m_bars.UpdateTaskDrawing(refreshed[i]);
    }
}

void CGTGanttController::ShowFilterMessage(const std::vector<CGTTreeItem*>& newItems)
{
    if (GetFilter() < 0)
        return;
    const CGTGanttControllerFields* maps = ReadMaps();
    for (CGTTreeItem* item : newItems) {
        const SGTGanttItemEntry* entry = maps ? maps->items.find(item->GetID()) : nullptr;
        if (!entry || !IsLive(entry->node) || !entry->node->GetRow())
            continue;
        if (!entry->node->GetRow()->IsVisible()) {
            ShowMessageBox(GTText::FilterAddInvisibleMsgBoxText.Text(), GTText::FilterAddInvisibleMsgBoxTitle.Text(),
                           0x101);
            return;
        }
    }
}

void CGTGanttController::RebuildAllItems()
{
    if (m_document)
        if (CQNStateUndoManager* undo = m_document->GetStateUndoManager()) {
            CQNUpdateBracket<CQNStateUndoManager> update(*undo);
            CQNUpdateBracket<CNBGanttDrawManager> drawUpdate(GetDrawManager());
            CQNUpdateBracket<CQNGridControl> gridUpdate(GetGridControl());
            if (const CGTGanttControllerFields* maps = ReadMaps()) {
                for (const auto& [id, entry] : maps->links)
                    m_bars.DeleteConnector(entry.connector);
                std::vector<std::pair<int, CQNGridControlNode*>> nodes;
                for (const auto& [id, entry] : maps->items) {
                    m_bars.DeleteBar(entry.bar);
                    if (IsLive(entry.node) && entry.node->GetRow())
                        nodes.emplace_back(entry.node->GetRow()->GetIndex(), entry.node);
                }
                CGTGanttControllerProp* state = GetCurrentState();
                state->links.clear();
                state->items.clear();
                std::stable_sort(nodes.begin(), nodes.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
                std::vector<CQNGridControlNode*> ordered;
                for (const auto& entry : nodes)
                    ordered.push_back(entry.second);
                m_taskGrid.RemoveGridNodes(ordered);
            }
            if (CQNGridControl* grid = GetGridControl(); grid && grid->GetRoot())
                grid->GetRoot()->RemoveAllChildren();
        }
    m_itemOfBar = {};
    m_itemOfBarStale = true;
    ClearPendingMarks();
    if (!m_project)
        return;
    IGTTreeItemManager* tree = m_project->GetTreeItemManager();
    if (tree)
        for (IteratorT<IGTTreeItem> it = tree->GetItems(tree->GetRootItem(), true); !it.IsEnd(); it.Next())
            if (auto* item = dynamic_cast<CGTTreeItem*>(it.GetCurrent()))
                m_itemMarks[item->GetID()] = Mark{item, kCreate};
    if (m_document)
        if (auto* links = dynamic_cast<IGTLinkManager*>(
                m_document->GetKernel()->GetObjectManager()->GetManagerObject(kGTClassLinkManager)))
            for (IteratorT<IGTLink> it = links->GetLinks(); !it.IsEnd(); it.Next())
                if (auto* link = dynamic_cast<CGTLink*>(it.GetCurrent()); link && BothEndsHere(link))
                    m_linkMarks[link->GetID()] = LinkMark{link, kCreate};
    m_bars.ForgetPlacedRows();
    // A load's fill counts each item twice: its row made, then filled. An empty view has
    // nothing to tell (an outline import rebuilds the views before it reads).
    IQNProgress* progress = m_document && !m_itemMarks.empty() ? m_document->GetLoadProgress() : nullptr;
    m_fillProgress = {progress, 0, 2 * static_cast<std::int64_t>(m_itemMarks.size())};
    if (CNBGanttDrawManager* manager = GetDrawManager())
        manager->ReserveDrawings(m_itemMarks.size() + m_linkMarks.size());
    {
        // Every bar is placed once as its row is made: its links are routed once at the end.
        const CNBGanttBulkMove bulk(GetDrawManager());
        ApplyPendingUpdates();
    }
    if (progress)
        progress->Report(EQNLoadStage::Fill, m_fillProgress.total, m_fillProgress.total);
    m_fillProgress = {};
}

void CGTGanttController::FillProgress::Step()
{
    // Often enough for a bar of a hundred steps, seldom enough to cost nothing.
    if (progress && ++done % 256 == 0)
        progress->Report(EQNLoadStage::Fill, done, total);
}

void CGTGanttController::RestoreAfterLoad(bool rebuild)
{
    if (rebuild)
        SetupView();
    if (GetGridControl()) {
        if (const CGTGanttControllerFields* maps = ReadMaps())
            for (const auto& [id, entry] : maps->items)
                // A file may pair an item with no node: the next refill makes its row.
                if (IsLive(entry.node) && entry.node->GetRow() && entry.item)
                    entry.node->GetRow()->SetDataObject(RowDataOf(entry.item->GetTask()));
        m_taskGrid.View().BindRows();
    }
    m_itemOfBarStale = true;
    if (rebuild)
        RebuildAllItems();
    m_firstStaleRow = 0;
    m_bars.RepositionBars();
    if (m_document)
        if (IQNProgress* progress = m_document->GetLoadProgress())
            progress->Report(EQNLoadStage::Fill, 1, 1);
}

// ---------------------------------------------------------------------------------------
// Rows and bars

// ---------------------------------------------------------------------------------------
// Lookups

const SGTGanttItemEntry* CGTGanttController::FindItemEntry(const IGTTask* task) const
{
    CGTTreeItem* item = ItemOfTask(task);
    const CGTGanttControllerFields* maps = ReadMaps();
    return item && maps ? maps->items.find(item->GetID()) : nullptr;
}

// ---------------------------------------------------------------------------------------
// View hooks

void CGTGanttController::ApplyFilter()
{
    if (!GetGridControl())
        return;
    m_taskGrid.ApplyFilter();
    if (CNBGanttDrawManager* manager = GetDrawManager())
        manager->InvalidateRect(nullptr);
}

bool CGTGanttController::AcceptsFilter(std::int32_t filterId)
{
    return m_taskGrid.AcceptsFilter(filterId);
}

void CGTGanttController::OnActivate()
{
    SyncDrawing(true);
}

void CGTGanttController::OnDeactivate()
{
    if (CGTApplicationData* app = GetApplicationData())
        app->GetDialogFactory().ResetAll();
}

void CGTGanttController::OnOriginChanged(double previousOrigin)
{
    CGTTimeScale* timeScale = GetProjectTimeScale();
    CNBGanttDrawManager* manager = GetDrawManager();
    if (!timeScale || !manager)
        return;
    const double d = timeScale->DateToX(previousOrigin) - timeScale->DateToX(timeScale->GetOrigin());
    const CQNPoint at = manager->GetView().GetScrollPosition();
    manager->GetView().ScrollTo(at.x - d, at.y);
    manager->InvalidateRect(nullptr);
}

// ---------------------------------------------------------------------------------------
// State undo, notifications, printing

void CGTGanttController::OnDelete()
{
    ResetState();
    if (CQNGridControl* grid = GetGridControl(); grid && !grid->IsDeleted())
        grid->MarkDeleted();
    if (CNBGanttDrawManager* manager = GetDrawManager(); manager && !manager->IsDeleted())
        manager->MarkDeleted();
}

void CGTGanttController::OnStateRestored(std::int32_t kind)
{
    m_itemOfBarStale = true;
    CGTViewController::OnStateRestored(kind);
}

bool CGTGanttController::OnNotify(CQNBroadcaster* sender, CQNNotification* notification)
{
    if (!notification)
        return false;
    if (notification->IsKindOf(&QN_CLASS_RECORD(CQNGridNotificationMessage)))
        return m_taskGrid.OnGridNotify(*static_cast<CQNGridNotificationMessage*>(notification));
    if (m_drawingSync.OnViewNotify(sender, notification))
        return notification->IsKindOf(&QN_CLASS_RECORD(CQNNotificationKey));
    if (notification->IsKindOf(&QN_CLASS_RECORD(CGTNotificationDocumentMessage))) {
        if (static_cast<CQNNotificationMessage*>(notification)->GetCode() == CGTNotificationDocumentMessage::kPropertiesChanged)
            m_taskGrid.RefreshAllRows();
        return false;
    }
    if (notification->IsKindOf(&QN_CLASS_RECORD(CQNDrawKernelNotificationMessage))) {
        if (CQNRect* proposed = static_cast<CQNDrawKernelNotificationMessage*>(notification)->GetRect())
            WidenDrawingContent(*proposed);
        return false;
    }
    if (notification->IsKindOf(&QN_CLASS_RECORD(CQNFilterNotificationMessage))) {
        m_taskGrid.View().OnFilterNotify(*static_cast<CQNFilterNotificationMessage*>(notification));
        return true;
    }
    if (notification->IsKindOf(&QN_CLASS_RECORD(CGTNotificationApplicationMessage))) {
        auto* m = static_cast<CGTNotificationApplicationMessage*>(notification);
        if (m->GetCode() == 0)
            m_drawingSync.SetWeekStartOn(m->GetValue());
        return false;
    }
    if (notification->IsKindOf(&QN_CLASS_RECORD(CQNStateUndoNotification))) {
        const std::int32_t code = static_cast<CQNNotificationMessage*>(notification)->GetCode();
        if (code == 0 || code == 1) {
            m_itemOfBarStale = true;
            if (!IsDeleted() && !(m_project && dynamic_cast<CQNKernelObject*>(m_project) &&
                                  dynamic_cast<CQNKernelObject*>(m_project)->IsDeleted())) {
                // The rows as undo left them (a phase expanded again, rows back): bars laid
                // out on stale row centres would move, and each move would be a new step. The
                // grid has heard the undo first and rebuilt them; this only makes sure of it.
                {
                    const CNBGanttBulkMove bulk(GetDrawManager());
                    if (CQNGridControl* grid = GetGridControl())
                        grid->RebuildRows(false);
                    m_bars.FollowRestored(static_cast<CQNStateUndoNotification*>(notification)->GetRestoreList());
                }
                // The bars moved back outside any update, maybe after the draw manager heard
                // the undo and sized the drawing on where they stood: sized again on where
                // they are now, whichever heard first.
                if (CNBGanttDrawManager* manager = GetDrawManager())
                    manager->UpdateDocumentSizeNowOrAtEnd();
            }
            if (CGTApplicationData* app = GetApplicationData())
                app->GetDialogFactory().ResetAll();
        }
        return false;
    }
    (void)sender;
    return CGTViewController::OnNotify(sender, notification);
}

// The drawing's content runs from the top of the rows (its band included) to the grid's
// bottom, and a client width left and two right beyond the bars, so the chart scrolls past
// them; the time scale covers the same dates.
void CGTGanttController::WidenDrawingContent(CQNRect& proposed)
{
    CNBGanttDrawManager* manager = GetDrawManager();
    if (!manager)
        return;
    m_contentBounds = proposed;
    const double w = manager->GetView().GetClientRect().Width();
    const CQNPoint at = manager->GetView().GetScrollPosition();
    proposed.top = std::min(proposed.top, 0.0);
    proposed.left = std::min(at.x, proposed.left) - w;
    proposed.right = std::max(at.x, proposed.right) + 2.0 * w;
    if (CQNGridControl* grid = GetGridControl())
        proposed.bottom = grid->GetContentBottom();
    if (CGTTimeScale* timeScale = GetProjectTimeScale()) {
        timeScale->SetRangeStart(timeScale->OffsetToDate(proposed.left));
        timeScale->SetRangeEnd(timeScale->OffsetToDate(proposed.right));
    }
}
