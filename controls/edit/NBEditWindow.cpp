/*
 * Finds the windows an edit control lives in, converts rectangles and fonts to Qt's, and decides
 * which keys edit text. A host leads to its view and that to a client window; the main window
 * serves between edits. A null host or view gives null, so the lookups can be chained.
 */
#include "controls/edit/NBEditWindow.h"

#include "framework/QNSubstrateInplaceEdit.h"
#include "framework/QNView.h"
#include "platform/TMFontCache.h"
#include "platform/WQNView.h"

#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QWidget>

#include <cmath>

CQNView* NBViewOfHost(CQNSubstrateInplaceEdit* host) { return host ? host->GetEditView() : nullptr; }

QWidget* NBWindowOfView(CQNView* view)
{
    if (!view)
        return nullptr;
    // The view may be the platform view itself; otherwise its view service is tried.
    auto* platformView = dynamic_cast<CWQNView*>(view);
    if (!platformView)
        platformView = dynamic_cast<CWQNView*>(view->GetViewService());
    return platformView ? platformView->GetClientWnd() : nullptr;
}

QWidget* NBMainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<QMainWindow*>(w))
            return main;
    return nullptr;
}

QRect NBToQRect(double left, double top, double width, double height)
{
    // Position and size are rounded separately: left 10.4 and width 20.4 give 10 and 20, a right
    // edge at 30, though 30.8 would round to 31.
    return QRect(int(std::lround(left)), int(std::lround(top)), int(std::lround(width)), int(std::lround(height)));
}

QFont NBToQFont(const CTMFont& font, const QWidget* widget)
{
    return TMResolveFont(font, widget ? widget->logicalDpiY() : 96.0);
}

void NBClickAt(QWidget* widget, int x, int y)
{
    if (!widget)
        return;
    const QPointF local(x, y);
    const QPointF global = widget->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    // No button is held any more once the release is sent, unlike in the press.
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

void NBReparent(QWidget* widget, QWidget* parent)
{
    // With the parent already right, a shown widget stays shown, so Hide still hides it itself.
    if (widget && widget->parentWidget() != parent)
        widget->setParent(parent); // hides it
}

int NBVirtualKeyOf(int qtKey) { return WQNVirtualKeyOf(qtKey); }

bool NBIsEditorKey(const QKeyEvent& event)
{
    // Shift is left out, so Shift+Insert passes as a plain key.
    const Qt::KeyboardModifiers held = event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool shift = event.modifiers() & Qt::ShiftModifier;
    if (!held)
        return true;
    switch (event.key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: // Alt+Down opens a list
        return true;
    default:
        break;
    }
    if (held != Qt::ControlModifier)
        return false;
    switch (event.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Insert:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Z:
        return true;
    case Qt::Key_A:
    case Qt::Key_C:
    case Qt::Key_X:
    case Qt::Key_V:
        // Ctrl+Shift+V goes to the program, while Ctrl+Shift+Z above stays with the text.
        return !shift;
    default:
        return false;
    }
}
