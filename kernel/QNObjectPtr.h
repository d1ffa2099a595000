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

#include <type_traits>
#include <typeinfo>

// Any reference of the project-model kernel.
using CQNObjectPtr = CQNObjectPtrBaseT<nb_ClassID>;

template <class T, class K = nb_ClassID>
class CQNObjectPtrT : public CQNObjectPtrBaseT<K> {
public:
    using Base = CQNObjectPtrBaseT<K>;
    using Object = typename Base::Object;

    CQNObjectPtrT() = default;
    CQNObjectPtrT(T* object) { Set(object); }

    // Points at object (none for null) and takes its id.
    void Set(T* object)
    {
        if constexpr (std::is_base_of_v<Object, T>)
            Base::Bind(static_cast<Object*>(object));
        else
            Base::Bind(dynamic_cast<Object*>(object));
    }
    CQNObjectPtrT& operator=(T* object)
    {
        Set(object);
        return *this;
    }

    T* Get() const { return m_typed; }
    T* operator->() const { return m_typed; }
    T& operator*() const { return *m_typed; }
    explicit operator bool() const { return m_typed != nullptr; }

protected:
    bool Accept(Object* object) override
    {
        if constexpr (std::is_base_of_v<Object, T> && std::is_same_v<std::remove_cv_t<T>, Object>) {
            m_typed = object;
        } else {
            // A load re-links every reference: most name an object of exactly their type,
            // which a type comparison confirms at a fraction of a cross cast's cost.
            if constexpr (requires(Object* o) { static_cast<T*>(o); })
                if (object && typeid(*object) == typeid(T)) {
                    m_typed = static_cast<T*>(object);
                    return true;
                }
            m_typed = object ? dynamic_cast<T*>(object) : nullptr;
        }
        return m_typed != nullptr || object == nullptr;
    }

private:
    T* m_typed = nullptr;
};
