#pragma once
// Application settings for workspace documents under test: plain values, a real format
// manager copied per workspace, and a record of every week-start and default-calendar change
// (the application-wide side effects of opening a file).

#include "format/NBFormatManager.h"
#include "model/GTApplicationSettings.h"

#include <cstdint>
#include <memory>

namespace qn::test {

class TestApplicationSettings : public IGTApplicationSettings {
public:
    std::unique_ptr<IQNSerializationItem> CreateFormatManager() override
    {
        return std::make_unique<CNBFormatManager>(formats);
    }
    std::int32_t GetHoursPerDay() const override { return hoursPerDay; }
    std::int32_t GetHoursPerWeek() const override { return hoursPerWeek; }
    std::int32_t GetDaysPerMonth() const override { return daysPerMonth; }
    std::uint32_t GetWeekStartOn() const override { return weekStartOn; }
    void SetWeekStartOn(std::uint32_t day) override
    {
        weekStartOn = day;
        ++weekStartChanges;
    }
    const CGTDefaultCalendar& GetDefaultCalendar() const override { return calendar; }
    void SetDefaultCalendar(const CGTDefaultCalendar& value) override
    {
        calendar = value;
        ++calendarChanges;
    }

    CNBFormatManager formats;
    std::int32_t hoursPerDay = 8;
    std::int32_t hoursPerWeek = 40;
    std::int32_t daysPerMonth = 20;
    std::uint32_t weekStartOn = 1;
    CGTDefaultCalendar calendar;
    int weekStartChanges = 0;
    int calendarChanges = 0;
};

} // namespace qn::test
