#pragma once
// What the drawing tools of the interaction states make: the geometry of a drag with the line,
// rectangle, ellipse and curve tools, the shape drawing each builds at the release, and the
// move of dragged points of a shape drawing. The states (press, drag, release) call these;
// everything here works in view units and brackets its own edits, so a release is one undo
// step.
//
// Tool modes as the draw manager keeps them: 0 none, 1 line, 2 rectangle, 3 ellipse, 4 curve.

#include "drawing/shapes/QNDShapeDrawing.h"
#include "kernel/QNGeometry.h"

#include <cstdint>
#include <vector>

class CQNDDrawManager;

enum QNDToolMode : std::int32_t {
    kQNDToolNone = 0,
    kQNDToolLine = 1,
    kQNDToolRectangle = 2,
    kQNDToolEllipse = 3,
    kQNDToolCurve = 4,
};

// A release closer than this to the press makes nothing.
inline constexpr double kQNDToolMinDrag = 10.0;

// The style a tool gives the drawings it makes: a black solid line of width 1 over a white
// fill, no arrowheads.
ShapeStyleValues QNDDefaultToolStyle();

// With Shift held: the line end snaps to the nearest of the eight points at distance
// max(|dx|, |dy|) from the press point on the axes and diagonals.
CQNPoint QNDSnapLineEnd(const CQNPoint& press, const CQNPoint& point);
// With Shift held: the corner of the square of side max(|dx|, |dy|) in the mouse's quadrant.
CQNPoint QNDSquareCorner(const CQNPoint& press, const CQNPoint& point);

// A freehand stroke turned into cubic Bezier segments while it is drawn. Once the raw stroke
// since the last joint holds six points and one of them lies more than 4 units from the chord
// to the newest point, the farthest such point becomes a joint and the raw stroke starts there.
class CQNDStrokeFitter {
public:
    struct Segment {
        CQNPoint start, control1, control2, end;
    };

    void Start(const CQNPoint& point);
    // True when the point closed a segment.
    bool Add(const CQNPoint& point);
    // The rest of the stroke becomes the last segment.
    void Finish();

    const std::vector<CQNPoint>& GetJoints() const { return m_joints; }
    const std::vector<CQNPoint>& GetRawStroke() const { return m_raw; }
    // Control points: at an inner joint both lie on the line through it parallel to the line
    // from the next joint to the previous one, 0.4 times the shorter neighbour distance away;
    // at the ends half way toward the neighbour's control point; a lone segment is straight
    // (controls at one and two thirds).
    std::vector<Segment> GetSegments() const;
    // The curve sampled at parameter steps of 0.05; empty without segments.
    CQNRect GetExtent() const;
    // Fewer than three segments ending less than 10 units from the start: not a curve.
    bool IsTooShort() const;

private:
    std::vector<CQNPoint> m_joints;
    std::vector<CQNPoint> m_raw; // since the last joint, that joint first
};

// The shape drawing of a line, rectangle or ellipse drag from press to end (view units), made
// through the draw manager in one update, with the style values; null for a drag shorter than
// kQNDToolMinDrag or a tool that is none of the three. The drawing covers the dragged
// rectangle (at least 1 x 1); the line goes from the press to the end, the rectangle is four
// lines around it in one closed figure, the ellipse fills it.
CQNDShapeDrawing* QNDBuildToolShape(CQNDDrawManager& manager, std::int32_t tool, const CQNPoint& press,
                                    const CQNPoint& end, const ShapeStyleValues& values);
// The curve of a finished stroke in a new shape drawing fitted to it; null when the stroke is
// too short.
CQNDShapeDrawing* QNDBuildCurve(CQNDDrawManager& manager, const CQNDStrokeFitter& stroke,
                                const ShapeStyleValues& values);
// Moves every listed point (found by HitPoints on this drawing) to the point (view units);
// a moved end of a Bezier curve takes its neighbouring control point along by the same
// amount. The frame is fitted to the figures afterwards.
void QNDMoveActivePoints(CQNDShapeDrawing& drawing, const std::vector<ShapePointHit>& points, const CQNPoint& to);
