#pragma once
// Walks over a kernel's object table after a load, where it holds a million and a half
// objects of a handful of classes: in id order (the table is a slot per id), with a cast asked
// once per class.

#include <algorithm>
#include <cstdint>
#include <typeinfo>
#include <utility>
#include <vector>

// Every filed object in id order. The walk holds a slot index, so objects removed or filed
// by the visit do not upset it.
template <class TTable, class TVisit>
void QNForEachObjectById(const TTable& table, TVisit&& visit)
{
    for (const auto& [id, object] : table.GetObjects())
        visit(id, object);
}

// dynamic_cast<T*>, asked once per dynamic type: a walk over a table of a handful of classes
// casts each class once; the objects of a class known to be a T after that are converted
// statically where the language allows it.
template <class T>
class TQNCastByClass {
public:
    template <class TBase>
    T* operator()(TBase* object)
    {
        if (!object)
            return nullptr;
        const std::type_info* type = &typeid(*object);
        auto known = std::find_if(m_kinds.begin(), m_kinds.end(), [&](const auto& k) { return k.first == type; });
        if (known == m_kinds.end()) {
            T* cast = dynamic_cast<T*>(object);
            m_kinds.emplace_back(type, cast != nullptr);
            return cast;
        }
        if (!known->second)
            return nullptr;
        if constexpr (requires(TBase* o) { static_cast<T*>(o); })
            return static_cast<T*>(object);
        else
            return dynamic_cast<T*>(object);
    }

private:
    std::vector<std::pair<const std::type_info*, bool>> m_kinds;
};

// The live styles of a table in id order, the order RepairAfterLoad cuts parent loops in.
template <class TStyle, class TTable>
std::vector<TStyle*> QNLiveStylesOf(const TTable& table)
{
    std::vector<TStyle*> styles;
    TQNCastByClass<TStyle> asStyle;
    QNForEachObjectById(table, [&](std::int32_t, auto* object) {
        if (TStyle* style = asStyle(object); style && style->IsAlive())
            styles.push_back(style);
    });
    return styles;
}
