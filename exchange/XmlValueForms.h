#pragma once
// The text forms of dates, durations and times of day in MS Project XML.
//
// Values arrive as fractions of a day (durations as days of 24 hours) and are rounded to
// whole seconds before they are split, so 09:05 stays "09:05:00" and two minutes stay
// "PT0H2M0S" whatever binary fraction stands for them.

#include <string>

namespace qn::xml {

// "PT<h>H<m>M<s>S" of a length in days. A negative length gives every non-zero part the
// sign ("PT-2H-30M0S"), which a reader that adds the parts takes back.
std::string FormatDuration(double days);
// "YYYY-MM-DDTHH:MM:SS" of a day number (days since 1899-12-30, the fraction the time of
// day). A time that rounds up to the end of its day is 00:00:00 of the next day. Empty for a
// day number that has no date.
std::string FormatDateTime(double dayNumber);
// "HH:MM:SS" of a fraction of a day; the end of a day (1.0) is "24:00:00". Outside 0-1 the
// fraction is clamped.
std::string FormatTimeOfDay(double dayFraction);
// Whole seconds of a length in days, rounded half away from zero; 0 when not finite.
long long RoundToSeconds(double days);

} // namespace qn::xml
