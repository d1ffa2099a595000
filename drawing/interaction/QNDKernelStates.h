#pragma once
// The kernel's own interaction states: 0-7, 14 and 15 (the shape tool states 8-13 are
// registered by the shapes through CQNDStateManager::RegisterStateFactory).
//
// A drag with the mouse posts, in this order: DKE_CHANGE_SELECTION at a press on an
// unselected drawing; DKE_MOVING_DRAWING on every move past 5 units; at the release
// DKE_BEFORE_END_MOVING (flushed at once so that a listener may veto), then, unless vetoed,
// the drawings move in the live-move bracket and DKE_MOVE_DRAWING follows.

#include "drawing/interaction/QNDState.h"

#include <memory>
#include <vector>

class CQNDActiveZone;

// Null for a number that is none of the kernel's states.
std::unique_ptr<CQNDState> QNDMakeKernelState(std::int32_t number, CQNDStateManager& manager);

class CQNDStateNothing : public CQNDState {
public:
    using CQNDState::CQNDState;
    void MouseMove(std::int32_t modifiers, const CQNPoint& point) override;
    void LButtonDown(std::int32_t modifiers, const CQNPoint& point) override;
    void RButtonUp(std::int32_t modifiers, const CQNPoint& point) override;
    void LButtonDblClk(std::int32_t modifiers, const CQNPoint& point) override;
};

class CQNDStateMouseOn : public CQNDState {
public:
    using CQNDState::CQNDState;
    void MouseMove(std::int32_t modifiers, const CQNPoint& point) override;
    void LButtonDown(std::int32_t modifiers, const CQNPoint& point) override;
    void RButtonUp(std::int32_t modifiers, const CQNPoint& point) override;
    void LButtonDblClk(std::int32_t modifiers, const CQNPoint& point) override;
    std::int32_t GetCursor() const override;
};

class CQNDStateHolding : public CQNDState {
public:
    using CQNDState::CQNDState;
    void MouseMove(std::int32_t modifiers, const CQNPoint& point) override;
    void LButtonDown(std::int32_t modifiers, const CQNPoint& point) override;
    void LButtonUp(std::int32_t modifiers, const CQNPoint& point) override;
    std::int32_t GetCursor() const override;
};

// Live move (the hot zone is a drawing) or resize (a handle or another attached zone). The
// whole stay is one bracket of the draw manager, so a drag is one undo step; the live copies
// go however the state is left.
class CQNDStateWYSIWYG : public CQNDState {
public:
    using CQNDState::CQNDState;
    void Enter() override;
    void Leave() override;
    void MouseMove(std::int32_t modifiers, const CQNPoint& point) override;
    void LButtonUp(std::int32_t modifiers, const CQNPoint& point) override;
    void MouseLeave(std::int32_t modifiers, const CQNPoint& point) override;
    std::int32_t GetCursor() const override;
    const std::vector<CQNDActiveZone*>& GetMovedZones() const { return m_zones; }

private:
    std::vector<CQNDActiveZone*> m_zones; // the live copies (or the copied handle)
    CQNPoint m_lastPoint;
    bool m_open = false; // the state's own bracket
};

class CQNDStateSelecting : public CQNDState {
public:
    using CQNDState::CQNDState;
    void Enter() override;
    void Leave() override;
    void MouseMove(std::int32_t modifiers, const CQNPoint& point) override;
    void LButtonUp(std::int32_t modifiers, const CQNPoint& point) override;
    void MouseLeave(std::int32_t modifiers, const CQNPoint& point) override;

private:
    CQNPoint m_lastPoint;
};

class CQNDStateTextAZMouseDown : public CQNDState {
public:
    using CQNDState::CQNDState;
    void MouseMove(std::int32_t modifiers, const CQNPoint& point) override;
    void LButtonUp(std::int32_t modifiers, const CQNPoint& point) override;
    std::int32_t GetCursor() const override { return 6; }
};

class CQNDUserDrag : public CQNDState {
public:
    using CQNDState::CQNDState;
    void Enter() override;
    void Leave() override;
    void MouseMove(std::int32_t modifiers, const CQNPoint& point) override;
    void LButtonUp(std::int32_t modifiers, const CQNPoint& point) override;
    void MouseLeave(std::int32_t modifiers, const CQNPoint& point) override;
    void DrawOverlay(ITMGraphics& graphics) override;
    std::int32_t GetCursor() const override { return 5; }

private:
    CQNPoint m_current;
    CQNPoint m_press;
};

class CQNDStateHandScroll : public CQNDState {
public:
    using CQNDState::CQNDState;
    void LButtonDown(std::int32_t modifiers, const CQNPoint& point) override;
    void MouseMove(std::int32_t modifiers, const CQNPoint& point) override;
    std::int32_t GetCursor() const override { return 5; }

private:
    CQNPoint m_lastPoint;
};

class CQNDStatePrepareRelation : public CQNDState {
public:
    using CQNDState::CQNDState;
    void MouseMove(std::int32_t modifiers, const CQNPoint& point) override;
    void LButtonDown(std::int32_t modifiers, const CQNPoint& point) override;
    std::int32_t GetCursor() const override { return 5; }
    // Process-wide, as only one view has the mouse at a time.
    static bool& HighlightFlag();
};

class CQNDStateProcessRelation : public CQNDState {
public:
    using CQNDState::CQNDState;
    void Enter() override;
    void MouseMove(std::int32_t modifiers, const CQNPoint& point) override;
    void LButtonUp(std::int32_t modifiers, const CQNPoint& point) override;
    void DrawOverlay(ITMGraphics& graphics) override;
    std::int32_t GetCursor() const override { return 5; }
    static bool& HighlightFlag();

private:
    CQNDDrawing* m_start = nullptr;
    CQNPoint m_current;
    CQNPoint m_last;
    bool m_moved = false;
};
