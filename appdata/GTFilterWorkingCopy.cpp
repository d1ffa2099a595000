/*
 * Keeps the dialog's editable copy of the filters, keyed by type and a running number within the
 * type, apart from the ids of the filter manager. Load fills it from the dialog data, the add and
 * delete methods change it, and Save writes it back as a flat list. The manager's id travels
 * inside each record, where -1 marks a filter that is not saved yet.
 */
#include "appdata/GTFilterWorkingCopy.h"

#include "appdata/GTTexts.h"

#include <string>

namespace {

// A type that passes is used directly as an index into m_lastKeys, so widening this range means
// enlarging that array.
bool IsGroupType(std::int32_t type)
{
    return type >= GTViewProjects && type <= GTViewResources;
}

} // namespace

void CGTFilterWorkingCopy::Load(const CGTFilterDlgData& data)
{
    m_records.clear();
    m_groups = data.GetGroups();
    m_lastKeys = {-1, -1, -1};
    m_deletedCounter = 0;
    for (const auto& [key, record] : data.GetFilters()) {
        // A type no group shows cannot be reached in the tree; keep it under its own count
        // anyway so that a save writes it back unchanged.
        SGTFilterRecord copy = record;
        // Marks from an earlier round are dropped, so a new session starts with nothing removed or
        // chosen.
        copy.deleted = false;
        copy.apply = false;
        m_records[NextFreeKey(record.type)] = std::move(copy);
    }
}

void CGTFilterWorkingCopy::Save(CGTFilterDlgData& data) const
{
    auto& filters = data.GetFilters();
    filters.clear();
    for (const auto& [key, record] : m_records) {
        SGTFilterRecord out = record;
        out.conditions.clear();
        for (const SGTFilterCondition& condition : record.conditions)
            if (condition.columnId >= 0)
                out.conditions.push_back(GTKeepFilterValue(condition));
        // The size is read before the insertion, so keys run 0, 1, 2 in order of type and number.
        // These keys are not filter ids.
        const auto next = static_cast<std::int32_t>(filters.size());
        filters[next] = std::move(out);
    }
}

GTFilterKey CGTFilterWorkingCopy::NextFreeKey(std::int32_t type)
{
    // The counter starts at -1, so the first filter of a type gets 0. Deleting does not lower it,
    // so a number is not given out twice between loads.
    if (IsGroupType(type))
        return {type, ++m_lastKeys[static_cast<std::size_t>(type)]};
    // Types without a group count from past their highest key.
    std::int32_t key = 0;
    for (auto it = m_records.lower_bound({type, 0}); it != m_records.end() && it->first.first == type; ++it)
        key = it->first.second + 1;
    return {type, key};
}

std::optional<GTFilterKey> CGTFilterWorkingCopy::FirstKey(std::int32_t type) const
{
    if (!m_records.contains({type, 0}))
        return std::nullopt;
    return GTFilterKey{type, 0};
}

bool CGTFilterWorkingCopy::NextKey(GTFilterKey& key) const
{
    const GTFilterKey next{key.first, key.second + 1};
    if (!m_records.contains(next))
        return false;
    key = next;
    return true;
}

GTFilterKey CGTFilterWorkingCopy::AddFilter(std::int32_t type)
{
    SGTFilterRecord record;
    record.type = type;
    record.name = GTText::DlgFilterNewFilterName.Text() + [](int n) {
        const std::string digits = std::to_string(n);
        return std::u16string(digits.begin(), digits.end());
    }(m_newFilterCounter++);
    // The record's id stays -1, which makes the save create a filter.
    const GTFilterKey key = NextFreeKey(type);
    m_records[key] = std::move(record);
    return key;
}

std::optional<GTFilterKey> CGTFilterWorkingCopy::AddCopy(const GTFilterKey& source)
{
    const SGTFilterRecord* from = Find(source);
    if (!from)
        return std::nullopt;
    // Built field by field so that id, deleted and apply keep their defaults; copying the whole
    // record would carry the source's id and make the save edit the source filter.
    SGTFilterRecord record;
    record.type = from->type;
    record.requirement = from->requirement;
    record.conditions = from->conditions;
    record.name = GTText::DlgFilterCopyOfFilterName.Text() + u"\"" + from->name + u"\"";
    const GTFilterKey key = NextFreeKey(record.type);
    m_records[key] = std::move(record);
    return key;
}

void CGTFilterWorkingCopy::Delete(const GTFilterKey& key)
{
    const auto it = m_records.find(key);
    if (it == m_records.end())
        return;
    // A saved filter moves under GTFilterDeleted with its id, so the save can tell the manager to
    // remove it; its type field stays as it was. A never saved one just disappears.
    if (it->second.id != -1) {
        SGTFilterRecord removed = std::move(it->second);
        removed.deleted = true;
        m_records[{GTFilterDeleted, m_deletedCounter++}] = std::move(removed);
    }
    m_records.erase(key);
}

const SGTFilterRecord* CGTFilterWorkingCopy::Find(const GTFilterKey& key) const
{
    // The pointer leads into the map; do not hold it across Delete or Load.
    const auto it = m_records.find(key);
    return it == m_records.end() ? nullptr : &it->second;
}

const SGTFilterGroup* CGTFilterWorkingCopy::GetGroup(std::int32_t type) const
{
    for (const SGTFilterGroup& group : m_groups)
        if (group.filterType == type)
            return &group;
    return nullptr;
}
