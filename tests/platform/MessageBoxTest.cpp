/*
 * Checks how ShowMessageBox turns a style number into a Qt message box and the pressed button into
 * an answer code. The presenter hook sends the call to ShowQtMessageBox, and the runner hook
 * receives the finished QMessageBox in place of a user, so nothing waits for a click. The tests
 * look at what the runner saw and at the returned code. A box needs a main window to belong to, so
 * most tests create one first.
 */
#include "framework/QNMessageBox.h"
#include "platform/WQNMessageBox.h"
#include "tests/support/ScopedHook.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QMainWindow>

#include <gtest/gtest.h>

namespace {

// Installs the Qt presenter and a runner that records the box and presses a button.
class MessageBoxSeam {
public:
    // The runner writes its findings through this, so the object must stay where it is while the
    // hook is installed. m_runner is declared last and is therefore set up after the fields it
    // writes to.
    explicit MessageBoxSeam(QMessageBox::StandardButton press)
        : m_runner(&SetMessageBoxRunner, [this, press](QMessageBox& box) {
              ++shown;
              buttons = box.standardButtons();
              icon = box.icon();
              text = box.text();
              title = box.windowTitle();
              hasParent = box.parentWidget() != nullptr;
              return press;
          })
    {
    }
    int shown = 0;
    QMessageBox::StandardButtons buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;
    QString title;
    bool hasParent = false;

private:
    qn::test::ScopedHook<QNMessageBoxPresenter> m_presenter{&SetMessageBoxPresenter, &ShowQtMessageBox};
    qn::test::ScopedHook<QNMessageBoxRunner> m_runner;
};

} // namespace

TEST(MessageBox, StylesShowTheirButtonsAndIconsAndAnswerTheFrameworkCodes)
{
    // It is never shown; that it exists is enough for the box to get a parent.
    QMainWindow main;
    struct Case {
        std::uint32_t style;
        QMessageBox::StandardButtons buttons;
        QMessageBox::Icon icon;
        QMessageBox::StandardButton press;
        int answer;
    };
    // Style 0x204 appears twice with different buttons pressed, as does 0x002, so the answer is
    // shown to follow the button and not the style alone. Cancel and no button at all both give
    // QN_ANSWER_OTHER.
    const Case cases[] = {
        {0x101, QMessageBox::Ok, QMessageBox::Information, QMessageBox::Ok, QN_ANSWER_OK},
        {0x301, QMessageBox::Ok, QMessageBox::Warning, QMessageBox::Ok, QN_ANSWER_OK},
        {0x00C, QMessageBox::Yes | QMessageBox::No, QMessageBox::NoIcon, QMessageBox::Yes, QN_ANSWER_YES},
        {0x204, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, QMessageBox::Yes, QN_ANSWER_YES},
        {0x204, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, QMessageBox::No, QN_ANSWER_NO},
        {0x002, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoIcon, QMessageBox::Ok, QN_ANSWER_OK},
        {0x002, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoIcon, QMessageBox::Cancel, QN_ANSWER_OTHER},
        {0x400, QMessageBox::Ok, QMessageBox::Critical, QMessageBox::NoButton, QN_ANSWER_OTHER},
    };
    for (const Case& c : cases) {
        MessageBoxSeam seam(c.press);
        EXPECT_EQ(ShowMessageBox(u"Could not save document", u"Vantrel Project 3", c.style), c.answer)
            << std::hex << c.style;
        // The fields below are filled in by the runner, so they mean something only if it ran, and
        // exactly once.
        ASSERT_EQ(seam.shown, 1);
        EXPECT_EQ(seam.buttons, c.buttons) << std::hex << c.style;
        EXPECT_EQ(seam.icon, c.icon) << std::hex << c.style;
        EXPECT_EQ(seam.text, "Could not save document");
        EXPECT_EQ(seam.title, "Vantrel Project 3");
        EXPECT_TRUE(seam.hasParent) << "shown over the main window";
    }
}

TEST(MessageBox, WithoutAMainWindowNothingIsShownAndTheAnswerIsOne)
{
    // The runner would press Ok, so an answer other than QN_ANSWER_OK cannot have come from a
    // button.
    MessageBoxSeam seam(QMessageBox::Ok);
    EXPECT_EQ(ShowMessageBox(u"text", u"caption", 0x101), QN_ANSWER_OTHER);
    EXPECT_EQ(seam.shown, 0);
}

namespace message_box_size_test {

// A short text under a long title: the box is wide enough for the whole title, and offers
// neither minimise nor maximise.
TEST(MessageBox, IsWideEnoughForItsTitle)
{
    QMainWindow main;
    main.show();
    QString title;
    int width = 0;
    Qt::WindowFlags flags;
    qn::test::ScopedHook<QNMessageBoxPresenter> presenter{&SetMessageBoxPresenter, &ShowQtMessageBox};
    qn::test::ScopedHook<QNMessageBoxRunner> runner{&SetMessageBoxRunner, [&](QMessageBox& box) {
                                                        // The width is final only after the box has been
                                                        // shown and its events handled, so this runner shows
                                                        // it briefly instead of just reading its properties.
                                                        box.show();
                                                        QApplication::processEvents();
                                                        title = box.windowTitle();
                                                        width = box.width();
                                                        flags = box.windowFlags();
                                                        box.hide();
                                                        return QMessageBox::Ok;
                                                    }};
    ShowMessageBox(u"Done.", u"Vantrel Project 3 - a long report title", 0);
    // An empty title would mean that the runner never ran, and the width and flags would still
    // have their starting values.
    ASSERT_FALSE(title.isEmpty());
    // The title is measured in the font Qt uses for sub-window title bars.
    const QFontMetrics metrics(QApplication::font("QMdiSubWindowTitleBar"));
    EXPECT_GT(width, metrics.horizontalAdvance(title));
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
}

} // namespace message_box_size_test
