#pragma once
// Filters: a named list of conditions on the rows of one kind of view (EGTViewKind: projects,
// tasks, resources). A view asks CQNFilter::Test for each row while it refills its grid.
//
// Items read their field through an accessor bound when the item is built (the catalogue,
// appdata/GTFilterCatalogue.h, knows which accessor a column id means) and compare it with
// the condition's value. Condition codes: 0 <, 1 >, 2 =, 3 <>, 4 <=, 5 >=, 6 begins,
// 7 ends, 8 contains; a code that does not suit the item's class answers false.

#include "kernel/QNNotification.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

class IGTCalendarManagerMS;

QN_DECLARE_CLASS_RECORD(CQNFilterNotificationMessage);

// The face of a row object that filters test; items cast it back to their row class.
class CQNFilterUserData {
public:
    virtual ~CQNFilterUserData() = default;
};

// What the caller passes besides the row.
class CQNFilterContext {
public:
    virtual ~CQNFilterContext() = default;
};

// The workspace's calendar manager, for the unit conversions of duration and cost items.
class CQNFilterContextDuration : public CQNFilterContext {
public:
    explicit CQNFilterContextDuration(const IGTCalendarManagerMS* calendars) : m_calendars(calendars) {}
    const IGTCalendarManagerMS* GetCalendarManager() const { return m_calendars; }

private:
    const IGTCalendarManagerMS* m_calendars; // observed
};

// Kinds: 0 a filter was created (id -1), 1 deleted (its id), 2 changed or applied (its id).
class CQNFilterNotificationMessage : public CQNNotificationMessage {
public:
    QN_RTTI_CLASS(CQNFilterNotificationMessage)
    CQNFilterNotificationMessage(std::int32_t kind, std::int32_t filterId) : CQNNotificationMessage(kind, filterId, 0) {}
    std::int32_t GetFilterID() const { return static_cast<std::int32_t>(GetFirst()); }
};

enum EQNFilterCondition : std::int32_t {
    QNFilterLess = 0,
    QNFilterGreater = 1,
    QNFilterEqual = 2,
    QNFilterNotEqual = 3,
    QNFilterLessOrEqual = 4,
    QNFilterGreaterOrEqual = 5,
    QNFilterBegins = 6,
    QNFilterEnds = 7,
    QNFilterContains = 8,
};

// The value classes an item compares; the registry layout reads and writes by it.
enum class EQNFilterValueKind { String, Double, Duration, Cost, Integer, Bool };

class CQNFilterItem {
public:
    virtual ~CQNFilterItem() = default;
    virtual bool Test(const CQNFilterUserData& row, const CQNFilterContext* context) const = 0;
    virtual EQNFilterValueKind GetValueKind() const = 0;

    std::int32_t GetColumnID() const { return m_columnId; }
    void SetColumnID(std::int32_t id) { m_columnId = id; }
    std::int32_t GetCondition() const { return m_condition; }
    void SetCondition(std::int32_t condition) { m_condition = condition; }

private:
    std::int32_t m_columnId = 0;
    std::int32_t m_condition = 0;
};

class CQNFilterItemString : public CQNFilterItem {
public:
    EQNFilterValueKind GetValueKind() const override { return EQNFilterValueKind::String; }
    void SetValue(std::u16string value);
    std::u16string GetValue() const { return m_value; }
    // Codes 6-8 on texts turned to capitals (a-z only).
    bool Compare(const std::u16string& rowText) const;

private:
    std::u16string m_value;
    std::u16string m_capitals; // m_value in capitals, made once rather than per row
};

class CQNFilterItemDouble : public CQNFilterItem {
public:
    EQNFilterValueKind GetValueKind() const override { return EQNFilterValueKind::Double; }
    void SetValue(double value) { m_value = value; }
    double GetValue() const { return m_value; }
    // Decimal places of the ordering comparisons; negative means 9.
    void SetDecimals(std::int32_t decimals) { m_decimals = decimals; }
    bool Compare(double x) const;

private:
    double m_value = 0.0;
    std::int32_t m_decimals = -1;
};

class CQNFilterItemDuration : public CQNFilterItem {
public:
    EQNFilterValueKind GetValueKind() const override { return EQNFilterValueKind::Duration; }
    void SetValue(double amount, std::int32_t unit)
    {
        m_amount = amount;
        m_unit = unit;
    }
    double GetAmount() const { return m_amount; }
    std::int32_t GetUnit() const { return m_unit; }
    // Both amounts in days; false without a duration context.
    bool Compare(double amount, std::int32_t unit, const CQNFilterContext* context) const;

private:
    double m_amount = 0.0;
    std::int32_t m_unit = 2;
};

class CQNFilterItemCost : public CQNFilterItem {
public:
    EQNFilterValueKind GetValueKind() const override { return EQNFilterValueKind::Cost; }
    void SetValue(double amount, std::int32_t unit, bool worker)
    {
        m_amount = amount;
        m_unit = unit;
        m_worker = worker;
    }
    double GetAmount() const { return m_amount; }
    std::int32_t GetUnit() const { return m_unit; }
    bool GetWorker() const { return m_worker; }
    // Both rates brought to one scale (days to unit); the worker flag takes no part.
    bool Compare(double amount, std::int32_t unit, const CQNFilterContext* context) const;

private:
    double m_amount = 0.0;
    std::int32_t m_unit = 2;
    bool m_worker = false;
};

class CQNFilterItemInteger : public CQNFilterItem {
public:
    EQNFilterValueKind GetValueKind() const override { return EQNFilterValueKind::Integer; }
    void SetValue(std::int32_t value) { m_value = value; }
    std::int32_t GetValue() const { return m_value; }
    bool Compare(std::int32_t x) const;

private:
    std::int32_t m_value = 0;
};

class CQNFilterItemBool : public CQNFilterItem {
public:
    EQNFilterValueKind GetValueKind() const override { return EQNFilterValueKind::Bool; }
    void SetValue(bool value) { m_value = value; }
    bool GetValue() const { return m_value; }
    // Code 2 is equality; every other code inequality.
    bool Compare(bool x) const { return GetCondition() == QNFilterEqual ? x == m_value : x != m_value; }

private:
    bool m_value = false;
};

// An item of value class TBase over rows of class TRow; TRead reads the row's field.
template <class TBase, class TRow, class TRead>
class CQNFilterItemT : public TBase {
public:
    explicit CQNFilterItemT(TRead read) : m_read(read) {}
    bool Test(const CQNFilterUserData& row, const CQNFilterContext* context) const override
    {
        const auto* typed = dynamic_cast<const TRow*>(&row);
        return typed && TestRow(*typed, context);
    }

private:
    bool TestRow(const TRow& row, const CQNFilterContext* context) const
    {
        if constexpr (std::is_base_of_v<CQNFilterItemDuration, TBase> || std::is_base_of_v<CQNFilterItemCost, TBase>) {
            double amount = 0.0;
            std::int32_t unit = 2;
            m_read(row, amount, unit);
            return TBase::Compare(amount, unit, context);
        } else {
            return TBase::Compare(m_read(row));
        }
    }
    TRead m_read;
};

template <class TRow>
using CQNFilterItemStringT = CQNFilterItemT<CQNFilterItemString, TRow, std::u16string (*)(const TRow&)>;
template <class TRow>
using CQNFilterItemDoubleT = CQNFilterItemT<CQNFilterItemDouble, TRow, double (*)(const TRow&)>;
template <class TRow>
using CQNFilterItemDurationT = CQNFilterItemT<CQNFilterItemDuration, TRow, void (*)(const TRow&, double&, std::int32_t&)>;
template <class TRow>
using CQNFilterItemCostT = CQNFilterItemT<CQNFilterItemCost, TRow, void (*)(const TRow&, double&, std::int32_t&)>;
template <class TRow>
using CQNFilterItemIntegerT = CQNFilterItemT<CQNFilterItemInteger, TRow, std::int32_t (*)(const TRow&)>;
template <class TRow>
using CQNFilterItemBoolT = CQNFilterItemT<CQNFilterItemBool, TRow, bool (*)(const TRow&)>;

class CQNFilter {
public:
    CQNFilter(std::int32_t id) : m_id(id) {}

    // Requirement 0: every item holds (true without items); otherwise at least one holds
    // (false without items).
    bool Test(const CQNFilterUserData& row, const CQNFilterContext* context) const;

    void AddItem(std::unique_ptr<CQNFilterItem> item) { m_items.push_back(std::move(item)); }
    void ClearItems() { m_items.clear(); }
    const std::vector<std::unique_ptr<CQNFilterItem>>& GetItems() const { return m_items; }

    std::int32_t GetID() const { return m_id; }
    std::int32_t GetType() const { return m_type; }
    void SetType(std::int32_t type) { m_type = type; }
    const std::u16string& GetName() const { return m_name; }
    void SetName(std::u16string name) { m_name = std::move(name); }
    std::int32_t GetRequirement() const { return m_requirement; }
    void SetRequirement(std::int32_t requirement) { m_requirement = requirement; }

private:
    std::vector<std::unique_ptr<CQNFilterItem>> m_items;
    std::int32_t m_id;
    std::int32_t m_type = 0;
    std::u16string m_name;
    std::int32_t m_requirement = 0;
};
