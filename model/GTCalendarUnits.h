#pragma once
// Conversion of durations between days of 24 hours (how work is stored) and the display
// units, through the workspace's hours per day, hours per week and days per month (the kernel
// properties 258, 259 and 260, read as integers). A value below 1 would divide by zero or
// flip signs, so 8 hours per day, 40 hours per week and 20 days per month stand in for it.

#include "framework/QNDurationUnit.h"

// Days to the unit; any other unit leaves the value unchanged.
double DaysToUnit(double days, int unit, int hoursPerDay, int hoursPerWeek, int daysPerMonth);
// The unit to days; any other unit leaves the value unchanged.
double UnitToDays(double value, int unit, int hoursPerDay, int hoursPerWeek, int daysPerMonth);
