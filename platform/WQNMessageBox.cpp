/*
 * Turns the framework's text, caption and style bits into a QMessageBox over the main window and
 * maps the pressed button back to a framework answer. InstallMessageBoxPresenter hands
 * ShowQtMessageBox to the framework, which from then on calls it. The box is built in full before
 * it goes to the runner, if one is set, or to exec(), so a runner sees what a user would see.
 */
#include "platform/WQNMessageBox.h"

#include "framework/QNMessageBox.h"
#include "platform/QNQtText.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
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
    // Reached when the active window is no main window, such as a dialog, or when the application
    // has no active window; the first main window found is then taken.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<QMainWindow*>(w))
            return main;
    }
    return nullptr;
}

// The box sizes itself to its text; a short text would leave the title cut to a few letters
// beside the desktop's buttons. A spacer across the box keeps room for the whole title.
void KeepTitleInView(QMessageBox& box)
{
    auto* layout = qobject_cast<QGridLayout*>(box.layout());
    if (!layout || box.windowTitle().isEmpty())
        return;
    constexpr int kTitleBarRoom = 120; // the window's icon and close button, and margins
    const QFontMetrics metrics(QApplication::font("QMdiSubWindowTitleBar"));
    // A quarter more than the measured title plus the fixed room: a title of 200 pixels asks for
    // 250 + 120 = 370.
    const int width = metrics.horizontalAdvance(box.windowTitle()) * 5 / 4 + kTitleBarRoom;
    // Goes into a new row of height 0 across all columns, so it widens the box without adding
    // height. The layout takes ownership of the item.
    layout->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), layout->rowCount(), 0, 1,
                    layout->columnCount());
}

} // namespace

QNMessageBoxRunner SetMessageBoxRunner(QNMessageBoxRunner runner)
{
    // The move leaves the stored function in an unspecified state, so the assignment must follow
    // at once.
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
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowCloseButtonHint);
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
    // After the icon: setting one lays the box out anew.
    KeepTitleInView(box);
    QMessageBox::StandardButton pressed;
    if (Runner())
        pressed = Runner()(box);
    else
        pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    switch (pressed) {
    case QMessageBox::Ok: return QN_ANSWER_OK;
    case QMessageBox::Yes: return QN_ANSWER_YES;
    case QMessageBox::No: return QN_ANSWER_NO;
    // Cancel has no case of its own and ends here, with the same answer as a missing main window.
    default: return QN_ANSWER_OTHER;
    }
}

void InstallMessageBoxPresenter() { SetMessageBoxPresenter(&ShowQtMessageBox); }
