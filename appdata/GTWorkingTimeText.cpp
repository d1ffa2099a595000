/*
 * Turns typed times into fractions of a day and back, and checks rows of start and end texts into
 * a list of shifts. GTCheckShiftRows reads both texts of a row with GTParseTimeOfDay, compares the
 * shift with those already taken and stops at the first row it refuses. A refusal empties the
 * list, so shifts and an error are not answered together.
 */
#include "appdata/GTWorkingTimeText.h"

#include "kernel/QNCompare.h"
#include "kernel/QNDateTime.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kMaxShiftRows = 5;

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

void SkipBlanks(std::u16string_view text, size_t& at)
{
    while (at < text.size() && IsBlank(text[at]))
        ++at;
}

// One or two digits.
std::optional<int> ReadNumber(std::u16string_view text, size_t& at)
{
    int value = 0;
    size_t digits = 0;
    while (at < text.size() && IsDigit(text[at]) && digits < 2) {
        value = value * 10 + (text[at] - u'0');
        ++at;
        ++digits;
    }
    // A third digit refuses the number here instead of being left for the caller, so "123:00"
    // fails on its hours. The position has moved even then, which does no harm as the callers give
    // up on a missing number.
    if (digits == 0 || (at < text.size() && IsDigit(text[at])))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<double> GTParseTimeOfDay(std::u16string_view text)
{
    size_t at = 0;
    SkipBlanks(text, at);
    const std::optional<int> hours = ReadNumber(text, at);
    if (!hours || *hours > 23)
        return std::nullopt;
    SkipBlanks(text, at);
    if (at >= text.size() || (text[at] != u':' && text[at] != u'.'))
        return std::nullopt;
    ++at;
    SkipBlanks(text, at);
    const std::optional<int> minutes = ReadNumber(text, at);
    if (!minutes || *minutes > 59)
        return std::nullopt;
    SkipBlanks(text, at);
    // Anything left after the minutes refuses the whole text, so "7:30 pm" does not parse.
    if (at != text.size())
        return std::nullopt;
    // "7:30" gives 450 / 1440.0 = 0.3125. The divisor must stay a floating-point number: in whole
    // numbers each time of day would come out as 0.
    return (*hours * 60 + *minutes) / 1440.0;
}

std::u16string GTFormatTimeOfDay(double date)
{
    CQNDateTime time;
    time.SetDayNumber(date);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02i:%02i", time.hour, time.minute);
    return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
}

SGTShiftCheck GTCheckShiftRows(const std::vector<SGTShiftRowText>& rows, EGTShiftRule rule)
{
    SGTShiftCheck check;
    auto refuseFormat = [&](int row, bool atEnd, const std::u16string& text) {
        check.error = EGTShiftError::Format;
        check.row = row;
        check.atEnd = atEnd;
        check.text = text;
        check.shifts.clear();
        return check;
    };
    // Rows after the fifth are ignored, and their texts are not checked either.
    const int count = std::min(int(rows.size()), kMaxShiftRows);
    // This pass runs over all the rows before any shift is compared, so an unreadable text in the
    // third row is reported even when the first row ends before it starts or the second is empty.
    // A text of blanks alone is not empty and is refused as a format error.
    if (rule == EGTShiftRule::Rising) {
        for (int i = 0; i < count; ++i) {
            if (!rows[size_t(i)].start.empty() && !GTParseTimeOfDay(rows[size_t(i)].start))
                return refuseFormat(i, false, rows[size_t(i)].start);
            if (!rows[size_t(i)].end.empty() && !GTParseTimeOfDay(rows[size_t(i)].end))
                return refuseFormat(i, true, rows[size_t(i)].end);
        }
    }
    for (int i = 0; i < count; ++i) {
        const SGTShiftRowText& row = rows[size_t(i)];
        const std::optional<double> start = GTParseTimeOfDay(row.start);
        const std::optional<double> end = GTParseTimeOfDay(row.end);
        if (rule == EGTShiftRule::Disjoint) {
            if (!row.start.empty() && !start)
                return refuseFormat(i, false, row.start);
            if (!row.end.empty() && !end)
                return refuseFormat(i, true, row.end);
        }
        // Unreadable texts have been refused by now under both rules, so only an empty text gets
        // here. It ends the list without an error, and later rows are not taken.
        if (!start || !end)
            break;
        EGTShiftError error = EGTShiftError::None;
        // A shift cannot run past midnight: 22:00 to 06:00 is refused, and so is one of zero
        // length.
        if (*start >= *end) {
            error = EGTShiftError::Period;
        } else if (rule == EGTShiftRule::Rising) {
            // Touching counts as overlapping: after 08:00 to 12:00, a shift from 12:00 is refused
            // and one from 12:01 is taken.
            if (!check.shifts.empty() && *start <= check.shifts.back().to)
                error = EGTShiftError::Start;
        } else {
            for (const SGTShift& earlier : check.shifts) {
                // Two periods share a moment exactly when each starts no later than the other
                // ends. After 13:00 to 17:00, the row 08:00 to 12:00 passes, but 08:00 to 13:00 is
                // refused.
                if (*start <= earlier.to && *end >= earlier.from)
                    error = EGTShiftError::Start;
            }
        }
        if (error != EGTShiftError::None) {
            check.error = error;
            check.row = i;
            check.shifts.clear();
            return check;
        }
        check.shifts.push_back({*start, *end});
    }
    return check;
}

bool GTSameShifts(const std::vector<SGTShift>& a, const std::vector<SGTShift>& b)
{
    if (a.size() != b.size())
        return false;
    // Compared position by position, so the same shifts in another order count as different.
    for (size_t i = 0; i < a.size(); ++i) {
        if (CompareDoubles(a[i].from, b[i].from) != 0.0 || CompareDoubles(a[i].to, b[i].to) != 0.0)
            return false;
    }
    return true;
}
