#pragma once
// Walks over a kernel's object table after a load, where it holds a million and a half
// objects of a handful of classes: in id order (the table is a slot per id), with a cast asked
// once per class.

#include <array>
#include <cstddef>
#include <cstdint>
#include <typeinfo>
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
// statically where the language allows it. The answers sit in a small table keyed by the
// type's address, so a walk over a million objects does not search a list per object; two
// classes that meet in one cell only cast again.
template <class T>
class TQNCastByClass {
public:
    template <class TBase>
    T* operator()(TBase* object)
    {
        if (!object)
            return nullptr;
        const std::type_info* type = &typeid(*object);
        Kind& kind = m_kinds[(reinterpret_cast<std::uintptr_t>(type) * 0x9E3779B97F4A7C15ull) >> (64 - kKindBits)];
        if (kind.type != type) {
            T* cast = dynamic_cast<T*>(object);
            kind = Kind{type, cast != nullptr};
            return cast;
        }
        if (!kind.isT)
            return nullptr;
        if constexpr (requires(TBase* o) { static_cast<T*>(o); })
            return static_cast<T*>(object);
        else
            return dynamic_cast<T*>(object);
    }

private:
    static constexpr unsigned kKindBits = 5;
    struct Kind {
        const std::type_info* type = nullptr;
        bool isT = false;
    };
    std::array<Kind, std::size_t{1} << kKindBits> m_kinds{};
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
