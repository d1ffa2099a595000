#pragma once
// Object references and snapshot records shared by the grid kernel and the draw kernel.

#include "kernel/QNArch.h"
#include "kernel/QNObjectManager.h"
#include "kernel/QNObjectPtr.h"
#include "kernel/QNStateUndoObject.h"

#include <cstdint>

template <class T>
using CQNObjectRefT = CQNObjectPtrT<T, const ClassID*>;

// A reference made from an object (empty for null).
template <class T>
CQNObjectRefT<T> MakeObjectRef(T* object)
{
    return CQNObjectRefT<T>(object);
}

// A snapshot record that appends the fields of TFields to the record TBase. Comparison and
// copy run the base's first, so a record chain (object, row, ...) compares every field.
//     struct CRowFields { double height = 0; bool operator==(const CRowFields&) const = default; };
//     using CRowProp = TQNPropT<CQNGridControlObjectProp, CRowFields>;
template <class TBase, class TFields>
class TQNPropT : public TBase, public TFields {
public:
    bool IsEqual(const CQNStateUndoObjectData& other) const override
    {
        return TBase::IsEqual(other) &&
               static_cast<const TFields&>(*this) == static_cast<const TFields&>(Cast(other));
    }
    void CopyFrom(const CQNStateUndoObjectData& other) override
    {
        TBase::CopyFrom(other);
        static_cast<TFields&>(*this) = static_cast<const TFields&>(Cast(other));
    }

private:
    static const TQNPropT& Cast(const CQNStateUndoObjectData& other) { return static_cast<const TQNPropT&>(other); }
};

// Reading and writing references through the kernel's table, shared by the grid's and the
// draw kernel's object bases (Derived answers GetTable()). Written: -1 for none, for an
// object no longer filed under the id and for a deleted object. Read: the reference is queued
// and the table re-links it once every object of the load exists; ResolveRef then says whether
// it named an object of the load (of the right type), an empty reference otherwise.
template <class Derived>
class TQNObjectRefIO {
public:
    template <class T>
    void WriteRef(CQNArch& archive, const CQNObjectRefT<T>& ref) const
    {
        if (CQNObjectManager_RTTIObject* table = static_cast<const Derived*>(this)->GetTable())
            table->WriteObjectRef(archive, ref);
        else
            archive.WriteInt(-1);
    }
    template <class T>
    void ReadRef(CQNArch& archive, CQNObjectRefT<T>& ref)
    {
        if (CQNObjectManager_RTTIObject* table = static_cast<const Derived*>(this)->GetTable())
            table->ReadObjectRef(archive, ref);
        else
            ref.Reset();
    }
    template <class T>
    static bool ResolveRef(CQNObjectRefT<T>& ref)
    {
        return ref.Get() != nullptr;
    }
};
