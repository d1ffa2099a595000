#pragma once
// Display units of durations. Below the model and the format manager, which both read them;
// the numbers are stored in files and settings, so they never change.
enum EGTDurationUnit {
    GTDurationMinutes = 0,
    GTDurationHours = 1,
    GTDurationDays = 2,
    GTDurationWeeks = 3,
    GTDurationMonths = 4,
};
