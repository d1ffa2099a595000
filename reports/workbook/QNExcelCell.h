#pragma once
// One worksheet cell: a number, a text or nothing, optionally a formula, and optionally a
// cell format of its own. Cells are made by their row on first access.

#include "reports/workbook/FormulaToken.h"
#include "reports/workbook/QNExcelParent.h"
#include "reports/workbook/QNHaveXF.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace qn {

class CLEStore;

class IQNExcelCell {
public:
    virtual ~IQNExcelCell() = default;

    virtual void SetString(std::u16string_view text) = 0;
    virtual void SetNumber(double value) = 0;
    virtual const std::u16string& GetString() const = 0;
    virtual double GetNumber() const = 0;
    virtual bool IsString() const = 0;
    virtual bool IsNumber() const = 0;

    // Formatting. Each setter gives the cell a format of its own (a copy of XF 15 first).
    // sides: 0x1 left, 0x2 right, 0x4 top, 0x8 bottom; style: 0 none, 1 thin, 2 medium,
    // 5 thick ...; keep false clears the four line styles first.
    virtual void SetBorder(int sides, int style, bool keep) = 0;
    virtual void SetHAlign(int alignment) = 0; // 0 general, 1 left, 2 centre, 3 right ...
    virtual void SetVAlign(int alignment) = 0; // 0 top, 1 centre, 2 bottom ...
    virtual void SetBold(bool bold) = 0;
    virtual void SetItalic(bool italic) = 0;
    virtual void SetUnderline(int underline) = 0;
    virtual void SetFontSize(int points) = 0; // 1 to 409, cut into that range
    virtual void SetEscapement(int escapement) = 0;
    virtual void SetFontName(std::u16string_view name) = 0; // cut to 34 characters
    virtual void SetFontColor(int red, int green, int blue) = 0;
    virtual void SetFontColorIndex(int index) = 0; // 0x7FFF = automatic
    virtual void SetFillPattern(int pattern) = 0;
    virtual void SetPatternColor(int red, int green, int blue) = 0;
    virtual void SetPatternColorIndex(int index) = 0;
    virtual void SetPatternBackColor(int red, int green, int blue) = 0;
    virtual void SetPatternBackColorIndex(int index) = 0;
    // False (format unchanged) for an empty text, one over 255 characters, or when the
    // workbook has no format index left.
    virtual bool SetNumberFormat(std::u16string_view format) = 0;
    virtual std::u16string GetNumberFormat() const = 0;

    // Appends a token to the cell's formula; false for a token byte it does not know or
    // operands that do not fit (see CQNHaveFormula::AddToken).
    virtual bool AddFormulaToken(int ptg, std::initializer_list<int> operands = {}) = 0;
};

class CQNExcelCell final : public IQNExcelCell, public CQNExcelParent, public CQNHaveXF {
public:
    enum Kind { kBlank = 0, kNumber = 1, kText = 2 };

    // A BIFF8 cell holds at most this many characters; longer texts are cut when written.
    static constexpr size_t kMaxTextLength = 32767;
    // Texts up to this length are written as LABEL records, longer ones through the
    // shared string table.
    static constexpr size_t kMaxLabelLength = 255;

    CQNExcelCell(CQNExcelParent* row, int column, int rowIndex)
        : CQNExcelParent(row), m_column(column), m_row(rowIndex) {}

    void SetString(std::u16string_view text) override;
    void SetNumber(double value) override;
    const std::u16string& GetString() const override { return m_text; }
    double GetNumber() const override { return m_number; }
    bool IsString() const override { return m_kind == kText; }
    bool IsNumber() const override { return m_kind == kNumber; }

    void SetBorder(int sides, int style, bool keep) override;
    void SetHAlign(int alignment) override;
    void SetVAlign(int alignment) override;
    void SetBold(bool bold) override;
    void SetItalic(bool italic) override;
    void SetUnderline(int underline) override;
    void SetFontSize(int points) override;
    void SetEscapement(int escapement) override;
    void SetFontName(std::u16string_view name) override;
    void SetFontColor(int red, int green, int blue) override;
    void SetFontColorIndex(int index) override;
    void SetFillPattern(int pattern) override;
    void SetPatternColor(int red, int green, int blue) override;
    void SetPatternColorIndex(int index) override;
    void SetPatternBackColor(int red, int green, int blue) override;
    void SetPatternBackColorIndex(int index) override;
    bool SetNumberFormat(std::u16string_view format) override;
    std::u16string GetNumberFormat() const override;
    bool AddFormulaToken(int ptg, std::initializer_list<int> operands = {}) override;

    int GetKind() const { return m_kind; }
    int GetColumn() const { return m_column; }
    int GetRowIndex() const { return m_row; }
    const CQNHaveFormula* GetFormula() const { return m_formula.get(); }

    // The text as written: cut to kMaxTextLength without splitting a surrogate pair.
    std::u16string_view GetWrittenText() const;
    // Whether the text goes through the shared string table: a long text always, any text
    // when its row asks for it (a row's records must stay within 64 KB for DBCELL).
    bool UsesSharedString(bool rowSharesTexts) const
    {
        return m_kind == kText && !HasFormula()
            && (rowSharesTexts || GetWrittenText().size() > kMaxLabelLength);
    }
    bool HasFormula() const { return m_formula && m_formula->TokenBytes() > 0; }
    // Bytes of the cell's record when written as a LABEL for a text.
    size_t RecordSizeWithLabel() const;

    // Finds or adds the cell's own format in the workbook's XF list (before writing).
    void ResolveXF();
    // Writes the cell's record: FORMULA, BLANK, NUMBER (BOOLERR #NUM! for a value that is
    // not finite), LABEL or LABELSST.
    void Write(CLEStore& out, bool rowSharesTexts) const;

private:
    CQNExcelXF& BeginFormat();
    template <typename Change>
    void ChangeFont(Change change);

    std::u16string m_text;
    double m_number = 0.0;
    std::unique_ptr<CQNHaveFormula> m_formula;
    int m_column;
    int m_row;
    int m_kind = kBlank;
};

} // namespace qn
