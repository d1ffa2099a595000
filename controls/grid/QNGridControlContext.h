#pragma once
// The context every grid object holds: the object table (set by the table when the context
// is attached), the undo manager the kernel records into, the three layout flags and the
// grid's update bracket. Objects that only hold the context open and close the grid update
// through it; before the grid control exists (while the kernel registers its managers) the
// bracket is the undo manager's own.

#include "framework/QNObjectRef.h"
#include "kernel/QNObjectManager.h"

#include <deque>

#include <cstdint>

class CQNGridControlCustom;
class CQNGridControlNode;
class CQNGridControlRow;

// Byte indexes of the layout flags: what must be recomputed when the current update ends.
enum QNGridLayoutFlag : int {
    kGridRowsLayoutDirty = 0,
    kGridColumnLayoutDirty = 1,
    kGridContentSizeDirty = 2,
};

class CQNGridControlContext : public CQNContext_RTTIObject {
public:
    void BeginUpdate() override;
    void EndUpdate() override;
    void CancelUpdate() override;

    CQNObjectManager_RTTIObject* GetTable() const { return GetObjectManager(); }
    std::uint8_t* GetLayoutFlags() { return m_layoutFlags; }
    void SetLayoutFlag(int which) { m_layoutFlags[which] = 1; }

    // The grid view whose updater is the bracket; set when the grid control is made.
    CQNGridControlCustom* GetGrid() const { return m_grid; }
    void SetGrid(CQNGridControlCustom* grid) { m_grid = grid; }

    // While the load sweeps orphans: deletions mark only the object itself.
    bool IsSweeping() const { return m_sweeping; }
    void SetSweeping(bool on) { m_sweeping = on; }

    // While a row makes a cell that stood in its list as values: the cell registers with
    // no undo manager (the row has the manager adopt it once it holds those values).
    CQNStateUndoManager* GetUndoManager() const override
    {
        return m_makingUnregistered ? nullptr : CQNContext_RTTIObject::GetUndoManager();
    }
    void SetMakingUnregistered(bool on) { m_makingUnregistered = on; }

    // A node keeps its row as a pointer, without a reference's place in the load queue: while
    // a load or paste reads, each node's row reference waits here (the table queues it where
    // it stands) until the table has linked it; ResolvePendingRows then hands every node its
    // row. A load or paste drops what a failed one left.
    CQNObjectRefT<CQNGridControlRow>& PendRow(CQNGridControlNode& node);
    void ResolvePendingRows();
    void DropPendingRows() { m_pendingRows.clear(); }

private:
    std::uint8_t m_layoutFlags[3] = {0, 0, 0};
    CQNGridControlCustom* m_grid = nullptr;
    bool m_sweeping = false;
    bool m_makingUnregistered = false;
    struct SPendingRow {
        CQNGridControlNode* node;
        CQNObjectRefT<CQNGridControlRow> row;
    };
    std::deque<SPendingRow> m_pendingRows; // a deque: a queued reference must not move
};
