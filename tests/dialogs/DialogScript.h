#pragma once
// Runs the modal dialogs and message boxes of a test from a script, never from a nested event
// loop: each modal dialog is shown, given the next scripted step (which presses its buttons
// or keys) and must be closed when the step returns. A dialog or box that no step expects
// fails the test at once and is cancelled, so nothing waits for a user.
//
//     DialogScript script;
//     script.Then([&](QDialog& d) { ...; Click(d, "OK"); });
//     EXPECT_EQ(controller.ShowModal(), 1);

#include "framework/QNMessageBox.h"
#include "platform/WQNDialogRunner.h"
#include "platform/WQNMessageBox.h"
#include "tests/support/ScopedHook.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class DialogScript {
public:
    using Step = std::function<void(QDialog&)>;

    DialogScript() = default;
    ~DialogScript()
    {
        EXPECT_TRUE(m_steps.empty()) << m_steps.size() << " scripted dialog(s) never came";
        EXPECT_TRUE(m_answers.empty()) << m_answers.size() << " scripted message box(es) never came";
    }
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    // The next modal dialog runs this step.
    void Then(Step step) { m_steps.push_back(std::move(step)); }
    // The next message box is answered with this button.
    void AnswerBox(QMessageBox::StandardButton answer) { m_answers.push_back(answer); }
    // The texts of the boxes shown so far.
    const std::vector<QString>& Boxes() const { return m_boxes; }

private:
    int Run(QDialog& dialog)
    {
        if (m_steps.empty()) {
            ADD_FAILURE() << "unexpected modal dialog \"" << dialog.windowTitle().toStdString() << "\"";
            dialog.reject();
            return dialog.result();
        }
        const Step step = std::move(m_steps.front());
        m_steps.pop_front();
        dialog.show();
        WaitActive(dialog);
        step(dialog);
        if (dialog.isVisible()) {
            ADD_FAILURE() << "the script left \"" << dialog.windowTitle().toStdString() << "\" open";
            dialog.reject();
        }
        return dialog.result();
    }

    QMessageBox::StandardButton Answer(QMessageBox& box)
    {
        m_boxes.push_back(box.text());
        if (m_answers.empty()) {
            ADD_FAILURE() << "unexpected message box \"" << box.text().toStdString() << "\"";
            return QMessageBox::Cancel;
        }
        const QMessageBox::StandardButton answer = m_answers.front();
        m_answers.pop_front();
        // A box that asks no question offers OK alone: an answer it does not offer is a fault.
        EXPECT_TRUE(box.standardButtons() & answer)
            << "the box \"" << box.text().toStdString() << "\" offers no button " << answer;
        return answer;
    }

    static void WaitActive(QWidget& window)
    {
        window.activateWindow();
        QElapsedTimer timer;
        timer.start();
        while (QApplication::activeWindow() != &window && timer.elapsed() < 2000) {
            QApplication::processEvents();
            QThread::msleep(2);
        }
    }

    QMainWindow m_boxOwner; // message boxes are shown over a main window
    std::deque<Step> m_steps;
    std::deque<QMessageBox::StandardButton> m_answers;
    std::vector<QString> m_boxes;
    // Last, so that the hooks go back before the script's state goes.
    qn::test::ScopedHook<QNMessageBoxPresenter> m_presenter{&SetMessageBoxPresenter, &ShowQtMessageBox};
    qn::test::ScopedHook<QNDialogRunner> m_runner{&SetDialogRunner, [this](QDialog& dialog) { return Run(dialog); }};
    qn::test::ScopedHook<QNMessageBoxRunner> m_boxRunner{&SetMessageBoxRunner,
                                                         [this](QMessageBox& box) { return Answer(box); }};
};

// Key press and release at the widget; an unaccepted key climbs to the window as it would.
inline void PressKey(QWidget& target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(&target, &release);
}

// Replaces the edit's text with keys, as the user types it: focus, select all, delete, type.
inline void TypeText(QLineEdit& edit, const QString& text)
{
    edit.setFocus();
    edit.selectAll();
    PressKey(edit, Qt::Key_Delete);
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&edit, &press);
    }
}

// The dialog's button whose text, without its "&", is text.
inline QAbstractButton* FindButton(QWidget& dialog, const QString& text)
{
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
        if (button->isVisible() && button->text().remove(QLatin1Char('&')) == text)
            return button;
    }
    return nullptr;
}

inline void Click(QWidget& dialog, const QString& text)
{
    QAbstractButton* button = FindButton(dialog, text);
    ASSERT_NE(button, nullptr) << "no button " << text.toStdString();
    ASSERT_TRUE(button->isEnabled()) << text.toStdString();
    button->click();
}

// A picture of the window for a developer to look at: into $VANTREL_SCREENSHOT_DIR when set,
// else into the test process's temporary folder.
inline void SaveScreenshot(QWidget& window, const std::string& name)
{
    QApplication::processEvents();
    const QImage shot = window.grab().toImage();
    EXPECT_FALSE(shot.isNull());
    const char* dir = std::getenv("VANTREL_SCREENSHOT_DIR");
    const std::filesystem::path folder = dir && *dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path();
    EXPECT_TRUE(shot.save(QString::fromStdString((folder / (name + ".png")).string())));
}
