#pragma once
// Reading and writing the numbers of the edit controls, locale-free: '.' is the only decimal
// point and ',' is never a separator, whatever the user's locale says.

#include <cstddef>
#include <string>
#include <string_view>

enum class ENBNumberScan {
    Found,
    NoDigits, // the text holds no digit at all
    Refused,  // a ',' touches the number ("1,500", ",5"): reading on either side of it would
              // give a value the user did not mean
};

struct SNBNumberScan {
    ENBNumberScan result = ENBNumberScan::NoDigits;
    double value = 0.0;
    size_t begin = 0; // the number's first character
    size_t end = 0;   // one past its last
};

// The first number in text: it starts at the first digit, or at a '.' directly before that
// digit (".5" is a half), and runs over digits with at most one '.'. A '-' right before it is
// its sign ("-5" and "-.5" read below zero, "- 5" reads 5); an exponent is not part of it. A
// value too large for a double reads as the largest double, so callers' clamps apply.
SNBNumberScan NBScanNumber(std::u16string_view text);

// A typed value below zero where the field allows none (minimum >= 0): shows "Invalid value!"
// and answers true, and the caller keeps the old value. False for a value the field takes.
bool NBRefuseNegative(double value, double minimum);
// The message of a typed value that is refused.
void NBShowInvalidValue();

// The value through a printf-style format holding one floating conversion
// (%[-+ #0][width][.precision][l|L](f|F|e|E|g|G|a|A)) and any literal text with "%%".
// Written in the C locale. A format with another conversion, a second one, or a width or
// precision over 999 is a programming error: those parts are written as they stand.
std::u16string NBFormatNumber(std::u16string_view format, double value);
