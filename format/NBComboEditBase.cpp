#include "format/NBComboEditBase.h"

#include "format/NBNumberText.h"
#include "kernel/QNNumber.h"
#include "kernel/QNText.h"

#include <algorithm>

CNBComboEditBase::CNBComboEditBase(std::unique_ptr<CNBComboEditImplement> window) : m_window(std::move(window))
{
    if (m_window)
        m_window->SetValuePart(this);
}

CNBComboEditBase::~CNBComboEditBase()
{
    if (m_window)
        m_window->SetValuePart(nullptr);
}

int CNBComboEditBase::AddItem(int data, std::u16string_view text)
{
    return m_window ? m_window->AddItem(data, text) : -1;
}

int CNBComboEditBase::InsertItem(int index, int data, std::u16string_view text)
{
    return m_window ? m_window->InsertItem(index, data, text) : -1;
}

void CNBComboEditBase::ResetContent()
{
    if (m_window)
        m_window->ResetContent();
}

void CNBComboEditBase::Show(const CQNRect& rect, CQNView* hostView)
{
    if (!m_window)
        return;
    CQNRect normal = rect;
    normal.Normalize();
    m_window->Show(normal, hostView);
}

void CNBComboEditBase::Hide()
{
    if (m_window)
        m_window->Hide();
}

void CNBComboEditBase::SetPosition(const CQNRect& rect)
{
    if (!m_window)
        return;
    CQNRect normal = rect;
    normal.Normalize();
    m_window->SetPosition(normal);
}

void CNBComboEditBase::SetFont(const CTMFont& font)
{
    if (m_window)
        m_window->SetFont(font);
}

void CNBComboEditBase::SelectByData(int data)
{
    if (m_window)
        m_window->SelectByData(data);
}

int CNBComboEditBase::GetSelectedData() const
{
    return m_window ? m_window->GetSelectedData() : -1;
}

void CNBComboEditBase::SetText(std::u16string_view text)
{
    if (m_window)
        m_window->SetText(text);
    else
        m_text = text;
}

std::u16string CNBComboEditBase::GetText() const
{
    return m_window ? m_window->GetText() : m_text;
}

void CNBComboEditBase::SetPrefixLength(int count)
{
    if (m_window)
        m_window->SetPrefixLength(count);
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
