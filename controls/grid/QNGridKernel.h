#pragma once
// The kernel of one grid: an object table that makes every grid object by class record and
// files it by id, the context every object holds, and the state-undo manager its objects
// record into (the owner's, normally the document's, or one of its own).
//
// Owners (views and dialogs) do, in this order:
//     CQNGridKernel kernel(&documentUndo);   // or nullptr: the kernel makes its own
//     kernel.Init();                          // grid control, default style; clears history
//     CQNGridControl* grid = kernel.GetGridControl();
//     grid->BeginUpdate(); ...columns, nodes, rows, cells...; grid->EndUpdate();
// Storing and loading write and read the object table through the kernel's object store
// (format version 2): version, count of alive objects, then per object in id order its class
// name (archive string), its id (int32) and its own data.
// A load reads into a kernel whose Init ran; a damaged table is refused whole (the load's
// update is cancelled, so nothing of it stays). A load inside an update that files no undo
// step (a workspace opening) makes no object for a cell record of defaults but its flag word
// and text: its row keeps those under the cell's id and makes the cell there when it is
// first asked for (CQNGridControlRow); storing writes such a cell's record where its object
// would be, byte for byte.
// Set-up and destruction: TQNObjectKernel.

#include "controls/grid/QNGridControlContext.h"
#include "framework/QNObjectKernelT.h"

#include <cstdint>
#include <memory>

class CQNArch;
class CQNGridControl;
class CQNGridControlObject;
class CQNGridControlStyleManager;
class CQNGridControlStyle;
class CQNStateUndoManager;

class CQNGridKernel : public TQNObjectKernel<CQNGridControlContext> {
public:
    explicit CQNGridKernel(CQNStateUndoManager* undo = nullptr);

    // Once, right after construction: registers the grid control, fills the default
    // style's attributes 1-19, closes the constructor's update and clears the undo history.
    virtual void Init();
    // False when the class was registered before.
    virtual bool RegisterGridControl();

    CQNGridControl* GetGridControl() const;
    CQNGridControlStyleManager* GetStyleManager() const;
    CQNGridControlStyle* GetDefaultStyle() const;
    // An object by the id a stored table gave it (through the ids the last load re-assigned).
    CQNGridControlObject* FindObject(std::int32_t storedId) const;

    // Stores or loads the object table by the archive's direction. A load answers false
    // (and leaves the kernel as it was) when the table is damaged: an unknown class, a
    // newer version, a count beyond the data, a short read.
    bool SerializeObjects(CQNArch& archive);

protected:
    // Attributes 1-19.
    void FillDefaultStyle() override;

private:
    // The table's own load, with the grid's repairs between re-linking and the end of the
    // load's update.
    bool LoadObjects(CQNArch& archive);
    // Objects that nothing alive reaches from the managers any more are marked deleted
    // without an undo record.
    void SweepOrphans();
    // One past the largest id the table gave out.
    std::size_t IdSpan() const;
};
