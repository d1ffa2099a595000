#include "exchange/PropT.h"

#include "kernel/QNDateTime.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

// Dates outside these years are refused: the model's working-time walks are meant for the
// years a plan can span, not for day numbers millions of days away.
constexpr int kMinYear = 1900;
constexpr int kMaxYear = 2200;
// A duration longer than this (days of 24 hours) is refused.
constexpr double kMaxDurationDays = 100000.0;
// Whole-number fields beyond this are refused instead of overflowing.
constexpr long long kMaxField = 1000000000LL;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f'; }

// The conversions of a scanf format over UTF-16 text, locale-free.
class Scanner {
public:
    explicit Scanner(std::u16string_view text) : m_text(text) {}

    // "%d" (width 0: unlimited): blanks, an optional sign, at least one digit.
    long long Int(size_t width = 0)
    {
        SkipBlanks();
        size_t used = 0;
        bool negative = false;
        if (m_pos < m_text.size() && (m_text[m_pos] == u'-' || m_text[m_pos] == u'+')) {
            negative = m_text[m_pos] == u'-';
            ++m_pos;
            ++used;
        }
        long long value = 0;
        size_t digits = 0;
        while (m_pos < m_text.size() && (width == 0 || used < width) && m_text[m_pos] >= u'0' && m_text[m_pos] <= u'9') {
            value = value * 10 + (m_text[m_pos] - u'0');
            if (value > kMaxField)
                throw CPropParseError();
            ++m_pos;
            ++used;
            ++digits;
        }
        if (digits == 0)
            throw CPropParseError();
        return negative ? -value : value;
    }
    // "%1s": blanks, then one character that is not a blank; with expected, that letter in
    // either case.
    void Separator(char16_t expected = 0)
    {
        SkipBlanks();
        if (m_pos >= m_text.size())
            throw CPropParseError();
        const char16_t c = m_text[m_pos];
        if (expected != 0 && c != expected && c != expected + (u'a' - u'A'))
            throw CPropParseError();
        ++m_pos;
    }

private:
    void SkipBlanks()
    {
        while (m_pos < m_text.size() && IsBlank(m_text[m_pos]))
            ++m_pos;
    }
    std::u16string_view m_text;
    size_t m_pos = 0;
};

// Hours, minutes and seconds of "%d%1s%d%1s%d" as days. A duration's fields are marked H and
// M: "1e309H0M0S" is no number of hours, not 1 hour and 309 minutes.
double ParseClock(std::u16string_view text, bool marked = false)
{
    Scanner scan(text);
    const long long hours = scan.Int();
    scan.Separator(marked ? u'H' : 0);
    const long long minutes = scan.Int();
    scan.Separator(marked ? u'M' : 0);
    const long long seconds = scan.Int();
    return static_cast<double>(hours) / 24.0 + static_cast<double>(minutes) / 1440.0 +
           static_cast<double>(seconds) / 86400.0;
}

int DaysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// The leading number of text, as the C runtime's atof/atoi find it: blanks, then the longest
// prefix that reads as a number; no number at all is 0.
template <typename T>
T LeadingNumber(std::u16string_view text)
{
    size_t pos = 0;
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    std::string ascii;
    for (; pos < text.size() && text[pos] < 0x80 && !IsBlank(text[pos]) && ascii.size() < 400; ++pos)
        ascii.push_back(static_cast<char>(text[pos]));
    const char* first = ascii.data();
    const char* last = ascii.data() + ascii.size();
    bool negative = false;
    if (first != last && (*first == '+' || *first == '-')) {
        negative = *first == '-';
        ++first;
    }
    if (first != last && (*first == '+' || *first == '-'))
        return T(0); // "--1" is no number
    T value{};
    const auto [end, error] = std::from_chars(first, last, value);
    if (end == first)
        return T(0);
    if (error != std::errc())
        throw CPropParseError();
    return negative ? -value : value;
}

} // namespace

int CPropInt::Parse(std::u16string_view text) const
{
    const long long value = LeadingNumber<long long>(text);
    if (value > INT32_MAX || value < INT32_MIN)
        throw CPropParseError();
    return static_cast<int>(value);
}

double CPropDouble::Parse(std::u16string_view text) const
{
    const double value = LeadingNumber<double>(text);
    if (!std::isfinite(value))
        throw CPropParseError();
    return value;
}

double CPropDate::Parse(std::u16string_view text) const
{
    Scanner scan(text);
    CQNDateTime date;
    date.year = static_cast<int>(scan.Int(4));
    scan.Separator();
    date.month = static_cast<int>(scan.Int(2));
    scan.Separator();
    date.day = static_cast<int>(scan.Int(2));
    scan.Separator();
    date.hour = static_cast<int>(scan.Int(2));
    scan.Separator();
    date.minute = static_cast<int>(scan.Int(2));
    scan.Separator();
    date.second = static_cast<int>(scan.Int(2));
    if (date.year < kMinYear || date.year > kMaxYear || date.month < 1 || date.month > 12 || date.day < 1 ||
        date.day > DaysInMonth(date.year, date.month) || date.hour < 0 || date.hour > 24 || date.minute < 0 ||
        date.minute > 59 || date.second < 0 || date.second > 59)
        throw CPropParseError();
    return date.GetDayNumber();
}

double CPropTime::Parse(std::u16string_view text) const
{
    const double value = ParseClock(text);
    if (value < 0.0 || value > 1.0)
        throw CPropParseError();
    return value;
}

double CPropDuration::Parse(std::u16string_view text) const
{
    if (text.substr(0, 2) != u"PT")
        return 0.0;
    const double value = ParseClock(text.substr(2), true);
    if (std::fabs(value) > kMaxDurationDays)
        throw CPropParseError();
    return value;
}
