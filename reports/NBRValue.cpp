/*
 * Holds one typed value and turns it into text on request. The numeric setters all end in
 * SetNumber, differing in the precision, unit and placement they pass, and ToString later picks
 * the layout by kind. Kinds share storage: m_text is either the text or a number's unit, and
 * m_number either a number or a day count. A setter may leave the other kind's members stale, so
 * they mean something only together with m_kind.
 */
#include "reports/NBRValue.h"

#include "format/NBFormatManager.h"
#include "kernel/QNNumber.h"
#include "kernel/QNText.h"

namespace qn {

void CNBRValue::SetText(std::u16string text)
{
    m_kind = kText;
    m_text = std::move(text);
}

void CNBRValue::SetNumber(double value, int precision, std::u16string unit, int placement)
{
    m_kind = kNumber;
    m_number = value;
    m_precision = precision;
    m_text = std::move(unit);
    m_placement = placement;
}

void CNBRValue::SetCost(double value)
{
    if (!m_formatManager) {
        SetNumber(value, 2, {}, kUnitAfterBlank);
        return;
    }
    // These codes are not Placement values and must not be cast: code 1 means unit after (5$),
    // while Placement 1 is unit before with a blank ($ 5).
    int placement = kUnitAfterBlank;
    switch (m_formatManager->GetCostFormat()) {
    case 0: placement = kUnitBefore; break;
    case 1: placement = kUnitAfter; break;
    case 2: placement = kUnitBeforeBlank; break;
    default: break;
    }
    SetNumber(value, m_formatManager->GetCurrencyDigits(), m_formatManager->GetCurrencySymbol(), placement);
}

void CNBRValue::SetDuration(double value, int unit)
{
    SetNumber(value, 1, m_formatManager ? m_formatManager->GetUnitSymbol(unit, true) : std::u16string(),
              kUnitAfterBlank);
}

void CNBRValue::SetInteger(int value, std::u16string unit, int placement)
{
    SetNumber(value, 0, std::move(unit), placement);
}

void CNBRValue::SetPercent(double value, int precision)
{
    SetNumber(value, precision, u"%", kUnitAfterBlank);
}

void CNBRValue::SetDate(double date)
{
    m_kind = kDate;
    m_number = date;
    m_text.clear();
}

std::u16string CNBRValue::ToString() const
{
    switch (m_kind) {
    case kText:
        return m_text;
    case kNumber: {
        const std::u16string number = AsciiToUtf16(FormatFixed(m_number, m_precision));
        // Without a unit the bare number is returned, so the blank placements leave no trailing or
        // leading space.
        if (m_text.empty())
            return number;
        switch (m_placement) {
        case kUnitBefore: return m_text + number;
        case kUnitBeforeBlank: return m_text + u" " + number;
        case kUnitAfter: return number + m_text;
        default: return number + u" " + m_text;
        }
    }
    case kDate:
        return m_formatManager ? m_formatManager->FormatDate(m_number) : AsciiToUtf16(FormatFixed(m_number, 0));
    default:
        return {};
    }
}

} // namespace qn
