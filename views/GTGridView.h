#pragma once
// The grid side that the Gantt task grid, the project list and the resource sheet share: the
// borrowed grid kernel, the cell editors on its columns, the column set-up, and the filter,
// sort and column commands every grid view answers alike.
//
// Composed by a view controller, which stays the grid's listener; the comparator and data hub
// it is given are set on the grid by SetupColumns and BindRows and taken off again by Detach.
// The grid kernel must outlive the part.

#include "appdata/GTViewKind.h"
#include "views/GTCellEditors.h"

#include <cstdint>
#include <string>
#include <vector>

class CGTViewController;
class CQNFilterNotificationMessage;
class CQNGridControl;
class CQNGridControlRow;
class CQNGridExtendedDataHub;
class CQNGridKernel;
class CQNGridNotificationMessage;
class CQNRowsComparator;

class CGTGridView {
public:
    struct Column {
        std::int32_t width = 0;
        std::u16string caption;
    };

    CGTGridView(CGTViewController& owner, CQNRowsComparator& comparator, CQNGridExtendedDataHub& hub);

    // Takes the owner off the grid held so far and its editors off the columns, then holds
    // gridKernel (may be null) with the owner as its grid's listener and printing delegate.
    void Attach(CQNGridKernel* gridKernel);
    // The owner, comparator, data hub and editors off the grid (a destructor's step).
    void Detach();
    CQNGridKernel* GetGridKernel() const { return m_gridKernel; }
    CQNGridControl* GetGridControl() const;
    const GTCellEditorMap& GetEditors() const { return m_editors; }
    void SetEditors(GTCellEditorMap editors) { m_editors = std::move(editors); }
    // Takes the cell editors off the grid's columns (an open edit is cancelled first).
    void DetachEditors();

    // Lays the grid out again: the tree column, one fixed column, the header (of the height,
    // when above 0), the resizable columns with their editors, the captions centred.
    void SetupColumns(std::int32_t treeColumn, const std::vector<Column>& columns, double headerHeight = 0.0);
    // After a load: the editors back on their columns, the comparator and data hub on the grid.
    void BindRows();

    bool IsGridEditing() const;
    bool CanCustomizeColumns() const;
    void CustomizeColumns();

    // An open edit ends and the rows are filtered again.
    void ApplyFilter();
    // A filter of the view's kind.
    bool AcceptsFilter(std::int32_t filterId, EGTViewKind kind) const;
    // The owner's filter on the row's filter data; a row without either is shown. A tested row
    // tells the grid that a filter ran.
    bool IsRowShown(const CQNGridControlRow* row) const;
    // The owner's filter changed (the rows are filtered again) or went (the filter cleared).
    void OnFilterNotify(const CQNFilterNotificationMessage& message);
    // The header's menu over the header row, else the menu of kind rowMenu.
    void ShowContextMenu(const CQNGridNotificationMessage& message, int rowMenu) const;
    // After Enter past the last row of a sorted grid: the focus on the new last row.
    void FocusLastRowIfSorted();

private:
    CGTViewController& m_owner;
    CQNRowsComparator& m_comparator;
    CQNGridExtendedDataHub& m_hub;
    CQNGridKernel* m_gridKernel = nullptr; // borrowed
    GTCellEditorMap m_editors;
};
