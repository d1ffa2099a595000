/*
 * Turns a finished report into worksheet cells in one go when BeginRoot is called. LayOut computes
 * each table's grid and how many worksheet columns and rows it takes. Place and WriteCell then
 * turn the grid into a list of texts and merged ranges in virtual coordinates, as if a sheet had
 * no size limit. Emit cuts that virtual sheet into bands and writes the bands to real sheets. Open
 * must have created a workbook first; if it failed, BeginRoot does nothing and Close returns the
 * stored error.
 */
#include "reports/NBROutputExcel.h"

#include "kernel/QNText.h"
#include "reports/NBRRoot.h"
#include "reports/NBRTable.h"
#include "reports/NBRTableCell.h"
#include "reports/NBRTableRow.h"
#include "reports/NBRText.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qn {

namespace {

constexpr int kFirstBandColumns = kExcelMaxColumns;
// Further column bands repeat the first column in front of their own.
constexpr int kBandColumns = kExcelMaxColumns - 1;
constexpr int kBandRows = kExcelMaxRows;
// Spans are bounded so that a stray value cannot make the grid explode.
constexpr int kMaxSpan = 1 << 16;
constexpr int kMaxPrecisionZeros = 61;

// Border line style of a table's border width.
int BorderStyle(int border)
{
    switch (border) {
    case 0: return 0; // none
    case 1: return 1; // thin
    case 2: return 2; // medium
    // Negative widths land here too and are drawn thick.
    default: return 5; // thick
    }
}

// The codes coming from a cell are 0 right, 1 left and 2 centre, the same order that the HTML
// writer's name table uses; another code leaves the alignment to the spreadsheet.
int HAlignOf(int align)
{
    switch (align) {
    case 0: return 3; // right
    case 1: return 1; // left
    case 2: return 2; // centre
    default: return 0; // general
    }
}

// Looks at the cell's direct children only: a text inside a nested table is not found, and null
// means the cell has none of its own.
INBRText* FirstTextOf(INBRTableCell& cell)
{
    INBRListObject* list = cell.GetListObject();
    for (int i = 0; i < list->GetCount(); ++i) {
        if (INBRText* text = list->GetAt(i)->AsText())
            return text;
    }
    return nullptr;
}

struct Format {
    std::u16string numberFormat;
    int points = -1;
    bool bold = false;
    bool italic = false;
    int color = -1;
    int border = 0;
    int hAlign = 0;
};

// A null text gives the defaults, whose empty number format, -1 points and -1 colour are the "not
// set" marks that ApplyFormat skips.
Format FormatOf(const INBRText* text)
{
    Format f;
    if (text) {
        f.numberFormat = CNBROutputExcel::NumberFormat(text->GetValue());
        f.points = CNBROutputExcel::FontPoints(text->GetSize(), text->GetHeading());
        f.bold = text->GetBold();
        f.italic = text->GetItalic();
        f.color = text->GetColor();
    }
    return f;
}

void ApplyFormat(IQNExcelCell& cell, const Format& f)
{
    // Dates and texts have an empty format here; skipping it keeps the date format that WriteValue
    // has just set on the cell.
    if (!f.numberFormat.empty())
        cell.SetNumberFormat(f.numberFormat);
    if (f.points >= 1)
        cell.SetFontSize(f.points);
    cell.SetBold(f.bold);
    cell.SetItalic(f.italic);
    // Red sits in the lowest byte, so 0x0000FF is passed on as 255, 0, 0. Black is 0 and a real
    // colour, which is why "not set" is -1.
    if (f.color != -1)
        cell.SetFontColor(f.color & 0xFF, (f.color >> 8) & 0xFF, (f.color >> 16) & 0xFF);
    cell.SetBorder(0xF, f.border, true);
    cell.SetHAlign(f.hAlign);
}

void WriteValue(IQNExcelCell& cell, const INBRText& text)
{
    const CNBRValue& value = text.GetValue();
    switch (value.GetKind()) {
    case CNBRValue::kText:
        cell.SetString(INBROutput::WithoutSpaceMarkers(text.GetText()));
        break;
    case CNBRValue::kNumber:
        cell.SetNumberFormat(CNBROutputExcel::NumberFormat(value));
        cell.SetNumber(CNBROutputExcel::ShownNumber(value));
        break;
    case CNBRValue::kDate:
        // A date number a spreadsheet can sort and reckon with, shown as a date.
        cell.SetNumberFormat(CNBROutputExcel::kDateFormat);
        cell.SetNumber(value.GetDate());
        break;
    default:
        cell.SetString(value.ToString());
        break;
    }
}

} // namespace

// One table on a grid: an entry per (column, row) position; an entry without a cell and
// with width 0 is covered by a cell that starts elsewhere. Needs are the worksheet columns
// and rows each grid column and row takes (more than 1 when a cell holds several lines or
// a nested table); starts are their running sums.
struct CNBROutputExcel::Layout {
    // Width and height are spans counted in grid positions, not in worksheet columns and rows.
    struct Entry {
        int width = 0;
        int height = 0;
        INBRTableCell* cell = nullptr;
        bool merged = false; // inside a spanning cell's range, not its first position
    };

    std::vector<std::vector<Entry>> grid;
    std::vector<Merge> merges; // grid coordinates
    std::vector<int> columnStart; // worksheet offset of each grid column, plus the total
    std::vector<int> rowStart;

    int Columns() const { return columnStart.back(); }
    int Rows() const { return rowStart.back(); }

    // Grows the grid on demand, so lines can differ in length and a row span may add rows below
    // the table's last one. A returned reference is good only until the next call that grows the
    // grid.
    Entry& At(int column, int row)
    {
        if (size_t(row) >= grid.size())
            grid.resize(size_t(row) + 1);
        auto& line = grid[size_t(row)];
        if (size_t(column) >= line.size())
            line.resize(size_t(column) + 1);
        return line[size_t(column)];
    }
    // Positions outside the grid count as free, so the loops that search for a free position end
    // at the latest just past the line's end.
    bool IsMerged(int column, int row) const
    {
        return size_t(row) < grid.size() && size_t(column) < grid[size_t(row)].size()
            && grid[size_t(row)][size_t(column)].merged;
    }
};

// One text at its virtual worksheet position. The cell is kept for format and alignment; the
// border is copied in because it belongs to the table, which is not kept here.
struct CNBROutputExcel::Op {
    int column;
    int row;
    INBRText* text;
    INBRTableCell* cell; // null for a text in the root
    int border;
};

// Defined here and not in the header because the members hold Layout and Op, which are complete
// types only in this file.
CNBROutputExcel::CNBROutputExcel() = default;
CNBROutputExcel::~CNBROutputExcel() = default;

double CNBROutputExcel::ShownNumber(const CNBRValue& value)
{
    const double number = value.GetNumber();
    // Beyond 15 decimals a double holds no more than it shows.
    const int precision = value.GetPrecision();
    if (precision < 0 || precision > 15 || !std::isfinite(number))
        return number;
    // With precision 2, 5400.00000003929 is scaled to 540000.000003929, rounded to 540000 and
    // divided back to 5400.
    const double scale = std::pow(10.0, precision);
    const double rounded = std::round(number * scale) / scale;
    // Scaling can overflow, as with 1e300 at precision 15; the number is then returned unrounded
    // instead of as infinity.
    return std::isfinite(rounded) ? rounded : number;
}

std::u16string CNBROutputExcel::NumberFormat(const CNBRValue& value)
{
    if (value.GetKind() != CNBRValue::kNumber)
        return {};
    std::u16string base = u"0";
    // A precision of 0 or less adds no decimal point, so the base stays "0"; precision 2 makes it
    // "0.00".
    const int precision = std::min(value.GetPrecision(), kMaxPrecisionZeros);
    if (precision >= 1)
        base += u"." + std::u16string(size_t(precision), u'0');
    const std::u16string unit = value.GetUnit();
    if (unit.empty())
        return base;
    // A quote inside the unit closes the quoted text, adds an escaped quote and reopens.
    std::u16string quoted;
    for (char16_t c : unit) {
        if (c == u'"')
            quoted += u"\"\\\"\"";
        else
            quoted += c;
    }
    switch (value.GetPlacement()) {
    case CNBRValue::kUnitBefore: return u"\"" + quoted + u"\"" + base;
    case CNBRValue::kUnitBeforeBlank: return u"\"" + quoted + u" \"" + base;
    case CNBRValue::kUnitAfter: return base + u"\"" + quoted + u"\"";
    // A unit kg at precision 2 becomes 0.00" kg": the blank goes inside the quotes so that it is
    // shown literally.
    default: return base + u"\" " + quoted + u"\"";
    }
}

// An explicit size wins over a heading level. Levels outside 1 to 4 give -1, and the cell keeps
// its default size.
int CNBROutputExcel::FontPoints(int size, int heading)
{
    static const int bySize[] = {8, 10, 12, 14, 16, 20, 28};
    static const int byHeading[] = {24, 20, 17, 14};
    if (size >= 1 && size <= 7)
        return bySize[size - 1];
    // Sizes that the table does not cover, negative ones included, get the largest size.
    if (size != 0)
        return 28;
    if (heading >= 1 && heading <= 4)
        return byHeading[heading - 1];
    return -1;
}

int CNBROutputExcel::ColumnBandOf(int column) const
{
    // Counts the band starts at or before the column. With starts 256 and 511, column 255 is in
    // band 0, column 256 in band 1 and column 511 in band 2.
    return int(std::upper_bound(m_bandStarts.begin(), m_bandStarts.end(), column) - m_bandStarts.begin());
}

int CNBROutputExcel::BandColumnOf(int column) const
{
    const int band = ColumnBandOf(column);
    // Sheet column 0 of a later band is taken by the repeated first column, hence the added 1:
    // with a start at 256, column 256 lands on 1 and column 510 on 255, the last one a sheet has.
    return band == 0 ? column : 1 + column - m_bandStarts[size_t(band - 1)];
}

void CNBROutputExcel::SplitIntoBands()
{
    m_bandStarts.clear();
    int start = 0;
    int capacity = kFirstBandColumns;
    // Runs only while the last column does not fit: a last column of 255 needs no split, 256 needs
    // one.
    while (start + capacity <= m_lastColumn) {
        int next = start + capacity;
        // Back to the first column of a range that the boundary would cut, as long as the
        // range fits a band of its own; ranges from column 0 (titles) repeat on every band.
        for (bool moved = true; moved;) {
            moved = false;
            for (const Merge& m : m_merges) {
                if (m.firstColumn > start && m.firstColumn < next && next <= m.lastColumn &&
                    m.lastColumn - m.firstColumn < kBandColumns) {
                    next = m.firstColumn;
                    moved = true;
                }
            }
        }
        m_bandStarts.push_back(next);
        start = next;
        capacity = kBandColumns;
    }
}

bool CNBROutputExcel::Open()
{
    m_columnWidths.clear();
    m_layouts.clear();
    m_ops.clear();
    m_merges.clear();
    m_openError.clear();
    std::u16string path = m_fileName + u".xls";
    Error why;
    m_workbook = CreateExcelStore(path, &why);
    if (!m_workbook) {
        // Kept because Open can only answer false; Close hands this text to the caller.
        m_openError = "Cannot create " + Utf16ToUtf8(path) + (why.message.empty() ? "" : ": " + why.message);
        return false;
    }
    return true;
}

Result<void> CNBROutputExcel::Close()
{
    // Layouts and ops hold raw pointers into the report, so they are dropped here rather than kept
    // past the end of the output.
    m_layouts.clear();
    m_ops.clear();
    m_merges.clear();
    if (!m_workbook)
        return Fail(-1, m_openError.empty() ? std::string("No workbook was opened") : m_openError);
    Result<void> result = m_workbook->Close();
    // Once the workbook is released, a second Close without a new Open returns a failure.
    m_workbook.reset();
    return result;
}

// Computes a table's layout once and caches it by the table's address, so Place, WriteCell and
// BeginRoot can ask for it repeatedly at little cost. BeginRoot empties the cache, because a
// layout no longer fits once its table changes.
CNBROutputExcel::Layout& CNBROutputExcel::LayOut(INBRTable& table)
{
    // The recursive calls below insert into the same map. References to unordered_map elements
    // survive a rehash, and the Layout itself lives on the heap, so both stay valid.
    auto& slot = m_layouts[&table];
    if (slot)
        return *slot;
    slot = std::make_unique<Layout>();
    Layout& layout = *slot;

    // Placement: each cell at the first position of its row that no spanning cell covers.
    const int rows = table.GetRowCount();
    layout.grid.resize(size_t(rows));
    for (int r = 0; r < rows; ++r) {
        INBRTableRow* row = table.GetRow(r);
        // Starts behind positions that row spans from the rows above already cover.
        int c = 0;
        while (layout.IsMerged(c, r))
            ++c;
        for (int k = 0; row && k < row->GetCellCount(); ++k) {
            INBRTableCell* cell = row->GetCell(k);
            // Spans of 0 or less count as 1.
            int colSpan = std::clamp(cell->GetColSpan(), 1, kMaxSpan);
            int rowSpan = std::clamp(cell->GetRowSpan(), 1, kMaxSpan);
            // A span stops where another cell's range begins: merged ranges must not overlap.
            int fit = 1;
            // If a cell above reaches down into column 2, a cell at column 0 asking for four
            // columns gets only columns 0 and 1.
            while (fit < colSpan && !layout.IsMerged(c + fit, r))
                ++fit;
            colSpan = fit;
            for (int y = r + 1; y < r + rowSpan; ++y) {
                bool clash = false;
                for (int x = c; x < c + colSpan && !clash; ++x)
                    clash = layout.IsMerged(x, y);
                if (clash) {
                    rowSpan = y - r;
                    break;
                }
            }
            if (colSpan > 1 || rowSpan > 1)
                layout.merges.push_back({c, r, c + colSpan - 1, r + rowSpan - 1});
            for (int y = r; y < r + rowSpan; ++y) {
                for (int x = c; x < c + colSpan; ++x) {
                    // The first position is left out because it holds the cell itself and must not
                    // be marked as merged.
                    if (x != c || y != r)
                        layout.At(x, y) = {0, 0, nullptr, true};
                }
            }
            layout.At(c, r) = {colSpan, rowSpan, cell, false};
            ++c;
            while (layout.IsMerged(c, r))
                ++c;

            // Nested tables are laid out now, so the room pass below finds their totals in the
            // cache.
            INBRListObject* list = cell->GetListObject();
            for (int i = 0; i < list->GetCount(); ++i) {
                if (INBRTable* nested = list->GetAt(i)->AsTable())
                    LayOut(*nested);
            }
        }
    }

    // Room: a cell's lines and nested tables need rows and columns; cells spanning one
    // column or row are served first, spanning ones then widen their last column or row.
    size_t columns = 0;
    for (const auto& line : layout.grid)
        columns = std::max(columns, line.size());
    std::vector<int> columnNeed(columns, 1);
    // Sized by the grid and not by the table's row count, since row spans may have added rows at
    // the bottom.
    std::vector<int> rowNeed(layout.grid.size(), 1);
    struct Need {
        int column, row, colSpan, rowSpan, width, height;
    };
    std::vector<Need> spanning;
    for (size_t r = 0; r < layout.grid.size(); ++r) {
        for (size_t c = 0; c < layout.grid[r].size(); ++c) {
            const Layout::Entry& entry = layout.grid[r][c];
            if (!entry.cell)
                continue;
            // Children are stacked, so widths take the maximum and heights add up: two texts and a
            // nested table 3 columns wide and 4 rows high need 3 columns and 6 rows. An empty cell
            // still gets one row.
            int width = 1;
            int height = 0;
            INBRListObject* list = entry.cell->GetListObject();
            for (int i = 0; i < list->GetCount(); ++i) {
                INBRObject* child = list->GetAt(i);
                if (INBRTable* nested = child->AsTable()) {
                    const Layout& inner = LayOut(*nested);
                    width = std::max(width, inner.Columns());
                    height += inner.Rows();
                } else if (child->AsText()) {
                    height += 1;
                }
            }
            height = std::max(height, 1);
            const Need need{int(c), int(r), entry.width, entry.height, width, height};
            if (entry.width == 1)
                columnNeed[c] = std::max(columnNeed[c], width);
            if (entry.height == 1)
                rowNeed[r] = std::max(rowNeed[r], height);
            // Spanning cells wait until the whole grid has been seen, because only then are the
            // needs of the columns and rows they cover complete. A cell spanning in one direction
            // only has already been counted in the other.
            if (entry.width > 1 || entry.height > 1)
                spanning.push_back(need);
        }
    }
    for (const Need& n : spanning) {
        if (n.colSpan > 1) {
            int have = 0;
            for (int c = n.column; c < n.column + n.colSpan; ++c)
                have += columnNeed[size_t(c)];
            // A cell over two columns that need 1 and 2 but holding a table 5 wide raises the
            // second to 4, so that the sum is 5.
            if (have < n.width)
                columnNeed[size_t(n.column + n.colSpan - 1)] += n.width - have;
        }
        if (n.rowSpan > 1) {
            int have = 0;
            for (int r = n.row; r < n.row + n.rowSpan; ++r)
                have += rowNeed[size_t(r)];
            if (have < n.height)
                rowNeed[size_t(n.row + n.rowSpan - 1)] += n.height - have;
        }
    }
    // Needs of 1, 3 and 1 give starts 0, 1, 4 and 5. The one extra entry is the total, and it lets
    // Place look up the start after a range's last column without a special case.
    layout.columnStart.assign(1, 0);
    for (int need : columnNeed)
        layout.columnStart.push_back(layout.columnStart.back() + need);
    layout.rowStart.assign(1, 0);
    for (int need : rowNeed)
        layout.rowStart.push_back(layout.rowStart.back() + need);
    return layout;
}

// Shifts a table's grid to the given virtual position. It and WriteCell call each other for nested
// tables, each level adding its own offset.
void CNBROutputExcel::Place(INBRTable& table, int column, int row)
{
    Layout& layout = LayOut(table);
    const int border = BorderStyle(table.GetBorder());
    for (size_t r = 0; r < layout.grid.size(); ++r) {
        for (size_t c = 0; c < layout.grid[r].size(); ++c) {
            if (INBRTableCell* cell = layout.grid[r][c].cell)
                WriteCell(*cell, column + layout.columnStart[c], row + layout.rowStart[r], border);
        }
    }
    for (const Merge& m : layout.merges) {
        // The end is the start of the next grid column less one: a range over grid columns needing
        // 1 and 3 covers worksheet columns 0 to 3.
        const Merge placed{column + layout.columnStart[size_t(m.firstColumn)], row + layout.rowStart[size_t(m.firstRow)],
                           column + layout.columnStart[size_t(m.lastColumn) + 1] - 1,
                           row + layout.rowStart[size_t(m.lastRow) + 1] - 1};
        m_merges.push_back(placed);
        // WriteCell raises the last column and row only for texts, so a range reaching beyond the
        // last text must raise them here or the bands would stop short of it.
        m_lastColumn = std::max(m_lastColumn, placed.lastColumn);
        m_lastRow = std::max(m_lastRow, placed.lastRow);
    }
}

// Records the cell's texts, one row each, and places its nested tables below what came before. The
// result is the first row after the cell's content.
int CNBROutputExcel::WriteCell(INBRTableCell& cell, int column, int row, int border)
{
    // A spanning cell's width cannot be assigned to one column, so it is ignored; among the others
    // the widest wins.
    if (cell.GetColSpan() == 1 && cell.GetWidth() > 0) {
        if (size_t(column) >= m_columnWidths.size())
            m_columnWidths.resize(size_t(column) + 1, 0.0);
        m_columnWidths[size_t(column)] = std::max(m_columnWidths[size_t(column)], double(cell.GetWidth()));
    }
    INBRListObject* list = cell.GetListObject();
    for (int i = 0; i < list->GetCount(); ++i) {
        INBRObject* child = list->GetAt(i);
        if (INBRText* text = child->AsText()) {
            m_ops.push_back({column, row, text, &cell, border});
            m_lastColumn = std::max(m_lastColumn, column);
            m_lastRow = std::max(m_lastRow, row);
            ++row;
        } else if (INBRTable* nested = child->AsTable()) {
            Place(*nested, column, row);
            // Moves past the whole nested table, so that a text following it does not land inside
            // it.
            row += LayOut(*nested).Rows();
        }
    }
    return row;
}

void CNBROutputExcel::BeginRoot(INBRRoot& root)
{
    if (!m_workbook)
        return;
    m_ops.clear();
    m_merges.clear();
    m_layouts.clear();
    m_columnWidths.clear();
    m_lastColumn = 0;
    m_lastRow = 0;
    // -1 means that no table wider than a sheet has been met yet; Emit turns a remaining -1 into
    // 0.
    m_headRows = -1;
    int row = 0;
    for (int i = 0; i < root.GetCount(); ++i) {
        INBRObject* child = root.GetAt(i);
        if (INBRTable* table = child->AsTable()) {
            // Only the first wide table sets this. With a title in row 0, parameters in rows 1 to
            // 3 and the wide table from row 4, the value is 4 and rows 0 to 3 are repeated.
            if (m_headRows < 0 && LayOut(*table).Columns() > kFirstBandColumns)
                m_headRows = row;
            Place(*table, 0, row);
            row += LayOut(*table).Rows();
        } else if (INBRText* text = child->AsText()) {
            m_ops.push_back({0, row, text, nullptr, 0});
            m_lastRow = std::max(m_lastRow, row);
            ++row;
        }
    }
    Emit();
}

void CNBROutputExcel::Emit()
{
    if (m_headRows < 0)
        m_headRows = 0; // no table needs a second band: nothing to repeat
    // Must come before the first ColumnBandOf or BandColumnOf call below, as both read the band
    // starts it fills.
    SplitIntoBands();
    const int columnBands = ColumnBandOf(m_lastColumn) + 1;
    const int rowBands = m_lastRow / kBandRows + 1;
    std::vector<IQNExcelSheet*> sheets;
    for (int i = 0; i < columnBands * rowBands; ++i)
        sheets.push_back(m_workbook->GetSheet(i));
    // Sheets are numbered across the column bands first: with two column bands, row band 1 and
    // column band 0 is index 2.
    auto sheetOf = [&](int rowBand, int columnBand) { return sheets[size_t(rowBand * columnBands + columnBand)]; };

    // The first column lands on every column band.
    auto forEachTarget = [&](int column, int row, auto&& write) {
        const int rowBand = row / kBandRows;
        const int bandRow = row % kBandRows;
        // Band 0 columns keep their number on a sheet, so repeated cells go to the same column on
        // each band. The head test uses the virtual row, so the head is not repeated on later row
        // bands.
        if (column == 0 || (row < m_headRows && ColumnBandOf(column) == 0)) {
            for (int band = 0; band < columnBands; ++band)
                write(*sheetOf(rowBand, band), column, bandRow);
        } else {
            write(*sheetOf(rowBand, ColumnBandOf(column)), BandColumnOf(column), bandRow);
        }
    };

    for (const Op& op : m_ops) {
        Format format;
        if (op.cell) {
            // The lines of one cell share the look of its first text, while a text in the root
            // uses its own.
            format = FormatOf(FirstTextOf(*op.cell));
            format.border = op.border;
            format.hAlign = HAlignOf(op.cell->GetAlign());
        } else {
            format = FormatOf(op.text);
        }
        forEachTarget(op.column, op.row, [&](IQNExcelSheet& sheet, int column, int row) {
            IQNExcelCell* cell = sheet.GetCell(column, row);
            if (!cell)
                return;
            // An empty value writes no content, but the cell still gets its format and border.
            if (op.text->GetValue().GetKind() != CNBRValue::kEmpty)
                WriteValue(*cell, *op.text);
            ApplyFormat(*cell, format);
        });
    }

    for (const Merge& m : m_merges) {
        for (int rowBand = m.firstRow / kBandRows; rowBand <= m.lastRow / kBandRows; ++rowBand) {
            // A range crossing a row band is cut into one piece per sheet: rows 65530 to 65540
            // become 65530 to 65535 on the first and 0 to 4 on the next.
            const int top = std::max(m.firstRow, rowBand * kBandRows) - rowBand * kBandRows;
            const int bottom = std::min(m.lastRow, rowBand * kBandRows + kBandRows - 1) - rowBand * kBandRows;
            // A range from column 0 visits all column bands, even those it does not reach, because
            // its first column is repeated there.
            const int lastBand = m.firstColumn == 0 ? columnBands - 1 : ColumnBandOf(m.lastColumn);
            for (int band = ColumnBandOf(m.firstColumn); band <= lastBand; ++band) {
                // The band's columns the range covers, in that band's sheet.
                std::vector<std::pair<int, int>> spans;
                const int bandEnd = band < int(m_bandStarts.size()) ? m_bandStarts[size_t(band)] - 1 : m_lastColumn;
                if (band == 0) {
                    spans.emplace_back(m.firstColumn, std::min(m.lastColumn, bandEnd));
                } else {
                    const int start = m_bandStarts[size_t(band - 1)];
                    const int first = std::max(m.firstColumn, start);
                    const int last = std::min(m.lastColumn, bandEnd);
                    const bool own = first <= last;
                    if (m.firstColumn == 0) {
                        // The repeated column sits directly beside the band's own first column, so
                        // both form one range: columns 0 to 300 with a band start at 256 become 0
                        // to 45. If the range ends before this band, only the repeated column is
                        // left.
                        if (own && first == start)
                            spans.emplace_back(0, 1 + last - start);
                        else
                            spans.emplace_back(0, 0);
                    }
                    if (own && !(m.firstColumn == 0 && first == start))
                        spans.emplace_back(1 + first - start, 1 + last - start);
                }
                for (auto [left, right] : spans) {
                    // A piece cut down to a single cell needs no merge.
                    if (left != right || top != bottom)
                        sheetOf(rowBand, band)->AddMerge(left, top, right, bottom);
                }
            }
        }
    }

    for (size_t column = 0; column < m_columnWidths.size(); ++column) {
        const int width = int(m_columnWidths[column]);
        // Zero marks a column for which no cell gave a width; it keeps the sheet's default.
        if (width <= 0)
            continue;
        for (int rowBand = 0; rowBand < rowBands; ++rowBand) {
            if (column == 0) {
                for (int band = 0; band < columnBands; ++band)
                    sheetOf(rowBand, band)->SetColumnWidth(0, width);
            } else {
                sheetOf(rowBand, ColumnBandOf(int(column)))->SetColumnWidth(BandColumnOf(int(column)), width);
            }
        }
    }
}

bool CNBROutputExcel::OpenInShell(INBRShellOpener& opener)
{
    return HandToOpener(opener, GetPath(), ENBRShellVerb::Open);
}

bool CNBROutputExcel::PrintInShell(INBRShellOpener& opener)
{
    return HandToOpener(opener, GetPath(), ENBRShellVerb::Open);
}

} // namespace qn
