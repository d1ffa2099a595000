/*
 * Converts text between UTF-8 and UTF-16 by way of single code points. One decoder steps through
 * UTF-8 and another through UTF-16; both replace bad input with U+FFFD and still advance, so the
 * loops over them end. The string functions build on these steps, and the C-buffer functions wrap
 * the string functions with shared length and capacity handling.
 */
#include "kernel/QNText.h"

#include <algorithm>
#include <cstdint>

namespace qn {
namespace {

// Decodes one code point at bytes[i]; advances i past what was consumed. A malformed
// sequence consumes its maximal valid prefix (at least one byte) and yields U+FFFD.
char32_t DecodeUtf8(std::string_view bytes, size_t& i)
{
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int extra = 0;
    char32_t cp = 0;
    // Narrowing only the second byte is enough to reject overlong forms, surrogates and values
    // past U+10FFFF. E0 80 80 fails at its second byte and gives three U+FFFD, one per byte.
    unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        extra = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;      // overlong
        if (b0 == 0xED) hi = 0x9F;      // surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        extra = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;      // overlong
        if (b0 == 0xF4) hi = 0x8F;      // beyond U+10FFFF
    } else {
        // Stray continuation bytes land here, as do C0, C1 and F5 to FF, which start no valid
        // sequence.
        ++i;
        return kReplacementChar;
    }
    ++i;
    for (int k = 0; k < extra; ++k) {
        if (i >= bytes.size()) return kReplacementChar;
        const auto b = static_cast<unsigned char>(bytes[i]);
        const unsigned char min = (k == 0) ? lo : 0x80;
        const unsigned char max = (k == 0) ? hi : 0xBF;
        // The offending byte is left unconsumed, so it is decoded afresh: E2 82 41 gives U+FFFD
        // and then "A".
        if (b < min || b > max) return kReplacementChar;
        cp = (cp << 6) | (b & 0x3F);
        ++i;
    }
    return cp;
}

} // namespace

// Does not check cp; NextCodePoint never yields a surrogate or a value above U+10FFFF. U+20AC
// takes the three-byte branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Needs i below the size on entry. A high surrogate without a partner consumes only itself, so the
// unit after it is still read normally.
char32_t NextCodePoint(std::u16string_view utf16, size_t& i)
{
    const char16_t u = utf16[i++];
    if (u < 0xD800 || u > 0xDFFF)
        return u;
    if (u <= 0xDBFF && i < utf16.size() && utf16[i] >= 0xDC00 && utf16[i] <= 0xDFFF) {
        const char16_t lo = utf16[i++];
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
        return 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(lo) - 0xDC00);
    }
    return kReplacementChar;
}

std::u16string Utf8ToUtf16(std::string_view utf8)
{
    std::u16string out;
    // Enough for any input: each unit written uses up at least one byte, and a surrogate pair
    // comes from four.
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const char32_t cp = DecodeUtf8(utf8, i);
        if (cp >= 0x10000) {
            const char32_t v = cp - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16)
{
    std::string out;
    // Only an estimate, since one unit can need three bytes; the string grows when required.
    out.reserve(utf16.size() * 3 / 2);
    for (size_t i = 0; i < utf16.size();)
        AppendUtf8(out, NextCodePoint(utf16, i));
    return out;
}

bool IsValidUtf8(std::string_view bytes)
{
    size_t i = 0;
    while (i < bytes.size()) {
        const size_t start = i;
        // The length alone cannot tell a real U+FFFD from an error: a truncated F0 9F 98 also
        // consumes three bytes, hence the byte comparison.
        const char32_t cp = DecodeUtf8(bytes, i);
        // A genuine U+FFFD in the input is three bytes EF BF BD.
        if (cp == kReplacementChar && !(i - start == 3 && bytes.substr(start, 3) == "\xEF\xBF\xBD"))
            return false;
    }
    return true;
}

std::u16string AsciiToUtf16(std::string_view ascii)
{
    std::u16string out(ascii.size(), u'\0');
    // Without the unsigned cast, a signed char 0xE9 would widen to 0xFFE9.
    for (size_t i = 0; i < ascii.size(); ++i)
        out[i] = static_cast<unsigned char>(ascii[i]);
    return out;
}


namespace {

template <typename Unit, typename Source>
Unit* CopyConverted(Unit* buffer, const Source& converted, int bufferSize)
{
    // A result of exactly bufferSize units is accepted, and its terminator then goes to
    // buffer[bufferSize]. Callers have already ruled out a negative size, which the cast would
    // turn huge.
    if (converted.empty() || converted.size() > static_cast<size_t>(bufferSize)) {
        buffer[0] = 0;
        return nullptr;
    }
    std::copy(converted.begin(), converted.end(), buffer);
    buffer[converted.size()] = 0;
    return buffer;
}

template <typename Unit>
size_t CountedLength(const Unit* text, int count)
{
    // An explicit count is taken as it is, embedded zeros included. With -1 the terminator counts
    // towards bufferSize: "ab" needs 3.
    if (count >= 0)
        return static_cast<size_t>(count);
    size_t n = 0;
    while (text[n] != 0)
        ++n;
    return n + 1; // the terminator is converted too
}

} // namespace

char* WideToUtf8(char* buffer, const char16_t* text, int count, int bufferSize)
{
    // Comes first because the later failure paths write buffer[0].
    if (buffer == nullptr || bufferSize < 0)
        return nullptr;
    if (text == nullptr || count < -1) {
        buffer[0] = 0;
        return nullptr;
    }
    return CopyConverted(buffer, Utf16ToUtf8(std::u16string_view(text, CountedLength(text, count))), bufferSize);
}

char16_t* Utf8ToWide(char16_t* buffer, const char* text, int count, int bufferSize)
{
    if (buffer == nullptr || bufferSize < 0)
        return nullptr;
    if (text == nullptr || count < -1) {
        buffer[0] = 0;
        return nullptr;
    }
    return CopyConverted(buffer, Utf8ToUtf16(std::string_view(text, CountedLength(text, count))), bufferSize);
}

char* AnsiToUtf8(char* buffer, const char* text, int count, int bufferSize)
{
    if (buffer == nullptr || bufferSize < 0)
        return nullptr;
    if (text == nullptr || count < -1) {
        buffer[0] = 0;
        return nullptr;
    }
    // The multibyte encoding is UTF-8: decode and re-encode so invalid bytes become U+FFFD.
    const std::u16string wide = Utf8ToUtf16(std::string_view(text, CountedLength(text, count)));
    // The result can outgrow the input: one invalid byte becomes the three bytes EF BF BD.
    return CopyConverted(buffer, Utf16ToUtf8(wide), bufferSize);
}

} // namespace qn
