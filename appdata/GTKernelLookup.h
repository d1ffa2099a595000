#pragma once
// Lookups in a workspace kernel that the dialog controllers share: a manager by class id and a
// live object by id, each null when absent or of another kind.

#include "kernel/QNKernel.h"

#include <cstdint>

template <class T>
T* GTKernelManager(IQNKernel* kernel, nb_ClassID id)
{
    CQNObjectManager_RTTITyped* objects = kernel ? kernel->GetObjectManager() : nullptr;
    return objects ? dynamic_cast<T*>(objects->GetManagerObject(id)) : nullptr;
}

template <class T>
T* GTLiveObject(IQNKernel* kernel, std::int32_t id)
{
    CQNObjectManager_RTTITyped* objects = kernel ? kernel->GetObjectManager() : nullptr;
    auto* object = objects ? objects->FindObject(id) : nullptr;
    return object && object->IsAlive() ? dynamic_cast<T*>(object) : nullptr;
}
