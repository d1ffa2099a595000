#pragma once
// What the edit windows share: finding the window they live in while an edit is open (the
// client window of the host view) and between edits (the application's main window), and a
// Qt control that tells its owner of every key press before it handles the key itself, of
// the focus it gains and of the focus it loses.

#include "graphics/TMFont.h"
#include "kernel/QNGeometry.h"
#include "platform/QNQtText.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRect>
#include <QString>

#include <algorithm>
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
// Moves the widget into another parent window (or to the top level), keeping it hidden.
void NBReparent(QWidget* widget, QWidget* parent);

// The virtual-key code of a Qt key; 0 for keys without one.
int NBVirtualKeyOf(int qtKey);

// Whether a key belongs to the text being edited: keys without Ctrl or Alt (typing, arrows,
// Home, End, Backspace, Delete, Shift+Insert), Ctrl with an arrow, Backspace, Delete or Insert,
// and Ctrl+A/C/X/V/Z. Any other Ctrl or Alt key is the program's and never edits the text.
bool NBIsEditorKey(const QKeyEvent& event);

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
    bool event(QEvent* event) override
    {
        // Qt's line edit claims keys such as Ctrl+U and Ctrl+K before the program's shortcuts
        // see them; those stay the program's.
        if (event->type() == QEvent::ShortcutOverride && !NBIsEditorKey(*static_cast<QKeyEvent*>(event))) {
            event->ignore();
            return false;
        }
        return QtControl::event(event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        QPointer<QObject> alive(this);
        if (m_owner)
            if (const int key = NBVirtualKeyOf(event->key()))
                m_owner->OnWindowKey(key);
        if (!alive)
            return;
        if (NBIsEditorKey(*event))
            QtControl::keyPressEvent(event);
        else
            event->ignore();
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


// The Qt control of an edit window and what the windows do alike with it: shown over a cell
// inside the host view's window with the focus, parked under the main window between edits,
// moved, and given a font. A window adjusts the control's rectangle over the cell
// (ControlRect) and, when it has more controls than one, the moves and the enabling.
//
// Ownership: this object owns the control (which Qt may also delete with a parent window: the
// QPointer notices).
template <class Implement, class QtControl>
class TNBControlWindow : public Implement, public INBWindowEvents {
public:
    ~TNBControlWindow() override
    {
        if (m_wnd) {
            m_wnd->SetOwner(nullptr); // its focus loss on deletion reaches nobody
            delete m_wnd.data();
        }
    }

    void Show(const CQNRect& rect, CQNView* hostView) override
    {
        if (!m_wnd)
            return;
        if (hostView)
            m_view = hostView;
        if (QWidget* parent = NBWindowOfView(m_view))
            MoveInto(parent);
        this->SetPosition(rect);
        m_wnd->show();
        EnableForEdit();
        m_wnd->setFocus(Qt::OtherFocusReason);
    }
    void Hide() override
    {
        if (!m_wnd)
            return;
        NBReparent(m_wnd, NBMainWindow());
        if (m_wnd)
            m_wnd->hide();
    }
    void SetPosition(const CQNRect& rect) override
    {
        if (!m_wnd)
            return;
        m_wnd->setGeometry(ControlRect(rect));
        m_wnd->show();
    }
    void SetFont(const CTMFont& font) override
    {
        if (m_wnd)
            m_wnd->setFont(NBToQFont(font, m_wnd));
    }

    QtControl* GetWidget() const { return m_wnd; }

    // Every key goes to the value part before the control handles it.
    void OnWindowKey(int key) override
    {
        if (auto* part = this->GetValuePart())
            part->OnKey(key);
    }

protected:
    // The focus gained and lost, for value parts that hear both.
    void ReportFocus(bool gained)
    {
        auto* part = this->GetValuePart();
        if (!part)
            return;
        if (gained)
            part->OnSetFocus();
        else
            part->OnKillFocus();
    }
    // The control's rectangle over the cell; the cell's own by default.
    virtual QRect ControlRect(const CQNRect& rect) const
    {
        return NBToQRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    }
    // Into the window of the view an edit opens in.
    virtual void MoveInto(QWidget* parent) { NBReparent(m_wnd, parent); }
    // Ready for typing while shown.
    virtual void EnableForEdit() { m_wnd->setEnabled(true); }
    // Remembers the host and its view; the window the control is made in (the view's, else
    // the main window).
    QWidget* AttachHost(CQNSubstrateInplaceEdit* host)
    {
        m_host = host;
        m_view = NBViewOfHost(host);
        QWidget* parent = NBWindowOfView(m_view);
        return parent ? parent : NBMainWindow();
    }

    QPointer<CNBReportingControl<QtControl>> m_wnd;
    CQNSubstrateInplaceEdit* m_host = nullptr; // not owned
    CQNView* m_view = nullptr;                 // the view whose window is the parent; not owned
};

// A single-line text window: a QLineEdit with the text and the caret.
template <class Implement>
class TNBLineEditWindow : public TNBControlWindow<Implement, QLineEdit> {
public:
    void SetText(std::u16string_view text) override
    {
        if (this->m_wnd)
            this->m_wnd->setText(FromU16(text));
    }
    std::u16string GetText() const override
    {
        return this->m_wnd ? ToU16(this->m_wnd->text()) : std::u16string();
    }
    void ClickAt(int x, int y) override { NBClickAt(this->m_wnd, x, y); }
    void SetSel(int start, int end) override
    {
        QLineEdit* edit = this->m_wnd;
        if (!edit)
            return;
        const int length = int(edit->text().size());
        if (start < 0) {
            edit->deselect();
            return;
        }
        start = std::min(start, length);
        end = end < 0 ? length : std::min(end, length);
        edit->setSelection(start, end - start); // the caret ends at end, which keeps it in view
    }
};
