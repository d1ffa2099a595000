#pragma once
// One row of the Filters dialog's condition grid: a copy of a condition that the cell editors
// read and write through the accessors below. The value setters also set the condition's
// value type; choosing another column resets the operator and the value to that column's
// start (the first operator of its family, a date column today's date) and asks the owner to
// give the row's cells the new column's editors.
//
// The grid owner makes one per grid row, binds it to the row and deletes it when the row goes.

#include "appdata/GTFilterDlgData.h"
#include "framework/QNInplaceEditBaseData.h"

#include <cstdint>
#include <string>
#include <vector>

class CQNGridControlRow;
class CGTFilterGridData;

// What a row tells its owner.
class IGTFilterGridRowOwner {
public:
    virtual ~IGTFilterGridRowOwner() = default;
    // The row's column changed: its editors and texts follow.
    virtual void OnColumnChanged(CGTFilterGridData& row) = 0;
    // Today as a day number at midnight.
    virtual double GetToday() const = 0;
};

// The editor of a value type (the percentage, cost and date editors are separate instances of
// one class each; every type has its own).
enum class EGTFilterValueEditor { None, Text, Date, Duration, Percentage, Cost, YesNo, ResourceType, CostRate };
EGTFilterValueEditor GTFilterValueEditor(std::int32_t valueType);

// A new condition: column 1 (a text column in every group), "Begins", an empty text.
SGTFilterCondition GTNewFilterCondition();
// The condition a row starts with when its column becomes columnId in a filter of the type.
SGTFilterCondition GTResetFilterCondition(std::int32_t type, std::int32_t columnId, double today);
// The texts of a row's three cells: its column's caption in the group, the operator, and the
// value by its value type (dates in the short style; the other kinds through the format
// manager, empty without one).
std::u16string GTFilterColumnText(const SGTFilterGroup* group, std::int32_t columnId);
std::u16string GTFilterValueCellText(const SGTFilterCondition& condition, const INBFormatManager* formats);

class CGTFilterGridData : public CQNInplaceEditBaseData {
public:
    CGTFilterGridData(const SGTFilterCondition& condition, std::int32_t filterType, INBFormatManager* formats,
                      const std::vector<SGTFilterGroup>* groups, IGTFilterGridRowOwner* owner, CQNGridControlRow* row);

    const SGTFilterCondition& GetCondition() const { return m_condition; }
    std::int32_t GetFilterType() const { return m_filterType; }
    CQNGridControlRow* GetRow() const { return m_row; }
    std::u16string GetText(int cell) const;

    // The editors' accessors.
    int GetColumnId() const { return m_condition.columnId; }
    void SetColumnId(int columnId);
    int GetConditionCode() const { return m_condition.condition; }
    void SetConditionCode(int code) { m_condition.condition = code; }
    void GetDuration(double& amount, int& unit) const;
    void SetDuration(double amount, int unit, int zero);
    void GetCostRate(double& amount, int& unit, bool& flag) const;
    void SetCostRate(double amount, int unit, bool flag);
    double GetDate() const { return m_condition.number; }
    void SetDate(double date);
    int GetResourceType() const { return m_condition.integer; }
    void SetResourceType(int type);
    std::u16string GetTextValue() const { return m_condition.text; }
    void SetTextValue(const std::u16string& text);
    double GetPercentage() const { return m_condition.number; }
    void SetPercentage(double value);
    double GetCost() const { return m_condition.number; }
    void SetCost(double value);
    int GetYesNo() const { return m_condition.integer; }
    void SetYesNo(int value);

private:
    const SGTFilterGroup* Group() const;

    SGTFilterCondition m_condition;
    std::int32_t m_filterType;
    INBFormatManager* m_formats;                // borrowed
    const std::vector<SGTFilterGroup>* m_groups; // the owner's
    IGTFilterGridRowOwner* m_owner;
    CQNGridControlRow* m_row;
};
