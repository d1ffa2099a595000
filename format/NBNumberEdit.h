#pragma once
// The value part of a number edit: a plain number, a cost or a percentage, kept within
// [m_minimum, m_maximum]. Callers set the kind and the format manager together, and the
// precision and range directly on the public fields (the task grid's cost part, for
// example, uses precision 2 and a maximum of 9000000000).
//
// Text: with a format manager, a cost kind shows FormatCost and a percent kind
// FormatPercent, while any other kind but plain leaves the text alone; otherwise the value
// goes through the plain format ("%.1f"). Reading takes the first number (NBScanNumber);
// a cost shown by a format manager is read after its currency symbol.
//
// Stepping moves by one unit of the value's leading digit (1 at 5, 10 at 37, 100 at 250);
// below 1 by one unit of its first significant decimal when a precision is set, else by 1.
// A step down that would drop a digit steps a tenth as far (10 to 9, 100 to 90). With a
// precision p the result is rounded to p significant digits.

#include "format/NBSpinEditBase.h"

class INBFormatManager;

enum ENBNumberKind : int {
    NBNumberPlain = 0,
    NBNumberCost = 1,
    NBNumberPercent = 2,
};

class CNBNumberEdit : public CNBSpinEditBase {
public:
    static constexpr double kDefaultMaximum = 900000000.0;

    CNBNumberEdit() = default;
    explicit CNBNumberEdit(std::unique_ptr<CNBSpinEditImplement> window);

    void Step(bool up) override;
    void UpdateText() override;
    bool ParseText() override;

    // Observed, may be null; the text is not rewritten.
    virtual void SetFormatManager(INBFormatManager* formatManager, int kind);

    // The value as last set or read (the text is not read here).
    double GetValue() const { return m_value; }
    // Stores the value as given and rewrites the text.
    void SetValue(double value);
    int GetKind() const { return m_kind; }

    // Significant digits kept by stepping; 0 = no rounding.
    double m_precision = 0.0;
    double m_minimum = 0.0;
    double m_maximum = kDefaultMaximum;

protected:
    double Clamp(double value) const;

    INBFormatManager* m_formatManager = nullptr;
    int m_kind = NBNumberPlain;
    double m_value = 0.0;
    std::u16string m_format = u"%.1f"; // plain kind; one floating conversion
};
