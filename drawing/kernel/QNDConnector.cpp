#include "drawing/kernel/QNDConnector.h"

CQNDConnector::~CQNDConnector()
{
    // The broadcasters forget this listener by themselves (CQNListener's destructor).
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
    // listener lists; what is synced is simply what the record names.
    ResolveRef(p->start);
    ResolveRef(p->end);
    m_syncedStart = p->start;
    m_syncedEnd = p->end;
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

CQNDDrawing* CQNDConnector::Live(const CQNObjectRefT<CQNDDrawing>& ref) const
{
    CQNDDrawing* drawing = ref.Get();
    if (!drawing || FindKernelObject(ref.GetID()) != drawing)
        return nullptr;
    return drawing;
}

void CQNDConnector::SyncListening()
{
    const Prop* r = ReadC();
    CQNDDrawing* start = r ? r->start.Get() : nullptr;
    CQNDDrawing* end = r ? r->end.Get() : nullptr;
    // An end that stays needs no lookup of whether it is alive (an undo restores thousands).
    for (const CQNObjectRefT<CQNDDrawing>* old : {&m_syncedStart, &m_syncedEnd})
        if (old->Get() != start && old->Get() != end)
            if (CQNDDrawing* d = Live(*old))
                d->RemoveListener(this);
    if (start)
        start->AddListener(this);
    if (end)
        end->AddListener(this);
    m_syncedStart = MakeObjectRef(start);
    m_syncedEnd = MakeObjectRef(end);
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
    if (current.Get() == drawing && current.GetID() == (drawing ? drawing->GetID() : -1))
        return;
    CQNUpdateBracket<CQNDObject> update(*this);
    if (Prop* p = WriteC())
        (start ? p->start : p->end) = MakeObjectRef(drawing);
    // What the record names now is what an undo replaces.
    (start ? m_syncedStart : m_syncedEnd) = MakeObjectRef(drawing);
}

void CQNDConnector::SetStart(CQNDDrawing* drawing)
{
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
    if (const auto* other = dynamic_cast<const CQNDConnector*>(&source)) {
        SetStart(other->GetStart());
        SetEnd(other->GetEnd());
    }
}
