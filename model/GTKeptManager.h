#pragma once
// A manager looked up once and then kept. Recalculation asks for the same managers for every
// task it touches, and a search of the manager table costs more than the step it serves. The
// object table's slot for the manager's id tells whether it is still the object filed there:
// a manager destroyed meanwhile is looked up again, never used.

#include "kernel/QNKernel.h"
#include "model/GTExactCast.h"

#include <cstdint>

template <class T>
class CGTKeptManager {
public:
    explicit CGTKeptManager(nb_ClassID classId) : m_classId(classId) {}

    // The context is the kernel context or the object context of a kernel object.
    template <class Context>
    T* Get(const Context& context) const
    {
        auto* objects = context.GetObjectManager();
        if (!objects)
            return nullptr;
        if (m_object && objects->FindObject(m_id) == m_object)
            return m_manager;
        m_object = objects->GetManagerObject(m_classId);
        m_manager = GTExactCast<T>(m_object);
        if (!m_manager)
            m_object = nullptr; // a miss is not kept: the manager may be registered later
        m_id = m_object ? m_object->GetID() : -1;
        return m_manager;
    }

private:
    nb_ClassID m_classId;
    mutable CQNObjectT<nb_ClassID>* m_object = nullptr;
    mutable T* m_manager = nullptr;
    mutable std::int32_t m_id = -1;
};
