#include "reports/NBROutputRTF.h"

#include "kernel/QNNumber.h"
#include "reports/NBRRoot.h"
#include "reports/NBRTable.h"
#include "reports/NBRTableCell.h"
#include "reports/NBRTableRow.h"
#include "reports/NBRText.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>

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
    if (m_rows.empty() || m_rows.back().empty())
        m_file.Write(bytes);
    else
        m_rows.back().back().content.append(bytes);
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

    Row& row = m_rows.back();
    for (auto it = m_covered.find({m_position, m_rowIndex}); it != m_covered.end();
         it = m_covered.find({m_position, m_rowIndex})) {
        row.push_back({m_position, it->second, true, {}});
        m_position += it->second->GetColSpan();
    }
    row.push_back({m_position, &cell, false, {}});
}

void CNBROutputRTF::EndCell(INBRTableCell& cell)
{
    if (m_nestedTables > 0 || !m_table)
        return;
    m_currentCell = nullptr;
    m_position += cell.GetColSpan();
}

void CNBROutputRTF::EndRow(INBRTableRow&)
{
    if (m_nestedTables > 0 || !m_table)
        return;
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

bool CNBROutputRTF::FitColumnsToPage(Widths& widths) const
{
    // Readers cut a table wider than the printable width at the page's edge: its columns
    // shrink in proportion instead, down to what their amounts need. Edges of the room above
    // those minimums are scaled, not widths, so the rounding never adds up and the last edge
    // lies exactly on the margin. Where the amounts alone are wider, the table is, too.
    int64_t total = 0;
    int64_t fixed = 0;
    for (const auto& [column, width] : widths) {
        const auto minimum = m_minimumWidths.find(column);
        total += width;
        fixed += minimum != m_minimumWidths.end() ? minimum->second : 0;
    }
    if (total <= m_printableTwips)
        return true;
    const int64_t room = std::max<int64_t>(0, m_printableTwips - fixed);
    const int64_t flexible = total - fixed;
    int64_t edge = 0;
    int64_t scaledEdge = 0;
    for (auto& [column, width] : widths) {
        const auto found = m_minimumWidths.find(column);
        const int64_t minimum = found != m_minimumWidths.end() ? found->second : 0;
        edge += width - minimum;
        const int64_t next = flexible > 0 ? (edge * room + flexible / 2) / flexible : 0;
        width = int(minimum + next - scaledEdge);
        scaledEdge = next;
    }
    return fixed <= m_printableTwips;
}

std::vector<int> CNBROutputRTF::SplitIntoBands() const
{
    // Shrunk to the page where every column keeps half its width at least; split where it
    // would not (a table by days over months: hundreds of amount columns a few twips wide).
    Widths fitted = m_columnWidths;
    bool readable = FitColumnsToPage(fitted);
    for (const auto& [column, width] : fitted)
        readable = readable && 2 * int64_t(width) >= m_columnWidths.at(column);
    const int last = m_columnWidths.empty() ? 0 : m_columnWidths.rbegin()->first + 1;
    if (readable || last <= 2)
        return {1};
    const auto widthOf = [this](int column) {
        const auto found = m_columnWidths.find(column);
        return found == m_columnWidths.end() ? int64_t(0) : int64_t(found->second);
    };
    // Room beside the repeated row headings, never less than a quarter of the page.
    const int64_t room = std::max(m_printableTwips - widthOf(0), m_printableTwips / 4);
    std::vector<int> starts;
    for (int start = 1; start < last;) {
        int end = start;
        for (int64_t sum = 0; end < last && (end == start || sum + widthOf(end) <= room); ++end)
            sum += widthOf(end);
        // Back to the first column of a cell the boundary would cut, where it fits a band.
        for (const Row& row : m_rows)
            for (const Slot& slot : row) {
                const int span = slot.cell->GetColSpan();
                int64_t spanWidth = 0;
                for (int c = slot.position; c < slot.position + span; ++c)
                    spanWidth += widthOf(c);
                if (slot.position > start && slot.position < end && end < slot.position + span && spanWidth <= room)
                    end = slot.position;
            }
        starts.push_back(start);
        start = end;
    }
    starts.push_back(last);
    return starts;
}

void CNBROutputRTF::WriteBand(INBRTable& table, int rows, int first, int last)
{
    Widths widths;
    for (const auto& [column, width] : m_columnWidths)
        if (column == 0 || (column >= first && column < last))
            widths[column] = width;
    FitColumnsToPage(widths);
    bool leading = true; // heading rows repeat on every page only from the table's top
    for (int r = 0; r < rows; ++r) {
        INBRTableRow* row = table.GetRow(r);
        leading = leading && row && row->IsHeading();
        std::string defs;
        std::string cells;
        int64_t x = 0;
        // Columns of the band that a cell starting outside it spans keep an empty cell.
        std::set<int> spanned;
        for (const Slot& slot : m_rows[size_t(r)])
            for (int c = slot.position; c < slot.position + slot.cell->GetColSpan(); ++c)
                spanned.insert(c);
        size_t next = 0;
        int coveredUntil = 0;
        for (const auto& [column, columnWidth] : widths) {
            while (next < m_rows[size_t(r)].size() && m_rows[size_t(r)][next].position < column)
                ++next;
            if (column < coveredUntil)
                continue;
            const bool starts = next < m_rows[size_t(r)].size() && m_rows[size_t(r)][next].position == column;
            if (!starts) {
                if (spanned.count(column)) {
                    x += columnWidth;
                    defs += "\\clftsWidth3\\clwWidth" + FormatInt(columnWidth) + "\\cellx" + FormatInt(x);
                    cells += std::string("\\pard\\intbl\\cell") + kLineEnd;
                }
                continue;
            }
            const Slot& slot = m_rows[size_t(r)][next];
            INBRTableCell& cell = *slot.cell;
            coveredUntil = column + cell.GetColSpan();
            int64_t width = 0;
            for (auto it = widths.find(column); it != widths.end() && it->first < coveredUntil; ++it)
                width += it->second;
            if (slot.merged)
                defs += "\\clvmrg";
            else if (cell.GetRowSpan() > 1)
                defs += "\\clvmgf";
            if (m_tableBorder != 0 && (slot.merged || !cell.GetText().empty()))
                defs += Borders(m_tableBorder);
            x += width;
            defs += VAlignWord(cell.GetVAlign());
            defs += "\\clftsWidth3\\clwWidth" + FormatInt(width) + "\\cellx" + FormatInt(x);
            cells += slot.content + "\\cell" + kLineEnd;
        }
        m_file.Write(leading ? "\\trowd\\trhdr" : "\\trowd");
        m_file.Write(defs + kLineEnd);
        m_file.Write(cells);
        m_file.Write(std::string("\\row") + kLineEnd);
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
    // Every column a cell spans has a width (a missing one the default), and at least what
    // its amounts need on one line.
    for (int r = 0; r < rows; ++r)
        for (const Slot& slot : m_rows[size_t(r)])
            for (int c = slot.position; !slot.merged && c < slot.position + slot.cell->GetColSpan(); ++c)
                if (int& width = m_columnWidths[c]; width == 0)
                    width = kDefaultColumnTwips;
    for (auto& [column, width] : m_columnWidths)
        if (const auto minimum = m_minimumWidths.find(column); minimum != m_minimumWidths.end())
            width = std::max(width, minimum->second);
    const std::vector<int> bands = SplitIntoBands();
    if (bands.size() <= 1) {
        WriteBand(table, rows, 1, std::numeric_limits<int>::max());
    } else {
        for (size_t b = 0; b + 1 < bands.size(); ++b) {
            if (b > 0)
                m_file.Write(std::string("\\pard\\plain\\par") + kLineEnd);
            WriteBand(table, rows, bands[b], bands[b + 1]);
        }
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
