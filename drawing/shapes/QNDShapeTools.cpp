/*
 * Holds the geometry behind the drawing tools: snapping, fitting a freehand stroke, building shape
 * drawings and moving their points. The stroke fitter keeps joints, which are final, and raw
 * points, which start at the last joint and still wait for a fit; Start, Add and Finish have to
 * run in that order before segments are used for a drawing. The builders create a drawing on a
 * rectangle of at least 1 x 1 and store its shapes in unit coordinates of that rectangle. They
 * return null when the input is too short or creation fails.
 */
#include "drawing/shapes/QNDShapeTools.h"

#include "drawing/kernel/QNDDrawManager.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// A raw point has to lie farther than this from the chord to become a joint, so larger values give
// fewer and longer segments.
constexpr double kChordTolerance = 4.0;
// Below this count Add does not look for a joint, which keeps the first few points from splitting
// the stroke.
constexpr std::size_t kMinRawPoints = 6;

double Distance(const CQNPoint& a, const CQNPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

double DistanceToLine(const CQNPoint& p, const CQNPoint& a, const CQNPoint& b)
{
    // The cross product divided by the length gives the distance to the endless line, not to the
    // piece between a and b. For p (5, 3) and a line from (0, 0) to (10, 0) it is 30 / 10 = 3.
    // When a stroke returns to its first point the line has no length, and the distance to that
    // point is used.
    const double len = Distance(a, b);
    if (len == 0.0)
        return Distance(p, a);
    return std::fabs((b.x - a.x) * (a.y - p.y) - (a.x - p.x) * (b.y - a.y)) / len;
}

CQNPoint Lerp(const CQNPoint& a, const CQNPoint& b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

CQNPoint CubicAt(const CQNDStrokeFitter::Segment& s, double t)
{
    // The four weights add up to 1; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8, and at 0 and 1 the
    // curve meets its end points exactly.
    const double u = 1.0 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {a * s.start.x + b * s.control1.x + c * s.control2.x + d * s.end.x,
            a * s.start.y + b * s.control1.y + c * s.control2.y + d * s.end.y};
}

// The rectangle spanned by two points, at least 1 x 1.
CQNRect ToolRect(CQNRect r)
{
    // ToUnit divides by these sizes. A level line from (10, 20) to (110, 20) gets the height 1, so
    // its ends become (0, 0) and (1, 0).
    if (r.Width() < 1.0)
        r.right = r.left + 1.0;
    if (r.Height() < 1.0)
        r.bottom = r.top + 1.0;
    return r;
}

CQNPoint ToUnit(const CQNPoint& p, const CQNRect& r)
{
    // The rectangle must have a width and height other than zero. Points outside it give values
    // below 0 or above 1, which control points may well have.
    return {(p.x - r.left) / r.Width(), (p.y - r.top) / r.Height()};
}

CQNDShapeDrawing* NewShapeDrawing(CQNDDrawManager& manager, const CQNRect& rect, const ShapeStyleValues& values)
{
    auto* d = dynamic_cast<CQNDShapeDrawing*>(manager.CreateDrawing(&QN_CLASS_RECORD(CQNDShapeDrawing)));
    if (!d)
        return nullptr;
    // The drawing comes back without shapes; the caller adds them in unit coordinates of this same
    // rectangle.
    d->ApplyStyleValues(&values);
    d->SetOrigin(rect.TopLeft());
    d->SetSize(rect.Size());
    return d;
}

} // namespace

ShapeStyleValues QNDDefaultToolStyle()
{
    ShapeStyleValues v;
    v.lineColor = 0xFF000000u;
    v.lineStyle = 1;
    v.lineWidth = 1;
    v.fillColor = 0xFFFFFFFFu;
    v.fillBackColor = 0xFFFFFFFFu;
    v.fillKind = 1;
    return v;
}

CQNPoint QNDSnapLineEnd(const CQNPoint& press, const CQNPoint& point)
{
    const double dx = point.x - press.x;
    const double dy = point.y - press.y;
    // All eight candidates use the larger of the two offsets. From (0, 0), the point (10, 4) is 4
    // away from (10, 0) and 6 from (10, 10), so it snaps to (10, 0).
    const double d = std::max(std::fabs(dx), std::fabs(dy));
    CQNPoint best = point;
    double bestDistance = -1.0;
    for (int sx = -1; sx <= 1; ++sx)
        for (int sy = -1; sy <= 1; ++sy) {
            if (sx == 0 && sy == 0)
                continue;
            const CQNPoint candidate{press.x + sx * d, press.y + sy * d};
            const double distance = Distance(candidate, point);
            // At a tie the candidate tried first stays: (10, 5) becomes (10, 0), but (10, -5)
            // becomes (10, -10). The negative start value means nothing has been chosen yet.
            if (bestDistance < 0.0 || distance < bestDistance) {
                best = candidate;
                bestDistance = distance;
            }
        }
    return best;
}

CQNPoint QNDSquareCorner(const CQNPoint& press, const CQNPoint& point)
{
    const double dx = point.x - press.x;
    const double dy = point.y - press.y;
    const double d = std::max(std::fabs(dx), std::fabs(dy));
    // The longer side wins and each direction is kept: an offset of (10, -4) becomes (10, -10). An
    // offset of zero counts as positive.
    return {press.x + (dx < 0.0 ? -d : d), press.y + (dy < 0.0 ? -d : d)};
}

// ---- stroke --------------------------------------------------------------------------------

void CQNDStrokeFitter::Start(const CQNPoint& point)
{
    // Both lists begin with the same point. Add and Finish keep this rule: the first raw point is
    // always the last joint.
    m_joints.assign(1, point);
    m_raw.assign(1, point);
}

bool CQNDStrokeFitter::Add(const CQNPoint& point)
{
    if (m_joints.empty()) {
        Start(point);
        return false;
    }
    m_raw.push_back(point);
    if (m_raw.size() < kMinRawPoints)
        return false;
    const CQNPoint& first = m_raw.front();
    // Index 0 can stand for no joint found, because the loop starts at 1. It also leaves out the
    // newest point, which is the end of the chord.
    std::size_t farthest = 0;
    double far = kChordTolerance;
    for (std::size_t i = 1; i + 1 < m_raw.size(); ++i) {
        const double d = DistanceToLine(m_raw[i], first, point);
        if (d > far) {
            far = d;
            farthest = i;
        }
    }
    if (farthest == 0)
        return false;
    m_joints.push_back(m_raw[farthest]);
    // The new joint stays as the first raw point. With 8 raw points and the farthest at index 4,
    // the first 4 go and 4 remain.
    m_raw.erase(m_raw.begin(), m_raw.begin() + static_cast<std::ptrdiff_t>(farthest));
    return true;
}

void CQNDStrokeFitter::Finish()
{
    // The tail becomes the last joint unless the stroke already ends there. Afterwards only that
    // joint is left as a raw point, so a second call adds nothing.
    if (m_raw.size() >= 2 && !(m_raw.back() == m_joints.back()))
        m_joints.push_back(m_raw.back());
    if (!m_joints.empty())
        m_raw.assign(1, m_joints.back());
}

std::vector<CQNDStrokeFitter::Segment> CQNDStrokeFitter::GetSegments() const
{
    std::vector<Segment> out;
    const std::size_t n = m_joints.size();
    if (n < 2)
        return out;
    if (n == 2) {
        // Controls at one and two thirds make the curve a straight line.
        out.push_back({m_joints[0], Lerp(m_joints[0], m_joints[1], 1.0 / 3.0), Lerp(m_joints[0], m_joints[1], 2.0 / 3.0),
                       m_joints[1]});
        return out;
    }
    std::vector<CQNPoint> before(n), after(n);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const CQNPoint& prev = m_joints[i - 1];
        const CQNPoint& here = m_joints[i];
        const CQNPoint& next = m_joints[i + 1];
        const double len = Distance(prev, next);
        // Both controls of an inner joint lie on a line parallel to the one joining its
        // neighbours, so the curve passes without a corner. For (0, 0), (10, 0), (10, 10) the
        // reach is 0.4 * 10 = 4, and the controls are about (7.17, -2.83) and (12.83, 2.83).
        const double reach = 0.4 * std::min(Distance(here, prev), Distance(next, here));
        // A joint whose neighbours coincide has no direction: its controls stay on it.
        const double ux = len > 0.0 ? (next.x - prev.x) / len : 0.0;
        const double uy = len > 0.0 ? (next.y - prev.y) / len : 0.0;
        before[i] = {here.x - ux * reach, here.y - uy * reach};
        after[i] = {here.x + ux * reach, here.y + uy * reach};
    }
    // The outer joints have one neighbour and so no direction of their own; their control lies
    // halfway to the neighbour's control, which the loop above must have set first.
    after[0] = Lerp(m_joints[0], before[1], 0.5);
    before[n - 1] = Lerp(m_joints[n - 1], after[n - 2], 0.5);
    for (std::size_t i = 0; i + 1 < n; ++i)
        out.push_back({m_joints[i], after[i], before[i + 1], m_joints[i + 1]});
    return out;
}

CQNRect CQNDStrokeFitter::GetExtent() const
{
    CQNRect extent;
    bool any = false;
    for (const Segment& s : GetSegments())
        for (int i = 0; i <= 20; ++i) {
            // Each segment is sampled at 21 points from t = 0 to 1, so the result follows the
            // curve itself and not its control points, but is only close to the true extent.
            // Without segments it is the default rectangle.
            const CQNPoint p = CubicAt(s, i * 0.05);
            if (!any) {
                extent.left = extent.right = p.x;
                extent.top = extent.bottom = p.y;
                any = true;
            } else {
                QNDGrowRect(extent, p);
            }
        }
    return extent;
}

bool CQNDStrokeFitter::IsTooShort() const
{
    if (m_joints.size() < 2)
        return true;
    // The distance between the ends counts only for one or two segments, so a loop of three or
    // more is kept even when it closes on itself.
    return m_joints.size() - 1 < 3 && Distance(m_joints.back(), m_joints.front()) < kQNDToolMinDrag;
}

// ---- building ------------------------------------------------------------------------------

CQNDShapeDrawing* QNDBuildToolShape(CQNDDrawManager& manager, std::int32_t tool, const CQNPoint& press,
                                    const CQNPoint& end, const ShapeStyleValues& values)
{
    // Both checks come before anything is created, so a refused call leaves no empty drawing
    // behind.
    if (Distance(press, end) < kQNDToolMinDrag)
        return nullptr;
    if (tool != kQNDToolLine && tool != kQNDToolRectangle && tool != kQNDToolEllipse)
        return nullptr;
    CQNUpdateBracket<CQNDObject> update(manager);
    const CQNRect rect = ToolRect(CQNRect(press, end));
    CQNDShapeDrawing* d = NewShapeDrawing(manager, rect, values);
    if (!d)
        return nullptr;
    switch (tool) {
    case kQNDToolLine:
        d->InsertLine(ToUnit(press, rect), ToUnit(end, rect), UINT_MAX, UINT_MAX);
        break;
    case kQNDToolRectangle:
        // Each edge starts where the one before ended and the last returns to (0, 0), so the
        // outline is already complete when the figure is finished.
        d->AppendLine({0, 0}, {1, 0});
        d->AppendLine({1, 0}, {1, 1});
        d->AppendLine({1, 1}, {0, 1});
        d->AppendLine({0, 1}, {0, 0});
        d->StartNewFigure(true);
        break;
    default:
        d->AppendEllipse(0, 0, 1, 1);
        break;
    }
    d->UpdateOverhang();
    return d;
}

CQNDShapeDrawing* QNDBuildCurve(CQNDDrawManager& manager, const CQNDStrokeFitter& stroke,
                                const ShapeStyleValues& values)
{
    const auto segments = stroke.GetSegments();
    if (segments.empty() || stroke.IsTooShort())
        return nullptr;
    CQNUpdateBracket<CQNDObject> update(manager);
    const CQNRect rect = ToolRect(stroke.GetExtent());
    CQNDShapeDrawing* d = NewShapeDrawing(manager, rect, values);
    if (!d)
        return nullptr;
    unsigned position = 0;
    // The rising position keeps the segments in stroke order.
    for (const auto& s : segments)
        d->InsertBezier(ToUnit(s.start, rect), ToUnit(s.control1, rect), ToUnit(s.control2, rect),
                        ToUnit(s.end, rect), UINT_MAX, position++);
    // The first frame came from samples, so it is fitted again once the curves are in place.
    d->FitFrameToFigures();
    d->UpdateOverhang();
    return d;
}

void QNDMoveActivePoints(CQNDShapeDrawing& drawing, const std::vector<ShapePointHit>& points, const CQNPoint& to)
{
    const CQNRect frame(drawing.GetViewOrigin(), drawing.GetSize());
    if (points.empty() || frame.Width() == 0.0 || frame.Height() == 0.0)
        return;
    // The target is computed once, in the frame as it is before any change. The frame may be
    // fitted only after the loop, or later hits would use units of another frame.
    const CQNPoint target = ToUnit(to, frame);
    CQNUpdateBracket<CQNDObject> update(drawing);
    for (const ShapePointHit& hit : points) {
        CQNDShapeFigure* figure = drawing.GetFigure(hit.figure).Get();
        CQNDShape* shape = figure ? figure->GetShape(hit.shape).Get() : nullptr;
        if (!shape)
            continue;
        auto* bezier = dynamic_cast<CQNDShapeBezier*>(shape);
        auto shifted = [&](const CQNPoint& p, const CQNPoint& from) {
            // Moves a control point by the same step as its end point, so the curve keeps its
            // direction there. With a start of (0.2, 0.2), a control of (0.3, 0.2) and a target of
            // (0.5, 0.5), the control goes to (0.6, 0.5).
            return CQNPoint(p.x + target.x - from.x, p.y + target.y - from.y);
        };
        switch (hit.kind) {
        case kQNDPointJointStart:
        case kQNDPointFigureStart:
            // The control has to move first, because the step is measured from the old start
            // point. The end cases below follow the same order.
            if (bezier)
                bezier->SetControlPoint1(shifted(bezier->GetControlPoint1(), bezier->GetStartPoint()));
            shape->SetStartPoint(target);
            break;
        case kQNDPointJointEnd:
        case kQNDPointFigureEnd:
            if (bezier)
                bezier->SetControlPoint2(shifted(bezier->GetControlPoint2(), bezier->GetEndPoint()));
            shape->SetEndPoint(target);
            break;
        // A control point moves alone, and a shape that is no curve ignores this kind of hit.
        case kQNDPointControl1:
            if (bezier)
                bezier->SetControlPoint1(target);
            break;
        case kQNDPointControl2:
            if (bezier)
                bezier->SetControlPoint2(target);
            break;
        default:
            break;
        }
    }
    drawing.FitFrameToFigures();
    drawing.UpdateOverhang();
    drawing.Invalidate();
}
