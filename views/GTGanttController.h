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
#include "views/GTViewController.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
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

class CGTGanttController : public CGTViewController,
                           public CQNRowsComparator,
                           public CQNDDrawKernelEventListener,
                           public CGTTimeScaleEventListener,
                           public CQNGridExtendedDataHub {
public:
    // kRenumber: only the row's number changed (rows inserted or removed above it).
    enum : std::uint32_t { kRefill = 0x0F, kCreate = 0x10, kDelete = 0x20, kRenumber = 0x40 };
    static constexpr double kHeaderHeight = 40.0;
    static constexpr double kMinRowHeight = 20.0;

    // Registered with the document's undo manager (an update must be open) and subscribed to
    // its model events and broadcasts. taskRows and projectRows: the document's row managers.
    CGTGanttController(CGTDocument* document, CGTTaskDataManager* taskRows, CGTProjectDataManager* projectRows);
    ~CGTGanttController() override;

    // Either may be null. Makes the cell editors when there is a grid.
    void AttachKernels(CNBDrawKernel* drawKernel, CQNGridKernel* gridKernel);
    void SetProject(IGTProject* project);
    IGTProject* GetProject() const { return m_project; }
    void SetupView() override;

    CQNGridControl* GetGridControl() const;
    CNBGanttDrawManager* GetDrawManager() const;
    const GTCellEditorMap& GetCellEditors() const { return m_editors; }

    // ---- the end-of-batch pass and rebuilding ----
    void ApplyPendingUpdates();
    void RebuildAllItems();
    // After a load; with rebuild the view is set up and built again from the model.
    void RestoreAfterLoad(bool rebuild);
    void ClearPendingMarks();

    // ---- rows and bars ----
    void FillRow(CQNGridControlNode* node, CGTTreeItem* item);
    void UpdateTaskDrawing(INBDTaskDrawing* bar, CGTTreeItem* item);
    void LayoutTaskBar(INBDTaskDrawing* bar, CGTTreeItem* item, CGTTimeScale* timeScale);
    void RecomputeRowCentres();
    void RepositionBars();
    void RelayoutAllBars();
    void InvalidateRowBand(std::int32_t fullRow);
    // Removes each node from its parent, in the order given (callers give the highest row
    // first), inside one grid update.
    void RemoveGridNodes(const std::vector<CQNGridControlNode*>& nodes);
    void ReconnectLinks();
    // Appends a task to the project's summary task and puts the focus on its name.
    void AddTaskToEnd();

    // ---- lookups ----
    CGTGanttControllerProp* GetCurrentState();
    const CGTGanttControllerFields* ReadMaps() const { return ReadStateT<CGTGanttControllerProp>(); }
    CGTTreeItem* FindItemOfDrawing(const INBDTaskDrawing* bar);
    const SGTGanttItemEntry* FindItemEntry(const IGTTask* task) const;
    CGTTreeItem* ItemOfTask(const IGTTask* task) const;
    bool HasRowCentre(const CGTTreeItem* item) const { return m_rowCentres.count(item) != 0; }
    double DateToX(double date) const;
    double SnapDate(double x) const;
    static std::int32_t LinkTypeToConnectorKind(std::int32_t linkType);
    CGTTimeScale* GetProjectTimeScale() const;
    bool IsShowCritical() const { return m_showCritical; }
    void SetShowCritical(bool on) { m_showCritical = on; }

    // ---- the view controller's slots ----
    int OnBeginEvents(const CQNEventListener::EventList& events) override;
    int OnEndEvents(const CQNEventListener::EventList& events) override;
    int OnEvent(CQNEventListener::Event* event) override;
    void ApplyFilter() override;
    bool AcceptsFilter(std::int32_t filterId) override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnRowsFiltered();
    std::int32_t AlignDrawingToGrid();
    void ScrollDrawingToGrid();
    void SetWeekStartOn(std::int32_t day);
    const CTMFont* QueryCellFont(std::int32_t fullRow, std::int32_t column, bool alternate);
    void SyncDrawing(bool selectionChanged);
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

    // Rows comparator face.
    int Compare(CQNGridControlRow* a, CQNGridControlRow* b, int column) override;
    bool IsSortable(int column) override { return column > 0; }
    bool IsFilterActive() override { return AcceptsFilter(GetFilter()); }
    bool IsRowShown(CQNGridControlRow* row, int column) override;

    // Draw-kernel event face.
    int OnBeginEvents(const CQNDDrawKernelEventListener::EventList&) override { return 0; }
    int OnEndEvents(const CQNDDrawKernelEventListener::EventList&) override { return 0; }
    int OnEvent(CQNDDrawKernelEventListener::Event* event) override { return OnDrawKernelEvent(event); }
    int OnDrawKernelEvent(CQNDDrawKernelEventListener::Event* event);
    int OnBarResized(CQNDDrawKernelEventListener::Event* event);
    int OnDeadlineDragged(CQNDDrawKernelEventListener::Event* event);
    int OnDrawingRightClick(CQNDDrawKernelEventListener::Event* event);

    // Time-scale face.
    void OnOriginChanged(double previousOrigin) override;

    // Data hub face: Enter past the last row.
    void RequestNewRow(std::int32_t status) override { OnPastLastRow(status); }
    void OnPastLastRow(std::int32_t status);

    // How often the last batches refilled rows (for the view's tests and benchmarks).
    std::int64_t GetFillCount() const { return m_fillCount; }

    // ---- the task grid (GTGanttTaskGrid.cpp) ----
    // Hears the framework views of grid and drawing (scrolling, sizes, keys) as well.
    void ListenToViews();
    // The grid's notifications by code; false for a code it leaves alone.
    bool OnGridNotify(CQNGridNotificationMessage& message);
    // Moves the dropped rows' items under the target node's item at index.
    void OnRowsDropped(const std::vector<CQNGridControlRow*>& rows, std::int32_t index, std::int32_t targetId);
    // No row may land under itself or under one of its own descendants.
    bool AcceptsRowDrop(const CQNGridRowDrop& drop) const;
    void OnRowsRebuilt();
    void OnNodeExpanded(std::int32_t row, bool expanded);
    void OnRowHeightChanged(std::int32_t row);
    void RefreshAllRows();
    // Stores or loads the pairing of items with bars and nodes and of links with connectors.
    // A load drops the entries whose objects do not resolve to the right classes and then
    // answers false (the caller builds the rows again).
    bool SerializeRowViewState(CQNArch& archive);
    // The items of the selected rows that are shown, in row order; the item of the focus row.
    std::vector<CGTTreeItem*> GetSelectedItems() const;
    CGTTreeItem* GetFocusItem() const;
    CGTTreeItem* ItemOfTaskRow(const CQNGridControlRow* row) const;
    // Selects the item's row (its ancestors expanded) and scrolls the chart to its start.
    void ScrollToItem(IGTTreeItem* item);
    void SelectItems(const std::vector<CGTTreeItem*>& items, CGTTreeItem* focus);

    // ---- the task commands (GTGanttCommands.cpp) ----
    // Each command does nothing without a project or while the document prints; each Can*
    // answers the command's enabling. Commands that change several tasks open one kernel
    // update around all of them (one undo step); Milestone and Deadline call one setter per
    // task. "No edit": no cell of the task grid is being edited.
    bool IsGridEditing() const;
    bool CanSelectAll() const;
    void SelectAll();
    bool CanZoomIn() const;
    bool CanZoomOut() const;
    void ZoomIn();
    void ZoomOut();
    // The item of the items map's first entry, or null.
    CGTTreeItem* FirstItem() const;
    bool CanEditTimescale() const;
    void EditTimescale();
    bool CanCustomizeColumns() const;
    void CustomizeColumns();
    bool CanLinkTasks() const;
    // Consecutive selected tasks in row order, finish-to-start, lag 0; an existing link of any
    // type between two of them is kept.
    void LinkTasks();
    // The links whose both ends are selected; walks only the selected tasks' own links.
    void UnlinkTasks();
    bool CanInsertProjectToProject() const;
    void InsertProjectToProject();
    bool CanInsertTask() const;
    // Above the focus task (the focus follows), else at the end of the project.
    void InsertTask();
    bool CanEditTask() const;
    // At the end of the focus task's children; the focus stays on the parent.
    void AddSubtask();
    void GoToSelectedTask();
    // The task sheet at a page.
    void ShowTaskDialog(EGTTaskInfoPage page);
    bool CanAssignResources() const;
    bool CanDeleteTasks() const;
    void DeleteSelectedTasks();
    bool CanMoveUp() const;
    bool CanMoveDown() const;
    bool CanIndent() const;
    bool CanOutdent() const;
    bool CanShowSubtasks() const;
    bool CanHideSubtasks() const;
    bool CanShowAllSubtasks() const;
    // Enabled, with the check state of the focus task.
    bool GetMilestoneState(bool& checked) const;
    bool GetDeadlineState(bool& checked) const;
    void ToggleDeadline();
    // Collapses every phase's row as one undo step.
    void HideAllSubtasks();
    bool IsCriticalPathShown() const { return m_showCritical; }
    void ToggleCriticalPath();
    // Puts the focus on the item's shown row in the name column; when the grid refuses that
    // cell, on the last row.
    void FocusItem(CGTTreeItem* item);
    // Selects the rows at the given shown-row positions, whatever tasks now stand there.
    void ReselectRows(std::int32_t focusRow, const std::vector<std::int32_t>& rows);
    // The shown row of the item, -1 when it has none.
    std::int32_t ShownRowOf(const CGTTreeItem* item) const;
    // The item map's entries whose task is a phase and which have a grid node.
    std::vector<CQNGridControlNode*> PhaseNodes() const;
    // Rebuilds the rows when the grid is ordered by a column.
    void ResortIfSorted();

    // ---- the task clipboard (GTTaskClipboard.cpp) ----
    bool CanCopy() const { return CanDeleteTasks(); }
    bool CanPaste() const;
    void CopyTasks();
    // Before the focus task, else after the last top-level task; one undo step. A payload
    // that fails any check changes nothing.
    bool PasteTasks();
    void CutTasks();

    // ---- the drawing beside the grid (GTGanttDrawingSync.cpp) ----
    // Scroll, size and key notifications of the two views; false when not one of them.
    bool OnViewNotify(CQNBroadcaster* sender, CQNNotification* notification);
    void PushSelectionToPanes();
    void PushSelectionToLineFormatPane();
    int OnDrawSelectionChanged(CQNDDrawKernelEventListener::Event* event);
    int OnDrawDrawingsMoved(CQNDDrawKernelEventListener::Event* event);
    int OnDrawEndUserDrag(CQNDDrawKernelEventListener::Event* event);
    int OnDrawTaskCompleteDrag(CQNDDrawKernelEventListener::Event* event);
    void ShowLinkResult(std::int32_t result);
    // What a bar shows beside it: a milestone's date, then the resources with their units.
    std::u16string BuildBarLabel(const IGTTask& task) const;
    bool IsSelectionFromGrid() const { return m_selectionFromGrid; }

protected:
    // The chart beside the grid's rows: the project's span widened by one minor step on both
    // sides (range all), the range's dates, or nothing (grid columns only).
    CQNRect GetPrintDrawingExtent(const CGTPrintingProperties& settings) const override;
    bool HasPrintLegend() const override { return true; }

private:
    using ModelHandler = void (CGTGanttController::*)(CQNEventListener::Event&);
    using DrawHandler = int (CGTGanttController::*)(CQNDDrawKernelEventListener::Event*);

    void BuildEventMap();
    void BuildDrawEventMap();
    // Bars laid out on the new scale, the chart scrolled to the focus task.
    void AfterZoom();
    void BuildColumns();
    // Takes the cell editors off the grid's columns (an open edit is cancelled first).
    void DetachEditors();

    // Marking.
    void MarkItem(const IGTTreeItem* item, std::uint32_t bits);
    void MarkTask(const IGTTask* task, std::uint32_t bits);
    void MarkLink(CGTLink* link, std::uint32_t bits);
    bool BelongsHere(const IGTTreeItem* item) const;
    void OnTaskChanged(CQNEventListener::Event& event);
    void OnTaskDatesChanged(CQNEventListener::Event& event);
    void OnItemAdded(CQNEventListener::Event& event);
    void OnItemDeleted(CQNEventListener::Event& event);
    void OnItemParentChanged(CQNEventListener::Event& event);
    void OnItemShiftedLeft(CQNEventListener::Event& event);
    void OnItemShiftedRight(CQNEventListener::Event& event);
    void OnItemRenumbered(CQNEventListener::Event& event);
    void OnLinkAdded(CQNEventListener::Event& event);
    void OnLinkDeleted(CQNEventListener::Event& event);
    void OnLinkChanged(CQNEventListener::Event& event);
    void OnAssignmentChanged(CQNEventListener::Event& event);
    void OnAssignmentDeleted(CQNEventListener::Event& event);
    void OnAssignmentMoved(CQNEventListener::Event& event);
    void OnResourceChanged(CQNEventListener::Event& event);
    void OnCalendarChanged(CQNEventListener::Event& event);
    void Ignore(CQNEventListener::Event&) {}

    // Steps of ApplyPendingUpdates.
    void DeleteStaleConnectors();
    void DeleteMarkedItems();
    void CreateMarkedItems(std::vector<CGTTreeItem*>& newItems);
    void CreateMarkedLinks();
    void RefreshMarkedItems();
    void ShowFilterMessage(const std::vector<CGTTreeItem*>& newItems);
    bool BothEndsHere(const IGTLink* link) const;

    // The bar of the task's item in this chart, or null.
    CQNDDrawing* BarOfTask(const IGTTask* task) const;
    // The link connector of the chart and its one place of making, connecting and deleting.
    INBDGanttLink* MakeConnector(CGTLink* link);
    void ConnectConnector(INBDGanttLink* connector, CGTLink* link);
    void DeleteConnector(INBDGanttLink* connector);
    // The background painter of the drawing (the time grid behind the bars).
    void InstallBackgroundPainter();
    void SetBackgroundTimeScale(CGTTimeScale* timeScale);

    void DeleteBar(INBDTaskDrawing* bar);
    CQNGridControlNode* ParentNodeOf(const CGTTreeItem* item) const;
    // A grid node for the item at its place, its row bound to the task's row data.
    CQNGridControlNode* MakeNode(CGTTreeItem* item);
    CGTTaskData* RowDataOf(const IGTTask* task) const;
    CNBFormatManager* Formats() const;
    void RebuildReverseMap();

    struct Mark {
        CGTTreeItem* item = nullptr;
        std::uint32_t bits = 0;
        IGTTask* task = nullptr; // the task a deleted item carried
    };
    struct LinkMark {
        CGTLink* link = nullptr;
        std::uint32_t bits = 0;
    };
    struct Column {
        std::int32_t width = 0;
        std::u16string caption;
    };

    CGTTaskDataManager* m_taskRows;          // observed
    CGTProjectDataManager* m_projectRows;    // observed
    std::vector<Column> m_columns;
    CNBDrawKernel* m_drawKernel = nullptr;   // borrowed
    CQNGridKernel* m_gridKernel = nullptr;   // borrowed
    IGTProject* m_project = nullptr;         // borrowed
    std::unique_ptr<CGTBkgrDraw> m_background;
    std::map<std::int32_t, Mark> m_itemMarks;     // tree item id -> bits
    bool m_rowGeometryDirty = true;
    std::map<std::int32_t, LinkMark> m_linkMarks; // link id -> bits
    std::int32_t m_firstStaleRow = -1;
    GTCellEditorMap m_editors;
    CQNRect m_contentBounds{0.0, 0.0, 0.0, 0.0};
    bool m_selectionFromGrid = true;
    bool m_showCritical = false;
    std::vector<int> m_lastGridSelection;
    std::map<std::int32_t, ModelHandler> m_eventMap;
    std::map<std::int32_t, DrawHandler> m_drawEventMap;
    // Derived state: the row centres of shown rows, and the item of each bar (rebuilt when
    // undo or redo changed the maps).
    std::unordered_map<const CGTTreeItem*, double> m_rowCentres;
    std::unordered_map<const INBDTaskDrawing*, CGTTreeItem*> m_itemOfBar;
    bool m_itemOfBarStale = true;
    std::int64_t m_fillCount = 0;
};
