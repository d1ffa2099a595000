#pragma once
// The value part of a duration edit: a value in one of five units (0 minutes, 1 hours,
// 2 days, 3 weeks, 4 months; see EGTDurationUnit), kept within [minimum, maximum].
//
// Text: the format manager's FormatDuration when one is set, else the value with one
// decimal and the fixed unit symbol ("2.5 d"). Reading takes the first number (NBScanNumber)
// and the unit from the fixed symbols anywhere in the text, "mo" before "w", "d", "h" and
// "m"; a text without a unit symbol keeps the unit.

#include "format/NBSpinEditBase.h"

class INBFormatManager;

class CNBDurationEdit : public CNBSpinEditBase {
public:
    static constexpr double kDefaultMaximum = 50000.0;

    CNBDurationEdit() = default;
    explicit CNBDurationEdit(std::unique_ptr<CNBSpinEditImplement> window);

    // One unit up or down from the value the text shows, then clamped.
    void Step(bool up) override;
    void UpdateText() override;
    bool ParseText() override;

    // Stores value and unit as given and rewrites the text.
    virtual void SetValue(double value, int unit);
    // The value the text shows (the text is rewritten when it shows none).
    virtual double GetValue();
    virtual int GetUnit() const { return m_unit; }
    virtual void SetRange(double minimum, double maximum);
    // Observed, may be null; the text is not rewritten.
    virtual void SetFormatManager(INBFormatManager* formatManager) { m_formatManager = formatManager; }

protected:
    double Clamp(double value) const;

    INBFormatManager* m_formatManager = nullptr;
    double m_step = 1.0;
    double m_value = 0.0;
    int m_unit = 2; // days
    double m_minimum = 0.0;
    double m_maximum = kDefaultMaximum;
};
