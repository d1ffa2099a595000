/*
 * Converts durations between 24-hour days and display units by way of hours: both functions take
 * their rates from UsableRates, and each unit's case undoes the same case in the other function.
 */
#include "model/GTCalendarUnits.h"

namespace {

struct Rates {
    double hoursPerDay;
    double hoursPerWeek;
    double daysPerMonth;
};

Rates UsableRates(int hoursPerDay, int hoursPerWeek, int daysPerMonth)
{
    // Each rate falls back on its own: 0 hours per day with 35 per week gives 8 and 35.
    return {hoursPerDay < 1 ? 8.0 : hoursPerDay, hoursPerWeek < 1 ? 40.0 : hoursPerWeek,
            daysPerMonth < 1 ? 20.0 : daysPerMonth};
}

} // namespace

double DaysToUnit(double days, int unit, int hoursPerDay, int hoursPerWeek, int daysPerMonth)
{
    const Rates r = UsableRates(hoursPerDay, hoursPerWeek, daysPerMonth);
    switch (unit) {
    case GTDurationMinutes:
        return days * 1440.0;
    case GTDurationHours:
        return days * 24.0;
    case GTDurationDays:
        // One stored day at 8 hours per day is 24 / 8 = 3 working days.
        return days * 24.0 / r.hoursPerDay;
    case GTDurationWeeks:
        return days * 24.0 / r.hoursPerWeek;
    case GTDurationMonths:
        return (days * 24.0 / r.daysPerMonth) / r.hoursPerDay;
    default:
        return days;
    }
}

double UnitToDays(double value, int unit, int hoursPerDay, int hoursPerWeek, int daysPerMonth)
{
    const Rates r = UsableRates(hoursPerDay, hoursPerWeek, daysPerMonth);
    switch (unit) {
    case GTDurationMinutes:
        return value * (1.0 / 1440.0);
    case GTDurationHours:
        return value * (1.0 / 24.0);
    case GTDurationDays:
        return r.hoursPerDay * value * (1.0 / 24.0);
    case GTDurationWeeks:
        return r.hoursPerWeek * value * (1.0 / 24.0);
    case GTDurationMonths:
        // One month of 20 days at 8 hours is 160 hours, or about 6.67 stored days.
        return r.hoursPerDay * r.daysPerMonth * value * (1.0 / 24.0);
    default:
        return value;
    }
}
