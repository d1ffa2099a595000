#pragma once
// One state of a draw manager's interaction machine. The draw manager hands every mouse
// event to the current state (CQNDStateManager::GetState); the state changes the selection
// through the draw manager, moves zones and posts draw-kernel events.
//
// Points are in document units (the draw manager converts them); modifiers are the view's
// bits: shift 1, ctrl 2, alt 4. Cursor numbers: 1 arrow, 2 and 3 sizing, 4 size-all, 5 hand,
// 6 I-beam.
//
// A state is made on first use by its manager and kept until the manager goes, so its fields
// survive between visits until its Enter resets them.

#include "drawing/interaction/QNDDrawKernelEvent.h"
#include "kernel/QNGeometry.h"

#include <cstdint>
#include <memory>

class CQNDActiveZone;
class CQNDDrawing;
class CQNDDrawManager;
class CQNDStateManager;
class ITMGraphics;

// The numbers of the states. Any other number makes an idle state.
enum QNDStateId : std::int32_t {
    kQNDStateNothing = 0,          // CQNDStateNothing: idle
    kQNDStateMouseOn = 1,          // CQNDStateMouseOn: pointer over a zone
    kQNDStateHolding = 2,          // CQNDStateHolding: left button held on a zone
    kQNDStateWYSIWYG = 3,          // CQNDStateWYSIWYG: live move or resize
    kQNDStateSelecting = 4,        // CQNDStateSelecting: rubber band
    kQNDStateTextAZMouseDown = 5,  // CQNDStateTextAZMouseDown: left button held on a text zone
    kQNDStateUserDrag = 6,         // CQNDUserDrag: dragging the selection onto a drawing
    kQNDStateHandScroll = 7,       // CQNDStateHandScroll
    kQNDStateBeginDraw = 8,        // CQNDStateBeginDraw: press with a drawing tool armed
    kQNDStateLineTo = 9,           // CQNDStateLineTo
    kQNDStateEllipseTo = 10,       // CQNDStateEllipseTo
    kQNDStateRectTo = 11,          // CQNDStateRectTo
    kQNDStateSplineTo = 12,        // CQNDStateSplineTo
    kQNDStateActivePointDrag = 13, // CQNDStateActivePointDrag
    kQNDStatePrepareRelation = 14, // CQNDStatePrepareRelation: connector tool armed
    kQNDStateProcessRelation = 15, // CQNDStateProcessRelation: drawing a connector
};

// Beyond this distance from the press point (strictly) a held button starts a drag.
inline constexpr double kQNDDragThreshold = 5.0;

class CQNDState {
public:
    explicit CQNDState(CQNDStateManager& manager) : m_manager(manager) {}
    CQNDState(const CQNDState&) = delete;
    CQNDState& operator=(const CQNDState&) = delete;
    virtual ~CQNDState() = default;

    virtual void Enter() {}
    virtual void Leave() {}
    virtual void MouseMove(std::int32_t, const CQNPoint&) {}
    virtual void LButtonDown(std::int32_t, const CQNPoint&) {}
    virtual void LButtonUp(std::int32_t, const CQNPoint&) {}
    virtual void RButtonDown(std::int32_t, const CQNPoint&) {}
    virtual void RButtonUp(std::int32_t, const CQNPoint&) {}
    virtual void LButtonDblClk(std::int32_t, const CQNPoint&) {}
    virtual void MouseLeave(std::int32_t, const CQNPoint&) {}
    // Painted after the drawings (tool strokes, feedback lines), in document units.
    virtual void DrawOverlay(ITMGraphics&) {}
    virtual std::int32_t GetCursor() const { return 1; }

    CQNDStateManager& GetStateManager() const { return m_manager; }

    // The point of the last left press in any view (one view has the mouse at a time).
    static CQNPoint& PressPoint();

protected:
    CQNDDrawManager& GetDrawManager() const;
    CQNDActiveZone* GetHotZone() const;
    // The hot zone's owner drawing, or null.
    CQNDDrawing* GetHotDrawing() const;
    void SetHotZone(CQNDActiveZone* zone);
    // The manager's SetState.
    void SetState(std::int32_t number);
    // After SetState: the named operation of the state now current.
    void HandOnMouseMove(std::int32_t modifiers, const CQNPoint& point);
    // Flushed at once unless a flush is running (then dropped, as every post during one).
    void Post(std::unique_ptr<CQNDDrawKernelEvent> event);
    void PostAndFlush(std::unique_ptr<CQNDDrawKernelEvent> event);
    bool IsSelected(const CQNDDrawing* drawing) const;
    // The draw manager's view repaints as a whole.
    void InvalidateView();

private:
    CQNDStateManager& m_manager;
};

// The base of the drawing-tool states 9 to 12: the press point is PressPoint(); the tool
// rectangle collects every area the stroke touched, for repainting.
class CQNDStateDrawingTool : public CQNDState {
public:
    using CQNDState::CQNDState;

    // ((x - left) / (right - left), (y - top) / (bottom - top)).
    virtual CQNPoint ToUnitPoint(const CQNPoint& point, const CQNRect& rect) const;
    // Drops a half-drawn stroke (the curve tool's point lists); nothing here.
    virtual void ClearStroke() {}
    // Normalised.
    virtual CQNRect GetToolRect() const;

protected:
    CQNPoint m_lastPoint;
    CQNRect m_toolRect;
};
