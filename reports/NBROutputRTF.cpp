#include "reports/NBROutputRTF.h"

#include "kernel/QNNumber.h"
#include "reports/NBRRoot.h"
#include "reports/NBRTable.h"
#include "reports/NBRTableCell.h"
#include "reports/NBRTableRow.h"
#include "reports/NBRText.h"

#include <algorithm>
#include <cstdint>

#include <langinfo.h>
#include <locale.h>

namespace qn {

namespace {

constexpr const char* kLineEnd = "\r\n";
// Report widths are screen pixels; RTF wants twips.
constexpr int64_t kTwipsPerWidthUnit = 16;
constexpr int kDefaultColumnTwips = 5000;
constexpr int kMaxTwips = 1 << 24;
// The page: the writer's paper with one-inch margins, upright, or turned when a table is
// wider than the upright page leaves room for; every page numbered in its footer.
constexpr int64_t kMarginTwips = 1440;
constexpr const char* kMarginWords = "\\margl1440\\margr1440\\margt1440\\margb1440";
constexpr const char* kFooterWords = "{\\footer\\pard\\plain\\qc{\\f0\\fs16 {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}}\\par}";
// An amount's cell is at least this wide per character (of a digit at the text's size, in
// twips per half-point), plus the reader's cell padding: amounts never wrap.
constexpr int64_t kCharTwipsPerHalfPoint = 6;
constexpr int64_t kCellPaddingTwips = 240;

// A table's width as its layout will take it: per column the widest single-column cell, the
// default where none gives one (row spans are not followed: this only chooses the page).
int64_t EstimatedTwips(INBRTable& table)
{
    std::map<int, int64_t> widths;
    for (int r = 0; r < table.GetRowCount(); ++r) {
        INBRTableRow* row = table.GetRow(r);
        int p = 0;
        for (int k = 0; row && k < row->GetCellCount(); ++k) {
            INBRTableCell* cell = row->GetCell(k);
            const int span = std::max(1, cell->GetColSpan());
            for (int c = p; c < p + span; ++c)
                widths.emplace(c, 0);
            if (span == 1)
                widths[p] = std::max<int64_t>(widths[p], std::clamp<int64_t>(cell->GetWidth() * kTwipsPerWidthUnit, 0, kMaxTwips));
            p += span;
        }
    }
    int64_t total = 0;
    for (const auto& [column, width] : widths)
        total += width == 0 ? kDefaultColumnTwips : width;
    return total;
}

std::string Borders(int border)
{
    std::string words;
    const std::string width = FormatInt(int64_t(border) * 20);
    for (const char* side : {"\\clbrdrt", "\\clbrdrl", "\\clbrdrb", "\\clbrdrr"})
        words += std::string(side) + "\\brdrs\\brdrw" + width + "\\brdrcf1";
    return words;
}

const char* VAlignWord(int code)
{
    switch (code) {
    case 0: return "\\clvertalt";
    case 1: return "\\clvertalc";
    case 2: return "\\clvertalb";
    default: return "";
    }
}

const char* HAlignWord(int code)
{
    switch (code) {
    case 0: return "\\qr";
    case 1: return "\\ql";
    case 2: return "\\qc";
    default: return "";
    }
}

} // namespace

std::string CNBROutputRTF::EscapeText(std::u16string_view source)
{
    const std::u16string text = WithoutSpaceMarkers(std::u16string(source));
    std::string out;
    out.reserve(text.size() + 8);
    bool group = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c > 127) {
            if (!group) {
                out += "{\\uc1";
                group = true;
            }
            // RTF reads \u as a signed 16-bit number; surrogate pairs go as two units.
            const int code = c > 32767 ? int(c) - 65536 : int(c);
            out += "\\u" + FormatInt(code) + "z";
            continue;
        }
        if (group) {
            out += '}';
            group = false;
        }
        switch (c) {
        case u'\\': out += "\\\\"; break;
        case u'{': out += "\\{"; break;
        case u'}': out += "\\}"; break;
        case u'\r':
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out += "\\par ";
            break;
        case u'\n': out += "\\par "; break;
        case u'\t': out += "\\tab "; break;
        default: out += char(c); break;
        }
    }
    if (group)
        out += '}';
    return out;
}

int CNBROutputRTF::HalfPoints(int size, int heading)
{
    static const int bySize[] = {16, 20, 24, 28, 32, 40, 56};
    static const int byHeading[] = {48, 40, 34, 28};
    if (size >= 1 && size <= 7)
        return bySize[size - 1];
    if (size != 0)
        return 56;
    if (heading >= 1 && heading <= 4)
        return byHeading[heading - 1];
    return 16;
}

bool CNBROutputRTF::Open()
{
    m_table = nullptr;
    m_nestedTables = 0;
    m_currentCell = nullptr;
    m_rows.clear();
    const bool opened = m_file.Open(GetPath());
    m_file.Write(std::string("{\\rtf1\\ansi\\deff0") + kLineEnd);
    return opened;
}

Result<void> CNBROutputRTF::Close()
{
    m_file.Write("}");
    m_table = nullptr;
    m_rows.clear();
    return m_file.Close();
}

void CNBROutputRTF::BeginRoot(INBRRoot& root)
{
    m_file.Write(std::string("{\\fonttbl") + kLineEnd + "{\\f0\\froman\\fprq2\\fcharset1 Arial;}" + kLineEnd + "}"
                 + kLineEnd);

    // The colour table must come first, so the texts are visited once before the walk.
    m_colorIndex.clear();
    std::vector<int> colors = {0};
    m_colorIndex[0] = 1;
    auto note = [&](int color) {
        if (color != -1 && m_colorIndex.emplace(color, int(colors.size()) + 1).second)
            colors.push_back(color);
    };
    for (int i = 0; i < root.GetCount(); ++i) {
        INBRObject* child = root.GetAt(i);
        if (INBRText* text = child->AsText()) {
            note(text->GetColor());
        } else if (INBRTable* table = child->AsTable()) {
            for (int r = 0; r < table->GetRowCount(); ++r) {
                INBRTableRow* row = table->GetRow(r);
                for (int c = 0; c < row->GetCellCount(); ++c) {
                    INBRTableCell* cell = row->GetCell(c);
                    // Every cell gets a text, so that it writes a paragraph.
                    note(cell->GetFirstText()->GetColor());
                    INBRListObject* list = cell->GetListObject();
                    for (int t = 0; t < list->GetCount(); ++t) {
                        if (INBRText* more = list->GetAt(t)->AsText())
                            note(more->GetColor());
                    }
                }
            }
        }
    }
    std::string table = "{\\colortbl;";
    for (int color : colors) {
        table += "\\red" + FormatInt(color & 0xFF) + "\\green" + FormatInt((color >> 8) & 0xFF) + "\\blue"
            + FormatInt((color >> 16) & 0xFF) + ";";
    }
    table += "}";
    table += kLineEnd;
    const int64_t upright = m_paper.width - 2 * kMarginTwips;
    bool landscape = false;
    for (int i = 0; i < root.GetCount(); ++i)
        if (INBRTable* wide = root.GetAt(i)->AsTable(); wide && EstimatedTwips(*wide) > upright)
            landscape = true;
    m_printableTwips = landscape ? m_paper.height - 2 * kMarginTwips : upright;
    const int64_t width = landscape ? m_paper.height : m_paper.width;
    const int64_t height = landscape ? m_paper.width : m_paper.height;
    table += std::string(landscape ? "\\landscape" : "") + "\\paperw" + FormatInt(width) + "\\paperh" +
             FormatInt(height);
    table += kMarginWords;
    table += kLineEnd;
    table += kFooterWords;
    table += kLineEnd;
    m_file.Write(table);
}

CNBROutputRTF::Paper CNBROutputRTF::LocalePaper()
{
    // LC_PAPER of the environment, read without touching the process's locale.
    locale_t locale = newlocale(LC_PAPER_MASK, "", locale_t(0));
    if (!locale)
        return kA4;
    const auto millimetres = [&](nl_item item) {
        return static_cast<int64_t>(reinterpret_cast<intptr_t>(nl_langinfo_l(item, locale)));
    };
    const int64_t width = millimetres(_NL_PAPER_WIDTH);
    const int64_t height = millimetres(_NL_PAPER_HEIGHT);
    freelocale(locale);
    if (width == 216 && height == 279)
        return kLetter;
    if (width < 100 || height < 100 || width > 1000 || height > 1000)
        return kA4;
    // Millimetres to twips (1440 per inch of 25.4 mm), rounded.
    return {(width * 14400 + 127) / 254, (height * 14400 + 127) / 254};
}

void CNBROutputRTF::WriteTableText(std::string_view bytes)
{
    if (m_rows.empty())
        m_file.Write(bytes);
    else
        m_rows.back().append(bytes);
}

void CNBROutputRTF::BeginTable(INBRTable& table)
{
    if (m_table) {
        ++m_nestedTables;
        return;
    }
    m_table = &table;
    m_rowIndex = 0;
    m_position = 0;
    m_tableBorder = table.GetBorder();
    m_covered.clear();
    m_columnWidths.clear();
    m_minimumWidths.clear();
    m_rows.clear();
}

void CNBROutputRTF::BeginRow(INBRTableRow& row)
{
    if (m_nestedTables > 0 || !m_table)
        return;
    m_rows.emplace_back();

    // Widths come from the cells that span one column; the widest wins.
    int p = 0;
    for (int k = 0; k < row.GetCellCount();) {
        auto covered = m_covered.find({p, m_rowIndex});
        if (covered != m_covered.end()) {
            p += covered->second->GetColSpan();
            continue;
        }
        INBRTableCell* cell = row.GetCell(k);
        if (cell->GetColSpan() == 1) {
            const int twips = int(std::clamp<int64_t>(cell->GetWidth() * kTwipsPerWidthUnit, 0, kMaxTwips));
            int& width = m_columnWidths[p];
            width = std::max(width, twips);
        }
        p += cell->GetColSpan();
        ++k;
    }
    m_position = 0;
}

void CNBROutputRTF::BeginCell(INBRTableCell& cell)
{
    if (m_nestedTables > 0 || !m_table)
        return;
    m_currentCell = &cell;
    // Rows past the table's end can hold nothing.
    const int lastRow = std::min(m_rowIndex + cell.GetRowSpan() - 1, m_table->GetRowCount() - 1);
    for (int r = m_rowIndex + 1; r <= lastRow; ++r)
        m_covered[{m_position, r}] = &cell;

    std::string text;
    for (auto it = m_covered.find({m_position, m_rowIndex}); it != m_covered.end();
         it = m_covered.find({m_position, m_rowIndex})) {
        text += "\\cell";
        m_position += it->second->GetColSpan();
    }
    if (!text.empty())
        text += kLineEnd;
    WriteTableText(text);
}

void CNBROutputRTF::EndCell(INBRTableCell& cell)
{
    if (m_nestedTables > 0 || !m_table)
        return;
    m_currentCell = nullptr;
    WriteTableText(std::string("\\cell") + kLineEnd);
    m_position += cell.GetColSpan();
}

void CNBROutputRTF::EndRow(INBRTableRow&)
{
    if (m_nestedTables > 0 || !m_table)
        return;
    WriteTableText(std::string("\\row") + kLineEnd);
    ++m_rowIndex;
}

void CNBROutputRTF::BeginText(INBRText& text)
{
    const int depth = text.GetDepth();
    std::string paragraph = "\\pard\\plain";
    if (depth > 1)
        paragraph += "\\intbl";
    if (m_currentCell)
        paragraph += HAlignWord(m_currentCell->GetAlign());
    paragraph += kLineEnd;
    paragraph += "{\\f0\\fs" + FormatInt(HalfPoints(text.GetSize(), text.GetHeading()));
    if (text.GetBold())
        paragraph += "\\b";
    if (text.GetItalic())
        paragraph += "\\i";
    if (text.GetColor() != -1) {
        auto it = m_colorIndex.find(text.GetColor());
        paragraph += "\\cf" + FormatInt(it == m_colorIndex.end() ? 0 : it->second);
    }
    paragraph += " " + EscapeText(text.GetText()) + "}" + kLineEnd;
    const int kind = text.GetValue().GetKind();
    if (m_currentCell && m_currentCell->GetColSpan() == 1 && (kind == CNBRValue::kNumber || kind == CNBRValue::kDate)) {
        const int64_t chars = int64_t(WithoutSpaceMarkers(text.GetText()).size());
        const int64_t twips = chars * kCharTwipsPerHalfPoint * HalfPoints(text.GetSize(), text.GetHeading()) +
                              kCellPaddingTwips;
        int& minimum = m_minimumWidths[m_position];
        minimum = int(std::max<int64_t>(minimum, std::min<int64_t>(twips, kMaxTwips)));
    }
    if (depth <= 1)
        paragraph += std::string("\\par") + kLineEnd;
    if (depth < 2)
        m_file.Write(paragraph);
    else
        WriteTableText(paragraph);
}

int CNBROutputRTF::SpanWidth(int first, int span, bool fillMissing)
{
    int64_t sum = 0;
    for (int p = first; p < first + span; ++p) {
        if (fillMissing) {
            int& width = m_columnWidths[p];
            if (width == 0)
                width = kDefaultColumnTwips;
            sum += width;
        } else {
            auto it = m_columnWidths.find(p);
            sum += it == m_columnWidths.end() ? 0 : it->second;
        }
    }
    return int(std::min<int64_t>(sum, kMaxTwips));
}

std::string CNBROutputRTF::CellDefinitions(INBRTableRow& row, int rowIndex)
{
    std::string defs;
    const int count = row.GetCellCount();
    int p = 0;
    int64_t x = 0;
    for (int k = 0; k < count;) {
        auto covered = m_covered.find({p, rowIndex});
        INBRTableCell* cell;
        int width;
        if (covered != m_covered.end()) {
            cell = covered->second;
            width = SpanWidth(p, cell->GetColSpan(), false);
            defs += "\\clvmrg";
            if (m_tableBorder != 0)
                defs += Borders(m_tableBorder);
        } else {
            cell = row.GetCell(k);
            width = SpanWidth(p, cell->GetColSpan(), true);
            if (cell->GetRowSpan() > 1)
                defs += "\\clvmgf";
            if (m_tableBorder != 0 && !cell->GetText().empty())
                defs += Borders(m_tableBorder);
            ++k;
        }
        x += width;
        defs += VAlignWord(cell->GetVAlign());
        defs += "\\clftsWidth3\\clwWidth" + FormatInt(width) + "\\cellx" + FormatInt(x);
        p += cell->GetColSpan();
    }
    defs += kLineEnd;
    return defs;
}

void CNBROutputRTF::FitColumnsToPage()
{
    // Readers cut a table wider than the printable width at the page's edge: its columns
    // shrink in proportion instead, down to what their amounts need. Edges of the room above
    // those minimums are scaled, not widths, so the rounding never adds up and the last edge
    // lies exactly on the margin. Where the amounts alone are wider, the table is, too.
    int64_t total = 0;
    int64_t fixed = 0;
    for (auto& [column, width] : m_columnWidths) {
        const auto minimum = m_minimumWidths.find(column);
        if (minimum != m_minimumWidths.end())
            width = std::max(width, minimum->second);
        total += width;
        fixed += minimum != m_minimumWidths.end() ? minimum->second : 0;
    }
    if (total <= m_printableTwips)
        return;
    const int64_t room = std::max<int64_t>(0, m_printableTwips - fixed);
    const int64_t flexible = total - fixed;
    int64_t edge = 0;
    int64_t scaledEdge = 0;
    for (auto& [column, width] : m_columnWidths) {
        const auto found = m_minimumWidths.find(column);
        const int64_t minimum = found != m_minimumWidths.end() ? found->second : 0;
        edge += width - minimum;
        const int64_t next = flexible > 0 ? (edge * room + flexible / 2) / flexible : 0;
        width = int(minimum + next - scaledEdge);
        scaledEdge = next;
    }
}

void CNBROutputRTF::EndTable(INBRTable& table)
{
    if (m_nestedTables > 0) {
        --m_nestedTables;
        return;
    }
    if (m_table != &table)
        return;
    const int rows = std::min(table.GetRowCount(), int(m_rows.size()));
    // A first walk gives every column its width, so the table can be fitted to the page.
    for (int r = 0; r < rows; ++r)
        if (INBRTableRow* row = table.GetRow(r))
            (void)CellDefinitions(*row, r);
    FitColumnsToPage();
    bool leading = true; // heading rows repeat on every page only from the table's top
    for (int r = 0; r < rows; ++r) {
        INBRTableRow* row = table.GetRow(r);
        leading = leading && row && row->IsHeading();
        m_file.Write(leading ? "\\trowd\\trhdr" : "\\trowd");
        if (row)
            m_file.Write(CellDefinitions(*row, r));
        m_file.Write(m_rows[size_t(r)]);
    }
    m_rows.clear();
    m_tableBorder = 0;
    m_table = nullptr;
    m_currentCell = nullptr;
}

bool CNBROutputRTF::OpenInShell(INBRShellOpener& opener)
{
    return HandToOpener(opener, GetPath(), ENBRShellVerb::Open);
}

bool CNBROutputRTF::PrintInShell(INBRShellOpener& opener)
{
    return HandToOpener(opener, GetPath(), ENBRShellVerb::Print);
}

} // namespace qn
