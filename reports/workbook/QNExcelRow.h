#pragma once
// One worksheet row: its cells by column, and its height.

#include "reports/workbook/QNExcelCell.h"
#include "reports/workbook/QNExcelParent.h"

#include <cstdint>
#include <map>
#include <memory>

namespace qn {

// BIFF8 sheet limits.
inline constexpr int kExcelMaxColumns = 256;
inline constexpr int kExcelMaxRows = 65536;

class IQNExcelRow {
public:
    virtual ~IQNExcelRow() = default;
    // The cell, made blank and unformatted when missing; null for a column outside
    // 0 to kExcelMaxColumns - 1.
    virtual IQNExcelCell* GetCell(int column) = 0;
    // The largest column with a cell, 0 for an empty row.
    virtual int GetLastColumn() const = 0;
    // Always 0: rows are written from the first column.
    virtual int GetFirstColumn() const = 0;
    // Height in points; -1 (or any negative) is the default height. Heights above 409
    // points, the format's maximum, are cut to it.
    virtual void SetHeight(int points) = 0;
};

class CQNExcelRow final : public IQNExcelRow, public CQNExcelParent {
public:
    static constexpr uint16_t kDefaultHeight = 0xFFFF;
    static constexpr int kMaxHeightPoints = 409;

    CQNExcelRow(CQNExcelParent* sheet, int rowIndex) : CQNExcelParent(sheet), m_row(rowIndex) {}

    IQNExcelCell* GetCell(int column) override { return GetExcelCell(column); }
    int GetLastColumn() const override;
    int GetFirstColumn() const override { return 0; }
    void SetHeight(int points) override;

    CQNExcelCell* GetExcelCell(int column);
    const std::map<int, std::unique_ptr<CQNExcelCell>>& Cells() const { return m_cells; }
    int GetRowIndex() const { return m_row; }
    uint16_t GetHeight() const { return m_height; }

    // Set before writing when the row's records would pass 64 KB with LABEL records.
    bool SharesTexts() const { return m_sharesTexts; }
    void SetSharesTexts(bool shares) { m_sharesTexts = shares; }

    // ROW record; lastColumn is the last column written in the row (cells and merge fill).
    void WriteRowRecord(CLEStore& out, int lastColumn) const;

private:
    std::map<int, std::unique_ptr<CQNExcelCell>> m_cells;
    int m_row;
    uint16_t m_height = kDefaultHeight;
    bool m_sharesTexts = false;
};

} // namespace qn
