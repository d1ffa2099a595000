#pragma once
// Shapes: the pieces of outline a shape figure chains together (line, rectangle, ellipse,
// elliptic arc, cubic Bezier). Each is a draw-kernel object whose geometry lives in its
// snapshot record, so every edit is undone with the kernel's history and stored with the
// object table. Only shape drawings make them (through their figures).
//
// Units: shape coordinates are unit coordinates of the owning drawing's frame: 0 is the
// frame's left (top) edge, 1 its right (bottom) edge; values outside [0, 1] stick out. The
// view-unit operations take either the scale factors sx, sy (frame width and height; points
// relative to the frame's top-left corner) or the frame rectangle itself. Angles are radians,
// clockwise on screen; an arc's start and sweep are true angles as ITMGraphics::AddArc takes
// them.
//
// InsideCount answers the shape's crossings of the horizontal ray from the point to the left;
// a closed figure adds them up for its even-odd inside test.

#include "drawing/kernel/QNDObject.h"
#include "kernel/QNGeometry.h"

class ITMGraphics;

using CQNDShapeProp = CQNDObjectProp;

class CQNDShape : public CQNDObject {
public:
    QN_RTTI_CLASS(CQNDShape)
    using Prop = CQNDShapeProp;
    using CQNDObject::CQNDObject;

    // One path operation for the shape, scaled by (sx, sy). Nothing for a null graphics.
    virtual void AddToPath(ITMGraphics* graphics, double sx, double sy) const = 0;
    // A new shape of the same class with the same geometry, made through the kernel.
    virtual CQNDShape* Clone() = 0;
    // An outline hit within tolerance / 2 of the point (view units relative to the frame).
    virtual bool HitTest(const CQNPoint& point, double sx, double sy, double tolerance) const = 0;
    virtual bool IntersectsRect(const CQNRect& rect, const CQNRect& frame) const = 0;
    virtual int InsideCount(const CQNPoint& point, double sx, double sy) const = 0;
    virtual CQNPoint GetStartPoint() const { return {}; }
    virtual CQNPoint GetEndPoint() const { return {}; }
    virtual void SetStartPoint(const CQNPoint&) {}
    virtual void SetEndPoint(const CQNPoint&) {}
};

// ---- line ---------------------------------------------------------------------------------

struct CQNDShapeLineFields {
    CQNPoint start;
    CQNPoint end;
    bool operator==(const CQNDShapeLineFields&) const = default;
};
using CQNDShapeLineProp = TQNPropT<CQNDShapeProp, CQNDShapeLineFields>;

class CQNDShapeLine : public CQNDShape {
public:
    QN_RTTI_CLASS(CQNDShapeLine)
    using Prop = CQNDShapeLineProp;
    using CQNDShape::CQNDShape;
    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override { return std::make_unique<Prop>(); }
    void Serialize(CQNArch& archive) override;

    void AddToPath(ITMGraphics* graphics, double sx, double sy) const override;
    CQNDShape* Clone() override;
    bool HitTest(const CQNPoint& point, double sx, double sy, double tolerance) const override;
    bool IntersectsRect(const CQNRect& rect, const CQNRect& frame) const override;
    // A horizontal line never crosses the horizontal ray (0), also at the ray's height.
    int InsideCount(const CQNPoint& point, double sx, double sy) const override;
    CQNPoint GetStartPoint() const override;
    CQNPoint GetEndPoint() const override;
    void SetStartPoint(const CQNPoint& point) override;
    void SetEndPoint(const CQNPoint& point) override;

    CQNDShapeLine* SetLine(double x1, double y1, double x2, double y2);
    CQNDShapeLine* SetLine(const CQNPoint& start, const CQNPoint& end);

private:
    const Prop* R() const { return ReadStateT<Prop>(); }
};

// ---- rectangle ----------------------------------------------------------------------------

struct CQNDShapeRectangleFields {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    bool operator==(const CQNDShapeRectangleFields&) const = default;
};
using CQNDShapeRectangleProp = TQNPropT<CQNDShapeProp, CQNDShapeRectangleFields>;

class CQNDShapeRectangle : public CQNDShape {
public:
    QN_RTTI_CLASS(CQNDShapeRectangle)
    using Prop = CQNDShapeRectangleProp;
    using CQNDShape::CQNDShape;
    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override { return std::make_unique<Prop>(); }
    void Serialize(CQNArch& archive) override;

    void AddToPath(ITMGraphics* graphics, double sx, double sy) const override;
    CQNDShape* Clone() override;
    // The outline only: the interior is the figure's business.
    bool HitTest(const CQNPoint& point, double sx, double sy, double tolerance) const override;
    bool IntersectsRect(const CQNRect& rect, const CQNRect& frame) const override;
    int InsideCount(const CQNPoint& point, double sx, double sy) const override;

    // Every form stores the normalised rectangle.
    CQNDShapeRectangle* SetRect(double x, double y, double width, double height);
    CQNDShapeRectangle* SetRect(const CQNPoint& corner1, const CQNPoint& corner2);
    CQNDShapeRectangle* SetRect(const CQNRect& rect);
    CQNRect GetRect() const;

private:
    const Prop* R() const { return ReadStateT<Prop>(); }
};

// ---- ellipse ------------------------------------------------------------------------------

struct CQNDShapeEllipseFields {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0; // stored as given, also negative
    double height = 0.0;
    bool operator==(const CQNDShapeEllipseFields&) const = default;
};
using CQNDShapeEllipseProp = TQNPropT<CQNDShapeProp, CQNDShapeEllipseFields>;

class CQNDShapeEllipse : public CQNDShape {
public:
    QN_RTTI_CLASS(CQNDShapeEllipse)
    using Prop = CQNDShapeEllipseProp;
    using CQNDShape::CQNDShape;
    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override { return std::make_unique<Prop>(); }
    void Serialize(CQNArch& archive) override;

    void AddToPath(ITMGraphics* graphics, double sx, double sy) const override;
    CQNDShape* Clone() override;
    // A flat ellipse (no width or no height) is hit as the segment it collapses to.
    bool HitTest(const CQNPoint& point, double sx, double sy, double tolerance) const override;
    bool IntersectsRect(const CQNRect& rect, const CQNRect& frame) const override;
    // A flat ellipse has no inside (0).
    int InsideCount(const CQNPoint& point, double sx, double sy) const override;
    // The corners of the bounding box.
    CQNPoint GetStartPoint() const override;
    CQNPoint GetEndPoint() const override;

    CQNDShapeEllipse* SetEllipse(double x, double y, double width, double height);
    CQNRect GetBox() const; // normalised

private:
    const Prop* R() const { return ReadStateT<Prop>(); }
};

// ---- arc ----------------------------------------------------------------------------------

struct CQNDShapeArcFields {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    double start = 0.0;
    double sweep = 0.0;
    bool operator==(const CQNDShapeArcFields&) const = default;
};
using CQNDShapeArcProp = TQNPropT<CQNDShapeProp, CQNDShapeArcFields>;

class CQNDShapeArc : public CQNDShape {
public:
    QN_RTTI_CLASS(CQNDShapeArc)
    using Prop = CQNDShapeArcProp;
    using CQNDShape::CQNDShape;
    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override { return std::make_unique<Prop>(); }
    void Serialize(CQNArch& archive) override;

    void AddToPath(ITMGraphics* graphics, double sx, double sy) const override;
    CQNDShape* Clone() override;
    bool HitTest(const CQNPoint& point, double sx, double sy, double tolerance) const override;
    bool IntersectsRect(const CQNRect& rect, const CQNRect& frame) const override;
    int InsideCount(const CQNPoint& point, double sx, double sy) const override;

    CQNDShapeArc* SetArc(double x, double y, double width, double height, double start, double sweep);
    CQNDShapeArc* SetArc(const CQNRect& rect, double start, double sweep);
    CQNRect GetRect() const;
    double GetStartAngle() const;
    double GetSweepAngle() const;
    // Whether the direction (a true angle in view units, any real) lies on the arc: within
    // the sweep measured from the start angle, clockwise for a positive sweep and
    // counter-clockwise for a negative one. A sweep of a whole turn or more is the ellipse.
    bool IsAngleOnArc(double angle) const;

private:
    const Prop* R() const { return ReadStateT<Prop>(); }
};

// ---- Bezier -------------------------------------------------------------------------------

struct CQNDShapeBezierFields {
    CQNPoint start;
    CQNPoint control1;
    CQNPoint control2;
    CQNPoint end;
    bool operator==(const CQNDShapeBezierFields&) const = default;
};
using CQNDShapeBezierProp = TQNPropT<CQNDShapeProp, CQNDShapeBezierFields>;

class CQNDShapeBezier : public CQNDShape {
public:
    QN_RTTI_CLASS(CQNDShapeBezier)
    using Prop = CQNDShapeBezierProp;
    using CQNDShape::CQNDShape;
    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override { return std::make_unique<Prop>(); }
    void Serialize(CQNArch& archive) override;

    void AddToPath(ITMGraphics* graphics, double sx, double sy) const override;
    CQNDShape* Clone() override;
    // Walks the curve with samples at most 1 unit apart (no allocation).
    bool HitTest(const CQNPoint& point, double sx, double sy, double tolerance) const override;
    bool IntersectsRect(const CQNRect& rect, const CQNRect& frame) const override;
    int InsideCount(const CQNPoint& point, double sx, double sy) const override;
    CQNPoint GetStartPoint() const override;
    CQNPoint GetEndPoint() const override;
    void SetStartPoint(const CQNPoint& point) override;
    void SetEndPoint(const CQNPoint& point) override;

    CQNDShapeBezier* SetBezier(const CQNPoint& start, const CQNPoint& control1, const CQNPoint& control2,
                               const CQNPoint& end);
    // Grows bounds by samples of the curve mapped into the frame (parameter steps of 0.05).
    void ExtendBounds(CQNRect& bounds, const CQNRect& frame) const;
    CQNPoint GetControlPoint1() const;
    CQNPoint GetControlPoint2() const;
    void SetControlPoint1(const CQNPoint& point);
    void SetControlPoint2(const CQNPoint& point);

private:
    const Prop* R() const { return ReadStateT<Prop>(); }
};

// Grows r by the point: a point right of r moves its right edge, else one left of it its left
// edge; the same for y. Used to gather the extent of figures point by point.
void QNDGrowRect(CQNRect& r, const CQNPoint& p);
// A unit point mapped into a frame rectangle.
inline CQNPoint QNDMapUnitPoint(const CQNPoint& u, const CQNRect& frame)
{
    return {frame.left + u.x * (frame.right - frame.left), frame.top + u.y * (frame.bottom - frame.top)};
}
