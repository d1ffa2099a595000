#pragma once
// A reference from one class-record kernel object to another: the object pointer and its
// object id. Not owned, not counted. An empty reference is a null pointer with id -1.
// References compare by id, so a record that names the same objects compares equal.
//
// Stored form: the id as int32 (-1 for none). While a table is loaded, the id read from the
// file is kept with a null pointer; the kernel's load resolves it once every object exists.
// Header-only on purpose: the grid kernel and the draw kernel both use it.

#include "kernel/QNStateUndoObject.h"

#include <cstdint>

template <class T>
struct CQNObjectRefT {
    T* ptr = nullptr;
    std::int32_t id = -1;

    CQNObjectRefT() = default;
    CQNObjectRefT(T* object, std::int32_t objectId) : ptr(object), id(object ? objectId : -1) {}

    T* Get() const { return ptr; }
    bool IsSet() const { return ptr != nullptr; }
    void Reset()
    {
        ptr = nullptr;
        id = -1;
    }

    friend bool operator==(const CQNObjectRefT& a, const CQNObjectRefT& b) { return a.id == b.id; }
};

// A reference made from an object that answers GetID.
template <class T>
CQNObjectRefT<T> MakeObjectRef(T* object)
{
    return object ? CQNObjectRefT<T>(object, object->GetID()) : CQNObjectRefT<T>();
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
