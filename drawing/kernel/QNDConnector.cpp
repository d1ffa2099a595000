/*
 * Joins a start and an end drawing and keeps the connector listening to both. The record holds the
 * two references and the listening is kept apart from it: SetStart and SetEnd change both
 * together, and after an undo or redo SyncListening brings the listening back in line with the
 * record. For drawings that keep a chain, the listeners form a linked list through the connectors'
 * own m_chained entries, so both destructors have to clear their side of it.
 */
#include "drawing/kernel/QNDConnector.h"

// ---- the chain of connectors at a drawing ----------------------------------------------------

namespace {

// The lowest bit of a place is the index into m_chained, the rest the address: 0x1001 means the
// connector at 0x1000, entry 1. This needs connectors at even addresses, which their alignment
// gives.
CQNDConnector* ConnectorAt(CQNDConnectorChain::Place place)
{
    return reinterpret_cast<CQNDConnector*>(place & ~CQNDConnectorChain::Place{1});
}

} // namespace

CQNDConnectorChain::~CQNDConnectorChain()
{
    for (Place place = m_first; place != 0;) {
        CQNDConnector::SChained& chained = ConnectorAt(place)->m_chained[place & 1];
        // Read before the entry is cleared, or the walk would stop at the first connector.
        place = chained.next;
        chained = {};
    }
}

std::size_t CQNDConnectorChain::size() const
{
    std::size_t count = 0;
    for (Place place = m_first; place != 0; place = Next(place))
        ++count;
    return count;
}

CQNDConnectorChain::Place CQNDConnectorChain::Next(Place place)
{
    return ConnectorAt(place)->m_chained[place & 1].next;
}

CQNListener* CQNDConnectorChain::ListenerAt(Place place)
{
    return ConnectorAt(place);
}

bool CQNDConnectorChain::Contains(const CQNListener* listener) const
{
    for (Place place = m_first; place != 0; place = Next(place))
        if (ListenerAt(place) == listener)
            return true;
    return false;
}

bool CQNDConnectorChain::Append(CQNDConnector& connector, CQNDActiveZone& at)
{
    CQNDConnector::SChained* ends = connector.m_chained;
    if (ends[0].at == &at || ends[1].at == &at)
        return false;
    // The first free entry is taken, whichever end the drawing is: a fresh connector given its end
    // first is chained for it by entry 0. The value 2 stands for no room.
    const Place end = ends[0].at == nullptr ? 0 : ends[1].at == nullptr ? 1 : 2;
    if (end == 2)
        return false;
    Place* link = &m_first;
    while (*link != 0)
        link = &ConnectorAt(*link)->m_chained[*link & 1].next;
    ends[end] = {&at, 0};
    *link = reinterpret_cast<Place>(&connector) | end;
    return true;
}

bool CQNDConnectorChain::Remove(const CQNListener* listener)
{
    // The link is whatever names the current connector, either m_first or the previous entry's
    // next. Taking B out of A, B, C writes C into A's entry.
    for (Place* link = &m_first; *link != 0;) {
        CQNDConnector::SChained& chained = ConnectorAt(*link)->m_chained[*link & 1];
        if (ListenerAt(*link) == listener) {
            *link = chained.next;
            // Cleared only after next was copied; the entry is then free for another Append.
            chained = {};
            return true;
        }
        link = &chained.next;
    }
    return false;
}

// ---- connector ---------------------------------------------------------------------------------

CQNDConnector::~CQNDConnector()
{
    // The broadcasters forget this listener by themselves (CQNListener's destructor); the
    // drawings it is chained at are told here.
    for (const SChained& chained : m_chained)
        if (chained.at)
            if (CQNDConnectorChain* chain = chained.at->ConnectorChain())
                chain->Remove(this);
}

void CQNDConnector::Serialize(CQNArch& archive)
{
    CQNDDrawing::Serialize(archive);
    if (archive.IsStoring()) {
        const Prop* r = ReadC();
        WriteRef(archive, r ? r->start : CQNObjectRefT<CQNDDrawing>());
        WriteRef(archive, r ? r->end : CQNObjectRefT<CQNDDrawing>());
        return;
    }
    Prop* p = WriteC();
    if (!p)
        return;
    ReadRef(archive, p->start);
    ReadRef(archive, p->end);
}

void CQNDConnector::ResolveRefs()
{
    CQNDDrawing::ResolveRefs();
    Prop* p = WriteC();
    if (!p)
        return;
    // An end that did not load is none. The listening comes back with the ends' stored
    // listener lists.
    ResolveRef(p->start);
    ResolveRef(p->end);
}

void CQNDConnector::CollectRefs(std::vector<CQNDObject*>& refs) const
{
    CQNDDrawing::CollectRefs(refs);
    if (const Prop* r = ReadC()) {
        if (r->start.Get())
            refs.push_back(r->start.Get());
        if (r->end.Get())
            refs.push_back(r->end.Get());
    }
}

// Hearing A and C with a restored record that names A and B, the connector leaves C and joins B.
void CQNDConnector::SyncListening()
{
    const Prop* r = ReadC();
    CQNDDrawing* start = r ? r->start.Get() : nullptr;
    CQNDDrawing* end = r ? r->end.Get() : nullptr;
    // A connector in a drawing hears its parent, a parent hears its children: neither is an
    // end. A drawing discarded by undo has left the set by itself.
    const CQNDObject* owner = GetOwner();
    const auto leaves = [&](const CQNDActiveZone* d) {
        return d != start && d != end && d != owner && d->GetOwner() != this;
    };
    for (CQNBroadcaster* heard : GetBroadcasters())
        if (auto* d = dynamic_cast<CQNDDrawing*>(heard); d && leaves(d))
            d->RemoveListener(this);
    // The braces copy both pointers first, so an entry cleared by RemoveListener does not disturb
    // the loop.
    for (CQNDActiveZone* d : {m_chained[0].at, m_chained[1].at})
        if (d && leaves(d))
            d->RemoveListener(this);
    if (start)
        start->AddListener(this);
    if (end)
        end->AddListener(this);
}

void CQNDConnector::OnStateRestored(std::int32_t kind)
{
    CQNDDrawing::OnStateRestored(kind);
    // Gone again: disabled, it hears nothing, but it stays among its ends' listeners as a
    // deletion leaves it, so the stored lists match the deletion's and the undo that brings
    // it back finds it where it joined.
    if (kind == kRestoredDeleted || IsDeleted())
        return;
    SyncListening();
}

void CQNDConnector::WriteEnd(bool start, CQNDDrawing* drawing)
{
    const Prop* r = ReadC();
    if (!r)
        return;
    const CQNObjectRefT<CQNDDrawing>& current = start ? r->start : r->end;
    // The id is compared as well: a reference that yields no drawing but still carries id 17 is
    // not yet none, so writing null replaces it with -1. An equal reference returns before the
    // bracket opens.
    if (current.Get() == drawing && current.GetID() == (drawing ? drawing->GetID() : -1))
        return;
    CQNUpdateBracket<CQNDObject> update(*this);
    if (Prop* p = WriteC())
        (start ? p->start : p->end) = MakeObjectRef(drawing);
}

void CQNDConnector::SetStart(CQNDDrawing* drawing)
{
    // A drawing that is also the end stays heard when the start moves away from it, since one
    // listening serves both ends. Setting the same drawing again leaves it and joins it anew.
    if (CQNDDrawing* old = GetStart())
        if (old != GetEnd() || old == drawing)
            old->RemoveListener(this);
    WriteEnd(true, drawing);
    if (drawing)
        drawing->AddListener(this);
}

void CQNDConnector::SetEnd(CQNDDrawing* drawing)
{
    if (CQNDDrawing* old = GetEnd())
        if (old != GetStart() || old == drawing)
            old->RemoveListener(this);
    WriteEnd(false, drawing);
    if (drawing)
        drawing->AddListener(this);
}

void CQNDConnector::SetStartDrawing(CQNDDrawing* drawing) { WriteEnd(true, drawing); }

void CQNDConnector::SetEndDrawing(CQNDDrawing* drawing) { WriteEnd(false, drawing); }

CQNDDrawing* CQNDConnector::GetStart() const
{
    const Prop* r = ReadC();
    return r ? r->start.Get() : nullptr;
}

CQNDDrawing* CQNDConnector::GetEnd() const
{
    const Prop* r = ReadC();
    return r ? r->end.Get() : nullptr;
}

void CQNDConnector::Connect(CQNDDrawing* start, CQNDDrawing* end)
{
    // Turning A to B into B to A works in this order: SetStart leaves A and makes both ends B,
    // then SetEnd keeps hearing B, now the start, and joins A.
    CQNUpdateBracket<CQNDObject> update(*this);
    SetStart(start);
    SetEnd(end);
}

void CQNDConnector::Assign(const CQNDConnector& other)
{
    if (&other == this)
        return;
    CQNUpdateBracket<CQNDObject> update(*this);
    CQNDActiveZone::Assign(other);
    SetHighlighted(other.IsHighlighted());
    SetLiveCopy(other.IsLiveCopy());
    SetVisibilityOverride(other.HasVisibilityOverride());
    SetSelectedFlag(other.IsSelected());
    SetStart(other.GetStart());
    SetEnd(other.GetEnd());
    Invalidate();
}

void CQNDConnector::CopyProperties(const CQNDDrawing& source)
{
    CQNDDrawing::CopyProperties(source);
    // A source that is no connector gives only its drawing part, and the ends stay as they were.
    // Otherwise the copy joins the source's own end drawings, not copies of them.
    if (const auto* other = dynamic_cast<const CQNDConnector*>(&source)) {
        SetStart(other->GetStart());
        SetEnd(other->GetEnd());
    }
}
