/*
 * Keeps a column's settings in its state record and tells the grid when the width changes. The
 * setters return early when there is no state or nothing would change, and otherwise write inside
 * an update bracket. The column knows only its index; its place on screen is looked up through the
 * header manager, and the visible width depends on that place.
 */
#include "controls/grid/QNGridControlColumnHeader.h"

#include "controls/grid/QNGridControlCustom.h"
#include "kernel/QNNotification.h"

#include <cmath>

CQNGridControlHeaderManager* CQNGridControlColumnHeader::GetHeaderManager() const
{
    // The grid itself is the header manager, so without a grid in the context this is null and
    // callers test for it.
    return GetGridContext().GetGrid();
}

void CQNGridControlColumnHeader::Serialize(CQNArch& archive)
{
    // The base part comes first in both directions, and the reads below follow the order of the
    // writes.
    CQNGridControlObject::Serialize(archive);
    if (archive.IsStoring()) {
        const Prop* p = Read();
        const CQNGridControlColumnHeaderFields empty;
        const CQNGridControlColumnHeaderFields& f = p ? static_cast<const CQNGridControlColumnHeaderFields&>(*p) : empty;
        archive.WriteInt(f.columnId);
        archive.WriteDouble(f.width);
        archive.WriteWString(f.caption);
        archive.WriteBool(f.spareFlag2);
        archive.WriteBool(f.resizable);
        archive.WriteDouble(f.minWidth);
        archive.WriteDouble(f.maxWidth);
        archive.WriteBool(f.spareByte);
        archive.WriteInt(f.spareInt);
        archive.WriteInt(f.columnIndex);
        return;
    }
    Prop* p = Write();
    if (!p)
        return;
    archive.ReadInt(p->columnId);
    archive.ReadDouble(p->width);
    // An empty stored text leaves the target as it was, so without this the old caption would
    // survive the load.
    p->caption.clear();
    archive.ReadWString(p->caption);
    archive.ReadBool(p->spareFlag2);
    archive.ReadBool(p->resizable);
    archive.ReadDouble(p->minWidth);
    archive.ReadDouble(p->maxWidth);
    archive.ReadBool(p->spareByte);
    archive.ReadInt(p->spareInt);
    archive.ReadInt(p->columnIndex);
    // The file carries no editor, so a loaded column has none until one is set again.
    p->inplaceEdit = nullptr;
    // The values are already in the state when this is tested; the failure is reported through the
    // archive.
    if (!std::isfinite(p->width) || !std::isfinite(p->minWidth) || !std::isfinite(p->maxWidth))
        archive.SetFailure(EQNArchFailure::BadValue);
}

double CQNGridControlColumnHeader::GetWidth() const
{
    return GetPosition() < 0 ? 0.0 : GetStoredWidth();
}

double CQNGridControlColumnHeader::GetStoredWidth() const
{
    const Prop* p = Read();
    return p ? p->width : 0.0;
}

void CQNGridControlColumnHeader::SetWidth(double width)
{
    const Prop* r = Read();
    // NaN compares false with both limits and would slip through the clamping below.
    if (!r || !std::isfinite(width))
        return;
    // The lower bound is applied first, so the upper one wins if they cross: with limits 50 and
    // 40, a width of 45 becomes 50 and then 40.
    if (r->minWidth > -1.0 && width < r->minWidth)
        width = r->minWidth;
    if (r->maxWidth > -1.0 && width > r->maxWidth)
        width = r->maxWidth;
    // Tested after clamping: a column already at its minimum of 20 that is asked for 10 sets no
    // flags and sends nothing.
    if (width == r->width)
        return;
    // Copied before the write, because the message carries the address of this variable; listeners
    // may use it only while the broadcast lasts.
    double old = r->width;
    CQNUpdateBracket<CQNGridControlColumnHeader> update(*this);
    if (Prop* p = Write())
        p->width = width;
    GetGridContext().SetLayoutFlag(kGridColumnLayoutDirty);
    GetGridContext().SetLayoutFlag(kGridContentSizeDirty);
    CQNNotificationMessage message(0, GetColumnIndex(), reinterpret_cast<std::intptr_t>(&old));
    BroadcastNotification(&message);
    // The message is declared after the bracket, so it would be destroyed before the bracket's
    // destructor ran; ending the update here avoids that.
    update.End(); // while the message still exists
}

double CQNGridControlColumnHeader::GetMinWidth() const
{
    const Prop* p = Read();
    // Without state the answer is -1.0, which means no bound, as in a new column.
    return p ? p->minWidth : -1.0;
}

double CQNGridControlColumnHeader::GetMaxWidth() const
{
    const Prop* p = Read();
    return p ? p->maxWidth : -1.0;
}

std::u16string CQNGridControlColumnHeader::GetCaption() const
{
    const Prop* p = Read();
    return p ? p->caption : std::u16string();
}

void CQNGridControlColumnHeader::SetCaption(const std::u16string& caption)
{
    const Prop* r = Read();
    if (!r || r->caption == caption)
        return;
    CQNUpdateBracket<CQNGridControlColumnHeader> update(*this);
    if (Prop* p = Write())
        p->caption = caption;
}

bool CQNGridControlColumnHeader::IsResizable() const
{
    const Prop* p = Read();
    return p && p->resizable;
}

void CQNGridControlColumnHeader::SetResizable(bool resizable)
{
    const Prop* r = Read();
    if (!r || r->resizable == resizable)
        return;
    CQNUpdateBracket<CQNGridControlColumnHeader> update(*this);
    if (Prop* p = Write())
        p->resizable = resizable;
}

std::int32_t CQNGridControlColumnHeader::GetColumnId() const
{
    const Prop* p = Read();
    return p ? p->columnId : -1;
}

std::int32_t CQNGridControlColumnHeader::GetColumnIndex() const
{
    const Prop* p = Read();
    return p ? p->columnIndex : -1;
}

void CQNGridControlColumnHeader::SetColumnIndex(std::int32_t index)
{
    const Prop* r = Read();
    if (!r || r->columnIndex == index)
        return;
    // Records the number only; nothing is moved in the manager's list or in the display order.
    CQNUpdateBracket<CQNGridControlColumnHeader> update(*this);
    if (Prop* p = Write())
        p->columnIndex = index;
}

int CQNGridControlColumnHeader::GetPosition() const
{
    CQNGridControlHeaderManager* manager = GetHeaderManager();
    // No manager gives -1, the same answer as a hidden column, so GetWidth is then 0.0 too.
    return manager ? manager->GetPositionOfColumn(GetColumnIndex()) : -1;
}

void CQNGridControlColumnHeader::MoveToPosition(int position)
{
    if (CQNGridControlHeaderManager* manager = GetHeaderManager())
        manager->MoveColumn(GetColumnIndex(), position);
}
