/*
 * Keeps a value and its unit in step with the text of a spin edit. SetValue writes the text,
 * GetValue reads it, and Step reads, changes and writes it. The text is the source on reading, so
 * a value comes back with the precision it was shown with. Clamping happens on reading and
 * stepping, not in SetValue or SetRange.
 */
#include "format/NBDurationEdit.h"

#include "format/NBFormatManager.h"
#include "format/NBNumberText.h"
#include "framework/QNDurationUnit.h"
#include "kernel/QNNumber.h"
#include "kernel/QNText.h"

namespace {

// The symbols the text is read by; fixed, whatever the format manager shows.
const char16_t* FixedSymbol(int unit)
{
    switch (unit) {
    case GTDurationMinutes:
        return u"m";
    case GTDurationHours:
        return u"h";
    case GTDurationDays:
        return u"d";
    case GTDurationWeeks:
        return u"w";
    case GTDurationMonths:
        return u"mo";
    default:
        return u"";
    }
}

} // namespace

CNBDurationEdit::CNBDurationEdit(std::unique_ptr<CNBSpinEditImplement> window)
    : CNBSpinEditBase(std::move(window))
{
}

double CNBDurationEdit::Clamp(double value) const
{
    // Below the minimum wins over above the maximum when the range is upside down.
    if (value < m_minimum)
        return m_minimum;
    if (value > m_maximum)
        return m_maximum;
    return value;
}

void CNBDurationEdit::UpdateText()
{
    if (m_formatManager) {
        SetText(m_formatManager->FormatDuration(m_value, m_unit));
        return;
    }
    SetText(qn::AsciiToUtf16(qn::FormatFixed(m_value, 1)) + u" " + FixedSymbol(m_unit));
}

bool CNBDurationEdit::ParseText()
{
    const std::u16string text = GetText();
    const SNBNumberScan scan = NBScanNumber(text);
    // Both tests come before any member changes, so a refused text leaves value and unit as they
    // were.
    if (scan.result != ENBNumberScan::Found || NBRefuseNegative(scan.value, m_minimum))
        return false;
    // "mo" first: the month symbol holds the minute symbol.
    static constexpr int kSearchOrder[] = {GTDurationMonths, GTDurationWeeks, GTDurationDays, GTDurationHours,
                                           GTDurationMinutes};
    // A symbol may stand anywhere, so whole words work too: "2 days" holds neither "mo" nor "w",
    // and "d" decides.
    for (int unit : kSearchOrder) {
        if (text.find(FixedSymbol(unit)) != std::u16string::npos) {
            m_unit = unit;
            break;
        }
    }
    m_value = Clamp(scan.value);
    return true;
}

void CNBDurationEdit::Step(bool up)
{
    // The result is not needed: when the text cannot be read, the step starts from the stored
    // value. With the default range, "49999.5 d" stepped up gives 50000.5, clamped to 50000.
    ParseText();
    m_value = Clamp(m_value + (up ? m_step : -m_step));
    UpdateText();
}

void CNBDurationEdit::SetValue(double value, int unit)
{
    // Stored unclamped; a value outside the range is shown as given and clamped when the text is
    // next parsed.
    m_value = value;
    m_unit = unit;
    UpdateText();
}

double CNBDurationEdit::GetValue()
{
    // After a failed read the stored value is written back, so the text and the returned value
    // agree.
    if (!ParseText())
        UpdateText();
    return m_value;
}

void CNBDurationEdit::SetRange(double minimum, double maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}
