#include "format/NBComboEditBase.h"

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
    if (!currencySymbol.empty() && text.substr(0, currencySymbol.size()) == currencySymbol)
        text.remove_prefix(currencySymbol.size());
    const SNBNumberScan scan = NBScanNumber(text);
    if (scan.result != ENBNumberScan::Found)
        return false;
    amount = scan.value;
    return true;
}

std::u16string CNBComboEditBase::ComposeCostText(std::u16string_view entryText, int prefixLength, double amount)
{
    const size_t prefix = std::min(static_cast<size_t>(std::max(prefixLength, 0)), entryText.size());
    std::u16string text(entryText.substr(0, prefix));
    text += qn::AsciiToUtf16(qn::FormatFixed(amount, 2));
    text += u' ';
    text += entryText.substr(prefix);
    return text;
}
