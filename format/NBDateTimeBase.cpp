#include "format/NBDateTimeBase.h"

#include "kernel/QNDateTime.h"

bool NBDateOnly(double dayNumber, double& date)
{
    CQNDateTime split;
    if (!split.SetDayNumber(dayNumber))
        return false;
    split.hour = 0;
    split.minute = 0;
    split.second = 0;
    date = split.GetDayNumber();
    return true;
}

CNBDateTimeBase::CNBDateTimeBase(std::unique_ptr<CNBDateTimeImplement> window) : m_window(std::move(window))
{
    if (m_window)
        m_window->SetValuePart(this);
}

CNBDateTimeBase::~CNBDateTimeBase()
{
    if (m_window)
        m_window->SetValuePart(nullptr);
}

void CNBDateTimeBase::SetTime(double dayNumber)
{
    double date = 0.0;
    if (!NBDateOnly(dayNumber, date))
        return;
    if (m_window)
        m_window->SetTime(date);
    else
        m_date = date;
}

double CNBDateTimeBase::GetTime() const
{
    if (!m_window)
        return m_date;
    double date = 0.0;
    return NBDateOnly(m_window->GetTime(), date) ? date : 0.0;
}

void CNBDateTimeBase::Show(const CQNRect& rect, CQNView* hostView)
{
    if (!m_window)
        return;
    CQNRect normal = rect;
    normal.Normalize();
    m_window->Show(normal, hostView);
}

void CNBDateTimeBase::Hide()
{
    if (m_window)
        m_window->Hide();
}

void CNBDateTimeBase::SetPosition(const CQNRect& rect)
{
    if (!m_window)
        return;
    CQNRect normal = rect;
    normal.Normalize();
    m_window->SetPosition(normal);
}

void CNBDateTimeBase::SetFont(const CTMFont& font)
{
    if (m_window)
        m_window->SetFont(font);
}
