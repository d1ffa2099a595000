/*
 * Keeps the edited and saving flags for panes that store on leaving a field or on Enter, and
 * leaves the storing itself to the derived SaveData.
 */
#include "dialogs/panes/GTPaneView.h"

#include <QEvent>
#include <QKeyEvent>

CGTPaneView::CGTPaneView(QWidget* parent) : QWidget(parent) {}

// Only the outermost scope sets the flag, and only that one resets it, so a refused inner scope
// cannot end the outer save early.
CGTPaneView::CSaveScope::CSaveScope(CGTPaneView& view) : m_view(view), m_entered(!view.m_saving)
{
    if (m_entered) {
        view.m_saving = true;
        view.m_edited = false;
    }
}

CGTPaneView::CSaveScope::~CSaveScope()
{
    if (m_entered)
        m_view.m_saving = false;
}

void CGTPaneView::SavePendingEdits()
{
    if (m_edited && !m_saving)
        SaveData();
}

void CGTPaneView::StoreOnLeave(QWidget& field)
{
    field.installEventFilter(this);
}

bool CGTPaneView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut)
        SavePendingEdits();
    return QWidget::eventFilter(watched, event);
}

void CGTPaneView::keyPressEvent(QKeyEvent* event)
{
    // The pane's OK: a field that does not take Enter itself hands it on to here.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        SaveData();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
