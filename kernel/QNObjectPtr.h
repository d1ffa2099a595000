#pragma once
// Typed object references. A model object that refers to another keeps a CQNObjectPtrT<T> in
// its snapshot record (it compares and copies like a value) and stores it through its object
// manager:
//     storing:  objects.WriteObjectRef(archive, p->owner);      objects.WriteObjectRefs(archive, p->links);
//     loading:  objects.ReadObjectRef(archive, p->owner);       objects.ReadObjectRefs(archive, p->links);
// After the load the reference points at the re-created object and holds its new id, or is
// none when the stored id named no loaded object (or one of another type).
//
// The untyped base CQNObjectPtrBaseT<K> lives in QNObjectManager.h, because the object manager
// queues references for re-linking.

#include "kernel/QNObjectManager.h"
#include "kernel/nbClassID.h"

#include <array>
#include <cstddef>
#include <type_traits>
#include <typeinfo>

// Any reference of the project-model kernel.
using CQNObjectPtr = CQNObjectPtrBaseT<nb_ClassID>;

// T derives from the kernel's object class without a virtual step, so the object pointer the
// base keeps gives the typed one by a fixed offset: a reference is the base's 24 bytes.
template <class T, class K = nb_ClassID>
class CQNObjectPtrT : public CQNObjectPtrBaseT<K> {
public:
    using Base = CQNObjectPtrBaseT<K>;
    using Object = typename Base::Object;

    CQNObjectPtrT() = default;
    CQNObjectPtrT(T* object) { Set(object); }

    // Points at object (none for null) and takes its id.
    void Set(T* object) { Base::Bind(object); }
    CQNObjectPtrT& operator=(T* object)
    {
        Set(object);
        return *this;
    }
    // Points at object when it is a T; none otherwise.
    void Bind(Object* object) { Base::Bind(object && IsOfType(*object) ? object : nullptr); }
    static void Rebind(Base& ref, Object* object) { static_cast<CQNObjectPtrT&>(ref).Bind(object); }

    T* Get() const
    {
        // Checked here, where T is complete (a record may name a class declared later).
        static_assert(requires(Object* o) { static_cast<T*>(o); }, "T must derive from the kernel's object class");
        return static_cast<T*>(Base::GetObject());
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return !Base::IsNone(); }

private:
    // A load re-links hundreds of thousands of references to objects of a handful of classes,
    // mostly of a class derived from T: the cross cast is asked once per class and the answer
    // kept, per thread, for the last few classes met.
    static bool IsOfType(Object& object)
    {
        if constexpr (std::is_same_v<std::remove_cv_t<T>, Object>) {
            return true;
        } else {
            struct Known {
                const std::type_info* type = nullptr;
                bool isT = false;
            };
            static thread_local std::array<Known, 8> known;
            static thread_local std::size_t next = 0;
            const std::type_info* type = &typeid(object);
            for (const Known& k : known)
                if (k.type == type)
                    return k.isT;
            const bool isT = dynamic_cast<T*>(&object) != nullptr;
            known[next] = {type, isT};
            next = (next + 1) % known.size();
            return isT;
        }
    }
};
