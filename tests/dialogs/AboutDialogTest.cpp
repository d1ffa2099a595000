// The About box: the product and the version compiled in, and its link handed to the opener
// it was given (here one that records).
#include "QNVersion.h"
#include "appdata/GTTexts.h"
#include "dialogs/common/GTDialogWindow.h"
#include "dialogs/common/GTDlgAbout.h"
#include "tests/dialogs/DialogInput.h"
#include "tests/dialogs/DialogScript.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

TEST(AboutDialog, ShowsTheVersionAndHandsTheLinkToTheOpener)
{
    std::vector<std::u16string> opened;
    CGTDlgAbout about([&](const std::u16string& address) { opened.push_back(address); });
    DialogScript script;
    script.Then([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "About Vantrel Project 3");
        EXPECT_EQ(Child<QLabel>(d, "static1483").text(), "Version: " QN_VERSION_STRING);
        auto& link = Child<QLabel>(d, "static1484");
        // A click on the start of the link's text.
        QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(6, link.height() / 2));
        SaveScreenshot(d, "about");
        Click(d, "OK");
    });
    EXPECT_EQ(about.DoModal(), GTIdOk);
    EXPECT_EQ(opened, std::vector<std::u16string>{GTText::DlgAboutURL.Text()});
}

} // namespace
