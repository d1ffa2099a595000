#pragma once
// A model kernel's manager by its class id, for the benchmarks that build workspaces by hand.

#include "kernel/QNKernel.h"

template <class T>
T* Manager(CQNKernel& kernel, nb_ClassID id)
{
    return dynamic_cast<T*>(kernel.GetObjectManager()->GetManagerObject(id));
}
