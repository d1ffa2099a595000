/*
 * Keeps the geometry of line, rectangle, ellipse, arc and Bezier shapes in state records and
 * answers drawing, hit and area queries from it. Setters go through Edit, which brackets the
 * change as an update; readers take the current record from R() and give a neutral answer when
 * there is none. Coordinates are stored in units: HitTest, InsideCount and AddToPath scale them by
 * (sx, sy), while IntersectsRect and ExtendBounds map them into a frame. InsideCount reports
 * boundary crossings to the left of a point, or simply 1 for a point inside a rectangle or
 * ellipse.
 */
#include "drawing/shapes/QNDShape.h"

#include "graphics/TMGraphics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

double Sq(double v) { return v * v; }

// Runs f on the current record inside one update bracket; answers the shape.
template <class T, class F>
T* Edit(T* shape, F f)
{
    // A deleted shape is handed back untouched, so a chained call on the result still has an
    // object to work on.
    if (shape->IsDeleted())
        return shape;
    // The bracket must be open before the writable record is asked for, and it closes on return,
    // after f has made its changes. Everything f sets therefore belongs to one update.
    CQNUpdateBracket<CQNDObject> update(*shape);
    if (auto* p = shape->template GetStateT<typename T::Prop>())
        f(*p);
    return shape;
}

// Reads or writes the doubles in order; a loaded value that is not finite fails the archive
// (no writer produces one, and every hit test would go astray on it).
template <class Values>
void SerializeDoubles(CQNArch& archive, const Values& values)
{
    // The order of the pointers is the stored format. Reordering or adding one changes what
    // existing files mean.
    for (double* v : values) {
        if (archive.IsStoring()) {
            archive.WriteDouble(*v);
            continue;
        }
        // Read into a local first, so that a refused value never reaches the record.
        double read = 0.0;
        archive.ReadDouble(read);
        // Leaving here keeps the failure the archive already reported; the test below would
        // otherwise judge a value that was not read.
        if (archive.IsFailed())
            return;
        if (!std::isfinite(read)) {
            archive.SetFailure(EQNArchFailure::BadValue);
            return;
        }
        *v = read;
    }
}

// Stores the current record's doubles, or loads them into it (a failed load is refused
// whole by the object table, so a half-read record never survives).
template <class TProp, class F>
void SerializeRecord(CQNDObject& object, CQNArch& archive, F fields)
{
    // Storing takes the read-only record, so saving a drawing does not ask for a writable state.
    // The const_cast is needed because the field list is written once for both directions and
    // hands out mutable pointers, which SerializeDoubles does not write through while storing.
    if (archive.IsStoring()) {
        if (const TProp* r = object.ReadStateT<TProp>())
            SerializeDoubles(archive, fields(const_cast<TProp&>(*r))); // read only
        return;
    }
    if (TProp* p = object.GetStateT<TProp>())
        SerializeDoubles(archive, fields(*p));
}

double DistanceToSegmentSq(const CQNPoint& p, const CQNPoint& a, const CQNPoint& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double len = dx * dx + dy * dy;
    // Position of the foot of the perpendicular along a-b, held to the segment by the clamp below.
    // Example: for (0, 0)-(10, 0) and p = (13, 4), t is 1.3, clamped to 1, and the result is 9 +
    // 16 = 25. A segment without length is treated as the point a.
    double t = len > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return Sq(a.x + t * dx - p.x) + Sq(a.y + t * dy - p.y);
}

// The cubic's value at s for one coordinate.
double Cubic(double p0, double p1, double p2, double p3, double s)
{
    const double u = 1.0 - s;
    return u * u * u * p0 + 3.0 * u * u * s * p1 + 3.0 * u * s * s * p2 + s * s * s * p3;
}

// A cubic given by its two ends, p[0] and p[3], and the two control points between them, in
// whatever coordinates the caller has already mapped them to.
struct Curve {
    CQNPoint p[4];
    CQNPoint At(double s) const
    {
        return {Cubic(p[0].x, p[1].x, p[2].x, p[3].x, s), Cubic(p[0].y, p[1].y, p[2].y, p[3].y, s)};
    }
};

// Where the derivative of y(s) vanishes, as the two cuts r1 <= r2 of the parameter range.
// Cuts are kept inside [0, 1]: a cut outside would let the search below wander onto the
// cubic's continuation beyond the curve's ends and count crossings that are not there.
void DerivativeCuts(const Curve& c, double& r1, double& r2)
{
    // The derivative divided by 3 is a(1-s)^2 + 2b s(1-s) + d s^2, which multiplies out to qa s^2
    // + qb s + qc; the factor 3 does not move the zeros. Example: y values 0, 1, 1, 0 give a = 1,
    // b = 0, d = -1, so qa = 0, qb = -2, qc = 1 and the one cut is at 0.5, the top of the arch.
    const double a = c.p[1].y - c.p[0].y;
    const double b = c.p[2].y - c.p[1].y;
    const double d = c.p[3].y - c.p[2].y;
    const double qa = a - 2.0 * b + d;
    const double qb = 2.0 * (b - a);
    const double qc = a;
    // A cut that is not found stays at 1 and only makes an empty last piece, which ForEachCrossing
    // skips. With no real zero, y is monotonic and the whole range is one piece.
    r1 = r2 = 1.0;
    if (qa == 0.0) {
        if (qb != 0.0)
            r1 = -qc / qb;
    } else {
        const double disc = qb * qb - 4.0 * qa * qc;
        if (disc >= 0.0) {
            const double root = std::sqrt(disc);
            r1 = (-qb - root) / (2.0 * qa);
            r2 = (-qb + root) / (2.0 * qa);
        }
    }
    r1 = std::clamp(r1, 0.0, 1.0);
    r2 = std::clamp(r2, 0.0, 1.0);
    // A negative qa makes the first root the larger one, and the caller needs ascending cuts.
    if (r1 > r2)
        std::swap(r1, r2);
}

// Zero shares a sign with nothing, so a piece that merely ends on the level still counts as
// reaching it.
bool SameStrictSign(double a, double b) { return (a > 0.0 && b > 0.0) || (a < 0.0 && b < 0.0); }

// For each monotonic piece of y(s) - level whose ends do not share a sign, halves it until its
// ends' x values differ by less than tolerance and hands the x at its lower end to f.
template <class F>
void ForEachCrossing(const Curve& c, double level, double tolerance, F f)
{
    double r1 = 1.0, r2 = 1.0;
    DerivativeCuts(c, r1, r2);
    // Between neighbouring cuts y only rises or only falls, so a piece holds at most one isolated
    // crossing and halving can find it. Where the level just touches a turning point, both pieces
    // beside it report that point: the arch 0, 1, 1, 0 at level 0.75 gives two crossings at s =
    // 0.5, which leaves an odd or even count as it was.
    const double cuts[4] = {0.0, r1, r2, 1.0};
    for (int i = 0; i < 3; ++i) {
        double lo = cuts[i];
        double hi = cuts[i + 1];
        if (!(hi > lo))
            continue;
        double ylo = c.At(lo).y - level;
        const double yhi = c.At(hi).y - level;
        if (SameStrictSign(ylo, yhi))
            continue;
        // Halves until the ends' x values are within the tolerance and the piece is short:
        // a piece whose ends happen to share x (a symmetric arch) would otherwise stop at
        // once and report the x of its start. The cap guards against huge values.
        for (int step = 0; step < 200 && (std::fabs(c.At(hi).x - c.At(lo).x) >= tolerance || hi - lo > 1e-6);
             ++step) {
            const double mid = 0.5 * (lo + hi);
            const double ymid = c.At(mid).y - level;
            // The crossing is kept between lo and hi. ylo has to move together with lo, because
            // the next middle is compared with the sign at the lower end.
            if (!SameStrictSign(ylo, ymid)) {
                hi = mid;
            } else {
                lo = mid;
                ylo = ymid;
            }
        }
        f(c.At(lo).x);
    }
}

// Segment test of an axis-aligned rectangle against the segment a-b (ends included).
bool SegmentMeetsRect(const CQNPoint& a, const CQNPoint& b, const CQNRect& rect)
{
    // An end inside settles it at once, and this also covers a segment lying wholly within the
    // rectangle, which none of the rectangle's edges would reveal.
    if (rect.PtInRect(a.x, a.y) || rect.PtInRect(b.x, b.y))
        return true;
    // A single point was fully decided by the test above. Further down its side values would all
    // be 0 and read as a hit.
    if (a == b)
        return false;
    // The segment's own box must meet the rectangle, or a segment whose line merely passes
    // through the rectangle beyond the segment's ends would count.
    if (std::max(a.x, b.x) < rect.left || std::min(a.x, b.x) > rect.right || std::max(a.y, b.y) < rect.top ||
        std::min(a.y, b.y) > rect.bottom)
        return false;
    // The cross product's sign tells on which side of the line through a and b a corner lies.
    // Example: for (0, 0)-(10, 10) and the rectangle (6, 0)-(9, 2) the corners give -60, -90, -70
    // and -40. All are on one side, so the line misses although the boxes overlap. A corner
    // exactly on the line gives 0 and counts as a touch.
    auto side = [&](double x, double y) { return (y - a.y) * (b.x - a.x) - (b.y - a.y) * (x - a.x); };
    const double s[4] = {side(rect.left, rect.top), side(rect.right, rect.top), side(rect.right, rect.bottom),
                         side(rect.left, rect.bottom)};
    const bool allAbove = s[0] > 0 && s[1] > 0 && s[2] > 0 && s[3] > 0;
    const bool allBelow = s[0] < 0 && s[1] < 0 && s[2] < 0 && s[3] < 0;
    return !allAbove && !allBelow;
}

bool BoxesMeet(double x1, double y1, double x2, double y2, const CQNRect& rect)
{
    // The first box may come with its corners in any order, as a shape of negative width gives
    // them; rect must already be in order. Boxes that only share an edge meet.
    const double minX = std::min(x1, x2), maxX = std::max(x1, x2);
    const double minY = std::min(y1, y2), maxY = std::max(y1, y2);
    if (maxX < rect.left || minX > rect.right)
        return false;
    return rect.top <= maxY && rect.bottom >= minY;
}

// The outline test shared by ellipses and arcs: box in unit coordinates, scaled by (sx, sy).
// onArc (a true angle in view units) restricts the hit to an arc.
template <class OnArc>
bool EllipseOutlineHit(const CQNPoint& p, double x, double y, double w, double h, double sx, double sy, double t,
                       OnArc onArc)
{
    const double W = sx * w;
    const double H = sy * h;
    if (W == 0.0 || H == 0.0) {
        // A flat ellipse is the segment it collapses to; the angle formula would divide by 0.
        const CQNPoint a{sx * x, sy * y};
        const CQNPoint b{sx * (x + w), sy * (y + h)};
        return DistanceToSegmentSq(p, a, b) < t * t / 4.0 && onArc(std::atan2(p.y - (a.y + b.y) / 2, p.x - (a.x + b.x) / 2));
    }
    const CQNPoint c{sx * (x + w / 2.0), sy * (y + h / 2.0)};
    // The angle is taken after dividing by the box sizes, which makes it the ellipse's own
    // parameter. The point q found from it lies on the outline in that direction and need not be
    // the nearest one. Example: W = 200, H = 100, centre (0, 0), p = (0, 52), t = 6: theta is 90
    // degrees, q is (0, 50), and the squared distance 4 is below 9, so it hits.
    const double theta = std::atan2((p.y - c.y) / H, (p.x - c.x) / W);
    const CQNPoint q{c.x + W * std::cos(theta) / 2.0, c.y + H * std::sin(theta) / 2.0};
    // Written as a negated comparison so that a distance that is not a number also misses.
    if (!(t * t / 4.0 > Sq(p.x - q.x) + Sq(p.y - q.y)))
        return false;
    // The true angle of q, not theta: the two differ as soon as W and H do, and IsAngleOnArc works
    // with true angles.
    return onArc(std::atan2(q.y - c.y, q.x - c.x));
}

void ReadPoint(const CQNPoint& from, CQNPoint& to) { to = from; }

} // namespace

void QNDGrowRect(CQNRect& r, const CQNPoint& p)
{
    // The rectangle must already have its sides in order, since a point moves at most one side per
    // axis. A rectangle starting as zero keeps the origin inside, so callers have to begin with a
    // point or box that belongs to the shape.
    if (p.x > r.right)
        r.right = p.x;
    else if (p.x < r.left)
        r.left = p.x;
    if (p.y > r.bottom)
        r.bottom = p.y;
    else if (p.y < r.top)
        r.top = p.y;
}

// ---- line ---------------------------------------------------------------------------------

void CQNDShapeLine::Serialize(CQNArch& archive)
{
    // The base part comes first in the record, in both directions; the shape's doubles follow it.
    CQNDObject::Serialize(archive);
    SerializeRecord<Prop>(*this, archive, [](Prop& p) {
        return std::array<double*, 4>{&p.start.x, &p.start.y, &p.end.x, &p.end.y};
    });
}

void CQNDShapeLine::AddToPath(ITMGraphics* graphics, double sx, double sy) const
{
    const Prop* r = R();
    if (!graphics || !r)
        return;
    graphics->AddLine(sx * r->start.x, sy * r->start.y, sx * r->end.x, sy * r->end.y);
}

CQNDShape* CQNDShapeLine::Clone()
{
    // The class id is asked of the object itself, so the kernel is told to make one of the same
    // class. The copy is a separate kernel object that receives just the two end points here; if
    // none of a fitting class is made, the answer is null.
    auto* copy = dynamic_cast<CQNDShapeLine*>(CreateKernelObject(GetClassID()));
    if (copy)
        copy->SetLine(GetStartPoint(), GetEndPoint());
    return copy;
}

bool CQNDShapeLine::HitTest(const CQNPoint& p, double sx, double sy, double t) const
{
    const Prop* r = R();
    if (!r)
        return false;
    const CQNPoint a{sx * r->start.x, sy * r->start.y};
    const CQNPoint b{sx * r->end.x, sy * r->end.y};
    const double h = t / 2.0;
    CQNRect box(a, b);
    // The box limits the formulas below, which describe an endless line, to the stretch between
    // the two ends plus half the pen width.
    box.Inflate(h);
    if (!box.PtInRect(p.x, p.y))
        return false;
    // With an extent below 1 unit on either axis the inflated box is already a thin strip around
    // the line, so being in it is enough. This also keeps the divisions below away from zero.
    if (std::fabs(b.x - a.x) < 1.0 || std::fabs(b.y - a.y) < 1.0)
        return true;
    // Measures the gap to the line straight up or down, then sideways, and accepts either.
    // Example: for (0, 0)-(100, 50) with t = 4, the point (50, 26) is 1 unit below the line at y =
    // 25 and hits; (50, 28) is 3 units off vertically and 6 sideways and misses.
    return std::fabs(a.y + (b.y - a.y) / (b.x - a.x) * (p.x - a.x) - p.y) < h ||
           std::fabs(a.x + (b.x - a.x) / (b.y - a.y) * (p.y - a.y) - p.x) < h;
}

bool CQNDShapeLine::IntersectsRect(const CQNRect& rect, const CQNRect& frame) const
{
    const Prop* r = R();
    return r && SegmentMeetsRect(QNDMapUnitPoint(r->start, frame), QNDMapUnitPoint(r->end, frame), rect);
}

int CQNDShapeLine::InsideCount(const CQNPoint& p, double sx, double sy) const
{
    const Prop* r = R();
    if (!r)
        return 0;
    const CQNPoint a{sx * r->start.x, sy * r->start.y};
    const CQNPoint b{sx * r->end.x, sy * r->end.y};
    // Both ends above or both below the point's height means the segment never reaches the ray.
    if ((a.y > p.y && b.y > p.y) || (a.y < p.y && b.y < p.y))
        return 0;
    // Lying on the ray's height: no crossing (the formula below would divide by zero).
    if (a.y == b.y)
        return 0;
    // The x where the segment passes the point's height, counted when it is at or left of the
    // point. Example: (0, 0)-(10, 10) passes height 5 at x = 5, so (8, 5) counts 1 and (3, 5)
    // counts 0.
    return a.x + (b.x - a.x) / (b.y - a.y) * (p.y - a.y) <= p.x ? 1 : 0;
}

CQNPoint CQNDShapeLine::GetStartPoint() const { return R() ? R()->start : CQNPoint(); }
CQNPoint CQNDShapeLine::GetEndPoint() const { return R() ? R()->end : CQNPoint(); }
void CQNDShapeLine::SetStartPoint(const CQNPoint& point)
{
    Edit(this, [&](Prop& p) { p.start = point; });
}
void CQNDShapeLine::SetEndPoint(const CQNPoint& point)
{
    Edit(this, [&](Prop& p) { p.end = point; });
}

CQNDShapeLine* CQNDShapeLine::SetLine(double x1, double y1, double x2, double y2)
{
    return SetLine(CQNPoint(x1, y1), CQNPoint(x2, y2));
}

CQNDShapeLine* CQNDShapeLine::SetLine(const CQNPoint& start, const CQNPoint& end)
{
    // Both ends are set in one edit, so the line does not pass through a state with one new and
    // one old end, as two separate setter calls would give.
    return Edit(this, [&](Prop& p) {
        p.start = start;
        p.end = end;
    });
}

// ---- rectangle ----------------------------------------------------------------------------

void CQNDShapeRectangle::Serialize(CQNArch& archive)
{
    CQNDObject::Serialize(archive);
    SerializeRecord<Prop>(*this, archive, [](Prop& p) {
        return std::array<double*, 4>{&p.left, &p.top, &p.right, &p.bottom};
    });
    // A damaged file may hold corners in any order; the record keeps them normalised.
    if (archive.IsLoading() && !archive.IsFailed())
        SetRect(GetRect());
}

void CQNDShapeRectangle::AddToPath(ITMGraphics* graphics, double sx, double sy) const
{
    const Prop* r = R();
    if (!graphics || !r)
        return;
    graphics->AddRectangle(sx * r->left, sy * r->top, sx * (r->right - r->left), sy * (r->bottom - r->top));
}

CQNDShape* CQNDShapeRectangle::Clone()
{
    auto* copy = dynamic_cast<CQNDShapeRectangle*>(CreateKernelObject(GetClassID()));
    if (copy)
        copy->SetRect(GetRect());
    return copy;
}

bool CQNDShapeRectangle::HitTest(const CQNPoint& p, double sx, double sy, double t) const
{
    const Prop* r = R();
    if (!r)
        return false;
    const CQNRect s(sx * r->left, sy * r->top, sx * r->right, sy * r->bottom);
    const double h = t / 2.0;
    // Each edge is hit only along its own length. In a rectangle from (0, 0) to (100, 100) with t
    // = 6, the point (-2, 0) hits the left edge, while (-2, -2) is beyond both spans and misses.
    const bool inY = s.top <= p.y && p.y <= s.bottom;
    const bool inX = s.left <= p.x && p.x <= s.right;
    return (std::fabs(p.x - s.left) < h && inY) || (std::fabs(p.x - s.right) < h && inY) ||
           (std::fabs(p.y - s.top) < h && inX) || (std::fabs(p.y - s.bottom) < h && inX);
}

bool CQNDShapeRectangle::IntersectsRect(const CQNRect& rect, const CQNRect& frame) const
{
    const Prop* r = R();
    if (!r)
        return false;
    const CQNPoint a = QNDMapUnitPoint({r->left, r->top}, frame);
    const CQNPoint b = QNDMapUnitPoint({r->right, r->bottom}, frame);
    // Compares areas, not outlines, so a rectangle lying wholly inside the shape also meets it.
    return BoxesMeet(a.x, a.y, b.x, b.y, rect);
}

int CQNDShapeRectangle::InsideCount(const CQNPoint& p, double sx, double sy) const
{
    const Prop* r = R();
    if (!r)
        return 0;
    // A point inside gives 1 rather than a count of edges, with the border included. The
    // comparisons need left <= right and top <= bottom, which the record keeps, and scales that
    // are not negative.
    return sx * r->left <= p.x && p.x <= sx * r->right && sy * r->top <= p.y && p.y <= sy * r->bottom ? 1 : 0;
}

CQNDShapeRectangle* CQNDShapeRectangle::SetRect(double x, double y, double width, double height)
{
    return SetRect(CQNRect(x, y, x + width, y + height));
}

CQNDShapeRectangle* CQNDShapeRectangle::SetRect(const CQNPoint& corner1, const CQNPoint& corner2)
{
    return SetRect(CQNRect(corner1, corner2));
}

CQNDShapeRectangle* CQNDShapeRectangle::SetRect(const CQNRect& rect)
{
    // The other SetRect forms and a load end up here. Rebuilding the rectangle from its four sides
    // is what puts the corners in order before they are stored.
    const CQNRect n(rect.left, rect.top, rect.right, rect.bottom);
    return Edit(this, [&](Prop& p) {
        p.left = n.left;
        p.top = n.top;
        p.right = n.right;
        p.bottom = n.bottom;
    });
}

CQNRect CQNDShapeRectangle::GetRect() const
{
    const Prop* r = R();
    return r ? CQNRect(r->left, r->top, r->right, r->bottom) : CQNRect();
}

// ---- ellipse ------------------------------------------------------------------------------

void CQNDShapeEllipse::Serialize(CQNArch& archive)
{
    CQNDObject::Serialize(archive);
    SerializeRecord<Prop>(*this, archive, [](Prop& p) {
        return std::array<double*, 4>{&p.x, &p.y, &p.width, &p.height};
    });
}

void CQNDShapeEllipse::AddToPath(ITMGraphics* graphics, double sx, double sy) const
{
    const Prop* r = R();
    if (!graphics || !r)
        return;
    graphics->AddEllipse(sx * r->x, sy * r->y, sx * r->width, sy * r->height);
}

CQNDShape* CQNDShapeEllipse::Clone()
{
    auto* copy = dynamic_cast<CQNDShapeEllipse*>(CreateKernelObject(GetClassID()));
    if (const Prop* r = R(); copy && r)
        copy->SetEllipse(r->x, r->y, r->width, r->height);
    return copy;
}

bool CQNDShapeEllipse::HitTest(const CQNPoint& p, double sx, double sy, double t) const
{
    const Prop* r = R();
    // The whole outline counts, so each angle is accepted; the arc passes its own angle test to
    // the same helper.
    return r && EllipseOutlineHit(p, r->x, r->y, r->width, r->height, sx, sy, t, [](double) { return true; });
}

bool CQNDShapeEllipse::IntersectsRect(const CQNRect& rect, const CQNRect& frame) const
{
    const Prop* r = R();
    if (!r)
        return false;
    // The test uses the ellipse's mapped box, not its curve. BoxesMeet sorts the corners, so a
    // negative width or height does no harm here.
    const CQNPoint a = QNDMapUnitPoint({r->x, r->y}, frame);
    const CQNPoint b = QNDMapUnitPoint({r->x + r->width, r->y + r->height}, frame);
    return BoxesMeet(a.x, a.y, b.x, b.y, rect);
}

int CQNDShapeEllipse::InsideCount(const CQNPoint& p, double sx, double sy) const
{
    const Prop* r = R();
    // A flat ellipse (or a collapsed frame) has no inside; the test would divide by zero.
    if (!r || r->width == 0.0 || r->height == 0.0 || sx == 0.0 || sy == 0.0)
        return 0;
    // The point is brought back to unit coordinates and then measured in radii from the centre.
    // Example: a 4 by 2 ellipse at (0, 0), scale 10, p = (30, 10): u = (3 - 2) / 2 = 0.5 and v =
    // 0, so 0.25 <= 1 and the point is inside. A negative size only flips the sign of u or v,
    // which squaring removes.
    const double u = (p.x / sx - (r->x + r->width / 2.0)) / (r->width / 2.0);
    const double v = (p.y / sy - (r->y + r->height / 2.0)) / (r->height / 2.0);
    return u * u + v * v <= 1.0 ? 1 : 0;
}

CQNPoint CQNDShapeEllipse::GetStartPoint() const { return R() ? CQNPoint(R()->x, R()->y) : CQNPoint(); }
CQNPoint CQNDShapeEllipse::GetEndPoint() const
{
    const Prop* r = R();
    return r ? CQNPoint(r->x + r->width, r->y + r->height) : CQNPoint();
}

CQNDShapeEllipse* CQNDShapeEllipse::SetEllipse(double x, double y, double width, double height)
{
    // Width and height are stored with their sign, unlike the sides of a rectangle or arc. An
    // ellipse set as (10, 10, -4, -4) still answers (10, 10) as its start point and (6, 6) as its
    // end point.
    return Edit(this, [&](Prop& p) {
        p.x = x;
        p.y = y;
        p.width = width;
        p.height = height;
    });
}

CQNRect CQNDShapeEllipse::GetBox() const
{
    const Prop* r = R();
    return r ? CQNRect(r->x, r->y, r->x + r->width, r->y + r->height) : CQNRect();
}

// ---- arc ----------------------------------------------------------------------------------

void CQNDShapeArc::Serialize(CQNArch& archive)
{
    CQNDObject::Serialize(archive);
    SerializeRecord<Prop>(*this, archive, [](Prop& p) {
        return std::array<double*, 6>{&p.left, &p.top, &p.right, &p.bottom, &p.start, &p.sweep};
    });
    // Storing the loaded values again through SetArc puts the box's corners in order, as for the
    // rectangle. The two angles pass through unchanged.
    if (archive.IsLoading() && !archive.IsFailed())
        SetArc(GetRect(), GetStartAngle(), GetSweepAngle());
}

void CQNDShapeArc::AddToPath(ITMGraphics* graphics, double sx, double sy) const
{
    const Prop* r = R();
    if (!graphics || !r)
        return;
    graphics->AddArc(sx * r->left, sy * r->top, sx * (r->right - r->left), sy * (r->bottom - r->top), r->start,
                     r->sweep);
}

CQNDShape* CQNDShapeArc::Clone()
{
    auto* copy = dynamic_cast<CQNDShapeArc*>(CreateKernelObject(GetClassID()));
    if (copy)
        copy->SetArc(GetRect(), GetStartAngle(), GetSweepAngle());
    return copy;
}

bool CQNDShapeArc::IsAngleOnArc(double angle) const
{
    // The angle is in radians and may lie any number of turns away, as atan2 and the mirrored
    // angle in InsideCount deliver it. Example: start 3 pi/2 and sweep pi with angle 0 give -3
    // pi/2, wrapped to pi/2, which is within the sweep; angle pi gives 3 pi/2, which is not.
    const Prop* r = R();
    if (!r || !std::isfinite(angle))
        return false;
    const double sweep = r->sweep;
    // From a full turn on each direction is covered, and the reduced distance below could no
    // longer tell.
    if (std::fabs(sweep) >= kTwoPi)
        return true;
    // Callers compute their angles through atan2, so an angle meant to be exactly an end of the
    // arc can miss it by rounding.
    constexpr double kSlack = 1e-9;
    // Distance from the start in the sweep's direction, reduced into [0, 2 pi).
    double d = sweep >= 0.0 ? angle - r->start : r->start - angle;
    d = std::fmod(d, kTwoPi);
    if (d < 0.0)
        d += kTwoPi;
    // Just below a whole turn is the start itself, seen from the other side.
    if (kTwoPi - d < kSlack)
        d = 0.0;
    return d <= std::fabs(sweep) + kSlack;
}

bool CQNDShapeArc::HitTest(const CQNPoint& p, double sx, double sy, double t) const
{
    const Prop* r = R();
    return r && EllipseOutlineHit(p, r->left, r->top, r->right - r->left, r->bottom - r->top, sx, sy, t,
                                  [this](double a) { return IsAngleOnArc(a); });
}

bool CQNDShapeArc::IntersectsRect(const CQNRect& rect, const CQNRect& frame) const
{
    const Prop* r = R();
    if (!r)
        return false;
    const CQNPoint tl = QNDMapUnitPoint({r->left, r->top}, frame);
    const CQNPoint br = QNDMapUnitPoint({r->right, r->bottom}, frame);
    const double cx = (tl.x + br.x) / 2.0;
    const double cy = (tl.y + br.y) / 2.0;
    // Half the mapped width and height. Dividing by them turns the ellipse into a circle of radius
    // 1 around the origin, so each rectangle edge needs only one square-root-like step.
    const double ax = (br.x - tl.x) / 2.0;
    const double ay = (br.y - tl.y) / 2.0;
    if (ax == 0.0 || ay == 0.0)
        return false; // a flat arc has no circle to normalise to
    // The rectangle in the unit circle's coordinates.
    double x0 = (rect.left - cx) / ax, x1 = (rect.right - cx) / ax;
    double y0 = (rect.top - cy) / ay, y1 = (rect.bottom - cy) / ay;
    // A frame that mirrors the shape makes ax or ay negative and reverses the edges; the range
    // tests below need them ascending.
    if (x0 > x1)
        std::swap(x0, x1);
    if (y0 > y1)
        std::swap(y0, y1);
    // Undoes the normalising before the angle is taken, because the arc's angles are true angles
    // in the mapped frame and not angles on the unit circle.
    auto onArc = [&](double u, double v) { return IsAngleOnArc(std::atan2(v * ay, u * ax)); };
    // Vertical edges: the circle's points at x are (x, +-sin(acos x)).
    for (double x : {x0, x1}) {
        // Such an edge passes the circle by, and acos would give no number for it.
        if (std::fabs(x) > 1.0)
            continue;
        // Example: centre x 50, ax 50 and a rectangle edge at 80 give x = 0.6 and s = 0.8. The
        // circle meets that edge's line at (0.6, 0.8) and (0.6, -0.8), and each counts only if it
        // lies between y0 and y1 and on the arc.
        const double s = std::sin(std::acos(x));
        for (double v : {s, -s})
            if (y0 <= v && v <= y1 && onArc(x, v))
                return true;
    }
    // Horizontal edges: the circle's points at y are (+-cos(asin y), y).
    for (double y : {y0, y1}) {
        if (std::fabs(y) > 1.0)
            continue;
        const double c = std::cos(std::asin(y));
        for (double u : {c, -c})
            if (x0 <= u && u <= x1 && onArc(u, y))
                return true;
    }
    return false;
}

int CQNDShapeArc::InsideCount(const CQNPoint& p, double sx, double sy) const
{
    const Prop* r = R();
    if (!r || sx == 0.0 || sy == 0.0)
        return 0;
    // The crossings are worked out in unit coordinates; the scale comes back in only for the
    // angle.
    const double X = p.x / sx;
    const double Y = p.y / sy;
    if ((Y < r->top && Y < r->bottom) || (Y > r->top && Y > r->bottom))
        return 0;
    const double height = r->bottom - r->top;
    if (height == 0.0)
        return 0; // a flat arc crosses no horizontal ray
    const double yy = Y - (r->top + r->bottom) / 2.0;
    // Half the width of the ellipse at the point's height. Example: in a box from (0, 0) to (10,
    // 10) at Y = 8, yy is 3 and w is sqrt(1 - 0.36) * 5 = 4, so the crossings are at x = 1 and x =
    // 9. The max keeps rounding at the very top or bottom from giving the square root a negative
    // number.
    const double w = std::sqrt(std::max(0.0, 1.0 - Sq(2.0 * yy / height))) * (r->right - r->left) / 2.0;
    // The right crossing's direction as a true angle in view units.
    const double theta = std::atan2(yy * sy, w * sx);
    const double cx = (r->left + r->right) / 2.0;
    int count = 0;
    if (w + cx <= X && IsAngleOnArc(theta))
        ++count;
    // The left crossing mirrors the right one about the vertical axis, hence pi - theta. Each of
    // the two counts on its own, so an arc can add 0, 1 or 2.
    if (IsAngleOnArc(std::numbers::pi - theta) && X >= cx - w)
        ++count;
    return count;
}

CQNDShapeArc* CQNDShapeArc::SetArc(double x, double y, double width, double height, double start, double sweep)
{
    return SetArc(CQNRect(x, y, x + width, y + height), start, sweep);
}

CQNDShapeArc* CQNDShapeArc::SetArc(const CQNRect& rect, double start, double sweep)
{
    const CQNRect n(rect.left, rect.top, rect.right, rect.bottom);
    return Edit(this, [&](Prop& p) {
        p.left = n.left;
        p.top = n.top;
        p.right = n.right;
        p.bottom = n.bottom;
        p.start = start;
        p.sweep = sweep;
    });
}

CQNRect CQNDShapeArc::GetRect() const
{
    const Prop* r = R();
    return r ? CQNRect(r->left, r->top, r->right, r->bottom) : CQNRect();
}
double CQNDShapeArc::GetStartAngle() const { return R() ? R()->start : 0.0; }
double CQNDShapeArc::GetSweepAngle() const { return R() ? R()->sweep : 0.0; }

// ---- Bezier -------------------------------------------------------------------------------

void CQNDShapeBezier::Serialize(CQNArch& archive)
{
    CQNDObject::Serialize(archive);
    SerializeRecord<Prop>(*this, archive, [](Prop& p) {
        return std::array<double*, 8>{&p.start.x,    &p.start.y,    &p.control1.x, &p.control1.y,
                                              &p.control2.x, &p.control2.y, &p.end.x,      &p.end.y};
    });
}

void CQNDShapeBezier::AddToPath(ITMGraphics* graphics, double sx, double sy) const
{
    const Prop* r = R();
    if (!graphics || !r)
        return;
    graphics->AddBezier(sx * r->start.x, sy * r->start.y, sx * r->control1.x, sy * r->control1.y,
                        sx * r->control2.x, sy * r->control2.y, sx * r->end.x, sy * r->end.y);
}

CQNDShape* CQNDShapeBezier::Clone()
{
    auto* copy = dynamic_cast<CQNDShapeBezier*>(CreateKernelObject(GetClassID()));
    if (const Prop* r = R(); copy && r)
        copy->SetBezier(r->start, r->control1, r->control2, r->end);
    return copy;
}

bool CQNDShapeBezier::HitTest(const CQNPoint& p, double sx, double sy, double t) const
{
    const Prop* r = R();
    if (!r)
        return false;
    const Curve c{{{sx * r->start.x, sy * r->start.y},
                   {sx * r->control1.x, sy * r->control1.y},
                   {sx * r->control2.x, sy * r->control2.y},
                   {sx * r->end.x, sy * r->end.y}}};
    const double reach = t * t / 4.0;
    CQNPoint last = c.p[0];
    // The walk below begins one step in, so the start point is tested separately.
    if (Sq(p.x - last.x) + Sq(p.y - last.y) <= reach)
        return true;
    double lastS = 0.0;
    // The step only ever shrinks: once halved for a fast stretch, it stays fine for the rest of
    // the curve. Example: a straight curve running evenly over 1000 units moves 10 units per 0.01,
    // so the step is halved four times to 0.000625, or 0.625 units per sample.
    double step = 0.01;
    double s = step;
    while (s <= 1.0) {
        const CQNPoint q = c.At(s);
        // Samples stay within 1 unit of each other; a step too small to matter is taken as is,
        // so huge coordinates cannot stall the walk.
        if ((std::fabs(q.x - last.x) > 1.0 || std::fabs(q.y - last.y) > 1.0) && step > 1e-12) {
            step /= 2.0;
            // Tries again from the last accepted sample, not from the one that was too far away.
            s = lastS + step;
            continue;
        }
        if (Sq(p.x - q.x) + Sq(p.y - q.y) <= reach)
            return true;
        last = q;
        lastS = s;
        s += step;
    }
    return false;
}

bool CQNDShapeBezier::IntersectsRect(const CQNRect& rect, const CQNRect& frame) const
{
    const Prop* r = R();
    if (!r)
        return false;
    const Curve mapped{{QNDMapUnitPoint(r->start, frame), QNDMapUnitPoint(r->control1, frame),
                        QNDMapUnitPoint(r->control2, frame), QNDMapUnitPoint(r->end, frame)}};
    // A curve that crosses no edge lies either wholly inside or wholly outside, and its ends tell
    // which. The edge tests that follow cannot see a curve lying wholly inside.
    if (rect.PtInRect(mapped.p[0].x, mapped.p[0].y) || rect.PtInRect(mapped.p[3].x, mapped.p[3].y))
        return true;
    const CQNPoint corners[4] = {{rect.left, rect.top}, {rect.right, rect.top}, {rect.right, rect.bottom},
                                 {rect.left, rect.bottom}};
    for (int e = 0; e < 4; ++e) {
        const CQNPoint a = corners[e];
        const CQNPoint b = corners[(e + 1) % 4];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        // A rectangle without width or height has edges of no length; scaling by them would divide
        // by zero.
        if (len == 0.0)
            continue;
        // Carries the edge onto the unit segment (0, 0)-(1, 0).
        const double phi = std::atan2(b.y - a.y, b.x - a.x);
        // Together with the shift and scaling below, this turns the edge onto the x axis. Example:
        // for the edge (10, 0)-(10, 20) the point (10, 5) becomes (0, 0.25) and, turned by -90
        // degrees, (0.25, 0): a quarter of the way along the edge.
        const double c = std::cos(-phi);
        const double n = std::sin(-phi);
        Curve carried;
        for (int i = 0; i < 4; ++i) {
            const double x = (mapped.p[i].x - a.x) / len;
            const double y = (mapped.p[i].y - a.y) / len;
            carried.p[i] = {x * c - y * n, x * n + y * c};
        }
        bool meets = false;
        // On the carried edge, meeting it means passing y = 0 with x from 0 to 1. The tolerance is
        // therefore a fraction of the edge's length, not a view unit.
        ForEachCrossing(carried, 0.0, 1e-6, [&](double x) { meets = meets || (0.0 <= x && x <= 1.0); });
        if (meets)
            return true;
    }
    return false;
}

int CQNDShapeBezier::InsideCount(const CQNPoint& p, double sx, double sy) const
{
    const Prop* r = R();
    if (!r)
        return 0;
    const Curve c{{{sx * r->start.x, sy * r->start.y},
                   {sx * r->control1.x, sy * r->control1.y},
                   {sx * r->control2.x, sy * r->control2.y},
                   {sx * r->end.x, sy * r->end.y}}};
    int count = 0;
    // Here the level is the point's own height and the curve is in view units, so a crossing's x
    // is settled to within 1 unit before it is compared with the point.
    ForEachCrossing(c, p.y, 1.0, [&](double x) { count += x <= p.x ? 1 : 0; });
    return count;
}

void CQNDShapeBezier::ExtendBounds(CQNRect& bounds, const CQNRect& frame) const
{
    const Prop* r = R();
    if (!r)
        return;
    const Curve c{{QNDMapUnitPoint(r->start, frame), QNDMapUnitPoint(r->control1, frame),
                   QNDMapUnitPoint(r->control2, frame), QNDMapUnitPoint(r->end, frame)}};
    // Samples 21 points on the curve, both ends included, and grows the bounds the caller already
    // has. Control points are not used, as they can lie well outside: with y values 0, 1, 1, 0 the
    // curve reaches only 0.75, at sample 10.
    for (int i = 0; i <= 20; ++i)
        QNDGrowRect(bounds, c.At(i * 0.05));
}

CQNPoint CQNDShapeBezier::GetStartPoint() const { return R() ? R()->start : CQNPoint(); }
CQNPoint CQNDShapeBezier::GetEndPoint() const { return R() ? R()->end : CQNPoint(); }
CQNPoint CQNDShapeBezier::GetControlPoint1() const { return R() ? R()->control1 : CQNPoint(); }
CQNPoint CQNDShapeBezier::GetControlPoint2() const { return R() ? R()->control2 : CQNPoint(); }
void CQNDShapeBezier::SetStartPoint(const CQNPoint& point)
{
    Edit(this, [&](Prop& p) { ReadPoint(point, p.start); });
}
void CQNDShapeBezier::SetEndPoint(const CQNPoint& point)
{
    Edit(this, [&](Prop& p) { ReadPoint(point, p.end); });
}
void CQNDShapeBezier::SetControlPoint1(const CQNPoint& point)
{
    Edit(this, [&](Prop& p) { ReadPoint(point, p.control1); });
}
void CQNDShapeBezier::SetControlPoint2(const CQNPoint& point)
{
    Edit(this, [&](Prop& p) { ReadPoint(point, p.control2); });
}

CQNDShapeBezier* CQNDShapeBezier::SetBezier(const CQNPoint& start, const CQNPoint& control1,
                                            const CQNPoint& control2, const CQNPoint& end)
{
    // Sets the four points in one edit, where the single setters above would open an update for
    // each.
    return Edit(this, [&](Prop& p) {
        p.start = start;
        p.control1 = control1;
        p.control2 = control2;
        p.end = end;
    });
}
