#include "controls/edit/NBDateTimeCtrl.h"

#include "kernel/QNDateTime.h"

CNBDateTimeCtrl::CNBDateTimeCtrl() = default;

CNBDateTimeCtrl::~CNBDateTimeCtrl()
{
    if (m_wnd) {
        m_wnd->SetOwner(nullptr);
        delete m_wnd.data();
    }
}

bool CNBDateTimeCtrl::CreateInHost(CQNSubstrateInplaceEdit* host, bool bordered)
{
    if (m_wnd)
        return false;
    m_host = host;
    m_view = NBViewOfHost(host);
    QWidget* parent = NBWindowOfView(m_view);
    m_wnd = new CNBReportingControl<QDateEdit>(this, parent ? parent : NBMainWindow());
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

void CNBDateTimeCtrl::Show(const CQNRect& rect, CQNView* hostView)
{
    if (!m_wnd)
        return;
    if (hostView)
        m_view = hostView;
    if (QWidget* parent = NBWindowOfView(m_view))
        NBReparent(m_wnd, parent);
    SetPosition(rect);
    m_wnd->show();
    m_wnd->setEnabled(true);
    m_wnd->setFocus(Qt::OtherFocusReason);
}

void CNBDateTimeCtrl::Hide()
{
    if (!m_wnd)
        return;
    NBReparent(m_wnd, NBMainWindow());
    if (m_wnd)
        m_wnd->hide();
}

void CNBDateTimeCtrl::SetPosition(const CQNRect& rect)
{
    if (!m_wnd)
        return;
    // One pixel higher and two taller than the cell, so the frame sits on the grid lines.
    m_wnd->setGeometry(NBToQRect(rect.left, rect.top - 1, rect.right - rect.left, rect.bottom - rect.top + 2));
    m_wnd->show();
}

void CNBDateTimeCtrl::SetFont(const CTMFont& font)
{
    if (m_wnd)
        m_wnd->setFont(NBToQFont(font, m_wnd));
}

void CNBDateTimeCtrl::OnWindowKey(int key)
{
    if (CNBDateTimeBase* part = GetValuePart())
        part->OnKey(key);
}

void CNBDateTimeCtrl::OnWindowFocus(bool gained)
{
    if (gained)
        if (CNBDateTimeBase* part = GetValuePart())
            part->OnSetFocus();
}
