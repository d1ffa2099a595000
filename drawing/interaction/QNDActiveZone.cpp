/*
 * Keeps the geometry, hit testing, listeners and stored form of the rectangles by which drawings
 * are grabbed and clicked. Two flags decide whether the origin and the size live in the undoable
 * record or in run-time fields, and the getters and setters look at the same flags, so they agree
 * on the place. SetOrigin ends in UpdateViewOrigin, which sums the owner chain into the view
 * origin that bounds and hit tests start from. Listeners are the owner heard straight, a chain of
 * connectors, or the broadcaster's set, and adding, removing and sending try them in that order. A
 * load goes through ReadZonePart and TakeLoadedZone, and ReattachListeners turns the stored
 * references into listeners once they are resolved.
 */
#include "drawing/interaction/QNDActiveZone.h"

#include "drawing/interaction/QNDInnerMessage.h"
#include "drawing/kernel/QNDConnector.h"

#include <algorithm>
#include <array>
#include <functional>
#include <cmath>
#include <cstring>

// ---- handle geometry -----------------------------------------------------------------------

namespace {

struct HandleRow {
    std::uint32_t bit;
    const ClassID* record;
};

// Searched from either side, by bit in QNDHandleClass and by class record in QNDHandleBitOf, so a
// bit and a record may each stand in one row only.
const HandleRow kHandles[] = {
    {kQNDHandleLeft, &QN_CLASS_RECORD(CQNDHLActiveZone)},
    {kQNDHandleRight, &QN_CLASS_RECORD(CQNDHRActiveZone)},
    {kQNDHandleTop, &QN_CLASS_RECORD(CQNDVTActiveZone)},
    {kQNDHandleBottom, &QN_CLASS_RECORD(CQNDVBActiveZone)},
    {kQNDHandleRightTop, &QN_CLASS_RECORD(CQNDRTActiveZone)},
    {kQNDHandleRightBottom, &QN_CLASS_RECORD(CQNDRBActiveZone)},
    {kQNDHandleLeftBottom, &QN_CLASS_RECORD(CQNDLBActiveZone)},
    {kQNDHandleLeftTop, &QN_CLASS_RECORD(CQNDLTActiveZone)},
};

// Angles this close to 0 count as unturned (stored angles carry rounding noise).
constexpr double kAngleEpsilon = 1e-6;

// Both bounds are strict, so an angle of exactly 1e-6 still counts as unturned and takes the plain
// rectangle path.
bool IsTurned(double angle)
{
    return angle < -kAngleEpsilon || angle > kAngleEpsilon;
}

} // namespace

// For a 100 by 50 drawing with both left corner handles present, t and b are 4 and the left handle
// is at (-4, 4), 8 wide and 42 high. With neither present it is at (-4, 0) and 50 high. The right
// handle is shortened by the same two bits, while the top and bottom handles leave 4 units at each
// end whatever the mask says.
CQNDHandleBox QNDHandleBox(std::uint32_t handleBit, const CQNSize& drawingSize, std::uint32_t present)
{
    const double w = drawingSize.cx;
    const double h = drawingSize.cy;
    const double t = (present & kQNDHandleLeftTop) ? 4.0 : 0.0;
    const double b = (present & kQNDHandleLeftBottom) ? 4.0 : 0.0;
    switch (handleBit) {
    case kQNDHandleLeft:
        return {{-4.0, t}, {8.0, h - t - b}};
    case kQNDHandleRight:
        return {{w - 4.0, t}, {8.0, h - t - b}};
    case kQNDHandleTop:
        return {{4.0, -4.0}, {w - 8.0, 8.0}};
    case kQNDHandleBottom:
        return {{4.0, h - 4.0}, {w - 8.0, 8.0}};
    case kQNDHandleRightTop:
        return {{w - 4.0, -4.0}, {8.0, 8.0}};
    case kQNDHandleRightBottom:
        return {{w - 4.0, h - 4.0}, {8.0, 8.0}};
    case kQNDHandleLeftBottom:
        return {{-4.0, h - 4.0}, {8.0, 8.0}};
    case kQNDHandleLeftTop:
        return {{-4.0, -4.0}, {8.0, 8.0}};
    default:
        // Zero box for a value that is not exactly one handle bit, a mask of several bits
        // included.
        return {};
    }
}

const ClassID* QNDHandleClass(std::uint32_t handleBit)
{
    for (const HandleRow& row : kHandles)
        if (row.bit == handleBit)
            return row.record;
    return nullptr;
}

// Compares record addresses, so only the exact handle class matches; a class derived from one
// gives 0.
std::uint32_t QNDHandleBitOf(const ClassID* handleClass)
{
    for (const HandleRow& row : kHandles)
        if (row.record == handleClass)
            return row.bit;
    return 0;
}

std::int32_t QNDHandleCursor(std::uint32_t handleBit)
{
    return handleBit == kQNDHandleLeft || handleBit == kQNDHandleRight ? 2 : 3;
}

// ---- zone ----------------------------------------------------------------------------------

void CQNDActiveZone::Init()
{
    CQNDObject::Init();
    CQNUpdateBracket<CQNDObject> update(*this);
    if (Prop* p = Write()) {
        p->cursor = 1;
        p->enabled = true;
        p->origin = {0.0, 0.0};
        p->size = {2.0, 2.0};
        p->angle = 0.0;
    }
    // The record's view origin is derived from the origin just written, so this comes after the
    // write.
    UpdateViewOrigin();
}

// Setting the owner the zone already has changes nothing, not even its place among the listeners.
void CQNDActiveZone::SetOwner(CQNDObject* owner)
{
    CQNDObject* old = GetOwner();
    if (old == owner)
        return;
    CQNUpdateBracket<CQNDObject> update(*this);
    // Must run before the base call: RemoveListener knows an owner heard straight by comparing it
    // with GetOwner(). After the switch the old owner would no longer match, and the flag would
    // stay set and speak for the new owner.
    if (old)
        RemoveListener(old);
    CQNDObject::SetOwner(owner);
    // By now the flag for hearing straight is clear, so the new owner joins like any other
    // listener; LetOwnerHearDirectly may move it out of the set later.
    if (owner)
        AddListener(owner);
    UpdateViewOrigin();
}

// Both stores are copied, the run-time fields and the record, along with the flags that choose
// between them. The flags are set before UpdateViewOrigin so that the view origin, summed for this
// zone's own owner, lands in the right store.
void CQNDActiveZone::Assign(const CQNDActiveZone& other)
{
    m_liveOrigin = other.m_liveOrigin;
    m_liveViewOrigin = other.GetViewOrigin();
    m_viewFollowsOwner = false; // the copy's own chain is summed below
    m_liveSize = other.m_liveSize;
    m_originUnrecorded = other.m_originUnrecorded;
    m_sizeUnrecorded = other.m_sizeUnrecorded;
    const Prop* source = other.Read();
    if (source) {
        CQNUpdateBracket<CQNDObject> update(*this);
        if (Prop* p = Write()) {
            p->enabled = source->enabled;
            p->origin = source->origin;
            p->size = source->size;
            p->angle = source->angle;
        }
    }
    UpdateViewOrigin();
}

// The move itself is made even during a sending; only the message is dropped. A listener that
// moves the zone while handling its message therefore starts no nested broadcast.
void CQNDActiveZone::MoveByNotify(const CQNPoint& delta)
{
    if (delta.x == 0.0 && delta.y == 0.0)
        return;
    MoveBy(delta);
    if (IsSending())
        return;
    CQNDInnerMessageAZChangeOrigin message(this, delta.x, delta.y);
    BroadcastNotification(&message);
}

void CQNDActiveZone::OnClick(const CQNPoint&) {}

std::int32_t CQNDActiveZone::GetCursor() const
{
    const Prop* p = Read();
    return p ? p->cursor : 0;
}

void CQNDActiveZone::SetCursor(std::int32_t cursor)
{
    // Compared before the bracket is opened, so that setting the same value leaves the record
    // untouched. SetEnabled and SetAngle follow the same pattern.
    const Prop* r = Read();
    if (!r || r->cursor == cursor)
        return;
    CQNUpdateBracket<CQNDObject> update(*this);
    if (Prop* p = Write())
        p->cursor = cursor;
}

CQNDActiveZone* CQNDActiveZone::GetOwnerDrawing() const
{
    CQNDObject* owner = GetOwner();
    return owner && owner->IsKindOf(&QN_CLASS_RECORD(CQNDDrawing)) ? dynamic_cast<CQNDActiveZone*>(owner) : nullptr;
}

// A zone with no readable record counts as disabled, which also keeps it out of HitTest and
// CollectZonesInRect.
bool CQNDActiveZone::IsEnabled() const
{
    const Prop* p = Read();
    return p && p->enabled;
}

void CQNDActiveZone::SetEnabled(bool enabled)
{
    const Prop* r = Read();
    if (!r || r->enabled == enabled)
        return;
    CQNUpdateBracket<CQNDObject> update(*this);
    if (Prop* p = Write())
        p->enabled = enabled;
}

// The turn is about the zone's origin, which stays fixed and seeds the four limits; the other
// three corners then widen them. A zone at (10, 10) of size 4 by 2 turned by a quarter (c = 0, n =
// 1) has its corners at (8, 14), (8, 10) and (10, 14), so the box runs from (8, 10) to (10, 14).
CQNRect CQNDActiveZone::GetBoundingRect() const
{
    const CQNPoint o = GetViewOrigin();
    const CQNSize s = GetSize();
    const double a = GetAngle();
    if (!IsTurned(a))
        return CQNRect(o, s);
    const double c = std::cos(a);
    const double n = std::sin(a);
    double left = o.x, top = o.y, right = o.x, bottom = o.y;
    for (const CQNPoint& corner : {CQNPoint(s.cx, s.cy), CQNPoint(0.0, s.cy), CQNPoint(s.cx, 0.0)}) {
        const double x = o.x + corner.x * c - corner.y * n;
        const double y = o.y + corner.x * n + corner.y * c;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    return CQNRect(left, top, right, bottom);
}

CQNPoint CQNDActiveZone::GetOrigin() const
{
    if (m_originUnrecorded)
        return m_liveOrigin;
    const Prop* p = Read();
    return p ? p->origin : CQNPoint();
}

CQNPoint CQNDActiveZone::GetViewOrigin() const
{
    // A following zone is summed up at each read, so m_liveViewOrigin may be out of date while it
    // follows. Read the view origin through here, not from the field.
    if (m_originUnrecorded)
        return m_viewFollowsOwner ? ChainViewOrigin() : m_liveViewOrigin;
    const Prop* p = Read();
    return p ? p->viewOrigin : CQNPoint();
}

CQNSize CQNDActiveZone::GetSize() const
{
    if (m_sizeUnrecorded)
        return m_liveSize;
    const Prop* p = Read();
    return p ? p->size : CQNSize();
}

double CQNDActiveZone::GetAngle() const
{
    const Prop* p = Read();
    return p ? p->angle : 0.0;
}

// An unrecorded origin is written with no bracket and no comparison, leaving the undo history
// alone. A recorded one equal to the old returns early and does not refresh the view origin, so
// after an owner has moved, its zones need UpdateViewOrigin itself.
void CQNDActiveZone::SetOrigin(const CQNPoint& origin)
{
    if (IsDeleted())
        return;
    if (m_originUnrecorded) {
        m_liveOrigin = origin;
    } else {
        const Prop* r = Read();
        if (r && r->origin == origin)
            return;
        CQNUpdateBracket<CQNDObject> update(*this);
        if (Prop* p = Write())
            p->origin = origin;
    }
    UpdateViewOrigin();
}

// Unlike SetOrigin this leaves the view origin alone, as that depends on origins only.
void CQNDActiveZone::SetSize(const CQNSize& size)
{
    if (IsDeleted())
        return;
    if (m_sizeUnrecorded) {
        m_liveSize = size;
        return;
    }
    const Prop* r = Read();
    if (r && r->size == size)
        return;
    CQNUpdateBracket<CQNDObject> update(*this);
    if (Prop* p = Write())
        p->size = size;
}

// The angle has no run-time counterpart: it goes into the record even when origin and size are
// unrecorded.
void CQNDActiveZone::SetAngle(double angle)
{
    const Prop* r = Read();
    if (!r || r->angle == angle)
        return;
    CQNUpdateBracket<CQNDObject> update(*this);
    if (Prop* p = Write())
        p->angle = angle;
}

void CQNDActiveZone::ResizeBy(const CQNSize& delta)
{
    if (delta.cx == 0.0 && delta.cy == 0.0)
        return;
    const CQNSize s = GetSize();
    SetSize({s.cx + delta.cx, s.cy + delta.cy});
}

void CQNDActiveZone::MoveBy(const CQNPoint& delta)
{
    if (delta.x == 0.0 && delta.y == 0.0)
        return;
    const CQNPoint o = GetOrigin();
    SetOrigin({o.x + delta.x, o.y + delta.y});
}

void CQNDActiveZone::BringToFront()
{
    // A drawing answers itself as its owner drawing, so the second test keeps it from being asked
    // to reorder itself among its own attached zones.
    if (CQNDActiveZone* drawing = GetOwnerDrawing(); drawing && drawing != this)
        drawing->BringZoneToFront(this);
}

void CQNDActiveZone::SendToBack()
{
    if (CQNDActiveZone* drawing = GetOwnerDrawing(); drawing && drawing != this)
        drawing->SendZoneToBack(this);
}

std::vector<CQNDActiveZone*>& CQNDActiveZone::CollectZonesInRect(std::vector<CQNDActiveZone*>& list,
                                                                 const CQNRect& rect)
{
    if (!IsEnabled())
        return list;
    const CQNRect own(GetViewOrigin(), GetSize());
    if (own.Intersects(rect))
        list.push_back(this);
    return list;
}

CQNDActiveZone* CQNDActiveZone::HitTest(const CQNPoint& point)
{
    if (!IsEnabled())
        return nullptr;
    const CQNPoint o = GetViewOrigin();
    CQNRect rect(o, GetSize());
    CQNPoint p = point;
    const double a = GetAngle();
    if (IsTurned(a)) {
        // Into the zone's own frame: the inverse of the turn GetBoundingRect applies.
        const double c = std::cos(a);
        const double n = std::sin(a);
        const double x = point.x - o.x;
        const double y = point.y - o.y;
        // With the zone at (10, 10), 4 by 2, turned by a quarter, the point (9, 12) is (-1, 2)
        // from the origin and turns back to (12, 11), which lies inside the unturned rectangle.
        p = {o.x + x * c + y * n, o.y - x * n + y * c};
    }
    // Shape drawings and their handles are easier to grab with a margin.
    if (CQNDActiveZone* drawing = GetOwnerDrawing(); drawing && drawing->IsKindOf(&QN_CLASS_RECORD(CQNDShapeDrawing)))
        rect.Inflate(8.0);
    return rect.PtInRect(p.x, p.y) ? this : nullptr;
}

// Tests the upright box around the zone, so for a turned zone it also accepts points in the box's
// corners that HitTest turns down. The enabled flag plays no part here or in Intersects.
bool CQNDActiveZone::Contains(const CQNPoint& point) const
{
    return GetBoundingRect().PtInRect(point.x, point.y);
}

bool CQNDActiveZone::Intersects(const CQNRect& rect) const
{
    return GetBoundingRect().Intersects(rect);
}

const std::vector<CQNObjectRefT<CQNDObject>>& CQNDActiveZone::GetStoredListeners() const
{
    // Shared empty list, so that the returned reference is valid when the zone has nothing stored.
    static const std::vector<CQNObjectRefT<CQNDObject>> none;
    return m_storedListeners ? *m_storedListeners : none;
}

void CQNDActiveZone::ReattachListeners(CQNListener* fallback)
{
    // Taken out of the member first: a second call finds nothing and does nothing, and
    // GetStoredListeners is already empty while the listeners join.
    const std::unique_ptr<std::vector<CQNObjectRefT<CQNDObject>>> stored = std::move(m_storedListeners);
    if (!stored)
        return;
    // The set made once at its size, not grown 2, 4, 8 on the way (a bar heard by its links).
    // An owner heard straight joins no set: a handle heard by its bar alone keeps none.
    const CQNListener* straight = m_ownerHearsDirectly ? static_cast<CQNListener*>(GetOwner()) : nullptr;
    // Counts what AddListener will pass on to the set. With the owner heard straight and stored
    // along with two links, it comes to 2, since the owner is skipped there too.
    std::size_t joining = 0;
    for (const CQNObjectRefT<CQNDObject>& ref : *stored) {
        const CQNListener* listener = ref.Get() ? ref.Get() : fallback;
        joining += listener && listener != straight ? 1 : 0;
    }
    // Connectors go into a chain where the zone keeps one: the set, if any, grows as it must.
    if (joining > 0 && !ConnectorChain())
        ReserveListeners(GetListenerCount() + joining);
    for (const CQNObjectRefT<CQNDObject>& ref : *stored) {
        if (ref.Get())
            AddListener(ref.Get());
        else if (fallback)
            AddListener(fallback);
    }
}

// Two situations are accepted. Either the listeners are attached and the owner is first in the
// set, from which it is then taken; or nothing is attached yet and the owner heads the stored
// list, where ReattachListeners will later skip it. In both the stored order stays as it was,
// because ForEachListener names a straight owner first.
bool CQNDActiveZone::LetOwnerHearDirectly()
{
    if (m_ownerHearsDirectly)
        return true;
    CQNDObject* owner = GetOwner();
    // Refused during a sending, so that the owner does not change places while listeners are being
    // told.
    if (!owner || IsDeleted() || IsSending())
        return false;
    CQNListener* heard = owner;
    const std::vector<CQNObjectRefT<CQNDObject>>& stored = GetStoredListeners();
    if (stored.empty() && HasListener(heard)) {
        // Heard first, it stays first: the stored order is kept.
        CQNListener* first = nullptr;
        ForEachListenerInJoinOrder([&first](CQNListener* l) {
            if (!first)
                first = l;
        });
        // This walk sees the set only. An owner held in the connector chain leaves first null or
        // another listener, and is refused.
        if (first != heard)
            return false;
        CQNBroadcaster::RemoveListener(owner);
        ReleaseEmptyListenerSet();
    } else if (GetListenerCount() != 0 || HasChainedListeners() || stored.empty() || stored.front().Get() != owner) {
        return false;
    }
    m_ownerHearsDirectly = true;
    return true;
}

// The fresh case is settled here because LetOwnerHearDirectly refuses a zone without listeners. It
// needs all three places empty, stored references included, or the owner would jump ahead of
// listeners that joined before it.
bool CQNDActiveZone::LetOwnerHearFirst()
{
    if (!m_ownerHearsDirectly && GetListenerCount() == 0 && !HasChainedListeners() && GetStoredListeners().empty() && !IsSending() &&
        GetOwner() && !IsDeleted()) {
        m_ownerHearsDirectly = true;
        return true;
    }
    return LetOwnerHearDirectly();
}

void CQNDActiveZone::AddListener(CQNListener* listener)
{
    if (!listener)
        return;
    // The owner already hears each sending through SendToOwner; in the set as well it would be
    // told twice.
    if (m_ownerHearsDirectly) {
        CQNDObject* owner = GetOwner();
        if (owner && listener == static_cast<CQNListener*>(owner))
            return;
    }
    if (CQNDConnectorChain* chain = ConnectorChain()) {
        if (chain->Contains(listener))
            return;
        // A connector is chained while the set is empty; anything else joining moves the
        // chain into the set first, so that both never hold listeners at once.
        if (GetListenerCount() == 0)
            if (auto* connector = dynamic_cast<CQNDConnector*>(listener); connector && chain->Append(*connector, *this))
                return;
        if (!chain->empty() && !CQNBroadcaster::HasListener(listener))
            MoveChainIntoSet(*chain);
    }
    // One joining after the owner heard straight comes after it, as the owner joined first.
    CQNBroadcaster::AddListener(listener);
}

// Adds through the base class on purpose: this class's AddListener would find the set empty and
// chain the first connector again, and the loop would not end. The listener is fetched before
// Remove, as its place in the chain is gone afterwards, and taking the first each time keeps the
// order.
void CQNDActiveZone::MoveChainIntoSet(CQNDConnectorChain& chain)
{
    while (!chain.empty()) {
        CQNListener* first = CQNDConnectorChain::ListenerAt(chain.First());
        chain.Remove(first);
        CQNBroadcaster::AddListener(first);
    }
}

void CQNDActiveZone::RemoveListener(CQNListener* listener)
{
    // An owner heard straight is held by the flag alone, so clearing it is the whole removal.
    if (m_ownerHearsDirectly && listener) {
        CQNDObject* owner = GetOwner();
        if (owner && listener == static_cast<CQNListener*>(owner)) {
            m_ownerHearsDirectly = false;
            return;
        }
    }
    if (CQNDConnectorChain* chain = ConnectorChain(); chain && chain->Remove(listener))
        return;
    CQNBroadcaster::RemoveListener(listener);
}

// The owner is asked first, and its true answer ends the sending. A chain that holds anything
// means the set is empty, so the chain's answer is then final. With a straight owner and an empty
// set the result is false without calling the base.
bool CQNDActiveZone::SendNotification(CQNNotification* notification)
{
    if (m_ownerHearsDirectly && SendToOwner(notification, true))
        return true;
    if (const CQNDConnectorChain* chain = ConnectorChain(); chain && !chain->empty())
        return SendToChained(*chain, notification, true);
    if (!m_ownerHearsDirectly)
        return CQNDObject::SendNotification(notification);
    return GetListenerCount() > 0 && CQNDObject::SendNotification(notification);
}

// Same route as SendNotification, but no answer stops it: after the owner, the chain or the set is
// told as well.
void CQNDActiveZone::BroadcastNotification(CQNNotification* notification)
{
    if (m_ownerHearsDirectly)
        SendToOwner(notification, false);
    if (const CQNDConnectorChain* chain = ConnectorChain(); chain && !chain->empty()) {
        SendToChained(*chain, notification, false);
        return;
    }
    if (!m_ownerHearsDirectly || GetListenerCount() > 0)
        CQNDObject::BroadcastNotification(notification);
}

bool CQNDActiveZone::SendToChained(const CQNDConnectorChain& chain, CQNNotification* notification,
                                   bool stopAtFirstHandled)
{
    // As the set tells its listeners: those chained when the sending began, in address order;
    // one that left meanwhile (or went) is not told, nor one disabled.
    constexpr std::size_t kOnStack = 8;
    // Up to 8 listeners need no allocation. When the ninth comes, the first 8 are copied into the
    // vector and it holds them all from then on. The list is a snapshot, so handlers may change
    // the chain while it is being worked through.
    std::array<CQNListener*, kOnStack> few;
    std::vector<CQNListener*> many;
    std::size_t count = 0;
    for (CQNDConnectorChain::Place place = chain.First(); place != 0; place = CQNDConnectorChain::Next(place)) {
        CQNListener* listener = CQNDConnectorChain::ListenerAt(place);
        if (count < kOnStack) {
            few[count] = listener;
        } else {
            if (count == kOnStack)
                many.assign(few.begin(), few.end());
            many.push_back(listener);
        }
        ++count;
    }
    CQNListener** told = count <= kOnStack ? few.data() : many.data();
    // std::less gives a total order for pointers to unrelated objects, which the plain operator
    // does not promise.
    std::sort(told, told + count, std::less<CQNListener*>());
    // A handler may make the zone send again. Only the outermost sending clears the flag, so
    // IsSending stays true until that one is done.
    const bool outer = !m_sendingToChained;
    m_sendingToChained = true;
    bool answer = false;
    for (std::size_t i = 0; i < count; ++i) {
        CQNListener* listener = told[i];
        // The set is checked too, because a handler that adds another listener moves the chain
        // into the set, and those moved must still be told. Membership comes before the call on
        // the listener, so one that has left is not called.
        if ((!chain.Contains(listener) && !CQNBroadcaster::HasListener(listener)) || !listener->CQNListener::IsEnabled())
            continue;
        answer = listener->OnNotify(this, notification);
        if (stopAtFirstHandled && answer)
            break;
    }
    if (outer)
        m_sendingToChained = false;
    return stopAtFirstHandled ? answer : false;
}

// A missing or disabled owner counts as not having handled the message. With stopAtFirstHandled
// false the result is false whatever the owner answers.
bool CQNDActiveZone::SendToOwner(CQNNotification* notification, bool stopAtFirstHandled)
{
    CQNDObject* owner = GetOwner();
    bool handled = false;
    if (owner && owner->IsEnabled()) {
        const bool outer = !m_sendingToOwner;
        m_sendingToOwner = true;
        handled = owner->OnNotify(this, notification);
        if (outer)
            m_sendingToOwner = false;
    }
    return handled && stopAtFirstHandled;
}

void CQNDActiveZone::UpdateViewOrigin()
{
    // A view origin that follows the owner is summed at each read, so there is nothing to keep.
    if (IsDeleted() || IsViewFollowingOwner())
        return;
    SetViewOrigin(ChainViewOrigin());
}

CQNPoint CQNDActiveZone::ChainViewOrigin() const
{
    return ViewOriginUnder(GetOrigin(), GetOwner(), this);
}

// A zone at (5, 5) whose owner is at (10, 20) inside an outermost owner at (100, 0) gets (115,
// 25). Owners' origins are read through GetOrigin, so unrecorded ones count with their run-time
// value.
CQNPoint CQNDActiveZone::ViewOriginUnder(const CQNPoint& origin, const CQNDObject* owner, const CQNDObject* self)
{
    CQNPoint view = origin;
    // Iterative walk: nesting depth is the caller's business, not the stack's.
    std::int32_t steps = 0;
    // Ends at the top, at the first owner that is no zone, or on coming back to self, whose origin
    // is already in the sum. The step limit ends a loop of owners that does not pass through self.
    for (CQNDObject* up = const_cast<CQNDObject*>(owner); up && up != self && steps < (1 << 20); ++steps) {
        CQNDActiveZone* zone = up->AsActiveZone();
        if (!zone)
            break;
        const CQNPoint o = zone->GetOrigin();
        view.x += o.x;
        view.y += o.y;
        up = zone->GetOwner();
    }
    return view;
}

void CQNDActiveZone::TakeHeldValues(CQNDObject& owner, std::int32_t cursor, bool enabled, const CQNPoint& origin,
                                    const CQNSize& size)
{
    // The owner goes straight into the record, not through SetOwner, so no listener is exchanged;
    // m_ownerHearsDirectly below makes the owner hear the zone instead. The record's own origin
    // and size are left alone, as the two unrecorded flags steer the getters to the live fields.
    if (Prop* p = Write()) {
        p->owner = MakeObjectRef(&owner);
        p->cursor = cursor;
        p->enabled = enabled;
    }
    m_originUnrecorded = true;
    m_sizeUnrecorded = true;
    m_liveOrigin = origin;
    m_liveSize = size;
    m_viewFollowsOwner = true;
    m_ownerHearsDirectly = true;
    m_livesWithOwner = true;
}

bool CQNDActiveZone::IsAlive() const
{
    if (!CQNDObject::IsAlive())
        return false;
    if (!m_livesWithOwner)
        return true;
    // The flag is looked at first, so an owner reported gone through LoseOwner is not looked up
    // any more.
    const CQNDObject* owner = m_ownerGone ? nullptr : GetOwner();
    return owner && owner->IsAlive();
}

// Switching on demands exact equality with the chain's sum, without tolerance, so a zone whose
// kept view origin is behind its owners is refused. Switching off freezes the present sum into the
// run-time field before the flag changes, so the zone does not jump.
bool CQNDActiveZone::SetViewFollowsOwner(bool on)
{
    if (on == m_viewFollowsOwner)
        return true;
    if (on) {
        const CQNPoint view = ChainViewOrigin();
        if (!m_originUnrecorded || IsDeleted() || view.x != m_liveViewOrigin.x || view.y != m_liveViewOrigin.y)
            return false;
    } else if (m_originUnrecorded) {
        m_liveViewOrigin = ChainViewOrigin();
    }
    m_viewFollowsOwner = on;
    return true;
}

// Adds one owner's origin only. Were that owner nested in another zone, the outer origins would be
// missing from the sum, so it must be the top of the chain.
void CQNDActiveZone::UpdateViewOriginUnder(const CQNPoint& ownerOrigin)
{
    if (IsDeleted() || IsViewFollowingOwner())
        return;
    CQNPoint view = GetOrigin();
    view.x += ownerOrigin.x;
    view.y += ownerOrigin.y;
    SetViewOrigin(view);
}

void CQNDActiveZone::SetViewOrigin(const CQNPoint& view)
{
    // The view origin follows the origin: outside the history with an unrecorded origin,
    // else recorded with it.
    if (m_originUnrecorded) {
        m_liveViewOrigin = view;
        return;
    }
    const Prop* r = Read();
    if (!r || r->viewOrigin == view)
        return;
    CQNUpdateBracket<CQNDObject> update(*this);
    if (Prop* p = Write())
        p->viewOrigin = view;
}

void CQNDActiveZone::SetOriginUnrecorded(bool on)
{
    if (on == m_originUnrecorded)
        return;
    // Switching keeps the zone where it is.
    const CQNPoint origin = GetOrigin();
    const CQNPoint view = GetViewOrigin();
    m_originUnrecorded = on;
    if (on) {
        m_liveOrigin = origin;
        m_liveViewOrigin = view;
    } else {
        // With the flag already clear, SetOrigin takes the recorded path, so the return to the
        // record is an undoable change like any other move.
        SetOrigin(origin);
    }
}

void CQNDActiveZone::SetSizeUnrecorded(bool on)
{
    if (on == m_sizeUnrecorded)
        return;
    // Read before the flag flips, for the same reason as in SetOriginUnrecorded.
    const CQNSize size = GetSize();
    m_sizeUnrecorded = on;
    if (on)
        m_liveSize = size;
    else
        SetSize(size);
}

void CQNDActiveZone::Serialize(CQNArch& archive)
{
    CQNDObject::Serialize(archive);
    if (archive.IsStoring()) {
        const Prop* p = Read();
        std::vector<std::int32_t> ids;
        ForEachListener([&](CQNListener* listener) {
            auto* object = dynamic_cast<CQNDObject*>(listener);
            // A drag's live copy is not stored: no reference to it, not even an empty one
            // (which a load would fill with the fallback listener). A deleted object still
            // attached (a connector taken away with its link, kept for its undo) is stored as
            // an empty reference, as plans saved after such an edit have always held it.
            if (object && object->IsLivePart())
                return;
            // The id is stored only if looking it up leads back to this very object. A listener
            // that is no kernel object gets -1 as well, and on reattaching its place goes to the
            // fallback.
            const bool filed = object && object->IsAlive() && FindKernelObject(object->GetID()) == object;
            ids.push_back(filed ? object->GetID() : -1);
        });
        // Origin, size and view origin come from the getters, so a zone with unrecorded geometry
        // stores its current run-time values.
        StoreZonePart(archive, {p ? p->cursor : 0, p && p->enabled, GetOrigin(), GetSize(), GetAngle(), GetViewOrigin()},
                      ids);
        return;
    }
    // Zeroed first, since ReadZonePart leaves the fixed fields alone when the archive is too
    // short.
    SLoadedZone zone{};
    ReadZonePart(archive, zone);
    TakeLoadedZone(zone);
}

void CQNDActiveZone::ReadZonePart(CQNArch& archive, SLoadedZone& zone)
{
    // A plan holds hundreds of thousands of zones: the fixed fields come in one read and the
    // listener ids in another, each field from the bytes its own read would take.
    unsigned char fixed[4 + 1 + 7 * 8];
    if (archive.Read(fixed, sizeof fixed, kQNSizeBytes) == sizeof fixed) {
        const unsigned char* at = fixed;
        const auto take = [&at](auto& field) {
            std::memcpy(&field, at, sizeof field);
            at += sizeof field;
        };
        take(zone.cursor);
        zone.enabled = *at++ != 0;
        take(zone.origin.x);
        take(zone.origin.y);
        take(zone.size.cx);
        take(zone.size.cy);
        take(zone.angle);
        take(zone.view.x);
        take(zone.view.y);
    }
    zone.listeners.clear();
    std::uint32_t count = 0;
    // If the count cannot be read the zone simply has no stored listeners.
    if (!archive.ReadCount(count, 4))
        return;
    zone.listeners.resize(count);
    const std::size_t bytes = count * sizeof(std::int32_t);
    // A short read gives up all the ids, not just the missing ones. The count is kept and each
    // entry becomes an empty reference.
    if (count > 0 && archive.Read(zone.listeners.data(), bytes, kQNSize4) != bytes)
        std::fill(zone.listeners.begin(), zone.listeners.end(), -1);
}

// Writes the record without a bracket. The run-time fields get the same values, so a class whose
// Init set the unrecorded flags shows the loaded geometry too. The loaded view origin is taken as
// stored, without walking the owner chain.
void CQNDActiveZone::TakeLoadedZone(const SLoadedZone& zone)
{
    Prop* p = Write();
    if (!p)
        return;
    p->cursor = zone.cursor;
    p->enabled = zone.enabled;
    p->origin = zone.origin;
    p->size = zone.size;
    p->angle = zone.angle;
    p->viewOrigin = zone.view;
    m_liveOrigin = p->origin;
    m_liveSize = p->size;
    m_liveViewOrigin = p->viewOrigin;
    // Drops references left from an earlier load before the new ones are taken.
    m_storedListeners.reset();
    if (zone.listeners.empty())
        return;
    // Reserved whole: the table has queued the references where they sit.
    m_storedListeners = std::make_unique<std::vector<CQNObjectRefT<CQNDObject>>>(zone.listeners.size());
    CQNObjectManager_RTTIObject* table = GetTable();
    for (std::size_t i = 0; i < zone.listeners.size(); ++i)
        if (table)
            table->TakeStoredRef(zone.listeners[i], (*m_storedListeners)[i]);
}

// Fills the owner reference by its stored id and joins no listener: the owner comes back as one
// through the stored listeners.
void CQNDActiveZone::TakeLoadedOwner(std::int32_t storedOwner)
{
    Prop* p = Write();
    CQNObjectManager_RTTIObject* table = GetTable();
    if (p && table)
        table->TakeStoredRef(storedOwner, p->owner);
}

// The order and widths here are the format ReadZonePart relies on, so the two must be changed
// together.
void CQNDActiveZone::StoreZonePart(CQNArch& archive, const SStoredZone& zone, const std::vector<std::int32_t>& listeners)
{
    archive.WriteInt(zone.cursor);
    archive.WriteBool(zone.enabled);
    archive.WriteDouble(zone.origin.x).WriteDouble(zone.origin.y);
    archive.WriteDouble(zone.size.cx).WriteDouble(zone.size.cy);
    archive.WriteDouble(zone.angle);
    archive.WriteDouble(zone.view.x).WriteDouble(zone.view.y);
    archive.WriteUInt(static_cast<std::uint32_t>(listeners.size()));
    for (std::int32_t id : listeners)
        archive.WriteInt(id);
}

void CQNDActiveZone::ResolveRefs()
{
    CQNDObject::ResolveRefs();
    // The list exists only between a load and ReattachListeners, so the references have to be
    // resolved before that call; one still empty then goes to the fallback.
    if (m_storedListeners)
        for (CQNObjectRefT<CQNDObject>& ref : *m_storedListeners)
            ResolveRef(ref);
}

// ---- trigger and edit-text zones -------------------------------------------------------------

void CQNDTriggerActiveZone::Serialize(CQNArch& archive)
{
    // The zone part comes first in both directions, and the click count follows it.
    CQNDClicableActiveZone::Serialize(archive);
    if (archive.IsStoring()) {
        archive.WriteInt(GetValue());
    } else if (Prop* p = GetStateT<Prop>()) {
        archive.ReadInt(p->value);
    }
}

std::int32_t CQNDTriggerActiveZone::GetValue() const
{
    const Prop* p = ReadStateT<Prop>();
    return p ? p->value : 0;
}

void CQNDTriggerActiveZone::SetValue(std::int32_t value)
{
    const Prop* r = ReadStateT<Prop>();
    // An equal value is not written, so setting the state it already has leaves the record
    // untouched.
    if (!r || r->value == value)
        return;
    CQNUpdateBracket<CQNDObject> update(*this);
    if (Prop* p = GetStateT<Prop>())
        p->value = value;
}

// The click is counted even while the zone is sending; only the message is left out. Starting from
// 0, the first click gives 1 (on) and the second 2 (off).
void CQNDTriggerActiveZone::OnClick(const CQNPoint&)
{
    if (!IsEnabled())
        return;
    SetValue(GetValue() + 1);
    if (IsSending())
        return;
    CQNDInnerMessageClickZone message(this);
    BroadcastNotification(&message);
}

// Keeps no count, so during a sending the click is dropped altogether, unlike the trigger's. A
// click at (120, 45) on a zone whose view origin is (100, 40) is reported as (20, 5), an offset
// along the view axes that does not take the zone's angle into account.
void CQNDEditTextActiveZone::OnClick(const CQNPoint& point)
{
    if (!IsEnabled() || IsSending())
        return;
    const CQNPoint view = GetViewOrigin();
    CQNDInnerMessageTextZone message(this, {point.x - view.x, point.y - view.y});
    BroadcastNotification(&message);
}
