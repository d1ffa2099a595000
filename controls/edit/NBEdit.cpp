#include "controls/edit/NBEdit.h"

#include <algorithm>

CNBEdit::CNBEdit() = default;

CNBEdit::~CNBEdit()
{
    if (m_wnd) {
        m_wnd->SetOwner(nullptr); // its focus loss on deletion reaches nobody
        delete m_wnd.data();
    }
}

bool CNBEdit::CreateInHost(CQNSubstrateInplaceEdit* host, bool bordered, bool readOnly)
{
    if (m_wnd)
        return false;
    m_host = host;
    m_view = NBViewOfHost(host);
    QWidget* parent = NBWindowOfView(m_view);
    m_wnd = new CNBReportingControl<QLineEdit>(this, parent ? parent : NBMainWindow());
    m_wnd->setFrame(bordered);
    m_wnd->setReadOnly(readOnly);
    m_wnd->setGeometry(NBToQRect(5, 5, 5, 5));
    m_wnd->hide();
    return true;
}

void CNBEdit::SetText(std::u16string_view text)
{
    if (m_wnd)
        m_wnd->setText(NBToQString(text));
}

std::u16string CNBEdit::GetText() const { return m_wnd ? NBFromQString(m_wnd->text()) : std::u16string(); }

void CNBEdit::Show(const CQNRect& rect, CQNView* hostView)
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

void CNBEdit::Hide()
{
    if (!m_wnd)
        return;
    NBReparent(m_wnd, NBMainWindow());
    if (m_wnd)
        m_wnd->hide();
}

void CNBEdit::SetPosition(const CQNRect& rect)
{
    if (!m_wnd)
        return;
    m_wnd->setGeometry(NBToQRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top));
    m_wnd->show();
}

void CNBEdit::ClickAt(int x, int y) { NBClickAt(m_wnd, x, y); }

void CNBEdit::SetSel(int start, int end)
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
    m_wnd->setSelection(start, end - start); // the caret ends at end, which keeps it in view
}

void CNBEdit::SetFont(const CTMFont& font)
{
    if (m_wnd)
        m_wnd->setFont(NBToQFont(font, m_wnd));
}

void CNBEdit::OnWindowKey(int key)
{
    if (CNBEditBase* part = GetValuePart())
        part->OnKey(key);
}

void CNBEdit::OnWindowFocus(bool gained)
{
    CNBEditBase* part = GetValuePart();
    if (!part)
        return;
    if (gained)
        part->OnSetFocus();
    else
        part->OnKillFocus();
}
