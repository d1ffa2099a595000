#pragma once
// Base of every grid object: rows, cells, nodes, columns, styles, attributes, the style
// manager and the grid control itself. An object is made only by the grid kernel's object
// table (by class record), keeps its data in an undoable snapshot record, changes only
// inside the grid's update bracket and is deleted by being marked deleted (it stays for
// undo). Getters read the current record; a deleted object has none and answers zero values.
//
// The class records of every grid class are declared here (names are stored in files).
//
// Loading: Serialize reads references as stored ids (ReadRef), which the kernel's table
// re-links once every object exists; the kernel then calls ResolveRefs on each loaded object,
// which drops what did not resolve. CollectRefs lists the objects an object refers to; the kernel's load uses it to find
// objects nothing refers to any more.

#include "controls/grid/QNGridControlContext.h"
#include "framework/QNObjectRef.h"
#include "kernel/QNArch.h"
#include "kernel/QNBroadcaster.h"
#include "kernel/QNObjectManager.h"
#include "kernel/QNStateUndoObject.h"
#include "kernel/QNUpdateBracket.h"

#include <cstdint>
#include <memory>
#include <vector>

QN_DECLARE_CLASS_RECORD(CQNGridControlObject);
QN_DECLARE_CLASS_RECORD(CQNGridControlManager);
QN_DECLARE_CLASS_RECORD(CQNGridControlRowContainer);
QN_DECLARE_CLASS_RECORD(CQNGridControlCell);
QN_DECLARE_CLASS_RECORD(CQNGridControlRow);
QN_DECLARE_CLASS_RECORD(CQNGridControlColumnHeader);
QN_DECLARE_CLASS_RECORD(CQNGridControlHeaderManager);
QN_DECLARE_CLASS_RECORD(CQNGridControlHeaderRow);
QN_DECLARE_CLASS_RECORD(CQNGridControlCustom);
QN_DECLARE_CLASS_RECORD(CQNGridControlNode);
QN_DECLARE_CLASS_RECORD(CQNGridControlRoot);
QN_DECLARE_CLASS_RECORD(CQNGridControl);
QN_DECLARE_CLASS_RECORD(CQNGridNotificationMessage);
QN_DECLARE_CLASS_RECORD(CQNGridControlStyle);
QN_DECLARE_CLASS_RECORD(CQNGridControlDefaultStyle);
QN_DECLARE_CLASS_RECORD(CQNGridControlCurrentStyle);
QN_DECLARE_CLASS_RECORD(CQNGridControlStyleAttrib);
QN_DECLARE_CLASS_RECORD(CQNGridControlStyleAttribVariant);
QN_DECLARE_CLASS_RECORD(CQNGridControlStyleAttribColor);
QN_DECLARE_CLASS_RECORD(CQNGridControlStyleAttribPoint);
QN_DECLARE_CLASS_RECORD(CQNGridControlStyleAttribSize);
QN_DECLARE_CLASS_RECORD(CQNGridControlStyleAttribRect);
QN_DECLARE_CLASS_RECORD(CQNGridControlStyleManager);
QN_DECLARE_CLASS_RECORD(CQNGridControlStyleNotification);

class CQNGridControlObject;

// The record of every grid object but the cell (which keeps its row itself): the owner
// reference.
class CQNGridControlObjectProp : public CQNStateUndoObjectData {
public:
    CQNObjectRefT<CQNGridControlObject> owner;

    bool IsEqual(const CQNStateUndoObjectData& other) const override
    {
        return owner.GetID() == static_cast<const CQNGridControlObjectProp&>(other).owner.GetID();
    }
    void CopyFrom(const CQNStateUndoObjectData& other) override
    {
        owner = static_cast<const CQNGridControlObjectProp&>(other).owner;
    }
};

// Fields of a record that nearly no object sets, kept out of the record until one of them is
// written: a grid holds hundreds of thousands of cells and rows. Null stands for the
// defaults; a copy copies the fields, so every record stays its own; records compare by value.
template <class TFields>
class TQNGridRareFields {
public:
    TQNGridRareFields() = default;
    TQNGridRareFields(const TQNGridRareFields& other) : m_fields(Clone(other)) {}
    TQNGridRareFields& operator=(const TQNGridRareFields& other)
    {
        if (this != &other)
            m_fields = Clone(other);
        return *this;
    }

    const TFields& Get() const { return m_fields ? *m_fields : Defaults(); }
    const TFields* operator->() const { return &Get(); }
    // Write access: makes the fields on first use.
    TFields& Edit()
    {
        if (!m_fields)
            m_fields = std::make_unique<TFields>();
        return *m_fields;
    }
    // Takes the fields; the defaults free the record.
    void Set(const TFields& fields)
    {
        if (fields == Defaults())
            m_fields.reset();
        else
            Edit() = fields;
    }
    bool operator==(const TQNGridRareFields& other) const { return Get() == other.Get(); }

private:
    static const TFields& Defaults()
    {
        static const TFields defaults;
        return defaults;
    }
    static std::unique_ptr<TFields> Clone(const TQNGridRareFields& other)
    {
        return other.m_fields ? std::make_unique<TFields>(*other.m_fields) : nullptr;
    }

    std::unique_ptr<TFields> m_fields;
};

class CQNGridControlObject : public CQNObject_RTTIObject,
                             public CQNStateUndoObject,
                             public CQNBroadcaster,
                             public CQNListener,
                             public TQNObjectRefIO<CQNGridControlObject> {
public:
    QN_RTTI_CLASS(CQNGridControlObject)
    using Prop = CQNGridControlObjectProp;
    using Context = CQNContext_RTTIObject;

    // Registers with the kernel's undo manager (recorded only when made inside an update).
    explicit CQNGridControlObject(CQNContext_RTTIObject& context);

    bool IsAlive() const override { return !IsDeleted(); }
    // The stored part every grid object writes first: the owner's id (-1 for none).
    void Serialize(CQNArch& archive) override;

    virtual void SetOwner(CQNGridControlObject* owner);
    virtual CQNGridControlObject* GetOwner() const;
    CQNGridControlContext& GetGridContext() const;
    std::uint8_t* GetLayoutFlags() const { return GetGridContext().GetLayoutFlags(); }

    // One level of the grid's update bracket.
    virtual void BeginUpdate();
    virtual void EndUpdate();
    virtual void CancelUpdate();

    // A row's cells or a node's children; null out of range.
    virtual CQNGridControlObject* GetChild(int index) const;
    virtual int GetChildCount() const { return 0; }
    // Flag word of a cell; nothing for other objects.
    virtual void SetFlags(std::uint32_t bits, bool on);
    virtual void SetFlagField(std::uint32_t mask, std::uint32_t value, int shift);
    virtual bool IsChecked() const { return false; }

    bool OnNotify(CQNBroadcaster*, CQNNotification*) override { return false; }
    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override;

    // ---- kernel services ----
    CQNObjectManager_RTTIObject* GetTable() const { return GetGridContext().GetTable(); }
    CQNGridControlObject* CreateKernelObject(const ClassID* classId);
    // By id, through the table of re-assigned ids of the last load first.
    CQNGridControlObject* FindKernelObject(std::int32_t id) const;
    void AddSingleInstanceClass(const ClassID* classId);
    std::int32_t GetStoredFormatVersion() const;
    bool IsKernelLoading() const;
    bool IsSweeping() const { return GetGridContext().IsSweeping(); }

    // ---- references ----
    // Through the kernel's table: -1 for none, for an object no longer filed under the id and
    // for a deleted object (deleted objects are not stored). Reading queues the reference;
    // the table re-links it once every object of the load exists.
    // WriteRef, ReadRef and ResolveRef come from TQNObjectRefIO.
    virtual void ResolveRefs();
    virtual void CollectRefs(std::vector<CQNGridControlObject*>& refs) const;

protected:
    const Prop* ReadObjectProp() const { return ReadStateT<Prop>(); }

private:
};

// The record of a manager adds nothing.
using CQNGridControlManagerProp = CQNGridControlObjectProp;

// A grid object that is a manager of the kernel: made once, when its class is registered.
class CQNGridControlManager : public CQNGridControlObject, public CQNManager_RTTIObject {
public:
    QN_RTTI_CLASS(CQNGridControlManager)
    using Prop = CQNGridControlManagerProp;
    using FactoryMap = CQNManager_RTTIObject::FactoryMap;
    using CQNGridControlObject::CQNGridControlObject;
};

// Casts an object of the table to a grid object class, null for anything else.
template <class T>
T* GridObjectCast(CQNObjectT<const ClassID*>* object)
{
    return dynamic_cast<T*>(object);
}
