#pragma once
// The data of the Filters dialog (dialog 14): every saved filter as a plain record, keyed by the
// filter manager's id when the controller fills it, and the three groups of filterable
// columns the dialog offers. No value states: the dialog edits a working copy of the records
// (GTFilterWorkingCopy.h) and hands it back here only to be saved.
//
// A condition carries every value field; only those its value type names mean anything:
//   0 integer, 5 yes/no (0/1), 6 resource type (0 material, 1 worker): integer
//   1 number, 3 date (day number), 8 cost, 9 percentage: number
//   2 text: text
//   4 duration: amount, unit (0 minutes .. 4 months), extra
//   7 cost rate: amount, unit, flag

#include "appdata/GTViewKind.h"
#include "appdata/NBDialogData.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class INBFormatManager;

// A filter's type is the view it serves (EGTViewKind); this one holds the dialog's copies of
// deleted filters, which are never written.
constexpr std::int32_t GTFilterDeleted = 255;

// The conditions a column offers: 0 "=" and "<>", 1 "<" to ">=", 2 begins, ends, contains.
enum EGTFilterOpFamily : int {
    GTFilterOpNone = -1,
    GTFilterOpEquality = 0,
    GTFilterOpComparison = 1,
    GTFilterOpText = 2,
};

enum EGTFilterValueType : int {
    GTFilterValueInteger = 0,
    GTFilterValueNumber = 1,
    GTFilterValueText = 2,
    GTFilterValueDate = 3,
    GTFilterValueDuration = 4,
    GTFilterValueYesNo = 5,
    GTFilterValueResourceType = 6,
    GTFilterValueCostRate = 7,
    GTFilterValueCost = 8,
    GTFilterValuePercentage = 9,
};

struct SGTFilterCondition {
    std::int32_t columnId = 0;
    std::int32_t condition = 0;
    std::int32_t valueType = 0;
    std::int32_t integer = 0;
    double number = 0.0;
    std::u16string text;
    double durationAmount = 0.0;
    std::int32_t durationUnit = 2; // days
    std::int32_t durationExtra = 0;
    double costAmount = 0.0;
    std::int32_t costUnit = 0;
    bool costFlag = false;

    bool operator==(const SGTFilterCondition&) const = default;
};

struct SGTFilterRecord {
    std::int32_t id = -1; // the filter manager's id; -1 until the filter is saved
    bool deleted = false;
    bool apply = false; // the user asked to apply this filter
    std::u16string name;
    std::vector<SGTFilterCondition> conditions;
    std::int32_t requirement = 0; // 0 AND, 1 OR
    std::int32_t type = 0;

    bool operator==(const SGTFilterRecord&) const = default;
};

struct SGTFilterColumn {
    std::int32_t family = GTFilterOpNone;
    std::u16string caption;
};

struct SGTFilterGroup {
    std::int32_t filterType = 0;
    std::u16string caption;
    std::map<std::int32_t, SGTFilterColumn> columns; // by column id
};

// The value type of a column of a filter type; 0 for a pair the dialog does not know.
std::int32_t GTFilterValueType(std::int32_t type, std::int32_t columnId);
// The operator family of a column; GTFilterOpNone for a pair the dialog does not know.
std::int32_t GTFilterOpFamily(std::int32_t type, std::int32_t columnId);
// "<", ">", "=", "<>", "<=", ">=", "Begins", "Ends", "Contains" for codes 0-8; empty otherwise.
std::u16string GTFilterConditionText(std::int32_t code);
// The condition with only the value fields of its value type kept; the others at their
// defaults.
SGTFilterCondition GTKeepFilterValue(const SGTFilterCondition& condition);

class CGTFilterDlgData : public CNBDlgData {
public:
    // Makes the project, task and resource groups, in that order, with their captions.
    CGTFilterDlgData();

    INBFormatManager* GetFormatManager() const { return m_formatManager; }
    void SetFormatManager(INBFormatManager* formats) { m_formatManager = formats; }

    const std::vector<SGTFilterGroup>& GetGroups() const { return m_groups; }
    std::map<std::int32_t, SGTFilterRecord>& GetFilters() { return m_filters; }
    const std::map<std::int32_t, SGTFilterRecord>& GetFilters() const { return m_filters; }

private:
    INBFormatManager* m_formatManager = nullptr; // the opening document's; borrowed
    std::vector<SGTFilterGroup> m_groups;
    std::map<std::int32_t, SGTFilterRecord> m_filters;
};
