#pragma once
// What a grid tells its owner: one record {code, object, value, grid}, broadcast
// synchronously on the grid control's broadcaster. Several codes are questions: the owner
// writes its answer into the value before it returns, and the grid reads it back after the
// broadcast. Records the object points to live on the sender's stack for the broadcast only.
// Positions are layout coordinates (layout row index, display position); a full-list row is a
// row's index in the grid's full row list; mouse coordinates are view units.

#include "kernel/QNNotification.h"

#include <cstdint>
#include <vector>

class CQNGridControl;
class CQNGridControlRow;
class ITMGraphics;

// Codes 3, 11, 14, 15 and 19 are never sent. The numbers are part of the owners' contract.
enum class GridNotifyCode : std::int32_t {
    InplaceEditCommitting = 1, // object: layout row; value: display position
    InplaceEditCommitted = 2,  // object: layout row; value: display position
    FocusCellChanged = 4,
    SelectionChanged = 5,
    SelectionRepainted = 6,
    QueryCellFont = 7,       // object: CQNGridCellQuery*; value: answer a CTMFont* (0 keeps the grid's)
    CustomDrawCell = 8,      // object: CQNGridCellDrawQuery*; value 1, the owner sets 0 when it drew
    NodeButtonPressed = 9,   // object: CQNGridPointerEvent*; nonzero answer: treat as a normal press
    CellDoubleClicked = 10,  // object: CQNGridPointerEvent*; nonzero answer: handled
    RowHeightChanged = 12,   // object: layout row
    ColumnWidthChanged = 13, // object: column index
    NodeExpanded = 16,       // object: full-list row; value: 1 expanded, 0 collapsed
    DragStarting = 17,       // object: CQNGridDragStart*; value 1; answer 0 none, 1 grid's choice, 2 owner's drag, 3 rows
    UserDragOver = 18,       // object: CQNGridDragOver*; value: const CQNGridPoint* of the pointer
    UserDragDrop = 20,       // object: CQNGridCellPosition*; value: const CQNGridPoint* of the pointer
    RowDropQuery = 21,       // object: CQNGridRowDrop*; value 1, the owner sets 0 to refuse
    RowsDropped = 22,        // object: CQNGridRowDrop*; value 0, the owner sets 1 when it moved them
    RowsSorted = 23,
    RowsFiltered = 24,
    RowsRebuilt = 25,
    ContextMenuRequested = 26, // object: CQNGridPointerEvent* of the release
};

// Codes 9, 10 and 26. Row and position are -1 when the pointer is off the cells.
struct CQNGridPointerEvent {
    std::int32_t row = -1;
    std::int32_t position = -1;
    std::int32_t modifiers = 0; // Shift 1, Ctrl 2, Alt 4; always 0 for code 10
    double x = 0;
    double y = 0;
};

// Code 7.
struct CQNGridCellQuery {
    std::int32_t fullRow = -1;
    std::int32_t column = -1;
    bool printing = false;
};

// Code 8.
struct CQNGridCellDrawQuery {
    std::int32_t fullRow = -1;
    std::int32_t column = -1;
    ITMGraphics* graphics = nullptr;
};

// Codes 18 and 20 (and the press of 17 without the point).
struct CQNGridCellPosition {
    std::int32_t row = -1;
    std::int32_t position = -1;
};

struct CQNGridPoint {
    double x = 0;
    double y = 0;
};

// Code 17: the press that starts the drag.
struct CQNGridDragStart {
    std::int32_t row = -1;
    std::int32_t position = -1;
    double x = 0;
    double y = 0;
};

// Code 18: the press, and the graphics to draw with when sent from a repaint (else null).
struct CQNGridDragOver {
    CQNGridCellPosition press;
    ITMGraphics* graphics = nullptr;
};

// Codes 21 and 22.
struct CQNGridRowDrop {
    double x = 0;
    double y = 0;
    const std::vector<CQNGridControlRow*>* rows = nullptr; // the dragged rows
    std::int32_t insertIndex = -1;
    std::int32_t targetParentId = -1; // object id of the target parent node
};

class CQNGridNotificationMessage : public CQNNotificationMessage {
public:
    QN_RTTI_CLASS(CQNGridNotificationMessage)
    CQNGridNotificationMessage(GridNotifyCode code, std::intptr_t object, std::intptr_t value, CQNGridControl* grid)
        : CQNNotificationMessage(static_cast<std::int32_t>(code), object, value), m_grid(grid)
    {
    }

    GridNotifyCode GetNotifyCode() const { return static_cast<GridNotifyCode>(GetCode()); }
    std::intptr_t GetObject() const { return GetFirst(); }
    std::intptr_t GetValue() const { return GetSecond(); }
    // The owner's answer.
    void SetValue(std::intptr_t value) { SetSecond(value); }
    CQNGridControl* GetGrid() const { return m_grid; }

    // The object field as the record a code carries.
    template <class T>
    T* GetRecord() const
    {
        return reinterpret_cast<T*>(GetFirst());
    }

private:
    CQNGridControl* m_grid;
};
