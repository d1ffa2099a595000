#pragma once
// One worksheet: rows by index, merged ranges and column widths, and the records the sheet
// writes from its BOF to its EOF.

#include "reports/workbook/QNExcelParent.h"
#include "reports/workbook/QNExcelRow.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qn {

class CLEStore;

class IQNExcelSheet {
public:
    virtual ~IQNExcelSheet() = default;
    // The row, made empty with the default height when missing; null outside
    // 0 to kExcelMaxRows - 1.
    virtual IQNExcelRow* GetRow(int row) = 0;
    // The cell at (column, row), made when missing; null outside the sheet's limits.
    virtual IQNExcelCell* GetCell(int column, int row) = 0;
    virtual const std::u16string& GetName() const = 0;
    // Adds a merged range; false (nothing added) when first > last or the range leaves the
    // sheet's limits.
    virtual bool AddMerge(int firstColumn, int firstRow, int lastColumn, int lastRow) = 0;
    // Width in report units (pixels); false for a column outside the sheet.
    virtual bool SetColumnWidth(int column, int width) = 0;
    // Height in points (see IQNExcelRow::SetHeight); false for a row outside the sheet.
    virtual bool SetRowHeight(int row, int height) = 0;
};

class CQNExcelSheet final : public IQNExcelSheet, public CQNExcelParent {
public:
    struct Merge {
        int firstColumn, firstRow, lastColumn, lastRow;
    };
    // A MERGEDCELLS record holds at most this many ranges (8224 bytes).
    static constexpr size_t kMaxMergesPerRecord = 1026;
    // A sheet name holds at most 31 characters.
    static constexpr size_t kMaxNameLength = 31;

    CQNExcelSheet(CQNExcelParent* store, std::u16string name)
        : CQNExcelParent(store), m_name(std::move(name)) {}

    IQNExcelRow* GetRow(int row) override { return GetExcelRow(row); }
    IQNExcelCell* GetCell(int column, int row) override;
    const std::u16string& GetName() const override { return m_name; }
    bool AddMerge(int firstColumn, int firstRow, int lastColumn, int lastRow) override;
    bool SetColumnWidth(int column, int width) override;
    bool SetRowHeight(int row, int height) override;

    CQNExcelRow* GetExcelRow(int row);
    const std::map<int, std::unique_ptr<CQNExcelRow>>& Rows() const { return m_rows; }
    const std::vector<Merge>& Merges() const { return m_merges; }

    // The name as the BOUNDSHEET record holds it.
    std::u16string_view GetWrittenName() const;

    // Makes the cells and rows that writing the merged ranges needs; before the workbook
    // resolves its cell formats.
    void PrepareForWriting();
    // The sheet's records from BOF to EOF; the selected sheet is the one the workbook
    // opens on.
    void Write(CLEStore& out, bool selected);

    size_t m_bofPosition = 0;
    size_t m_boundSheetPosition = 0;

private:
    std::u16string m_name;
    std::map<int, std::unique_ptr<CQNExcelRow>> m_rows;
    std::vector<Merge> m_merges;
    std::map<int, uint16_t> m_columnWidths;
};

} // namespace qn
