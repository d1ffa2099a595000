/*
 * Finds the first number in typed text and prints a double through a printf-style format, both
 * independent of the user's locale. Reading settles the number's limits on the UTF-16 text first,
 * then hands the plain ASCII slice to from_chars. Printing goes the other way: each conversion is
 * rebuilt in ASCII and checked, then run under a C locale set for the moment of the call. The
 * scanner itself shows nothing; the message for a negative value comes from NBRefuseNegative,
 * which callers run on the scanned value.
 */
#include "format/NBNumberText.h"

#include "format/NBFormatTexts.h"
#include "framework/QNMessageBox.h"
#include "kernel/QNAssert.h"
#include "kernel/QNText.h"

#include <charconv>
#include <clocale>
#include <cstdio>
#include <limits>
#include <locale.h>

namespace {

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// The C locale for this thread's printf calls, made once.
locale_t CLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

std::string PrintWithFormat(const std::string& conversion, double value)
{
    const locale_t c = CLocale();
    // uselocale switches the calling thread only, so other threads keep their locale. The previous
    // one must be put back before returning, or later printf calls on this thread would print in
    // the C locale.
    const locale_t previous = c ? uselocale(c) : static_cast<locale_t>(nullptr);
    std::string out;
    // The conversion is checked by the caller: one floating conversion, bounded width and precision.
    const int length = std::snprintf(nullptr, 0, conversion.c_str(), value);
    if (length > 0) {
        // snprintf also writes a terminating null: "12.5" has length 4, needs 5 characters here
        // and is cut back to 4 afterwards.
        out.resize(static_cast<size_t>(length) + 1);
        std::snprintf(out.data(), out.size(), conversion.c_str(), value);
        out.resize(static_cast<size_t>(length));
    }
    if (c)
        uselocale(previous);
    return out;
}

} // namespace

SNBNumberScan NBScanNumber(std::u16string_view text)
{
    SNBNumberScan scan;
    size_t first = 0;
    while (first < text.size() && !IsDigit(text[first]))
        ++first;
    if (first == text.size())
        return scan;

    size_t begin = first;
    bool pointSeen = false;
    // In ".5" the first digit is at 1, so begin moves back to 0. The point counts as seen, which
    // makes ".5.2" end before its second point.
    if (begin > 0 && text[begin - 1] == u'.') {
        --begin;
        pointSeen = true;
    }
    const bool negative = begin > 0 && text[begin - 1] == u'-';
    size_t end = first;
    while (end < text.size() && (IsDigit(text[end]) || (text[end] == u'.' && !pointSeen))) {
        if (text[end] == u'.')
            pointSeen = true;
        ++end;
    }
    scan.begin = begin;
    scan.end = end;

    const bool commaBefore = begin > 0 && text[begin - 1] == u',';
    // "1,500" stops at the comma with a digit after it and is refused, while the comma in "5, 6"
    // is followed by a blank, so 5 is read.
    const bool commaInside = end + 1 < text.size() && text[end] == u',' && IsDigit(text[end + 1]);
    if (commaBefore || commaInside) {
        scan.result = ENBNumberScan::Refused;
        return scan;
    }

    std::string ascii;
    ascii.reserve(end - begin);
    // The slice holds only digits and '.', so narrowing to char loses nothing.
    for (size_t i = begin; i < end; ++i)
        ascii.push_back(static_cast<char>(text[i]));
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value,
                                           std::chars_format::fixed);
    if (ec == std::errc::result_out_of_range) {
        // Without an exponent only a very long run of digits overflows; tiny values cannot occur.
        value = std::numeric_limits<double>::max();
    } else if (ec != std::errc{}) {
        value = 0.0; // "5." and ".5" are read above; nothing else reaches here
    }
    (void)ptr;
    if (negative) {
        // The sign joins the range only now, because the comma test above looks at the character
        // before the digits or point. "-5" ends with begin 0 and end 2.
        --scan.begin;
        value = -value;
    }
    scan.value = value;
    scan.result = ENBNumberScan::Found;
    return scan;
}

std::u16string NBFormatNumber(std::u16string_view format, double value)
{
    std::u16string out;
    bool converted = false;
    size_t i = 0;
    while (i < format.size()) {
        const char16_t c = format[i];
        if (c != u'%') {
            out.push_back(c);
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == u'%') {
            out.push_back(u'%');
            i += 2;
            continue;
        }
        // %[flags][width][.precision][length]conversion
        size_t j = i + 1;
        std::string conversion = "%";
        while (j < format.size() && std::u16string_view(u"-+ #0").find(format[j]) != std::u16string_view::npos)
            conversion.push_back(static_cast<char>(format[j++]));
        size_t digits = 0;
        while (j < format.size() && IsDigit(format[j])) {
            conversion.push_back(static_cast<char>(format[j++]));
            ++digits;
        }
        // Three digits cap the width at 999, and the precision below likewise, which bounds the
        // buffer PrintWithFormat allocates.
        bool valid = digits <= 3;
        if (j < format.size() && format[j] == u'.') {
            conversion.push_back('.');
            ++j;
            size_t precision = 0;
            while (j < format.size() && IsDigit(format[j])) {
                conversion.push_back(static_cast<char>(format[j++]));
                ++precision;
            }
            valid = valid && precision <= 3;
        }
        // The length letter is dropped, so "%.1Lf" prints as "%.1f". Passing the L on would make
        // printf expect a long double, which is undefined for the double it gets.
        if (j < format.size() && (format[j] == u'l' || format[j] == u'L'))
            ++j; // the value is a double either way
        const bool floating = j < format.size() && std::u16string_view(u"fFeEgGaA").find(format[j]) != std::u16string_view::npos;
        // The assertion's result also steers the code: a "%d" or a second "%f" is copied to the
        // output, and the loop goes on after it.
        if (!QN_ASSERT(valid && floating && !converted)) {
            // Written as it stands, up to the character that ended the conversion.
            const size_t stop = j < format.size() ? j + 1 : j;
            out.append(format.substr(i, stop - i));
            i = stop;
            continue;
        }
        conversion.push_back(static_cast<char>(format[j]));
        out += qn::AsciiToUtf16(PrintWithFormat(conversion, value));
        converted = true;
        i = j + 1;
    }
    return out;
}

bool NBRefuseNegative(double value, double minimum)
{
    // Written as a negated comparison so that NaN is not refused. A typed "-0" passes too, since
    // negative zero is not below zero.
    if (!(value < 0.0) || minimum < 0.0)
        return false;
    NBShowInvalidValue();
    return true;
}

void NBShowInvalidValue()
{
    // The box takes the focus from the edit, whose focus loss reads the same text again:
    // one box for one refusal.
    static bool showing = false;
    if (showing)
        return;
    showing = true;
    ShowMessageBox(GTText::FormatInvalidValue.Text(), GTText::ApplicationName.Text(), 0);
    showing = false;
}
