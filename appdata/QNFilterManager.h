#pragma once
// The user's filters for the whole run, numbered by id, and the registry section "Filters"
// they are loaded from at start-up and saved to when the filter dialog is confirmed.
//
// The application data owns one; the view controllers listen to it (CQNFilterNotificationMessage:
// 0 created, 1 deleted, 2 changed or applied) and ask a filter by id while they refill.
//
// "Filters" layout, each level a subkey: "AmountOfFilters" (int) and "Filter%d" for 0..n-1;
// in a filter "FilterName" (text), "Requirement", "FilterType", "AmountOfItems" (ints) and
// "Item%d" for 0..m-1; in an item "ColumnID", "Condition" (ints) and the value: "StrValue"
// (text), "DoubleValue" (double; the amount of durations and costs), "IntValue" (integers,
// bools, the unit of durations and costs), "BoolValue" (the worker flag of costs).

#include "appdata/QNFilter.h"
#include "kernel/QNBroadcaster.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// One filter of the filter dialog's list as it is saved.
struct SQNFilterEdit {
    std::int32_t id = -1; // the manager's id; -1 for a filter the dialog made
    bool removed = false;
    std::u16string name;
    std::int32_t type = 0;
    std::int32_t requirement = 0;
    std::vector<std::unique_ptr<CQNFilterItem>> items; // handed to the filter on save
};

class CQNPreferencesArch;

class CQNFilterManager : public CQNBroadcaster {
public:
    // A new filter with the next id, no name and no conditions; nothing is announced.
    CQNFilter& CreateFilter();
    // Deletes the filter and announces kind 1; an unknown id changes nothing.
    void DeleteFilter(std::int32_t id);
    CQNFilter* GetFilter(std::int32_t id) const;
    // Ascending id order; null at the end.
    CQNFilter* GetFirstFilter() const;
    CQNFilter* GetNextFilter(const CQNFilter* filter) const;
    // Every filter goes and ids start again at 0; nothing is announced.
    void RemoveAll();
    // The filters a view of the kind (EGTViewKind) may apply, in id order: the list behind the
    // filter commands.
    std::vector<CQNFilter*> GetFiltersOfType(std::int32_t type) const;

    // Broadcasts a CQNFilterNotificationMessage; applying a filter to a view announces kind 2.
    void Announce(std::int32_t kind, std::int32_t id);

    // Replaces the filters by those of the "Filters" section: all of them, or none when any
    // key or value is missing or a column is unknown for its filter type. False for none
    // loaded because of damage; a missing section is no damage.
    bool Load();
    // The filter dialog's confirmation: removed filters are deleted; every other one is
    // created or taken by id, given the edit's fields and items, written as "Filter%d" in
    // list order and announced once (kind 0 with id -1 for a new filter, kind 2 with its id
    // for an existing one); last "AmountOfFilters". False when the section cannot be written.
    bool Save(std::vector<SQNFilterEdit>& list);

private:
    bool LoadFilters(CQNPreferencesArch& archive);

    std::map<std::int32_t, std::unique_ptr<CQNFilter>> m_filters;
    std::int32_t m_nextId = 0;
};
