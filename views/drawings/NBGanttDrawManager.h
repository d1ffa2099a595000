#pragma once
// The draw manager of the project views' kernels: it makes the application's drawings,
// keeps the pointer out of the drawings inside the top band (the Gantt chart's time-scale
// header), and lets a task bar dragged up or down be dropped onto another task bar, which
// the controllers hear as CQNDDrawKernelEventEndUserDrag.

#include "drawing/kernel/QNDDrawManager.h"
#include "kernel/QNGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

class CNBDGanttLink;
class CNBDNDItemDrawing;
class CNBDTaskDrawing;
class CNBNDStyle;
class INBDGanttLink;
class INBDNDItemDrawing;
class INBDTaskDrawing;

QN_DECLARE_CLASS_RECORD(CNBGanttDrawManager);
class CNBGanttDrawManager;

// A bulk move for the scope (CNBGanttDrawManager::BeginBulkMove); none for a null manager.
class CNBGanttBulkMove {
public:
    explicit CNBGanttBulkMove(CNBGanttDrawManager* manager);
    ~CNBGanttBulkMove();
    CNBGanttBulkMove(const CNBGanttBulkMove&) = delete;
    CNBGanttBulkMove& operator=(const CNBGanttBulkMove&) = delete;

private:
    CNBGanttDrawManager* m_manager;
};

class CNBGanttDrawManager : public CQNDDrawManager {
public:
    QN_RTTI_CLASS(CNBGanttDrawManager)
    // The manager as the chart's, or null; by class record, since bars and links ask it per move.
    static CNBGanttDrawManager* Of(CQNDDrawManager* manager)
    {
        return manager && manager->IsKindOf(&QN_CLASS_RECORD(CNBGanttDrawManager))
                   ? static_cast<CNBGanttDrawManager*>(manager)
                   : nullptr;
    }
    // Vertical distance from the press at which a bar drag turns into a drag onto a bar.
    static constexpr double kUserDragDistance = 10.0;

    using CQNDDrawManager::CQNDDrawManager;

    // Client height of the band at the top in which presses and releases are dropped and a
    // move counts as leaving the view (0 until the owner sets it).
    void SetTopBandHeight(double height) { m_topBand = height; }
    const CQNPoint& GetDragPoint() const { return m_dragPoint; }

    // New drawings on top of the top-level list, repainted; null when none could be made.
    CNBDTaskDrawing* CreateTaskDrawing();
    INBDTaskDrawing* CreateTaskDrawingInterface();
    CNBDNDItemDrawing* CreateNDItemDrawing();
    INBDNDItemDrawing* CreateNDItemDrawingInterface();
    // The network-diagram style every box paints with (made by ResetInteraction); its object
    // id, -1 when none could be made.
    CNBNDStyle* GetNDStyle() const;
    std::int32_t GetNDStyleId() const;
    // A link of the type (INBDGanttLink::Type) from start to end, routed; either end may be
    // null (nothing is routed then). A link goes with the draw manager's Delete.
    CNBDGanttLink* CreateGanttLink(std::int32_t type, CQNDDrawing* start, CQNDDrawing* end);
    // The same for two ends that must both be drawings: null, and nothing made, otherwise.
    INBDGanttLink* CreateGanttLinkInterface(std::int32_t type, CQNDActiveZone* start, CQNDActiveZone* end);
    // Links made in one batch, each of its type between its two drawings (neither null), one
    // answer per request (null where none could be made). They are routed together, once, and
    // the view is repainted once (Link Tasks on every row makes tens of thousands).
    struct SNewLink {
        std::int32_t type = 0;
        CQNDDrawing* start = nullptr;
        CQNDDrawing* end = nullptr;
    };
    std::vector<CNBDGanttLink*> CreateGanttLinks(const std::vector<SNewLink>& links);

    // A link whose route must be recomputed before it is painted (kept by object id).
    void NoteStaleRoute(const CNBDGanttLink& link);
    // A noted link was laid by itself (not by a pass over the noted ones).
    void NoteLaidWhileNoted() { m_laidNoted = true; }
    // Whether a bar shows its critical outline, asked at every paint: the owner's rule (the
    // Gantt chart: the toggle is on and the task is critical now), not the flag the bar
    // stores, which files, undo and reschedules leave behind. Without a rule, the flag.
    using CriticalOutlineRule = std::function<bool(const CNBDTaskDrawing&)>;
    void SetCriticalOutlineRule(CriticalOutlineRule rule) { m_criticalRule = std::move(rule); }
    bool ShowsCriticalOutline(const CNBDTaskDrawing& bar) const;
    // Routes every noted link that is still alive and may show in the band (y range, view
    // units; every one for none); with invalidate, its new area is repainted. The others wait
    // for a band they reach (BringUpToDate).
    struct SBand {
        double top = 0.0;
        double bottom = 0.0;
    };
    void RouteStaleLinks(bool invalidate = false, const SBand* band = nullptr);

    // Out of sight, a bar moved sideways by a reschedule takes its new rectangle at once
    // (the extent, the document size and every reader of its bounds see it), while the rest
    // of its placing (handles, hit-index filing) and the routes of its links wait until a
    // paint, a hit test, a print, a store or a copy reaches its row or a link crossing the
    // band: an edit that moves every bar of a long plan costs the bars in view. A link keeps
    // its route box until routed, so the index and the plain walk agree on it meanwhile.
    // The band the window shows (view units); everything when the view has no size.
    SBand VisibleBand() const;
    // The same, measured once per bulk move for the bars it places (a scroll meanwhile only
    // leaves more for the band's readers to bring up to date).
    SBand PlacingBand();
    static bool Meets(const SBand& band, double top, double bottom) { return top <= band.bottom && bottom >= band.top; }
    // The cells' rows a query looks at, whole.
    static SBand BandOf(const CQNDHitIndex::Query& query);
    // The bar kept its parts where they were (CNBDTaskDrawing::Place).
    void NoteBarPartsLeft(CNBDTaskDrawing& bar);
    // A bar whose parts wait moved sideways again: its links' routes are stale again (no walk
    // over them while none was laid since they were marked).
    void NoteBarMovedAgain(CNBDTaskDrawing& bar);
    // The y range a bar's hit bounds may reach: what waits is done when a query meets it.
    static void BarSpan(const CQNDDrawing& bar, double& top, double& bottom);
    // A hit-index note of a bar whose parts wait waits with them.
    void DropHitNoteOf(const CNBDTaskDrawing& bar);
    // Bars moved up or down, each by at most |dy|: a y range kept for what waits is trusted
    // to within the distance all such moves add up to since it was measured.
    void NoteBarsMovedVertically(double dy) { m_travel += std::fabs(dy); }
    // What waits and meets the query's rows is done; everything for null.
    void BringUpToDate(const CQNDHitIndex::Query* query) override;
    void BringUpToDate(const SBand* band);
    // A link whose route still waits, once what meets the query's rows is done, runs outside
    // them (or has no route to show): it is no candidate of the query.
    bool WaitsOutside(const CQNDActiveZone& zone, const CQNDHitIndex::Query& query) const override;
    // Bars and links whose placing waits (tests).
    std::size_t GetWaitingCount() const;
    // Bars moved in bulk (rows inserted, removed or rebuilt above them): between these the
    // moves repaint nothing and re-route nothing one by one; the end routes each link whose
    // ends moved once and repaints the view once.
    void BeginBulkMove() { BeginQuietMoves(); }
    void EndBulkMove();
    // Bars whose rows all moved by one distance dy (rows inserted or removed above them), each
    // with its new top, in row order. They move quietly, with no notice or note per bar; those
    // beyond the visible band's reach stay filed in the hit index where they stood until their
    // links follow. Their links follow only where the view shows them: a link's route is planned from its ends
    // whenever it is read, so what a shift leaves behind is the link's box (its origin and
    // size, and where the hit index files it). The links of the bars in the visible band are
    // laid again at once; the others when a paint, a hit test, a print, a store or a copy
    // reaches their bars' rows (BringUpToDate). A row inserted near the top of a long plan so
    // costs its bars, not their links.
    struct SBarTop {
        CNBDTaskDrawing* bar = nullptr;
        double top = 0.0;
    };
    void ShiftBars(const std::vector<SBarTop>& bars, double dy);
    // A bar placed again quietly inside a bulk move: the kernel's notes for it, and its links
    // routed again when the move ends.
    void NoteBarPlaced(const CNBDTaskDrawing& bar);
    // The same for a bar that kept its size and moved by (dx, dy): the hit index moves what
    // it filed instead of measuring the bar again at the next paint.
    void NoteBarMoved(CNBDTaskDrawing& bar, double dx, double dy);

    void RegisterClasses(FactoryMap& classes) override;
    // The kernel's reset, then the network-diagram style (the kernel's one, made when missing)
    // with its default attributes.
    void ResetInteraction() override;
    std::int32_t OnViewMouse(std::int32_t kind, const CQNPoint& point, std::int32_t modifiers) override;
    // The kernel's painting, then during a drag onto a bar the line to the pointer.
    void OnDraw(ITMGraphics& graphics, const CQNRect& viewRect) override;
    // The kernel's notes of the drawings an undo or redo put back, then those of bars whose
    // parts wait are let go again (they are noted when their rows are reached).
    bool OnNotify(CQNBroadcaster* broadcaster, CQNNotification* notification) override;
    // Routes stale links, then paints, on the screen, only the drawings the hit index files
    // near the area (a repaint costs by what it shows, not by the chart's size), in the
    // kernel's order: layer by layer, links first in each.
    void PaintDrawings(ITMGraphics& graphics, const CQNRect* area) override;

protected:
    // Links whose ends moved during the update are routed once here, not once per move of
    // each end (an edit that moves every task moves both ends of every link).
    void OnEndUpdate() override;

public:

    // The drag onto a bar: only a selected task bar takes part; it switches in beyond the
    // drag distance from the press and back below it.
    bool CanUserDrag(const CQNPoint& point) override;
    void OnUserDragStart() override;
    void OnUserDragStop() override;
    void OnUserDragOver(const CQNPoint& point) override;
    // Posts and delivers the event at once: source the dragged bar, target whatever drawing
    // lies under the point (the source itself, or null over empty space).
    void OnUserDragDrop(std::int32_t modifiers, const CQNPoint& point) override;

    // While set, the bars placed are laid out again for an undo or redo: they go back to
    // where their records were last measured (CNBDTaskDrawing::Place).
    void SetPlacingRestored(bool on) { m_placingRestored = on; }
    bool IsPlacingRestored() const { return m_placingRestored; }

private:
    bool m_placingRestored = false;
    SBand m_placingBand;
    bool m_placingBandMeasured = false;
    template <class F>
    void ForEachLinkOf(const CNBDTaskDrawing& bar, F&& f);
    CQNDDrawing* FirstSelected() const;
    // The drawing owning the top-most zone at the point (a handle answers its bar), or null.
    CQNDDrawing* DrawingHitAt(const CQNPoint& point);

    std::int32_t m_ndStyleId = -1; // found again by id: the object table owns the style
    // A noted link by id and address: the address may be gone by the time it is routed, so
    // it is only compared with what the id names, and asked for ahead.
    struct SStaleRoute {
        std::int32_t id = -1;
        CNBDGanttLink* link = nullptr;
    };
    std::vector<SStaleRoute> m_staleRoutes;
    // Whether a noted link may have been laid: while none was, a pass that invalidates has
    // nothing to do (it leaves links never laid waiting), which spares a load's end a walk
    // over every link it read.
    bool m_laidNoted = false;
    // What waits out of sight, each with the y range it was measured at and the travel then:
    // by id and address as the noted links, so that one gone since is not read.
    struct SWaiting {
        std::int32_t id = -1;
        CQNDDrawing* drawing = nullptr;
        double top = 0.0;
        double bottom = 0.0;
        double travel = 0.0;
    };
    // A list of them with the bounds of its ranges and the least travel they were measured
    // at: a band beyond every range, widened by the most travel since, passes the list over.
    struct SWaitingList {
        std::vector<SWaiting> items;
        double top = std::numeric_limits<double>::infinity();
        double bottom = -std::numeric_limits<double>::infinity();
        double travel = std::numeric_limits<double>::infinity();
        bool empty() const { return items.empty(); }
        std::size_t size() const { return items.size(); }
        void Add(const SWaiting& w)
        {
            items.push_back(w);
            Widen(w);
        }
        void Widen(const SWaiting& w)
        {
            top = std::min(top, w.top);
            bottom = std::max(bottom, w.bottom);
            travel = std::min(travel, w.travel);
        }
        bool MayMeet(const SBand& band, double travelNow) const
        {
            const double slack = travelNow - travel;
            return !items.empty() && Meets({band.top - slack, band.bottom + slack}, top, bottom);
        }
    };
    SWaitingList m_leftBars;
    SWaitingList m_offViewRoutes;
    // The vertical distance bars have moved by, summed over every move noted: no bar moved
    // further since a range was measured than this grew meanwhile. Only a band that the
    // widened range meets measures it again (a move near the top of a long plan measures
    // none of the thousands waiting below).
    double m_travel = 0.0;
    // Bars an undo or redo put back (a record restored moves a bar unnoted) and their links,
    // by object id hashed into bits: measured again at the next pass (with the few that share
    // their bits), which then clears them.
    static constexpr std::size_t kRestoredWords = 1024;
    std::vector<std::uint64_t> m_restoredBits;
    bool m_anyRestored = false;
    void NoteRestored(std::int32_t id);
    bool WasRestored(std::int32_t id) const
    {
        const auto bit = static_cast<std::uint32_t>(id) % (kRestoredWords * 64);
        return m_anyRestored && (m_restoredBits[bit / 64] >> (bit % 64) & 1u) != 0;
    }
    template <class Done>
    void TakeWaiting(SWaitingList& waiting, const SBand* band, Done&& done);
    // The rows the link's route spans, from its two ends.
    static bool RouteSpan(const CNBDGanttLink& link, double& top, double& bottom);

    // Shifted bars whose links have not followed yet, in row order, each with the top its shift
    // gave it (ascending along a run). A run is followed from its start, as far as a band
    // needs: a link still waiting keeps the box it had, at most slack away from where its bars
    // stand (the most a bar of the run moved since its links were laid, either way).
    struct SShiftedBar {
        std::int32_t id = -1;
        CNBDTaskDrawing* bar = nullptr;
        double top = 0.0;
    };
    struct SShiftRun {
        std::vector<SShiftedBar> bars;
        std::size_t from = 0;
        double lowest = 0.0; // the least and the most a bar of the run moved since
        double highest = 0.0;
    };
    std::vector<SShiftRun> m_shiftRuns;
    // The links of the runs' bars whose shifted tops come within the band's reach (all for
    // none) are laid again from their ends.
    void FollowShiftedLinks(const SBand* band);
    std::uint16_t m_shiftSerial = 0; // of the last pass over shifted bars' links (as the links keep it)
    std::vector<CQNDHitIndex::Entry> m_paintCandidates; // kept to spare an allocation per paint
    CQNPoint m_dragPoint{0.0, 0.0};
    double m_topBand = 0.0;
    CriticalOutlineRule m_criticalRule;
};
