// What the shell shows and ships beyond its commands: the pictures of the toolbar buttons, the
// manual and reference behind the help commands, and the install that carries them along.
#include "tests/app/ShellFixture.h"

#include "app/GTCommandIcons.h"
#include "app/GTCommandRegistry.h"
#include "appdata/GTCommandIds.h"
#include "graphics/QNImageService.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTextDocumentFragment>
#include <QToolBar>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace help_and_pictures_test {

using qn::test::ShellFixture;

// Adds nothing to its base; it gives the tests their suite name. They work on the base's state:
// `m_app` is used only after `Start()` has succeeded, and `m_dir` takes the files they write.
class HelpAndPictures : public ShellFixture {};

// Every command shown on a toolbar, once, in toolbar order.
std::vector<QAction*> ToolbarCommands(CMainFrame& frame)
{
    std::vector<QAction*> commands;
    for (const char* name : CMainFrame::kToolbars) {
        QToolBar* toolbar = frame.GetToolbar(QString::fromLatin1(name));
        // A name without a toolbar is passed over; the caller's lower bound on the number of
        // commands catches a shell that lost most of them.
        if (!toolbar)
            continue;
        for (QAction* action : toolbar->actions()) {
            QAction* command = action;
            // For a plain action the toolbar's own button has that same action as its default, so
            // nothing changes. For a button added as a widget, the toolbar's action is only a
            // wrapper and the command is the button's default action.
            if (auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(action)); button && button->defaultAction())
                command = button->defaultAction();
            // A command on two toolbars must be listed once, or the picture test would report it
            // as sharing a picture with itself. The linear search keeps the toolbar order, which a
            // set would lose.
            if (!command->isSeparator() && std::find(commands.begin(), commands.end(), command) == commands.end())
                commands.push_back(command);
        }
    }
    return commands;
}

QImage Render(const QIcon& icon, int size, qreal ratio)
{
    // The result measures size times ratio in pixels: 16 at ratio 2 gives 32 by 32. The fixed
    // four-byte format lets callers compare raw bytes, as its rows carry no padding.
    return icon.pixmap(QSize(size, size), ratio).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Opaque pixels of a picture: a picture drawn in a colour that vanishes or an empty render shows here.
int OpaquePixels(const QImage& image)
{
    int count = 0;
    // Alpha must exceed 128 of 255, so the faint edges left by smoothing do not count.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
    return count;
}

TEST_F(HelpAndPictures, EveryToolbarButtonShowsItsOwnPicture)
{
    // Asked first, so that a machine without the plugin gets one message naming the package
    // instead of a failure for every picture.
    ASSERT_TRUE(QImageReader::supportedImageFormats().contains("svg")) << "Qt's SVG plugin (libqt6svg6)";
    ASSERT_TRUE(Start());
    CMainFrame* frame = m_app->GetMainFrame();
    ASSERT_NE(frame, nullptr);
    const std::vector<QAction*> commands = ToolbarCommands(*frame);
    ASSERT_GT(commands.size(), 20u);
    // Two commands that share a picture cannot be told apart on a toolbar.
    std::map<QByteArray, QString> seen;
    for (QAction* command : commands) {
        SCOPED_TRACE(command->text().toStdString());
        // The action's data holds the command id, which is the key for looking up its picture.
        const int id = command->data().toInt();
        ASSERT_FALSE(CommandIcon(id).isNull());
        for (int size : {16, 24}) {
            for (qreal ratio : {1.0, 2.0}) {
                const QImage image = Render(command->icon(), size, ratio);
                EXPECT_EQ(image.size(), QSize(size, size) * ratio) << size << "@" << ratio;
                // More than a sixteenth of the area must be opaque: over 16 pixels for size 16 at
                // ratio 1, over 144 for size 24 at ratio 2.
                EXPECT_GT(OpaquePixels(image), size * size * ratio * ratio / 16) << size << "@" << ratio;
            }
        }
        const QImage image = Render(command->icon(), 16, 1.0);
        // The key is a deep copy of the pixels, so it outlives the image of this round. Comparing
        // rendered pixels also catches two different files that draw the same picture.
        const QByteArray pixels(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
        // An insertion that meets an equal key leaves the map as it was, so `at` then points to
        // the earlier command and the message can name it.
        const auto [at, added] = seen.emplace(pixels, command->text());
        EXPECT_TRUE(added) << "same picture as " << at->second.toStdString();
    }

    // The toolbars as a user sees them, at normal and double scale, on both palettes.
    for (const char* name : CMainFrame::kToolbars)
        frame->GetToolbar(QString::fromLatin1(name))->setVisible(true);
    frame->resize(1400, 700);
    // These sheets are for looking at; the test itself only checks that they could be saved.
    for (qreal ratio : {1.0, 2.0}) {
        for (bool dark : {false, true}) {
            const QSize size(1400, 140);
            QImage shot(size * ratio, QImage::Format_ARGB32);
            // With the ratio set, the painter works in logical units, so the same coordinates
            // serve the 1400 by 140 and the 2800 by 280 image.
            shot.setDevicePixelRatio(ratio);
            shot.fill(dark ? QColor(0x2b, 0x2b, 0x2b) : QColor(0xf0, 0xf0, 0xf0));
            QPainter painter(&shot);
            // Each command takes a column 30 wide, its small picture above its large one. The row
            // wraps once x passes 1370, after 46 commands. The second row starts at y 64 and ends
            // at 112, so the sheet holds two rows, or 92 commands.
            int x = 4, y = 4;
            for (QAction* command : commands) {
                painter.drawPixmap(x, y, command->icon().pixmap(QSize(16, 16), ratio));
                painter.drawPixmap(x, y + 24, command->icon().pixmap(QSize(24, 24), ratio));
                x += 30;
                if (x > size.width() - 30)
                    x = 4, y += 60;
            }
            // The painter has to let go of the image before it is saved.
            painter.end();
            const QString file = QStringLiteral("pictures-%1x-%2.png").arg(ratio).arg(dark ? "dark" : "light");
            EXPECT_TRUE(shot.save(QString::fromStdString((m_dir / file.toStdString()).string())));
        }
    }
    EXPECT_TRUE(frame->grab().save(QString::fromStdString((m_dir / "toolbars.png").string())));
}

TEST_F(HelpAndPictures, EveryShippedPictureRendersAtEverySize)
{
    ASSERT_TRUE(QImageReader::supportedImageFormats().contains("svg")) << "Qt's SVG plugin (libqt6svg6)";
    // No shell is started here: the pictures are read straight from their files.
    QStringList files = CommandIconFiles();
    files << QStringLiteral(":/app/icons/vantrel-project.svg");
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        // An icon made from a missing path reports no error and just renders empty, so the path is
        // checked on its own first.
        ASSERT_TRUE(QFileInfo::exists(file));
        for (int size : {16, 24, 32, 48})
            EXPECT_GT(OpaquePixels(Render(QIcon(file), size, 1.0)), size * size / 16) << size;
    }
    EXPECT_FALSE(ApplicationIcon().isNull());
}

QString ManualText()
{
    // When the file is not found or cannot be opened the result is empty, which the caller turns
    // into a failure.
    QFile file(CVantrelProjectApp::FindHelpFile(QString::fromLatin1(kHelpManualFile)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Plain text drops the tags and decodes the entities, so a name with markup inside it is still
    // found as one string.
    return QTextDocumentFragment::fromHtml(QString::fromUtf8(file.readAll())).toPlainText();
}

// The manual is written from the command table: a command added without its line fails here.
TEST_F(HelpAndPictures, ManualNamesEveryCommand)
{
    const QString manual = ManualText();
    ASSERT_FALSE(manual.isEmpty()) << "the manual in Help/ beside the tests";
    ASSERT_TRUE(Start());
    const CGTCommandRegistry& commands = m_app->GetCommands();
    int named = 0;
    for (int id : commands.Ids()) {
        // The ids of the recent files form a half-open range: the first id plus `kRecentFiles` is
        // already outside it.
        if (id >= ID_FILE_MRU_FIRST && id < ID_FILE_MRU_FIRST + CVantrelProjectApp::kRecentFiles)
            continue; // the recent files: their names are the files'
        // A shortcut another command holds stays in the text after a tab.
        // The menu keeps its text as it always read; the manual spells "Resource" right.
        const QString name = commands.Action(id)->text().section(u'\t', 0, 0).remove(u'&').trimmed().replace(
            QStringLiteral("Recource"), QStringLiteral("Resource"));
        // Every string contains the empty one, so a command without text would pass the check
        // below and be counted as named.
        if (name.isEmpty())
            continue;
        EXPECT_TRUE(manual.contains(name)) << id << " \"" << name.toStdString() << "\" is not in the manual";
        ++named;
    }
    // Guards against a loop that passes because the registry gave few or no named commands.
    EXPECT_GT(named, 60);
}

TEST_F(HelpAndPictures, HelpCommandsOpenTheShippedPagesInTheBrowser)
{
    std::vector<QUrl> opened;
    bool browser = true;
    // Both locals are captured by reference, so flipping `browser` changes the hook's answer
    // between two triggers without installing it again.
    m_hooks.openUrl = [&](const QUrl& url) {
        opened.push_back(url);
        return browser;
    };
    ASSERT_TRUE(Start());
    struct Case {
        int command;
        const char* file;
    };
    const Case cases[] = {{ID_HELP_MANUAL, kHelpManualFile}, {ID_HELP_REFERENCE, kHelpReferenceFile}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        opened.clear();
        m_messages.clear();
        browser = true;
        m_app->GetCommands().Action(c.command)->trigger();
        // Must end the test on failure, since the next lines read the first element.
        ASSERT_EQ(opened.size(), 1u);
        ASSERT_TRUE(opened[0].isLocalFile());
        const QFileInfo page(opened[0].toLocalFile());
        EXPECT_TRUE(page.isFile());
        EXPECT_EQ(page.fileName(), QString::fromLatin1(c.file));
        EXPECT_TRUE(m_messages.empty());

        // No browser set up: the user is told where the page is.
        browser = false;
        // The second trigger is judged by its message alone; `page` still describes the address
        // recorded by the first.
        m_app->GetCommands().Action(c.command)->trigger();
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_TRUE(m_messages[0].contains(page.absoluteFilePath())) << m_messages[0].toStdString();
    }
    // F1 is the reference.
    EXPECT_EQ(m_app->GetCommands().Action(ID_HELP_REFERENCE)->shortcut(), QKeySequence(Qt::Key_F1));
}

// The desktop's opener starts, then fails for want of a browser: the help still names its page.
TEST_F(HelpAndPictures, AFailingDesktopOpenerNamesTheHelpPage)
{
    const std::filesystem::path bin = m_dir / "bin";
    std::filesystem::create_directories(bin);
    {
        // The inner block closes the stream, so the script is fully written and no longer open for
        // writing when it is run.
        std::ofstream script(bin / "xdg-open");
        script << "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n";
    }
    // A file made by a stream has no execute permission, and without it the search along PATH
    // would pass the script by.
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    const QByteArray path = qgetenv("PATH");
    // The folder goes in front, so this script wins over an installed opener, while the old
    // entries stay for whatever else is run.
    qputenv("PATH", QByteArray::fromStdString(bin.string()) + ":" + path);
    ASSERT_TRUE(Start());
    m_messages.clear();
    // The opener runs as a process of its own and fails only later, so the message arrives while
    // the loop below handles events.
    m_app->GetCommands().Action(ID_HELP_MANUAL)->trigger();
    // The opener ends on its own; a generous bound only keeps a broken one from hanging.
    for (QDeadlineTimer bound(60000); m_messages.empty() && !bound.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Put back ahead of the checks below, because a failing ASSERT leaves the test at once and
    // later tests share this process's environment.
    qputenv("PATH", path);
    ASSERT_EQ(m_messages.size(), 1u);
    const QString page = CVantrelProjectApp::FindHelpFile(QString::fromLatin1(kHelpManualFile));
    // An empty path would make the last check pass with any message.
    ASSERT_FALSE(page.isEmpty());
    EXPECT_TRUE(m_messages[0].contains(QDir::toNativeSeparators(page))) << m_messages[0].toStdString();
}

// Returns the exit code, or -1 when the program did not start, ran out of time or crashed, so a
// caller expecting 0 fails in each case. Error output is merged into `output`, which is left
// untouched on a timeout or failed start.
int RunToEnd(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
             QString* output = nullptr)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // False after two minutes, but also at once when the program could not be started.
    if (!process.waitForFinished(120000)) {
        process.kill();
        // Waits for the killed process to be gone before the QProcess object is destroyed.
        process.waitForFinished();
        return -1;
    }
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    // After a crash the exit code means nothing, so the exit status is asked first.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// An install into a fresh prefix carries everything the program finds at run time, and the
// installed program starts.
TEST_F(HelpAndPictures, InstalledProgramStartsAndFindsItsFiles)
{
    const QString cmake = QStandardPaths::findExecutable(QStringLiteral("cmake"));
    if (cmake.isEmpty())
        GTEST_SKIP() << "cmake is not on the PATH";
    // The test program is expected one folder below the build folder; the install script looked
    // for next confirms it.
    const QString build = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
    if (!QFileInfo::exists(build + QStringLiteral("/cmake_install.cmake")))
        GTEST_SKIP() << "the tests do not run from a build folder";
    const QString prefix = QString::fromStdString((m_dir / "prefix").string());
    // The counterpart to the lookup after the install: nothing is found in the prefix yet, so a
    // later hit must come from the installed files.
    EXPECT_TRUE(CVantrelProjectApp::FindHelpFile(QString::fromLatin1(kHelpManualFile), prefix + "/bin/").isEmpty());
    QString log;
    // All that follows needs the installed tree, so a failed install ends the test and prints its
    // log.
    ASSERT_EQ(RunToEnd(cmake, {"--install", build, "--prefix", prefix}, QProcessEnvironment::systemEnvironment(), &log), 0)
        << log.toStdString();

    for (const char* file : {"bin/vantrel-project", "lib/vantrel-project/librastercodec.so",
                             "share/vantrel-project/Help/Vantrel Project 3 Manual.html",
                             "share/vantrel-project/Help/Vantrel Project 3 Reference.html",
                             "share/applications/vantrel-project.desktop", "share/mime/packages/vantrel-project.xml",
                             "share/icons/hicolor/scalable/apps/vantrel-project.svg"})
        EXPECT_TRUE(QFileInfo(prefix + u'/' + QLatin1String(file)).isFile()) << file;
    // Nothing of the tests or the build folder travels along.
    EXPECT_EQ(QDir(prefix + QStringLiteral("/bin")).entryList(QDir::Files), QStringList{"vantrel-project"});

    // The installed program looks where the install put things.
    const QString bin = prefix + QStringLiteral("/bin/");
    // Compared as text, so the lookup must return the path already resolved, without a "bin/.." in
    // it.
    EXPECT_EQ(CVantrelProjectApp::FindHelpFile(QString::fromLatin1(kHelpManualFile), bin),
              prefix + QStringLiteral("/share/vantrel-project/Help/") + QString::fromLatin1(kHelpManualFile));
    EXPECT_FALSE(CVantrelProjectApp::FindHelpFile(QString::fromLatin1(kHelpReferenceFile), bin).isEmpty());
    // Goes beyond the file check above: the library must be found from the installed bin folder
    // and also yield a service.
    const CQNImageServiceLoader service(CQNImageServiceLoader::FindLibrary(bin.toStdString()));
    EXPECT_NE(service.GetService(), nullptr);
    QFile desktop(prefix + QStringLiteral("/share/applications/vantrel-project.desktop"));
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
    const QByteArray entry = desktop.readAll();
    // The line breaks on both sides demand the whole line, so an Exec with a build path or further
    // arguments fails.
    EXPECT_TRUE(entry.contains("\nExec=vantrel-project %f\n"));
    EXPECT_TRUE(entry.contains("\nIcon=vantrel-project\n"));

    // It starts offscreen on a fresh home and ends cleanly.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The settings go into a copy handed to the child; the test's own environment stays as it is.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // Without this the program would be expected to keep running until RunToEnd kills it and
    // returns -1.
    environment.insert("VANTREL_EXIT_AFTER_START", "1");
    environment.insert("HOME", QString::fromStdString((m_dir / "home").string()));
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString((m_dir / "home/.config").string()));
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString((m_dir / "run").string()));
    QDir().mkpath(QString::fromStdString((m_dir / "run").string()));
    // A runtime folder has to belong to its user alone, with mode 0700; Qt complains about wider
    // permissions.
    QFile::setPermissions(QString::fromStdString((m_dir / "run").string()), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(RunToEnd(bin + QStringLiteral("vantrel-project"), {}, environment, &log), 0) << log.toStdString();
}

} // namespace help_and_pictures_test
