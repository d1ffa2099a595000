#include "format/NBSpinEditBase.h"

CNBSpinEditBase::CNBSpinEditBase(std::unique_ptr<CNBSpinEditImplement> window) : m_window(std::move(window))
{
    if (m_window)
        m_window->SetValuePart(this);
}

CNBSpinEditBase::~CNBSpinEditBase()
{
    if (m_window)
        m_window->SetValuePart(nullptr);
}

void CNBSpinEditBase::SetText(std::u16string_view text)
{
    if (m_window)
        m_window->SetText(text);
    else
        m_text = text;
}

std::u16string CNBSpinEditBase::GetText() const
{
    return m_window ? m_window->GetText() : m_text;
}

void CNBSpinEditBase::Show(const CQNRect& rect, CQNView* hostView)
{
    if (!m_window)
        return;
    CQNRect normal = rect;
    normal.Normalize();
    m_window->Show(normal, hostView);
}

void CNBSpinEditBase::Hide()
{
    if (m_window)
        m_window->Hide();
}

void CNBSpinEditBase::SetPosition(const CQNRect& rect)
{
    if (!m_window)
        return;
    CQNRect normal = rect;
    normal.Normalize();
    m_window->SetPosition(normal);
}

void CNBSpinEditBase::ClickAt(int x, int y)
{
    if (m_window)
        m_window->ClickAt(x, y);
}

void CNBSpinEditBase::SetSel(int start, int end)
{
    if (m_window)
        m_window->SetSel(start, end);
}

void CNBSpinEditBase::SetFont(const CTMFont& font)
{
    if (m_window)
        m_window->SetFont(font);
}

void CNBSpinEditBase::Commit()
{
    ParseText();
    UpdateText();
}

void CNBSpinEditBase::Refresh()
{
    UpdateText();
}
