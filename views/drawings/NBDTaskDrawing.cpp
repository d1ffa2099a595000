#include "views/drawings/NBDTaskDrawing.h"

#include "drawing/interaction/QNDInnerMessage.h"
#include "drawing/kernel/QNDDrawManager.h"
#include "drawing/kernel/QNDHitIndex.h"
#include "graphics/TMBrush.h"
#include "graphics/TMFont.h"
#include "graphics/TMGraphics.h"
#include "graphics/TMPen.h"
#include "kernel/QNStateUndoManager.h"
#include "kernel/QNUpdateBracket.h"
#include "views/drawings/NBDrawKernel.h"
#include "views/drawings/NBGanttDrawManager.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

QN_DEFINE_CLASS_RECORD(CNBDTaskDrawing, &QN_CLASS_RECORD(CQNDDrawing));
QN_DEFINE_CLASS_RECORD(CNBDTaskCompleteActiveZone, &QN_CLASS_RECORD(CQNDActiveZone));
QN_DEFINE_CLASS_RECORD(CNBDTaskDeadlineActiveZone, &QN_CLASS_RECORD(CQNDActiveZone));

namespace {

// What Place holds for the bar it moves while it moves it (see there), innermost first. The
// left edge is NaN unless the bar goes back to where it stood before one of its last resizes.
struct SHeldDeadline {
    const CNBDTaskDrawing* bar;
    double offset;
    double left;
    const SHeldDeadline* outer;
};
const SHeldDeadline* g_heldDeadline = nullptr;

const SHeldDeadline* HeldDeadlineOf(const CNBDTaskDrawing* bar)
{
    for (const SHeldDeadline* held = g_heldDeadline; held; held = held->outer)
        if (held->bar == bar)
            return held;
    return nullptr;
}

constexpr std::int32_t kCursorResize = 2;
constexpr std::int32_t kCursorHand = 5;
constexpr std::int32_t kHighlightLineStyle = 10;

// A bar with rounded ends over (l, t, r, b), filled with the brush when given, outlined.
void AddRoundedBar(ITMGraphics& g, double l, double t, double r, double b)
{
    const double i = r - l < 5.2 ? (r - l) / 2.0 : 2.6;
    const double k = (b - t) / 3.0;
    g.BeginPath();
    g.AddLine(l + i, t, r - i, t);
    g.AddBezier(r - i, t, r - i + k, t, r - i + k, b, r - i, b);
    g.AddLine(r - i, b, l + i, b);
    g.AddBezier(l + i, b, l + i - k, b, l + i - k, t, l + i, t);
    g.StartFigure(true);
}

void Polygon(ITMGraphics& g, const std::vector<CQNPoint>& points)
{
    g.BeginPath();
    g.AddLines(points.data(), static_cast<int>(points.size()));
    g.StartFigure(true);
}

// The handles a bar keeps, in the order its zone list has them; their bits in the mask of
// enabled ones.
constexpr int kHeldCount = 4;
constexpr std::uint32_t kEdgeHandles = kQNDHandleLeft | kQNDHandleRight;
constexpr std::uint32_t kHeldEdges = 0b0011;
constexpr std::uint32_t kHeldComplete = 0b0100;
constexpr std::uint32_t kHeldDeadline = 0b1000;

const ClassID* HeldClass(int index)
{
    static const ClassID* const classes[kHeldCount] = {
        &QN_CLASS_RECORD(CQNDHLActiveZone), &QN_CLASS_RECORD(CQNDHRActiveZone),
        &QN_CLASS_RECORD(CNBDTaskCompleteActiveZone), &QN_CLASS_RECORD(CNBDTaskDeadlineActiveZone)};
    return classes[index];
}

std::int32_t HeldCursor(int index)
{
    return index == 0 ? QNDHandleCursor(kQNDHandleLeft)
                      : index == 1 ? QNDHandleCursor(kQNDHandleRight) : index == 2 ? kCursorResize : kCursorHand;
}

} // namespace

template <class F>
void CNBDTaskDrawing::ForEachHandle(std::initializer_list<const ClassID*> classes, F&& f) const
{
    // The first zone of each class, as FindZoneOfClass answers it.
    if (!ReadD())
        return;
    std::uint32_t seen = 0;
    for (const auto& ref : Zones()) {
        CQNDActiveZone* zone = ref.Get();
        if (!zone)
            continue;
        std::uint32_t bit = 1;
        for (const ClassID* cls : classes) {
            if (zone->GetClassID() == cls && !(seen & bit)) {
                seen |= bit;
                f(*zone);
                break;
            }
            bit <<= 1;
        }
    }
}

// ---- set-up and stored form ----------------------------------------------------------------

void CNBDTaskDrawing::Init()
{
    // Geometry and visibility follow the model and stay out of the history.
    SetOriginUnrecorded(true);
    SetSizeUnrecorded(true);
    SetVisibilityOverride(true);
    m_handlesLive = false;
    m_handlesFollow = false;
    m_labelWidth = 0.0;
    m_labelMeasured = true; // nothing to measure yet
    m_handlesHeld = false;
    m_heldLoadKept = 0;
    m_madeHandles.reset();
    CQNDDrawing::Init();
    if (IsKernelLoading())
        return; // the stored zones come with the file
    CQNObjectManager_RTTIObject* table = GetTable();
    if (!table)
        return;
    // The handles take the ids their objects would take, in the order they would be made.
    m_held = SHeldHandles{};
    for (std::int32_t& id : m_held.ids)
        id = table->TakeNextID();
    // The edge and completion handles on, the deadline's off. A new zone sits at 0, which
    // would read as 5 units done: a new bar's completion handle starts at none.
    m_heldEnabled = static_cast<std::uint8_t>(kHeldEdges | kHeldComplete);
    m_held.completeLeft = -kHandleWidth / 2.0;
    m_handlesHeld = true;
    m_handlesLive = true;
    m_handlesFollow = true;
    MarkHitIndexStale(); // the handles count in the hit bounds
}

void CNBDTaskDrawing::Serialize(CQNArch& archive)
{
    CQNDDrawing::Serialize(archive);
    if (archive.IsStoring()) {
        const Prop* r = ReadT();
        const CNBDTaskDrawingFields fields = r ? static_cast<const CNBDTaskDrawingFields&>(*r) : CNBDTaskDrawingFields();
        archive.WriteWString(fields.label.str());
        archive.WriteInt(fields.kind);
        archive.WriteDouble(GetDeadlineOffset());
        archive.WriteBool(fields.deadlineShown);
        archive.WriteBool(fields.critical);
        return;
    }
    Prop* p = WriteT();
    if (!p || archive.IsFailed())
        return;
    std::u16string label;
    archive.ReadWString(label);
    p->label = std::move(label);
    archive.ReadInt(p->kind);
    archive.ReadDouble(p->deadlineOffset);
    archive.ReadBool(p->deadlineShown);
    p->deadlineBarX = GetOrigin().x;
    p->deadlineFollows = !p->deadlineShown;
    archive.ReadBool(p->critical);
    m_labelMeasured = p->label.empty();
    m_labelWidth = 0.0;
}

// ---- the chart's face ----------------------------------------------------------------------

void CNBDTaskDrawing::SetLabel(const std::u16string& label)
{
    // Every refresh of a task sets its bar's face again: an unchanged one writes no record
    // for the history to keep and keeps its measured label.
    if (const Prop* r = ReadT(); r && r->label == label)
        return;
    if (Prop* p = WriteT())
        p->label = label;
    m_labelWidth = 0.0;
    m_labelMeasured = label.empty();
    MarkHitIndexStale();
}

std::u16string CNBDTaskDrawing::GetLabel() const
{
    const Prop* r = ReadT();
    return r ? r->label : std::u16string();
}

void CNBDTaskDrawing::KeepHandlesLive()
{
    // The handles sit on the bar, whose geometry stays out of the history: so does theirs.
    // Recorded, they would stay behind when undo leaves the bar where it is, and placing them
    // again afterwards would file a step of its own (and end the redo history).
    // Every placement of every moved bar comes through here: once all four are out, later
    // placements skip the walk over the zones.
    if (m_handlesLive)
        return;
    int found = 0;
    int following = 0;
    ForEachHandle({&QN_CLASS_RECORD(CQNDHLActiveZone), &QN_CLASS_RECORD(CQNDHRActiveZone),
                   &QN_CLASS_RECORD(CNBDTaskCompleteActiveZone), &QN_CLASS_RECORD(CNBDTaskDeadlineActiveZone)},
                  [&](CQNDActiveZone& zone) {
                      zone.SetOriginUnrecorded(true);
                      zone.SetSizeUnrecorded(true);
                      ++found;
                      if (zone.GetOwner() != this)
                          return;
                      if (zone.SetViewFollowsOwner(true))
                          ++following;
                      // The bar is all a handle tells: no listener set for it in each of
                      // thousands of handles.
                      zone.LetOwnerHearDirectly();
                  });
    m_handlesLive = found == 4;
    m_handlesFollow = m_handlesLive && following == 4;
    // The bar heard its handles until now.
    CompactBroadcasters();
}

bool CNBDTaskDrawing::ZonesFollowOrigin() const
{
    if (!m_handlesFollow)
        return false;
    // Only the four handles, no other zone or child that would wait for a renewal. Handles
    // kept as values and no child ever: nothing to read (a shift of every bar asks each).
    if (AreHandlesUnmade() && !MayHaveChildren())
        return true;
    const CQNDDrawingProp* r = ReadD();
    return r && r->items.empty() && (AreHandlesUnmade() || Zones().size() == 4);
}

void CNBDTaskDrawing::ReattachListeners(CQNListener* fallback)
{
    CQNDDrawing::ReattachListeners(fallback);
    KeepHandlesLive();
}

void CNBDTaskDrawing::SetBounds(double xStart, double xFinish, double yCentre)
{
    Place(xStart, xFinish, yCentre - kBarHeight / 2.0);
}

void CNBDTaskDrawing::SetSpan(double xStart, double xFinish)
{
    // The top as it stands, not recomputed from the centre: the same bits as the row's
    // placement wrote.
    Place(xStart, xFinish, GetOrigin().y);
}

void CNBDTaskDrawing::Place(double xStart, double xFinish, double top)
{
    KeepHandlesLive();
    const bool milestone = GetKind() == kMilestone;
    const CQNPoint origin = milestone ? CQNPoint(xStart - kBarHeight / 2.0, top) : CQNPoint(xStart, top);
    // A hidden marker's offset is placed again after the move (SetDeadline): until then the
    // handles go by the one it was last measured at, which is where the bar stands, or for an
    // undo or redo where the bar goes back to.
    CNBGanttDrawManager* manager = CNBGanttDrawManager::Of(GetDrawManager());
    const Prop* r = ReadT();
    const bool restoring = manager && manager->IsPlacingRestored();
    const double heldOffset = r && !r->deadlineShown && r->deadlineFollows && restoring
                                  ? (r->deadlineOffset + r->deadlineBarX) - origin.x
                                  : GetDeadlineOffset();
    const CQNSize size = milestone ? CQNSize(kBarHeight, kBarHeight)
                                   : CQNSize(std::max(xFinish, xStart + kMinWidth) - xStart, kBarHeight);
    // A hidden marker's handle sits where the last resize put it, which depends on where the
    // bar stood before: an undo or redo that takes the bar back to where it stood before one
    // of its last resizes puts the handle back as well, so the drawings store as they did
    // (undo after undo steps back through them).
    double heldLeft = std::numeric_limits<double>::quiet_NaN();
    if (!IsDeleted() && size != GetSize()) {
        if (restoring && r && !r->deadlineShown && m_beforeResizes)
            for (auto before = m_beforeResizes->rbegin(); before != m_beforeResizes->rend(); ++before)
                if (origin.x == before->x && size.cx == before->width) {
                    heldLeft = before->deadlineLeft;
                    break;
                }
        // A bar's first placement takes it from the size every zone starts with: no undo or
        // redo takes it back there.
        if (double deadlineLeft = 0.0; GetSize() != CQNSize(2.0, 2.0) && DeadlineLeft(deadlineLeft))
            KeepBeforeResize({GetOrigin().x, GetSize().cx, m_partsLeft && m_leftResized ? m_leftDeadlineLeft : deadlineLeft});
    }
    const SHeldDeadline held{this, heldOffset, heldLeft, g_heldDeadline};
    g_heldDeadline = &held;
    m_deadlineHeld = true;
    struct Release {
        bool& flag;
        const SHeldDeadline* outer;
        ~Release()
        {
            flag = false;
            g_heldDeadline = outer;
        }
    } release{m_deadlineHeld, held.outer};
    // Inside a bulk move (an edit that moves thousands of bars) nobody is told one by one:
    // the kernel takes one note and the links are routed once at the end of the move.
    if (manager && origin.y != GetOrigin().y)
        manager->NoteBarsMovedVertically(origin.y - GetOrigin().y);
    if (manager && manager->AreMovesQuiet() && IsOriginUnrecorded() && IsSizeUnrecorded()) {
        if (MayLeaveParts(*manager, origin, size)) {
            const bool moved = SetOriginQuietly(origin);
            const bool resized = SetSizeQuietly(size);
            if (resized) {
                // The handles go where placing them now would put them (the deadline's by
                // the offset the bar has now): the same bytes stored, whenever they follow.
                m_leftResized = true;
                m_leftDeadlineLeft = HeldDeadlineLeft();
            }
            if (resized || moved) {
                // The extent and the document size follow the rectangle now.
                manager->NoteDrawingMeasured(this);
                manager->SetExtentDirty();
                // A note the bar got meanwhile (undo put its record back) waits as well.
                manager->DropHitNoteOf(*this);
                if (!m_partsLeft) {
                    m_partsLeft = true;
                    manager->NoteBarPartsLeft(*this);
                } else {
                    manager->NoteBarMovedAgain(*this);
                }
            }
            return;
        }
        // Placed whole: the index files it anew instead of moving a filing left behind.
        PlaceLeftParts();
        const CQNPoint was = GetOrigin();
        const bool moved = SetOriginQuietly(origin);
        if (SetSizeQuietly(size)) {
            PlaceHandles();
            manager->NoteBarPlaced(*this);
        } else if (moved) {
            // The same size: the bar and its handles moved as one.
            manager->NoteBarMoved(*this, origin.x - was.x, origin.y - was.y);
        }
        return;
    }
    PlaceLeftParts();
    SetOrigin(origin);
    SetSize(size);
}

void CNBDTaskDrawing::KeepBeforeResize(const SBeforeResize& before)
{
    if (!m_beforeResizes)
        m_beforeResizes = std::make_unique<std::vector<SBeforeResize>>();
    std::vector<SBeforeResize>& kept = *m_beforeResizes;
    if (kept.size() == kBeforeResizesKept)
        kept.erase(kept.begin());
    kept.push_back(before);
}

bool CNBDTaskDrawing::MayLeaveParts(CNBGanttDrawManager& manager, const CQNPoint& origin, const CQNSize& size) const
{
    const CQNPoint was = GetOrigin();
    const CQNSize wasSize = GetSize();
    if (!m_handlesLive || IsDeleted() || origin.y != was.y || size.cy != wasSize.cy)
        return false;
    if (CNBGanttDrawManager::Meets(manager.PlacingBand(), origin.y, origin.y + size.cy))
        return false;
    // A drawing too large for cells meets every query: filed at once, or the index and the
    // plain walk would disagree on it meanwhile.
    const auto inCells = [](const CQNRect& r) {
        if (!std::isfinite(r.left) || !std::isfinite(r.right) || !std::isfinite(r.top) || !std::isfinite(r.bottom))
            return false;
        const double columns = std::floor(r.right / CQNDHitIndex::kCellSize) - std::floor(r.left / CQNDHitIndex::kCellSize) + 1.0;
        const double rows = std::floor(r.bottom / CQNDHitIndex::kCellSize) - std::floor(r.top / CQNDHitIndex::kCellSize) + 1.0;
        return columns * rows * 2.0 <= static_cast<double>(CQNDHitIndex::kMaxCellsPerEntry);
    };
    // The hit bounds are the rectangle and the label right of it (a shown deadline marker
    // places handles and files the bar itself); a cell of slack on each side.
    if (IsDeadlineShown())
        return false;
    const double label = m_labelMeasured ? m_labelWidth + kLabelGap : 0.0;
    const double slack = CQNDHitIndex::kCellSize;
    return inCells(CQNRect(was.x - slack, was.y - slack, was.x + wasSize.cx + label + slack, was.y + wasSize.cy + slack)) &&
           inCells(CQNRect(origin.x - slack, origin.y - slack, origin.x + size.cx + label + slack, origin.y + size.cy + slack));
}

void CNBDTaskDrawing::PlaceLeftParts()
{
    if (!m_partsLeft)
        return;
    m_partsLeft = false;
    m_linksNotedStale = false;
    if (IsDeleted())
        return;
    if (m_leftResized) {
        m_leftResized = false;
        PlaceEdgeHandles();
        PlaceOwnHandles(m_leftDeadlineLeft);
    }
    if (CQNDDrawManager* manager = GetDrawManager())
        manager->NoteHitBoundsChanged(this);
}

void CNBDTaskDrawing::SetKind(std::int32_t kind)
{
    if (const Prop* r = ReadT(); !r || r->kind != kind)
        if (Prop* p = WriteT())
            p->kind = kind;
    EnableKindHandles(kind);
}

std::int32_t CNBDTaskDrawing::GetKind() const
{
    const Prop* r = ReadT();
    return r ? r->kind : kTask;
}

void CNBDTaskDrawing::EnableKindHandles(std::int32_t kind)
{
    // Only a plain task bar is resized or has its completion dragged.
    EnableHandles(kHeldEdges | kHeldComplete, kind == kTask);
}

void CNBDTaskDrawing::EnableHandles(std::uint32_t mask, bool on)
{
    if (AreHandlesUnmade()) {
        const std::uint32_t enabled = on ? m_heldEnabled | mask : m_heldEnabled & ~mask;
        if (enabled == m_heldEnabled)
            return;
        if (MayChangeHeldValues()) {
            m_heldEnabled = static_cast<std::uint8_t>(enabled);
            return;
        }
        // An undo step keeps what the handles were: they become objects that record it.
        MakeHandles();
    }
    ForEachHandle({HeldClass(0), HeldClass(1), HeldClass(2), HeldClass(3)}, [&](CQNDActiveZone& zone) {
        for (int i = 0; i < kHeldCount; ++i)
            if (zone.GetClassID() == HeldClass(i) && (mask & (1u << i)))
                zone.SetEnabled(on);
    });
}

bool CNBDTaskDrawing::MayChangeHeldValues() const
{
    CQNStateUndoManager* undo = GetDContext().GetUndoManager();
    return !undo || !undo->IsTracked(this) || IsNewInUpdate() || undo->IsCommittingWithoutHistory();
}

void CNBDTaskDrawing::SetCompleteX(double x, double maxWidth)
{
    CQNDActiveZone* handle = CompleteHandle();
    if (!handle && !AreHandlesUnmade())
        return;
    const double limit = maxWidth == -1.0 ? GetSize().cx : maxWidth;
    const double e = std::clamp(x - GetOrigin().x, 0.0, std::max(limit, 0.0));
    if (!handle) {
        if (m_held.completeLeft == e - kHandleWidth / 2.0)
            return;
        if (!IsDeleted()) // as a deleted handle keeps its place
            m_held.completeLeft = e - kHandleWidth / 2.0;
        InvalidateOwnArea();
        return;
    }
    const CQNPoint at = handle->GetOrigin();
    if (at.x == e - kHandleWidth / 2.0)
        return;
    handle->SetOrigin({e - kHandleWidth / 2.0, at.y});
    InvalidateOwnArea();
}

double CNBDTaskDrawing::GetCompleteX() const
{
    if (AreHandlesUnmade())
        return CompleteXOf(m_held.completeLeft);
    const CQNDActiveZone* handle = CompleteHandle();
    return handle ? CompleteXOf(handle->GetOrigin().x) : 0.0;
}

double CNBDTaskDrawing::CompleteXOf(double left) const
{
    return std::clamp(left + kHandleWidth / 2.0, 0.0, GetSize().cx);
}

void CNBDTaskDrawing::SetDeadline(double x, bool shown)
{
    // Every relayout places the deadline again: a record is written only when it moved. A
    // hidden marker keeps its chart x while its bar moves, so only another x is a change.
    const double barX = GetOrigin().x;
    const double offset = x - barX;
    const Prop* r = ReadT();
    const bool wasShown = r && r->deadlineShown;
    const bool changed = !r || r->deadlineShown != shown ||
                         (!shown && r->deadlineFollows ? r->deadlineOffset + r->deadlineBarX != x : r->deadlineOffset != offset);
    if (changed)
        if (Prop* p = WriteT()) {
            p->deadlineOffset = offset;
            p->deadlineBarX = barX;
            p->deadlineShown = shown;
            p->deadlineFollows = !shown;
        }
    if (shown)
        PlaceHandles();
    EnableHandles(kHeldDeadline, shown);
    // Thousands of bars laid out again keep their deadlines: their hit bounds stand. A hidden
    // marker's offset, which follows every move of its bar, reaches no hit bounds (its handle
    // moves only with the others, which notes the bar): a bar moved whole stays unmeasured.
    if (!r || shown || wasShown)
        MarkHitIndexStale();
}

double CNBDTaskDrawing::GetDeadlineOffset() const
{
    const Prop* r = ReadT();
    if (!r)
        return 0.0;
    if (r->deadlineShown || !r->deadlineFollows)
        return r->deadlineOffset;
    if (const SHeldDeadline* held = m_deadlineHeld ? HeldDeadlineOf(this) : nullptr)
        return held->offset;
    // The same bits as the offset measured from the chart x at the bar's x now.
    const double barX = GetOrigin().x;
    return barX == r->deadlineBarX ? r->deadlineOffset : (r->deadlineOffset + r->deadlineBarX) - barX;
}

bool CNBDTaskDrawing::IsDeadlineShown() const
{
    const Prop* r = ReadT();
    return r && r->deadlineShown;
}

void CNBDTaskDrawing::SetCritical(bool critical)
{
    if (const Prop* r = ReadT(); !r || r->critical != critical)
        if (Prop* p = WriteT())
            p->critical = critical;
}

bool CNBDTaskDrawing::IsCritical() const
{
    const Prop* r = ReadT();
    return r && r->critical;
}

void CNBDTaskDrawing::SetShown(bool shown)
{
    if (shown)
        Show();
    else
        Hide();
}

void CNBDTaskDrawing::SetCentreY(double y)
{
    if (CNBGanttDrawManager* manager = CNBGanttDrawManager::Of(GetDrawManager()); manager && y - kBarHeight / 2.0 != GetOrigin().y)
        manager->NoteBarsMovedVertically(y - kBarHeight / 2.0 - GetOrigin().y);
    SetOrigin({GetOrigin().x, y - kBarHeight / 2.0});
}

// ---- drawing operations --------------------------------------------------------------------

void CNBDTaskDrawing::MoveBy(const CQNPoint& delta)
{
    // A following hidden marker keeps its chart x by itself.
    if (const Prop* r = ReadT(); delta.x != 0.0 && r && (r->deadlineShown || !r->deadlineFollows))
        if (Prop* p = WriteT())
            p->deadlineOffset -= delta.x;
    CQNDDrawing::MoveBy({delta.x, 0.0});
}

void CNBDTaskDrawing::CopyProperties(const CQNDDrawing& source)
{
    // The zones are copied pairwise, as objects.
    const auto* other = dynamic_cast<const CNBDTaskDrawing*>(&source);
    MakeHandles();
    if (other)
        other->MakeHandles();
    CQNDDrawing::CopyProperties(source);
    if (!other)
        return;
    if (Prop* p = WriteT()) {
        p->deadlineOffset = other->GetDeadlineOffset();
        p->deadlineShown = other->IsDeadlineShown();
        p->deadlineFollows = false;
        p->label = other->GetLabel();
        p->kind = other->GetKind();
    }
    m_labelMeasured = GetLabel().empty();
}

void CNBDTaskDrawing::PlaceHandles()
{
    m_leftResized = false;
    PlaceEdgeHandles();
    PlaceOwnHandles(HeldDeadlineLeft());
}

void CNBDTaskDrawing::PlaceEdgeHandles()
{
    if (AreHandlesUnmade())
        MarkHitIndexStale(); // as placing their objects would
    else
        CQNDDrawing::PlaceHandles();
}

double CNBDTaskDrawing::HeldDeadlineLeft() const
{
    const SHeldDeadline* held = m_deadlineHeld ? HeldDeadlineOf(this) : nullptr;
    return held && !std::isnan(held->left) ? held->left : GetDeadlineOffset() - kHandleWidth / 2.0;
}

void CNBDTaskDrawing::PlaceOwnHandles(double deadlineLeft)
{
    if (AreHandlesUnmade()) {
        if (IsDeleted()) // as deleted handles keep their places
            return;
        m_held.completeLeft = CompleteXOf(m_held.completeLeft) - kHandleWidth / 2.0;
        m_held.ownSize = {kHandleWidth, GetSize().cy};
        m_held.deadlineLeft = deadlineLeft;
        return;
    }
    // Both found in one walk over the zones: a bar resized by a reschedule comes through here.
    CQNDActiveZone* complete = nullptr;
    CQNDActiveZone* deadline = nullptr;
    ForEachHandle({&QN_CLASS_RECORD(CNBDTaskCompleteActiveZone), &QN_CLASS_RECORD(CNBDTaskDeadlineActiveZone)},
                  [&](CQNDActiveZone& zone) {
                      (zone.GetClassID() == &QN_CLASS_RECORD(CNBDTaskCompleteActiveZone) ? complete : deadline) = &zone;
                  });
    if (!complete || !deadline)
        return;
    const double h = GetSize().cy;
    complete->SetOrigin({CompleteXOf(complete->GetOrigin().x) - kHandleWidth / 2.0, 0.0});
    complete->SetSize({kHandleWidth, h});
    deadline->SetOrigin({deadlineLeft, 0.0});
    deadline->SetSize({kHandleWidth, h});
}

void CNBDTaskDrawing::OutsideExtent(double& left, double& right) const
{
    left = 0.0;
    right = m_labelMeasured && m_labelWidth > 0.0 ? m_labelWidth + kLabelGap : 0.0;
    if (!IsDeadlineShown())
        return;
    const double a = GetDeadlineOffset() - kHandleWidth / 2.0;
    if (a < 0.0)
        left = a;
    else
        right = std::max(right, a + 20.0 - GetSize().cx);
}

void CNBDTaskDrawing::WidenArea(CQNRect& rect) const
{
    double left = 0.0;
    double right = 0.0;
    OutsideExtent(left, right);
    rect.left += left;
    rect.right += right;
    rect.Inflate(5.0);
}

bool CNBDTaskDrawing::IsPaintNeeded(const CQNRect* area)
{
    // The paint measures the label, so an unmeasured one is painted wherever it is.
    return !m_labelMeasured || CQNDDrawing::IsPaintNeeded(area);
}

void CNBDTaskDrawing::DrawContent(ITMGraphics& g)
{
    const Prop* r = ReadT();
    CQNDStyle* style = GetStyle(false);
    if (!r || !style)
        return;
    const bool faded = IsLiveCopy();
    const CQNSize size = GetSize();
    const double w = size.cx;
    const double h = size.cy;
    const CQNRect whole(0.0, 0.0, w, h);
    const CQNRect upper(0.0, 0.0, w, h / 2.0);
    const double c = GetCompleteX();
    CTMPen pen;
    CTMBrush brush;
    switch (r->kind) {
    case kTask: {
        style->MakePen(pen, QND_ATTR_LINE_COLOR, QND_ATTR_LINE_STYLE, QND_ATTR_LINE_WIDTH, faded);
        if (w > c) {
            style->MakeBrush(brush, QND_ATTR_FILL_COLOR, QND_ATTR_FILL_BACK_COLOR, QND_ATTR_FILL_KIND, faded, &whole);
            AddRoundedBar(g, 0.0, 0.0, w, h);
            g.FillAndStrokePath(pen, brush);
        }
        if (c > 0.0) {
            style->MakeBrush(brush, NB_ATTR_PROGRESS_COLOR, NB_ATTR_PROGRESS_COLOR2, NB_ATTR_PROGRESS_FILL_KIND, faded,
                             &whole);
            AddRoundedBar(g, 0.0, 0.0, c, h);
            g.FillAndStrokePath(pen, brush);
        }
        break;
    }
    case kSummary: {
        style->MakePen(pen, NB_ATTR_SUMMARY_COLOR, QND_ATTR_LINE_STYLE, QND_ATTR_LINE_WIDTH, faded);
        style->MakeBrush(brush, NB_ATTR_SUMMARY_COLOR, NB_ATTR_SUMMARY_COLOR2, NB_ATTR_SUMMARY_FILL_KIND, faded, &upper);
        g.BeginPath();
        g.AddRectangle(0.0, 0.0, w, h / 2.0);
        g.FillAndStrokePath(pen, brush);
        Polygon(g, {{0.0, h / 2.0}, {0.0, h}, {h / 2.0, h / 2.0}});
        g.FillAndStrokePath(pen, brush);
        Polygon(g, {{w, h / 2.0}, {w, h}, {w - h / 2.0, h / 2.0}});
        g.FillAndStrokePath(pen, brush);
        if (c > 0.0) {
            style->MakeBrush(brush, NB_ATTR_PROGRESS_COLOR, NB_ATTR_PROGRESS_COLOR2, NB_ATTR_PROGRESS_FILL_KIND, faded,
                             &upper);
            g.BeginPath();
            g.AddRectangle(0.0, 0.0, c, h / 2.0);
            g.FillAndStrokePath(pen, brush);
        }
        break;
    }
    case kMilestone: {
        style->MakePen(pen, NB_ATTR_MILESTONE_LINE_COLOR, QND_ATTR_LINE_STYLE, QND_ATTR_LINE_WIDTH, faded);
        style->MakeBrush(brush, NB_ATTR_MILESTONE_COLOR, NB_ATTR_MILESTONE_COLOR2, NB_ATTR_MILESTONE_FILL_KIND, faded,
                         &whole);
        const double d = h;
        Polygon(g, {{d / 2.0, 0.0}, {d, d / 2.0}, {d / 2.0, d}, {0.0, d / 2.0}});
        g.FillAndStrokePath(pen, brush);
        break;
    }
    default:
        break;
    }
    if (!r->label.empty() && r->kind != kSummary)
        DrawLabel(g, r->label, w, h);
    if (r->deadlineShown) {
        const double p = r->deadlineOffset - kHandleWidth / 2.0;
        const CQNRect marker(0.0, 0.0, 10.0, 10.0);
        style->MakePen(pen, NB_ATTR_DEADLINE_LINE_COLOR, QND_ATTR_LINE_STYLE, QND_ATTR_LINE_WIDTH, faded);
        style->MakeBrush(brush, NB_ATTR_DEADLINE_COLOR, NB_ATTR_DEADLINE_COLOR2, NB_ATTR_DEADLINE_FILL_KIND, faded,
                         &marker);
        Polygon(g, {{p + 2.5, 0.0}, {p + 7.5, 0.0}, {p + 7.5, 5.0}, {p + 10.0, 5.0}, {p + 5.0, 10.0}, {p, 5.0},
                    {p + 2.5, 5.0}});
        g.FillAndStrokePath(pen, brush);
    }
    const CNBGanttDrawManager* gantt = CNBGanttDrawManager::Of(GetDrawManager());
    if (gantt ? gantt->ShowsCriticalOutline(*this) : r->critical) {
        AddRoundedBar(g, -1.0, -1.0, w + 1.0, h + 1.0);
        g.StrokePath(CTMPen(TM_COLOR::FromArgb(1, 0, 240, 130, 130), 3.0));
    }
    if (IsHighlighted() && !g.IsPrinting()) {
        const TM_COLOR fill = TM_COLOR::FromArgb(2, 70, 0, 200, 100);
        CreateLinePen(pen, kHighlightLineStyle, TM_COLOR::FromArgb(2, 0, 0, 200, 100), 1.0);
        AddRoundedBar(g, -4.0, -4.0, w + 4.0, h + 4.0);
        g.FillAndStrokePath(pen, CTMBrush(TM_BRUSH_SOLID, fill, fill));
    }
}

void CNBDTaskDrawing::DrawLabel(ITMGraphics& g, const std::u16string& label, double w, double h)
{
    CQNDStyle* style = GetStyle(false);
    CTMFont font;
    style->MakeFont(font, QND_ATTR_FONT_FACE, QND_ATTR_FONT_SIZE, QND_ATTR_FONT_STYLE, QND_ATTR_FONT_UNIT);
    if (!m_labelMeasured) {
        std::vector<double> widths(label.size(), 0.0);
        const int count = g.GetCharWidths(label.c_str(), -1, font, widths.data(), static_cast<int>(widths.size()));
        double sum = 0.0;
        for (int i = 0; i < count; ++i)
            sum += widths[static_cast<std::size_t>(i)];
        m_labelWidth = sum + 5.0;
        m_labelMeasured = true;
        MarkHitIndexStale();
        Invalidate();
    }
    // The text colour as the style gives it (faded on live copies), painted solid.
    CTMPen pen;
    style->MakePen(pen, QND_ATTR_TEXT_COLOR, QND_ATTR_LINE_STYLE, QND_ATTR_LINE_WIDTH, IsLiveCopy());
    const TM_COLOR text = pen.GetColor();
    g.DrawString(w + kLabelGap, 0.0, m_labelWidth, h, label.c_str(), -1, font, CTMBrush(TM_BRUSH_SOLID, text, text),
                 TM_TEXT_HFAR | TM_TEXT_VCENTER);
}

// ---- handle drags --------------------------------------------------------------------------

void CNBDTaskDrawing::SetContainerStyle(IQNStyle* style)
{
    auto* own = dynamic_cast<CQNDStyle*>(style);
    if (style && !own)
        return;
    SetOwnStyle(own);
}

bool CNBDTaskDrawing::OnNotify(CQNBroadcaster* broadcaster, CQNNotification* notification)
{
    // The message's class record first: a bar hears every move and deletion of its links.
    auto* move = notification && notification->IsKindOf(&QN_CLASS_RECORD(CQNDInnerMessageAZChangeOrigin))
                     ? static_cast<CQNDInnerMessageAZChangeOrigin*>(notification)
                     : nullptr;
    auto* zone = move ? dynamic_cast<CQNDActiveZone*>(broadcaster) : nullptr;
    if (zone && zone->GetOwner() == this && !zone->IsKindOf(&QN_CLASS_RECORD(CQNDDrawing))) {
        if (zone->IsKindOf(&QN_CLASS_RECORD(CNBDTaskCompleteActiveZone))) {
            OnCompleteHandleMoved(move->GetDX());
            return true;
        }
        if (zone->IsKindOf(&QN_CLASS_RECORD(CNBDTaskDeadlineActiveZone))) {
            OnDeadlineHandleMoved(move->GetDX());
            return true;
        }
    }
    return CQNDDrawing::OnNotify(broadcaster, notification);
}

void CNBDTaskDrawing::OnCompleteHandleMoved(double dx)
{
    if (dx == 0.0)
        return;
    InvalidateOwnArea();
    // Back onto the bar and its top line.
    if (CQNDActiveZone* handle = CompleteHandle())
        handle->SetOrigin({GetCompleteX() - kHandleWidth / 2.0, 0.0});
    if (IsLiveCopy())
        return;
    if (CQNDDrawManager* manager = GetDrawManager())
        manager->PostEvent(std::make_unique<CNBDDrawKernelEventTaskCompleteUpdate>(this), true);
}

void CNBDTaskDrawing::OnDeadlineHandleMoved(double dx)
{
    if (dx == 0.0)
        return;
    Invalidate();
    const double offset = GetDeadlineOffset() + dx;
    if (Prop* p = WriteT()) {
        p->deadlineOffset = offset;
        p->deadlineFollows = false;
    }
    MarkHitIndexStale();
    Invalidate();
    if (CQNDActiveZone* handle = DeadlineHandle())
        handle->SetOrigin({GetDeadlineOffset() - kHandleWidth / 2.0, 0.0});
    if (IsLiveCopy())
        return;
    if (CQNDDrawManager* manager = GetDrawManager())
        manager->PostEvent(std::make_unique<CNBDDrawKernelEventTaskDeadlineUpdate>(this), true);
}

// ---- handles kept as values ----------------------------------------------------------------

CNBDTaskDrawing::~CNBDTaskDrawing()
{
    CQNObjectManager_RTTIObject* table = m_madeHandles ? GetTable() : nullptr;
    if (!table)
        return;
    // Only those still filed: the undo manager may have destroyed some before the bar.
    for (const auto& ref : *m_madeHandles)
        if (CQNDActiveZone* zone = ref.Get(); zone && table->FindObject(ref.GetID()) == static_cast<CQNObject_RTTIObject*>(zone))
            zone->LoseOwner();
}

const CQNDZoneList* CNBDTaskDrawing::KeptZones() const
{
    static const CQNDZoneList none;
    if (!m_handlesHeld)
        return nullptr;
    return m_madeHandles ? m_madeHandles.get() : &none;
}

CQNDZoneList* CNBDTaskDrawing::EditKeptZones()
{
    if (!m_handlesHeld)
        return nullptr;
    MakeHandles();
    return m_madeHandles.get();
}

void CNBDTaskDrawing::MakeHandles() const
{
    if (!AreHandlesUnmade() || IsDeleted())
        return;
    CQNObjectManager_RTTIObject* table = GetTable();
    if (!table)
        return;
    auto& self = const_cast<CNBDTaskDrawing&>(*this);
    CQNDContext& context = GetDContext();
    // A bar made in the open update takes its handles along when that update is undone or
    // cancelled, so they are made in it; otherwise they were there all along. A drag's live
    // copy keeps its handles out of the history, as it is itself.
    const bool live = IsLivePart();
    const bool unregistered = live || !IsNewInUpdate();
    auto made = std::make_unique<CQNDZoneList>();
    std::vector<CQNDActiveZone*> zones;
    for (int i = 0; i < kHeldCount; ++i) {
        CQNDActiveZone* zone = self.MakeHeldHandle(*table, i, unregistered);
        if (!zone)
            continue;
        if (live)
            zone->SetLivePart();
        made->push_back(MakeObjectRef(zone));
        zones.push_back(zone);
    }
    m_madeHandles = std::move(made);
    if (CQNStateUndoManager* undo = context.GetUndoManager(); undo && unregistered && !live)
        for (CQNDActiveZone* zone : zones)
            undo->AdoptCommitted(zone);
}

bool CNBDTaskDrawing::KeepLoadedZone(const ClassID* zoneClass, std::int32_t storedId, std::int32_t id,
                                     std::int32_t storedOwner, const CQNDActiveZone::SLoadedZone& zone)
{
    const CQNDDrawingProp* r = ReadD();
    if (!IsKernelLoading() || m_handlesHeld || !r || !r->items.empty() || r->zones.size() != kHeldCount)
        return false;
    int i = 0;
    while (i < kHeldCount && r->zones[static_cast<std::size_t>(i)].GetID() != storedId)
        ++i;
    if (i == kHeldCount || HeldClass(i) != zoneClass || (m_heldLoadKept & (1u << i)))
        return false;
    // A handle the bar alone hears, following the bar, unturned, with its class's cursor.
    if (zone.cursor != HeldCursor(i) || zone.angle != 0.0 || zone.listeners.size() != 1 || zone.listeners[0] != storedOwner ||
        zone.view != CQNDActiveZone::ViewOriginUnder(zone.origin, this))
        return false;
    if (i < 2) {
        // The edge handles where placing them puts them.
        const CQNDHandleBox box = QNDHandleBox(i == 0 ? kQNDHandleLeft : kQNDHandleRight, GetSize(), kEdgeHandles);
        if (zone.origin != box.origin || zone.size != box.size)
            return false;
    } else {
        // The completion and deadline handles on the top line, one size.
        const std::uint32_t other = i == 2 ? kHeldDeadline : kHeldComplete;
        if (zone.origin.y != 0.0 || ((m_heldLoadKept & other) && zone.size != m_held.ownSize))
            return false;
        m_held.ownSize = zone.size;
        (i == 2 ? m_held.completeLeft : m_held.deadlineLeft) = zone.origin.x;
    }
    m_held.ids[i] = id;
    m_heldEnabled = static_cast<std::uint8_t>(zone.enabled ? m_heldEnabled | (1u << i) : m_heldEnabled & ~(1u << i));
    m_heldLoadKept = static_cast<std::uint8_t>(m_heldLoadKept | (1u << i));
    return true;
}

void CNBDTaskDrawing::ResolveRefs()
{
    // The references to kept handles name no object made: the list drops them.
    CQNDDrawing::ResolveRefs();
    const std::uint32_t kept = std::exchange(m_heldLoadKept, 0);
    if (kept == 0)
        return;
    if (kept == (1u << kHeldCount) - 1) {
        m_handlesHeld = true;
        m_madeHandles.reset();
        m_handlesLive = true;
        m_handlesFollow = true;
        return;
    }
    CQNObjectManager_RTTIObject* table = GetTable();
    Prop* p = WriteT();
    if (!table || !p)
        return;
    for (int i = 0; i < kHeldCount; ++i) {
        if (!(kept & (1u << i)))
            continue;
        CQNDActiveZone* zone = MakeHeldHandle(*table, i, false);
        if (!zone)
            continue;
        p->zones.insert(std::min(static_cast<std::size_t>(i), p->zones.size()), MakeObjectRef(zone));
    }
}

CQNDActiveZone* CNBDTaskDrawing::MakeHeldHandle(CQNObjectManager_RTTIObject& table, int index, bool unregistered)
{
    CQNDContext& context = GetDContext();
    context.SetMakingUnregistered(unregistered);
    auto* object = dynamic_cast<CQNDObject*>(table.CreateObjectAt(HeldClass(index), m_held.ids[index]));
    context.SetMakingUnregistered(false);
    CQNDActiveZone* zone = object ? object->AsActiveZone() : nullptr;
    if (!QN_ASSERT(zone))
        return nullptr;
    const CQNDHandleBox box = HeldBox(index);
    zone->TakeHeldValues(*this, HeldCursor(index), IsHeldEnabled(index), box.origin, box.size);
    return zone;
}

CQNDHandleBox CNBDTaskDrawing::HeldBox(int index) const
{
    switch (index) {
    case 0:
        return QNDHandleBox(kQNDHandleLeft, GetSize(), kEdgeHandles);
    case 1:
        return QNDHandleBox(kQNDHandleRight, GetSize(), kEdgeHandles);
    case 2:
        return {{m_held.completeLeft, 0.0}, m_held.ownSize};
    default:
        return {{m_held.deadlineLeft, 0.0}, m_held.ownSize};
    }
}

CQNRect CNBDTaskDrawing::HeldRect(int index) const
{
    const CQNDHandleBox box = HeldBox(index);
    return CQNRect(CQNDActiveZone::ViewOriginUnder(box.origin, this), box.size);
}

bool CNBDTaskDrawing::DeadlineLeft(double& left) const
{
    if (AreHandlesUnmade()) {
        left = m_held.deadlineLeft;
        return true;
    }
    const CQNDActiveZone* deadline = DeadlineHandle();
    if (deadline)
        left = deadline->GetOrigin().x;
    return deadline != nullptr;
}

std::size_t CNBDTaskDrawing::GetZoneCount() const
{
    return AreHandlesUnmade() && ReadD() ? kHeldCount : CQNDDrawing::GetZoneCount();
}

CQNDActiveZone* CNBDTaskDrawing::GetZone(std::size_t index) const
{
    MakeHandles();
    return CQNDDrawing::GetZone(index);
}

std::int32_t CNBDTaskDrawing::IndexOfZone(const CQNDActiveZone* zone) const
{
    MakeHandles();
    return CQNDDrawing::IndexOfZone(zone);
}

CQNDActiveZone* CNBDTaskDrawing::FindZoneOfClass(const ClassID* zoneClass) const
{
    MakeHandles();
    return CQNDDrawing::FindZoneOfClass(zoneClass);
}

CQNDActiveZone* CNBDTaskDrawing::AddZone(std::int32_t cursor, const ClassID* zoneClass)
{
    MakeHandles();
    return CQNDDrawing::AddZone(cursor, zoneClass);
}

void CNBDTaskDrawing::MoveZoneTo(CQNDActiveZone* zone, std::size_t index)
{
    MakeHandles();
    CQNDDrawing::MoveZoneTo(zone, index);
}

CQNDActiveZone* CNBDTaskDrawing::HitTest(const CQNPoint& point)
{
    // A point on a kept handle asks for its object; the drawing's own test answers it.
    if (AreHandlesUnmade() && IsVisible() && IsEnabled() && ReadD() && ReadD()->items.empty())
        for (int i = kHeldCount; i-- > 0;)
            if (IsHeldEnabled(i) && HeldRect(i).PtInRect(point.x, point.y)) {
                MakeHandles();
                break;
            }
    return CQNDDrawing::HitTest(point);
}

std::vector<CQNDActiveZone*>& CNBDTaskDrawing::CollectZonesInRect(std::vector<CQNDActiveZone*>& list,
                                                                  const CQNRect& rect)
{
    if (AreHandlesUnmade() && IsVisible() && IsEnabled())
        for (int i = 0; i < kHeldCount; ++i)
            if (IsHeldEnabled(i) && HeldRect(i).Intersects(rect)) {
                MakeHandles();
                break;
            }
    return CQNDDrawing::CollectZonesInRect(list, rect);
}

CQNRect CNBDTaskDrawing::GetHitBounds() const
{
    CQNRect bounds = CQNDDrawing::GetHitBounds();
    if (!AreHandlesUnmade() || !ReadD())
        return bounds;
    // As the drawing's own measure takes the handles' objects.
    for (int i = 0; i < kHeldCount; ++i)
        AddZoneToHitBounds(bounds, HeldRect(i));
    return bounds;
}

void CNBDTaskDrawing::StoreZoneRefs(CQNArch& archive) const
{
    if (!AreHandlesUnmade()) {
        CQNDDrawing::StoreZoneRefs(archive);
        return;
    }
    archive.WriteInt(kHeldCount);
    for (const std::int32_t id : m_held.ids)
        archive.WriteInt(id);
}

void CNBDTaskDrawing::CollectUnmadeZones(std::vector<SQNDUnmadeZone>& zones) const
{
    if (AreHandlesUnmade() && IsAlive())
        for (int i = 0; i < kHeldCount; ++i)
            zones.push_back({m_held.ids[i], this, i});
}

void CNBDTaskDrawing::StoreUnmadeZone(CQNArch& archive, int index) const
{
    CQNObjectManager_RTTIObject* table = GetTable();
    if (!QN_ASSERT(table && AreHandlesUnmade() && index >= 0 && index < kHeldCount))
        return;
    // As the handle's object stores itself: owner, values, its one listener (the bar).
    const CQNDHandleBox box = HeldBox(index);
    table->WriteClassID(archive, HeldClass(index));
    archive.WriteInt(m_held.ids[index]);
    archive.WriteInt(GetID());
    CQNDActiveZone::StoreZonePart(archive,
                                  {HeldCursor(index), IsHeldEnabled(index), box.origin, box.size, 0.0,
                                   CQNDActiveZone::ViewOriginUnder(box.origin, this)},
                                  {GetID()});
}
