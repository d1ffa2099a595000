#pragma once
// The root of one diagram: the undo manager, the kernel context and the object table of a
// draw kernel, the kernel's managers and the default style every drawing falls back to.
//
// Owners (the project views) do, in this order:
//     CQNDrawKernel kernel(&documentUndo);  // or nullptr: the kernel makes its own
//     kernel.InitDefaultStyle();             // draw manager, default style; clears history
//     CQNDDrawManager* manager = kernel.GetDrawManager();
// An application kernel derives from it and registers its own draw-manager class in
// RegisterDrawManagerClass (InitDefaultStyle calls it first).
//
// Stored form: the object table's record (QNObjectManager.h), format version 2: version,
// count of alive objects, then per object in id order its class name, its id and its own
// data. A load reads into a kernel whose InitDefaultStyle ran; a damaged table (an unknown
// class, a newer version, a count beyond the data, a short read, an id given twice, an owner
// chain that closes into a loop, a zone listed among its own listeners) is refused whole: the
// load's update is cancelled, so nothing of it stays.
// Set-up and destruction: TQNObjectKernel.

#include "drawing/kernel/QNDObject.h"
#include "framework/QNObjectKernelT.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CQNArch;
class CQNDDrawManager;
class CQNDStyle;
class CQNDStyleManager;
class CQNStateUndoManager;

class CQNDrawKernel : public TQNObjectKernel<CQNDContext> {
public:
    explicit CQNDrawKernel(CQNStateUndoManager* undo = nullptr);

    // Once, right after construction: registers the draw manager, fills the default style,
    // closes the constructor's update and clears the undo history (set-up is never undone).
    virtual void InitDefaultStyle();
    // False when a draw-manager class was registered before.
    virtual bool RegisterDrawManagerClass();

    // The draw manager (also an application's, derived from CQNDDrawManager), or null.
    CQNDDrawManager* GetDrawManager() const;
    CQNDStyleManager* GetStyleManager() const;
    // The root of every style chain of the kernel.
    CQNDStyle* GetDefaultStyle() const;
    // An object by the id a stored table gave it (through the ids the last load re-assigned).
    CQNDObject* FindStoredObject(std::int32_t storedId) const;

    // Stores or loads the object table by the archive's direction; false for a refused load.
    bool SerializeObjects(CQNArch& archive);

    // Copy: the listed objects (current ids) and what the managers add (a style's own
    // attributes and its parents up to the default style), in the table's record form.
    bool CopyObjects(CQNArch& archive, const std::vector<std::int32_t>& ids);
    // Paste: the copied objects made anew under new ids in one update (one undo step);
    // references among them are re-linked, references to anything else become none, and a
    // pasted style whose parent was not pasted takes this kernel's default style. The new
    // ids, in reading order, go to pastedIds, and each stored id with its new id to remap
    // (for whatever the payload says about the pasted objects after them). A damaged record
    // is refused whole.
    bool PasteObjects(CQNArch& archive, std::vector<std::int32_t>* pastedIds = nullptr,
                      std::map<std::int32_t, std::int32_t>* remap = nullptr);

protected:
    // The default style's attributes, in id order (ids 1-21).
    void FillDefaultStyle() override;
    // The zone classes whose records a load that files no undo step offers to the drawing
    // that owns them (CQNDDrawing::KeepLoadedZone) before it makes their objects.
    virtual std::vector<const ClassID*> KeptZoneClasses() const { return {}; }
    // After the references of a load (or a paste: pasted) are re-linked, before the managers
    // hear the end.
    virtual void AfterLoad(const std::vector<CQNDObject*>& loaded, bool pasted);

private:
    // Loads records into the open load bracket and re-links them; the loaded objects.
    bool ReadObjects(CQNArch& archive, std::vector<std::int32_t>& newIds, std::vector<CQNDObject*>& loaded,
                     bool pasting);
    // True when a loaded owner chain comes back to an object on it, or a loaded zone lists
    // itself among its listeners.
    static bool ClosesALoop(const std::vector<CQNDObject*>& loaded);
};
