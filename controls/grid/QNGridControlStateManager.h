#pragma once
// The grid's mouse state machine. The grid's mouse delegate hands every pointer event (view
// units, modifier bits Shift 1, Ctrl 2, Alt 4) to its state manager, which forwards it to the
// current state (idle until the first event). A state decides what the event means and moves
// the machine on with SetState; a state that refuses Enter leaves the machine where it was.
//
// Selection reports: every press holds the selection's change reports; the idle state's
// press, every release and the pointer's leave let them go (one SelectionChanged per press),
// so a drag selection reports each of its changes as it makes it.
//
// The pointer record is one for the process: only one grid has the mouse at a time. The
// anchor cell it shares with the keyboard lives on the grid (CQNGridControlCustom).

#include "kernel/QNGeometry.h"

#include <array>
#include <cstdint>
#include <memory>

class CQNGridControlCustom;
class CQNGridControlStateManager;
class ITMGraphics;

enum QNGridStateId : int {
    kGridStateNothing = 0,
    kGridStateRowDivide = 1,
    kGridStateRowSizing = 2,
    kGridStateColDivide = 3,
    kGridStateColSizing = 4,
    kGridStateMouseDown = 5,
    kGridStateSelectCell = 6,
    kGridStateDragColumn = 7,
    kGridStateDragRow = 8,
    kGridStateDragUser = 9,
    kGridStateOverText = 10,
    kGridStateCount = 11,
};

// What the pointer is over (HitTest kinds: 0 hover, 2 column-divider search, 3 row-divider
// search).
enum QNGridHitEnum : int { kGridHitNothing = 0, kGridHitCell = 1, kGridHitColumnDivider = 2, kGridHitRowDivider = 3 };

// Layout row and display position of a cell; -1, -1 for none.
struct CQNGridCell {
    int row = -1;
    int position = -1;
    bool IsSet() const { return row >= 0 && position >= 0; }
    bool operator==(const CQNGridCell&) const = default;
};

struct CQNGridPointerRecord {
    CQNPoint last;  // position of the last event
    CQNPoint press; // position of the last press
    int hitKind = kGridHitNothing;
    CQNGridCell hit;    // the cell, or the cell of the divider
    CQNGridCell second; // for dividers: the cell under the point
};

class CQNGridControlState {
public:
    explicit CQNGridControlState(CQNGridControlStateManager& manager) : m_manager(manager) {}
    virtual ~CQNGridControlState() = default;
    CQNGridControlState(const CQNGridControlState&) = delete;
    CQNGridControlState& operator=(const CQNGridControlState&) = delete;

    virtual bool OnMouseMove(std::int32_t modifiers, double x, double y) = 0;
    virtual bool OnLeftButtonUp(std::int32_t modifiers, double x, double y) = 0;
    virtual bool OnLeftButtonDown(std::int32_t modifiers, double x, double y) = 0;
    // Focus, anchor, selection of the cell unless it is selected (the dividers ignore it).
    virtual bool OnRightButtonDown(std::int32_t modifiers, double x, double y);
    // ContextMenuRequested with the cell under the point (the dividers ignore it).
    virtual bool OnRightButtonUp(std::int32_t modifiers, double x, double y);
    virtual bool OnDoubleClick(std::int32_t, double, double) { return false; }
    virtual bool OnMouseLeave(std::int32_t, double, double) { return false; }
    // Cursor type: 1 arrow, 2 column sizing, 3 row sizing, 6 text.
    virtual std::int32_t GetCursor() const = 0;
    virtual bool Enter() { return true; }
    virtual void Leave() {}
    // Feedback drawn over the cells (view units).
    virtual void Paint(ITMGraphics&) {}

protected:
    CQNGridControlCustom& Grid() const;
    CQNGridPointerRecord& Pointer() const;
    // Goes to the state and hands it the event as a move (a press for asPress).
    void GoTo(int id, std::int32_t modifiers, double x, double y, bool asPress = false);
    // Keyboard focus to the view, press and anchor at the point, the open edit committed.
    CQNGridCell PressAt(double x, double y);
    // Sends ContextMenuRequested for the point.
    void RequestContextMenu(std::int32_t modifiers, double x, double y);

    CQNGridControlStateManager& m_manager;
};

class CQNGridControlStateManager {
public:
    explicit CQNGridControlStateManager(CQNGridControlCustom& grid);
    ~CQNGridControlStateManager();
    CQNGridControlStateManager(const CQNGridControlStateManager&) = delete;
    CQNGridControlStateManager& operator=(const CQNGridControlStateManager&) = delete;

    CQNGridControlCustom& GetGrid() const { return m_grid; }
    // The state of the id (0-10), made on first use; null for any other id.
    CQNGridControlState* GetState(int id);
    CQNGridControlState* GetCurrentState() const { return m_current; }
    // -1 before the first event.
    int GetCurrentStateId() const { return m_currentId; }
    // Asks the state's Enter; when it accepts, the current state leaves. The cursor follows
    // the current state either way. Answers Enter's answer (true when already current).
    bool SetState(int id);

    bool OnMouseMove(std::int32_t modifiers, double x, double y);
    bool OnLeftButtonUp(std::int32_t modifiers, double x, double y);
    bool OnLeftButtonDown(std::int32_t modifiers, double x, double y);
    bool OnRightButtonDown(std::int32_t modifiers, double x, double y);
    bool OnRightButtonUp(std::int32_t modifiers, double x, double y);
    bool OnDoubleClick(std::int32_t modifiers, double x, double y);
    bool OnMouseLeave(std::int32_t modifiers, double x, double y);
    void Paint(ITMGraphics& graphics);

    // Hit test of the point (view units) of the kind (0 hover, 2, 3); fills the pointer
    // record's hit cells and kind and answers the kind found.
    int HitTest(double x, double y, int kind);

    // Hovering the text of a selected, editable cell shows the text cursor and a click there
    // opens its editor. On by default.
    void EnableOverText(bool on) { m_overText = on; }
    bool IsOverTextEnabled() const { return m_overText; }

    // One record for the process.
    static CQNGridPointerRecord& Pointer();

private:
    CQNGridControlState* Current();
    // Lets the press's held selection reports go, once.
    void ReleaseSelectionHold();

    CQNGridControlCustom& m_grid;
    std::array<std::unique_ptr<CQNGridControlState>, kGridStateCount> m_states;
    CQNGridControlState* m_current = nullptr;
    int m_currentId = -1;
    bool m_overText = true;
};
