#include "format/NBEditBase.h"

CNBEditBase::CNBEditBase(std::unique_ptr<CNBEditImplement> window) : m_window(std::move(window))
{
    if (m_window)
        m_window->SetValuePart(this);
}

CNBEditBase::~CNBEditBase()
{
    if (m_window)
        m_window->SetValuePart(nullptr);
}

void CNBEditBase::SetText(std::u16string_view text)
{
    if (m_window)
        m_window->SetText(text);
    else
        m_text = text;
}

std::u16string CNBEditBase::GetText() const
{
    return m_window ? m_window->GetText() : m_text;
}

void CNBEditBase::Show(const CQNRect& rect, CQNView* hostView)
{
    if (!m_window)
        return;
    CQNRect normal = rect;
    normal.Normalize();
    m_window->Show(normal, hostView);
}

void CNBEditBase::Hide()
{
    if (m_window)
        m_window->Hide();
}

void CNBEditBase::SetPosition(const CQNRect& rect)
{
    if (!m_window)
        return;
    CQNRect normal = rect;
    normal.Normalize();
    m_window->SetPosition(normal);
}

void CNBEditBase::ClickAt(int x, int y)
{
    if (m_window)
        m_window->ClickAt(x, y);
}

void CNBEditBase::SetSel(int start, int end)
{
    if (m_window)
        m_window->SetSel(start, end);
}

void CNBEditBase::SetFont(const CTMFont& font)
{
    if (m_window)
        m_window->SetFont(font);
}
