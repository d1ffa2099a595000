/*
 * Joins a line edit, an optional spin button and a value part into one control. Keys, button steps
 * and focus changes go to the value part, which does the parsing and stepping. Only a button made
 * here is placed, hidden and moved with the edit; a buddy shares just the enabled state.
 */
#include "controls/edit/NBSpinEdit.h"

#include "controls/edit/NBSpinBut.h"

#include <algorithm>

CNBSpinEdit::CNBSpinEdit() = default;

// The button holds a plain pointer to this edit, so it is cleared before the edit goes. A buddy
// lives on without a target.
CNBSpinEdit::~CNBSpinEdit()
{
    DetachWindow();
    if (m_spin) {
        m_spin->SetTarget(nullptr);
        if (m_ownsSpin)
            delete m_spin.data();
    }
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
        // Made under the edit's own parent, so one cell rectangle serves to place both.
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
    return CreateIn(AttachHost(host), kNBEditControlId, bordered, withSpin, readOnly);
}

void CNBSpinEdit::SetBuddy(CNBSpinBut* button)
{
    // With its target cleared first, the old button's destructor does not call back into this
    // edit. A null button just ends the pairing.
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

void CNBSpinEdit::MoveInto(QWidget* parent)
{
    NBReparent(m_wnd, parent);
    if (m_ownsSpin)
        NBReparent(m_spin, parent);
}

void CNBSpinEdit::Hide()
{
    TNBLineEditWindow::Hide();
    if (m_spin && m_ownsSpin) {
        // A Qt parent deletes its children; under the main window the button no longer depends on
        // the host's window.
        NBReparent(m_spin, NBMainWindow());
        m_spin->hide();
    }
}

void CNBSpinEdit::SetPosition(const CQNRect& rect)
{
    if (!m_wnd)
        return;
    if (m_spin && m_ownsSpin) {
        // The button's strip reaches one pixel higher than the text, as tall as the cell.
        const double height = rect.bottom - rect.top;
        // For a cell from x 0 to 100 and y 20 to 40 the strip starts at (85, 19), 15 wide and 21
        // high, so both end at y = 40.
        m_spin->setGeometry(NBToQRect(rect.right - kSpinWidth, rect.top - 1, kSpinWidth, height + 1));
        m_spin->show();
        m_spin->raise();
    }
    TNBLineEditWindow::SetPosition(rect);
}

QRect CNBSpinEdit::ControlRect(const CQNRect& rect) const
{
    if (!m_spin || !m_ownsSpin)
        return TNBLineEditWindow::ControlRect(rect);
    const double width = rect.right - rect.left;
    // A cell narrower than the strip gives the text a width of 0, not a negative one.
    return NBToQRect(rect.left, rect.top, std::max(0.0, width - kSpinWidth), rect.bottom - rect.top);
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
    // The value part's key handling may end the edit and destroy the window, and this object with
    // it. The local pointer can still be tested then, where a member could not.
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

// Losing the focus may end an in-place edit through Commit, so nothing is touched after that call.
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
