/*
 * Keeps, edits, paints and hit-tests one outline made of separate shape objects. Reads go through
 * R(); changes take the state from GetStateT, and the editing calls do so inside an update
 * bracket. Loading has two stages: Serialize reads the references, then ResolveRefs drops those
 * that lead to no shape. The stored start and end points decide whether AddShape or Close needs a
 * joining line, while Paint takes its arrowhead points from the shapes themselves. HitTest and
 * IntersectsRect share InsideCount, whose parity tells inside from outside.
 */
#include "drawing/shapes/QNDShapeFigure.h"

#include "graphics/TMBrush.h"
#include "graphics/TMGraphics.h"
#include "graphics/TMPen.h"
#include "drawing/shapes/QNDFigureTable.h"

#include <algorithm>
#include <cmath>

namespace {

// The direction from a toward b in whole degrees, truncated toward zero.
int DirectionDegrees(const CQNPoint& a, const CQNPoint& b)
{
    // The last factor is 1/pi, so radians become degrees. From (0, 0) toward (10, -5) the angle is
    // -26.57, and the cast makes it -26.
    const double degrees = std::atan2(b.y - a.y, b.x - a.x) * 180.0 * 0.3183098861837907;
    return static_cast<int>(degrees);
}

} // namespace

void CQNDShapeFigure::Serialize(CQNArch& archive)
{
    CQNDObject::Serialize(archive);
    if (archive.IsStoring()) {
        const Prop* r = R();
        if (!r)
            return;
        // The reading branch below takes the fields in this same order. A change on one side needs
        // its match on the other, or every later field is read from the wrong place.
        archive.WriteBool(r->closed);
        archive.WriteDouble(r->start.x);
        archive.WriteDouble(r->start.y);
        archive.WriteDouble(r->end.x);
        archive.WriteDouble(r->end.y);
        archive.WriteUInt(static_cast<std::uint32_t>(r->shapes.size()));
        for (const auto& ref : r->shapes)
            WriteRef(archive, ref);
        return;
    }
    Prop* p = GetStateT<Prop>();
    if (!p)
        return;
    archive.ReadBool(p->closed);
    // A NaN or infinite coordinate fails the whole archive, because it would spread into every
    // later calculation with these points.
    for (double* v : {&p->start.x, &p->start.y, &p->end.x, &p->end.y}) {
        archive.ReadDouble(*v);
        if (!archive.IsFailed() && !std::isfinite(*v))
            archive.SetFailure(EQNArchFailure::BadValue);
    }
    // Clearing comes before the early return, so a failed load leaves none of the shapes held
    // before.
    p->shapes.clear();
    std::uint32_t count = 0;
    if (archive.IsFailed() || !archive.ReadCount(count, 4))
        return;
    // The failure test in the condition ends the loop early, so a broken archive does not run it
    // up to count.
    for (std::uint32_t i = 0; i < count && !archive.IsFailed(); ++i) {
        CQNObjectRefT<CQNDShape> ref;
        ReadRef(archive, ref);
        p->shapes.push_back(ref);
    }
}

void CQNDShapeFigure::ResolveRefs()
{
    CQNDObject::ResolveRefs();
    Prop* p = GetStateT<Prop>();
    if (!p)
        return;
    // A null shape would reach every painting and hit test.
    CQNCowList<CQNObjectRefT<CQNDShape>> shapes;
    // Resolved references go into a new list in their old order, which keeps the outline order.
    // The start, the end and the closed flag stay as loaded even when a shape drops out.
    for (auto ref : p->shapes)
        if (ResolveRef(ref))
            shapes.push_back(ref);
    p->shapes = std::move(shapes);
}

void CQNDShapeFigure::CollectRefs(std::vector<CQNDObject*>& refs) const
{
    CQNDObject::CollectRefs(refs);
    if (const Prop* r = R())
        for (const auto& ref : r->shapes)
            if (ref.Get())
                refs.push_back(ref.Get());
}

void CQNDShapeFigure::OnDelete()
{
    // While IsSweeping() holds, the references are not followed at all and only the base class
    // does its part.
    if (!IsSweeping()) {
        if (const Prop* r = R()) {
            // The loop runs over a copy, so it does not depend on the figure's state while
            // MarkDeleted works on other objects. Shapes already deleted are skipped.
            const auto shapes = r->shapes;
            for (const auto& ref : shapes)
                if (ref.Get() && !ref.Get()->IsDeleted())
                    ref.Get()->MarkDeleted();
        }
    }
    CQNDObject::OnDelete();
}

CQNDShapeFigure* CQNDShapeFigure::Clone()
{
    const Prop* r = R();
    // The new object comes from this object's own class id, not from a fixed class record. The
    // result is null if creation fails, and a figure without state returns the new object
    // unfilled.
    auto* copy = dynamic_cast<CQNDShapeFigure*>(CreateKernelObject(GetClassID()));
    if (!copy || !r)
        return copy;
    CQNUpdateBracket<CQNDObject> update(*copy);
    const auto shapes = r->shapes;
    CQNCowList<CQNObjectRefT<CQNDShape>> clones;
    // Null references and failed clones are left out, so the copy can hold fewer shapes than the
    // original, in the same relative order.
    for (const auto& ref : shapes)
        if (ref.Get())
            if (CQNDShape* clone = ref.Get()->Clone())
                clones.push_back(MakeObjectRef(clone));
    if (Prop* p = copy->GetStateT<Prop>()) {
        p->start = r->start;
        p->end = r->end;
        p->closed = r->closed;
        p->shapes = std::move(clones);
    }
    return copy;
}

void CQNDShapeFigure::AddShape(CQNDShape* shape, const CQNPoint& start, const CQNPoint& end)
{
    const Prop* r = R();
    if (!shape || !r)
        return;
    CQNUpdateBracket<CQNDObject> update(*this);
    // The first shape gives the figure its start. A later one must begin where the figure ends or
    // it gets a bridge: a figure ending at (1, 0) that receives a shape from (1, 1) to (0, 1)
    // first gains the line (1, 0) to (1, 1), then the shape, and ends at (0, 1).
    if (r->shapes.empty()) {
        if (Prop* p = GetStateT<Prop>())
            p->start = start;
    } else if (!IsEqualDoublePair(r->end, start)) {
        // Keeps the outline connected: a line from where the figure ends to the new start.
        auto* bridge = dynamic_cast<CQNDShapeLine*>(CreateKernelObject(&QN_CLASS_RECORD(CQNDShapeLine)));
        if (bridge) {
            const CQNPoint from = r->end;
            bridge->SetLine(from, start);
            if (Prop* p = GetStateT<Prop>())
                p->shapes.push_back(MakeObjectRef<CQNDShape>(bridge));
        }
    }
    if (Prop* p = GetStateT<Prop>()) {
        p->end = end;
        p->shapes.push_back(MakeObjectRef(shape));
    }
}

void CQNDShapeFigure::InsertShape(CQNDShape* shape, const CQNPoint& start, const CQNPoint& end, unsigned position)
{
    const Prop* r = R();
    if (!shape || !r)
        return;
    CQNUpdateBracket<CQNDObject> update(*this);
    Prop* p = GetStateT<Prop>();
    if (!p)
        return;
    const std::size_t count = p->shapes.size();
    // Clamping makes any large position an append: with 3 shapes, position 7 becomes 3 and
    // replaces the end point. Position 1 changes neither end point, and in an empty figure
    // position 0 is both first and last, so both are set.
    const std::size_t at = std::min<std::size_t>(position, count);
    if (at == 0)
        p->start = start;
    if (at == count)
        p->end = end;
    p->shapes.insert(at, MakeObjectRef(shape));
}

unsigned CQNDShapeFigure::GetShapeCount() const
{
    const Prop* r = R();
    return r ? static_cast<unsigned>(r->shapes.size()) : 0u;
}

CQNObjectRefT<CQNDShape> CQNDShapeFigure::GetShape(unsigned index) const
{
    const Prop* r = R();
    if (!r || index >= r->shapes.size())
        return {};
    return r->shapes[index];
}

void CQNDShapeFigure::Close(bool addClosingLine)
{
    const Prop* r = R();
    if (!r || r->closed)
        return;
    CQNUpdateBracket<CQNDObject> update(*this);
    // The points are copied before the state is opened for writing. A figure from (0, 0) to (0, 1)
    // gains the line (0, 1) to (0, 0); one that already ends at its start only gets the flag.
    const CQNPoint start = r->start;
    const CQNPoint end = r->end;
    if (Prop* p = GetStateT<Prop>())
        p->closed = true;
    if (!addClosingLine || IsEqualDoublePair(start, end))
        return;
    if (auto* line = dynamic_cast<CQNDShapeLine*>(CreateKernelObject(&QN_CLASS_RECORD(CQNDShapeLine)))) {
        line->SetLine(end, start);
        if (Prop* p = GetStateT<Prop>())
            p->shapes.push_back(MakeObjectRef<CQNDShape>(line));
    }
}

void CQNDShapeFigure::Paint(ITMGraphics& g, double w, double h, const CTMPen& penIn, const CTMBrush& brushIn,
                            int startKind, int endKind) const
{
    const Prop* r = R();
    if (!r || r->shapes.empty())
        return;
    const CTMPen pen = penIn;
    const CTMBrush brush = brushIn;
    g.BeginPath();
    for (const auto& ref : r->shapes)
        if (ref.Get())
            ref.Get()->AddToPath(&g, w, h);
    g.StartFigure(r->closed);
    if (r->closed) {
        if (pen.GetWidth() > 0.0)
            g.FillAndStrokePath(pen, brush);
        else
            g.FillPath(brush);
        return;
    }
    g.StrokePath(pen);
    if (startKind == 0 && endKind == 0)
        return;
    // A negative size is put in order here: a width of -100 gives a box from -100 to 0.
    const CQNRect box(std::min(0.0, w), std::min(0.0, h), std::max(0.0, w), std::max(0.0, h));
    const CQNDShape* first = r->shapes.front().Get();
    const CQNDShape* last = r->shapes.back().Get();
    auto map = [&](const CQNPoint& u) { return QNDMapUnitPoint(u, box); };
    int startAngle = 0;
    int endAngle = 0;
    CQNPoint startPoint;
    CQNPoint endPoint;
    // Each arrowhead angle looks from the end point into the outline, toward the nearest control
    // point of a curve or the far end of a line. Other shapes keep angle 0. Angles are taken after
    // mapping, since stretching turns directions: the unit diagonal in a 200 x 100 drawing runs at
    // 26 degrees, not 45.
    if (first) {
        startPoint = map(first->GetStartPoint());
        if (auto* bezier = dynamic_cast<const CQNDShapeBezier*>(first))
            startAngle = DirectionDegrees(startPoint, map(bezier->GetControlPoint1()));
        else if (dynamic_cast<const CQNDShapeLine*>(first))
            startAngle = DirectionDegrees(startPoint, map(first->GetEndPoint()));
    }
    if (last) {
        endPoint = map(last->GetEndPoint());
        if (auto* bezier = dynamic_cast<const CQNDShapeBezier*>(last))
            endAngle = DirectionDegrees(endPoint, map(bezier->GetControlPoint2()));
        else if (dynamic_cast<const CQNDShapeLine*>(last))
            endAngle = DirectionDegrees(endPoint, map(last->GetStartPoint()));
    }
    DrawPredefinedFigure(&g, startPoint.x, startPoint.y, startKind, startAngle, pen.GetColor(), pen);
    DrawPredefinedFigure(&g, endPoint.x, endPoint.y, endKind, endAngle, pen.GetColor(), pen);
}

int CQNDShapeFigure::InsideCount(const CQNPoint& point, double sx, double sy) const
{
    // Adds up the counts of the single shapes. Callers look only at whether the sum is odd, so it
    // has to cover the whole outline.
    const Prop* r = R();
    int sum = 0;
    if (r)
        for (const auto& ref : r->shapes)
            if (ref.Get())
                sum += ref.Get()->InsideCount(point, sx, sy);
    return sum;
}

bool CQNDShapeFigure::HitTest(const CQNPoint& point, double sx, double sy, double tolerance) const
{
    const Prop* r = R();
    if (!r || r->shapes.empty())
        return false;
    if (r->closed && InsideCount(point, sx, sy) % 2 == 1)
        return true;
    for (const auto& ref : r->shapes)
        if (ref.Get() && ref.Get()->HitTest(point, sx, sy, tolerance))
            return true;
    return false;
}

bool CQNDShapeFigure::IntersectsRect(const CQNRect& rect, const CQNRect& frame) const
{
    const Prop* r = R();
    if (!r)
        return false;
    for (const auto& ref : r->shapes)
        if (ref.Get() && ref.Get()->IntersectsRect(rect, frame))
            return true;
    // A rectangle wholly inside a closed figure meets none of its shapes.
    if (r->closed) {
        // InsideCount expects a point relative to the frame: a left edge at 130 in a frame
        // starting at 100 becomes 30. One corner is enough, because a rectangle that touches no
        // outline lies entirely on one side of it.
        const CQNPoint corner{rect.left - frame.left, rect.top - frame.top};
        if (InsideCount(corner, frame.Width(), frame.Height()) % 2 == 1)
            return true;
    }
    return false;
}

// A figure without state answers with a default point here and below, and counts as open.
CQNPoint CQNDShapeFigure::GetStartPoint() const { return R() ? R()->start : CQNPoint(); }
CQNPoint CQNDShapeFigure::GetEndPoint() const { return R() ? R()->end : CQNPoint(); }
bool CQNDShapeFigure::IsClosed() const { return R() && R()->closed; }
