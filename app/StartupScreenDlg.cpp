/*
 * Shows a frameless start-up dialog and turns a click or a key into one Choice. A click goes
 * through Choose; Enter goes through keyPressEvent to accept, which reads the choice from the
 * focused button, and hovering moves that focus. Each route ends in done with the choice as result
 * code, so the caller can read GetChoice once the modal run is over.
 */
#include "app/StartupScreenDlg.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>

namespace {
const QColor kTextColour(117, 140, 182);
} // namespace

void CQNBitmapButton::enterEvent(QEnterEvent* event)
{
    if (!hasFocus() && isEnabled())
        setFocus(Qt::MouseFocusReason);
    QPushButton::enterEvent(event);
}

CStartupScreenDlg::CStartupScreenDlg(bool lastDocumentAvailable, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName("StartupScreen");
    setFixedSize(430, 301);
    setStyleSheet(QStringLiteral("QPushButton { color: rgb(117,140,182); background: white; border: 1px solid "
                                 "rgb(117,140,182); border-radius: 4px; padding: 6px; text-align: left; }"
                                 "QPushButton:focus { background: rgb(226,233,245); }"
                                 "QPushButton:disabled { color: #bbb; border-color: #ddd; }"
                                 "QCheckBox { color: rgb(117,140,182); }"));
    auto makeButton = [this](const QString& text, const char* name, int y, Choice choice) {
        auto* button = new CQNBitmapButton(text, this);
        button->setObjectName(name);
        // QDialog would otherwise let these buttons become its default button and answer Enter
        // itself.
        button->setAutoDefault(false);
        button->setGeometry(35, y, 240, 40);
        // The choice is captured by value, since makeButton has returned long before a click.
        connect(button, &QPushButton::clicked, this, [this, choice] { Choose(choice); });
        return button;
    };
    m_new = makeButton(QStringLiteral("Create a new workspace"), "New", 59, kNew);
    m_open = makeButton(QStringLiteral("Open a workspace..."), "Open", 119, kOpen);
    m_last = makeButton(QStringLiteral("Open the last workspace"), "Last", 182, kLastDocument);
    // Disabled, the button takes neither clicks nor the focus that enterEvent hands out.
    m_last->setEnabled(lastDocumentAvailable);
    m_show = new QCheckBox(QStringLiteral("Show at next startup"), this);
    m_show->setGeometry(35, 260, 240, 24);
    m_show->setChecked(true);
    m_new->setFocus();
}

void CStartupScreenDlg::Choose(Choice choice)
{
    m_choice = choice;
    m_showNextTime = m_show->isChecked();
    // Calls done directly, because accept would work the choice out again from the focus.
    done(choice);
}

void CStartupScreenDlg::accept()
{
    QWidget* focus = focusWidget();
    m_choice = focus == m_new ? kNew : focus == m_open ? kOpen : focus == m_last ? kLastDocument : kNone;
    done(m_choice);
}

void CStartupScreenDlg::reject()
{
    m_choice = kNone;
    m_showNextTime = m_show->isChecked();
    done(kNone);
}

void CStartupScreenDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    QLinearGradient band(0, 0, width(), 0);
    band.setColorAt(0, QColor(226, 233, 245));
    band.setColorAt(1, Qt::white);
    painter.fillRect(QRect(0, 0, width(), 44), band);
    painter.setPen(kTextColour);
    QFont font = painter.font();
    font.setPixelSize(20);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(35, 8, 380, 30), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Vantrel Project"));
    painter.setPen(QPen(kTextColour, 1));
    // The outline is one pixel wide and drawRect reaches one pixel past the given size, so the 430
    // by 301 rectangle shrinks by one to keep its right and bottom edges visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CStartupScreenDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter acts on the focused button, whatever it is (no button is the default).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    // Escape reaches reject through the base class.
    QDialog::keyPressEvent(event);
}
