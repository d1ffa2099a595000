#pragma once
// The context every grid object holds: the object table (set by the table when the context
// is attached), the undo manager the kernel records into, the three layout flags and the
// grid's update bracket. Objects that only hold the context open and close the grid update
// through it; before the grid control exists (while the kernel registers its managers) the
// bracket is the undo manager's own.

#include "kernel/QNObjectManager.h"

#include <cstdint>

class CQNGridControlCustom;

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

private:
    std::uint8_t m_layoutFlags[3] = {0, 0, 0};
    CQNGridControlCustom* m_grid = nullptr;
    bool m_sweeping = false;
    bool m_makingUnregistered = false;
};
