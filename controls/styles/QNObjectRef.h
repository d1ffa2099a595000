#pragma once
// Object references and snapshot records shared by the grid kernel and the draw kernel.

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
