#pragma once
// The Filters dialog's working copy of the filters: every edit of a showing (names,
// requirements, conditions, new, copied and deleted filters) goes here, and reaches the
// dialog's data only through Save, which the dialog runs before it commits.
//
// Records are keyed by (filter type, key): within a type the keys run 0, 1, 2, ... in load
// order, and later additions take the type's next key, so the tree can walk a type by
// counting up from 0. A deleted filter that exists in the filter manager moves to type 255
// with its deleted flag, so that the save removes it; one that was never saved just goes.
//
// The new-filter counter numbers "New Filter n" for the whole run: Load does not reset it.

#include "appdata/GTFilterDlgData.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>

using GTFilterKey = std::pair<std::int32_t, std::int32_t>; // (filter type, key)

class CGTFilterWorkingCopy {
public:
    // Replaces the copy by the data's records, in the data's key order.
    void Load(const CGTFilterDlgData& data);
    // Replaces the data's records by the copy's, in (type, key) order under keys 0, 1, 2, ...
    // Each condition keeps only the value fields of its value type; conditions on a negative
    // column id are dropped.
    void Save(CGTFilterDlgData& data) const;

    // Key 0 of the type, and the next key of the same type; none at the first missing number.
    std::optional<GTFilterKey> FirstKey(std::int32_t type) const;
    bool NextKey(GTFilterKey& key) const;

    // A new empty AND filter named "New Filter n"; answers its key.
    GTFilterKey AddFilter(std::int32_t type);
    // A new filter with the source's type, requirement and conditions, named Copy of "name".
    std::optional<GTFilterKey> AddCopy(const GTFilterKey& source);
    // See above; nothing for a key the copy does not hold.
    void Delete(const GTFilterKey& key);
    void Clear() { m_records.clear(); }

    // The record under the key, made empty when missing.
    SGTFilterRecord& Record(const GTFilterKey& key) { return m_records[key]; }
    const SGTFilterRecord* Find(const GTFilterKey& key) const;
    const std::map<GTFilterKey, SGTFilterRecord>& GetRecords() const { return m_records; }
    const std::vector<SGTFilterGroup>& GetGroups() const { return m_groups; }
    // The group of a filter type; null for any other type.
    const SGTFilterGroup* GetGroup(std::int32_t type) const;

private:
    GTFilterKey NextFreeKey(std::int32_t type);

    std::map<GTFilterKey, SGTFilterRecord> m_records;
    std::vector<SGTFilterGroup> m_groups;
    std::array<std::int32_t, 3> m_lastKeys{-1, -1, -1};
    std::int32_t m_deletedCounter = 0;
    int m_newFilterCounter = 1;
};
