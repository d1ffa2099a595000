// The readers of the edit controls and the format manager's item over arbitrary input: the
// first byte picks what the rest is fed to. Every read ends, keeps values finite and within
// their range, and a committed text reads back as the value it shows.
#include "format/NBComboEditBase.h"
#include "format/NBDurationEdit.h"
#include "format/NBFormatManager.h"
#include "format/NBNumberEdit.h"
#include "format/NBNumberText.h"
#include "kernel/QNArch.h"
#include "kernel/QNAssert.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Pairs of bytes as UTF-16 units; digits, points, commas and unit letters are common, so
// single bytes below 0x80 stand for themselves when the second byte is 0.
std::u16string Text(const uint8_t* data, size_t size)
{
    std::u16string text;
    for (size_t i = 0; i + 1 < size; i += 2)
        text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    return text;
}

void Duration(uint8_t control, const std::u16string& text)
{
    CNBDurationEdit edit;
    const int unitBefore = control % 6; // 5 is no unit
    edit.SetValue(1.0, unitBefore);
    edit.SetText(text);
    const bool found = edit.ParseText();
    const double value = edit.GetValue();
    Check(std::isfinite(value) && value >= 0.0 && value <= CNBDurationEdit::kDefaultMaximum);
    Check(found ? (edit.GetUnit() <= 4 || edit.GetUnit() == unitBefore) : (value == 1.0 && edit.GetUnit() == unitBefore));
    edit.Step((control & 0x40) != 0);
    edit.Commit();
    const double shown = edit.GetValue();
    Check(shown >= 0.0 && shown <= CNBDurationEdit::kDefaultMaximum);
    // The canonical text has one decimal and reads back to within its rounding.
    CNBDurationEdit back;
    back.SetText(edit.GetText());
    Check(back.ParseText());
    Check(std::fabs(back.GetValue() - shown) <= 0.05 + 1e-9);
}

void Number(uint8_t control, const std::u16string& text)
{
    CNBFormatManager manager;
    manager.SetCurrencySymbol(u"Fr.");
    manager.SetCostFormat(control % 4);
    CNBNumberEdit edit;
    if (control & 0x80)
        edit.SetFormatManager(&manager, NBNumberCost);
    edit.m_precision = control % 7;
    edit.SetValue(7.0);
    edit.SetText(text);
    const bool found = edit.ParseText();
    Check(found || edit.GetValue() == 7.0);
    for (int i = 0; i < 3; ++i) {
        edit.Step(((control >> (3 + i)) & 1) != 0);
        const double v = edit.GetValue();
        Check(std::isfinite(v) && v >= edit.m_minimum && v <= edit.m_maximum);
    }
}

void Scan(const std::u16string& text)
{
    const SNBNumberScan scan = NBScanNumber(text);
    if (scan.result == ENBNumberScan::NoDigits)
        return;
    Check(scan.begin < scan.end && scan.end <= text.size());
    Check(std::isfinite(scan.value));
    // Below zero only with the '-' the number starts at.
    Check(scan.value >= 0.0 || text[scan.begin] == u'-');
}

void Cost(uint8_t control, const std::u16string& text)
{
    const size_t split = text.empty() ? 0 : control % (text.size() + 1);
    double amount = -1.0;
    if (CNBComboEditBase::ParseCostAmount(text.substr(split), text.substr(0, split), amount))
        Check(std::isfinite(amount)); // a '-' before the symbol or the number reads below zero
    else
        Check(amount == -1.0);
    CNBComboEditBase::ComposeCostText(text, static_cast<int>(control) - 8, amount);
}

void Format(uint8_t control, const std::u16string& text)
{
    NBFormatNumber(text, control * 1.25 - 100.0);
}

void Item(const uint8_t* data, size_t size)
{
    CNBFormatManager manager;
    CQNArch archive(static_cast<const void*>(data), size, true);
    manager.Serialize(archive);
    Check(manager.GetCostFormat() >= 0 && manager.GetCostFormat() <= CNBFormatManager::kMaxCostFormat);
    Check(manager.GetCurrencyDigits() >= 0 && manager.GetCurrencyDigits() <= CNBFormatManager::kMaxCurrencyDigits);
    manager.FormatCost(1e300);
    manager.FormatCostRate(-0.5, 3);
}

void IgnoreAssert(const char*, const char*, int) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (qn::SetAssertHandler(IgnoreAssert), true); // bad formats are expected here
    (void)quiet;
    if (size < 2)
        return 0;
    const uint8_t kind = data[0] % 6;
    const uint8_t control = data[1];
    const std::u16string text = Text(data + 2, size - 2);
    switch (kind) {
    case 0:
        Duration(control, text);
        break;
    case 1:
        Number(control, text);
        break;
    case 2:
        Scan(text);
        break;
    case 3:
        Cost(control, text);
        break;
    case 4:
        Format(control, text);
        break;
    default:
        Item(data + 2, size - 2);
        break;
    }
    return 0;
}
