#include "controls/grid/QNGridControlCustom.h"

#include "controls/grid/QNGridControlCell.h"
#include "controls/styles/QNGridControlStyleManager.h"
#include "kernel/QNStateUndoManager.h"

CQNGridControlCustom::CQNGridControlCustom(CQNContext_RTTIObject& context) : CQNGridControlHeaderManager(context)
{
    GetGridContext().SetGrid(this);
}

CQNGridControlCustom::~CQNGridControlCustom()
{
    if (GetGridContext().GetGrid() == this)
        GetGridContext().SetGrid(nullptr);
}

void CQNGridControlCustom::BeginUpdate()
{
    CQNUpdaterBase::BeginUpdate();
}

void CQNGridControlCustom::EndUpdate()
{
    CQNUpdaterBase::EndUpdate();
}

void CQNGridControlCustom::CancelUpdate()
{
    CQNUpdaterBase::CancelUpdate();
}

void CQNGridControlCustom::OnBeginUpdate()
{
    std::uint8_t* flags = GetLayoutFlags();
    flags[0] = flags[1] = flags[2] = 0;
    if (CQNStateUndoManager* undo = GetGridContext().GetUndoManager())
        undo->BeginUpdate();
}

void CQNGridControlCustom::OnEndUpdate()
{
    RecalcColumns(false);
    RebuildRows(false);
    InvalidateView();
    if (CQNStateUndoManager* undo = GetGridContext().GetUndoManager())
        undo->EndUpdate();
}

void CQNGridControlCustom::OnCancelUpdate()
{
    if (CQNStateUndoManager* undo = GetGridContext().GetUndoManager())
        undo->CancelUpdate();
    // The rollback destroyed the objects the update made: no list may keep them.
    RebuildRows(true);
    InvalidateView();
}

CQNGridControlRow* CQNGridControlCustom::GetRow(int fullIndex) const
{
    if (fullIndex < 0 || fullIndex >= static_cast<int>(m_fullRows.size()))
        return nullptr;
    return m_fullRows[static_cast<std::size_t>(fullIndex)];
}

double CQNGridControlCustom::GetDefaultRowHeight() const
{
    const Prop* p = ReadStateT<Prop>();
    return p ? p->defaultRowHeight : 20.0;
}

void CQNGridControlCustom::OnColumnInserted(int index)
{
    BeginUpdate();
    if (m_fullListDirty)
        RebuildRows(true);
    for (CQNGridControlRow* row : m_fullRows)
        row->InsertCell(index);
    GetGridContext().SetLayoutFlag(kGridColumnLayoutDirty);
    GetGridContext().SetLayoutFlag(kGridContentSizeDirty);
    InvalidateView();
    EndUpdate();
}

void CQNGridControlCustom::OnColumnRemoved(int index)
{
    BeginUpdate();
    RebuildRows(true);
    for (CQNGridControlRow* row : m_fullRows)
        row->RemoveCell(index);
    GetGridContext().SetLayoutFlag(kGridColumnLayoutDirty);
    GetGridContext().SetLayoutFlag(kGridContentSizeDirty);
    InvalidateView();
    EndUpdate();
}

void CQNGridControlCustom::OnColumnsChanged()
{
    GetGridContext().SetLayoutFlag(kGridColumnLayoutDirty);
    InvalidateView();
}

void CQNGridControlCustom::ShowHeader(bool shown)
{
    if (IsHeaderShown() == shown)
        return;
    CQNGridControlHeaderManager::ShowHeader(shown);
    GetLayoutFlags()[kGridContentSizeDirty] = 0;
}

void CQNGridControlCustom::InvalidateLayout()
{
    GetGridContext().SetLayoutFlag(kGridColumnLayoutDirty);
    GetGridContext().SetLayoutFlag(kGridContentSizeDirty);
    InvalidateView();
}

CQNGridControlStyleManager* CQNGridControlCustom::GetStyleManager() const
{
    CQNObjectManager_RTTIObject* table = GetTable();
    return table ? dynamic_cast<CQNGridControlStyleManager*>(
                       table->GetManagerObject(&QN_CLASS_RECORD(CQNGridControlStyleManager)))
                 : nullptr;
}

void CQNGridControlCustom::Serialize(CQNArch& archive)
{
    CQNGridControlHeaderManager::Serialize(archive);
    if (archive.IsStoring()) {
        const CQNGridControlCustomFields none;
        const Prop* p = ReadStateT<Prop>();
        const CQNGridControlCustomFields& f = p ? static_cast<const CQNGridControlCustomFields&>(*p) : none;
        archive.WriteBool(f.horizontalLines);
        archive.WriteBool(f.verticalLines);
        archive.WriteBool(f.sizingInFixedOnly);
        archive.WriteBool(f.spareFlag4);
        archive.WriteBool(f.rowSizing);
        archive.WriteBool(f.wholeRowHighlight);
        archive.WriteBool(f.wholeColumnHighlight);
        archive.WriteDouble(f.defaultRowHeight);
        archive.WriteInt(f.spareNumber);
        archive.WriteInt(f.focusColumn);
        return;
    }
    Prop* p = GetStateT<Prop>();
    if (!p)
        return;
    archive.ReadBool(p->horizontalLines);
    archive.ReadBool(p->verticalLines);
    archive.ReadBool(p->sizingInFixedOnly);
    archive.ReadBool(p->spareFlag4);
    archive.ReadBool(p->rowSizing);
    p->noFocusFrame = false;
    archive.ReadBool(p->wholeRowHighlight);
    archive.ReadBool(p->wholeColumnHighlight);
    archive.ReadDouble(p->defaultRowHeight);
    archive.ReadInt(p->spareNumber);
    archive.ReadInt(p->focusColumn);
}
