/*
 * Checks how a style number is split into a button set and an icon, and what is answered when no
 * presenter is installed.
 */
#include "framework/QNMessageBox.h"
#include "tests/support/ScopedHook.h"

#include <gtest/gtest.h>

TEST(MessageBoxStyle, StyleBitsChooseButtonsAndIcon)
{
    struct Case {
        std::uint32_t style;
        int buttons;
        int icon;
    };
    // The icon digit is matched as a whole: 0x300 is a warning, not information plus question, and
    // 0x500 matches nothing and gives no icon. For 0x204, the 4 picks yes/no and 0x200 the
    // question icon.
    const Case cases[] = {
        {0x101, QN_MB_BUTTONS_OK, QN_MB_ICON_INFORMATION},
        {0x301, QN_MB_BUTTONS_OK, QN_MB_ICON_WARNING},
        {0x00C, QN_MB_BUTTONS_YESNO, QN_MB_ICON_NONE},
        {0x204, QN_MB_BUTTONS_YESNO, QN_MB_ICON_QUESTION},
        {0x010, QN_MB_BUTTONS_YESNO, QN_MB_ICON_NONE},
        {0x002, QN_MB_BUTTONS_OKCANCEL, QN_MB_ICON_NONE},
        {0x402, QN_MB_BUTTONS_OKCANCEL, QN_MB_ICON_ERROR},
        {0x000, QN_MB_BUTTONS_OK, QN_MB_ICON_NONE},
        {0x500, QN_MB_BUTTONS_OK, QN_MB_ICON_NONE},
    };
    for (const Case& c : cases) {
        const QNMessageBoxStyle s = DecodeMessageBoxStyle(c.style);
        EXPECT_EQ(s.buttons, c.buttons) << std::hex << c.style;
        EXPECT_EQ(s.icon, c.icon) << std::hex << c.style;
    }
}

TEST(MessageBoxStyle, WithoutPresenterTheAnswerIsOne)
{
    // With nobody to ask, even a yes/no style gets the neutral answer.
    const qn::test::ScopedHook<QNMessageBoxPresenter> none(&SetMessageBoxPresenter, nullptr);
    EXPECT_EQ(ShowMessageBox(u"text", u"caption", 0x204), QN_ANSWER_OTHER);
}
