#pragma once
// The interaction states of the shape drawing tools (8-13), which a press enters while the
// draw manager's pending tool mode is armed (1 line, 2 rectangle, 3 ellipse, 4 curve):
//   8  begin: the first move decides between dragging points of the selected shape drawing
//      under the press (state 13) and drawing with the armed tool (9-12); a release without
//      a move selects the drawing under the press.
//   9  line, 10 ellipse, 11 rectangle: the end point follows the mouse (Shift snaps the line
//      to axes and diagonals, the boxes to squares); the release builds the drawing.
//   12 curve: a freehand stroke turned into curve segments; the release builds the drawing.
//   13 point drag: the release moves the points found at the press.
// A release that builds a drawing selects it alone and posts DKE_CHANGE_SELECTION.
//
// The states join the state manager through its factories; QNDRegisterShapeToolStates files
// them (the shape drawing's translation unit does so at start-up).

#include "drawing/interaction/QNDState.h"
#include "drawing/shapes/QNDShapeTools.h"

#include <vector>

class CQNDShapeDrawing;

void QNDRegisterShapeToolStates();

// The active points of a shape drawing taken at a press, shared by every view's machine (one
// view has the mouse at a time).
struct QNDActivePoints {
    CQNDShapeDrawing* drawing = nullptr;
    std::vector<ShapePointHit> points;
    static QNDActivePoints& Get();
    void Clear()
    {
        drawing = nullptr;
        points.clear();
    }
};

class CQNDStateBeginDraw : public CQNDState {
public:
    using CQNDState::CQNDState;
    void MouseMove(std::int32_t modifiers, const CQNPoint& point) override;
    void LButtonUp(std::int32_t modifiers, const CQNPoint& point) override;
};

// Line, rectangle and ellipse: a box between the press point and the end point.
class CQNDStateBoxTool : public CQNDStateDrawingTool {
public:
    CQNDStateBoxTool(CQNDStateManager& manager, std::int32_t tool) : CQNDStateDrawingTool(manager), m_tool(tool) {}
    void Enter() override;
    void MouseMove(std::int32_t modifiers, const CQNPoint& point) override;
    void LButtonUp(std::int32_t modifiers, const CQNPoint& point) override;
    void DrawOverlay(ITMGraphics& graphics) override;
    const CQNPoint& GetEndPoint() const { return m_end; }

private:
    std::int32_t m_tool;
    CQNPoint m_end;
};

class CQNDStateLineTo : public CQNDStateBoxTool {
public:
    explicit CQNDStateLineTo(CQNDStateManager& manager) : CQNDStateBoxTool(manager, kQNDToolLine) {}
};

class CQNDStateRectTo : public CQNDStateBoxTool {
public:
    explicit CQNDStateRectTo(CQNDStateManager& manager) : CQNDStateBoxTool(manager, kQNDToolRectangle) {}
};

class CQNDStateEllipseTo : public CQNDStateBoxTool {
public:
    explicit CQNDStateEllipseTo(CQNDStateManager& manager) : CQNDStateBoxTool(manager, kQNDToolEllipse) {}
};

class CQNDStateSplineTo : public CQNDStateDrawingTool {
public:
    using CQNDStateDrawingTool::CQNDStateDrawingTool;
    void Enter() override;
    void MouseMove(std::int32_t modifiers, const CQNPoint& point) override;
    void LButtonUp(std::int32_t modifiers, const CQNPoint& point) override;
    void DrawOverlay(ITMGraphics& graphics) override;
    void ClearStroke() override;
    const CQNDStrokeFitter& GetStroke() const { return m_stroke; }

private:
    CQNDStrokeFitter m_stroke;
};

class CQNDStateActivePointDrag : public CQNDState {
public:
    using CQNDState::CQNDState;
    void LButtonUp(std::int32_t modifiers, const CQNPoint& point) override;
};
