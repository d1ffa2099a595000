/*
 * Converts numbers to text and back with to_chars and from_chars. Each formatter writes into a
 * stack buffer and copies out just the part up to the returned end, since to_chars adds no
 * terminating zero. The parsers drop one leading plus, then accept the text only if from_chars
 * consumed it to the end.
 */
#include "kernel/QNNumber.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace qn {
namespace {

// "+5" becomes "5", but "+-5" keeps its plus so that from_chars refuses it; stripped, it would
// pass as -5.
std::string_view StripPlus(std::string_view text)
{
    // from_chars refuses '+'; a single one before a digit or '.' is fine.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    return text;
}

template <typename T>
std::optional<T> ParseInteger(std::string_view text)
{
    text = StripPlus(text);
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "12a" parses as 12 but stops at the a, so the end check rejects it.
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

std::string FormatDouble(double value)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

std::string FormatFixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return FormatDouble(value);
    // Fixed notation of 1e308 has 309 digits plus the decimals.
    char buf[400];
    if (decimals < 0) decimals = 0;
    // Sign, 309 digits, point and 60 decimals make 371 characters, which fits the buffer.
    if (decimals > 60) decimals = 60;
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (res.ec != std::errc{})
        return FormatDouble(value);
    return std::string(buf, res.ptr);
}

std::string FormatInt(int64_t value)
{
    char buf[24];
    // The longest value, -9223372036854775808, takes 20 characters, so this cannot fail.
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

std::string FormatUInt(uint64_t value)
{
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

std::optional<double> ParseDouble(std::string_view text)
{
    text = StripPlus(text);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars accepts "inf" and "nan", hence the isfinite test.
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int64_t> ParseInt(std::string_view text) { return ParseInteger<int64_t>(text); }
std::optional<int32_t> ParseInt32(std::string_view text) { return ParseInteger<int32_t>(text); }
std::optional<uint64_t> ParseUInt(std::string_view text) { return ParseInteger<uint64_t>(text); }
std::optional<uint32_t> ParseUInt32(std::string_view text) { return ParseInteger<uint32_t>(text); }

} // namespace qn
