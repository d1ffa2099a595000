#pragma once
// Working time as the calendar dialogs take it from the user: a time of day typed as text,
// and rows of shift start and end texts checked into a list of shifts. Plain C++: the Edit
// Calendar dialog and the preferences' default calendar page share it and differ only in how
// they tell the user (the page names the text it refused, the dialog does not).

#include "model/GTCalendarMSGetData.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Blanks around the parts are allowed: one or two digits of hours (at most 23), ":" or ".",
// one or two digits of minutes (at most 59). Answers the fraction of a day, so "7.5" is
// 07:05 and 24:00 cannot be typed.
std::optional<double> GTParseTimeOfDay(std::u16string_view text);
// "HH:MM" of the time of day in a date (seconds rounded, so 07:29:59.6 shows 07:30).
std::u16string GTFormatTimeOfDay(double date);

struct SGTShiftRowText {
    std::u16string start;
    std::u16string end;
};

enum class EGTShiftRule {
    // Each shift starts after the end of the one before it (Edit Calendar). Every row's texts
    // are checked before any shift is taken.
    Rising,
    // A shift may lie before an earlier one but shares no moment with any of them, ends
    // included (the default working week). A row's texts are checked when the scan reaches it.
    Disjoint,
};

enum class EGTShiftError {
    None,
    Format, // text: the refused text
    Period, // the end is not later than the start
    Start,  // the shift starts inside (or before, for Rising) an earlier one
};

struct SGTShiftCheck {
    EGTShiftError error = EGTShiftError::None;
    int row = -1;        // the refused row
    bool atEnd = false;  // the refused text is the row's end
    std::u16string text; // the refused text (Format)
    std::vector<SGTShift> shifts;
};

// Reads shifts from the rows in order; the first row with an empty start or end (or, for
// Rising, one that does not parse) ends the list, and at most five are taken.
SGTShiftCheck GTCheckShiftRows(const std::vector<SGTShiftRowText>& rows, EGTShiftRule rule);

// Same count and every start and end within 1e-6 day.
bool GTSameShifts(const std::vector<SGTShift>& a, const std::vector<SGTShift>& b);
