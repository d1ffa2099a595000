#include "controls/grid/QNGridControlCell.h"

#include "controls/grid/QNGridControlColumnHeader.h"
#include "controls/grid/QNGridControlCustom.h"
#include "controls/grid/QNGridControlRow.h"
#include "controls/styles/QNGridControlStyleManager.h"

#include <cmath>

void CQNGridControlCell::Serialize(CQNArch& archive)
{
    CQNGridControlObject::Serialize(archive);
    if (archive.IsStoring()) {
        const Prop* p = Read();
        const CQNGridControlCellFields empty;
        const CQNGridControlCellFields& f = p ? static_cast<const CQNGridControlCellFields&>(*p) : empty;
        const CQNGridControlCellRareFields& rare = f.rare.Get();
        archive.WriteUInt(f.flags);
        archive.WriteWString(f.text);
        archive.WriteDouble(rare.spare1);
        archive.WriteDouble(rare.spare2);
        archive.WriteInt(rare.spareNumber);
        archive.WriteInt(rare.style.styleId);
        WriteRef(archive, rare.style.ownStyle);
        return;
    }
    Prop* p = Write();
    if (!p)
        return;
    archive.ReadUInt(p->flags);
    p->text.clear();
    archive.ReadWString(p->text);
    // Read aside: the rare fields get a record of their own only when the file sets one.
    CQNGridControlCellRareFields rare;
    archive.ReadDouble(rare.spare1);
    archive.ReadDouble(rare.spare2);
    if (GetStoredFormatVersion() < 2) {
        std::int32_t dropped = 0; // an id old tables kept here
        archive.ReadInt(dropped);
    }
    archive.ReadInt(rare.spareNumber);
    archive.ReadInt(rare.style.styleId);
    ReadRef(archive, rare.style.ownStyle); // a queued reference follows its copy
    p->rare.Set(rare);
}

std::u16string CQNGridControlCell::GetText() const
{
    CQNGridControlRow* row = GetRow();
    if (row && row->IsKindOf(&QN_CLASS_RECORD(CQNGridControlHeaderRow))) {
        if (CQNGridControlCustom* grid = GetGridContext().GetGrid())
            if (CQNGridControlColumnHeader* column = grid->GetColumn(m_columnIndex))
                return column->GetCaption();
        return std::u16string();
    }
    const Prop* p = Read();
    return p ? p->text : std::u16string();
}

void CQNGridControlCell::SetText(const std::u16string& text)
{
    const Prop* r = Read();
    if (!r || r->text == text)
        return;
    CQNUpdateBracket<CQNGridControlCell> update(*this);
    if (Prop* p = Write())
        p->text = text;
}

std::uint32_t CQNGridControlCell::GetFlags() const
{
    const Prop* p = Read();
    return p ? p->flags : 0;
}

void CQNGridControlCell::SetFlags(std::uint32_t bits, bool on)
{
    const Prop* r = Read();
    if (!r)
        return;
    const std::uint32_t word = on ? (r->flags | bits) : (r->flags & ~bits);
    if (word == r->flags)
        return;
    CQNUpdateBracket<CQNGridControlCell> update(*this);
    if (Prop* p = Write())
        p->flags = word;
}

void CQNGridControlCell::SetFlagField(std::uint32_t mask, std::uint32_t value, int shift)
{
    const Prop* r = Read();
    if (!r || shift < 0 || shift > 31)
        return;
    const std::uint32_t word = (mask & (value << shift)) | (r->flags & ~mask);
    if (word == r->flags)
        return;
    CQNUpdateBracket<CQNGridControlCell> update(*this);
    if (Prop* p = Write())
        p->flags = word;
}

const std::vector<const TMBMContext*>& CQNGridControlCell::GetImages() const
{
    static const std::vector<const TMBMContext*> none;
    return m_extras ? m_extras->images : none;
}

CQNGridControlCell::CExtras& CQNGridControlCell::Extras()
{
    if (!m_extras)
        m_extras = std::make_unique<CExtras>();
    return *m_extras;
}

CQNGridControlRow* CQNGridControlCell::GetRow() const
{
    return dynamic_cast<CQNGridControlRow*>(GetOwner());
}

IQNStyle* CQNGridControlCell::GetStyle(bool parentOnly)
{
    const Prop* p = Read();
    if (!p)
        return nullptr;
    const CQNGridStyleRefs& refs = p->Style();
    if (refs.ownStyle.Get())
        return refs.ownStyle.Get();
    if (parentOnly)
        return nullptr;
    if (refs.styleId <= 0) {
        if (CQNGridControlRow* row = GetRow())
            if (IQNStyle* style = row->GetStyle())
                return style;
        return GridDefaultStyle(*this);
    }
    return GridStyleById(*this, refs.styleId);
}

void CQNGridControlCell::OnDelete()
{
    CQNGridControlObject::OnDelete();
    if (IsSweeping())
        return;
    if (const Prop* p = Read())
        RemoveOwnStyle(*p);
}

bool CQNGridControlCell::OnNotify(CQNBroadcaster*, CQNNotification* notification)
{
    if (notification && notification->IsKindOf(&QN_CLASS_RECORD(CQNGridControlStyleNotification)))
        if (CQNGridControlRow* row = GetRow())
            if (row->GetIndex() >= 0 && m_columnIndex >= 0)
                if (CQNGridControlCustom* grid = GetGridContext().GetGrid())
                    grid->InvalidateCell(this);
    return false;
}

void CQNGridControlCell::ResolveRefs()
{
    CQNGridControlObject::ResolveRefs();
    if (Prop* p = Write())
        ResolveOwnStyle(*p);
}

void CQNGridControlCell::CollectRefs(std::vector<CQNGridControlObject*>& refs) const
{
    CQNGridControlObject::CollectRefs(refs);
    if (const Prop* p = Read())
        CollectStyleRefs(*p, refs);
}
