#include "controls/edit/NBDateTimeCtrl.h"

#include "kernel/QNDateTime.h"

CNBDateTimeCtrl::CNBDateTimeCtrl() = default;

CNBDateTimeCtrl::~CNBDateTimeCtrl() = default;

bool CNBDateTimeCtrl::CreateInHost(CQNSubstrateInplaceEdit* host, bool bordered)
{
    if (m_wnd)
        return false;
    m_wnd = new CNBReportingControl<QDateEdit>(this, AttachHost(host));
    m_wnd->setFrame(bordered);
    m_wnd->setCalendarPopup(true);
    m_wnd->setGeometry(NBToQRect(5, 5, 5, 5));
    m_wnd->hide();
    return true;
}

void CNBDateTimeCtrl::SetTime(double dayNumber)
{
    CQNDateTime d;
    if (!m_wnd || !d.SetDayNumber(dayNumber))
        return;
    const QDate date(d.year, d.month, d.day);
    if (date.isValid())
        m_wnd->setDate(date);
}

double CNBDateTimeCtrl::GetTime() const
{
    if (!m_wnd)
        return 0.0;
    const QDate date = m_wnd->date();
    CQNDateTime d;
    d.year = date.year();
    d.month = date.month();
    d.day = date.day();
    return d.GetDayNumber();
}

QRect CNBDateTimeCtrl::ControlRect(const CQNRect& rect) const
{
    return NBToQRect(rect.left, rect.top - 1, rect.right - rect.left, rect.bottom - rect.top + 2);
}

void CNBDateTimeCtrl::OnWindowFocus(bool gained)
{
    if (gained)
        if (CNBDateTimeBase* part = GetValuePart())
            part->OnSetFocus();
}
