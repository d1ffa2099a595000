#pragma once
// Base of every object of a draw kernel: drawings, zones and handles, shapes, styles and
// their attributes, layers and the kernel's managers. An object is made only by the kernel's
// object table through the factory filed under its class record, keeps its data in an
// undoable snapshot record, changes only inside the draw manager's update bracket and is
// deleted by being marked deleted (it stays for undo). Getters read the current record; a
// deleted object has none and answers zero values.
//
// The class records of the whole drawing kernel are declared here: their names are what a
// stored object table writes, and their base lists are what IsKindOf follows. Three lists
// differ from the C++ derivation on purpose (files and kind tests rely on them):
// CQNDSelectionManager names CQNDManager alone, CQNDWYSIWYGManager names CQNDManager before
// CQNDDrawingStorage, and CQNDShapeFigure names CQNDShape.
//
// Loading: Serialize reads references as stored ids with null pointers (ReadRef); once every
// object of the table exists, the kernel calls ResolveRefs on each loaded object, which
// re-links them through the table of re-assigned ids (ResolveRef). CollectRefs lists what an
// object refers to.

#include "framework/QNObjectRef.h"
#include "kernel/QNArch.h"
#include "kernel/QNBroadcaster.h"
#include "kernel/QNObjectManager.h"
#include "kernel/QNStateUndoObject.h"
#include "kernel/QNUpdateBracket.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

QN_DECLARE_CLASS_RECORD(CQNDObject);
QN_DECLARE_CLASS_RECORD(CQNDManager);
QN_DECLARE_CLASS_RECORD(CQNDActiveZone);
QN_DECLARE_CLASS_RECORD(CQNDHLActiveZone);
QN_DECLARE_CLASS_RECORD(CQNDHRActiveZone);
QN_DECLARE_CLASS_RECORD(CQNDVTActiveZone);
QN_DECLARE_CLASS_RECORD(CQNDVBActiveZone);
QN_DECLARE_CLASS_RECORD(CQNDRTActiveZone);
QN_DECLARE_CLASS_RECORD(CQNDRBActiveZone);
QN_DECLARE_CLASS_RECORD(CQNDLBActiveZone);
QN_DECLARE_CLASS_RECORD(CQNDLTActiveZone);
QN_DECLARE_CLASS_RECORD(CQNDClicableActiveZone);
QN_DECLARE_CLASS_RECORD(CQNDTriggerActiveZone);
QN_DECLARE_CLASS_RECORD(CQNDEditTextActiveZone);
QN_DECLARE_CLASS_RECORD(CQNDStyle);
QN_DECLARE_CLASS_RECORD(CQNDDefaultStyle);
QN_DECLARE_CLASS_RECORD(CQNDCurrentStyle);
QN_DECLARE_CLASS_RECORD(CQNDStyleAttrib);
QN_DECLARE_CLASS_RECORD(CQNDStyleAttribVariant);
QN_DECLARE_CLASS_RECORD(CQNDStyleAttribColor);
QN_DECLARE_CLASS_RECORD(CQNDStyleAttribPoint);
QN_DECLARE_CLASS_RECORD(CQNDStyleAttribSize);
QN_DECLARE_CLASS_RECORD(CQNDStyleAttribRect);
QN_DECLARE_CLASS_RECORD(CQNDStyleManager);
QN_DECLARE_CLASS_RECORD(CQNDLayer);
QN_DECLARE_CLASS_RECORD(CQNDLayerManager);
QN_DECLARE_CLASS_RECORD(CQNDDrawManager);
QN_DECLARE_CLASS_RECORD(CQNDDrawingStorage);
QN_DECLARE_CLASS_RECORD(CQNDDrawing);
QN_DECLARE_CLASS_RECORD(CQNDConnector);
QN_DECLARE_CLASS_RECORD(CQNDTextDrawing);
QN_DECLARE_CLASS_RECORD(CQNDShape);
QN_DECLARE_CLASS_RECORD(CQNDShapeLine);
QN_DECLARE_CLASS_RECORD(CQNDShapeRectangle);
QN_DECLARE_CLASS_RECORD(CQNDShapeEllipse);
QN_DECLARE_CLASS_RECORD(CQNDShapeArc);
QN_DECLARE_CLASS_RECORD(CQNDShapeBezier);
QN_DECLARE_CLASS_RECORD(CQNDShapeFigure);
QN_DECLARE_CLASS_RECORD(CQNDShapeDrawing);
QN_DECLARE_CLASS_RECORD(CQNDWYSIWYGManager);
QN_DECLARE_CLASS_RECORD(CQNDSelectionManager);
QN_DECLARE_CLASS_RECORD(CQNDVectorDrawing);
QN_DECLARE_CLASS_RECORD(CQNDrawKernelNotificationMessage);
QN_DECLARE_CLASS_RECORD(CQNDStyleNotification);
QN_DECLARE_CLASS_RECORD(CQNDInnerMessage);
QN_DECLARE_CLASS_RECORD(CQNDInnerMessageAZ);
QN_DECLARE_CLASS_RECORD(CQNDInnerMessageAZChangeOrigin);
QN_DECLARE_CLASS_RECORD(CQNDInnerMessageAZChangeSize);
QN_DECLARE_CLASS_RECORD(CQNDInnerMessageAZChangeAngle);
QN_DECLARE_CLASS_RECORD(CQNDInnerMessageChangeVisible);
QN_DECLARE_CLASS_RECORD(CQNDInnerMessageClickZone);
QN_DECLARE_CLASS_RECORD(CQNDInnerMessageTextZone);
QN_DECLARE_CLASS_RECORD(CQNDInnerMessageDeleteDrawing);

class CQNDDrawManager;
class CQNDActiveZone;
class CQNDObject;

// The context every draw-kernel object holds: the object table (set when the table is
// attached), the undo manager and the update bracket. The bracket is the draw manager's;
// before the draw manager exists (while the kernel registers its managers) it is the undo
// manager's own.
class CQNDContext : public CQNContext_RTTIObject {
public:
    void BeginUpdate() override;
    void EndUpdate() override;
    void CancelUpdate() override;

    CQNObjectManager_RTTIObject* GetTable() const { return GetObjectManager(); }
    // The manager of the CQNDDrawManager record (also an application's derived one), or null.
    CQNDDrawManager* GetDrawManager() const;
    // The draw manager announces itself when it is registered and leaves when it goes.
    void SetDrawManager(CQNDDrawManager* manager) { m_drawManager = manager; }

    // While a load drops objects nothing refers to: deletions mark only the object itself.
    bool IsSweeping() const { return m_sweeping; }
    void SetSweeping(bool on) { m_sweeping = on; }

    // While a drawing makes a zone that stood in it as values: the zone registers with no
    // undo manager (the drawing has the manager adopt it once it holds those values).
    CQNStateUndoManager* GetUndoManager() const override
    {
        return m_makingUnregistered ? nullptr : CQNContext_RTTIObject::GetUndoManager();
    }
    void SetMakingUnregistered(bool on) { m_makingUnregistered = on; }

private:
    CQNDDrawManager* m_drawManager = nullptr;
    bool m_sweeping = false;
    bool m_makingUnregistered = false;
};

// The record of every draw-kernel object: the owner reference.
class CQNDObjectProp : public CQNStateUndoObjectData {
public:
    CQNObjectRefT<CQNDObject> owner;

    bool IsEqual(const CQNStateUndoObjectData& other) const override
    {
        return owner == static_cast<const CQNDObjectProp&>(other).owner;
    }
    void CopyFrom(const CQNStateUndoObjectData& other) override
    {
        owner = static_cast<const CQNDObjectProp&>(other).owner;
    }
};

class CQNDObject : public CQNObject_RTTIObject,
                   public CQNStateUndoObject,
                   public CQNBroadcaster,
                   public CQNListener,
                   public TQNObjectRefIO<CQNDObject> {
public:
    QN_RTTI_CLASS(CQNDObject)
    using Prop = CQNDObjectProp;
    using Context = CQNContext_RTTIObject;

    // Registers with the kernel's undo manager (recorded only when made inside an update).
    explicit CQNDObject(CQNContext_RTTIObject& context);

    // A deleted object and a part of a drag's live copy are not stored: the object table
    // skips them and references to them are written as none.
    bool IsAlive() const override { return !IsDeleted() && !m_livePart; }
    // Made for a live copy (the copy, its zones, children and own style): outside the undo
    // history and the stored form for as long as it exists.
    bool IsLivePart() const { return m_livePart; }
    void SetLivePart() { m_livePart = true; }
    // The part every object writes first: the owner's id (-1 for none).
    void Serialize(CQNArch& archive) override;

    virtual CQNDObject* GetOwner() const;
    virtual void SetOwner(CQNDObject* owner);
    // The object as an active zone, or null: asked for every zone of every moved drawing,
    // where a dynamic_cast would cost more than the move.
    virtual CQNDActiveZone* AsActiveZone() { return nullptr; }
    CQNDContext& GetDContext() const { return static_cast<CQNDContext&>(GetContext()); }
    CQNDDrawManager* GetDrawManager() const { return GetDContext().GetDrawManager(); }

    // One level of the draw manager's update bracket.
    virtual void BeginUpdate();
    virtual void EndUpdate();
    virtual void CancelUpdate();

    // A deleted object stops listening; undo of the deletion lets it listen again.
    void OnDelete() override;
    void OnStateRestored(std::int32_t kind) override;
    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override;
    bool OnNotify(CQNBroadcaster*, CQNNotification*) override { return false; }

    // ---- kernel services ----
    CQNObjectManager_RTTIObject* GetTable() const { return GetDContext().GetTable(); }
    CQNDObject* CreateKernelObject(const ClassID* classId);
    // By current id.
    CQNDObject* FindKernelObject(std::int32_t id) const;
    void AddSingleInstanceClass(const ClassID* classId);
    std::int32_t GetStoredFormatVersion() const;
    bool IsKernelLoading() const;
    bool IsSweeping() const { return GetDContext().IsSweeping(); }

    // ---- references ----
    // Written as the id of a live object filed under it, -1 otherwise; read as a stored id
    // that the kernel's table re-links once every object of the load exists.
    // WriteRef, ReadRef and ResolveRef come from TQNObjectRefIO.
    virtual void ResolveRefs();
    virtual void CollectRefs(std::vector<CQNDObject*>& refs) const;

protected:
    const Prop* ReadObjectProp() const { return ReadStateT<Prop>(); }

private:
    bool m_livePart = false;
};

// The record of a manager adds nothing.
using CQNDManagerProp = CQNDObjectProp;

// A draw-kernel object that is a manager of the kernel: made once, when its class is
// registered, and found by class record.
class CQNDManager : public CQNDObject, public CQNManager_RTTIObject {
public:
    QN_RTTI_CLASS(CQNDManager)
    using Prop = CQNDManagerProp;
    using FactoryMap = CQNManager_RTTIObject::FactoryMap;
    using CQNDObject::CQNDObject;
};
