#pragma once
// The Gantt chart's task grid: one row per tree item of the project, its columns and cell
// editors, its sort and filter, the grid's notifications, rows dragged inside the grid, the
// selection as tree items, and the row view state of the native file. The grid side it shares
// with the project list and the resource sheet is a CGTGridView.
//
// A part of its CGTGanttController, which stays the grid's listener and hands it the grid's
// notifications; the part is the grid's comparator and data hub.

#include "controls/grid/QNGridExtendedDataHub.h"
#include "controls/grid/QNRowsComparator.h"
#include "views/GTGridView.h"
#include "views/gantt/GTGanttTaskColumns.h"

#include <cstdint>
#include <vector>

class CGTGanttController;
class CGTTreeItem;
class CQNArch;
class CQNGridControl;
class CQNGridControlNode;
class CQNGridControlRow;
class CQNGridNotificationMessage;
struct CQNGridRowDrop;
class CTMFont;
class IGTTreeItem;

class CGTGanttTaskGrid : public CQNRowsComparator, public CQNGridExtendedDataHub {
public:
    static constexpr double kMinRowHeight = 20.0;

    explicit CGTGanttTaskGrid(CGTGanttController& owner);
    CGTGanttTaskGrid(const CGTGanttTaskGrid&) = delete;
    CGTGanttTaskGrid& operator=(const CGTGanttTaskGrid&) = delete;

    CGTGridView& View() { return m_view; }
    const CGTGridView& View() const { return m_view; }
    CQNGridControl* GetGridControl() const { return m_view.GetGridControl(); }
    // Holds the grid kernel (may be null) and makes the cell editors when there is a grid.
    void Attach(CQNGridKernel* gridKernel);
    void SetupView(double headerHeight);

    // ---- rows ----
    // Places the item's row under its parent's node and marks it stale: its cells are written
    // from the column table when something reads them (FillStaleRow). Returns the index the
    // row was found at, unmoved, under its parent's node, or -1 (not placed, or moved: the
    // nodes it left and joined are added to moved). A row whose item only had its dates moved
    // keeps its place unchecked (kPlaceUnchecked): a reschedule moves no row.
    static constexpr std::int32_t kPlaceUnchecked = -2;
    std::int32_t FillRow(CQNGridControlNode* node, CGTTreeItem* item, std::vector<const CQNGridControlNode*>& moved,
                         bool datesOnly = false);
    // A live row's cells are written again when next read (a renumbered row: its number).
    void MarkRowStale(CQNGridControlNode* node);
    // What a task's cells are made from, as the column table reads it.
    SGTTaskCell CellValues(CGTTreeItem& item, IGTTask& task) const;
    // Removes each node from its parent, in the order given (callers give the highest row
    // first), inside one grid update.
    void RemoveGridNodes(const std::vector<CQNGridControlNode*>& nodes);
    CQNGridControlNode* ParentNodeOf(const CGTTreeItem* item) const;
    // A grid node for the item at its place, its row bound to the task's row data.
    CQNGridControlNode* MakeNode(CGTTreeItem* item);
    void RefreshAllRows();
    const CTMFont* QueryCellFont(std::int32_t fullRow, std::int32_t column, bool alternate);

    // ---- filter ----
    void ApplyFilter();
    bool AcceptsFilter(std::int32_t filterId) const;
    void OnRowsFiltered();

    // ---- the grid's notifications by code; false for a code it leaves alone ----
    bool OnGridNotify(CQNGridNotificationMessage& message);
    // No row may land under itself or under one of its own descendants.
    bool AcceptsRowDrop(const CQNGridRowDrop& drop) const;
    // The bars follow the rows from the first layout row that changed on.
    void OnRowsRebuilt(std::int32_t firstChanged);
    void OnNodeExpanded(std::int32_t row, bool expanded);
    void OnRowHeightChanged(std::int32_t row);

    // ---- selection ----
    // The items of the selected rows that are shown, in row order; the item of the focus row.
    std::vector<CGTTreeItem*> GetSelectedItems() const;
    // Whether GetSelectedItems holds two items or more, told without making the list: every
    // update of the commands asks it, also with every row of a large plan selected.
    bool HasTwoSelectedItems() const;
    CGTTreeItem* GetFocusItem() const;
    CGTTreeItem* ItemOfTaskRow(const CQNGridControlRow* row) const;
    // Selects the item's row (its ancestors expanded) and scrolls the chart to its start.
    void ScrollToItem(IGTTreeItem* item);
    void SelectItems(const std::vector<CGTTreeItem*>& items, CGTTreeItem* focus);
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
    // The grid's selection as the drawing set it: no selection notice pushes it back.
    void RememberSelection();

    // ---- commands on the grid ----
    bool IsGridEditing() const { return m_view.IsGridEditing(); }
    bool CanSelectAll() const;
    void SelectAll();
    bool CanCustomizeColumns() const { return m_view.CanCustomizeColumns(); }
    void CustomizeColumns() { m_view.CustomizeColumns(); }

    // Stores or loads the pairing of items with bars and nodes and of links with connectors.
    // A load drops the entries whose objects do not resolve to the right classes and then
    // answers false (the caller builds the rows again).
    bool SerializeRowViewState(CQNArch& archive);

    // Rows comparator face.
    int Compare(CQNGridControlRow* a, CQNGridControlRow* b, int column) override;
    bool IsSortable(int column) override { return column > 0; }
    bool IsFilterActive() override;
    bool IsRowShown(CQNGridControlRow* row, int column) override;

    // Data hub face: Enter past the last row; a stale row's cells from its task.
    void RequestNewRow(std::int32_t status) override { OnPastLastRow(status); }
    bool FillsRowsOnRead() const override { return true; }
    void FillStaleRow(CQNGridControlRow& row) override;
    void StaleRowCells(const CQNGridControlRow& row, std::vector<SQNGridCellFill>& cells) const override;
    void OnPastLastRow(std::int32_t status);

private:
    void BuildColumns();

    CGTGanttController& m_owner;
    CGTGridView m_view;
    std::vector<CGTGridView::Column> m_columns;
    std::vector<int> m_lastGridSelection;
};
