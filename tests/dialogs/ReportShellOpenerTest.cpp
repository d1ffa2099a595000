/*
 * Checks that reports are opened only from inside the report folder, and how the default folder
 * and the paper size are worked out. The fixture gives the opener a callback that records URLs and
 * returns a chosen answer, so a refusal shows as false with nothing recorded. One test uses the
 * opener without that callback and puts a failing xdg-open first in PATH, so the message arrives
 * later through the event loop. Tests that change the environment put it back before checking
 * their results.
 */
#include "dialogs/reports/GTReportShellOpener.h"

#include "framework/QNMessageBox.h"
#include "tests/support/ScopedHook.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The order of the members matters: reports is built from dir, and opener takes reports and a
// callback that uses opened and answer, so it comes last.
struct ReportShellOpenerFixture : ::testing::Test {
    qn::test::TempDir dir;
    fs::path reports = dir / "reports";
    std::vector<QUrl> opened;
    bool answer = true;
    CGTReportShellOpener opener{reports, [this](const QUrl& url) {
                                    opened.push_back(url);
                                    return answer;
                                }};

    ReportShellOpenerFixture()
    {
        // Creates the report folder itself on the way to its subfolder.
        fs::create_directories(reports / "sub");
        // A sibling whose path begins with the same characters as the report folder, so comparing
        // plain string prefixes would wrongly let it in.
        fs::create_directories(dir / "reports2");
        for (const fs::path& p : {reports / "list.html", reports / "sub" / "cost.xls", dir / "reports2" / "other.html",
                                  dir / "secret.txt", reports / "Übersicht.rtf"})
            std::ofstream(p) << "x";
        // The link lies inside the folder by its name, but its target does not; only resolving it
        // shows the difference.
        fs::create_symlink(dir / "secret.txt", reports / "link.html");
    }
};

TEST_F(ReportShellOpenerFixture, OpensFilesInsideTheReportFolder)
{
    EXPECT_TRUE(opener.OpenFile(reports / "list.html", qn::ENBRShellVerb::Open));
    EXPECT_TRUE(opener.OpenFile(reports / "sub" / "cost.xls", qn::ENBRShellVerb::Print));
    EXPECT_TRUE(opener.OpenFile(reports / "Übersicht.rtf", qn::ENBRShellVerb::Open));
    ASSERT_EQ(opened.size(), 3u);
    // The opener passes on the resolved path, so the expected value is made canonical too; the
    // temporary folder may itself be reached through a link.
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(QString::fromStdString(fs::canonical(reports / "list.html").string())));
    EXPECT_TRUE(opened[1].isLocalFile());
    // The name with an umlaut must survive the way into a URL and back.
    EXPECT_TRUE(opened[2].toLocalFile().endsWith(QStringLiteral("Übersicht.rtf")));

    // The desktop's refusal is the answer.
    answer = false;
    EXPECT_FALSE(opener.OpenFile(reports / "list.html", qn::ENBRShellVerb::Open));
}

TEST_F(ReportShellOpenerFixture, RefusesEverythingElse)
{
    // The callback would answer true here, so each false must come from the opener's own check,
    // made before anything is passed on.
    struct Case {
        const char* name;
        fs::path path;
    };
    const Case cases[] = {
        {"a file outside", dir.path() / "secret.txt"},
        {"a folder whose name starts alike", dir.path() / "reports2" / "other.html"},
        {"climbing out", reports / ".." / "secret.txt"},
        {"a link inside to a file outside", reports / "link.html"},
        {"the folder itself", reports},
        {"a folder inside", reports / "sub"},
        {"a missing file", reports / "gone.html"},
        {"a relative path", fs::path("reports") / "list.html"},
        {"no path", fs::path()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(opener.OpenFile(c.path, qn::ENBRShellVerb::Open));
    }
    EXPECT_TRUE(opened.empty());

    // Without a report folder nothing counts as inside, not even a file the other opener accepts.
    CGTReportShellOpener noFolder({}, [this](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    EXPECT_FALSE(noFolder.OpenFile(reports / "list.html", qn::ENBRShellVerb::Open));
    EXPECT_TRUE(opened.empty());
}

} // namespace

namespace {

TEST_F(ReportShellOpenerFixture, OpensInANewReportFolderAndNoLongerInTheOld)
{
    // The new folder replaces the old one and is not added to it: the file that opened before is
    // now refused.
    opener.SetReportFolder(dir / "reports2");
    EXPECT_TRUE(opener.OpenFile(dir / "reports2" / "other.html", qn::ENBRShellVerb::Open));
    EXPECT_FALSE(opener.OpenFile(reports / "list.html", qn::ENBRShellVerb::Open));
    EXPECT_EQ(opened.size(), 1u);
}

} // namespace

namespace {

TEST(DefaultReportFolder, IsTheDocumentsFolderMadeWhenMissing)
{
    // A fresh account: a home without a documents folder and without the desktop's folder list.
    qn::test::TempDir home;
    // The old values are kept because the variables belong to the whole process and later tests
    // see them as well.
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QByteArray::fromStdString(home.path().string()));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home / "config").string()));
    // The only call made under the changed environment; the restoring comes straight after it,
    // ahead of the checks.
    const fs::path folder = GTDefaultReportFolder();
    qputenv("HOME", oldHome);
    // An empty value is treated like a missing one, so the variable is removed rather than set to
    // nothing.
    if (oldConfig.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);
    EXPECT_EQ(folder, home / "Documents");
    // Nothing in the test creates this folder, so it must have been made by the call.
    EXPECT_TRUE(fs::is_directory(home / "Documents"));
}


// A twip is 1/1440 inch. A3 is 297 mm wide, and 297 / 25.4 * 1440 gives 16838 after rounding.
// Ledger is defined as 17 by 11 inches, 24480 by 15840 twips, and comes out with the sides swapped
// so that it stands upright.
TEST(ReportPaper, IsThePageSizeUprightInTwipsOrNothingWhereNoReportFits)
{
    struct Case {
        const char* name;
        QPageSize size;
        std::optional<qn::CNBROutputRTF::Paper> paper;
    } const cases[] = {
        {"A4", QPageSize(QPageSize::A4), qn::CNBROutputRTF::kA4},
        {"Letter", QPageSize(QPageSize::Letter), qn::CNBROutputRTF::kLetter},
        {"A3", QPageSize(QPageSize::A3), qn::CNBROutputRTF::Paper{16838, 23811}},
        {"landscape-defined Ledger", QPageSize(QPageSize::Ledger), qn::CNBROutputRTF::Paper{15840, 24480}},
        {"invalid", QPageSize(), std::nullopt},
        {"a label", QPageSize(QSizeF(60, 40), QPageSize::Millimeter), std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<qn::CNBROutputRTF::Paper> paper = GTReportPaperOf(c.size);
        // Stops the test on a mismatch, so the expected paper is not read below when there is
        // none.
        ASSERT_EQ(paper.has_value(), c.paper.has_value()) << c.name;
        if (paper) {
            EXPECT_EQ(paper->width, c.paper->width) << c.name;
            EXPECT_EQ(paper->height, c.paper->height) << c.name;
        }
    }
}

} // namespace

namespace report_opener_test {

// Global because RecordMessage is a plain function with no object to keep its texts in. Clear it
// before use.
std::vector<std::u16string> g_shown;

int RecordMessage(const std::u16string& text, const std::u16string&, std::uint32_t)
{
    g_shown.push_back(text);
    return 1;
}

} // namespace report_opener_test

// The desktop's opener starts but cannot show the report (no browser, no program for the
// type): the user is told where the report is, once the opener has given up.
TEST_F(ReportShellOpenerFixture, AFailingDesktopOpenerNamesTheReport)
{
    using report_opener_test::g_shown;
    const fs::path bin = dir / "bin";
    fs::create_directories(bin);
    {
        // The inner block closes the file before it is run; a program still open for writing
        // cannot be started on Linux.
        std::ofstream script(bin / "xdg-open");
        script << "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n";
    }
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const QByteArray path = qgetenv("PATH");
    // Placed first, so this xdg-open is found before a real one, while the rest of the search path
    // stays usable.
    qputenv("PATH", QByteArray::fromStdString(bin.string()) + ":" + path);
    g_shown.clear();
    {
        // Must stay in force during the waiting loop, because the message is shown from there and
        // not from OpenFile.
        qn::test::ScopedHook<QNMessageBoxPresenter> presenter(&SetMessageBoxPresenter,
                                                              &report_opener_test::RecordMessage);
        CGTReportShellOpener desktop(reports);
        // True only means that the opener was started; its exit code of 3 is not known yet.
        EXPECT_TRUE(desktop.OpenFile(reports / "list.html", qn::ENBRShellVerb::Open));
        // The opener ends on its own; a generous bound only keeps a broken one from hanging.
        for (QDeadlineTimer bound(60000); g_shown.empty() && !bound.hasExpired();)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    qputenv("PATH", path);
    ASSERT_EQ(g_shown.size(), 1u);
    const std::u16string file = fs::canonical(reports / "list.html").u16string();
    EXPECT_NE(g_shown[0].find(file), std::u16string::npos);
}
