#pragma once
// What a workspace document reads from and writes to the application: unit conversions for new
// workspaces, the default working week, the first day of the week and the value-format settings.
// The application's data implements it; the document only observes it (it outlives every
// document). Kept free of the format layer, which sits above the model: the format manager
// arrives as the serialization item it is in the file (item 60).

#include "kernel/QNSerializationItem.h"
#include "model/GTDefaultCalendar.h"

#include <cstdint>
#include <memory>

class IGTApplicationSettings {
public:
    virtual ~IGTApplicationSettings() = default;

    // A new format manager for a workspace: a copy of the application's settings, or the
    // defaults when the application keeps none. Its item id must be 60.
    virtual std::unique_ptr<IQNSerializationItem> CreateFormatManager() = 0;

    virtual std::int32_t GetHoursPerDay() const = 0;
    virtual std::int32_t GetHoursPerWeek() const = 0;
    virtual std::int32_t GetDaysPerMonth() const = 0;

    // 0 = Sunday.
    virtual std::uint32_t GetWeekStartOn() const = 0;
    // Tells the application's listeners.
    virtual void SetWeekStartOn(std::uint32_t day) = 0;

    virtual const CGTDefaultCalendar& GetDefaultCalendar() const = 0;
    virtual void SetDefaultCalendar(const CGTDefaultCalendar& calendar) = 0;
};
