/*
 * Passes list operations on to the window and holds the text rules of cost mode as static
 * functions that need no window. ParseCostAmount and ParseCostUnit take a typed rate apart.
 * CostUnitEntry and CostEntryPrefixLength describe the same entry and must agree on every layout,
 * because ComposeCostText cuts the entry at the prefix length to put the amount in.
 */
#include "format/NBComboEditBase.h"

#include "format/NBFormatManager.h"
#include "format/NBNumberText.h"
#include "kernel/QNNumber.h"
#include "kernel/QNText.h"

#include <algorithm>

CNBComboEditBase::CNBComboEditBase(std::unique_ptr<CNBComboEditImplement> window)
    : TNBTextValuePart(std::move(window), this)
{
}

CNBComboEditBase::~CNBComboEditBase() = default;

int CNBComboEditBase::AddItem(int data, std::u16string_view text)
{
    return GetWindow() ? GetWindow()->AddItem(data, text) : -1;
}

int CNBComboEditBase::InsertItem(int index, int data, std::u16string_view text)
{
    return GetWindow() ? GetWindow()->InsertItem(index, data, text) : -1;
}

void CNBComboEditBase::ResetContent()
{
    if (CNBComboEditImplement* window = GetWindow())
        window->ResetContent();
}

void CNBComboEditBase::SelectByData(int data)
{
    if (CNBComboEditImplement* window = GetWindow())
        window->SelectByData(data);
}

int CNBComboEditBase::GetSelectedData() const
{
    return GetWindow() ? GetWindow()->GetSelectedData() : -1;
}

void CNBComboEditBase::SetPrefixLength(int count)
{
    if (CNBComboEditImplement* window = GetWindow())
        window->SetPrefixLength(count);
}

bool CNBComboEditBase::ParseCostAmount(std::u16string_view text, std::u16string_view currencySymbol,
                                       double& amount)
{
    size_t start = 0;
    while (start < text.size() && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    text.remove_prefix(start);
    // "-$20" is as negative as "$-20".
    const bool minusFirst = !text.empty() && text.front() == u'-';
    if (minusFirst)
        text.remove_prefix(1);
    // Removed before the scan so that "Fr.12.50" is scanned as "12.50". substr stops at the end of
    // the text, so a text shorter than the symbol just fails to match.
    if (!currencySymbol.empty() && text.substr(0, currencySymbol.size()) == currencySymbol)
        text.remove_prefix(currencySymbol.size());
    const SNBNumberScan scan = NBScanNumber(text);
    if (scan.result != ENBNumberScan::Found)
        return false;
    // Only a positive number is turned round: "-$-20" stays -20 instead of becoming 20, and zero
    // does not become -0.
    amount = minusFirst && scan.value > 0.0 ? -scan.value : scan.value;
    return true;
}

int CNBComboEditBase::ParseCostUnit(std::u16string_view text, const INBFormatManager& formats)
{
    // The last slash counts, so a slash inside the currency symbol does not hide the unit.
    const size_t slash = text.rfind(u'/');
    if (slash == std::u16string_view::npos)
        return kNoTypedUnit;
    std::u16string_view symbol = text.substr(slash + 1);
    while (!symbol.empty() && (symbol.front() == u' ' || symbol.front() == u'\t'))
        symbol.remove_prefix(1);
    while (!symbol.empty() && (symbol.back() == u' ' || symbol.back() == u'\t'))
        symbol.remove_suffix(1);
    // "45/" and "45/ " count as no unit typed, not as an unknown one.
    if (symbol.empty())
        return kNoTypedUnit;
    // The rate symbols are compared, not the duration ones, and exactly, so case matters. If two
    // units share a symbol, the lower number wins.
    for (int unit = 0; unit <= 4; ++unit)
        if (formats.GetUnitSymbol(unit, false) == symbol)
            return unit;
    return kUnknownUnit;
}

std::u16string CNBComboEditBase::CostUnitEntry(const INBFormatManager& formats, std::u16string_view unit)
{
    const int layout = formats.GetCostFormat();
    std::u16string text;
    if (layout == NBCostValueSpaceSymbol)
        text += u' ';
    text += formats.GetCurrencySymbol();
    if (layout == NBCostSymbolSpaceValue)
        text += u' ';
    text += u'/';
    text += unit;
    return text;
}

// The number of characters CostUnitEntry puts before the amount: "Fr." gives 3, or 4 with the
// space after it. Where the value comes first it is 0 and the whole entry follows the amount.
int CNBComboEditBase::CostEntryPrefixLength(const INBFormatManager& formats)
{
    const int symbol = static_cast<int>(formats.GetCurrencySymbol().size());
    switch (formats.GetCostFormat()) {
    case NBCostSymbolValue: return symbol;
    case NBCostSymbolSpaceValue: return symbol + 1;
    default: return 0;
    }
}

// With entry "$ /h", prefix 2 and amount 12.5, the pieces are "$ ", "12.50", a space and "/h",
// giving "$ 12.50 /h".
std::u16string CNBComboEditBase::ComposeCostText(std::u16string_view entryText, int prefixLength, double amount)
{
    // The negative length is raised to 0 before the cast, which would otherwise make it huge. The
    // cap at the entry's size keeps both substr calls in range; a longer prefix puts the amount
    // after the whole entry.
    const size_t prefix = std::min(static_cast<size_t>(std::max(prefixLength, 0)), entryText.size());
    std::u16string text(entryText.substr(0, prefix));
    text += qn::AsciiToUtf16(qn::FormatFixed(amount, 2));
    text += u' ';
    text += entryText.substr(prefix);
    return text;
}
