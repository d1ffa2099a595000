#pragma once
// The RTF report writer (output kind 3): one font (Arial), a colour table gathered from the
// report's texts before anything else is written, paragraphs for the root's texts and RTF
// tables for the root's tables. Line ends are CR LF.
//
// RTF wants a row's cell definitions (widths, borders, vertical merges and alignment)
// before the row's content, while the walk delivers the content first: each table is
// buffered row by row, and the definitions go in front of each row when the table ends,
// once every column width is known. The file declares its paper (by default the locale's,
// A4 in most of the world) with one-inch margins, turned to landscape when a table is wider
// than the upright page's printable width, and a page number in every footer. A table wider
// than the declared page's printable width has its columns shrunk in proportion to fit it, so
// no reader cuts columns off at the page's edge, but never below what the amounts and dates
// in them need on one line. A table that cannot be fitted so (a report by days over months:
// hundreds of amount columns) is split into tables a page wide instead, one after the other,
// each repeating the first column (the row headings) in front of its share of the others; a
// cell that spans columns (a period's pair) is not cut in two where it fits one such table.
// A table's leading heading rows repeat on every page. Tables
// nested in cells are not laid out as tables: their texts become further paragraphs of the
// enclosing cell.

#include "reports/NBRFileSink.h"
#include "reports/NBROutput.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qn {

class CNBROutputRTF final : public INBROutput {
public:
    // A sheet of paper, upright, in twips.
    struct Paper {
        int64_t width = 0;
        int64_t height = 0;
    };
    static constexpr Paper kA4{11906, 16838};
    static constexpr Paper kLetter{12240, 15840};
    // The paper of the environment's locale (LC_PAPER); A4 where it names none that fits.
    static Paper LocalePaper();

    CNBROutputRTF() : m_paper(LocalePaper()) {}
    // The paper of the next files (a printer's, where the system has a default one).
    void SetPaper(Paper paper) { m_paper = paper; }
    Paper GetPaper() const { return m_paper; }

    bool Open() override;
    Result<void> Close() override;
    void BeginRoot(INBRRoot& root) override;
    void BeginTable(INBRTable& table) override;
    void BeginRow(INBRTableRow& row) override;
    void BeginCell(INBRTableCell& cell) override;
    void BeginText(INBRText& text) override;
    void EndTable(INBRTable& table) override;
    void EndRow(INBRTableRow& row) override;
    void EndCell(INBRTableCell& cell) override;
    void SetFileName(std::u16string fileName) override { m_fileName = std::move(fileName); }
    std::u16string GetFileName() const override { return m_fileName; }
    bool OpenInShell(INBRShellOpener& opener) override;
    bool PrintInShell(INBRShellOpener& opener) override;

    std::filesystem::path GetPath() const override { return PathOf(m_fileName, u".rtf"); }

    // A text as RTF run content: "##SPACE##" markers become blanks, control characters
    // are escaped, characters above 127 become signed 16-bit "\u" codes with a one-byte
    // fallback, grouped under one "\uc1".
    static std::string EscapeText(std::u16string_view text);
    // Font size in half-points from a text's size (1-7) or heading level.
    static int HalfPoints(int size, int heading);

private:
    // One grid position of a buffered row: a cell that starts there, or the continuation of
    // a cell above that spans down into it (merged).
    struct Slot {
        int position = 0;
        INBRTableCell* cell = nullptr;
        bool merged = false;
        std::string content; // the cell's paragraphs, without its closing "\cell"
    };
    using Row = std::vector<Slot>;
    using Widths = std::map<int, int>; // grid column -> twips

    void WriteTableText(std::string_view bytes);
    // Shrinks the columns (of a table, or of one band of it) wider than the page's printable
    // width to fit it; false when even their amounts are too wide for that.
    bool FitColumnsToPage(Widths& widths) const;
    // The first columns of each band of a table too wide to be fitted whole; {1} when it
    // needs none.
    std::vector<int> SplitIntoBands() const;
    // Writes the rows over column 0 and the columns [first, last) of the grid.
    void WriteBand(INBRTable& table, int rows, int first, int last);

    std::u16string m_fileName;
    CNBRFileSink m_file;

    int m_rowIndex = 0;
    int m_position = 0;
    // (grid column, row index) -> the cell above that spans into it
    std::map<std::pair<int, int>, INBRTableCell*> m_covered;
    // Each row's cells, behind whose definitions they are written when the table ends.
    std::vector<Row> m_rows;
    Widths m_columnWidths;
    std::map<int, int> m_minimumWidths; // grid column -> twips its amounts need on one line
    std::map<int, int> m_colorIndex;   // 0x00BBGGRR -> colour-table index
    INBRTableCell* m_currentCell = nullptr;
    INBRTable* m_table = nullptr;
    int m_tableBorder = 0;
    int m_nestedTables = 0; // tables open inside the current table
    int64_t m_printableTwips = 0; // between the margins of the declared page
    Paper m_paper;
};

} // namespace qn
