#include "platform/WQNMessageBox.h"

#include "framework/QNMessageBox.h"
#include "platform/QNQtText.h"

#include <QApplication>
#include <QMainWindow>

namespace {

QNMessageBoxRunner& Runner()
{
    static QNMessageBoxRunner runner;
    return runner;
}

QWidget* FindMainWindow()
{
    if (QWidget* active = QApplication::activeWindow()) {
        if (auto* main = qobject_cast<QMainWindow*>(active->window()))
            return main;
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<QMainWindow*>(w))
            return main;
    }
    return nullptr;
}

} // namespace

QNMessageBoxRunner SetMessageBoxRunner(QNMessageBoxRunner runner)
{
    QNMessageBoxRunner previous = std::move(Runner());
    Runner() = std::move(runner);
    return previous;
}

int ShowQtMessageBox(const std::u16string& text, const std::u16string& caption, std::uint32_t style)
{
    QWidget* main = FindMainWindow();
    if (!main)
        return QN_ANSWER_OTHER;
    const QNMessageBoxStyle decoded = DecodeMessageBoxStyle(style);
    QMessageBox box(main);
    box.setText(FromU16(text));
    box.setWindowTitle(FromU16(caption));
    switch (decoded.buttons) {
    case QN_MB_BUTTONS_OKCANCEL: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case QN_MB_BUTTONS_YESNO: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
    }
    switch (decoded.icon) {
    case QN_MB_ICON_INFORMATION: box.setIcon(QMessageBox::Information); break;
    case QN_MB_ICON_QUESTION: box.setIcon(QMessageBox::Question); break;
    case QN_MB_ICON_WARNING: box.setIcon(QMessageBox::Warning); break;
    case QN_MB_ICON_ERROR: box.setIcon(QMessageBox::Critical); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    QMessageBox::StandardButton pressed;
    if (Runner())
        pressed = Runner()(box);
    else
        pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    switch (pressed) {
    case QMessageBox::Ok: return QN_ANSWER_OK;
    case QMessageBox::Yes: return QN_ANSWER_YES;
    case QMessageBox::No: return QN_ANSWER_NO;
    default: return QN_ANSWER_OTHER;
    }
}

void InstallMessageBoxPresenter() { SetMessageBoxPresenter(&ShowQtMessageBox); }
