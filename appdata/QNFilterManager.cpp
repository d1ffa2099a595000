/*
 * Keeps the filters in an id-ordered map and moves them to and from nested preference sections.
 * Load empties the map and rebuilds it through CreateFilter, so ids follow the section numbers
 * from 0. Save goes the other way, applying the dialog's edits to the map and writing each result
 * as it goes. ReadValue and WriteValue must agree on keys and kinds, since one reads what the
 * other wrote. Pointers handed out stay owned by the map and die with DeleteFilter, RemoveAll or
 * Load.
 */
#include "appdata/QNFilterManager.h"

#include "appdata/GTFilterCatalogue.h"
#include "framework/QNPreferencesArch.h"

#include <string>

namespace {

// Builds a subkey name: prefix Filter and index 12 give Filter12. to_string yields ASCII
// characters only, so widening them one by one is enough.
std::u16string Indexed(const char16_t* prefix, std::int32_t index)
{
    std::u16string name = prefix;
    for (char c : std::to_string(index))
        name += static_cast<char16_t>(c);
    return name;
}

// Reads the value of the item's class; false when a value is missing.
bool ReadValue(CQNPreferencesArch& archive, CQNFilterItem& item)
{
    std::int32_t unit = 0, flag = 0, integer = 0;
    double amount = 0.0;
    std::u16string text;
    // The casts rest on GetValueKind naming the item's real base class. A new kind needs a case
    // here and in WriteValue, or its items fail to load.
    switch (item.GetValueKind()) {
    case EQNFilterValueKind::String:
        if (!archive.ReadString(u"StrValue", text))
            return false;
        static_cast<CQNFilterItemString&>(item).SetValue(text);
        return true;
    case EQNFilterValueKind::Double:
        if (!archive.ReadDouble(u"DoubleValue", amount))
            return false;
        static_cast<CQNFilterItemDouble&>(item).SetValue(amount);
        return true;
    case EQNFilterValueKind::Duration:
        if (!archive.ReadDouble(u"DoubleValue", amount) || !archive.ReadInt(u"IntValue", unit))
            return false;
        static_cast<CQNFilterItemDuration&>(item).SetValue(amount, unit);
        return true;
    case EQNFilterValueKind::Cost:
        if (!archive.ReadDouble(u"DoubleValue", amount) || !archive.ReadInt(u"IntValue", unit) ||
            !archive.ReadInt(u"BoolValue", flag))
            return false;
        static_cast<CQNFilterItemCost&>(item).SetValue(amount, unit, flag != 0);
        return true;
    case EQNFilterValueKind::Integer:
        if (!archive.ReadInt(u"IntValue", integer))
            return false;
        static_cast<CQNFilterItemInteger&>(item).SetValue(integer);
        return true;
    case EQNFilterValueKind::Bool:
        if (!archive.ReadInt(u"IntValue", integer))
            return false;
        static_cast<CQNFilterItemBool&>(item).SetValue(integer != 0);
        return true;
    }
    return false;
}

void WriteValue(CQNPreferencesArch& archive, const CQNFilterItem& item)
{
    switch (item.GetValueKind()) {
    case EQNFilterValueKind::String:
        archive.WriteString(u"StrValue", static_cast<const CQNFilterItemString&>(item).GetValue());
        break;
    case EQNFilterValueKind::Double:
        archive.WriteDouble(u"DoubleValue", static_cast<const CQNFilterItemDouble&>(item).GetValue());
        break;
    case EQNFilterValueKind::Duration: {
        const auto& duration = static_cast<const CQNFilterItemDuration&>(item);
        archive.WriteDouble(u"DoubleValue", duration.GetAmount());
        archive.WriteInt(u"IntValue", duration.GetUnit());
        break;
    }
    case EQNFilterValueKind::Cost: {
        const auto& cost = static_cast<const CQNFilterItemCost&>(item);
        archive.WriteDouble(u"DoubleValue", cost.GetAmount());
        archive.WriteInt(u"IntValue", cost.GetUnit());
        archive.WriteInt(u"BoolValue", cost.GetWorker() ? 1 : 0);
        break;
    }
    case EQNFilterValueKind::Integer:
        archive.WriteInt(u"IntValue", static_cast<const CQNFilterItemInteger&>(item).GetValue());
        break;
    case EQNFilterValueKind::Bool:
        archive.WriteInt(u"IntValue", static_cast<const CQNFilterItemBool&>(item).GetValue() ? 1 : 0);
        break;
    }
}

} // namespace

// Ids are not reused after a deletion: with 0, 1 and 2 made and 2 deleted, the next is 3. The
// filter lives on the heap, so the reference survives later insertions into the map.
CQNFilter& CQNFilterManager::CreateFilter()
{
    const std::int32_t id = m_nextId++;
    auto& slot = m_filters[id];
    slot = std::make_unique<CQNFilter>(id);
    return *slot;
}

void CQNFilterManager::DeleteFilter(std::int32_t id)
{
    if (m_filters.erase(id) == 0)
        return;
    // Sent after the erase, so a listener that looks up the id gets null.
    Announce(1, id);
}

CQNFilter* CQNFilterManager::GetFilter(std::int32_t id) const
{
    const auto it = m_filters.find(id);
    return it == m_filters.end() ? nullptr : it->second.get();
}

CQNFilter* CQNFilterManager::GetFirstFilter() const
{
    return m_filters.empty() ? nullptr : m_filters.begin()->second.get();
}

CQNFilter* CQNFilterManager::GetNextFilter(const CQNFilter* filter) const
{
    if (!filter)
        return nullptr;
    // Searches by id, so gaps are skipped: with ids 0, 1 and 4, the filter after 1 is 4. The
    // argument must still be alive, so fetch the next filter before deleting the current one.
    const auto it = m_filters.upper_bound(filter->GetID());
    return it == m_filters.end() ? nullptr : it->second.get();
}

void CQNFilterManager::RemoveAll()
{
    m_filters.clear();
    m_nextId = 0;
}

std::vector<CQNFilter*> CQNFilterManager::GetFiltersOfType(std::int32_t type) const
{
    std::vector<CQNFilter*> out;
    for (const auto& [id, filter] : m_filters)
        if (filter->GetType() == type)
            out.push_back(filter.get());
    return out;
}

void CQNFilterManager::Announce(std::int32_t kind, std::int32_t id)
{
    CQNFilterNotificationMessage message(kind, id);
    BroadcastNotification(&message);
}

bool CQNFilterManager::Load()
{
    RemoveAll();
    CQNPreferencesArch archive(true);
    if (!archive.OpenSection(u"Filters"))
        return true;
    if (LoadFilters(archive))
        return true;
    RemoveAll(); // all or nothing
    return false;
}

bool CQNFilterManager::LoadFilters(CQNPreferencesArch& archive)
{
    std::int32_t count = 0;
    // A missing or non-positive count means an empty list, not damage, so Load succeeds with no
    // filters.
    if (!archive.ReadInt(u"AmountOfFilters", count) || count <= 0)
        return true;
    for (std::int32_t i = 0; i < count; ++i) {
        // Enters the map before its section is read; a failure below leaves it half filled until
        // Load clears everything.
        CQNFilter& filter = CreateFilter();
        if (!archive.OpenSection(Indexed(u"Filter", i)))
            return false;
        std::u16string name;
        std::int32_t items = 0, requirement = 0, type = 0;
        if (!archive.ReadString(u"FilterName", name) || !archive.ReadInt(u"AmountOfItems", items) ||
            !archive.ReadInt(u"Requirement", requirement) || !archive.ReadInt(u"FilterType", type))
            return false;
        filter.SetName(name);
        filter.SetRequirement(requirement);
        filter.SetType(type);
        for (std::int32_t j = 0; j < items; ++j) {
            if (!archive.OpenSection(Indexed(u"Item", j)))
                return false;
            std::int32_t column = 0, condition = 0;
            if (!archive.ReadInt(u"ColumnID", column) || !archive.ReadInt(u"Condition", condition))
                return false;
            // The type read above and the column pick the item's class, and that class decides
            // which value keys ReadValue expects; hence this order.
            std::unique_ptr<CQNFilterItem> item = GTCreateFilterItem(type, column);
            if (!item || !ReadValue(archive, *item))
                return false;
            item->SetCondition(condition);
            filter.AddItem(std::move(item));
            archive.CloseSection();
        }
        archive.CloseSection();
    }
    return true;
}

bool CQNFilterManager::Save(std::vector<SQNFilterEdit>& list)
{
    CQNPreferencesArch archive(false);
    // Opened before any edit is applied, so a failure here leaves filters and list unchanged.
    if (!archive.OpenSection(u"Filters"))
        return false;
    // Counts sections apart from list position, because removed entries take none: edits kept,
    // removed, kept become Filter0 and Filter1 with AmountOfFilters 2. LoadFilters fails on a gap
    // in the numbers.
    std::int32_t written = 0;
    for (SQNFilterEdit& edit : list) {
        if (edit.removed) {
            DeleteFilter(edit.id);
            continue;
        }
        // An id the map no longer holds is treated like -1: a filter is created under a fresh id.
        CQNFilter* existing = edit.id >= 0 ? GetFilter(edit.id) : nullptr;
        CQNFilter& filter = existing ? *existing : CreateFilter();
        filter.SetName(edit.name);
        filter.SetRequirement(edit.requirement);
        filter.SetType(edit.type);
        // An existing filter keeps its object and id, but its old items are destroyed here, so
        // pointers to them go stale.
        filter.ClearItems();
        for (auto& item : edit.items)
            if (item)
                filter.AddItem(std::move(item));
        // The items were moved out; the list needs new ones before it is saved again, or the
        // filter ends up without conditions.
        edit.items.clear();
        // Lets a later save of the same list update this filter instead of creating another.
        edit.id = filter.GetID();

        if (archive.OpenSection(Indexed(u"Filter", written))) {
            archive.WriteString(u"FilterName", filter.GetName());
            archive.WriteInt(u"Requirement", filter.GetRequirement());
            archive.WriteInt(u"FilterType", filter.GetType());
            archive.WriteInt(u"AmountOfItems", static_cast<std::int32_t>(filter.GetItems().size()));
            std::int32_t index = 0;
            for (const auto& item : filter.GetItems()) {
                if (!archive.OpenSection(Indexed(u"Item", index++)))
                    continue;
                archive.WriteInt(u"ColumnID", item->GetColumnID());
                archive.WriteInt(u"Condition", item->GetCondition());
                WriteValue(archive, *item);
                archive.CloseSection();
            }
            archive.CloseSection();
            ++written;
        }
        // Once per filter, also for one without conditions, so that its view refilters.
        if (existing)
            Announce(2, filter.GetID());
        else
            Announce(0, -1);
    }
    archive.WriteInt(u"AmountOfFilters", written);
    return true;
}
