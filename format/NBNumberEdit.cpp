#include "format/NBNumberEdit.h"

#include "format/NBComboEditBase.h"
#include "format/NBFormatManager.h"
#include "format/NBNumberText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Past 17 significant digits a double has nothing left to round; past 300 decimal places a
// step is below the smallest normal double.
constexpr double kMaxRoundingDigits = 17.0;
constexpr int kMaxStepDecimals = 300;

double Pow10(int exponent)
{
    return std::pow(10.0, exponent);
}

// The exponent of |x| in decimal scientific notation (mantissa in [1, 10)); 0 for 0.
int DecimalExponent(double x)
{
    const double a = std::fabs(x);
    if (a == 0.0 || !std::isfinite(a))
        return 0;
    int e = static_cast<int>(std::floor(std::log10(a)));
    // log10 may land one off next to a power of ten.
    if (Pow10(e) > a)
        --e;
    else if (Pow10(e + 1) <= a)
        ++e;
    return e;
}

} // namespace

CNBNumberEdit::CNBNumberEdit(std::unique_ptr<CNBSpinEditImplement> window) : CNBSpinEditBase(std::move(window))
{
}

double CNBNumberEdit::Clamp(double value) const
{
    if (value < m_minimum)
        return m_minimum;
    if (value > m_maximum)
        return m_maximum;
    return value;
}

void CNBNumberEdit::SetFormatManager(INBFormatManager* formatManager, int kind)
{
    m_formatManager = formatManager;
    m_kind = kind;
}

void CNBNumberEdit::SetValue(double value)
{
    m_value = value;
    UpdateText();
}

void CNBNumberEdit::UpdateText()
{
    if (m_formatManager && m_kind == NBNumberCost) {
        SetText(m_formatManager->FormatCost(m_value));
        return;
    }
    if (m_formatManager && m_kind == NBNumberPercent) {
        SetText(m_formatManager->FormatPercent(m_value));
        return;
    }
    if (m_formatManager && m_kind != NBNumberPlain)
        return; // a kind this part cannot show keeps whatever text there is
    SetText(NBFormatNumber(m_format, m_value));
}

bool CNBNumberEdit::ParseText()
{
    if (m_formatManager && m_kind == NBNumberCost) {
        // The text shows the currency symbol, which may end in a point ("Fr.12.50").
        double amount = 0.0;
        if (!CNBComboEditBase::ParseCostAmount(GetText(), m_formatManager->GetCurrencySymbol(), amount)
            || NBRefuseNegative(amount, m_minimum))
            return false;
        m_value = Clamp(amount);
        return true;
    }
    const SNBNumberScan scan = NBScanNumber(GetText());
    if (scan.result != ENBNumberScan::Found || NBRefuseNegative(scan.value, m_minimum))
        return false;
    m_value = Clamp(scan.value);
    return true;
}

void CNBNumberEdit::Step(bool up)
{
    ParseText();
    double v = m_value;
    if (!std::isfinite(v)) {
        m_value = Clamp(v);
        UpdateText();
        return;
    }
    const double p = std::isnan(m_precision) ? 0.0 : m_precision;
    const int pDigits = static_cast<int>(std::clamp(std::trunc(p), -1.0, static_cast<double>(kMaxStepDecimals)));

    double d = 1.0;
    if (v >= 1.0) {
        for (double t = v; t >= 10.0; t /= 10.0)
            d *= 10.0;
    } else if (p > 0.0) {
        const double a = std::fabs(v);
        int n = 0;
        if (a <= 0.000001) {
            n = pDigits;
        } else {
            for (double t = a; t < 1.0; t *= 10.0)
                ++n;
        }
        n = std::min(n, pDigits);
        d = 1.0 / Pow10(n);
    }

    if (!up) {
        const int e1 = DecimalExponent(v);
        const int e2 = DecimalExponent(v - d);
        if ((e1 != e2 || (e1 == 0 && v - d < 1.0)) && -p < e1)
            d /= 10.0;
    }

    v += up ? d : -d;
    if (std::isinf(v)) // only past the largest double, with no maximum below it
        v = std::copysign(std::numeric_limits<double>::max(), v);

    if (p > 0.0) {
        if (v <= 0.0) {
            v = 0.0;
        } else {
            const int e = DecimalExponent(v);
            // Powers of ten with a positive exponent are exact; dividing by one beats
            // multiplying by an inexact 0.1.
            const double m = e >= 0 ? v / Pow10(e) : v * Pow10(-e);
            const double scale = std::pow(10.0, std::min(p, kMaxRoundingDigits) - 1.0);
            const double k = std::floor(m * scale + 0.5);
            v = e >= 0 ? k / scale * Pow10(e) : k / scale / Pow10(-e);
        }
    }

    m_value = Clamp(v);
    UpdateText();
}
