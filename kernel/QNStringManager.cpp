/*
 * Hands out interface texts by integer id: registering appends an entry, and a lookup indexes that
 * list unless a wording from the LookupString hook was cached for the id.
 */
#include "kernel/QNStringManager.h"

CQNStringManager::~CQNStringManager()
{
    m_entries.clear();
    m_overrides.clear();
}

int CQNStringManager::RegisterString(const char* key, std::u16string_view defaultText)
{
    if (key == nullptr || *key == '\0')
        return m_counter;
    m_entries.push_back(Entry{key, std::u16string(defaultText)});
    return ++m_counter;
}

const std::u16string* CQNStringManager::GetString(int id)
{
    if (const auto it = m_overrides.find(id); it != m_overrides.end())
        return &it->second;
    if (id < 1 || id > m_counter)
        return nullptr;
    // The counter grows only together with m_entries, so id 1 is element 0 and the range check
    // above keeps this index valid.
    const Entry& entry = m_entries[static_cast<size_t>(id - 1)];
    std::u16string text;
    // The first wording the hook supplies is kept and answers later calls; unordered_map elements
    // stay put on rehash, so returned pointers hold.
    if (LookupString(entry.key, text))
        return &(m_overrides[id] = std::move(text));
    // Not cached: the hook is asked again next time.
    return &entry.defaultText;
}

bool CQNStringManager::LookupString(const std::string&, std::u16string&)
{
    return false;
}

std::vector<std::string> CQNStringManager::GetKeys() const
{
    std::vector<std::string> keys;
    keys.reserve(m_entries.size());
    for (const Entry& entry : m_entries)
        keys.push_back(entry.key);
    return keys;
}

CQNStringManager* GetStringManager()
{
    static CQNStringManager manager;
    return &manager;
}

std::u16string QNStringId::Text() const
{
    const std::u16string* text = GetStringManager()->GetString(m_id);
    return text ? *text : std::u16string();
}
