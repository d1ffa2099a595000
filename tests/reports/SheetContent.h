#pragma once
// The cells, merged ranges and column widths of every sheet of a written workbook, read
// from its records (the record walk's reader), for checking where a writer put things.

#include "tests/reports/BiffWalk.h"

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qn::test {

struct SheetCell {
    enum Kind { kBlank, kText, kNumber, kOther } kind = kBlank;
    std::u16string text;
    double number = 0;
    int xf = 0;
};

struct SheetContent {
    std::u16string name;
    std::map<std::pair<int, int>, SheetCell> cells; // (row, column)
    std::vector<std::vector<int>> merges;           // {firstRow, lastRow, firstColumn, lastColumn}
    std::map<int, int> widths;                      // column -> width in 1/256 characters

    const SheetCell* At(int row, int column) const
    {
        auto it = cells.find({row, column});
        return it == cells.end() ? nullptr : &it->second;
    }
    std::u16string TextAt(int row, int column) const
    {
        const SheetCell* c = At(row, column);
        return c && c->kind == SheetCell::kText ? c->text : u"<none>";
    }
};

struct WorkbookContent {
    std::vector<SheetContent> sheets;
    std::vector<std::string> problems; // the record walk's, and reading faults
    std::vector<uint8_t> stream;
};

WorkbookContent ReadWorkbookContent(const std::filesystem::path& path);

} // namespace qn::test
