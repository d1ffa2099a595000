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
        archive.WriteUInt(f.flags);
        archive.WriteWString(f.text);
        archive.WriteDouble(f.spare1);
        archive.WriteDouble(f.spare2);
        archive.WriteInt(f.spareNumber);
        archive.WriteInt(f.styleId);
        WriteRef(archive, p ? p->ownStyle : CQNObjectRefT<CQNGridControlStyle>());
        return;
    }
    Prop* p = Write();
    if (!p)
        return;
    archive.ReadUInt(p->flags);
    p->text.clear();
    archive.ReadWString(p->text);
    archive.ReadDouble(p->spare1);
    archive.ReadDouble(p->spare2);
    if (GetStoredFormatVersion() < 2) {
        std::int32_t dropped = 0; // an id old tables kept here
        archive.ReadInt(dropped);
    }
    archive.ReadInt(p->spareNumber);
    archive.ReadInt(p->styleId);
    ReadRef(archive, p->ownStyle);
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
    BeginUpdate();
    if (Prop* p = Write())
        p->text = text;
    EndUpdate();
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
    BeginUpdate();
    if (Prop* p = Write())
        p->flags = word;
    EndUpdate();
}

void CQNGridControlCell::SetFlagField(std::uint32_t mask, std::uint32_t value, int shift)
{
    const Prop* r = Read();
    if (!r || shift < 0 || shift > 31)
        return;
    const std::uint32_t word = (mask & (value << shift)) | (r->flags & ~mask);
    if (word == r->flags)
        return;
    BeginUpdate();
    if (Prop* p = Write())
        p->flags = word;
    EndUpdate();
}

CQNGridControlRow* CQNGridControlCell::GetRow() const
{
    return dynamic_cast<CQNGridControlRow*>(GetOwner());
}

bool CQNGridControlCell::HasOwnStyle() const
{
    const Prop* p = Read();
    return p && p->ownStyle.Get();
}

IQNStyle* CQNGridControlCell::GetStyle(bool parentOnly)
{
    const Prop* p = Read();
    if (!p)
        return nullptr;
    if (p->ownStyle.Get())
        return p->ownStyle.Get();
    if (parentOnly)
        return nullptr;
    if (p->styleId <= 0) {
        if (CQNGridControlRow* row = GetRow())
            if (IQNStyle* style = row->GetStyle())
                return style;
        return GridDefaultStyle(*this);
    }
    return GridStyleById(*this, p->styleId);
}

void CQNGridControlCell::SetStyle(IQNStyle* style)
{
    auto* gridStyle = dynamic_cast<CQNGridControlStyle*>(style);
    const Prop* r = Read();
    if (!r || (style && !gridStyle) || r->ownStyle.Get() == gridStyle)
        return;
    BeginUpdate();
    if (Prop* p = Write())
        p->ownStyle = MakeObjectRef(gridStyle);
    Resubscribe();
    EndUpdate();
}

std::int32_t CQNGridControlCell::GetStyleId() const
{
    const Prop* p = Read();
    return p ? p->styleId : -1;
}

void CQNGridControlCell::SetStyleId(std::int32_t id)
{
    const Prop* r = Read();
    if (!r || r->styleId == id)
        return;
    BeginUpdate();
    if (Prop* p = Write())
        p->styleId = id;
    Resubscribe();
    EndUpdate();
}

void CQNGridControlCell::SetLoadedStyleId(std::int32_t id)
{
    if (Prop* p = Write())
        p->styleId = id;
}

IQNStyle* CQNGridControlCell::GetOwnStyle()
{
    const Prop* r = Read();
    if (!r)
        return nullptr;
    if (r->ownStyle.Get())
        return r->ownStyle.Get();
    CQNGridControlCustom* grid = GetGridContext().GetGrid();
    CQNGridControlStyleManager* manager = grid ? grid->GetStyleManager() : nullptr;
    if (!manager)
        return nullptr;
    BeginUpdate();
    auto* base = dynamic_cast<CQNGridControlStyle*>(GetStyle());
    CQNGridControlStyle* own = manager->CreateStyle(base, true);
    if (Prop* p = Write())
        p->ownStyle = MakeObjectRef(own);
    Resubscribe();
    EndUpdate();
    return own;
}

void CQNGridControlCell::Resubscribe()
{
    CQNGridControlStyle* style = nullptr;
    if (const Prop* p = IsDeleted() ? nullptr : Read()) {
        if (p->ownStyle.Get())
            style = p->ownStyle.Get();
        else if (p->styleId > 0)
            style = GridStyleById(*this, p->styleId);
    }
    if (style && style == GridDefaultStyle(*this))
        style = nullptr;
    const std::vector<CQNBroadcaster*> heard(GetBroadcasters().begin(), GetBroadcasters().end());
    for (CQNBroadcaster* b : heard)
        if (b != style)
            b->RemoveListener(this);
    if (style)
        style->AddListener(this);
}

void CQNGridControlCell::OnDelete()
{
    CQNGridControlObject::OnDelete();
    if (IsSweeping())
        return;
    if (const Prop* p = Read())
        if (p->ownStyle.Get())
            if (CQNGridControlCustom* grid = GetGridContext().GetGrid())
                if (CQNGridControlStyleManager* manager = grid->GetStyleManager())
                    manager->RemoveStyle(p->ownStyle.Get());
}

void CQNGridControlCell::OnStateRestored(std::int32_t kind)
{
    CQNGridControlObject::OnStateRestored(kind);
    Resubscribe();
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
        if (!ResolveRef(p->ownStyle))
            p->ownStyle.Reset();
}

void CQNGridControlCell::CollectRefs(std::vector<CQNGridControlObject*>& refs) const
{
    CQNGridControlObject::CollectRefs(refs);
    if (const Prop* p = Read()) {
        refs.push_back(p->ownStyle.Get());
        if (p->styleId > 0)
            refs.push_back(GridStyleById(*this, p->styleId));
    }
}
