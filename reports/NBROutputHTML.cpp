/*
 * Streams a report to the file as HTML while its objects are announced one after another. An
 * opening tag is written at once and its closing tag is pushed on m_pending with the object's
 * depth; the next object first writes the closing tags of its own depth and deeper ones. Texts
 * have no children, so they are written whole. The calls must run from Open through BeginRoot and
 * the objects in document order to Close, which writes the closing tags still waiting.
 */
#include "reports/NBROutputHTML.h"

#include "kernel/QNAssert.h"
#include "kernel/QNNumber.h"
#include "kernel/QNText.h"
#include "reports/NBRRoot.h"
#include "reports/NBRTable.h"
#include "reports/NBRTableCell.h"
#include "reports/NBRTableRow.h"
#include "reports/NBRText.h"

#include <algorithm>

namespace qn {

namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr const char* kHAlignNames[] = {"right", "left", "center"};
constexpr const char* kVAlignNames[] = {"top", "middle", "bottom"};

// A code outside 0 to 2 would read past the table, so it is replaced by the fallback; both callers
// pass 1, which means left or middle.
const char* AlignName(const char* const (&names)[3], int code, int fallback)
{
    if (!QN_ASSERT(code >= 0 && code <= 2))
        code = fallback;
    return names[code];
}

std::string Tabs(int depth)
{
    // A negative depth converted to size_t would ask for a huge string, hence the lower bound.
    return std::string(size_t(std::max(depth, 0)), '\t');
}

std::string Quoted(int value)
{
    return "\"" + FormatInt(value) + "\"";
}

constexpr std::u16string_view kSpaceMarker = u"##SPACE##";

// Markup characters as entities; "<br>" for each line break (CR LF counting once) and
// "&nbsp;" for each blank marker. One pass gives what replacing each pattern in turn
// would, since no replacement makes another pattern appear.
void AppendEscaped(std::u16string& out, std::u16string_view text, std::u16string_view lineBreak = u"<br>")
{
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        switch (c) {
        case u'&': out += u"&amp;"; break;
        case u'>': out += u"&gt;"; break;
        case u'<': out += u"&lt;"; break;
        case u'"': out += u"&quot;"; break;
        case u'\r':
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out += lineBreak;
            break;
        case u'\n': out += lineBreak; break;
        case u'#':
            // Near the end of the text substr returns a shorter piece, which simply does not
            // match, so a lone # is copied as it is.
            if (text.substr(i, kSpaceMarker.size()) == kSpaceMarker) {
                out += u"&nbsp;";
                // One less than the marker's length, because the loop adds the last step itself.
                i += kSpaceMarker.size() - 1;
                break;
            }
            out += c;
            break;
        default: out += c; break;
        }
    }
}

// Red is the lowest byte, so the value 0x0000FF gives ff0000.
std::string HexColor(int color)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (int shift : {0, 8, 16}) { // red, green, blue
        const int byte = (color >> shift) & 0xFF;
        hex += digits[byte >> 4];
        hex += digits[byte & 0xF];
    }
    return hex;
}

} // namespace

std::u16string CNBROutputHTML::EscapeText(std::u16string_view text)
{
    // Also true for an empty text, which therefore gets the placeholder as well.
    if (std::all_of(text.begin(), text.end(), [](char16_t c) { return c == u' '; }))
        return u"&nbsp;";
    std::u16string out;
    out.reserve(text.size() + 8);
    AppendEscaped(out, text);
    return out;
}

bool CNBROutputHTML::Open()
{
    m_pending.clear();
    return m_file.Open(GetPath());
}

Result<void> CNBROutputHTML::Close()
{
    // Depth 0 includes the page end pushed by BeginRoot, and this must happen before the file is
    // closed.
    WritePendingDownTo(0);
    m_pending.clear();
    return m_file.Close();
}

// Depths grow strictly from the bottom of the stack to the top, since OpenElement removes equal
// and deeper ones before it pushes. With 0, 1, 2 and 3 waiting, a new row at depth 2 writes the
// tags of 3 and 2 and leaves 0 and 1.
void CNBROutputHTML::WritePendingDownTo(int depth)
{
    while (!m_pending.empty() && m_pending.back().depth >= depth) {
        m_file.Write(m_pending.back().text);
        m_pending.pop_back();
    }
}

void CNBROutputHTML::BeginRoot(INBRRoot& root)
{
    // The title is page text like any other; line breaks have no place in it.
    std::u16string title;
    // EscapeText is not used here because it would turn a blank title into a non-breaking space
    // entity and line breaks into tags.
    AppendEscaped(title, root.GetTitle(), u" ");

    std::string head;
    head += "<HTML>\r\n";
    head += "<HEAD>\r\n";
    head += "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\r\n";
    head += "<TITLE>" + Utf16ToUtf8(title) + "</TITLE>\r\n";
    head += "</HEAD>\r\n";
    head += "<BODY bgcolor=white>\r\n";
    m_file.Write(head);
    // Waits at depth 0, so objects below the root need a depth of at least 1; otherwise the page
    // end would be written ahead of them.
    m_pending.push_back({0, "</BODY>\r\n</HTML>\r\n"});
}

void CNBROutputHTML::OpenElement(int depth, const std::string& openTag, const char* closeTag)
{
    // The closing tags of earlier siblings have to reach the file before this opening tag.
    WritePendingDownTo(depth);
    m_file.Write(Tabs(depth) + openTag + kLineEnd);
    m_pending.push_back({depth, Tabs(depth) + closeTag + kLineEnd});
}

void CNBROutputHTML::BeginTable(INBRTable& table)
{
    OpenElement(table.GetDepth(),
                "<table border=" + Quoted(table.GetBorder()) + " cellpadding=" + Quoted(table.GetCellPadding())
                    + " cellspacing=" + Quoted(table.GetCellSpacing()) + " width=" + Quoted(table.GetWidth()) + ">",
                "</table>");
}

void CNBROutputHTML::BeginRow(INBRTableRow& row)
{
    std::string tag = "<tr";
    if (row.GetHeight() > 0)
        tag += " height=" + Quoted(row.GetHeight());
    tag += ">";
    OpenElement(row.GetDepth(), tag, "</tr>");
}

void CNBROutputHTML::BeginCell(INBRTableCell& cell)
{
    std::string tag = "<td rowspan=" + Quoted(cell.GetRowSpan()) + " colspan=" + Quoted(cell.GetColSpan());
    tag += " align=\"";
    tag += AlignName(kHAlignNames, cell.GetAlign(), 1);
    tag += "\" valign=\"";
    tag += AlignName(kVAlignNames, cell.GetVAlign(), 1);
    tag += "\"";
    // Only -1 means that no width is set; a width of 0 is written.
    if (cell.GetWidth() != -1)
        tag += " width=" + Quoted(cell.GetWidth());
    if (!cell.GetWrap())
        tag += " nowrap ";
    tag += ">";
    OpenElement(cell.GetDepth(), tag, "</td>");
}

void CNBROutputHTML::BeginText(INBRText& text)
{
    const int depth = text.GetDepth();
    // Needed although a text opens no element: a nested table before it in the same cell is closed
    // here.
    WritePendingDownTo(depth);

    // Escaping comes before the wrapping below, or the added tags would be escaped too. The
    // wrapping runs from the inside out: bold, italic, font, heading.
    std::string content = Utf16ToUtf8(EscapeText(text.GetText()));
    if (text.GetBold())
        content = "<strong>" + content + "</strong>";
    if (text.GetItalic())
        content = "<i>" + content + "</i>";
    if (text.GetSize() != 0 || text.GetColor() != -1) {
        std::string font = "<font";
        if (text.GetSize() != 0)
            font += " size=" + Quoted(text.GetSize());
        if (text.GetColor() != -1)
            font += " color=#" + HexColor(text.GetColor());
        content = font + ">" + content + "</font>";
    }
    if (text.GetHeading() != 0) {
        // Level 2 is the first heading; levels beyond h1-h6 stay inside it.
        const std::string level = FormatInt(std::clamp(text.GetHeading() - 1, 1, 6));
        content = "<h" + level + ">" + content + "</h" + level + ">";
    }
    m_file.Write(Tabs(depth) + content + kLineEnd);
}

bool CNBROutputHTML::OpenInShell(INBRShellOpener& opener)
{
    return HandToOpener(opener, GetPath(), ENBRShellVerb::Open);
}

bool CNBROutputHTML::PrintInShell(INBRShellOpener& opener)
{
    // A page is handed over with the print verb, whereas the workbook writer uses the open verb
    // for both.
    return HandToOpener(opener, GetPath(), ENBRShellVerb::Print);
}

} // namespace qn
