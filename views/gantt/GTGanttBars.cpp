#include "views/gantt/GTGanttBars.h"

#include "appdata/GTApplicationData.h"
#include "appdata/GTDialogControllers.h"
#include "appdata/GTTaskData.h"
#include "appdata/GTTexts.h"
#include "appdata/QNPopupMenuController.h"
#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridControlNode.h"
#include "controls/grid/QNGridControlRow.h"
#include "drawing/kernel/QNDDrawView.h"
#include "drawing/kernel/QNDSelectionManager.h"
#include "format/NBFormatManager.h"
#include "framework/QNMessageBox.h"
#include "framework/QNStyle.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTAssignment.h"
#include "model/GTAssignmentManager.h"
#include "model/GTCalendarMS.h"
#include "model/GTCalendarManagerMS.h"
#include "model/GTClassID.h"
#include "model/GTDocument.h"
#include "model/GTExactCast.h"
#include "model/GTLink.h"
#include "model/GTLinkType.h"
#include "model/GTLinkManager.h"
#include "model/GTPrefetch.h"
#include "model/GTResource.h"
#include "model/GTTask.h"
#include "model/GTTreeItem.h"
#include "model/GTTreeItemManager.h"
#include "views/gantt/GTBkgrDraw.h"
#include "views/gantt/GTGanttController.h"
#include "views/drawings/NBDGanttLink.h"
#include "views/drawings/NBDTaskDrawing.h"
#include "views/drawings/NBDrawKernel.h"
#include "views/drawings/NBGanttDrawManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {


std::u16string Fixed1(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
}

const CGTTaskData* TaskRowOf(const CQNGridControlRow* row)
{
    return row ? dynamic_cast<const CGTTaskData*>(row->GetDataObject()) : nullptr;
}

// A row index is valid for the full list and the row is alive.
bool IsLive(const CQNGridControlNode* node)
{
    return node && !node->IsDeleted();
}

} // namespace

CGTGanttBars::CGTGanttBars(CGTGanttController& owner) : m_owner(owner) {}

CGTGanttBars::~CGTGanttBars() = default;

void CGTGanttBars::ResetBackgroundPainter()
{
    m_background.reset();
}

void CGTGanttBars::DeleteStaleConnectors()
{
    const CGTGanttControllerFields* maps = m_owner.ReadMaps();
    if (!maps)
        return;
    // A link can lose an end with no link event (its task's item left the project, as when
    // an inserted subproject goes): check the links of tasks whose items were deleted, and
    // the links the batch marked, never every link of the chart.
    if (!maps->links.empty() && m_owner.m_document) {
        auto* links = dynamic_cast<IGTLinkManager*>(
            m_owner.m_document->GetKernel()->GetObjectManager()->GetManagerObject(kGTClassLinkManager));
        std::vector<CGTLink*> suspects;
        for (const auto& [id, mark] : m_owner.m_linkMarks)
            suspects.push_back(mark.link);
        if (links)
            for (const auto& [id, mark] : m_owner.m_itemMarks) {
                IGTTask* task = mark.task;
                if (!(mark.bits & CGTGanttController::kDelete) || !task)
                    continue;
                for (IteratorT<IGTLink> it = links->GetLinksOf(task); !it.IsEnd(); it.Next())
                    suspects.push_back(GTExactCast<CGTLink>(it.GetCurrent()));
            }
        // A link between two deleted tasks is named by both: looked at once.
        std::sort(suspects.begin(), suspects.end(), std::less<>());
        suspects.erase(std::unique(suspects.begin(), suspects.end()), suspects.end());
        for (CGTLink* link : suspects)
            if (link && maps->links.find(link->GetID()) && (link->IsDeleted() || !m_owner.BothEndsHere(link)))
                m_owner.Marks().MarkLink(link, CGTGanttController::kDelete);
    }
    std::vector<std::int32_t> goneIds; // ascending, as the marks are
    const auto gone = GTMarkedEntries(maps->links, m_owner.m_linkMarks, [](const CGTGanttController::LinkMark& mark) {
        return (mark.bits & CGTGanttController::kDelete) != 0;
    });
    {
        // Select All and Delete takes every connector: the lists are made again once.
        const CQNDBatchRemoval removal(m_owner.GetDrawManager());
        for (const auto& [id, entry] : gone) {
            DeleteConnector(entry.connector);
            goneIds.push_back(id);
        }
    }
    if (!goneIds.empty())
        GTEraseFound(m_owner.GetCurrentState()->links, goneIds);
}

void CGTGanttBars::DeleteBar(INBDTaskDrawing* bar)
{
    auto* drawing = CNBDTaskDrawing::Of(bar);
    if (CNBGanttDrawManager* manager = m_owner.GetDrawManager(); drawing && manager && !drawing->IsDeleted())
        manager->Delete(drawing);
}

void CGTGanttBars::CreateMarkedLinks()
{
    m_madeLinks.clear();
    CNBGanttDrawManager* manager = m_owner.GetDrawManager();
    const CGTGanttControllerFields* maps = m_owner.ReadMaps();
    if (!manager || !maps)
        return;
    // The connectors wanted, each with the bars of its ends, then made in one batch (a first
    // fill or Link Tasks on every row makes tens of thousands).
    std::vector<CNBGanttDrawManager::SNewLink> wanted;
    std::vector<std::pair<std::int32_t, CGTLink*>> links;
    for (const auto& [id, mark] : m_owner.m_linkMarks) {
        if (!(mark.bits & CGTGanttController::kCreate) || (mark.bits & CGTGanttController::kDelete) || !mark.link || mark.link->IsDeleted())
            continue;
        if (maps->links.find(id))
            continue;
        CQNDDrawing* from = BarOfTask(mark.link->GetFrom());
        CQNDDrawing* to = from ? BarOfTask(mark.link->GetTo()) : nullptr;
        if (!to)
            continue;
        wanted.push_back({LinkTypeToConnectorKind(mark.link->GetType()), from, to});
        links.emplace_back(id, mark.link);
    }
    if (wanted.empty())
        return;
    const std::vector<CNBDGanttLink*> made = manager->CreateGanttLinks(wanted);
    std::vector<std::pair<std::int32_t, SGTGanttLinkEntry>> entries;
    entries.reserve(made.size());
    for (std::size_t i = 0; i < made.size(); ++i)
        if (made[i]) {
            entries.push_back({links[i].first, SGTGanttLinkEntry{links[i].second, made[i]}});
            m_madeLinks.push_back(links[i].first);
        }
    m_owner.GetCurrentState()->links.insert_many(std::move(entries));
}

void CGTGanttBars::ReconnectLinks()
{
    const CGTGanttControllerFields* maps = m_owner.ReadMaps();
    if (!maps)
        return;
    // The connectors just made stand on their links' ends and type already, and follow their
    // bars from here on: joining them again would route each a second time.
    auto made = m_madeLinks.begin();
    for (const auto& [id, mark] : m_owner.m_linkMarks) {
        if (mark.bits & CGTGanttController::kDelete)
            continue;
        while (made != m_madeLinks.end() && *made < id)
            ++made;
        if (made != m_madeLinks.end() && *made == id)
            continue;
        const SGTGanttLinkEntry* entry = maps->links.find(id);
        if (entry && entry->connector && m_owner.BothEndsHere(mark.link))
            ConnectConnector(entry->connector, mark.link);
    }
    m_madeLinks.clear();
}

void CGTGanttBars::UpdateTaskDrawing(INBDTaskDrawing* bar, CGTTreeItem* item)
{
    const CGTGanttControllerFields* maps = m_owner.ReadMaps();
    const SGTGanttItemEntry* entry = maps && item ? maps->items.find(item->GetID()) : nullptr;
    UpdateTaskDrawing(SGTGanttItemEntry{item, bar, entry ? entry->node : nullptr});
}

void CGTGanttBars::UpdateTaskDrawing(const SGTGanttItemEntry& entry)
{
    INBDTaskDrawing* bar = entry.bar;
    IGTTask* task = entry.item ? entry.item->GetTask() : nullptr;
    if (!bar || !task)
        return;
    bar->SetKind(task->IsMilestone() ? INBDTaskDrawing::kMilestone
                                     : task->IsPhase() ? INBDTaskDrawing::kSummary : INBDTaskDrawing::kTask);
    CGTTimeScale* timeScale = m_owner.GetProjectTimeScale();
    LayoutTaskBar(entry, timeScale);
    if (!task->IsPhase())
        bar->SetLabel(BuildBarLabel(*task));
    // LayoutTaskBar put the handle of a task not begun at its bar's start, where this would.
    if (!task->IsMilestone() && !(timeScale && task->GetComplete() == 0.0)) {
        double complete = task->GetCompleteDate();
        if (timeScale)
            complete = std::abs(complete - task->GetDesignStart()) <= 1e-6 ? timeScale->SnapStart(complete)
                                                                           : timeScale->SnapEnd(complete);
        bar->SetCompleteX(timeScale ? timeScale->DateToOffset(complete) : complete, -1.0);
    }
    if (!timeScale)
        bar->SetDeadline(0.0, task->HasDeadline());
    bar->SetCritical(m_owner.m_showCritical && task->IsCritical());
}

void CGTGanttBars::LayoutTaskBar(const SGTGanttItemEntry& entry, CGTTimeScale* timeScale)
{
    INBDTaskDrawing* bar = entry.bar;
    CGTTreeItem* item = entry.item;
    IGTTask* task = item ? item->GetTask() : nullptr;
    if (!bar || !task || !timeScale)
        return;
    const double start = timeScale->SnapStart(task->GetDesignStart());
    const double finish = timeScale->SnapEnd(task->GetDesignFinish());
    double xs = timeScale->DateToOffset(start);
    const double xf = timeScale->DateToOffset(finish);
    if (task->IsMilestone() && finish != task->GetDesignFinish())
        xs = timeScale->DateToOffset(finish);
    // A bar of a shown row keeps the height its row placed it at; any other stands at 0 until
    // its row is shown.
    const CQNGridControlRow* row = IsLive(entry.node) ? entry.node->GetRow() : nullptr;
    if (row && row->GetVisibleIndex() >= 0) {
        bar->SetSpan(xs, xf);
    } else {
        bar->SetBounds(xs, xf, 0.0);
        if (const CGTGanttControllerFields* maps = m_owner.ReadMaps(); maps && m_laidOut.size() < maps->items.size())
            m_laidOut.push_back(item->GetID());
        else
            m_showAll = true;
    }
    // The bar keeps its deadline relative to its start: placed again from the date whenever
    // the bar or the scale moves.
    const double deadline = task->HasDeadline() ? timeScale->DateToOffset(timeScale->SnapEnd(task->GetDeadline())) : 0.0;
    bar->SetDeadline(deadline, task->HasDeadline());
    if (task->GetComplete() > 0.0)
        bar->SetCompleteX(timeScale->DateToOffset(timeScale->SnapEnd(task->GetCompleteDate())), -1.0);
    else if (!task->IsMilestone())
        bar->SetCompleteX(xs, -1.0); // back to none: the handle's place is not undone with the task
}

void CGTGanttBars::RepositionBars()
{
    if (m_owner.m_firstStaleRow < 0)
        return;
    m_owner.m_firstStaleRow = -1;
    if (CQNGridControl* grid = m_owner.GetGridControl(); grid && m_owner.m_project)
        PlaceBarsOnRows(*grid);
    m_owner.DrawingSync().ScrollDrawingToGrid();
    if (m_owner.m_project)
        if (CNBGanttDrawManager* manager = m_owner.GetDrawManager())
            manager->UpdateDocumentSize();
}

void CGTGanttBars::ForgetPlacedRows()
{
    m_placed.clear();
    m_laidOut.clear();
    m_showAll = true;
}

CNBDTaskDrawing* CGTGanttBars::BarOfRow(const CQNGridControlRow& row, std::int32_t& itemId) const
{
    const CGTTaskData* data = TaskRowOf(&row);
    const SGTGanttItemEntry* entry = data ? m_owner.FindItemEntry(&data->GetTask()) : nullptr;
    if (!entry || !entry->item)
        return nullptr;
    itemId = entry->item->GetID();
    return CNBDTaskDrawing::Of(entry->bar);
}

void CGTGanttBars::ShowAsRow(std::int32_t itemId)
{
    const CGTGanttControllerFields* maps = m_owner.ReadMaps();
    if (const SGTGanttItemEntry* entry = maps ? maps->items.find(itemId) : nullptr)
        ShowAsRow(*entry);
}

void CGTGanttBars::ShowAsRow(const SGTGanttItemEntry& entry)
{
    if (entry.bar && IsLive(entry.node) && entry.node->GetRow())
        entry.bar->SetShown(entry.node->GetRow()->IsVisible());
}

void CGTGanttBars::PlaceBarsOnRows(CQNGridControl& grid)
{
    const std::vector<CQNGridLayoutRow>& layout = grid.GetLayoutRows();
    const std::size_t first = std::min<std::size_t>(static_cast<std::size_t>(std::max(grid.GetFixedRowCount(), 0)),
                                                    layout.size());
    const std::size_t count = layout.size() - first;
    const double contentBottom = grid.GetContentBottom();
    const auto bottomOf = [&](std::size_t i) { return i + 1 < layout.size() ? layout[i + 1].top : contentBottom; };
    const auto sameRow = [](const CQNGridLayoutRow& now, const SPlacedRow& was) {
        return now.row == was.row && now.row && now.rowId == was.rowId;
    };
    const auto placedBottom = [&](std::size_t k) {
        return k + 1 < m_placed.size() ? m_placed[k + 1].top : m_placedBottom;
    };

    // Rows above the first change kept their places.
    const std::size_t common = std::min(count, m_placed.size());
    std::size_t head = 0;
    while (head < common && sameRow(layout[first + head], m_placed[head]) && layout[first + head].top == m_placed[head].top &&
           bottomOf(first + head) == placedBottom(head))
        ++head;
    // Rows below the last change all moved by one distance (none when nothing moved).
    std::size_t tail = 0;
    double dy = 0.0;
    while (tail < common - head) {
        const std::size_t i = first + count - 1 - tail;
        const std::size_t k = m_placed.size() - 1 - tail;
        const SPlacedRow& was = m_placed[k];
        if (!sameRow(layout[i], was))
            break;
        const double moved = layout[i].top - was.top;
        if (tail == 0)
            dy = moved;
        if (moved != dy || bottomOf(i) - placedBottom(k) != dy)
            break;
        ++tail;
    }

    const CNBGanttBulkMove bulk(m_owner.GetDrawManager());
    // Rows that left the place they had: their bars follow their rows out of the layout (a
    // closed phase, a filter) or are placed again below.
    for (std::size_t i = head; i < m_placed.size() - tail; ++i)
        ShowAsRow(m_placed[i].itemId);

    std::vector<SPlacedRow> middle;
    middle.reserve(count - head - tail);
    for (std::size_t i = first + head; i < first + count - tail; ++i) {
        CQNGridControlRow* row = layout[i].row;
        SPlacedRow placed{row, row ? layout[i].rowId : -1, -1, nullptr, layout[i].top, 0.0};
        if (row) {
            placed.bar = BarOfRow(*row, placed.itemId);
            placed.half = row->GetHeight() * 0.5;
        }
        if (placed.bar) {
            placed.bar->SetShown(row->IsVisible());
            placed.bar->SetCentreY(layout[i].top + placed.half);
        }
        middle.push_back(placed);
    }

    if (dy != 0.0) {
        std::vector<CNBGanttDrawManager::SBarTop> shifted;
        shifted.reserve(tail);
        for (std::size_t k = m_placed.size() - tail, i = first + count - tail; k < m_placed.size(); ++k, ++i) {
            SPlacedRow& placed = m_placed[k];
            placed.top = layout[i].top;
            if (placed.bar)
                shifted.push_back({placed.bar, layout[i].top + placed.half - CNBDTaskDrawing::kBarHeight / 2.0});
        }
        if (CNBGanttDrawManager* manager = m_owner.GetDrawManager())
            manager->ShiftBars(shifted, dy);
    }
    // The new middle takes the old one's place; the rows around it stay as they are.
    const auto from = m_placed.begin() + static_cast<std::ptrdiff_t>(head);
    const auto to = m_placed.end() - static_cast<std::ptrdiff_t>(tail);
    if (static_cast<std::size_t>(to - from) == middle.size()) {
        std::copy(middle.begin(), middle.end(), from);
    } else {
        m_placed.erase(from, to);
        m_placed.insert(m_placed.begin() + static_cast<std::ptrdiff_t>(head), middle.begin(), middle.end());
    }
    m_placedBottom = contentBottom;

    if (m_showAll) {
        if (const CGTGanttControllerFields* maps = m_owner.ReadMaps())
            for (const auto& [id, entry] : maps->items)
                if (entry.bar && IsLive(entry.node) && entry.node->GetRow())
                    entry.bar->SetShown(entry.node->GetRow()->IsVisible());
        m_showAll = false;
    } else {
        for (std::int32_t id : m_laidOut)
            ShowAsRow(id);
    }
    m_laidOut.clear();
}

void CGTGanttBars::RelayoutAllBars()
{
    CGTTimeScale* timeScale = m_owner.GetProjectTimeScale();
    const CNBGanttBulkMove bulk(m_owner.GetDrawManager());
    if (const CGTGanttControllerFields* maps = m_owner.ReadMaps())
        for (const auto& [id, entry] : maps->items) {
            if (CNBDTaskDrawing* drawing = CNBDTaskDrawing::Of(entry.bar))
                drawing->ResetLabelWidth();
            LayoutTaskBar(entry, timeScale);
        }
}

void CGTGanttBars::FollowRestored(const CQNStateRestoreList& restored)
{
    CGTTimeScale* timeScale = m_owner.GetProjectTimeScale();
    // A bar is laid out again when its task or its item came back or changed what the layout
    // reads. An item that only changed its place in the tree (a row inserted above renumbers
    // every item below) keeps its task, whose bar stands where its row put it: those are laid
    // out only when their bar itself came back.
    struct SRestoredItem {
        CGTTreeItem* item;
        std::int32_t id; // the item's, kept here: a sort of thousands reads no item
        bool placeOnly;
    };
    std::vector<SRestoredItem> items;
    std::vector<const CQNDObject*> barsBack;
    for (const auto& [kind, object] : restored) {
        if (!object || object->IsDeleted())
            continue;
        if (object == timeScale) {
            RelayoutAllBars();
            return;
        }
        // A block command's undo restores thousands of cells and drawings: the family picks
        // the few kinds read here without a failing cross cast each.
        if (object->GetFamily() == CQNStateUndoObject::EFamily::kDraw) {
            // The draw family is made of draw objects only.
            if (auto* drawing = static_cast<CQNDObject*>(object); drawing->GetClassID() == &QN_CLASS_RECORD(CNBDTaskDrawing)) {
                static_cast<CNBDTaskDrawing*>(drawing)->ResetLabelWidth(); // its label may be back: measured again at the next paint
                if (kind != CQNStateUndoObject::kRestoredChanged)
                    barsBack.push_back(drawing);
            }
            continue;
        }
        CQNKernelObject* model = AsKernelObject(object);
        if (!model)
            continue;
        const nb_ClassID id = model->GetClassID();
        if (id == kGTClassTreeItem) {
            // An item's task is set in the step that makes the item or the task, so a change
            // of task brings the task into the list as well.
            if (auto* item = GTExactCast<CGTTreeItem>(model); item && m_owner.BelongsHere(item))
                items.push_back({item, item->GetID(), kind == CQNStateUndoObject::kRestoredChanged});
        } else if (id == kGTClassTask) {
            if (CGTTreeItem* itemOfTask = m_owner.ItemOfTask(GTExactCast<CGTTask>(model)))
                items.push_back({itemOfTask, itemOfTask->GetID(), false});
        }
    }
    const CGTGanttControllerFields* maps = m_owner.ReadMaps();
    if (!maps)
        return;
    // Most steps bring no bar back: their thousands of moved items are not even looked up.
    if (barsBack.empty())
        std::erase_if(items, [](const SRestoredItem& restoredItem) { return restoredItem.placeOnly; });
    // A task and its item both restored name one bar: it is laid out once, and for the task.
    std::sort(items.begin(), items.end(), [](const SRestoredItem& a, const SRestoredItem& b) {
        return a.id != b.id ? a.id < b.id : a.placeOnly < b.placeOnly;
    });
    items.erase(std::unique(items.begin(), items.end(),
                            [](const SRestoredItem& a, const SRestoredItem& b) { return a.item == b.item; }),
                items.end());
    std::sort(barsBack.begin(), barsBack.end());
    std::vector<SGTGanttItemEntry> entries;
    entries.reserve(items.size());
    // The undo of a reschedule that moved most of the plan names most of its items: found in
    // one walk of the map in step with them (both in id order), not in a search each.
    const bool walk = GTWalksMap(items.size(), maps->items.size());
    auto walked = maps->items.begin();
    for (const SRestoredItem& restoredItem : items) {
        const SGTGanttItemEntry* entry = GTFindEntry(maps->items, walk, walked, restoredItem.id);
        if (!entry || entry->item != restoredItem.item)
            continue;
        if (restoredItem.placeOnly &&
            !std::binary_search(barsBack.begin(), barsBack.end(), static_cast<const CQNDObject*>(CNBDTaskDrawing::Of(entry->bar))))
            continue;
        entries.push_back(*entry);
    }
    const CNBGanttBulkMove bulk(m_owner.GetDrawManager());
    CNBGanttDrawManager* manager = m_owner.GetDrawManager();
    if (manager)
        manager->SetPlacingRestored(true);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        PrefetchBars(entries, i);
        LayoutTaskBar(entries[i], timeScale);
        ShowAsRow(entries[i]); // the rows stand: a bar back in a closed phase hides now
    }
    if (manager)
        manager->SetPlacingRestored(false);
    m_laidOut.clear();
}

void CGTGanttBars::PrefetchBars(const std::vector<SGTGanttItemEntry>& entries, std::size_t i)
{
    constexpr std::size_t kSelfAhead = 8;
    constexpr std::size_t kPartsAhead = 4;
    constexpr std::size_t kResizesAhead = 2;
    if (i + kSelfAhead < entries.size())
        if (const CNBDTaskDrawing* bar = CNBDTaskDrawing::Of(entries[i + kSelfAhead].bar))
            bar->PrefetchForPlace();
    if (i + kPartsAhead < entries.size())
        if (const CNBDTaskDrawing* bar = CNBDTaskDrawing::Of(entries[i + kPartsAhead].bar)) {
            bar->PrefetchParts();
            bar->PrefetchResizes(false);
        }
    if (i + kResizesAhead < entries.size())
        if (const CNBDTaskDrawing* bar = CNBDTaskDrawing::Of(entries[i + kResizesAhead].bar))
            bar->PrefetchResizes(true);
    // The layout reads the task through its item (item, item record, task, task record) and
    // the row through its node: each link of a chain asked for once the one before arrived.
    constexpr std::size_t kStep = 3;
    if (const std::size_t j = i + 4 * kStep; j < entries.size()) {
        GTPrefetchObject(entries[j].item);
        __builtin_prefetch(entries[j].node);
    }
    if (const std::size_t j = i + 3 * kStep; j < entries.size()) {
        GTPrefetchRecord(entries[j].item);
        if (IsLive(entries[j].node))
            if (const CQNGridControlRow* row = entries[j].node->GetRow()) {
                __builtin_prefetch(row);
                row->PrefetchPlace(); // the layout asks whether the row is shown
            }
    }
    if (const std::size_t j = i + 2 * kStep; j < entries.size() && entries[j].item && !entries[j].item->IsDeleted())
        GTPrefetchObject(entries[j].item->GetObject());
    if (const std::size_t j = i + kStep; j < entries.size() && entries[j].item && !entries[j].item->IsDeleted())
        GTPrefetchRecord(entries[j].item->GetObject());
}

void CGTGanttBars::InvalidateRowBand(std::int32_t fullRow)
{
    CQNGridControl* grid = m_owner.GetGridControl();
    CNBGanttDrawManager* manager = m_owner.GetDrawManager();
    CQNGridControlRow* row = grid ? grid->GetRow(fullRow) : nullptr;
    if (!manager || !row || !row->IsVisible())
        return;
    CQNRect band;
    if (!grid->GetRowRect(row->GetVisibleIndex(), band))
        return;
    CQNRect client = manager->GetView().GetClientRect();
    manager->GetView().ClientToViewRect(client);
    CQNRect rect(client.left, band.top, client.right, band.bottom);
    manager->InvalidateRect(&rect);
}

namespace {
// The reverse table's order: by the bar's address.
constexpr auto kBarBelow = [](const auto& entry, const INBDTaskDrawing* bar) {
    return std::less<const INBDTaskDrawing*>()(entry.bar, bar);
};
} // namespace

void CGTGanttBars::RebuildReverseMap()
{
    // Made anew at its size, with room for the bars a few commands make in place.
    std::vector<CGTGanttController::SBarItem> table;
    if (const CGTGanttControllerFields* maps = m_owner.ReadMaps()) {
        table.reserve(maps->items.size() + maps->items.size() / 64 + kBarsNotedInPlace);
        for (const auto& [id, entry] : maps->items)
            if (entry.bar)
                table.push_back({entry.bar, id});
    }
    std::sort(table.begin(), table.end(), [](const auto& a, const auto& b) { return kBarBelow(a, b.bar); });
    m_owner.m_itemOfBar = std::move(table);
    m_owner.m_itemOfBarStale = false;
}

void CGTGanttBars::NoteBarMade(const INBDTaskDrawing* bar, std::int32_t itemId)
{
    auto& table = m_owner.m_itemOfBar;
    if (m_owner.m_itemOfBarStale)
        return;
    const auto at = std::lower_bound(table.begin(), table.end(), bar, kBarBelow);
    if (at != table.end() && at->bar == bar)
        at->itemId = itemId; // the address of a bar gone before
    else if (table.size() < table.capacity())
        table.insert(at, {bar, itemId});
    else
        m_owner.m_itemOfBarStale = true;
}

CGTTreeItem* CGTGanttBars::FindItemOfDrawing(const INBDTaskDrawing* bar)
{
    const CGTGanttControllerFields* maps = m_owner.ReadMaps();
    if (!bar || !maps)
        return nullptr;
    for (bool rebuilt = false;; rebuilt = true) {
        const auto& table = m_owner.m_itemOfBar;
        const auto at = std::lower_bound(table.begin(), table.end(), bar, kBarBelow);
        if (at != table.end() && at->bar == bar)
            if (const SGTGanttItemEntry* entry = maps->items.find(at->itemId); entry && entry->bar == bar)
                return entry->item;
        if (rebuilt || !m_owner.m_itemOfBarStale)
            return nullptr;
        RebuildReverseMap();
    }
}

double CGTGanttBars::DateToX(double date) const
{
    CGTTimeScale* timeScale = m_owner.GetProjectTimeScale();
    return timeScale ? timeScale->DateToOffset(date) : date;
}

double CGTGanttBars::SnapDate(double x) const
{
    CGTTimeScale* timeScale = m_owner.GetProjectTimeScale();
    if (!timeScale)
        return x;
    const double date = timeScale->OffsetToDate(x);
    double start = 0.0;
    double end = 0.0;
    if (!timeScale->FindTick(date, start, end))
        return date;
    return date - start < end - date ? start : end;
}

std::int32_t CGTGanttBars::LinkTypeToConnectorKind(std::int32_t linkType)
{
    const SGTLinkTypeInfo* link = GTFindLinkType(linkType);
    return link ? link->connectorKind : INBDGanttLink::kNone;
}

CQNDDrawing* CGTGanttBars::BarOfTask(const IGTTask* task) const
{
    const SGTGanttItemEntry* entry = m_owner.FindItemEntry(task);
    return entry ? CNBDTaskDrawing::Of(entry->bar) : nullptr;
}

void CGTGanttBars::ConnectConnector(INBDGanttLink* connector, CGTLink* link)
{
    CQNDDrawing* from = BarOfTask(link->GetFrom());
    CQNDDrawing* to = BarOfTask(link->GetTo());
    if (connector && from && to)
        connector->SetLink(LinkTypeToConnectorKind(link->GetType()), from, to);
}

void CGTGanttBars::DeleteConnector(INBDGanttLink* connector)
{
    CNBDGanttLink* drawing = CNBDGanttLink::Of(connector);
    CNBGanttDrawManager* manager = m_owner.GetDrawManager();
    if (drawing && manager && !drawing->IsDeleted())
        manager->Delete(drawing);
}

void CGTGanttBars::InstallBackgroundPainter()
{
    CNBGanttDrawManager* manager = m_owner.GetDrawManager();
    if (!manager)
        return;
    m_background = std::make_unique<CGTBkgrDraw>(m_owner.GetGridControl(), manager);
    manager->SetBackgroundPainter(m_background.get());
    SetBackgroundTimeScale(m_owner.GetProjectTimeScale());
}

void CGTGanttBars::SetBackgroundTimeScale(CGTTimeScale* timeScale)
{
    if (m_background)
        m_background->SetTimeScale(timeScale);
}

std::u16string CGTGanttBars::BuildBarLabel(const IGTTask& task) const
{
    std::u16string label;
    if (task.IsMilestone())
        if (CNBFormatManager* formats = m_owner.Formats())
            label = formats->FormatDate(task.GetDesignStart());
    CQNKernel* kernel = m_owner.m_document ? m_owner.m_document->GetKernel() : nullptr;
    CGTAssignmentManager* assignments = kernel ? m_assignments.Get(*kernel) : nullptr;
    // A reschedule asks this of every bar it moves: a plan without resources used asks no more.
    if (!assignments || assignments->GetAssignmentCount() == 0)
        return label;
    for (IteratorT<IGTAssignment> it = assignments->GetAssignmentsOfTask(const_cast<IGTTask*>(&task)); !it.IsEnd();
         it.Next()) {
        const IGTAssignment* assignment = it.GetCurrent();
        const IGTResource* resource = assignment ? assignment->GetResource() : nullptr;
        if (!resource)
            continue;
        if (!label.empty())
            label += u"; ";
        label += resource->GetName();
        const double use = assignment->GetUse();
        if (resource->GetType() == GTResourceWorker) {
            if (std::abs(use - 100.0) > 1e-6)
                label += u"[" + Fixed1(use) + u"%]";
        } else {
            label += u"[" + Fixed1(use) + u"]";
        }
    }
    return label;
}
