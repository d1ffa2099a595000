#include "controls/edit/NBSpinEdit.h"

#include "controls/edit/NBSpinBut.h"

#include <algorithm>

CNBSpinEdit::CNBSpinEdit() = default;

CNBSpinEdit::~CNBSpinEdit()
{
    DetachWindow();
    if (m_spin) {
        m_spin->SetTarget(nullptr);
        if (m_ownsSpin)
            delete m_spin.data();
    }
    if (m_wnd)
        delete m_wnd.data();
}

void CNBSpinEdit::DetachWindow()
{
    if (m_wnd)
        m_wnd->SetOwner(nullptr);
}

bool CNBSpinEdit::CreateIn(QWidget* parent, int controlId, bool bordered, bool withSpin, bool readOnly)
{
    if (m_wnd)
        return false;
    m_controlId = controlId;
    m_wnd = new CNBReportingControl<QLineEdit>(this, parent);
    m_wnd->setFrame(bordered);
    m_wnd->setReadOnly(readOnly);
    m_wnd->setGeometry(NBToQRect(5, 5, 5, 5));
    m_wnd->hide();
    if (withSpin) {
        m_spin = new CNBSpinBut(parent);
        m_ownsSpin = true;
        m_spin->SetTarget(this);
        m_spin->setGeometry(m_wnd->geometry());
        m_spin->hide();
    }
    return true;
}

bool CNBSpinEdit::CreateInHost(CQNSubstrateInplaceEdit* host, bool bordered, bool withSpin, bool readOnly)
{
    m_host = host;
    m_view = NBViewOfHost(host);
    QWidget* parent = NBWindowOfView(m_view);
    return CreateIn(parent ? parent : NBMainWindow(), kNBEditControlId, bordered, withSpin, readOnly);
}

void CNBSpinEdit::SetBuddy(CNBSpinBut* button)
{
    if (m_spin && m_spin != button) {
        m_spin->SetTarget(nullptr);
        if (m_ownsSpin)
            delete m_spin.data();
    }
    m_spin = button;
    m_ownsSpin = false;
    if (button) {
        button->SetTarget(this);
        if (m_wnd)
            button->setEnabled(m_wnd->isEnabled());
    }
}

CNBSpinBut* CNBSpinEdit::GetSpinButton() const { return m_spin; }

void CNBSpinEdit::ForgetSpinButton()
{
    m_spin = nullptr;
    m_ownsSpin = false;
}

void CNBSpinEdit::SetText(std::u16string_view text)
{
    if (m_wnd)
        m_wnd->setText(NBToQString(text));
}

std::u16string CNBSpinEdit::GetText() const { return m_wnd ? NBFromQString(m_wnd->text()) : std::u16string(); }

void CNBSpinEdit::Show(const CQNRect& rect, CQNView* hostView)
{
    if (!m_wnd)
        return;
    if (hostView)
        m_view = hostView;
    if (QWidget* parent = NBWindowOfView(m_view)) {
        NBReparent(m_wnd, parent);
        if (m_ownsSpin)
            NBReparent(m_spin, parent);
    }
    SetPosition(rect);
    Enable(true);
    m_wnd->setFocus(Qt::OtherFocusReason);
}

void CNBSpinEdit::Hide()
{
    QWidget* main = NBMainWindow();
    if (m_wnd) {
        NBReparent(m_wnd, main);
        if (m_wnd)
            m_wnd->hide();
    }
    if (m_spin && m_ownsSpin) {
        NBReparent(m_spin, main);
        m_spin->hide();
    }
}

void CNBSpinEdit::SetPosition(const CQNRect& rect)
{
    if (!m_wnd)
        return;
    const double width = rect.right - rect.left;
    const double height = rect.bottom - rect.top;
    if (m_spin && m_ownsSpin) {
        // The button's strip reaches one pixel higher than the text, as tall as the cell.
        m_spin->setGeometry(NBToQRect(rect.right - kSpinWidth, rect.top - 1, kSpinWidth, height + 1));
        m_spin->show();
        m_spin->raise();
        m_wnd->setGeometry(NBToQRect(rect.left, rect.top, std::max(0.0, width - kSpinWidth), height));
    } else {
        m_wnd->setGeometry(NBToQRect(rect.left, rect.top, width, height));
    }
    m_wnd->show();
}

void CNBSpinEdit::ClickAt(int x, int y) { NBClickAt(m_wnd, x, y); }

void CNBSpinEdit::SetSel(int start, int end)
{
    if (!m_wnd)
        return;
    const int length = int(m_wnd->text().size());
    if (start < 0) {
        m_wnd->deselect();
        return;
    }
    start = std::min(start, length);
    end = end < 0 ? length : std::min(end, length);
    m_wnd->setSelection(start, end - start);
}

void CNBSpinEdit::SetFont(const CTMFont& font)
{
    if (m_wnd)
        m_wnd->setFont(NBToQFont(font, m_wnd));
}

void CNBSpinEdit::Step(bool up)
{
    if (CNBSpinEditBase* part = GetValuePart())
        part->Step(up);
}

void CNBSpinEdit::Enable(bool enable)
{
    if (m_wnd)
        m_wnd->setEnabled(enable);
    if (m_spin)
        m_spin->setEnabled(enable);
}

void CNBSpinEdit::OnWindowKey(int key)
{
    QPointer<QLineEdit> alive(m_wnd.data());
    if (CNBSpinEditBase* part = GetValuePart())
        part->OnKey(key);
    if (!alive)
        return;
    if (key == 38)
        Step(true);
    else if (key == 40)
        Step(false);
}

void CNBSpinEdit::OnWindowFocus(bool gained)
{
    CNBSpinEditBase* part = GetValuePart();
    if (!part)
        return;
    if (gained)
        part->Refresh();
    else
        part->Commit();
}
