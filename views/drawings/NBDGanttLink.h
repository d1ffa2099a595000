#pragma once
// A link between two tasks as the Gantt chart shows it (the network diagram uses the same
// class between its boxes, always finish to start): a connector from an edge of the start
// drawing to an edge of the end drawing along an orthogonal route that leaves and enters
// both drawings horizontally at their middle lines, ending in a filled arrow head.
//
// Who calls what: the chart makes one link per model link through its draw manager
// (CNBGanttDrawManager::CreateGanttLink), reconnects or retypes it with SetLink (or the
// single setters) and deletes it through the draw manager's Delete. The link follows its
// ends by itself: it listens to both and re-routes when one moves or changes size (at once,
// or inside an update of the draw manager once at the update's end, its old and new area
// repainted at once either way), and it hides while either end is hidden. It is never hit,
// selected or dragged.
//
// Undo: type and ends are in the snapshot record; the route, origin, size and visibility are
// run-time only (they are recomputed from the ends). The origin and size are the route's
// bounding box, each side at least 1.

#include "drawing/kernel/QNDConnector.h"

#include <array>
#include <cstdint>
#include <vector>

class CTMPen;

QN_DECLARE_CLASS_RECORD(CNBDGanttLink);

// The face the chart drives a link through. Drawings are the kernel's; none is null.
class INBDGanttLink {
public:
    // Which edges the route joins, as the link numbers them; any other value routes nothing.
    enum Type : std::int32_t {
        kNone = 0,
        kFinishToStart = 1,  // right edge of the start to left edge of the end
        kFinishToFinish = 2, // right to right
        kStartToStart = 3,   // left to left
        kStartToFinish = 4,  // left to right
    };

    virtual ~INBDGanttLink() = default;
    virtual std::int32_t GetLinkType() const = 0;
    // Re-routes and repaints.
    virtual void SetLinkType(std::int32_t type) = 0;
    virtual CQNDDrawing* GetStartDrawing() const = 0;
    virtual void SetStartDrawing(CQNDDrawing* drawing) = 0;
    virtual CQNDDrawing* GetEndDrawing() const = 0;
    virtual void SetEndDrawing(CQNDDrawing* drawing) = 0;
    // Type and both ends in one update, routed once.
    virtual void SetLink(std::int32_t type, CQNDDrawing* start, CQNDDrawing* end) = 0;
};

struct CNBDGanttLinkFields {
    std::int32_t type = INBDGanttLink::kNone;
    bool operator==(const CNBDGanttLinkFields&) const = default;
};
using CNBDGanttLinkProp = TQNPropT<CQNDConnectorProp, CNBDGanttLinkFields>;

class CNBDGanttLink : public CQNDConnector, public INBDGanttLink {
public:
    QN_RTTI_CLASS(CNBDGanttLink)
    using Prop = CNBDGanttLinkProp;
    static constexpr int kMaxRoutePoints = 6;
    // How far the route runs out of a drawing (and into one) before it turns; a finish to
    // start link needs twice that gap for the short route.
    static constexpr double kStub = 10.0;
    // The arrow head is kArrowSize deep and twice as wide.
    static constexpr double kArrowSize = 5.0;

    // Its route is stale until first laid.
    explicit CNBDGanttLink(CQNContext_RTTIObject& context) : CQNDConnector(context) { m_classBits = kRouteStaleBit; }
    // The link behind the chart's face (the one class that has it), without a cross cast.
    static CNBDGanttLink* Of(INBDGanttLink* link) { return static_cast<CNBDGanttLink*>(link); }

    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override { return std::make_unique<Prop>(); }
    // Origin, size and visibility outside the history, type none, disabled.
    void Init() override;
    // The connector part, then the type; a load leaves the route to be recomputed.
    void Serialize(CQNArch& archive) override;
    void ResolveRefs() override;
    // Undo or redo may have changed the type or the ends.
    void OnStateRestored(std::int32_t kind) override;
    // The draw manager is all that listens to a link: no listener set in each.
    bool LetsManagerHearStraight() const override { return true; }

    // ---- the chart's face ----
    std::int32_t GetLinkType() const override;
    void SetLinkType(std::int32_t type) override { SetLinkTypeEx(type, true); }
    CQNDDrawing* GetStartDrawing() const override { return GetStart(); }
    CQNDDrawing* GetEndDrawing() const override { return GetEnd(); }
    // Both the chart's setters and the connector's: here they listen and re-route.
    void SetStartDrawing(CQNDDrawing* drawing) override { SetStartDrawingEx(drawing, true); }
    void SetEndDrawing(CQNDDrawing* drawing) override { SetEndDrawingEx(drawing, true); }
    void SetLink(std::int32_t type, CQNDDrawing* start, CQNDDrawing* end) override;

    // Nothing when unchanged; else writes, marks the route stale and, with reroute, routes
    // and repaints.
    void SetLinkTypeEx(std::int32_t type, bool reroute);
    void SetStartDrawingEx(CQNDDrawing* drawing, bool reroute);
    void SetEndDrawingEx(CQNDDrawing* drawing, bool reroute);

    // ---- the route (relative to the link's origin; 0, 4 or 6 points) ----
    // Copies the points when the buffer holds them all; answers the count in any case.
    int GetRoutePoints(CQNPoint* buffer, int max);
    void GetRoute(std::vector<CQNPoint>& route);
    bool IsRouteStale() const { return (m_classBits & kRouteStaleBit) != 0; }
    // From the type and the ends' bounding rectangles; sets origin and size to the route's
    // box. A deleted end leaves the route empty and stale, and origin and size as they were.
    void RecalcRoute();
    // Asks the memory for the two bars a route is laid between (read after PrefetchParts).
    void PrefetchEnds() const;

    // Showing it again re-routes before the next use (its ends may have moved meanwhile).
    void SetVisible(bool visible);
    void Show() override { SetVisible(true); }
    void Hide() override { SetVisible(false); }

    // ---- drawing operations ----
    // A link only moves with its ends.
    void MoveBy(const CQNPoint&) override {}
    // The other link's type too, routed afresh.
    void CopyProperties(const CQNDDrawing& source) override;
    std::int32_t FollowsOwner() const override { return 0; }
    bool GetStyleFlag(std::int32_t) const override { return false; }
    std::size_t GetTextLength() const override { return 0; }
    std::u16string GetText() const override { return {}; }
    void SetText(const char16_t*) override {}
    bool IsPaintNeeded(const CQNRect* area) override;
    void DrawContent(ITMGraphics& graphics) override;
    // Room for the arrow head and the pen.
    void WidenArea(CQNRect& rect) const override;
    bool OnNotify(CQNBroadcaster* broadcaster, CQNNotification* notification) override;

private:
    // Laid, the link is no longer stale as its ends were told (CNBDTaskDrawing::
    // ForgetLinksNotedStale).
    void ForgetEndsNotedStale() const;
    const Prop* ReadL() const { return ReadStateT<Prop>(); }
    void MarkRouteStale();
    // The route from the type and the ends' bounding rectangles, in chart coordinates, with
    // its box (each side at least 1); answers the point count. Both ends must be there.
    int PlanRoute(std::array<CQNPoint, kMaxRoutePoints>& points, CQNRect& box) const;
    // The route last laid, relative to the link's origin (0 points when none was laid).
    // Kept as its count only: until the route goes stale the ends stand where the route was
    // laid between them, so it is planned again from them when painted or asked for.
    int LaidRoute(std::array<CQNPoint, kMaxRoutePoints>& points) const;
    // Repaints where the route will lie once laid.
    void InvalidateNewRoute();
    void DrawArrowHead(ITMGraphics& graphics, const CQNPoint& from, const CQNPoint& to, const CTMPen& pen);

    // The route's state lives in the zone's room for it (a link is one of thousands): in
    // m_classBits the point count (at most kMaxRoutePoints), whether the route is stale and
    // whether the link is filed with the draw manager, which routes stale links before it
    // paints; in m_classStamp the last pass over shifted bars that laid this link again
    // (CNBGanttDrawManager::FollowShiftedLinks): a link reached from both its ends is laid
    // once.
    static constexpr std::uint8_t kRouteCountBits = 7, kRouteStaleBit = 8, kStaleNotedBit = 16;
    static_assert(kMaxRoutePoints <= kRouteCountBits);
    int RouteCount() const { return m_classBits & kRouteCountBits; }
    void SetRouteCount(int n) { m_classBits = static_cast<std::uint8_t>((m_classBits & ~kRouteCountBits) | n); }
    void SetRouteStale(bool on) { SetClassBit(kRouteStaleBit, on); }
    bool IsStaleNoted() const { return (m_classBits & kStaleNotedBit) != 0; }
    void SetStaleNoted(bool on) { SetClassBit(kStaleNotedBit, on); }
    void SetClassBit(std::uint8_t bit, bool on)
    {
        m_classBits = static_cast<std::uint8_t>(on ? m_classBits | bit : m_classBits & ~bit);
    }
    std::uint16_t GetShiftStamp() const { return m_classStamp; }
    void SetShiftStamp(std::uint16_t pass) { m_classStamp = pass; }

    friend class CNBGanttDrawManager;
};
