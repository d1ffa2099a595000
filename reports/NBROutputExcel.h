#pragma once
// The Excel report writer (output kind 2): an Excel 97-2003 workbook on file name + ".xls".
//
// Unlike the text writers it does all its work in BeginRoot: it lays every table out on a
// grid of worksheet cells (spans become merged ranges, a cell that holds more than one
// line or a nested table gets the rows and columns it needs), then writes the cells.
// Numbers reach the workbook as numbers with a number format built from the value's
// precision, unit and placement, rounded as shown; dates as date numbers with a date format;
// texts as text. Column widths come from the
// widths of the cells that span one column.
//
// A sheet holds 256 columns and 65,536 rows. A wider report continues on further sheets in
// bands of at most 255 columns, each with the report's first column repeated in front; a
// band ends early rather than cut a spanning caption (a period's two columns) in two. The
// report's head (its texts and tables above the first table wider than one sheet: title and
// parameter values) is repeated on every column band. A longer report continues on further
// sheets in bands of 65,536 rows. Sheets are named "Sheet 1", "Sheet 2" ... row band by row
// band, column band by column band.

#include "reports/NBROutput.h"
#include "reports/workbook/QNExcelStore.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace qn {

class CNBRValue;

class CNBROutputExcel final : public INBROutput {
public:
    CNBROutputExcel();
    ~CNBROutputExcel() override;

    bool Open() override;
    Result<void> Close() override;
    void BeginRoot(INBRRoot& root) override;
    void BeginTable(INBRTable&) override {}
    void BeginRow(INBRTableRow&) override {}
    void BeginCell(INBRTableCell&) override {}
    void BeginText(INBRText&) override {}
    void SetFileName(std::u16string fileName) override { m_fileName = std::move(fileName); }
    std::u16string GetFileName() const override { return m_fileName; }
    // Both open the workbook: a spreadsheet prints from its application.
    bool OpenInShell(INBRShellOpener& opener) override;
    bool PrintInShell(INBRShellOpener& opener) override;

    std::filesystem::path GetPath() const override { return PathOf(m_fileName, u".xls"); }

    // The number format of a value: "0" with the precision's decimals (at most 61), the
    // unit in double quotes before or after it by the placement; empty for non-numbers.
    static std::u16string NumberFormat(const CNBRValue& value);
    // The number a value's cell holds: the number as the report shows it, rounded to its
    // precision, so that no float noise (5400.00000003929) reaches a reader that sums it.
    static double ShownNumber(const CNBRValue& value);
    // Dates are date numbers (days since 1899-12-30) shown in this format.
    static constexpr const char16_t* kDateFormat = u"yyyy-mm-dd";
    // Points of a text's size (1-7) or heading level; -1 when neither sets one.
    static int FontPoints(int size, int heading);

    // Where a virtual worksheet column lands with the bands of the last written report: its
    // column band and column on that band's sheet (column 0 lands on every band; this
    // answers band 0).
    int ColumnBandOf(int column) const;
    int BandColumnOf(int column) const;

private:
    struct Layout;
    struct Op;
    struct Merge {
        int firstColumn, firstRow, lastColumn, lastRow;
    };

    Layout& LayOut(INBRTable& table);
    // Fills m_bandStarts from the merges and the last column.
    void SplitIntoBands();
    void Place(INBRTable& table, int column, int row);
    int WriteCell(INBRTableCell& cell, int column, int row, int border);
    void Emit();

    std::u16string m_fileName;
    std::unique_ptr<IQNExcelStore> m_workbook;
    std::string m_openError;

    // Built during one BeginRoot, in virtual worksheet coordinates.
    std::vector<double> m_columnWidths;
    std::unordered_map<INBRTable*, std::unique_ptr<Layout>> m_layouts;
    std::vector<Op> m_ops;
    std::vector<Merge> m_merges;
    int m_lastColumn = 0;
    int m_lastRow = 0;
    // The first virtual column of each column band after the first.
    std::vector<int> m_bandStarts;
    // Rows above this one are the report's head, written on every column band.
    int m_headRows = 0;
};

} // namespace qn
