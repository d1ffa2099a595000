#pragma once
// The live copies of a drag. While the user drags drawings or a handle, the real drawings
// stay put: the draw manager fills this manager with copies of them (BeginLiveMove), the
// live-move state drags the copies, and at the release the real drawings move once, inside
// one bracket, before the copies go (EndLiveMove).
//
// Neither the manager nor its copies are recorded for undo or stored: the manager takes its
// snapshot part and each copy's out of the undo manager's registered set, answers false to
// IsAlive, and the object table skips every object whose owner chain reaches the manager
// (a copy's attached zones, children and own style included), so that a save during a drag
// writes a file that loads.
//
// The draw manager is its owner; its Paint paints the copies above every layer.

#include "drawing/kernel/QNDDrawingStorage.h"
#include "drawing/kernel/QNDObject.h"

class CQNDActiveZone;
class CQNDDrawing;
class CQNDDrawManager;
class ITMGraphics;

class CQNDWYSIWYGManager : public CQNDManager, public CQNDDrawingStorage {
public:
    QN_RTTI_CLASS(CQNDWYSIWYGManager)
    explicit CQNDWYSIWYGManager(CQNContext_RTTIObject& context);
    ~CQNDWYSIWYGManager() override;

    bool IsAlive() const override { return false; }
    void Serialize(CQNArch&) override {}
    void Init() override {}
    void RegisterClasses(FactoryMap&) override {}
    // Leaves the undo manager's registered set.
    void InitManager() override;

    const CQNDDrawingStorageFields* ReadStorage() const override { return &m_list; }
    CQNDDrawingStorageFields* WriteStorage() override { return &m_list; }

    void RemoveAll() override { Clear(); }
    // Removes and deletes every copy, inside one bracket of the draw manager.
    void Clear() override;
    // AddCopy.
    void Add(CQNDActiveZone* drawing) override;
    // Only a copy this manager owns; it loses its owner.
    bool Remove(CQNDActiveZone* copy) override;
    // Remove, then mark the copy deleted.
    bool Delete(CQNDActiveZone* copy) override;
    // The owner when it is a draw manager.
    CQNDDrawManager* GetOwnerDrawManager() const;
    // A live copy of the drawing (a clone of its class and properties), unrecorded, owned by
    // this manager and in no layer. Null for null, for a drawing this manager owns already,
    // and for one that cannot be cloned.
    virtual CQNDDrawing* AddCopy(CQNDActiveZone* drawing);
    // Every copy in list order.
    virtual void Paint(ITMGraphics& graphics, const CQNRect* clip);
    virtual void Invalidate();

    // True for the manager itself and for every object whose owner chain reaches it.
    static bool IsLiveObject(const CQNDObject* object);

private:
    CQNDDrawingStorageFields m_list;
};
