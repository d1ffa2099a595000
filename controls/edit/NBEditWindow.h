#pragma once
// What the edit windows share: finding the window they live in while an edit is open (the
// client window of the host view) and between edits (the application's main window), and a
// Qt control that tells its owner of every key press before it handles the key itself, of
// the focus it gains and of the focus it loses.

#include "graphics/TMFont.h"
#include "kernel/QNGeometry.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QRect>
#include <QString>

#include <string>
#include <string_view>

class CQNSubstrateInplaceEdit;
class CQNView;
class QWidget;

// The edit windows' control id, as dialogs and hosts know them.
inline constexpr int kNBEditControlId = 1234;

// The framework view of an in-place edit host; null for a host that is no view.
CQNView* NBViewOfHost(CQNSubstrateInplaceEdit* host);
// The client window of the platform view that shows the view; null without one.
QWidget* NBWindowOfView(CQNView* view);
// Where windows are parked between edits: the application's main window, or none.
QWidget* NBMainWindow();
// Window rectangle of a view rectangle in client pixels (rounded to whole pixels).
QRect NBToQRect(double left, double top, double width, double height);
QFont NBToQFont(const CTMFont& font, const QWidget* widget);
// A left press and release at the window point.
void NBClickAt(QWidget* widget, int x, int y);
inline QString NBToQString(std::u16string_view text) { return QString::fromUtf16(text.data(), qsizetype(text.size())); }
inline std::u16string NBFromQString(const QString& text) { return text.toStdU16String(); }
// Moves the widget into another parent window (or to the top level), keeping it hidden.
void NBReparent(QWidget* widget, QWidget* parent);

// The virtual-key code of a Qt key; 0 for keys without one.
int NBVirtualKeyOf(int qtKey);

// What a control reports to the window object that owns it.
class INBWindowEvents {
public:
    virtual ~INBWindowEvents() = default;
    // key: the virtual-key code (Enter 13, Escape 27, arrows 37-40 ...).
    virtual void OnWindowKey(int key) = 0;
    virtual void OnWindowFocus(bool gained) = 0;
};

// A Qt control that reports to its owner first. The owner may be cleared (while the owner
// goes away) and the report may end the edit and hide this very control, so nothing of the
// control is touched after a report unless it is still alive.
template <class QtControl>
class CNBReportingControl : public QtControl {
public:
    explicit CNBReportingControl(INBWindowEvents* owner, QWidget* parent = nullptr)
        : QtControl(parent), m_owner(owner)
    {
    }
    void SetOwner(INBWindowEvents* owner) { m_owner = owner; }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        QPointer<QObject> alive(this);
        if (m_owner)
            if (const int key = NBVirtualKeyOf(event->key()))
                m_owner->OnWindowKey(key);
        if (alive)
            QtControl::keyPressEvent(event);
    }
    void focusInEvent(QFocusEvent* event) override
    {
        QtControl::focusInEvent(event);
        if (m_owner && event->reason() != Qt::PopupFocusReason)
            m_owner->OnWindowFocus(true);
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QtControl::focusOutEvent(event);
        // A popup (the combo's list, a context menu) keeps the edit going.
        if (m_owner && event->reason() != Qt::PopupFocusReason)
            m_owner->OnWindowFocus(false);
    }

private:
    INBWindowEvents* m_owner; // not owned; the owner deletes this control
};

