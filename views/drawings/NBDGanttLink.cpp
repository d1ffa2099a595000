/*
 * Draws the link between two task drawings as a line of right-angled runs with an arrow head at
 * the end drawing. The line is worked out from the link type and the bounding rectangles of both
 * ends, so what is kept is a point count, an origin and a size, while the points are planned again
 * on each use. A change of type, end or place marks the route stale and notes the link with the
 * draw manager. RecalcRoute then lays it, at once or on the next request for points or paint test.
 * Messages from the two ends drive most of this, and their kind and the manager's update state
 * decide whether laying is put off.
 */
#include "views/drawings/NBDGanttLink.h"

#include "drawing/interaction/QNDInnerMessage.h"
#include "drawing/kernel/QNDDrawManager.h"
#include "graphics/TMBrush.h"
#include "graphics/TMGraphics.h"
#include "graphics/TMPen.h"
#include "kernel/QNArch.h"
#include "kernel/QNUpdateBracket.h"
#include "views/drawings/NBDTaskDrawing.h"
#include "views/drawings/NBGanttDrawManager.h"

#include <algorithm>

QN_DEFINE_CLASS_RECORD(CNBDGanttLink, &QN_CLASS_RECORD(CQNDConnector));

namespace {

// The network diagram's box routes finish to start links into the end box's stub; it is
// found by name so that the link needs nothing of the diagram.
bool IsNetworkBox(const CQNDDrawing* drawing)
{
    // Looked up once, on the first call, and kept: if the class is not found then, later calls go
    // on answering false.
    static const ClassID* const box = FindClassIDByName("CNBDNDItemDrawing");
    return box && drawing->IsKindOf(box);
}

bool IsGone(const CQNDDrawing* drawing) { return drawing->IsDeleted(); }

} // namespace

// ---- set-up and stored form ----------------------------------------------------------------

void CNBDGanttLink::Init()
{
    // The route follows the ends, so its geometry and visibility stay out of the history.
    SetOriginUnrecorded(true);
    SetSizeUnrecorded(true);
    SetVisibilityOverride(true);
    // A count of zero makes LaidRoute give no points, so nothing is drawn until RecalcRoute has
    // run.
    SetRouteCount(0);
    CQNDConnector::Init();
    MarkRouteStale();
    SendToBack();
    // Never hit by the pointer.
    SetEnabled(false);
}

void CNBDGanttLink::Serialize(CQNArch& archive)
{
    // The base part comes first and the link type after it, in storing and loading alike; changing
    // this order breaks the stored form.
    CQNDConnector::Serialize(archive);
    if (archive.IsStoring()) {
        archive.WriteInt(GetLinkType());
        return;
    }
    std::int32_t type = kNone;
    archive.ReadInt(type);
    // On a failed read the type already held stays as it was.
    if (archive.IsFailed())
        return;
    if (Prop* p = GetStateT<Prop>())
        p->type = type;
    // The type just read may call for another route than the one laid so far.
    MarkRouteStale();
}

void CNBDGanttLink::ResolveRefs()
{
    CQNDConnector::ResolveRefs();
    // Noted when made (Init), under the id it keeps: noted again only if that note was taken.
    MarkRouteStale();
}

void CNBDGanttLink::OnStateRestored(std::int32_t kind)
{
    CQNDConnector::OnStateRestored(kind);
    // Restoring can bring back another type or other ends, while origin and size are outside the
    // history, so the route must be derived again.
    MarkRouteStale();
}

// ---- the chart's face ----------------------------------------------------------------------

std::int32_t CNBDGanttLink::GetLinkType() const
{
    const Prop* r = ReadL();
    return r ? r->type : kNone;
}

void CNBDGanttLink::SetLinkTypeEx(std::int32_t type, bool reroute)
{
    if (type == GetLinkType())
        return;
    {
        // The inner scope closes the update before the route is marked stale and laid.
        CQNUpdateBracket<CQNDObject> update(*this);
        if (Prop* p = GetStateT<Prop>())
            p->type = type;
    }
    MarkRouteStale();
    // Without reroute the link is only marked, which lets a caller change several things and lay
    // the route once.
    if (reroute) {
        RecalcRoute();
        Invalidate();
    }
}

void CNBDGanttLink::SetStartDrawingEx(CQNDDrawing* drawing, bool reroute)
{
    if (drawing == GetStart())
        return;
    SetStart(drawing); // leaves the old end, joins the new one
    MarkRouteStale();
    if (reroute) {
        RecalcRoute();
        Invalidate();
    }
}

void CNBDGanttLink::SetEndDrawingEx(CQNDDrawing* drawing, bool reroute)
{
    if (drawing == GetEnd())
        return;
    SetEnd(drawing);
    MarkRouteStale();
    if (reroute) {
        RecalcRoute();
        Invalidate();
    }
}

void CNBDGanttLink::SetLink(std::int32_t type, CQNDDrawing* start, CQNDDrawing* end)
{
    // One update spans all three changes. The setters run with reroute off, so no route is laid
    // between a new start and an old end; the single RecalcRoute below uses the final state.
    CQNUpdateBracket<CQNDObject> update(*this);
    SetLinkTypeEx(type, false);
    SetStartDrawingEx(start, false);
    SetEndDrawingEx(end, false);
    RecalcRoute();
    Invalidate();
}

// ---- the route -----------------------------------------------------------------------------

void CNBDGanttLink::MarkRouteStale()
{
    // Two flags work together: stale means the geometry is out of date, noted means the manager
    // has already been told. A link marked many times is thus noted once. Without a manager the
    // noted flag stays off, so a later call tries again.
    SetRouteStale(true);
    if (IsStaleNoted())
        return;
    if (CNBGanttDrawManager* manager = CNBGanttDrawManager::Of(GetDrawManager())) {
        manager->NoteStaleRoute(*this);
        SetStaleNoted(true);
    }
}

// Returns the number of points, and copies them only when the buffer holds them all; a null buffer
// just asks for the count. Points are relative to the top left of the route's box.
int CNBDGanttLink::GetRoutePoints(CQNPoint* buffer, int max)
{
    if (IsRouteStale())
        RecalcRoute();
    std::array<CQNPoint, kMaxRoutePoints> points;
    const int n = LaidRoute(points);
    if (buffer && max >= n)
        std::copy_n(points.begin(), n, buffer);
    return n;
}

void CNBDGanttLink::GetRoute(std::vector<CQNPoint>& route)
{
    if (IsRouteStale())
        RecalcRoute();
    std::array<CQNPoint, kMaxRoutePoints> points;
    route.assign(points.begin(), points.begin() + LaidRoute(points));
}

int CNBDGanttLink::LaidRoute(std::array<CQNPoint, kMaxRoutePoints>& points) const
{
    CQNDDrawing* start = GetStart();
    CQNDDrawing* end = GetEnd();
    // PlanRoute uses both ends unchecked, so missing or deleted ones must be stopped here.
    if (RouteCount() == 0 || !start || !end || IsGone(start) || IsGone(end))
        return 0;
    CQNRect box;
    const int n = PlanRoute(points, box);
    // From document to own coordinates: with a box starting at (99, 20), the point (100, 20)
    // becomes (1, 0).
    for (int i = 0; i < n; ++i)
        points[i] = {points[i].x - box.left, points[i].y - box.top};
    return n;
}

// Plans the route in document coordinates and changes nothing in the link. Both ends must exist,
// and the array needs room for six points. The box is set only when the result is above zero.
int CNBDGanttLink::PlanRoute(std::array<CQNPoint, kMaxRoutePoints>& p, CQNRect& box) const
{
    CQNDDrawing* start = GetStart();
    CQNDDrawing* end = GetEnd();
    const CQNRect s = start->GetBoundingRect();
    const CQNRect e = end->GetBoundingRect();
    const double mS = s.top + (s.bottom - s.top) * 0.5;
    const double mE = e.top + (e.bottom - e.top) * 0.5;
    // The detour turns towards the end's row.
    const double detourY = mS < mE ? mS + kStub : mS - kStub;
    int n = 0;
    switch (GetLinkType()) {
    case kFinishToStart: {
        // Four points need a gap of two stubs. Taking kStub as 5, with the start's right at 100
        // and middles at 20 and 60: an end at 120 gives (100,20), (105,20), (105,60), (120,60). An
        // end at 104 leaves too little room and gives (100,20), (105,20), (105,25), (99,25),
        // (99,60), (104,60).
        n = e.left - s.right >= 2 * kStub ? 4 : 6;
        const double x1 = IsNetworkBox(start) ? e.left - kStub : s.right + kStub;
        p[0] = {s.right, mS};
        p[1] = {x1, mS};
        if (n == 4) {
            p[2] = {x1, mE};
        } else {
            // With both middles at the same height, detourY lies one stub above them.
            p[2] = {x1, detourY};
            p[3] = {e.left - kStub, detourY};
            p[4] = {e.left - kStub, mE};
        }
        p[n - 1] = {e.left, mE};
        break;
    }
    case kStartToFinish: {
        // The mirror image of finish to start: it leaves on the left and enters the end from its
        // right.
        n = s.left - e.right >= 2 * kStub ? 4 : 6;
        const double x1 = s.left - kStub;
        p[0] = {s.left, mS};
        p[1] = {x1, mS};
        if (n == 4) {
            p[2] = {x1, mE};
        } else {
            p[2] = {x1, detourY};
            p[3] = {e.right + kStub, detourY};
            p[4] = {e.right + kStub, mE};
        }
        p[n - 1] = {e.right, mE};
        break;
    }
    case kFinishToFinish: {
        n = 4;
        // The upright run stands beyond whichever end reaches further right, so it clears both and
        // the arrow enters from the right.
        const double x1 = std::max(s.right, e.right) + kStub;
        p[0] = {s.right, mS};
        p[1] = {x1, mS};
        p[2] = {x1, mE};
        p[3] = {e.right, mE};
        break;
    }
    case kStartToStart: {
        n = 4;
        // Likewise to the left of both ends.
        const double x1 = std::min(s.left, e.left) - kStub;
        p[0] = {s.left, mS};
        p[1] = {x1, mS};
        p[2] = {x1, mE};
        p[3] = {e.left, mE};
        break;
    }
    default:
        // kNone or an unknown type gives zero points and leaves the box untouched.
        break;
    }
    if (n > 0) {
        double minX = p[0].x, minY = p[0].y, maxX = p[0].x, maxY = p[0].y;
        for (int i = 1; i < n; ++i) {
            minX = std::min(minX, p[i].x);
            minY = std::min(minY, p[i].y);
            maxX = std::max(maxX, p[i].x);
            maxY = std::max(maxY, p[i].y);
        }
        // A straight route still needs an area to be painted and repainted.
        box = CQNRect(minX, minY, maxX == minX ? minX + 1.0 : maxX, maxY == minY ? minY + 1.0 : maxY);
    }
    return n;
}

void CNBDGanttLink::ForgetEndsNotedStale() const
{
    // The class must match exactly, not merely derive, which also makes the cast valid. Missing
    // ends are skipped.
    for (CQNDDrawing* end : {GetStart(), GetEnd()})
        if (end && end->GetClassID() == &QN_CLASS_RECORD(CNBDTaskDrawing))
            static_cast<CNBDTaskDrawing*>(end)->ForgetLinksNotedStale();
}

void CNBDGanttLink::RecalcRoute()
{
    // Cleared first, so that each early return below leaves a link that draws nothing.
    SetRouteCount(0);
    ForgetEndsNotedStale();
    CQNDDrawing* start = GetStart();
    CQNDDrawing* end = GetEnd();
    if (!start || !end || GetLinkType() == kNone) {
        // With no type or an end missing there is nothing to lay, so the link counts as up to date
        // until the next change marks it.
        SetRouteStale(false);
        return;
    }
    if (IsGone(start) || IsGone(end))
        return; // stays stale until both ends are back
    CQNRect box;
    std::array<CQNPoint, kMaxRoutePoints> points;
    const int n = PlanRoute(points, box);
    // The link was laid before the manager got to its note; the noted flag stays set here, and the
    // manager is told.
    if (n > 0 && IsStaleNoted())
        if (CNBGanttDrawManager* manager = CNBGanttDrawManager::Of(GetDrawManager()))
            manager->NoteLaidWhileNoted();
    SetRouteCount(n);
    if (n > 0) {
        const CQNPoint origin{box.left, box.top};
        const CQNSize size{box.right - box.left, box.bottom - box.top};
        if (IsQuietMove()) {
            // Routed at the end of a bulk move: the whole view is repainted anyway.
            const bool moved = SetOriginQuietly(origin);
            // The size is set first in this test because a true "moved" on the left would skip the
            // call.
            if (SetSizeQuietly(size) || moved)
                NoteMovedQuietly();
        } else {
            SetOrigin(origin);
            SetSize(size);
        }
    }
    SetRouteStale(false);
}

void CNBDGanttLink::PrefetchEnds() const
{
    if (IsDeleted())
        return;
    for (const CQNDDrawing* end : {GetStart(), GetEnd()})
        if (end)
            end->PrefetchSelf();
}

// Repaints the place the link will take, planned from the ends as they stand now, without storing
// anything; the route itself remains to be laid.
void CNBDGanttLink::InvalidateNewRoute()
{
    CQNDDrawing* start = GetStart();
    CQNDDrawing* end = GetEnd();
    CQNDDrawManager* manager = GetDrawManager();
    if (!manager || !IsVisible() || !start || !end || IsGone(start) || IsGone(end))
        return;
    std::array<CQNPoint, kMaxRoutePoints> points;
    CQNRect r;
    if (PlanRoute(points, r) == 0)
        return;
    // As the own area once the link stands there.
    r.left -= GetLineWidth();
    r.top -= GetLineWidth();
    r.right += GetLineWidth();
    r.bottom += GetLineWidth();
    WidenArea(r);
    manager->InvalidateDocRect(r);
}

void CNBDGanttLink::SetVisible(bool visible)
{
    // Asked before the base call, which changes the answer. Only the step from hidden to shown
    // marks the route.
    if (visible && !IsVisible())
        MarkRouteStale();
    CQNDConnector::SetVisible(visible);
}

// ---- drawing operations --------------------------------------------------------------------

void CNBDGanttLink::CopyProperties(const CQNDDrawing& source)
{
    CQNUpdateBracket<CQNDObject> update(*this);
    CQNDConnector::CopyProperties(source);
    if (const auto* other = dynamic_cast<const CNBDGanttLink*>(&source))
        SetLinkTypeEx(other->GetLinkType(), false);
    RecalcRoute();
    Invalidate();
}

bool CNBDGanttLink::IsPaintNeeded(const CQNRect* area)
{
    // Laid before the test, so that the area is compared with the new place and not the old one.
    if (IsRouteStale())
        RecalcRoute();
    return CQNDConnector::IsPaintNeeded(area);
}

void CNBDGanttLink::WidenArea(CQNRect& rect) const
{
    // The arrow head reaches kArrowSize above and below the last run, outside the box of a flat
    // route.
    rect.Inflate(kArrowSize);
}

void CNBDGanttLink::DrawContent(ITMGraphics& g)
{
    if (!IsVisible() || RouteCount() < 2)
        return;
    CQNDStyle* style = GetStyle(false);
    if (!style)
        return;
    std::array<CQNPoint, kMaxRoutePoints> points;
    const int n = LaidRoute(points);
    if (n < 2)
        return;
    CTMPen pen;
    style->MakePen(pen, QND_ATTR_LINE_COLOR, QND_ATTR_LINE_STYLE, QND_ATTR_LINE_WIDTH, false);
    g.BeginPath();
    g.AddLines(points.data(), n);
    g.StartFigure(false);
    g.StrokePath(pen);
    // The last two points give the arrow its direction.
    DrawArrowHead(g, points[n - 2], points[n - 1], pen);
}

void CNBDGanttLink::DrawArrowHead(ITMGraphics& g, const CQNPoint& from, const CQNPoint& to, const CTMPen& pen)
{
    CQNDStyle* style = GetStyle(false);
    if (!style)
        return;
    // Only left or right matters, since planned routes end in a level run. With kArrowSize 4, a
    // run from (105,60) to (120,60) puts the back corners at (116,56) and (116,64).
    const double bx = to.x > from.x ? to.x - kArrowSize : to.x + kArrowSize;
    const CQNPoint head[] = {to, {bx, to.y - kArrowSize}, {bx, to.y + kArrowSize}, to};
    CTMBrush brush;
    style->MakeBrush(brush, QND_ATTR_FILL_COLOR, QND_ATTR_FILL_BACK_COLOR, QND_ATTR_FILL_KIND, false);
    g.BeginPath();
    g.AddLines(head, 4);
    g.StartFigure(false);
    g.FillAndStrokePath(pen, brush);
}

// ---- following the ends --------------------------------------------------------------------

bool CNBDGanttLink::OnNotify(CQNBroadcaster* broadcaster, CQNNotification* notification)
{
    // By class record: deleting or moving thousands of bars tells each of their links.
    const auto is = [notification](const ClassID* kind) { return notification && notification->IsKindOf(kind); };
    auto* message = is(&QN_CLASS_RECORD(CQNDInnerMessage)) ? static_cast<CQNDInnerMessage*>(notification) : nullptr;
    const CQNDObject* sender = message ? message->GetSender() : nullptr;
    CQNDDrawing* start = GetStart();
    CQNDDrawing* end = GetEnd();
    // Messages from other senders skip the link's own handling and go only to the base.
    const bool fromEnd = sender && (sender == start || sender == end);
    if (fromEnd) {
        if (is(&QN_CLASS_RECORD(CQNDInnerMessageAZChangeSize)) || is(&QN_CLASS_RECORD(CQNDInnerMessageAZChangeOrigin))) {
            // Inside an update of the drawing the old and the new place are repainted now,
            // and the manager lays the route once at the update's end: an edit that moves
            // every task moves both ends of every link, each by its start and its size.
            CNBGanttDrawManager* manager = CNBGanttDrawManager::Of(GetDrawManager());
            if (manager && manager->AreMovesQuiet()) {
                // Laid again when the quiet moves end, and the whole view is repainted.
                MarkRouteStale();
            } else if (manager && manager->GetUpdateCount() > 0 && !manager->IsInEnd()) {
                // The old area must be taken before the route is laid again, as it rests on the
                // stored origin and size.
                InvalidateOwnArea();
                InvalidateNewRoute();
                MarkRouteStale();
            } else {
                // With no update open, or one already in its end, the route is laid at once.
                RecalcRoute();
                InvalidateOwnArea();
            }
        } else if (is(&QN_CLASS_RECORD(CQNDInnerMessageChangeVisible))) {
            // One hidden or missing end is enough to hide the link.
            SetVisible(start && end && start->IsVisible() && end->IsVisible());
        } else if (is(&QN_CLASS_RECORD(CQNDInnerMessageDeleteDrawing))) {
            // Nothing is painted towards a deleted end.
            InvalidateOwnArea();
            // RecalcRoute leaves the route stale while an end is deleted, so it can be laid once
            // that end is back.
            MarkRouteStale();
        }
    }
    return CQNDConnector::OnNotify(broadcaster, notification);
}
