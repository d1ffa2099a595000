#pragma once
// Locale-free number text for every file format and setting: the decimal point is always
// '.', no grouping, whatever the user's locale says.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qn {

// Shortest text that reads back to the same double ("0.1", "1e+300", "-0").
std::string FormatDouble(double value);
// Fixed notation with the given number of decimals ("%.*f" without the locale).
std::string FormatFixed(double value, int decimals);
std::string FormatInt(int64_t value);
std::string FormatUInt(uint64_t value);

// Whole-text parsers: leading or trailing junk, empty text, out-of-range values and, for
// doubles, infinities and NaN give nullopt. A leading '+' is accepted.
std::optional<double> ParseDouble(std::string_view text);
std::optional<int64_t> ParseInt(std::string_view text);
std::optional<int32_t> ParseInt32(std::string_view text);
std::optional<uint64_t> ParseUInt(std::string_view text);
std::optional<uint32_t> ParseUInt32(std::string_view text);

} // namespace qn
