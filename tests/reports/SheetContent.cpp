/*
 * Turns a written .xls file back into cells, merged ranges and column widths that a test can look
 * up by position. The workbook stream is taken out of the compound file, checked by the record
 * walk and split into records; the global records give the shared strings and sheet names, which
 * the pass over each sheet then uses. Faults are collected in problems, so a caller should look
 * there before trusting the cells.
 */
#include "tests/reports/SheetContent.h"

#include "reports/workbook/BiffRecords.h"

namespace qn::test {

namespace {

// At the offset stand a 16-bit character count and an option byte, whose lowest bit tells two-byte
// characters from one-byte ones. The characters start three bytes in.
std::u16string TextAt(const BiffRecord& r, size_t at)
{
    const size_t count = r.U16(at);
    const bool wide = r.body.at(at + 2) & 1;
    std::u16string text;
    for (size_t i = 0; i < count; ++i)
        text.push_back(wide ? char16_t(r.U16(at + 3 + 2 * i)) : char16_t(r.body.at(at + 3 + i)));
    return text;
}

} // namespace

WorkbookContent ReadWorkbookContent(const std::filesystem::path& path)
{
    WorkbookContent content;
    CompoundFileContent file;
    std::string error;
    // Without the stream there is nothing to walk, so the result has one problem and no sheets.
    if (!ReadCompoundFile(path, &file, &error)) {
        content.problems.push_back(error);
        return content;
    }
    content.stream = file.workbook;
    content.problems = WalkWorkbook(file.workbook);
    const std::vector<BiffRecord> records = SplitRecords(file.workbook);
    const std::vector<BiffRecord> globals = GlobalsOf(records);
    std::string problem;
    const std::vector<std::u16string> shared = ReadSharedStrings(globals, &problem);
    if (!problem.empty())
        content.problems.push_back(problem);
    std::vector<std::u16string> names;
    for (const BiffRecord& r : globals) {
        if (r.id != biff::kBoundSheet)
            continue;
        // A short text: 8-bit length, option byte, UTF-16 characters.
        std::u16string name;
        // Byte 6 is the length and byte 7 the options; the characters are read as two bytes each,
        // from byte 8.
        for (size_t i = 0; i < r.body.at(6); ++i)
            name.push_back(char16_t(r.U16(8 + 2 * i)));
        names.push_back(name);
    }
    // Names and sheets are matched by position. A sheet without a name record keeps an empty name.
    const auto sheets = SheetsOf(records);
    for (size_t s = 0; s < sheets.size(); ++s) {
        SheetContent sheet;
        if (s < names.size())
            sheet.name = names[s];
        for (const BiffRecord& r : sheets[s]) {
            SheetCell cell;
            // A case that ends in break has filled one cell, which the lines after the switch
            // store; one that ends in continue has stored its own results or has none.
            switch (r.id) {
            case biff::kLabel:
                cell.kind = SheetCell::kText;
                cell.text = TextAt(r, 6);
                break;
            case biff::kLabelSst:
                cell.kind = SheetCell::kText;
                cell.text = r.U32(6) < shared.size() ? shared[r.U32(6)] : u"<bad index>";
                break;
            case biff::kNumber:
                cell.kind = SheetCell::kNumber;
                cell.number = r.Double(6);
                break;
            case biff::kBlank:
                break;
            case biff::kMulBlank: {
                const int row = r.U16(0);
                const int first = r.U16(2);
                // The body ends with the last column's number, which the condition leaves out. Two
                // blanks make 10 bytes: i = 0 and 1 pass with 6 and 8, i = 2 stops at 10.
                for (size_t i = 0; 4 + 2 * i + 2 < r.body.size(); ++i)
                    sheet.cells[{row, first + int(i)}] = SheetCell{SheetCell::kBlank, {}, 0, r.U16(4 + 2 * i)};
                continue;
            }
            case biff::kMergedCells:
                // After the count, 8 bytes for each range.
                for (size_t i = 0; i < r.U16(0); ++i)
                    sheet.merges.push_back({r.U16(2 + 8 * i), r.U16(4 + 8 * i), r.U16(6 + 8 * i), r.U16(8 + 8 * i)});
                continue;
            case biff::kColInfo:
                for (int c = r.U16(0); c <= r.U16(2); ++c)
                    sheet.widths[c] = r.U16(4);
                continue;
            default:
                continue;
            }
            // The single-cell records share this layout: row, column, format index.
            cell.xf = r.U16(4);
            sheet.cells[{r.U16(0), r.U16(2)}] = cell;
        }
        content.sheets.push_back(std::move(sheet));
    }
    return content;
}

} // namespace qn::test
