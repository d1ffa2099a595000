/*
 * Decides whether a row passes a filter. CQNFilter::Test asks its items in turn and joins their
 * answers, while each item class's Compare applies the item's condition to one value. Durations
 * and costs are first converted through the context's calendar manager and do not match without
 * one. A condition that a Compare does not handle answers false.
 */
#include "appdata/QNFilter.h"

#include "model/GTCalendarManagerMS.h"

#include <cmath>

QN_DEFINE_CLASS_RECORD(CQNFilterNotificationMessage, &QN_CLASS_RECORD(CQNNotificationMessage));

namespace {

std::u16string Capitals(std::u16string text)
{
    // Only a to z are changed, so other letters, accented ones for example, still have to match in
    // case.
    for (char16_t& c : text)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    return text;
}

// The ordering tests shared by duration and cost amounts, in one scale; equality within eps.
bool CompareAmounts(std::int32_t condition, double x, double v, double eps)
{
    // Widens only the two "or equal" tests. With v = 1 and an eps of 1e-6, x = 1.005 passes
    // QNFilterLessOrEqual but not QNFilterEqual.
    const bool near = std::fabs(x - v) <= 0.01;
    switch (condition) {
    case QNFilterLess: return x < v;
    case QNFilterGreater: return x > v;
    case QNFilterEqual: return std::fabs(x - v) <= eps;
    case QNFilterNotEqual: return std::fabs(x - v) > eps;
    case QNFilterLessOrEqual: return near || x < v;
    case QNFilterGreaterOrEqual: return near || x > v;
    default: return false;
    }
}

const IGTCalendarManagerMS* CalendarsOf(const CQNFilterContext* context)
{
    // The cast of a null context is null too, so a missing context and one of another class end
    // alike.
    const auto* duration = dynamic_cast<const CQNFilterContextDuration*>(context);
    return duration ? duration->GetCalendarManager() : nullptr;
}

} // namespace

void CQNFilterItemString::SetValue(std::u16string value)
{
    m_value = std::move(value);
    // Worked out once here so that Compare need not convert the value for each row. It reads
    // m_value because the parameter has been moved from.
    m_capitals = Capitals(m_value);
}

bool CQNFilterItemString::Compare(const std::u16string& rowText) const
{
    const std::int32_t condition = GetCondition();
    // Other conditions are turned away here, which is what lets the default case below stand for
    // QNFilterContains.
    if (condition != QNFilterBegins && condition != QNFilterEnds && condition != QNFilterContains)
        return false;
    const std::u16string x = Capitals(rowText);
    const std::u16string& v = m_capitals;
    // Also protects the subtraction for QNFilterEnds, which would wrap around if the row's text
    // were shorter than the value. An empty value matches every text under all three conditions.
    if (x.size() < v.size())
        return false;
    switch (condition) {
    case QNFilterBegins: return x.compare(0, v.size(), v) == 0;
    case QNFilterEnds: return x.compare(x.size() - v.size(), v.size(), v) == 0;
    default: return x.find(v) != std::u16string::npos;
    }
}

bool CQNFilterItemDouble::Compare(double x) const
{
    const double v = m_value;
    // A negative setting means nine decimal places.
    const int decimals = m_decimals < 0 ? 9 : m_decimals;
    const double scale = std::pow(10.0, decimals);
    // Truncation toward zero to the item's decimal places.
    const auto t = [&](double y) { return decimals == 0 ? y : std::trunc(y * scale) / scale; };
    // Taken from the untruncated numbers, unlike the ordering tests. With one decimal place, 2.58
    // is not greater than 2.5, as both truncate to 2.5, yet it is not equal either, being 0.08
    // away.
    const bool near = std::fabs(x - v) <= 0.01;
    switch (GetCondition()) {
    case QNFilterLess: return t(x) < t(v);
    case QNFilterGreater: return t(x) > t(v);
    case QNFilterEqual: return near;
    case QNFilterNotEqual: return !near;
    case QNFilterLessOrEqual: return near || t(x) < t(v);
    case QNFilterGreaterOrEqual: return near || t(x) > t(v);
    default: return false;
    }
}

bool CQNFilterItemDuration::Compare(double amount, std::int32_t unit, const CQNFilterContext* context) const
{
    const IGTCalendarManagerMS* calendars = CalendarsOf(context);
    if (!calendars)
        return false;
    // Both sides are turned into days, so amounts given in different units can be compared; the
    // tolerance is in days as well.
    return CompareAmounts(GetCondition(), calendars->UnitToDays(amount, unit), calendars->UnitToDays(m_amount, m_unit),
                          1e-6);
}

bool CQNFilterItemCost::Compare(double amount, std::int32_t unit, const CQNFilterContext* context) const
{
    const IGTCalendarManagerMS* calendars = CalendarsOf(context);
    if (!calendars)
        return false;
    // A rate per unit times the unit's length in days: rates per hour and per day meet.
    return CompareAmounts(GetCondition(), calendars->DaysToUnit(amount, unit), calendars->DaysToUnit(m_amount, m_unit),
                          1e-6);
}

bool CQNFilterItemInteger::Compare(std::int32_t x) const
{
    // Whole numbers compare exactly, without the tolerance the other numeric items use.
    const std::int32_t v = m_value;
    switch (GetCondition()) {
    case QNFilterLess: return x < v;
    case QNFilterGreater: return x > v;
    case QNFilterEqual: return x == v;
    case QNFilterNotEqual: return x != v;
    case QNFilterLessOrEqual: return x <= v;
    case QNFilterGreaterOrEqual: return x >= v;
    default: return false;
    }
}

bool CQNFilter::Test(const CQNFilterUserData& row, const CQNFilterContext* context) const
{
    // With 0 every item must pass and the first failure ends the loop; a filter without items lets
    // every row through.
    if (m_requirement == 0) {
        for (const auto& item : m_items)
            if (!item->Test(row, context))
                return false;
        return true;
    }
    // With any other requirement one passing item is enough, and later items are not asked.
    for (const auto& item : m_items)
        if (item->Test(row, context))
            return true;
    return false;
}
