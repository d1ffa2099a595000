#pragma once
// The typed content of a report text: plain text, a number with a unit text, or a date.
// Costs, durations and percentages are numbers whose unit, precision and placement come
// from the workspace's format manager when they are set, so a writer that keeps numbers
// as numbers (the workbook) still knows how they read.

#include <string>

class INBFormatManager;

namespace qn {


class CNBRValue {
public:
    // Kind codes as stored; 3 is unused.
    enum Kind { kEmpty = 0, kText = 1, kNumber = 2, kDate = 4 };
    // Where the unit text goes relative to the number.
    enum Placement { kUnitBefore = 0, kUnitBeforeBlank = 1, kUnitAfter = 2, kUnitAfterBlank = 3 };

    explicit CNBRValue(INBFormatManager* formatManager = nullptr) : m_formatManager(formatManager) {}

    void SetText(std::u16string text);
    void SetNumber(double value, int precision, std::u16string unit, int placement);
    // The cost settings of the format manager (symbol, digits, layout); a plain number
    // with two decimals when there is no format manager.
    void SetCost(double value);
    // One decimal, a blank and the unit's duration symbol (unit 0 minutes .. 4 months).
    void SetDuration(double value, int unit);
    void SetInteger(int value, std::u16string unit, int placement);
    void SetPercent(double value, int precision);
    // Days since 1899-12-30; the fraction is the time of day.
    void SetDate(double date);

    int GetKind() const { return m_kind; }
    double GetNumber() const { return m_kind == kNumber ? m_number : 0.0; }
    int GetPrecision() const { return m_kind == kNumber ? m_precision : 0; }
    int GetPlacement() const { return m_kind == kNumber ? m_placement : kUnitAfterBlank; }
    std::u16string GetUnit() const { return m_kind == kNumber ? m_text : std::u16string(); }
    // The date of a date value (its day number), 0 for other kinds.
    double GetDate() const { return m_kind == kDate ? m_number : 0.0; }

    // The value as a reader sees it: locale-free numbers, dates through the format
    // manager's short date.
    std::u16string ToString() const;

    INBFormatManager* GetFormatManager() const { return m_formatManager; }

private:
    std::u16string m_text; // the text, or a number's unit
    double m_number = 0.0;
    int m_precision = 0;
    int m_placement = kUnitAfterBlank;
    int m_kind = kEmpty;
    INBFormatManager* m_formatManager; // borrowed
};

} // namespace qn
