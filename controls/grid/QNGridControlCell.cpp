/*
 * Gives a grid cell its stored form, its setters and its style lookup. Loading takes two steps:
 * ReadRecord fills a plain record from the archive, then TakeRecord moves it into the cell's
 * state, and the two can be used apart. The text and flag setters compare with the state first and
 * open an update bracket only for a real change. Column index, text extent and the fallback style
 * are asked of the row, so a cell without one answers -1, 0 and the default style.
 */
#include "controls/grid/QNGridControlCell.h"

#include "controls/grid/QNGridControlColumnHeader.h"
#include "controls/grid/QNGridControlCustom.h"
#include "controls/grid/QNGridControlRow.h"
#include "controls/styles/QNGridControlStyleManager.h"

#include <cmath>
#include <cstring>

void CQNGridControlCell::Serialize(CQNArch& archive)
{
    if (archive.IsStoring()) {
        // A cell without state stores flag word 0 and no text, not the 0x41 of a new cell.
        const Prop* p = Read();
        StoreWith(archive, p ? p->flags : 0u, p ? p->text.View() : std::u16string_view());
        return;
    }
    // The stored owner is the row that lists the cell, which takes it once the load links it.
    CQNGridCellRecord record;
    ReadRecord(archive, GetTable(), record);
    // This runs after a short read too: the parts that did not arrive then hold the record's
    // defaults.
    TakeRecord(record);
}

void CQNGridControlCell::ReadRecord(CQNArch& archive, CQNObjectManager_RTTIObject* table, CQNGridCellRecord& record)
{
    // A plan holds sixteen cell records a task: the fixed runs of fields around the text are
    // read in one go each, every field from the bytes its own read would take.
    const auto take = [](const unsigned char*& at, auto& field) {
        // Copied bytewise because a field may start at any offset of the buffer. The pointer is
        // taken by reference, so each call leaves it at the next field.
        std::memcpy(&field, at, sizeof field);
        at += sizeof field;
    };
    unsigned char head[8];
    // Owner and flag word are taken together or not at all; a short read leaves -1 and 0x41.
    if (archive.Read(head, sizeof head, kQNSizeBytes) == sizeof head) {
        const unsigned char* at = head;
        take(at, record.owner);
        take(at, record.flags);
    }
    record.text.clear(); // an empty stored text leaves the target as it was
    archive.ReadWString(record.text);
    // Read aside: the rare fields get a record of their own only when the file sets one.
    // Old tables kept an id after the two doubles; without a table no own style is read.
    CQNGridControlCellRareFields& rare = record.rare;
    const bool droppedId = !table || table->GetStoredFormatVersion() < 2;
    std::int32_t ownStyleId = -1;
    unsigned char tail[32];
    // The 24 bytes are two doubles, the spare number and the style id. A table of version 1 adds
    // the dropped id and the own style's id, 24 + 4 + 4 = 32, which fills the buffer exactly; no
    // table at all gives 24 + 4 = 28. A new field here needs a larger buffer.
    const std::size_t tailSize = 24 + (droppedId ? 4 : 0) + (table ? 4 : 0);
    if (archive.Read(tail, tailSize, kQNSizeBytes) == tailSize) {
        const unsigned char* at = tail;
        take(at, rare.spare1);
        take(at, rare.spare2);
        // The old id is stepped over, not kept; without this the spare number and style id would
        // be read four bytes too early.
        if (droppedId)
            at += 4;
        take(at, rare.spareNumber);
        take(at, rare.style.styleId);
        if (table)
            take(at, ownStyleId);
    }
    // A queued reference follows its copy.
    if (table)
        table->TakeStoredRef(archive.IsFailed() ? -1 : ownStyleId, rare.style.ownStyle);
    else
        rare.style.ownStyle.Reset();
}

void CQNGridControlCell::TakeRecord(const CQNGridCellRecord& record)
{
    Prop* p = Write();
    if (!p)
        return;
    p->flags = record.flags;
    p->text = CQNGridCellText(record.text);
    p->rare.Set(record.rare);
}

// What Serialize stores for a cell whose rare fields are the defaults.
void CQNGridControlCell::StoreWith(CQNArch& archive, std::uint32_t flags, std::u16string_view text) const
{
    // The order of the writes from here on is the order ReadRecord takes them in, and
    // StorePlainRecord repeats it. The three have to change together, or stored cells no longer
    // read back.
    WriteRef(archive, MakeObjectRef(static_cast<CQNGridControlObject*>(GetRow())));
    const Prop* p = Read();
    const CQNGridControlCellFields empty;
    // Both arms are lvalues of the fields type, so f refers to the state or to the local defaults
    // without a copy.
    const CQNGridControlCellFields& f = p ? static_cast<const CQNGridControlCellFields&>(*p) : empty;
    const CQNGridControlCellRareFields& rare = f.rare.Get();
    archive.WriteUInt(flags);
    archive.WriteWString(text);
    archive.WriteDouble(rare.spare1);
    archive.WriteDouble(rare.spare2);
    archive.WriteInt(rare.spareNumber);
    archive.WriteInt(rare.style.styleId);
    WriteRef(archive, rare.style.ownStyle);
}

void CQNGridControlCell::StorePlainRecord(CQNArch& archive, std::int32_t rowId, std::uint32_t flags,
                                          std::u16string_view text)
{
    // Works without a cell object: the rare fields come from a default record. The row id is
    // written as given, so the caller passes the id as it is to stand in the file, where StoreWith
    // lets WriteRef produce it.
    const CQNGridControlCellRareFields rare;
    archive.WriteInt(rowId);
    archive.WriteUInt(flags);
    archive.WriteWString(text);
    archive.WriteDouble(rare.spare1);
    archive.WriteDouble(rare.spare2);
    archive.WriteInt(rare.spareNumber);
    archive.WriteInt(rare.style.styleId);
    archive.WriteInt(-1); // no own style
}

void CQNGridControlCell::TakeValues(std::uint32_t flags, const CQNGridCellText& text)
{
    // Opens no bracket and compares nothing, unlike SetText and SetFlags; the rare fields stay as
    // they are.
    if (Prop* p = Write()) {
        p->flags = flags;
        p->text = text;
    }
}

std::u16string CQNGridControlCell::GetText() const
{
    CQNGridControlRow* row = GetRow();
    // A header cell never falls back to its stored text: with no grid or no column at its index
    // the answer is empty.
    if (row && row->IsKindOf(&QN_CLASS_RECORD(CQNGridControlHeaderRow))) {
        if (CQNGridControlCustom* grid = GetGridContext().GetGrid())
            if (CQNGridControlColumnHeader* column = grid->GetColumn(GetColumnIndex()))
                return column->GetCaption();
        return std::u16string();
    }
    const Prop* p = Read();
    return p ? std::u16string(p->text.View()) : std::u16string();
}

void CQNGridControlCell::SetText(const std::u16string& text)
{
    const Prop* r = Read();
    if (!r || r->text == text)
        return;
    // Opened before Write, so that the change to the state falls inside the update.
    CQNUpdateBracket<CQNGridControlCell> update(*this);
    if (Prop* p = Write())
        p->text = CQNGridCellText(text);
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
    // With the word at 0x41, clearing 64 gives 0x01 and the cell becomes editable; setting 128
    // gives 0xC1.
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
    // Shifting a 32-bit value by a negative count or by more than 31 is undefined, so such a call
    // changes nothing.
    if (!r || shift < 0 || shift > 31)
        return;
    // Value bits that fall outside the mask are dropped. Centring vertically with mask 12, value 3
    // and shift 2 turns 0x41 into 0x4D and leaves the other bits alone.
    const std::uint32_t word = (mask & (value << shift)) | (r->flags & ~mask);
    if (word == r->flags)
        return;
    CQNUpdateBracket<CQNGridControlCell> update(*this);
    if (Prop* p = Write())
        p->flags = word;
}

double CQNGridControlCell::GetTextExtent() const
{
    const CQNGridControlRow* row = GetRow();
    return row ? row->GetCellTextExtent(*this) : 0.0;
}

void CQNGridControlCell::SetTextExtent(double extent)
{
    if (CQNGridControlRow* row = GetRow())
        row->SetCellTextExtent(*this, extent);
}

const std::vector<const TMBMContext*>& CQNGridControlCell::GetImages() const
{
    // A shared empty list gives the reference something lasting to name, so asking for images does
    // not make the extras.
    static const std::vector<const TMBMContext*> none;
    return m_extras ? m_extras->images : none;
}

CQNGridControlCell::CExtras& CQNGridControlCell::Extras()
{
    if (!m_extras)
        m_extras = std::make_unique<CExtras>();
    return *m_extras;
}

void CQNGridControlCell::SetOwner(CQNGridControlObject* owner)
{
    // An owner that is not a row becomes null, the same as passing null.
    m_row = dynamic_cast<CQNGridControlRow*>(owner);
}

CQNGridControlObject* CQNGridControlCell::GetOwner() const
{
    return GetRow();
}

int CQNGridControlCell::GetColumnIndex() const
{
    const CQNGridControlRow* row = GetRow();
    return row ? row->IndexOfCell(this) : -1;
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
    // Only an id of 0 or less follows the row. A cell with id 5 goes straight to that shared
    // style, and the row's style is not asked.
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
    // During a sweep the cell leaves its own style alone; otherwise the style is removed along
    // with the cell.
    if (IsSweeping())
        return;
    if (const Prop* p = Read())
        RemoveOwnStyle(*p);
}

bool CQNGridControlCell::OnNotify(CQNBroadcaster*, CQNNotification* notification)
{
    // Only a style change matters here, and only for a cell that has a place: its row needs an
    // index in the grid and the cell an index in the row. The answer is false even when the cell
    // was invalidated.
    if (notification && notification->IsKindOf(&QN_CLASS_RECORD(CQNGridControlStyleNotification)))
        if (CQNGridControlRow* row = GetRow())
            if (row->GetIndex() >= 0 && GetColumnIndex() >= 0)
                if (CQNGridControlCustom* grid = GetGridContext().GetGrid())
                    grid->InvalidateCell(this);
    return false;
}

void CQNGridControlCell::ResolveRefs()
{
    // No owner reference to resolve: the row that lists the cell sets it.
    if (Prop* p = Write())
        ResolveOwnStyle(*p);
}

void CQNGridControlCell::CollectRefs(std::vector<CQNGridControlObject*>& refs) const
{
    // The base class's references come first; a cell without state adds no style references to
    // them.
    CQNGridControlObject::CollectRefs(refs);
    if (const Prop* p = Read())
        CollectStyleRefs(*p, refs);
}
