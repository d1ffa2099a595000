#pragma once
// The model's object classes that no class derives from (tasks, tree items, the managers) are
// read back from untyped references on every recalculation step. An object of exactly the
// asked class is cast through one type comparison; anything else takes dynamic_cast as before.

#include <typeinfo>

template <class T, class From>
T* GTExactCast(From* object)
{
    if (!object)
        return nullptr;
    if (typeid(*object) == typeid(T))
        return static_cast<T*>(object);
    return dynamic_cast<T*>(object);
}
