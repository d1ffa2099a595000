#pragma once
// Base of every project-model object and manager: an object of the nb_ClassID kernel with a
// state-undo part. Deleting a model object only marks it (MarkDeleted): it stays in the
// object table, IsAlive answers false, saving skips it and undo can bring it back.
//
// A model class answers GetClassID with its own id and IsKindOf for its id and its bases'.
// Its data lives in its snapshot record: setters write GetStateT<Prop>() inside an update,
// getters read ReadStateT<Prop>().

#include "kernel/QNKernel.h"
#include "kernel/QNStateUndoObject.h"
#include "kernel/nbClassID.h"

// The object base answers GetClassID and IsKindOf itself: a separate typed-identity base
// would cost every model object a second vtable pointer.
class CQNObject_RTTITyped : public CQNObjectT<nb_ClassID> {
public:
    explicit CQNObject_RTTITyped(CQNContext_RTTITyped& context) : CQNObjectT<nb_ClassID>(context) {}
    nb_ClassID GetClassID() const override = 0;
    bool IsKindOf(nb_ClassID) const override { return false; }
};

class IQNKernelObject {
public:
    virtual ~IQNKernelObject() = default;
    virtual bool IsDeleted() const = 0;
    virtual std::int32_t GetID() const = 0;
};

// IQNKernelObject is a virtual base: interfaces of model classes carry the same face.
class CQNKernelObject : public CQNObject_RTTITyped, public CQNStateUndoObject, public virtual IQNKernelObject {
public:
    // Takes an id, files the object, and registers its state-undo part with the kernel's
    // undo manager (accepted only while an update is open).
    explicit CQNKernelObject(CQNKernelContext& context);

    bool IsAlive() const override { return !CQNStateUndoObject::IsDeleted(); }
    bool IsDeleted() const override { return CQNStateUndoObject::IsDeleted(); }
    std::int32_t GetID() const override { return CQNObjectT<nb_ClassID>::GetID(); }

    CQNKernelContext& GetKernelContext() const { return static_cast<CQNKernelContext&>(GetContext()); }
    CQNKernel* GetKernel() const { return GetKernelContext().GetKernel(); }
};

// A restored object as a model object, or null for a view's (grid rows and cells, drawings):
// restore lists mix both, and the family answers without a cross cast.
inline CQNKernelObject* AsKernelObject(CQNStateUndoObject* object)
{
    return object && object->GetFamily() == CQNStateUndoObject::EFamily::kModel ? static_cast<CQNKernelObject*>(object)
                                                                                : nullptr;
}
inline const CQNKernelObject* AsKernelObject(const CQNStateUndoObject* object)
{
    return AsKernelObject(const_cast<CQNStateUndoObject*>(object));
}

class CQNKernelManager : public CQNKernelObject, public CQNManager_RTTITyped {
public:
    using CQNKernelObject::CQNKernelObject;
};

// Factory of model class T (its constructor takes CQNKernelContext&).
template <class T>
std::unique_ptr<CQNObjectT<nb_ClassID>> MakeModelObject(CQNContextT<nb_ClassID>& context)
{
    return MakeKernelObject<T, CQNKernelContext, nb_ClassID>(context);
}
