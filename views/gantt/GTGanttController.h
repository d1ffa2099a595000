#pragma once
// The Gantt chart of one project: a task grid (one row per tree item of the project) beside a
// drawing (one bar per task, one connector per link), kept in step with the model.
//
// Event cycle: the model-event handlers only OR update bits into a pending mark per tree item
// or link; OnEndEvents applies every mark of the batch in one pass (ApplyPendingUpdates)
// inside one update of the draw manager and one of the grid: stale and deleted connectors,
// deleted rows (highest row first), new rows and bars, new connectors, then each marked row
// refilled once and moved to its index, then connectors reconnected; at most one filter
// message per batch. Bits: 0x0F refill / reconnect, 0x10 create, 0x20 delete.
//
// Undo: the pairing of tree items with their bar and grid node, and of links with their
// connector, lives in the snapshot record, so undo brings it back with the model. The row
// centres and the bar-to-item lookup are derived at run time.
//
// Calls: made per project (by the Gantt view data) inside an update of the document, then
// AttachKernels, SetupView, SetProject. The task rows and project rows of the document's views
// must outlive the controller; the kernels are borrowed and must outlive it too.

#include "appdata/GTDialogControllers.h"
#include "appdata/GTTimeScale.h"
#include "controls/grid/QNGridExtendedDataHub.h"
#include "controls/grid/QNRowsComparator.h"
#include "drawing/interaction/QNDDrawKernelEvent.h"
#include "kernel/QNCowMap.h"
#include "kernel/QNGeometry.h"
#include "views/GTCellEditors.h"
#include "views/gantt/GTGanttBars.h"
#include "views/gantt/GTGanttCommands.h"
#include "views/gantt/GTGanttDrawingSync.h"
#include "views/gantt/GTGanttEventMarks.h"
#include "views/gantt/GTGanttTaskGrid.h"
#include "views/gantt/GTTaskClipboard.h"
#include "views/GTViewController.h"

#include <cstdint>
#include <map>
#include <memory>
#include <memory_resource>
#include <string>
#include <vector>

class CGTLink;
class CGTProjectDataManager;
class CGTTaskDataManager;
class CGTTreeItem;
class CNBDrawKernel;
class CNBFormatManager;
class CNBGanttDrawManager;
class CQNGridControl;
class CQNArch;
class CQNGridControlNode;
class CQNGridControlRow;
class CQNGridNotificationMessage;
struct CQNGridRowDrop;
class CQNGridKernel;
class IGTLink;
class IQNProgress;
class IGTProject;
class IGTTask;
class IGTTreeItem;
class INBDGanttLink;
class INBDTaskDrawing;
class CTMFont;
class CGTBkgrDraw;
class CQNDDrawing;

// The items map's entry: a tree item with its bar and its grid node (either may be null).
struct SGTGanttItemEntry {
    CGTTreeItem* item = nullptr;
    INBDTaskDrawing* bar = nullptr;
    CQNGridControlNode* node = nullptr;
    bool operator==(const SGTGanttItemEntry&) const = default;
};
struct SGTGanttLinkEntry {
    CGTLink* link = nullptr;
    INBDGanttLink* connector = nullptr;
    bool operator==(const SGTGanttLinkEntry&) const = default;
};

// Keyed by the model object's id, so the maps' order does not depend on addresses.
struct CGTGanttControllerFields {
    CQNCowMap<std::int32_t, SGTGanttItemEntry> items;
    CQNCowMap<std::int32_t, SGTGanttLinkEntry> links;
    bool operator==(const CGTGanttControllerFields&) const = default;
};
using CGTGanttControllerProp = CQNStateRecordT<CGTGanttControllerFields>;

// Whether ids asked for in ascending order are found by one walk of a map of mapSize
// entries rather than a search each: when they are a good part of it.
inline bool GTWalksMap(std::size_t asked, std::size_t mapSize)
{
    return asked * 4 >= mapSize;
}

// The entry of id: found by walking `walked` on through the map when asked for ids in
// ascending order (most of a long plan's), else by a search.
template <class Entry>
const Entry* GTFindEntry(const CQNCowMap<std::int32_t, Entry>& map, bool walk,
                         typename CQNCowMap<std::int32_t, Entry>::const_iterator& walked, std::int32_t id)
{
    if (!walk)
        return map.find(id);
    while (walked != map.end() && walked->first < id)
        ++walked;
    return walked != map.end() && walked->first == id ? &walked->second : nullptr;
}

// The entries of map named by the ids of marks (ascending, as a std::map keeps them) that
// pass, in id order: found in one walk of the map in step with the marks when they are many
// (Select All and Delete marks every row), by a search each otherwise.
template <class Entry, class Marks, class Pass>
std::vector<std::pair<std::int32_t, Entry>> GTMarkedEntries(const CQNCowMap<std::int32_t, Entry>& map, const Marks& marks,
                                                            Pass pass)
{
    std::vector<std::pair<std::int32_t, Entry>> found;
    const bool walk = GTWalksMap(marks.size(), map.size());
    auto walked = map.begin();
    for (const auto& [id, mark] : marks) {
        if (!pass(mark))
            continue;
        if (const Entry* entry = GTFindEntry(map, walk, walked, id))
            found.emplace_back(id, *entry);
    }
    return found;
}

// Erases the ids (ascending, each found in the map since it was last written): when they are
// all of it (Select All and Delete), the map is emptied at once.
template <class Entry>
void GTEraseFound(CQNCowMap<std::int32_t, Entry>& map, const std::vector<std::int32_t>& ids)
{
    if (ids.size() == map.size())
        map.clear();
    else if (!ids.empty())
        map.erase_sorted(ids);
}

class CGTGanttController : public CGTViewController,
                           public CQNDDrawKernelEventListener,
                           public CGTTimeScaleEventListener {
public:
    // kDates: the dates notice named the item, which keeps its place (a reschedule).
    enum : std::uint32_t { kRefill = 0x0F, kCreate = 0x10, kDelete = 0x20, kDates = 0x40 };
    static constexpr double kHeaderHeight = 40.0;

    // Registered with the document's undo manager (an update must be open) and subscribed to
    // its model events and broadcasts. taskRows and projectRows: the document's row managers.
    CGTGanttController(CGTDocument* document, CGTTaskDataManager* taskRows, CGTProjectDataManager* projectRows);
    ~CGTGanttController() override;

    // Either may be null. Makes the cell editors when there is a grid.
    void AttachKernels(CNBDrawKernel* drawKernel, CQNGridKernel* gridKernel);
    // Hears the framework views of grid and drawing (scrolling, sizes, keys) as well.
    void ListenToViews();
    void SetProject(IGTProject* project);
    IGTProject* GetProject() const { return m_project; }
    void SetupView() override;

    CQNGridControl* GetGridControl() const { return m_taskGrid.GetGridControl(); }
    CQNGridKernel* GetGridKernel() const { return m_taskGrid.View().GetGridKernel(); }
    CNBGanttDrawManager* GetDrawManager() const;
    const GTCellEditorMap& GetCellEditors() const { return m_taskGrid.View().GetEditors(); }

    // ---- the parts ----
    CGTGanttTaskGrid& TaskGrid() { return m_taskGrid; }
    const CGTGanttTaskGrid& TaskGrid() const { return m_taskGrid; }
    CGTGanttEventMarks& Marks() { return m_marks; }
    CGTGanttBars& Bars() { return m_bars; }
    CGTGanttDrawingSync& DrawingSync() { return m_drawingSync; }
    // The task commands the chart window's command table calls.
    CGTGanttCommands& Commands() { return m_commands; }
    // Copy, Cut and Paste of tasks.
    CGTTaskClipboard& Clipboard() { return m_clipboard; }

    // ---- the end-of-batch pass and rebuilding ----
    void ApplyPendingUpdates();
    void RebuildAllItems();
    // After a load; with rebuild the view is set up and built again from the model.
    void RestoreAfterLoad(bool rebuild);
    void ClearPendingMarks();

    // ---- lookups ----
    CGTGanttControllerProp* GetCurrentState();
    const CGTGanttControllerFields* ReadMaps() const { return ReadStateT<CGTGanttControllerProp>(); }
    const SGTGanttItemEntry* FindItemEntry(const IGTTask* task) const;
    CGTTreeItem* ItemOfTask(const IGTTask* task) const;
    double DateToX(double date) const { return m_bars.DateToX(date); }
    CGTTimeScale* GetProjectTimeScale() const;
    bool IsShowCritical() const { return m_showCritical; }
    void SetShowCritical(bool on) { m_showCritical = on; }
    // How often the last batches refilled rows (for the view's tests and benchmarks).
    std::int64_t GetFillCount() const { return m_fillCount; }

    // ---- the view controller's slots ----
    int OnBeginEvents(const CQNEventListener::EventList& events) override;
    int OnEndEvents(const CQNEventListener::EventList& events) override;
    int OnEvent(CQNEventListener::Event* event) override;
    void ApplyFilter() override;
    bool AcceptsFilter(std::int32_t filterId) override;
    void OnActivate() override;
    void OnDeactivate() override;
    void SyncDrawing(bool selectionChanged) { m_drawingSync.SyncDrawing(selectionChanged); }
    // The draw manager proposes its content rectangle: widened in place.
    void WidenDrawingContent(CQNRect& proposed);

    // State-undo face.
    void OnDelete() override;
    void OnStateRestored(std::int32_t kind) override;
    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override
    {
        return std::make_unique<CGTGanttControllerProp>();
    }

    // Notification face.
    bool OnNotify(CQNBroadcaster* sender, CQNNotification* notification) override;

    // Printing face: the task grid with the chart to its right, and the legend.
    void GetPageCount(std::int32_t& count) override;
    void OnBeginPrinting() override;
    void OnEndPrinting() override;
    // Not printing, and the task grid holds a task row.
    bool CanPrint() const override { return IsIdle() && HasDataRow(GetGridControl()); }

    // Draw-kernel event face.
    int OnBeginEvents(const CQNDDrawKernelEventListener::EventList&) override { return 0; }
    int OnEndEvents(const CQNDDrawKernelEventListener::EventList&) override { return 0; }
    int OnEvent(CQNDDrawKernelEventListener::Event* event) override
    {
        return m_drawingSync.OnDrawKernelEvent(event);
    }

    // Time-scale face.
    void OnOriginChanged(double previousOrigin) override;

protected:
    // The chart beside the grid's rows: the project's span widened by one minor step on both
    // sides and out to what is drawn past it (range all), the range's dates, or nothing
    // (grid columns only).
    CQNRect GetPrintDrawingExtent(const CGTPrintingProperties& settings) const override;
    bool HasPrintLegend() const override { return true; }
    std::u16string GetPrintTitle() const override;
    // The right end of the drawn bars, their labels and markers included; 0 without bars.
    double PrintedDrawingRight() const;

private:
    friend class CGTGanttBars;
    friend class CGTGanttCommands;
    friend class CGTGanttDrawingSync;
    friend class CGTGanttEventMarks;
    friend class CGTGanttTaskGrid;
    friend class CGTTaskClipboard;

    bool BelongsHere(const IGTTreeItem* item) const;

    // Steps of ApplyPendingUpdates (the connectors' steps are the bars part's).
    void DeleteMarkedItems();
    void CreateMarkedItems(std::vector<CGTTreeItem*>& newItems);
    void RefreshMarkedItems();
    void ShowFilterMessage(const std::vector<CGTTreeItem*>& newItems);
    bool BothEndsHere(const IGTLink* link) const;

    CGTTaskData* RowDataOf(const IGTTask* task) const;
    CNBFormatManager* Formats() const;

    struct Mark {
        CGTTreeItem* item = nullptr;
        std::uint32_t bits = 0;
        IGTTask* task = nullptr; // the task a deleted item carried
    };
    struct LinkMark {
        CGTLink* link = nullptr;
        std::uint32_t bits = 0;
    };

    CGTTaskDataManager* m_taskRows;          // observed
    CGTProjectDataManager* m_projectRows;    // observed
    CNBDrawKernel* m_drawKernel = nullptr;   // borrowed
    IGTProject* m_project = nullptr;         // borrowed
    // A batch's marks share one arena, let go of whole when the next batch begins: a block
    // command marks tens of thousands, and the pass walks them in id order several times.
    std::pmr::monotonic_buffer_resource m_marksArena;
    std::pmr::map<std::int32_t, Mark> m_itemMarks{&m_marksArena};     // tree item id -> bits
    std::pmr::map<std::int32_t, LinkMark> m_linkMarks{&m_marksArena}; // link id -> bits
    // The batch renumbered rows (an insert near the top renumbers every row below it): rows
    // write their numbers again when next read, so a batch costs the rows shown.
    bool m_rowsRenumbered = false;
    std::int32_t m_firstStaleRow = -1;
    CQNRect m_contentBounds{0.0, 0.0, 0.0, 0.0};
    bool m_showCritical = false;
    // Derived: the item id of each bar, sorted by the bar's address, made when first asked
    // (a drag, a click, critical outlines painted), so an opened plan holds none. Read
    // through the items map, which has the last word: a deleted bar's entry finds nothing, and
    // while pairs may be missing (a large batch made bars, undo, a load) a miss makes it again.
    struct SBarItem {
        const INBDTaskDrawing* bar;
        std::int32_t itemId;
    };
    std::vector<SBarItem> m_itemOfBar;
    bool m_itemOfBarStale = true;
    std::int64_t m_fillCount = 0;
    // A first fill's account to a load's progress: each item's row made, then filled.
    struct FillProgress {
        IQNProgress* progress = nullptr;
        std::int64_t done = 0;
        std::int64_t total = 0;
        void Step();
    };
    FillProgress m_fillProgress;
    CGTGanttEventMarks m_marks{*this};
    CGTGanttTaskGrid m_taskGrid{*this};
    CGTGanttBars m_bars{*this};
    CGTGanttDrawingSync m_drawingSync{*this};
    CGTGanttCommands m_commands{*this};
    CGTTaskClipboard m_clipboard{*this};
};
