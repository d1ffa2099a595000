#include "exchange/XmlText.h"

#include "kernel/QNText.h"

#include <cstdint>

namespace qn::xml {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kControlBase = 0xE000;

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
        if (cp == U'\r')
            continue;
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
            if (c == 0x0E)
                c = u'\n';
        }
    }
}

} // namespace qn::xml
