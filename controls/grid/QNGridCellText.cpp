#include "controls/grid/QNGridCellText.h"

#include <cstring>
#include <functional>
#include <new>
#include <unordered_set>

// One block per distinct text: the header, then the characters.
struct CQNGridCellText::Entry {
    std::size_t hash;
    std::uint32_t refs;
    std::uint32_t size;
    const char16_t* Chars() const { return reinterpret_cast<const char16_t*>(this + 1); }
    char16_t* Chars() { return reinterpret_cast<char16_t*>(this + 1); }
    std::u16string_view View() const { return {Chars(), size}; }
};

namespace {

using Entry = CQNGridCellText::Entry;

struct EntryHash {
    using is_transparent = void;
    std::size_t operator()(const Entry* entry) const { return entry->hash; }
    std::size_t operator()(std::u16string_view text) const { return std::hash<std::u16string_view>()(text); }
};

struct EntryEqual {
    using is_transparent = void;
    bool operator()(const Entry* a, const Entry* b) const { return a == b; }
    bool operator()(const Entry* a, std::u16string_view b) const { return a->View() == b; }
    bool operator()(std::u16string_view a, const Entry* b) const { return a == b->View(); }
};

using Pool = std::unordered_set<Entry*, EntryHash, EntryEqual>;

// Never destroyed: records may be freed by objects that outlive the statics.
Pool& ThePool()
{
    static Pool* pool = new Pool;
    return *pool;
}

} // namespace

std::u16string_view CQNGridCellText::View() const
{
    return m_entry ? m_entry->View() : std::u16string_view();
}

std::size_t CQNGridCellText::GetPoolSize()
{
    return ThePool().size();
}

CQNGridCellText::Entry* CQNGridCellText::Acquire(std::u16string_view text)
{
    if (text.empty())
        return nullptr;
    Pool& pool = ThePool();
    const std::size_t hash = EntryHash()(text);
    if (const auto found = pool.find(text); found != pool.end()) {
        ++(*found)->refs;
        return *found;
    }
    void* block = ::operator new(sizeof(Entry) + text.size() * sizeof(char16_t));
    auto* entry = new (block) Entry{hash, 1, static_cast<std::uint32_t>(text.size())};
    std::memcpy(entry->Chars(), text.data(), text.size() * sizeof(char16_t));
    pool.insert(entry);
    return entry;
}

void CQNGridCellText::AddRef(Entry* entry)
{
    if (entry)
        ++entry->refs;
}

void CQNGridCellText::Release(Entry* entry)
{
    if (!entry || --entry->refs > 0)
        return;
    ThePool().erase(entry);
    entry->~Entry();
    ::operator delete(entry);
}
