/*
 * Maps stored ids to current ones, keeping the pairs in insertion order in m_entries. While ids
 * arrive ascending and dense enough, m_slots finds a pair by its distance from the first id; the
 * first insert that breaks this moves lookups to m_index, and insert never switches back.
 */
#include "kernel/QNObjectManager.h"

bool CQNIDRemap::insert(std::int32_t stored, std::int32_t current)
{
    if (m_ascending) {
        if (m_entries.empty() || stored > m_entries.back().first) {
            const std::int64_t offset = m_entries.empty() ? 0 : std::int64_t(stored) - m_entries.front().first;
            if (offset < std::int64_t(kSlack + 2 * std::max(m_expected, m_entries.size() + 1))) {
                // Skipped ids get kNoEntry: after 10 and 11, storing 15 gives offset 5, six slots,
                // and slot 5 holds entry 2.
                m_slots.resize(static_cast<std::size_t>(offset) + 1, kNoEntry);
                m_slots.back() = static_cast<std::uint32_t>(m_entries.size());
                m_entries.emplace_back(stored, current);
                return true;
            }
        } else if (find(stored) != end()) {
            // A duplicate keeps its first mapping; a new lower id falls through to the switch.
            return false;
        }
        m_ascending = false;
        m_slots = {};
        m_index.reserve(2 * m_entries.size() + 1);
        for (std::size_t i = 0; i < m_entries.size(); ++i)
            m_index.emplace(m_entries[i].first, i);
    }
    if (!m_index.emplace(stored, m_entries.size()).second)
        return false;
    m_entries.emplace_back(stored, current);
    return true;
}

CQNIDRemap::const_iterator CQNIDRemap::find(std::int32_t stored) const
{
    if (m_ascending) {
        if (m_entries.empty())
            return end();
        // Widened first, since the difference of two 32-bit ids can overflow 32 bits.
        const std::int64_t offset = std::int64_t(stored) - m_entries.front().first;
        if (offset < 0 || offset >= std::int64_t(m_slots.size()) || m_slots[std::size_t(offset)] == kNoEntry)
            return end();
        return m_entries.begin() + std::ptrdiff_t(m_slots[std::size_t(offset)]);
    }
    const auto it = m_index.find(stored);
    return it == m_index.end() ? m_entries.end() : m_entries.begin() + static_cast<std::ptrdiff_t>(it->second);
}
