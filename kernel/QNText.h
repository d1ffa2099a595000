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

// Code-point steps for writers that transform text on the way (escaping, mapping): the next
// code point of UTF-16 text at i (i advances past it; a lone surrogate gives U+FFFD), and the
// UTF-8 bytes of one code point appended to out.
char32_t NextCodePoint(std::u16string_view utf16, size_t& i);
void AppendUtf8(std::string& out, char32_t codePoint);

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view bytes);

// Widens single-byte text unit by unit (for ASCII keys and tags; bytes above 0x7F map
// as Latin-1).
std::u16string AsciiToUtf16(std::string_view ascii);


// Buffer conversions for callers that hand over C buffers (the XML parser binding). Each
// writes the converted text into buffer, followed by a terminating zero, so the buffer must
// hold bufferSize + 1 units. A count of -1 converts up to and including the text's own
// terminator; a more negative count converts nothing. The answer is buffer, or nullptr when nothing was converted (empty text, null
// arguments, or a result longer than bufferSize); the buffer then holds an empty text.
// The narrow (multibyte) encoding is UTF-8 here; invalid input becomes U+FFFD.
char* WideToUtf8(char* buffer, const char16_t* text, int count, int bufferSize);
char16_t* Utf8ToWide(char16_t* buffer, const char* text, int count, int bufferSize);
char* AnsiToUtf8(char* buffer, const char* text, int count, int bufferSize);

} // namespace qn
