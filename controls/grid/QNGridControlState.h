#pragma once
// The eleven states of the grid's mouse state machine (ids in QNGridControlStateManager.h).
// Each keeps only what its gesture needs; the grid's data stays the grid's.

#include "controls/grid/QNGridControlStateManager.h"

#include <vector>

class CQNGridControlNode;
class CQNGridControlRow;

// 0: hover and presses.
class CQNGridControlStateNothing : public CQNGridControlState {
public:
    using CQNGridControlState::CQNGridControlState;
    bool OnMouseMove(std::int32_t modifiers, double x, double y) override;
    bool OnLeftButtonUp(std::int32_t, double, double) override { return false; }
    bool OnLeftButtonDown(std::int32_t modifiers, double x, double y) override;
    bool OnRightButtonDown(std::int32_t modifiers, double x, double y) override;
    bool OnDoubleClick(std::int32_t modifiers, double x, double y) override;
    std::int32_t GetCursor() const override { return 1; }
};

// Base of the four divider states: they ignore the right button.
class CQNGridControlStateDivider : public CQNGridControlState {
public:
    using CQNGridControlState::CQNGridControlState;
    bool OnRightButtonDown(std::int32_t, double, double) override { return false; }
    bool OnRightButtonUp(std::int32_t, double, double) override { return false; }
};

// 1: over a row divider.
class CQNGridControlStateRowDivide : public CQNGridControlStateDivider {
public:
    using CQNGridControlStateDivider::CQNGridControlStateDivider;
    bool OnMouseMove(std::int32_t modifiers, double x, double y) override;
    bool OnLeftButtonUp(std::int32_t, double, double) override { return false; }
    bool OnLeftButtonDown(std::int32_t modifiers, double x, double y) override;
    std::int32_t GetCursor() const override { return 3; }
};

// 2 and 4: dragging a divider; the row keeps at least 7 units, the column 10.
class CQNGridControlStateSizing : public CQNGridControlStateDivider {
public:
    CQNGridControlStateSizing(CQNGridControlStateManager& manager, bool rows);
    bool OnMouseMove(std::int32_t modifiers, double x, double y) override;
    bool OnLeftButtonUp(std::int32_t modifiers, double x, double y) override;
    bool OnLeftButtonDown(std::int32_t, double, double) override { return false; }
    std::int32_t GetCursor() const override { return m_rows ? 3 : 2; }
    bool Enter() override;
    void Paint(ITMGraphics& graphics) override;
    double GetLowest() const { return m_lowest; }
    double GetLinePosition() const { return m_current; }

private:
    void InvalidateLine(double position);

    bool m_rows;
    int m_index = -1;    // layout row or display position being sized
    double m_start = 0;  // its top or left (view units)
    double m_lowest = 0; // lowest divider position
    double m_current = 0;
};

// 3: over a column divider.
class CQNGridControlStateColDivide : public CQNGridControlStateDivider {
public:
    using CQNGridControlStateDivider::CQNGridControlStateDivider;
    bool OnMouseMove(std::int32_t modifiers, double x, double y) override;
    bool OnLeftButtonUp(std::int32_t, double, double) override { return false; }
    bool OnLeftButtonDown(std::int32_t modifiers, double x, double y) override;
    std::int32_t GetCursor() const override { return 2; }
};

// 5: left button down on a cell, not moved 5 units yet.
class CQNGridControlStateMouseDown : public CQNGridControlState {
public:
    using CQNGridControlState::CQNGridControlState;
    bool OnMouseMove(std::int32_t modifiers, double x, double y) override;
    bool OnLeftButtonUp(std::int32_t modifiers, double x, double y) override;
    bool OnLeftButtonDown(std::int32_t, double, double) override { return false; }
    std::int32_t GetCursor() const override { return 1; }
    bool Enter() override;

private:
    // The selection back to the focus cell alone, unless Shift or Ctrl is held.
    void ReselectFocus(std::int32_t modifiers);
};

// 6: selecting cells by dragging from the anchor.
class CQNGridControlStateSelectCell : public CQNGridControlState {
public:
    using CQNGridControlState::CQNGridControlState;
    bool OnMouseMove(std::int32_t modifiers, double x, double y) override;
    bool OnLeftButtonUp(std::int32_t modifiers, double x, double y) override;
    bool OnLeftButtonDown(std::int32_t, double, double) override { return false; }
    bool OnMouseLeave(std::int32_t modifiers, double x, double y) override;
    std::int32_t GetCursor() const override { return 1; }
    bool Enter() override;

private:
    CQNGridCell m_last;
};

// 7: dragging a column header to a new place.
class CQNGridControlStateDragColumn : public CQNGridControlState {
public:
    using CQNGridControlState::CQNGridControlState;
    bool OnMouseMove(std::int32_t modifiers, double x, double y) override;
    bool OnLeftButtonUp(std::int32_t modifiers, double x, double y) override;
    bool OnLeftButtonDown(std::int32_t, double, double) override { return false; }
    bool OnMouseLeave(std::int32_t modifiers, double x, double y) override;
    std::int32_t GetCursor() const override { return 1; }
    bool Enter() override;
    void Paint(ITMGraphics& graphics) override;
    // Display position of the column the drop goes behind; -1 for none.
    int GetTarget() const { return m_target; }

private:
    void InvalidateMarker(int position);
    int m_target = -1;
};

// 8: dragging rows to a new place in the tree.
class CQNGridControlStateDragRow : public CQNGridControlState {
public:
    using CQNGridControlState::CQNGridControlState;
    bool OnMouseMove(std::int32_t modifiers, double x, double y) override;
    bool OnLeftButtonUp(std::int32_t modifiers, double x, double y) override;
    bool OnLeftButtonDown(std::int32_t, double, double) override { return false; }
    bool OnMouseLeave(std::int32_t modifiers, double x, double y) override;
    std::int32_t GetCursor() const override { return 1; }
    bool Enter() override;
    void Paint(ITMGraphics& graphics) override;
    CQNGridControlNode* GetTargetParent() const { return m_parent; }
    int GetInsertIndex() const { return m_index; }
    const std::vector<CQNGridControlRow*>& GetDraggedRows() const { return m_rows; }

private:
    void FindTarget(double x, double y);
    // The grid's own drop: each dragged node goes directly before the node that stood at the
    // insertion index (or to the end), so earlier moves cannot push later ones out of range.
    void MoveRows();

    std::vector<CQNGridControlRow*> m_rows;
    CQNGridControlNode* m_parent = nullptr;
    int m_index = -1;
    int m_dividerRow = -1; // the layout row whose bottom the marker sits on
};

// 9: the owner's own drag.
class CQNGridControlStateDragUser : public CQNGridControlState {
public:
    using CQNGridControlState::CQNGridControlState;
    bool OnMouseMove(std::int32_t modifiers, double x, double y) override;
    bool OnLeftButtonUp(std::int32_t modifiers, double x, double y) override;
    bool OnLeftButtonDown(std::int32_t, double, double) override { return false; }
    bool OnRightButtonDown(std::int32_t, double, double) override { return false; }
    bool OnRightButtonUp(std::int32_t, double, double) override { return false; }
    std::int32_t GetCursor() const override { return 1; }
    void Paint(ITMGraphics& graphics) override;
};

// 10: over the text of a selected, editable cell; a click there opens its editor.
class CQNGridControlStateOverText : public CQNGridControlState {
public:
    using CQNGridControlState::CQNGridControlState;
    bool OnMouseMove(std::int32_t modifiers, double x, double y) override;
    bool OnLeftButtonUp(std::int32_t modifiers, double x, double y) override;
    bool OnLeftButtonDown(std::int32_t modifiers, double x, double y) override;
    // The second click of a double click on the focus cell's text: a double click as anywhere.
    bool OnDoubleClick(std::int32_t modifiers, double x, double y) override;
    std::int32_t GetCursor() const override { return 6; }
    bool Enter() override;

private:
    CQNRect m_textRect;
    CQNGridCell m_cell;
    bool m_pressed = false;
};
