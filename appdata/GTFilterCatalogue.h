#pragma once
// The fields a filter condition can read, per filter type (the view kind, appdata/GTViewKind.h),
// in the order the filter dialog lists them, and the item that reads each one from its row.
// The caption keys name interface texts; the texts themselves come from the text table.

#include "appdata/QNFilter.h"

#include <cstdint>
#include <memory>
#include <vector>

// 0 text conditions (6-8), 1 comparisons (0-5), 2 a choice between values.
enum class EGTFilterConditionKind { Text = 0, Comparison = 1, Choice = 2 };

struct SGTFilterField {
    std::int32_t type;
    std::int32_t columnId;
    const char* captionKey;
    EQNFilterValueKind value;
    EGTFilterConditionKind conditions;
};

// The fields of a filter type in dialog order; empty for an unknown type.
std::vector<SGTFilterField> GTGetFilterFields(std::int32_t type);

// A new item for the column of the type, its column id set; null for an unknown pair.
std::unique_ptr<CQNFilterItem> GTCreateFilterItem(std::int32_t type, std::int32_t columnId);
