/*
 * Makes the line edit once, hidden, and passes focus gained and lost on to the value part.
 */
#include "controls/edit/NBEdit.h"

CNBEdit::CNBEdit() = default;

CNBEdit::~CNBEdit() = default;

bool CNBEdit::CreateInHost(CQNSubstrateInplaceEdit* host, bool bordered, bool readOnly)
{
    // A control Qt has deleted reads as null and can be made again.
    if (m_wnd)
        return false;
    m_wnd = new CNBReportingControl<QLineEdit>(this, AttachHost(host));
    m_wnd->setFrame(bordered);
    m_wnd->setReadOnly(readOnly);
    m_wnd->setGeometry(NBToQRect(5, 5, 5, 5));
    m_wnd->hide();
    return true;
}

void CNBEdit::OnWindowFocus(bool gained) { ReportFocus(gained); }
