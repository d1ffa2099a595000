/*
 * Keeps a list of figures in the drawing's snapshot record and grows, edits, hit-tests and paints
 * it. An append or insert returns at once on a deleted drawing; otherwise it opens an update
 * bracket, gets its figure from LastFigure or FigureAt, creates a shape through the kernel, hands
 * it to the figure and invalidates. Closed shapes get a figure to themselves and leave an empty
 * one behind for the next append. FitFrameToFigures changes the frame and the points together, so
 * lines and curves stay where they are in the view. UpdateOverhang has to be called after points
 * or frame change, because the edits here do not call it themselves.
 */
#include "drawing/shapes/QNDShapeDrawing.h"

#include "graphics/TMBrush.h"
#include "graphics/TMGraphics.h"
#include "graphics/TMPen.h"
#include "drawing/kernel/QNDDrawManager.h"
#include "drawing/kernel/QNDDrawView.h"
#include "drawing/kernel/QNDStyleManager.h"
#include "drawing/shapes/QNDShapeToolStates.h"
#include "framework/QNView.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kShadowBase = 0.785398163375; // the shadow's direction at angle 0
constexpr std::uint32_t kAllHandles = 255;

// The tool states join every state manager from the start: this translation unit is linked
// wherever shape drawings can be made.
[[maybe_unused]] const bool kToolStatesRegistered = (QNDRegisterShapeToolStates(), true);

double Distance(const CQNPoint& a, const CQNPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Calls f(point) for the editable points of lines and curves: start and end, and for a
// Bezier both control points first. Points are in unit coordinates.
template <class F>
void ForEachEditablePoint(const CQNDShape* shape, F f)
{
    // A null shape fails both casts and is passed over, so callers need no null test of their own.
    if (auto* bezier = dynamic_cast<const CQNDShapeBezier*>(shape)) {
        f(bezier->GetControlPoint1());
        f(bezier->GetControlPoint2());
        f(bezier->GetStartPoint());
        f(bezier->GetEndPoint());
    } else if (dynamic_cast<const CQNDShapeLine*>(shape)) {
        f(shape->GetStartPoint());
        f(shape->GetEndPoint());
    }
}

// Calls f(shape) for every shape of every figure, in figure and shape order.
template <class Figures, class F>
void ForEachShape(const Figures& figures, F f)
{
    // Empty figure references are skipped, but a shape pointer is handed on as it is, so f must
    // cope with null; the callers do so by dynamic_cast. The shape count is read once per figure,
    // so f must not add or remove shapes.
    for (const auto& figure : figures) {
        if (!figure.Get())
            continue;
        for (unsigned i = 0, n = figure.Get()->GetShapeCount(); i < n; ++i)
            f(figure.Get()->GetShape(i).Get());
    }
}

// The box around points in the figures' unit coordinates, mapped into a frame; it starts as
// the frame and is replaced by the first point added.
struct UnitExtent {
    // Held by reference: the frame must outlive this object, which is why callers keep it in a
    // local of its own.
    const CQNRect& frame;
    CQNRect box = frame;
    bool any = false;

    void Add(const CQNPoint& u)
    {
        const CQNPoint p = QNDMapUnitPoint(u, frame);
        // The first point replaces the box instead of growing it. Growing from the frame could
        // give a larger box but not a smaller one, and FitFrameToFigures could then not shrink a
        // drawing.
        if (!any) {
            box.left = box.right = p.x;
            box.top = box.bottom = p.y;
            any = true;
        } else {
            QNDGrowRect(box, p);
        }
    }
};

// Alpha, red, green and blue of a colour as a colour that carries its alpha when drawn.
TM_COLOR WithOwnAlpha(const TM_COLOR& c, bool liveCopy)
{
    // A live copy gets alpha 128 of 255 whatever the style says, so it shows about half
    // transparent; a colour with alpha 40 even becomes denser.
    return TM_COLOR::FromArgb(2, liveCopy ? 128 : c.Alpha(), c.Red(), c.Green(), c.Blue());
}

} // namespace

// ---- lifecycle and stored form -------------------------------------------------------------

void CQNDShapeDrawing::Init()
{
    CQNDDrawing::Init();
    // Set before the load check, because the overhang is not in the file and a loaded drawing
    // needs its starting value too.
    m_overhang = 0.0;
    // A drawing read from a file takes its figures and handles from there; made here they
    // would be objects nothing refers to, written again with every save.
    if (IsKernelLoading())
        return;
    ResetFigures();
    ShowHandles(kAllHandles);
}

void CQNDShapeDrawing::Serialize(CQNArch& archive)
{
    if (IsLiveCopy())
        return;
    CQNDDrawing::Serialize(archive);
    if (archive.IsStoring()) {
        const Prop* r = ReadS();
        // The count goes first because loading reads it to know how many references follow;
        // without a record a 0 is still written, so the stream keeps its layout.
        archive.WriteUInt(r ? static_cast<std::uint32_t>(r->figures.size()) : 0u);
        if (r)
            for (const auto& ref : r->figures)
                WriteRef(archive, ref);
        return;
    }
    Prop* p = WriteS();
    if (!p || archive.IsFailed())
        return;
    // Cleared before the count is read, so a failed count leaves an empty list and not the figures
    // from before the load.
    p->figures.clear();
    std::uint32_t count = 0;
    if (!archive.ReadCount(count, 4))
        return;
    // The failure test runs before each reference, so a cut-off archive with a large count ends
    // the loop early. References that lead nowhere are dropped later by ResolveRefs.
    for (std::uint32_t i = 0; i < count && !archive.IsFailed(); ++i) {
        CQNObjectRefT<CQNDShapeFigure> ref;
        ReadRef(archive, ref);
        p->figures.push_back(ref);
    }
}

void CQNDShapeDrawing::ResolveRefs()
{
    CQNDDrawing::ResolveRefs();
    Prop* p = WriteS();
    if (!p)
        return;
    // Builds a new list from the references that resolve. Figure indices can shift by this: of
    // stored figures 0, 1 and 2, the last becomes index 1 when the middle one does not resolve.
    CQNCowList<CQNObjectRefT<CQNDShapeFigure>> figures;
    for (auto ref : p->figures)
        if (ResolveRef(ref))
            figures.push_back(ref);
    p->figures = std::move(figures);
}

void CQNDShapeDrawing::CollectRefs(std::vector<CQNDObject*>& refs) const
{
    CQNDDrawing::CollectRefs(refs);
    if (const Prop* r = ReadS())
        for (const auto& ref : r->figures)
            if (ref.Get())
                refs.push_back(ref.Get());
}

void CQNDShapeDrawing::OnDelete()
{
    // During a sweep the figures are left alone and just the base class does its part.
    if (!IsSweeping()) {
        CQNUpdateBracket<CQNDObject> update(*this);
        if (const Prop* r = ReadS()) {
            // A copy of the list keeps the loop on the same references whatever MarkDeleted
            // changes in the drawing's record.
            const auto figures = r->figures;
            for (const auto& ref : figures)
                if (ref.Get() && !ref.Get()->IsDeleted())
                    ref.Get()->MarkDeleted();
        }
    }
    CQNDDrawing::OnDelete();
}

// ---- figures -------------------------------------------------------------------------------

CQNDShapeFigure* CQNDShapeDrawing::MakeFigure()
{
    // Gives null when the kernel returns no object or one of another class; NewFigure checks for
    // it before touching the list.
    return dynamic_cast<CQNDShapeFigure*>(CreateKernelObject(&QN_CLASS_RECORD(CQNDShapeFigure)));
}

template <class T>
T* CQNDShapeDrawing::MakeShape()
{
    // The new shape belongs to no figure yet; the caller has to set its geometry and add it to
    // one.
    return dynamic_cast<T*>(CreateKernelObject(T::StaticClassID()));
}

CQNObjectRefT<CQNDShapeFigure> CQNDShapeDrawing::NewFigure()
{
    if (IsDeleted())
        return {};
    CQNUpdateBracket<CQNDObject> update(*this);
    // Created before the list is written, so a failed creation leaves the list as it was and
    // returns a null reference.
    CQNDShapeFigure* figure = MakeFigure();
    if (!figure)
        return {};
    if (Prop* p = WriteS())
        p->figures.push_back(MakeObjectRef(figure));
    return MakeObjectRef(figure);
}

// Deletes the figures with the drawing's list of them; the caller holds the update.
void CQNDShapeDrawing::DropFigures()
{
    if (const Prop* r = ReadS()) {
        const auto figures = r->figures;
        for (const auto& ref : figures)
            if (ref.Get() && !ref.Get()->IsDeleted())
                ref.Get()->MarkDeleted();
    }
    // Cleared after the figures are marked, since the list is the way to reach them. The drawing
    // then has no figure until the caller adds one.
    if (Prop* p = WriteS())
        p->figures.clear();
}

void CQNDShapeDrawing::ResetFigures()
{
    if (IsDeleted())
        return;
    CQNUpdateBracket<CQNDObject> update(*this);
    // Dropping comes first: after NewFigure it would delete the fresh figure as well.
    DropFigures();
    NewFigure();
    Invalidate();
}

unsigned CQNDShapeDrawing::GetFigureCount() const
{
    // The empty figure kept for appending counts too: a new drawing reports 1, and 2 after its
    // first rectangle.
    const Prop* r = ReadS();
    return r ? static_cast<unsigned>(r->figures.size()) : 0u;
}

CQNObjectRefT<CQNDShapeFigure> CQNDShapeDrawing::GetFigure(unsigned index) const
{
    // An index out of range gives a null reference here, while FigureAt takes the same index as
    // the last figure.
    const Prop* r = ReadS();
    if (!r || index >= r->figures.size())
        return {};
    return r->figures[index];
}

CQNDShapeFigure* CQNDShapeDrawing::LastFigure()
{
    // Can return null, when the record cannot be read, the last reference is empty or a new figure
    // cannot be made, so callers test the result.
    const Prop* r = ReadS();
    if (!r)
        return nullptr;
    if (!r->figures.empty())
        return r->figures.back().Get();
    // A damaged file may leave no figure at all: appends still need one.
    return NewFigure().Get();
}

CQNDShapeFigure* CQNDShapeDrawing::FigureAt(unsigned index)
{
    const Prop* r = ReadS();
    // After a closed shape the last figure is the empty one behind it. An index past the end
    // therefore reaches that empty figure, not the rectangle or ellipse just added.
    if (!r || r->figures.empty() || index >= r->figures.size())
        return LastFigure();
    return r->figures[index].Get();
}

void CQNDShapeDrawing::StartNewFigure(bool closeLast)
{
    if (IsDeleted())
        return;
    CQNUpdateBracket<CQNDObject> update(*this);
    // The old figure is closed before the new one is added, because LastFigure would otherwise
    // return the new, empty one.
    if (closeLast)
        if (CQNDShapeFigure* last = LastFigure())
            last->Close(true);
    NewFigure();
    Invalidate();
}

void CQNDShapeDrawing::AppendLine(double x1, double y1, double x2, double y2)
{
    AppendLine(CQNPoint(x1, y1), CQNPoint(x2, y2));
}

void CQNDShapeDrawing::AppendLine(const CQNPoint& start, const CQNPoint& end)
{
    if (IsDeleted())
        return;
    // Opened before LastFigure, which may itself add a figure to a damaged drawing; that figure,
    // the line and the repaint then fall under one update.
    CQNUpdateBracket<CQNDObject> update(*this);
    CQNDShapeFigure* figure = LastFigure();
    auto* line = MakeShape<CQNDShapeLine>();
    if (!figure || !line)
        return;
    line->SetLine(start, end);
    figure->AddShape(line, start, end);
    Invalidate();
}

namespace {

// A closed one-shape figure of its own, followed by a fresh empty figure.
template <class Drawing, class Figure>
void AppendClosed(Drawing& drawing, Figure* (Drawing::*last)(), CQNDShape* shape, const CQNPoint& anchor)
{
    // LastFigure is private to the drawing, so the calling member passes it in as a member
    // pointer; this free function could not name it itself.
    Figure* figure = (drawing.*last)();
    if (!figure || !shape)
        return;
    // An empty last figure is used as it is. Starting from one empty figure, a first rectangle
    // gives rectangle, empty; a second gives rectangle, rectangle, empty. If the last figure
    // already holds a line, it stays open and the rectangle goes into a new figure after it.
    if (figure->GetShapeCount() > 0) {
        drawing.NewFigure();
        figure = (drawing.*last)();
        if (!figure)
            return;
    }
    // The anchor is both start and end point, as a closed outline ends where it began.
    figure->AddShape(shape, anchor, anchor);
    figure->Close(true);
    // Without this a following AppendLine would add its line to the figure just closed.
    drawing.NewFigure();
}

} // namespace

void CQNDShapeDrawing::AppendRectangle(double x, double y, double width, double height)
{
    AppendRectangleFrom(CQNRect(x, y, x + width, y + height), CQNPoint(x, y));
}

void CQNDShapeDrawing::AppendRectangle(const CQNPoint& corner1, const CQNPoint& corner2)
{
    // The first corner stays the anchor even when it is the right or bottom one: from (10, 10) to
    // (0, 0) the figure starts at (10, 10).
    AppendRectangleFrom(CQNRect(corner1, corner2), corner1);
}

void CQNDShapeDrawing::AppendRectangle(const CQNRect& rect)
{
    const CQNRect n(rect.left, rect.top, rect.right, rect.bottom);
    AppendRectangleFrom(n, n.TopLeft());
}

// The closed rectangle figure starts at anchor, the corner the caller gave first.
void CQNDShapeDrawing::AppendRectangleFrom(const CQNRect& rect, const CQNPoint& anchor)
{
    if (IsDeleted())
        return;
    CQNUpdateBracket<CQNDObject> update(*this);
    if (auto* shape = MakeShape<CQNDShapeRectangle>()) {
        shape->SetRect(rect);
        AppendClosed(*this, &CQNDShapeDrawing::LastFigure, shape, anchor);
    }
    Invalidate();
}

void CQNDShapeDrawing::AppendEllipse(double x, double y, double width, double height)
{
    if (IsDeleted())
        return;
    CQNUpdateBracket<CQNDObject> update(*this);
    if (auto* ellipse = MakeShape<CQNDShapeEllipse>()) {
        ellipse->SetEllipse(x, y, width, height);
        // The anchor is the corner of the ellipse's box at (x, y), which is not a point on the
        // outline.
        AppendClosed(*this, &CQNDShapeDrawing::LastFigure, ellipse, CQNPoint(x, y));
    }
    Invalidate();
}

namespace {

// Where an arc of the box starts and ends, by the box's half axes.
void ArcEnds(double x, double y, double w, double h, double start, double sweep, CQNPoint& from, CQNPoint& to)
{
    // Angles are in radians and are scaled by the half axes, so on a flat box they are not the
    // angles seen from the centre. For the box (0, 0, 4, 2), start 0 and sweep pi/2, the centre is
    // (2, 1) and the arc runs from (4, 1) to (2, 2).
    const double cx = x + w / 2.0;
    const double cy = y + h / 2.0;
    from = {cx + w / 2.0 * std::cos(start), cy + h / 2.0 * std::sin(start)};
    to = {cx + w / 2.0 * std::cos(start + sweep), cy + h / 2.0 * std::sin(start + sweep)};
}

} // namespace

void CQNDShapeDrawing::AppendArc(double x, double y, double width, double height, double start, double sweep)
{
    if (IsDeleted())
        return;
    CQNUpdateBracket<CQNDObject> update(*this);
    CQNDShapeFigure* figure = LastFigure();
    auto* arc = MakeShape<CQNDShapeArc>();
    if (!figure || !arc)
        return;
    CQNPoint from, to;
    // An arc is given by box and angles, but the figure takes end points as for a line, so they
    // are worked out here.
    ArcEnds(x, y, width, height, start, sweep, from, to);
    arc->SetArc(x, y, width, height, start, sweep);
    figure->AddShape(arc, from, to);
    Invalidate();
}

void CQNDShapeDrawing::AppendArc(const CQNRect& rect, double start, double sweep)
{
    AppendArc(rect.left, rect.top, rect.Width(), rect.Height(), start, sweep);
}

void CQNDShapeDrawing::AppendBezier(const CQNPoint& start, const CQNPoint& control1, const CQNPoint& control2,
                                    const CQNPoint& end)
{
    if (IsDeleted())
        return;
    CQNUpdateBracket<CQNDObject> update(*this);
    CQNDShapeFigure* figure = LastFigure();
    auto* bezier = MakeShape<CQNDShapeBezier>();
    if (!figure || !bezier)
        return;
    bezier->SetBezier(start, control1, control2, end);
    figure->AddShape(bezier, start, end);
    Invalidate();
}

void CQNDShapeDrawing::InsertLine(double x1, double y1, double x2, double y2, unsigned figure, unsigned position)
{
    InsertLine(CQNPoint(x1, y1), CQNPoint(x2, y2), figure, position);
}

void CQNDShapeDrawing::InsertLine(const CQNPoint& start, const CQNPoint& end, unsigned figure, unsigned position)
{
    if (IsDeleted())
        return;
    CQNUpdateBracket<CQNDObject> update(*this);
    CQNDShapeFigure* target = FigureAt(figure);
    auto* line = MakeShape<CQNDShapeLine>();
    if (!target || !line)
        return;
    line->SetLine(start, end);
    target->InsertShape(line, start, end, position);
    Invalidate();
}

void CQNDShapeDrawing::InsertArc(double x, double y, double width, double height, double start, double sweep,
                                 unsigned figure, unsigned position)
{
    if (IsDeleted())
        return;
    CQNUpdateBracket<CQNDObject> update(*this);
    CQNDShapeFigure* target = FigureAt(figure);
    auto* arc = MakeShape<CQNDShapeArc>();
    if (!target || !arc)
        return;
    CQNPoint from, to;
    ArcEnds(x, y, width, height, start, sweep, from, to);
    arc->SetArc(x, y, width, height, start, sweep);
    target->InsertShape(arc, from, to, position);
    Invalidate();
}

void CQNDShapeDrawing::InsertArc(const CQNRect& rect, double start, double sweep, unsigned figure, unsigned position)
{
    InsertArc(rect.left, rect.top, rect.Width(), rect.Height(), start, sweep, figure, position);
}

void CQNDShapeDrawing::InsertBezier(const CQNPoint& start, const CQNPoint& control1, const CQNPoint& control2,
                                    const CQNPoint& end, unsigned figure, unsigned position)
{
    if (IsDeleted())
        return;
    CQNUpdateBracket<CQNDObject> update(*this);
    CQNDShapeFigure* target = FigureAt(figure);
    auto* bezier = MakeShape<CQNDShapeBezier>();
    if (!target || !bezier)
        return;
    bezier->SetBezier(start, control1, control2, end);
    target->InsertShape(bezier, start, end, position);
    Invalidate();
}

// ---- frame ---------------------------------------------------------------------------------

void CQNDShapeDrawing::RemapFigures(const CQNRect& oldFrame, const CQNRect& newFrame)
{
    const double ow = oldFrame.Width(), oh = oldFrame.Height();
    const double nw = newFrame.Width(), nh = newFrame.Height();
    // A frame without width or height has no unit coordinates to map into.
    if (nw == 0.0 || nh == 0.0 || IsDeleted())
        return;
    // Goes from old unit coordinates to view units and on to new unit coordinates. With an old
    // frame at 0 of width 100 and a new one at 50 of width 200, 0.75 is 75 in the view and becomes
    // (75 - 50) / 200 = 0.125.
    auto remap = [&](const CQNPoint& u) {
        return CQNPoint((oldFrame.left + u.x * ow - newFrame.left) / nw, (oldFrame.top + u.y * oh - newFrame.top) / nh);
    };
    // Changes the points but not the frame: the caller must set the new frame itself, and call
    // this just once for each change, or the points move a second time.
    CQNUpdateBracket<CQNDObject> update(*this);
    const Prop* r = ReadS();
    if (!r)
        return;
    const auto figures = r->figures;
    ForEachShape(figures, [&](CQNDShape* shape) {
        // A shape that is neither a curve nor a line keeps its unit coordinates and so stretches
        // with the frame.
        if (auto* bezier = dynamic_cast<CQNDShapeBezier*>(shape)) {
            bezier->SetBezier(remap(bezier->GetStartPoint()), remap(bezier->GetControlPoint1()),
                              remap(bezier->GetControlPoint2()), remap(bezier->GetEndPoint()));
        } else if (auto* line = dynamic_cast<CQNDShapeLine*>(shape)) {
            line->SetLine(remap(line->GetStartPoint()), remap(line->GetEndPoint()));
        }
    });
}

void CQNDShapeDrawing::FitFrameToFigures()
{
    if (IsDeleted())
        return;
    const CQNRect frame(GetViewOrigin(), GetSize());
    UnitExtent points{frame};
    const Prop* r = ReadS();
    if (!r)
        return;
    ForEachShape(r->figures, [&](CQNDShape* shape) {
        if (auto* bezier = dynamic_cast<CQNDShapeBezier*>(shape)) {
            points.Add(bezier->GetStartPoint());
            points.Add(bezier->GetEndPoint());
            // A curve can bulge beyond its two ends, so they do not bound it. This has to follow
            // Add, since the first point added would overwrite a box extended earlier.
            bezier->ExtendBounds(points.box, frame);
        } else if (dynamic_cast<CQNDShapeLine*>(shape)) {
            points.Add(shape->GetStartPoint());
            points.Add(shape->GetEndPoint());
        }
    });
    // Without a line or a curve there is nothing to fit to: moving the drawing to (0, 0) and
    // shrinking it to 1 x 1 would lose its rectangles and ellipses.
    if (!points.any)
        return;
    CQNRect& extent = points.box;
    // A vertical or horizontal line has an extent without width or height, and RemapFigures would
    // return without mapping anything. A line from (10, 20) to (50, 20) thus gets the box from
    // (10, 20) to (50, 21).
    if (extent.Width() == 0.0)
        extent.right = extent.left + 1.0;
    if (extent.Height() == 0.0)
        extent.bottom = extent.top + 1.0;
    CQNUpdateBracket<CQNDObject> update(*this);
    RemapFigures(frame, extent);
    SetSize(extent.Size());
    // The origin is relative to the owner; the frame is in view coordinates.
    const CQNPoint viewOrigin = GetViewOrigin();
    const CQNPoint origin = GetOrigin();
    // The difference between view origin and origin is the owner's offset. With view origin x 130
    // and origin x 30 it is 100, so an extent starting at 140 gives the new origin x 40.
    SetOrigin({extent.left - (viewOrigin.x - origin.x), extent.top - (viewOrigin.y - origin.y)});
}

void CQNDShapeDrawing::UpdateOverhang()
{
    const CQNRect frame(GetViewOrigin(), GetSize());
    UnitExtent points{frame};
    if (const Prop* r = ReadS()) {
        ForEachShape(r->figures, [&](const CQNDShape* shape) {
            if (dynamic_cast<const CQNDShapeLine*>(shape) || dynamic_cast<const CQNDShapeBezier*>(shape) ||
                dynamic_cast<const CQNDShapeEllipse*>(shape)) {
                points.Add(shape->GetStartPoint());
                points.Add(shape->GetEndPoint());
            }
            // A Bezier curve lies within the hull of its ends and control points, so the box
            // around these four covers it. It may be larger than the curve, which does no harm for
            // a repaint margin, and it takes in the control point markers.
            if (auto* bezier = dynamic_cast<const CQNDShapeBezier*>(shape)) {
                points.Add(bezier->GetControlPoint1());
                points.Add(bezier->GetControlPoint2());
            }
        });
    }
    const CQNRect& extent = points.box;
    // With no such point the extent stays the frame: measured from (0, 0) instead, a drawing
    // far from the origin would repaint (and be hit-indexed over) a huge area.
    const double dx = std::max(frame.left - extent.left, extent.right - frame.right);
    const double dy = std::max(frame.top - extent.top, extent.bottom - frame.bottom);
    // One margin serves all four sides, so the largest one counts. If the frame runs from 0 to 100
    // both ways and the points reach from -20 to 130 across and 0 to 100 down, dx is 30, dy is 0
    // and m is 42.
    const double m = std::max(std::fabs(dx), std::fabs(dy)) + 12.0;
    // Takes the larger of new and previous margin before m_overhang is overwritten. After a shrink
    // from 42 to 12 the width stays 42 for this call, which still covers what was painted before,
    // and falls to 12 at the next.
    SetLineWidthField(std::max(m, m_overhang));
    m_overhang = m;
    MarkHitIndexStale();
}

// ---- hit testing ---------------------------------------------------------------------------

CQNDActiveZone* CQNDShapeDrawing::HitTest(const CQNPoint& point)
{
    if (!IsVisible())
        return nullptr;
    const bool selected = IsSelected();
    // A selected drawing goes on even when the point misses its zone, because its handles and
    // points can lie outside.
    if (!CQNDActiveZone::HitTest(point) && !selected)
        return nullptr;
    // Into the drawing's frame: relative to its view origin, turned back by its angle.
    const CQNPoint o = GetViewOrigin();
    const double a = GetAngle();
    const double dx = point.x - o.x;
    const double dy = point.y - o.y;
    // The result is relative to the frame's top left corner, not a view coordinate. At an angle of
    // pi/2 an offset of (0, 10) becomes (10, 0).
    const CQNPoint turned{dx * std::cos(a) + dy * std::sin(a), -dx * std::sin(a) + dy * std::cos(a)};
    double penWidth = 0.0;
    // The pen is built just to learn its width. Without a style the width stays 0 and an outline
    // is still hit within 20; a pen of width 3 makes that 23.
    if (CQNDStyle* style = GetStyle(false)) {
        CTMPen pen;
        style->MakePen(pen, selected ? QND_ATTR_SELECT_COLOR : QND_ATTR_LINE_COLOR, QND_ATTR_LINE_STYLE,
                       QND_ATTR_LINE_WIDTH, false);
        penWidth = pen.GetWidth();
    }
    const CQNSize size = GetSize();
    const CQNRect frame(o, size);
    const Prop* r = ReadS();
    if (!r)
        return nullptr;
    // Point handles of lines and curves come before the resize handles.
    bool near = false;
    ForEachShape(r->figures, [&](const CQNDShape* shape) {
        ForEachEditablePoint(shape, [&](const CQNPoint& u) {
            near = near || Distance(QNDMapUnitPoint(u, frame), point) <= kPointReach;
        });
    });
    if (near)
        return this;
    // A hit by the base class counts just for a selected drawing with no tool mode pending.
    // Otherwise the figures below decide, so a click on an empty part of the box does not pick the
    // drawing.
    if (CQNDActiveZone* hit = CQNDDrawing::HitTest(point); hit && selected && GetToolMode() == 0)
        return hit;
    for (const auto& f : r->figures)
        if (f.Get() && f.Get()->HitTest(turned, size.cx, size.cy, penWidth + 20.0))
            return this;
    return nullptr;
}

std::unique_ptr<ShapePointHitList> CQNDShapeDrawing::HitPoints(const CQNPoint& point)
{
    // The list is returned even when nothing is near, so callers test its count and not the
    // pointer.
    auto list = std::make_unique<ShapePointHitList>();
    list->drawing = this;
    const Prop* r = ReadS();
    if (!r)
        return list;
    const CQNRect frame(GetViewOrigin(), GetSize());
    auto add = [&](unsigned f, unsigned s, std::int32_t kind, const CQNPoint& p) {
        // Points beyond the limit are dropped silently; figures and shapes are walked in order, so
        // the earliest ones are kept.
        if (list->entries.size() < ShapePointHitList::kMaxEntries)
            list->entries.push_back({f, s, kind, p});
    };
    for (unsigned fi = 0; fi < r->figures.size(); ++fi) {
        const CQNDShapeFigure* figure = r->figures[fi].Get();
        if (!figure)
            continue;
        const unsigned count = figure->GetShapeCount();
        for (unsigned si = 0; si < count; ++si) {
            const CQNDShape* shape = figure->GetShape(si).Get();
            const bool isBezier = dynamic_cast<const CQNDShapeBezier*>(shape) != nullptr;
            if (!isBezier && !dynamic_cast<const CQNDShapeLine*>(shape))
                continue;
            if (isBezier) {
                auto* bezier = static_cast<const CQNDShapeBezier*>(shape);
                const CQNPoint c1 = QNDMapUnitPoint(bezier->GetControlPoint1(), frame);
                const CQNPoint c2 = QNDMapUnitPoint(bezier->GetControlPoint2(), frame);
                // A control point hit ends the work on this shape: its other control point and its
                // ends are not reported, so a handle lying on top of an end can still be taken
                // hold of.
                if (Distance(c1, point) <= kPointReach) {
                    add(fi, si, kQNDPointControl1, c1);
                    continue;
                }
                if (Distance(c2, point) <= kPointReach) {
                    add(fi, si, kQNDPointControl2, c2);
                    continue;
                }
            }
            double reach = kPointReach;
            CQNPoint q = point;
            const CQNPoint start = QNDMapUnitPoint(shape->GetStartPoint(), frame);
            const CQNPoint end = QNDMapUnitPoint(shape->GetEndPoint(), frame);
            if (Distance(start, q) <= reach) {
                // A joint between two lines gives two entries when both ends lie there: the end of
                // the first shape as a joint end and the start of the next as a joint start, so
                // both can be moved together.
                add(fi, si, si == 0 ? kQNDPointFigureStart : kQNDPointJointStart, start);
                // From here the end must coincide exactly with the start to be listed as well.
                // With start (10, 10), end (12, 10) and the point (11, 10), just the start is
                // reported although the end is as near; a curve that returns to its start reports
                // both.
                q = start;
                reach = 0.0;
            }
            if (Distance(end, q) <= reach)
                add(fi, si, si + 1 == count ? kQNDPointFigureEnd : kQNDPointJointEnd, end);
        }
    }
    return list;
}

std::vector<CQNDActiveZone*>& CQNDShapeDrawing::CollectZonesInRect(std::vector<CQNDActiveZone*>& list,
                                                                   const CQNRect& rect)
{
    if (!IsEnabled() || !IsVisible())
        return list;
    const CQNRect frame(GetViewOrigin(), GetSize());
    if (!frame.Intersects(rect))
        return list;
    if (const Prop* r = ReadS())
        for (const auto& f : r->figures)
            if (f.Get() && f.Get()->IntersectsRect(rect, frame)) {
                // One figure that meets the rectangle is enough, and leaving the loop keeps the
                // drawing from being listed once per figure.
                list.push_back(this);
                break;
            }
    return list;
}

// ---- style and copies ----------------------------------------------------------------------

void CQNDShapeDrawing::ApplyStyleValues(const ShapeStyleValues* values)
{
    CQNDDrawManager* manager = GetDrawManager();
    CQNDStyleManager* styles = manager ? manager->GetStyleManager() : nullptr;
    if (!values || !styles || IsDeleted())
        return;
    CQNUpdateBracket<CQNDObject> update(*this);
    CQNDStyle* style = styles->CreateStyle(GetStyle(false), false);
    if (!style)
        return;
    // An attribute that is missing or of another type is skipped, and the remaining values are
    // still set.
    auto setColor = [&](std::int32_t id, std::uint32_t packed) {
        if (auto* a = dynamic_cast<IQNStyleAttribColor*>(style->GetAttrib(id, true, true)))
            a->Set(TM_COLOR(packed));
    };
    auto setInt = [&](std::int32_t id, std::int32_t value) {
        if (auto* a = dynamic_cast<IQNStyleAttribVariant*>(style->GetAttrib(id, true, true)))
            a->SetInt(value);
    };
    setColor(QND_ATTR_LINE_COLOR, values->lineColor);
    setInt(QND_ATTR_LINE_STYLE, values->lineStyle);
    setInt(QND_ATTR_LINE_WIDTH, values->lineWidth);
    setColor(QND_ATTR_FILL_COLOR, values->fillColor);
    setColor(QND_ATTR_FILL_BACK_COLOR, values->fillBackColor);
    setInt(QND_ATTR_FILL_KIND, values->fillKind);
    setInt(QND_ATTR_ARROW_START, values->arrowStart);
    setInt(QND_ATTR_ARROW_END, values->arrowEnd);
    // The style replaced is this drawing's alone: it would stay in the style manager (and the
    // file) with nothing using it.
    ReleaseOwnStyle();
    // The new style is filled in first and set after the release; in the other order
    // ReleaseOwnStyle would release the style just made.
    SetOwnStyle(style);
}

void CQNDShapeDrawing::CopyProperties(const CQNDDrawing& source)
{
    CQNDDrawing::CopyProperties(source);
    auto* other = dynamic_cast<const CQNDShapeDrawing*>(&source);
    // The base class has already copied the common properties, so a source of another drawing type
    // still passes those on.
    if (!other || other == this || IsDeleted())
        return;
    // A copy shows the source's figures instead of its own empty one.
    CQNUpdateBracket<CQNDObject> update(*this);
    // CopyFigures appends, so without this the empty figure from Init would stay in front of the
    // clones and shift their indices by one.
    DropFigures();
    CopyFigures(*other);
}

void CQNDShapeDrawing::CopyFigures(const CQNDShapeDrawing& other)
{
    if (&other == this || IsDeleted())
        return;
    CQNUpdateBracket<CQNDObject> update(*this);
    SetLiveCopy(other.IsLiveCopy());
    SetHighlighted(other.IsHighlighted());
    SetSelectedFlag(other.IsSelected());
    // Visibility is copied just when the source overrides it; otherwise the override is switched
    // off here and this drawing's own visible flag is not set.
    if (other.HasVisibilityOverride()) {
        SetVisibilityOverride(true);
        SetVisible(other.IsVisible());
    } else {
        SetVisibilityOverride(false);
    }
    SetLineWidthField(other.GetLineWidth());
    m_overhang = other.m_overhang;
    std::vector<CQNDShapeFigure*> sources;
    for (unsigned i = 0, n = other.GetFigureCount(); i < n; ++i)
        sources.push_back(other.GetFigure(i).Get());
    // Figures that are empty or cannot be cloned are left out, so later clones can have lower
    // indices than their sources.
    for (CQNDShapeFigure* source : sources)
        if (source)
            if (CQNDShapeFigure* clone = source->Clone())
                if (Prop* p = WriteS())
                    p->figures.push_back(MakeObjectRef(clone));
    Invalidate();
}

// ---- painting ------------------------------------------------------------------------------

std::int32_t CQNDShapeDrawing::GetToolMode() const
{
    const CQNDDrawManager* manager = GetDrawManager();
    return manager ? manager->GetPendingToolMode() : 0;
}

void CQNDShapeDrawing::DrawContent(ITMGraphics& g)
{
    CQNDStyle* style = GetStyle(false);
    const Prop* r = ReadS();
    if (!style || !r)
        return;
    const CQNSize size = GetSize();
    const double w = size.cx;
    const double h = size.cy;
    const CQNRect box(0.0, 0.0, w, h);
    // Falls back to the style default when the attribute is missing or of another type, so the
    // painting below needs no null tests.
    auto value = [&](std::int32_t id) {
        if (auto* a = dynamic_cast<IQNStyleAttribVariant*>(style->GetAttrib(id)))
            return a->GetValue();
        return CQNDStyleTraits::DefaultValue(id);
    };
    auto color = [&](std::int32_t id) {
        if (auto* a = dynamic_cast<IQNStyleAttribColor*>(style->GetAttrib(id)))
            return a->Get();
        return CQNDStyleTraits::DefaultColor(id);
    };
    const auto figures = r->figures;

    const std::int32_t shadow = value(QND_ATTR_SHADOW_OFFSET).ToInt();
    if (shadow > 0) {
        const CTMPen noLine(TM_COLOR(), 0.0);
        double angle = GetAngle();
        // Adds the angles of the owners as long as they are active zones; the first owner of
        // another kind, or none, ends the walk.
        for (CQNDObject* up = GetOwner(); auto* zone = dynamic_cast<CQNDActiveZone*>(up); up = up->GetOwner())
            angle += zone->GetAngle();
        angle += value(QND_ATTR_SHADOW_ANGLE).ToDouble();
        CTMBrush shadowBrush;
        style->MakeBrush(shadowBrush, QND_ATTR_SHADOW_COLOR, QND_ATTR_SHADOW_BACK_COLOR, QND_ATTR_SHADOW_FILL_KIND, false,
                         nullptr);
        g.PushTransform();
        // Subtracting the total angle cancels the turn of the drawing and its owners, so the
        // shadow keeps its direction in the view. An offset of 10 gives about (7.1, 7.1) at angle
        // 0 and (10, 0) at pi/4, which the turn brings back to (7.1, 7.1).
        g.Translate(shadow * std::cos(kShadowBase - angle), shadow * std::sin(kShadowBase - angle));
        // The shadows of the whole list are painted before the first figure, so no shadow covers a
        // neighbouring figure. The restored transform keeps the offset out of the second pass.
        for (const auto& f : figures)
            if (f.Get())
                f.Get()->Paint(g, w, h, noLine, shadowBrush, 0, 0);
        g.PopTransform();
    }

    const bool live = IsLiveCopy();
    const TM_COLOR lineColor = WithOwnAlpha(color(QND_ATTR_LINE_COLOR), live);
    const TM_COLOR fillBack = WithOwnAlpha(color(QND_ATTR_FILL_BACK_COLOR), live);
    const TM_COLOR fill = WithOwnAlpha(color(QND_ATTR_FILL_COLOR), live);
    CTMPen pen;
    CreateLinePen(pen, value(QND_ATTR_LINE_STYLE).ToInt(), lineColor, value(QND_ATTR_LINE_WIDTH).ToDouble());
    CTMBrush brush;
    CreateFillBrush(brush, value(QND_ATTR_FILL_KIND).ToInt(), fill, fillBack, &box);
    const int arrowStart = value(QND_ATTR_ARROW_START).ToInt();
    const int arrowEnd = value(QND_ATTR_ARROW_END).ToInt();
    for (const auto& f : figures)
        if (f.Get())
            f.Get()->Paint(g, w, h, pen, brush, arrowStart, arrowEnd);

    if (!IsSelected())
        return;
    CQNRect frame = box;
    frame.Inflate(2.0);
    frame.Normalize();
    const std::int32_t toolMode = GetToolMode();
    // With a tool mode pending the frame's fill has alpha 0 and hides nothing of the points being
    // edited; otherwise it is a faint green with alpha 48.
    const CTMBrush frameBrush(TM_BRUSH_SOLID, toolMode != 0 ? TM_COLOR::FromArgb(2, 0, 255, 255, 255)
                                                            : TM_COLOR::FromArgb(2, 48, 0, 128, 0));
    const CTMPen framePen(TM_COLOR::FromArgb(1, 0, 0, 255, 0), 1.0, TM_DASH_SOLID);
    CQNDDrawManager* manager = GetDrawManager();
    // Without a view service just the frame is left out; the point markers below are still drawn.
    if (IQNViewService* service = manager ? manager->GetView().GetViewService() : nullptr)
        service->DrawMarkerRect(g, frame, &framePen, &frameBrush);
    if (toolMode == 0)
        return;
    const double scale = manager ? manager->GetZoomX() : 1.0;
    auto map = [&](const CQNPoint& u) { return QNDMapUnitPoint(u, frame); };
    ForEachShape(figures, [&](const CQNDShape* shape) {
        if (auto* bezier = dynamic_cast<const CQNDShapeBezier*>(shape)) {
            const CQNPoint start = map(bezier->GetStartPoint());
            const CQNPoint end = map(bezier->GetEndPoint());
            DrawPointMarker(g, start, scale);
            DrawPointMarker(g, end, scale);
            // Each control point is joined to the end it steers: the first to the start, the
            // second to the end.
            DrawControlMarker(g, map(bezier->GetControlPoint1()), start, scale);
            DrawControlMarker(g, map(bezier->GetControlPoint2()), end, scale);
        } else if (dynamic_cast<const CQNDShapeLine*>(shape)) {
            DrawPointMarker(g, map(shape->GetStartPoint()), scale);
            DrawPointMarker(g, map(shape->GetEndPoint()), scale);
        }
    });
}

namespace {

// Black outline one screen pixel wide, opaque green fill.
void FillMarker(ITMGraphics& g, double scale)
{
    g.StartFigure(true);
    // The width is divided by the zoom that later multiplies it: at zoom 4 the pen is 0.25 units
    // wide, one pixel on screen.
    g.FillAndStrokePath(CTMPen(TM_COLOR(), 1.0 / scale, TM_DASH_SOLID), CTMBrush(TM_BRUSH_SOLID, TM_COLOR(0x00FF00u)));
}

// Zero, negative, infinite and NaN scales become 1, since the markers divide by the result.
double MarkerScale(double scale) { return scale > 0.0 && std::isfinite(scale) ? scale : 1.0; }

} // namespace

void CQNDShapeDrawing::DrawPointMarker(ITMGraphics& g, const CQNPoint& p, double scale)
{
    const double s = MarkerScale(scale);
    // This is the distance from the centre to a tip: at zoom 2 it is 2 units, so the diamond
    // measures 4 units, or 8 screen pixels, from tip to tip.
    const double r = kMarkerRadius / s;
    g.BeginPath();
    g.AddLine(p.x - r, p.y, p.x, p.y - r);
    g.AddLine(p.x, p.y - r, p.x + r, p.y);
    g.AddLine(p.x + r, p.y, p.x, p.y + r);
    g.AddLine(p.x, p.y + r, p.x - r, p.y);
    FillMarker(g, s);
}

void CQNDShapeDrawing::DrawControlMarker(ITMGraphics& g, const CQNPoint& c, const CQNPoint& e, double scale)
{
    const double s = MarkerScale(scale);
    const double r = kMarkerRadius / s;
    g.BeginPath();
    g.AddLine(c, e);
    // Here r is the full width of the dot, centred on the control point, so the dot is half as
    // wide as the diamond at an end point.
    g.AddEllipse(c.x - r / 2.0, c.y - r / 2.0, r, r);
    FillMarker(g, s);
}
