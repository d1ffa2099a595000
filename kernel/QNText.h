#pragma once
// UTF-16 text (std::u16string; wchar_t is 32-bit here and never used for text) and its
// conversion to and from UTF-8. Invalid input (lone surrogates, malformed or overlong
// UTF-8, code points beyond U+10FFFF) becomes U+FFFD; nothing is read out of bounds.

#include <string>
#include <string_view>

namespace qn {

inline constexpr char16_t kReplacementChar = u'\uFFFD';

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view bytes);

// Widens single-byte text unit by unit (for ASCII keys and tags; bytes above 0x7F map
// as Latin-1).
std::u16string AsciiToUtf16(std::string_view ascii);

} // namespace qn
