#include "views/drawings/NBGanttDrawManager.h"

#include "drawing/interaction/QNDDrawKernelEvent.h"
#include "drawing/interaction/QNDState.h"
#include "drawing/interaction/QNDStateManager.h"
#include "drawing/kernel/QNDDrawView.h"
#include "drawing/kernel/QNDSelectionManager.h"
#include "graphics/TMGraphics.h"
#include "graphics/TMPen.h"
#include "kernel/QNObjectManager.h"
#include "kernel/QNStateUndoManager.h"
#include "kernel/QNUpdateBracket.h"
#include "drawing/kernel/QNDStyleManager.h"
#include "views/drawings/NBDGanttLink.h"
#include "views/drawings/NBDNDItemDrawing.h"
#include "views/drawings/NBDTaskDrawing.h"
#include "views/drawings/NBNDStyle.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

QN_DEFINE_CLASS_RECORD(CNBGanttDrawManager, &QN_CLASS_RECORD(CQNDDrawManager));

namespace {

constexpr std::int32_t kStateLiveMove = 3;
constexpr std::int32_t kStateUserDrag = 6;

// A drawing just made for the class, by its class record (a paste or Link Tasks makes thousands).
template <class T>
T* MadeOf(CQNDDrawing* drawing)
{
    return drawing && drawing->IsKindOf(T::StaticClassID()) ? static_cast<T*>(drawing) : nullptr;
}

// Whether the link is the object filed under the id in its kernel's table: compared by
// address, so a link gone since is not read (nor cast across, which a lookup by id would).
bool IsFiledAs(const CQNDObject& manager, std::int32_t id, const CNBDGanttLink* link)
{
    CQNObjectManager_RTTIObject* table = manager.GetTable();
    if (!table || !link)
        return false;
    const auto& objects = table->GetObjects();
    const auto it = objects.find(id);
    return it != objects.end() && it->second == static_cast<const CQNObject_RTTIObject*>(link);
}

// The same for any drawing kept by id and address.
bool IsFiledAs(const CQNDObject& manager, std::int32_t id, const CQNDDrawing* drawing)
{
    CQNObjectManager_RTTIObject* table = manager.GetTable();
    if (!table || !drawing)
        return false;
    const auto& objects = table->GetObjects();
    const auto it = objects.find(id);
    return it != objects.end() && it->second == static_cast<const CQNObject_RTTIObject*>(drawing);
}

bool IsTaskDrawing(const CQNDDrawing* drawing)
{
    return drawing && drawing->IsKindOf(&QN_CLASS_RECORD(CNBDTaskDrawing));
}

} // namespace

CNBDTaskDrawing* CNBGanttDrawManager::CreateTaskDrawing()
{
    // CreateDrawing puts it on top and in the current layer.
    auto* drawing = MadeOf<CNBDTaskDrawing>(CreateDrawing(&QN_CLASS_RECORD(CNBDTaskDrawing)));
    if (drawing)
        drawing->Invalidate();
    return drawing;
}

INBDTaskDrawing* CNBGanttDrawManager::CreateTaskDrawingInterface()
{
    return CreateTaskDrawing();
}

CNBDNDItemDrawing* CNBGanttDrawManager::CreateNDItemDrawing()
{
    auto* drawing = dynamic_cast<CNBDNDItemDrawing*>(CreateDrawing(&QN_CLASS_RECORD(CNBDNDItemDrawing)));
    if (drawing)
        drawing->Invalidate();
    return drawing;
}

INBDNDItemDrawing* CNBGanttDrawManager::CreateNDItemDrawingInterface()
{
    return CreateNDItemDrawing();
}

CNBNDStyle* CNBGanttDrawManager::GetNDStyle() const
{
    return m_ndStyleId < 0 ? nullptr : dynamic_cast<CNBNDStyle*>(FindKernelObject(m_ndStyleId));
}

std::int32_t CNBGanttDrawManager::GetNDStyleId() const
{
    return GetNDStyle() ? m_ndStyleId : -1;
}

void CNBGanttDrawManager::ResetInteraction()
{
    CQNDDrawManager::ResetInteraction();
    auto* style = dynamic_cast<CNBNDStyle*>(CreateKernelObject(&QN_CLASS_RECORD(CNBNDStyle)));
    m_ndStyleId = style ? style->GetID() : -1;
    if (!style)
        return;
    CQNDStyleManager* styles = GetStyleManager();
    style->ApplyDefaults(styles ? dynamic_cast<CQNDStyle*>(styles->GetDefaultStyle()) : nullptr);
}

CNBDGanttLink* CNBGanttDrawManager::CreateGanttLink(std::int32_t type, CQNDDrawing* start, CQNDDrawing* end)
{
    CQNUpdateBracket<CQNDObject> update(*this);
    auto* link = MadeOf<CNBDGanttLink>(CreateDrawing(&QN_CLASS_RECORD(CNBDGanttLink)));
    if (!link)
        return nullptr;
    link->SetLink(type, start, end);
    if (start && end)
        link->Invalidate();
    return link;
}

INBDGanttLink* CNBGanttDrawManager::CreateGanttLinkInterface(std::int32_t type, CQNDActiveZone* start,
                                                             CQNDActiveZone* end)
{
    auto* from = dynamic_cast<CQNDDrawing*>(start);
    auto* to = dynamic_cast<CQNDDrawing*>(end);
    if (!from || !to)
        return nullptr;
    return CreateGanttLink(type, from, to);
}

std::vector<CNBDGanttLink*> CNBGanttDrawManager::CreateGanttLinks(const std::vector<SNewLink>& links)
{
    std::vector<CNBDGanttLink*> made;
    made.reserve(links.size());
    if (links.empty())
        return made;
    CQNUpdateBracket<CQNDObject> update(*this);
    // Made together, then given their ends unrouted: the bulk move's end routes them all in
    // one pass.
    const CNBGanttBulkMove bulk(this);
    const auto wanted = static_cast<std::size_t>(
        std::count_if(links.begin(), links.end(), [](const SNewLink& l) { return l.start && l.end; }));
    const std::vector<CQNDDrawing*> drawings = CreateDrawings(&QN_CLASS_RECORD(CNBDGanttLink), wanted);
    auto next = drawings.begin();
    for (const SNewLink& request : links) {
        CNBDGanttLink* link = nullptr;
        if (request.start && request.end && next != drawings.end())
            link = MadeOf<CNBDGanttLink>(*next++);
        if (link) {
            link->SetLinkTypeEx(request.type, false);
            link->SetStartDrawingEx(request.start, false);
            link->SetEndDrawingEx(request.end, false);
        }
        made.push_back(link);
    }
    return made;
}

void CNBGanttDrawManager::NoteStaleRoute(const CNBDGanttLink& link)
{
    m_staleRoutes.push_back({link.GetID(), const_cast<CNBDGanttLink*>(&link)});
    if (link.RouteCount() != 0)
        m_laidNoted = true;
}

void CNBGanttDrawManager::RouteStaleLinks(bool invalidate, const SBand* band)
{
    if (invalidate && !m_laidNoted)
        return;
    // Every noted link is taken now; those noted again say whether they were laid.
    m_laidNoted = false;
    std::vector<SStaleRoute> stale;
    stale.swap(m_staleRoutes);
    // Links gone since are dropped first, by address only, so that the links still filed can
    // be read ahead: a date move routes thousands, each waiting on memory for itself, its
    // record and its two bars.
    stale.erase(std::remove_if(stale.begin(), stale.end(),
                               [this](const SStaleRoute& noted) { return !IsFiledAs(*this, noted.id, noted.link); }),
                stale.end());
    constexpr std::size_t kSelfAhead = 12;
    constexpr std::size_t kPartsAhead = 6;
    constexpr std::size_t kEndsAhead = 3;
    for (std::size_t i = 0; i < stale.size(); ++i) {
        if (i + kSelfAhead < stale.size())
            stale[i + kSelfAhead].link->PrefetchSelf();
        if (i + kPartsAhead < stale.size())
            stale[i + kPartsAhead].link->PrefetchParts();
        if (i + kEndsAhead < stale.size())
            stale[i + kEndsAhead].link->PrefetchEnds();
        const SStaleRoute noted = stale[i];
        if (noted.link->GetClassID() != &QN_CLASS_RECORD(CNBDGanttLink))
            continue;
        CNBDGanttLink* link = noted.link;
        if (invalidate && link->RouteCount() == 0) {
            // Never laid (just loaded, or towards a deleted end): it waits for its first use.
            m_staleRoutes.push_back(noted);
            continue;
        }
        if (double top = 0.0, bottom = 0.0; band && link->IsRouteStale() && RouteSpan(*link, top, bottom) && !Meets(*band, top, bottom)) {
            // Still noted (IsStaleNoted), so that its ends' moves do not note it twice.
            m_offViewRoutes.Add({noted.id, link, top, bottom, m_travel});
            continue;
        }
        link->SetStaleNoted(false);
        // A link towards a deleted end stays stale and is noted again.
        if (link->IsRouteStale()) {
            link->RecalcRoute();
            if (invalidate && !link->IsDeleted())
                link->InvalidateOwnArea();
        }
        if (link->IsRouteStale() && !link->IsDeleted())
            link->MarkRouteStale();
    }
}

void CNBGanttDrawManager::EndBulkMove()
{
    // Routed while still quiet: the whole view is repainted next.
    if (GetQuietMoveDepth() == 1) {
        const SBand band = VisibleBand();
        RouteStaleLinks(false, &band);
    }
    EndQuietMoves();
    if (GetQuietMoveDepth() == 0)
        m_placingBandMeasured = false;
}

CNBGanttDrawManager::SBand CNBGanttDrawManager::PlacingBand()
{
    if (GetQuietMoveDepth() == 0)
        return VisibleBand();
    if (!m_placingBandMeasured) {
        m_placingBand = VisibleBand();
        m_placingBandMeasured = true;
    }
    return m_placingBand;
}

CNBGanttDrawManager::SBand CNBGanttDrawManager::VisibleBand() const
{
    // A drawing shown in no window (a chart made to be printed or read) has nothing out of
    // sight: it is kept up to date as it changes.
    CQNRect client = GetView().GetClientRect();
    if (!(client.Height() > 0.0) || !(client.Width() > 0.0))
        return {-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    GetView().ClientToViewRect(client);
    return {client.top, client.bottom};
}

bool CNBGanttDrawManager::RouteSpan(const CNBDGanttLink& link, double& top, double& bottom)
{
    const CQNDDrawing* start = link.GetStart();
    const CQNDDrawing* end = link.GetEnd();
    if (!start || !end || start->IsDeleted() || end->IsDeleted())
        return false;
    // Between the two middle lines, a detour a stub beyond the start's, the arrow head's
    // half width around the end's.
    const CQNRect s = start->GetBoundingRect();
    const CQNRect e = end->GetBoundingRect();
    constexpr double margin = CNBDGanttLink::kStub + CNBDGanttLink::kArrowSize + 1.0;
    top = std::min(s.top, e.top) - margin;
    bottom = std::max(s.bottom, e.bottom) + margin;
    return std::isfinite(top) && std::isfinite(bottom);
}

void CNBGanttDrawManager::BarSpan(const CQNDDrawing& bar, double& top, double& bottom)
{
    // The hit bounds reach beyond the rectangle (a summary's ends, the outline): a cell's
    // height of slack covers them without measuring each.
    const CQNRect rect = bar.GetBoundingRect();
    top = rect.top - CQNDHitIndex::kCellSize;
    bottom = rect.bottom + CQNDHitIndex::kCellSize;
}

void CNBGanttDrawManager::DropHitNoteOf(const CNBDTaskDrawing& bar)
{
    double top = 0.0, bottom = 0.0;
    BarSpan(bar, top, bottom);
    DropHitNote(bar, top, bottom);
}

bool CNBGanttDrawManager::OnNotify(CQNBroadcaster* broadcaster, CQNNotification* notification)
{
    const bool handled = CQNDDrawManager::OnNotify(broadcaster, notification);
    if ((m_leftBars.empty() && m_offViewRoutes.empty()) || !notification)
        return handled;
    if (auto* restore = dynamic_cast<CQNStateUndoNotification*>(notification))
        for (const auto& [kind, object] : restore->GetRestoreList())
            if (object && !object->IsDeleted() && object->GetFamily() == CQNStateUndoObject::EFamily::kDraw)
                if (auto* drawing = static_cast<CQNDObject*>(object); drawing->GetClassID() == &QN_CLASS_RECORD(CNBDTaskDrawing)) {
                    auto& bar = *static_cast<CNBDTaskDrawing*>(drawing);
                    if (bar.m_partsLeft)
                        DropHitNoteOf(bar);
                    if (bar.m_partsLeft || !m_offViewRoutes.empty()) {
                        NoteRestored(bar.GetID());
                        if (!m_offViewRoutes.empty())
                            ForEachLinkOf(bar, [this](CNBDGanttLink& link) { NoteRestored(link.GetID()); });
                    }
                }
    return handled;
}

void CNBGanttDrawManager::NoteRestored(std::int32_t id)
{
    if (m_restoredBits.empty())
        m_restoredBits.assign(kRestoredWords, 0);
    const auto bit = static_cast<std::uint32_t>(id) % (kRestoredWords * 64);
    m_restoredBits[bit / 64] |= std::uint64_t{1} << (bit % 64);
    m_anyRestored = true;
}

void CNBGanttDrawManager::NoteBarPartsLeft(CNBDTaskDrawing& bar)
{
    double top = 0.0, bottom = 0.0;
    BarSpan(bar, top, bottom);
    m_leftBars.Add({bar.GetID(), &bar, top, bottom, m_travel});
    ForEachLinkOf(bar, [](CNBDGanttLink& link) { link.MarkRouteStale(); });
    bar.m_linksNotedStale = true;
}

void CNBGanttDrawManager::NoteBarMovedAgain(CNBDTaskDrawing& bar)
{
    // Every edit of a long plan moves the bars below the window again: their links are read
    // only where one of them was laid since.
    if (bar.m_linksNotedStale)
        return;
    ForEachLinkOf(bar, [](CNBDGanttLink& link) { link.MarkRouteStale(); });
    bar.m_linksNotedStale = true;
}

template <class Done>
void CNBGanttDrawManager::TakeWaiting(SWaitingList& waiting, const SBand* band, Done&& done)
{
    // Thousands may wait below the window after a reschedule: a paint of the rows above them
    // does not walk them.
    if (band && !m_anyRestored && !waiting.MayMeet(*band, m_travel))
        return;
    // What keeps waiting is moved to the front of the list in place: a paint asks twice, and
    // tens of thousands may wait after a block command.
    SWaitingList all;
    all.items.swap(waiting.items);
    waiting = SWaitingList();
    std::size_t kept = 0;
    for (SWaiting& w : all.items) {
        if (band) {
            const bool restored = WasRestored(w.id);
            if (const double slack = m_travel - w.travel;
                !restored && slack > 0.0 && !Meets({band->top - slack, band->bottom + slack}, w.top, w.bottom)) {
                all.Widen(w);
                all.items[kept++] = w;
                continue;
            }
            if (restored || w.travel != m_travel) {
                // Rows moved since it was measured: measured again, when it is still there.
                if (!IsFiledAs(*this, w.id, w.drawing))
                    continue;
                double top = 0.0, bottom = 0.0;
                if (w.drawing->GetClassID() == &QN_CLASS_RECORD(CNBDGanttLink)) {
                    if (!RouteSpan(*static_cast<CNBDGanttLink*>(w.drawing), top, bottom))
                        top = -std::numeric_limits<double>::infinity(), bottom = std::numeric_limits<double>::infinity();
                } else {
                    BarSpan(*w.drawing, top, bottom);
                }
                w.top = top;
                w.bottom = bottom;
                w.travel = m_travel;
            }
            if (!Meets(*band, w.top, w.bottom)) {
                all.Widen(w);
                all.items[kept++] = w;
                continue;
            }
        }
        if (IsFiledAs(*this, w.id, w.drawing))
            done(*w.drawing);
    }
    all.items.resize(kept);
    // Whatever the work noted meanwhile stays with it.
    for (const SWaiting& w : waiting.items)
        all.Add(w);
    waiting = std::move(all);
}

void CNBGanttDrawManager::BringUpToDate(const CQNDHitIndex::Query* query)
{
    if (!query) {
        BringUpToDate(static_cast<const SBand*>(nullptr));
        return;
    }
    if (query->none || (m_leftBars.empty() && m_offViewRoutes.empty() && m_shiftRuns.empty()))
        return;
    const SBand band = BandOf(*query);
    BringUpToDate(&band);
}

CNBGanttDrawManager::SBand CNBGanttDrawManager::BandOf(const CQNDHitIndex::Query& query)
{
    return {static_cast<double>(query.y1) * CQNDHitIndex::kCellSize,
            static_cast<double>(query.y2 + 1) * CQNDHitIndex::kCellSize};
}

bool CNBGanttDrawManager::WaitsOutside(const CQNDActiveZone& zone, const CQNDHitIndex::Query& query) const
{
    if (zone.GetClassID() != &QN_CLASS_RECORD(CNBDGanttLink))
        return false;
    const auto& link = static_cast<const CNBDGanttLink&>(zone);
    if (!link.IsRouteStale() || !link.IsStaleNoted())
        return false;
    // Links never laid stand filed at the chart's corner, thousands after a block of new
    // links; one that waits now runs outside the rows or towards a deleted end, and shows
    // nothing there either way.
    if (link.RouteCount() == 0)
        return true;
    double top = 0.0, bottom = 0.0;
    return RouteSpan(link, top, bottom) && !Meets(BandOf(query), top, bottom);
}

void CNBGanttDrawManager::BringUpToDate(const SBand* band)
{
    if (m_leftBars.empty() && m_offViewRoutes.empty() && m_staleRoutes.empty() && m_shiftRuns.empty())
        return;
    // Quietly: a paint paints what it brought up to date right after, and what a store or a
    // copy brings up to date lies out of sight.
    const bool suspended = IsInvalidationSuspended();
    if (!suspended)
        SuspendInvalidation();
    BeginQuietMoves();
    FollowShiftedLinks(band);
    TakeWaiting(m_leftBars, band, [](CQNDDrawing& bar) { static_cast<CNBDTaskDrawing&>(bar).PlaceLeftParts(); });
    // A link towards a deleted end stays stale and is noted again, as RouteStaleLinks does.
    TakeWaiting(m_offViewRoutes, band, [](CQNDDrawing& drawing) {
        auto& link = static_cast<CNBDGanttLink&>(drawing);
        link.SetStaleNoted(false);
        if (link.IsRouteStale())
            link.RecalcRoute();
        if (link.IsRouteStale() && !link.IsDeleted())
            link.MarkRouteStale();
    });
    if (m_anyRestored) {
        std::fill(m_restoredBits.begin(), m_restoredBits.end(), 0);
        m_anyRestored = false;
    }
    // The links the bars just placed noted, and any noted before.
    RouteStaleLinks(false, band);
    EndQuietMoves();
    if (GetQuietMoveDepth() == 0)
        m_placingBandMeasured = false;
    if (!suspended)
        ResumeInvalidation();
}

template <class F>
void CNBGanttDrawManager::ForEachLinkOf(const CNBDTaskDrawing& bar, F&& f)
{
    // Read from the bar's listeners, not heard through a notice: a bulk move tells nobody.
    // Their set as it stands, in no order (a shift of every bar reads them all, and the order
    // of attachment would cost a lookup per listener); gathered first, since f may attach.
    constexpr std::size_t kOnStack = 16;
    std::array<CNBDGanttLink*, kOnStack> few;
    std::vector<CNBDGanttLink*> many;
    std::size_t count = 0;
    bar.ForEachListenerUnordered([&](CQNListener* listener) {
        if (listener->GetClassID() != &QN_CLASS_RECORD(CNBDGanttLink))
            return;
        auto* link = static_cast<CNBDGanttLink*>(listener);
        if (count < kOnStack)
            few[count] = link;
        else
            many.push_back(link);
        ++count;
    });
    for (std::size_t i = 0; i < count; ++i)
        f(i < kOnStack ? *few[i] : *many[i - kOnStack]);
}

void CNBGanttDrawManager::ShiftBars(const std::vector<SBarTop>& bars, double dy)
{
    if (bars.empty())
        return;
    // Its end routes the links left stale and repaints the view once.
    const CNBGanttBulkMove bulk(this);
    NoteBarsMovedVertically(dy);
    bool moved = false;
    SShiftRun run;
    run.bars.reserve(bars.size());
    run.lowest = run.highest = dy;
    // Bars up to the band's reach are followed at the end of this shift: their filing is
    // moved along now, which costs less than measuring them then (a paste shifts by a
    // thousand rows).
    const SBand band = VisibleBand();
    const double reach = band.bottom + std::fabs(dy) + CQNDHitIndex::kCellSize;
    constexpr std::size_t kSelfAhead = 12;
    constexpr std::size_t kPartsAhead = 6;
    for (std::size_t i = 0; i < bars.size(); ++i) {
        if (i + kSelfAhead < bars.size())
            bars[i + kSelfAhead].bar->PrefetchForMove();
        if (i + kPartsAhead < bars.size())
            bars[i + kPartsAhead].bar->PrefetchMoveRecord();
        const SBarTop& placed = bars[i];
        CNBDTaskDrawing& bar = *placed.bar;
        const CQNPoint was = bar.GetOrigin();
        if (!bar.SetOriginQuietly({was.x, placed.top}))
            continue;
        if (placed.top <= reach && !bar.m_filingLeft) {
            moved |= NoteDrawingShifted(&bar, placed.top - was.y);
        } else {
            // Its filing in the hit index follows with its links, when a band reaches it.
            moved |= NoteDrawingShiftedLeavingHit(&bar, placed.top - was.y);
            bar.m_filingLeft = true;
        }
        run.bars.push_back({bar.GetID(), &bar, placed.top});
    }
    if (moved)
        UpdateDocumentSizeNowOrAtEnd();
    if (run.bars.empty())
        return;
    // A run whose bars still waiting are the last ones of this run (the rows below an insert
    // that its undo shifts back) is taken into it: its bars moved by this run's distance on
    // top of what they had moved.
    std::erase_if(m_shiftRuns, [&run, dy](const SShiftRun& older) {
        const std::size_t waiting = older.bars.size() - older.from;
        if (waiting > run.bars.size() ||
            !std::equal(older.bars.begin() + static_cast<std::ptrdiff_t>(older.from), older.bars.end(),
                        run.bars.end() - static_cast<std::ptrdiff_t>(waiting),
                        [](const SShiftedBar& a, const SShiftedBar& b) { return a.bar == b.bar && a.id == b.id; }))
            return false;
        run.lowest = std::min(run.lowest, dy + older.lowest);
        run.highest = std::max(run.highest, dy + older.highest);
        return true;
    });
    m_shiftRuns.push_back(std::move(run));
    FollowShiftedLinks(&band);
}

void CNBGanttDrawManager::FollowShiftedLinks(const SBand* band)
{
    if (m_shiftRuns.empty())
        return;
    if (++m_shiftSerial == 0) {
        // The links keep 16 bits of the pass: once in 65535 passes every link of the kernel
        // (listed or not, deleted ones too, which undo may bring back) forgets its pass.
        if (CQNObjectManager_RTTIObject* table = GetTable())
            for (const auto entry : table->GetObjects())
                if (entry.second && entry.second->GetClassID() == &QN_CLASS_RECORD(CNBDGanttLink))
                    static_cast<CNBDGanttLink*>(entry.second)->SetShiftStamp(0);
        m_shiftSerial = 1;
    }
    const std::uint16_t pass = m_shiftSerial;
    // Runs that no later one took in (edits far apart) are followed whole beyond the last few,
    // so that what waits stays within a few lists of the chart's bars.
    constexpr std::size_t kRunsKept = 4;
    const std::size_t followedWhole = m_shiftRuns.size() > kRunsKept ? m_shiftRuns.size() - kRunsKept : 0;
    // Ahead only by address: a bar further on may be gone (it is checked when reached).
    constexpr std::size_t kAhead = 8;
    for (std::size_t r = 0; r < m_shiftRuns.size(); ++r) {
        SShiftRun& run = m_shiftRuns[r];
        // A waiting link lies within the slack of its bars, and a bar's hit bounds and its
        // links' turns reach less than a cell beyond its rows.
        const double slack = std::max(std::fabs(run.lowest), std::fabs(run.highest)) + CQNDHitIndex::kCellSize;
        const double reach = band && r >= followedWhole ? band->bottom + slack : std::numeric_limits<double>::infinity();
        std::vector<SShiftedBar>& bars = run.bars;
        for (; run.from < bars.size() && bars[run.from].top <= reach; ++run.from) {
            if (run.from + kAhead < bars.size())
                bars[run.from + kAhead].bar->PrefetchSelf();
            const SShiftedBar& shifted = bars[run.from];
            if (!IsFiledAs(*this, shifted.id, shifted.bar))
                continue;
            if (shifted.bar->m_filingLeft) {
                shifted.bar->m_filingLeft = false;
                FileShiftedNow(*shifted.bar);
            }
            ForEachLinkOf(*shifted.bar, [pass](CNBDGanttLink& link) {
                // A stale link is laid where it is noted; a link heard by a bar it no longer
                // ends at is laid from its ends all the same.
                if (link.GetShiftStamp() == pass || link.IsRouteStale())
                    return;
                link.SetShiftStamp(pass);
                const CQNDDrawing* start = link.GetStart();
                const CQNDDrawing* end = link.GetEnd();
                if (start && end && !start->IsDeleted() && !end->IsDeleted())
                    link.RecalcRoute();
                else
                    link.MarkRouteStale();
            });
        }
    }
    std::erase_if(m_shiftRuns, [](const SShiftRun& run) { return run.from == run.bars.size(); });
}

std::size_t CNBGanttDrawManager::GetWaitingCount() const
{
    std::size_t count = m_leftBars.size() + m_offViewRoutes.size();
    for (const SShiftRun& run : m_shiftRuns)
        count += run.bars.size() - run.from;
    return count;
}

void CNBGanttDrawManager::NoteBarPlaced(const CNBDTaskDrawing& bar)
{
    bar.NoteMovedQuietly();
    ForEachLinkOf(bar, [](CNBDGanttLink& link) { link.MarkRouteStale(); });
}

void CNBGanttDrawManager::NoteBarMoved(CNBDTaskDrawing& bar, double dx, double dy)
{
    NoteDrawingMoved(&bar, dx, dy);
    // The index moved a filing a shift left behind: it is measured where the bar stands.
    if (bar.m_filingLeft) {
        bar.m_filingLeft = false;
        FileShiftedNow(bar);
    }
    SetExtentDirty();
    ForEachLinkOf(bar, [](CNBDGanttLink& link) { link.MarkRouteStale(); });
}

CNBGanttBulkMove::CNBGanttBulkMove(CNBGanttDrawManager* manager) : m_manager(manager)
{
    if (m_manager)
        m_manager->BeginBulkMove();
}

CNBGanttBulkMove::~CNBGanttBulkMove()
{
    if (m_manager)
        m_manager->EndBulkMove();
}

void CNBGanttDrawManager::RegisterClasses(FactoryMap& classes)
{
    CQNDDrawManager::RegisterClasses(classes);
    classes[&QN_CLASS_RECORD(CNBDTaskDrawing)] = &MakeObject<CNBDTaskDrawing>;
    classes[&QN_CLASS_RECORD(CNBDGanttLink)] = &MakeObject<CNBDGanttLink>;
    classes[&QN_CLASS_RECORD(CNBDTaskCompleteActiveZone)] = &MakeObject<CNBDTaskCompleteActiveZone>;
    classes[&QN_CLASS_RECORD(CNBDTaskDeadlineActiveZone)] = &MakeObject<CNBDTaskDeadlineActiveZone>;
    classes[&QN_CLASS_RECORD(CNBDNDItemDrawing)] = &MakeObject<CNBDNDItemDrawing>;
    classes[&QN_CLASS_RECORD(CNBNDStyle)] = &MakeObject<CNBNDStyle>;
    // One network-diagram style per kernel: making another answers the existing one.
    AddSingleInstanceClass(&QN_CLASS_RECORD(CNBNDStyle));
}

std::int32_t CNBGanttDrawManager::OnViewMouse(std::int32_t kind, const CQNPoint& point, std::int32_t modifiers)
{
    if (kind != 2 && kind != 4 && kind != 6)
        return CQNDDrawManager::OnViewMouse(kind, point, modifiers);
    CQNPoint client = point;
    GetView().ViewToClient(client);
    if (client.y > m_topBand)
        return CQNDDrawManager::OnViewMouse(kind, point, modifiers);
    // Inside the band: a move ends the hover as if the pointer had left; presses and
    // releases never reach the drawings.
    if (kind == 2)
        CQNDDrawManager::OnViewMouse(1, point, modifiers);
    return 0;
}

void CNBGanttDrawManager::OnDraw(ITMGraphics& graphics, const CQNRect& viewRect)
{
    CQNRect clip = viewRect;
    clip.Normalize();
    CQNDDrawManager::OnDraw(graphics, clip);
    const CQNDStateManager* machine = GetStateManager();
    CQNDDrawing* source = FirstSelected();
    if (!machine || machine->GetStateNumber() != kStateUserDrag || !source)
        return;
    const CQNPoint from = source->GetBoundingRect().GetCenter();
    graphics.BeginPath();
    graphics.AddLine(from.x, from.y, m_dragPoint.x, m_dragPoint.y);
    graphics.StartFigure(false);
    graphics.StrokePath(CTMPen(TM_COLOR::FromArgb(1, 0, 0, 0, 0), 1.0));
}

void CNBGanttDrawManager::OnEndUpdate()
{
    const SBand band = VisibleBand();
    RouteStaleLinks(true, &band);
    CQNDDrawManager::OnEndUpdate();
}

bool CNBGanttDrawManager::ShowsCriticalOutline(const CNBDTaskDrawing& bar) const
{
    return m_criticalRule ? m_criticalRule(bar) : bar.IsCritical();
}

void CNBGanttDrawManager::PaintDrawings(ITMGraphics& graphics, const CQNRect* area)
{
    // Printing paints every drawing; the page's clip does the rest.
    if (!area) {
        BringUpToDate(static_cast<const SBand*>(nullptr));
        CQNDDrawManager::PaintDrawings(graphics, area);
        return;
    }
    const SBand band{area->top, area->bottom};
    BringUpToDate(&band);
    // A bar whose label is not measured yet paints wherever it is, so that the label is
    // measured; its hit bounds do not hold the label yet. Bars up to one area to the left
    // are asked too, so that a label reaching into the area is not left out.
    CQNRect query = *area;
    query.left -= area->Width();
    m_paintCandidates.clear();
    HitCandidates(CQNDHitIndex::RectQuery(query), m_paintCandidates);
    struct Item {
        CQNDDrawing* drawing;
        std::int32_t layer;
        bool other; // not a link: painted after the links of its layer
        std::int32_t pos;
    };
    std::vector<Item> items;
    items.reserve(m_paintCandidates.size());
    for (const CQNDHitIndex::Entry& e : m_paintCandidates) {
        // Listed top-level entries are drawings; the class record spares a cross cast each.
        if (e.layer < 0 || !e.drawing->IsKindOf(&QN_CLASS_RECORD(CQNDDrawing)))
            continue;
        auto* drawing = static_cast<CQNDDrawing*>(e.drawing);
        items.push_back({drawing, e.layer, !drawing->IsKindOf(&QN_CLASS_RECORD(CQNDConnector)), e.layerPos});
    }
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.layer != b.layer)
            return a.layer < b.layer;
        if (a.other != b.other)
            return b.other;
        return a.pos < b.pos;
    });
    std::int32_t layerIndex = -1;
    bool layerShown = false;
    for (const Item& item : items) {
        if (item.layer != layerIndex) {
            layerIndex = item.layer;
            const CQNDLayer* layer = GetLayer(static_cast<std::size_t>(layerIndex));
            layerShown = layer && layer->IsVisible();
        }
        if (layerShown)
            item.drawing->Paint(graphics, area);
    }
}

bool CNBGanttDrawManager::CanUserDrag(const CQNPoint& point)
{
    if (!IsTaskDrawing(FirstSelected()))
        return false;
    const double dy = std::fabs(point.y - CQNDState::PressPoint().y);
    const CQNDStateManager* machine = GetStateManager();
    if (machine && machine->GetStateNumber() == kStateLiveMove)
        return dy > kUserDragDistance;
    return dy < kUserDragDistance;
}

void CNBGanttDrawManager::OnUserDragStart()
{
    CQNDDrawing* source = FirstSelected();
    if (!source)
        return;
    m_dragPoint = source->GetBoundingRect().GetCenter();
    source->SetHighlighted(true);
    InvalidateRect(nullptr);
}

void CNBGanttDrawManager::OnUserDragStop()
{
    // The drop may have made a link and moved the selection off the source: every bar the
    // drag marked loses its mark, not only the one selected now.
    if (const CQNDDrawingStorageFields* r = ReadStorage())
        for (const auto& ref : r->items)
            if (auto* drawing = dynamic_cast<CQNDDrawing*>(ref.Get()); drawing && drawing->IsHighlighted())
                drawing->SetHighlighted(false);
    SetHotDrawing(nullptr);
    InvalidateRect(nullptr);
}

void CNBGanttDrawManager::OnUserDragOver(const CQNPoint& point)
{
    CQNDDrawing* source = FirstSelected();
    if (!source)
        return;
    // The line painted to the old pointer position goes.
    CQNRect line(source->GetBoundingRect().GetCenter(), m_dragPoint);
    line.Inflate(1.0);
    InvalidateRect(&line);
    m_dragPoint = point;
    if (CQNDDrawing* hot = GetHotDrawing()) {
        hot->SetHighlighted(false);
        hot->Invalidate();
    }
    SetHotDrawing(nullptr);
    CQNDDrawing* target = DrawingHitAt(point);
    if (IsTaskDrawing(target)) {
        SetHotDrawing(target);
        target->SetHighlighted(true);
        target->Invalidate();
    }
}

void CNBGanttDrawManager::OnUserDragDrop(std::int32_t, const CQNPoint& point)
{
    PostEvent(std::make_unique<CQNDDrawKernelEventEndUserDrag>(DrawingHitAt(point), FirstSelected(), point.x, point.y),
              true);
}

CQNDDrawing* CNBGanttDrawManager::FirstSelected() const
{
    const CQNDSelectionManager* selection = GetSelectionManager();
    return selection ? dynamic_cast<CQNDDrawing*>(selection->At(0)) : nullptr;
}

CQNDDrawing* CNBGanttDrawManager::DrawingHitAt(const CQNPoint& point)
{
    CQNDActiveZone* zone = HitTest(point);
    return zone ? dynamic_cast<CQNDDrawing*>(zone->GetOwnerDrawing()) : nullptr;
}
