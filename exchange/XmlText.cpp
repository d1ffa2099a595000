/*
 * Converts UTF-16 text to UTF-8 for XML in one pass, and undoes the control mapping on text read
 * back. Both appenders send each code point through NextCodePoint, then ToXmlChar, then the
 * encoder, and differ in how they treat markup and line ends. Nothing is kept between calls except
 * the bracket count, which the caller of AppendCdata holds.
 */
#include "exchange/XmlText.h"

#include <cstdint>

namespace qn::xml {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kControlBase = 0xE000;

// Writes one to four bytes by the size of cp: U+20AC takes the three-byte branch and gives E2 82
// AC. Surrogates are not checked for here; NextCodePoint has already paired or replaced them.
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

// The next code point of text at i (advanced); lone surrogates give U+FFFD.
char32_t NextCodePoint(std::u16string_view text, size_t& i)
{
    const char16_t u = text[i++];
    if (u < 0xD800 || u > 0xDFFF)
        return u;
    // i already points past u, so the bounds test must come before text[i] is read. An unpaired
    // high surrogate uses up only itself, and the unit after it is decoded on its own.
    if (u <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
        const char16_t lo = text[i++];
        // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
        return 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(lo) - 0xDC00);
    }
    return kReplacement;
}

// A code point that XML can carry: controls to the private-use form, non-characters replaced.
char32_t ToXmlChar(char32_t cp)
{
    if (cp < 0x20 && cp != 0x09 && cp != 0x0A && cp != 0x0D)
        return kControlBase + cp;
    if (cp == 0xFFFE || cp == 0xFFFF)
        return kReplacement;
    return cp;
}

} // namespace

void AppendEscaped(std::string& out, std::u16string_view text, EscapeMode mode)
{
    // A lower bound, since no UTF-16 unit ends up as less than one byte; references and non-ASCII
    // text grow past it.
    out.reserve(out.size() + text.size());
    const bool attribute = mode == EscapeMode::Attribute;
    size_t i = 0;
    while (i < text.size()) {
        const char32_t cp = ToXmlChar(NextCodePoint(text, i));
        switch (cp) {
        case U'&': out += "&amp;"; break;
        case U'<': out += "&lt;"; break;
        case U'>': out += "&gt;"; break;
        case U'"': out += "&quot;"; break;
        case U'\'': out += "&apos;"; break;
        case U'\r': out += "&#13;"; break;
        case U'\t':
            if (attribute) out += "&#9;"; else out.push_back('\t');
            break;
        case U'\n':
            if (attribute) out += "&#10;"; else out.push_back('\n');
            break;
        default: AppendUtf8(out, cp); break;
        }
    }
}

void AppendCdata(std::string& out, std::u16string_view text, int& brackets)
{
    out.reserve(out.size() + text.size());
    size_t i = 0;
    while (i < text.size()) {
        const char32_t cp = ToXmlChar(NextCodePoint(text, i));
        // Skipped before the bracket count is touched: in "]]", CR, ">" the output has "]]" and
        // ">" side by side, so the count must survive the CR.
        if (cp == U'\r')
            continue;
        // At least two, not exactly two, because "]]]>" also holds the end mark. The '>' then
        // resets the count below.
        if (cp == U'>' && brackets >= 2)
            out += "]]><![CDATA[";  // the section ends between "]]" and ">"
        if (cp == U']')
            ++brackets;
        else
            brackets = 0;
        AppendUtf8(out, cp);
    }
}

void MapBackControls(std::u16string& text)
{
    for (char16_t& c : text) {
        if (c >= kControlBase && c <= kControlBase + 0x1F) {
            c = static_cast<char16_t>(c - kControlBase);
            // Tested after the mapping, so U+E00E becomes a line feed while a U+000E already in
            // the text stays.
            if (c == 0x0E)
                c = u'\n';
        }
    }
}

} // namespace qn::xml
