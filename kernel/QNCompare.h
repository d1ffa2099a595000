#pragma once
// The tolerance under which two dates, times of day or durations (all in days) count as equal.

#include <cmath>

// a - b, or 0 when the two lie within 1e-6 of each other.
inline double CompareDoubles(double a, double b)
{
    return std::fabs(a - b) <= 1e-6 ? 0.0 : a - b;
}
