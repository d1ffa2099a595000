// The workspace document window driven through the running shell: keys, menus, scripted file
// dialogs and save prompts, and the files that end up on disk.
#include "platform/QNQtText.h"
#include "tests/app/ShellFixture.h"
#include "tests/support/ScopedHook.h"

#include "app/GTCommandRegistry.h"
#include "app/GTGanttFrame.h"
#include "app/GTLoadProgress.h"
#include "app/VantrelProjectDoc.h"
#include "appdata/GTApplicationData.h"
#include "appdata/GTCommandIds.h"
#include "appdata/GTDialogControllers.h"
#include "appdata/GTDocumentOperations.h"
#include "appdata/QNFilterManager.h"
#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridControlCell.h"
#include "controls/grid/QNGridControlRow.h"
#include "format/NBStringResDecoder.h"
#include "kernel/QNKernel.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTClassID.h"
#include "model/GTDocument.h"
#include "model/GTLink.h"
#include "model/GTLinkManager.h"
#include "model/GTNotificationDocumentMessage.h"
#include "model/GTProject.h"
#include "model/GTProjectManager.h"
#include "model/GTTask.h"
#include "model/GTTreeItem.h"
#include "model/GTTreeItemManager.h"
#include "views/GTDocumentViews.h"
#include "views/GTViewController.h"
#include "views/drawings/NBDGanttLink.h"
#include "views/drawings/NBDTaskDrawing.h"
#include "views/gantt/GTGanttController.h"
#include "views/gantt/GTGanttViewManager.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLockFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QStatusBar>
#include <QTest>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using qn::test::ShellFixture;

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

CGTProjectManager& ProjectsOf(CVantrelProjectDoc& document)
{
    CQNKernel* kernel = document.GetModelDocument()->GetKernel();
    return *dynamic_cast<CGTProjectManager*>(kernel->GetObjectManager()->GetManagerObject(kGTClassProjectManager));
}

IGTProject* FirstProject(CVantrelProjectDoc& document)
{
    IteratorT<IGTProject> it = ProjectsOf(document).GetProjects();
    return it.IsEnd() ? nullptr : it.GetCurrent();
}

QString FirstProjectName(CVantrelProjectDoc& document)
{
    IGTProject* project = FirstProject(document);
    return project ? QString::fromStdU16String(project->GetName()) : QString();
}

// What a project's Gantt chart shows, a line per row (every cell's text), bar (its rectangle)
// and link (its route), in the grid's row order and the model's id order.
std::vector<std::string> ChartPicture(CGTGanttController& chart)
{
    const auto text = [](const std::u16string& u) { return QString::fromStdU16String(u).toStdString(); };
    std::vector<std::string> lines;
    CQNGridControl* grid = chart.GetGridControl();
    for (int i = 0; grid && i < grid->GetLayoutRowCount(); ++i) {
        CQNGridControlRow* row = grid->GetLayoutRow(i);
        std::string line = "row";
        for (int c = 0; row && c < row->GetChildCount(); ++c)
            if (CQNGridControlCell* cell = row->GetCell(c))
                line += " | " + text(cell->GetText());
        lines.push_back(line);
    }
    const CGTGanttControllerFields* maps = chart.ReadMaps();
    const auto rect = [](const CQNRect& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    };
    for (const auto& [id, entry] : maps->items) {
        auto* bar = dynamic_cast<CNBDTaskDrawing*>(entry.bar);
        lines.push_back("bar " + text(entry.item->GetTask()->GetName()) + " " +
                        (bar ? rect(bar->GetBoundingRect()) : std::string("none")));
    }
    for (const auto& [id, entry] : maps->links) {
        std::string line = "link " + text(entry.link->GetFrom()->GetName()) + " > " + text(entry.link->GetTo()->GetName());
        std::vector<CQNPoint> route;
        if (auto* connector = dynamic_cast<CNBDGanttLink*>(entry.connector))
            connector->GetRoute(route);
        for (const CQNPoint& point : route)
            line += " " + std::to_string(point.x) + "," + std::to_string(point.y);
        lines.push_back(line);
    }
    return lines;
}

// A phase of three linked tasks, a milestone after it, and a second phase.
void FillSmallPlan(CVantrelProjectDoc& document)
{
    CQNKernel& kernel = *document.GetModelDocument()->GetKernel();
    IGTProject& project = *FirstProject(document);
    CQNUpdateBracket<CQNKernel> update(kernel);
    const auto add = [](IGTTask* parent, const char16_t* name, int hours) {
        IGTTask* task = parent->InsertChild(-1);
        task->SetName(name);
        if (hours > 0)
            task->SetDurationInUnit(hours, GTDurationHours);
        return static_cast<CGTTask*>(task);
    };
    IGTTask* top = project.GetSummaryTask();
    IGTTask* walls = add(top, u"Walls", 0);
    CGTTask* dig = add(walls, u"Dig", 16);
    CGTTask* pour = add(walls, u"Pour", 8);
    CGTTask* brick = add(walls, u"Brick", 40);
    CGTTask* handover = add(top, u"Handover", 0);
    handover->SetMilestone(true);
    IGTTask* roof = add(top, u"Roof", 0);
    CGTTask* beams = add(roof, u"Beams", 24);
    CGTLinkManager::Find(&kernel)->CreateLinks({{dig, pour, GTLinkFinishStart},
                                                {pour, brick, GTLinkStartStart},
                                                {brick, handover, GTLinkFinishStart},
                                                {dig, beams, GTLinkFinishFinish}});
}

// The shell with real documents: file dialogs take their answers from a queue (an empty
// queue cancels), the save prompt from another.
class WorkspaceWindow : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        m_hooks.makeOperations = [this](CGTApplicationData&) {
            m_operations = std::make_unique<CGTDocumentOperations>(m_dir.path().u16string(), nullptr, m_decoder);
            return m_operations.get();
        };
        m_dialogScript = [this](QDialog& dialog) {
            if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
                m_proposed.push_back(QFileInfo(files->selectedFiles().value(0)).fileName());
                if (m_files.empty())
                    return int(QDialog::Rejected);
                files->selectFile(m_files.front());
                m_files.pop_front();
                return int(QDialog::Accepted);
            }
            // The save prompt and the questions before a save or an open.
            if (dialog.objectName().endsWith("Prompt")) {
                m_prompts.push_back(static_cast<QMessageBox&>(dialog).text());
                const int answer = m_answers.empty() ? int(QMessageBox::Cancel) : m_answers.front();
                if (!m_answers.empty())
                    m_answers.pop_front();
                return answer;
            }
            return int(QDialog::Rejected);
        };
        ASSERT_TRUE(Start());
        m_dialogs.clear(); // the start-up screen
    }

    QString At(const std::string& name) const { return QString::fromStdString((m_dir / name).string()); }

    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        CMainFrame* frame = m_app->GetMainFrame();
        QApplication::setActiveWindow(frame);
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
        QTest::keyClick(frame, Qt::Key(key), modifiers);
    }

    CVantrelProjectDoc* Active() const { return m_app->GetActiveDocument(); }
    size_t DocumentCount() const { return m_app->GetDocuments().size(); }

    // Changes the workspace the way an edit does: a model setter inside its own update.
    void Rename(const QString& name)
    {
        ASSERT_NE(Active(), nullptr);
        FirstProject(*Active())->SetName(ToU16(name));
    }

    // A native file holding one project of that name, written through New and Save As.
    void MakeWorkspaceFile(const QString& path, const QString& projectName)
    {
        Press(Qt::Key_N);
        Rename(projectName);
        m_files.push_back(path);
        Press(Qt::Key_S);
        ASSERT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
        ASSERT_TRUE(m_app->CloseDocument(Active()));
    }

    // The small plan saved as house.vnp and exported as house.xml, its window closed.
    void SaveSmallPlanAsHouseFiles()
    {
        Press(Qt::Key_N);
        FillSmallPlan(*Active());
        m_files.push_back(At("house.vnp"));
        Press(Qt::Key_S);
        m_files.push_back(At("house.xml"));
        Press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        m_answers.push_back(QMessageBox::No);
        ASSERT_TRUE(m_app->CloseDocument(Active()));
    }

    CNBStringResDecoder m_decoder;
    std::unique_ptr<CGTDocumentOperations> m_operations;
    std::deque<QString> m_files;
    std::deque<int> m_answers;
    std::vector<QString> m_proposed; // file name shown in each file dialog
    std::vector<QString> m_prompts;
};

TEST_F(WorkspaceWindow, CtrlNMakesOneUnchangedProjectThatCannotBeUndone)
{
    Press(Qt::Key_N);
    ASSERT_EQ(DocumentCount(), 1u);
    CVantrelProjectDoc& document = *Active();
    EXPECT_EQ(ProjectsOf(document).GetProjectCount(), 1);
    EXPECT_FALSE(document.IsModified());
    EXPECT_FALSE(document.GetModelDocument()->CanUndo());
    EXPECT_FALSE(m_app->GetCommands().Action(ID_EDIT_UNDO)->isEnabled());
    // Nothing changed: Save writes nothing and does not even ask for a name.
    Press(Qt::Key_S);
    EXPECT_TRUE(m_dialogs.empty());
    EXPECT_TRUE(document.GetPathName().empty());

    // A second New is a second workspace, the active one now.
    Press(Qt::Key_N);
    EXPECT_EQ(DocumentCount(), 2u);
    EXPECT_NE(Active(), &document);
    EXPECT_EQ(Active()->GetTitle(), "VantrelProject2");
}

TEST_F(WorkspaceWindow, UndoAndRedoKeysStepThroughTheWorkspaceHistory)
{
    Press(Qt::Key_N);
    Rename("Bridge");
    EXPECT_TRUE(Active()->IsModified());
    m_app->GetCommands().UpdateAll();
    EXPECT_TRUE(m_app->GetCommands().Action(ID_EDIT_UNDO)->isEnabled());
    Press(Qt::Key_Z);
    EXPECT_EQ(FirstProjectName(*Active()), "Project 1");
    EXPECT_TRUE(m_app->GetCommands().Action(ID_EDIT_REDO)->isEnabled());
    Press(Qt::Key_Y);
    EXPECT_EQ(FirstProjectName(*Active()), "Bridge");
}

TEST_F(WorkspaceWindow, CtrlOOpensEachKindOfFileByItsExtension)
{
    MakeWorkspaceFile(At("plan.vnp"), "Bridge");
    ASSERT_TRUE(QFile::copy(At("plan.vnp"), At("old.GTR")));
    Write(At("map.TXT"), "Harbour\n\tDredge\n\tQuay\n");
    // The MS Project XML file comes from the workspace's own export.
    Press(Qt::Key_N);
    Rename("Tunnel");
    m_files.push_back(At("tunnel.xml"));
    Press(Qt::Key_S);
    ASSERT_TRUE(QFileInfo(At("tunnel.xml")).isFile());
    m_answers.push_back(QMessageBox::No); // an export leaves the workspace changed
    ASSERT_TRUE(m_app->CloseDocument(Active()));
    m_dialogs.clear();

    struct Case {
        const char* file;
        int origin;
        bool saveAs;
        const char* firstProject; // null: any name
    };
    const Case cases[] = {
        {"plan.vnp", CVantrelProjectDoc::OriginNative, false, "Bridge"},
        {"old.GTR", CVantrelProjectDoc::OriginNative, true, "Bridge"},
        {"map.TXT", CVantrelProjectDoc::OriginOutline, true, "Harbour"},
        {"tunnel.xml", CVantrelProjectDoc::OriginXml, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        m_files.push_back(At(c.file));
        Press(Qt::Key_O);
        ASSERT_EQ(DocumentCount(), 1u);
        CVantrelProjectDoc& document = *Active();
        EXPECT_EQ(document.GetPathName(), ToU16(At(c.file)));
        EXPECT_EQ(document.GetOrigin(), c.origin);
        EXPECT_EQ(document.GetSaveAsFlag(), c.saveAs);
        // Read from a foreign or older format: changed, so that it gets saved natively.
        EXPECT_EQ(document.IsModified(), c.saveAs);
        EXPECT_FALSE(document.GetModelDocument()->CanUndo());
        ASSERT_GE(ProjectsOf(document).GetProjectCount(), 1);
        if (c.firstProject) {
            EXPECT_EQ(FirstProjectName(document), c.firstProject);
        }
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(m_messages.empty());
        EXPECT_EQ(m_app->GetRecentFiles().value(0), At(c.file));
        m_answers.push_back(QMessageBox::No);
        ASSERT_TRUE(m_app->CloseDocument(&document));
    }

    // RTF is taken, but nothing is read from it.
    Write(At("letter.rtf"), "{\\rtf1 x}");
    CVantrelProjectDoc* rtf = m_app->OpenDocumentFile(At("letter.rtf"));
    ASSERT_NE(rtf, nullptr);
    EXPECT_EQ(rtf->GetOrigin(), CVantrelProjectDoc::OriginRtf);
    EXPECT_EQ(ProjectsOf(*rtf).GetProjectCount(), 0);
    EXPECT_TRUE(rtf->IsModified());
}

TEST_F(WorkspaceWindow, FailedOpenShowsWhyAndOpensNothing)
{
    MakeWorkspaceFile(At("plan.vnp"), "Bridge");
    const QByteArray good = Bytes(At("plan.vnp"));
    ASSERT_GT(good.size(), 64);
    QByteArray flipped = good;
    for (qsizetype i = good.size() / 2; i < good.size(); ++i)
        flipped[i] = char(0xFF);
    const QByteArray png("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* why = ""; // in the message besides the name
    };
    const Case cases[] = {
        {"cut.vnp", good.left(good.size() / 2)},
        {"flipped.vnp", flipped},
        {"empty.vnp", {}},
        {"text.vnp", "not a workspace"},
        {"broken.xml", "<Project><Tasks><Task>"},
        {"picture.txt", png, "binary data"},
        {"picture.xml", png, "The file is not XML."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(At(c.name), c.bytes);
        m_messages.clear();
        m_files.push_back(At(c.name));
        Press(Qt::Key_O);
        EXPECT_EQ(DocumentCount(), 0u);
        EXPECT_EQ(Active(), nullptr);
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_TRUE(m_messages[0].contains(c.name)) << m_messages[0].toStdString();
        EXPECT_TRUE(m_messages[0].contains(c.why)) << m_messages[0].toStdString();
        EXPECT_FALSE(m_app->GetRecentFiles().contains(At(c.name)));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    // A file named from outside that is not there (the file dialog offers none).
    for (const char* gone : {"gone.vnp", "gone.txt", "gone.xml"}) {
        m_messages.clear();
        EXPECT_EQ(m_app->OpenDocumentFile(At(gone)), nullptr);
        ASSERT_EQ(m_messages.size(), 1u) << gone;
        EXPECT_TRUE(m_messages[0].contains(gone) && m_messages[0].contains("does not exist"))
            << m_messages[0].toStdString();
    }
    // The same file whole again opens.
    m_files.push_back(At("plan.vnp"));
    Press(Qt::Key_O);
    EXPECT_EQ(DocumentCount(), 1u);
}

TEST_F(WorkspaceWindow, ARecentFileThatIsGoneSaysSoAndLeavesTheList)
{
    MakeWorkspaceFile(At("kept.vnp"), "Kept");
    MakeWorkspaceFile(At("gone.vnp"), "Gone");
    m_app->AddRecentFile(At("kept.vnp"));
    m_app->AddRecentFile(At("gone.vnp"));
    ASSERT_TRUE(QFile::remove(At("gone.vnp")));
    m_messages.clear();
    m_app->GetCommands().Action(ID_FILE_MRU_FIRST)->trigger();
    EXPECT_EQ(DocumentCount(), 0u);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(m_messages[0].contains("gone.vnp") && m_messages[0].contains("does not exist"))
        << m_messages[0].toStdString();
    EXPECT_EQ(m_app->GetRecentFiles(), QStringList{At("kept.vnp")});
    // The entry that is left opens as before.
    m_app->GetCommands().Action(ID_FILE_MRU_FIRST)->trigger();
    EXPECT_EQ(DocumentCount(), 1u);
}

TEST_F(WorkspaceWindow, CtrlSWritesByOrigin)
{
    MakeWorkspaceFile(At("plan.vnp"), "Bridge");
    ASSERT_TRUE(QFile::copy(At("plan.vnp"), At("old.gtr")));
    const QByteArray oldBytes = Bytes(At("old.gtr"));

    // A native file saves over itself without a dialog.
    m_files.push_back(At("plan.vnp"));
    Press(Qt::Key_O);
    Rename("Viaduct");
    m_dialogs.clear();
    Press(Qt::Key_S);
    EXPECT_TRUE(m_dialogs.empty());
    EXPECT_FALSE(Active()->IsModified());
    ASSERT_TRUE(m_app->CloseDocument(Active()));
    m_files.push_back(At("plan.vnp"));
    Press(Qt::Key_O);
    EXPECT_EQ(FirstProjectName(*Active()), "Viaduct");
    ASSERT_TRUE(m_app->CloseDocument(Active()));

    // An older ".gtr" always runs Save As, proposes its name without the extension and writes
    // a ".vnp" after the whole chosen name.
    m_files.push_back(At("old.gtr"));
    Press(Qt::Key_O);
    m_proposed.clear();
    m_files.push_back(At("old.gtr"));
    Press(Qt::Key_S);
    ASSERT_EQ(m_proposed.size(), 1u);
    EXPECT_EQ(QFileInfo(m_proposed[0]).completeBaseName(), "old");
    EXPECT_TRUE(QFileInfo(At("old.gtr.vnp")).isFile());
    EXPECT_EQ(Bytes(At("old.gtr")), oldBytes);
    EXPECT_EQ(Active()->GetPathName(), ToU16(At("old.gtr.vnp")));
    EXPECT_FALSE(Active()->IsModified());
    // The flag stays: the next change again asks for a name.
    Rename("Again");
    m_proposed.clear();
    Press(Qt::Key_S);
    EXPECT_EQ(m_proposed.size(), 1u);
    m_answers.push_back(QMessageBox::No);
    ASSERT_TRUE(m_app->CloseDocument(Active()));

    // A new workspace has no path: Save runs Save As, and a name without extension gets ".vnp".
    Press(Qt::Key_N);
    Rename("Fresh");
    m_files.push_back(At("fresh"));
    Press(Qt::Key_S);
    EXPECT_TRUE(QFileInfo(At("fresh.vnp")).isFile());
    EXPECT_EQ(Active()->GetPathName(), ToU16(At("fresh.vnp")));
    EXPECT_EQ(m_app->GetRecentFiles().value(0), At("fresh.vnp"));

    // A file that cannot be made says so and changes nothing.
    Rename("Fresher");
    m_files.push_back(At("none/fresh.vnp"));
    Press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(m_messages, std::vector<QString>{"The file \"" + At("none/fresh.vnp") +
                                               "\" could not be saved: No such file or directory."});
    EXPECT_EQ(Active()->GetPathName(), ToU16(At("fresh.vnp")));
    EXPECT_TRUE(Active()->IsModified());
    EXPECT_EQ(m_app->GetRecentFiles().value(0), At("fresh.vnp"));
}

// Saving under a new name retitles every window of the workspace at once, not only when it
// is next activated.
TEST_F(WorkspaceWindow, SaveAsRetitlesEveryWindowOfTheWorkspace)
{
    Press(Qt::Key_N);
    Press(Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
    m_files.push_back(At("renamed.vnp"));
    Press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(Active()->GetPathName(), ToU16(At("renamed.vnp")));
    const QList<QMdiSubWindow*> windows = m_app->GetMainFrame()->GetMdiArea()->subWindowList();
    ASSERT_EQ(windows.size(), 2);
    for (QMdiSubWindow* window : windows)
        EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("renamed.vnp"))) << window->windowTitle().toStdString();
}

TEST_F(WorkspaceWindow, SaveAsToAForeignFormatExportsAndKeepsPathAndChange)
{
    MakeWorkspaceFile(At("plan.vnp"), "Bridge");
    struct Case {
        const char* file;
    };
    for (const Case& c : {Case{"plan.txt"}, Case{"plan.xml"}}) {
        SCOPED_TRACE(c.file);
        m_files.push_back(At("plan.vnp"));
        Press(Qt::Key_O);
        Rename(c.file); // each time a new name, or nothing would change
        m_files.push_back(At(c.file));
        Press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_TRUE(QFileInfo(At(c.file)).size() > 0);
        EXPECT_EQ(Active()->GetPathName(), ToU16(At("plan.vnp")));
        EXPECT_TRUE(Active()->IsModified());
        EXPECT_EQ(Active()->GetOrigin(), CVantrelProjectDoc::OriginNative);
        EXPECT_TRUE(m_messages.empty());
        // The next Save writes the native file again.
        Press(Qt::Key_S);
        EXPECT_FALSE(Active()->IsModified());
        ASSERT_TRUE(m_app->CloseDocument(Active()));
    }
}

TEST_F(WorkspaceWindow, ClosingAChangedWorkspaceAsksFirst)
{
    MakeWorkspaceFile(At("plan.vnp"), "Bridge");
    const QByteArray saved = Bytes(At("plan.vnp"));
    struct Case {
        const char* name;
        std::vector<int> answers;
        bool saveAsFirst; // the workspace has no file yet
        bool closed;
        bool written;
    };
    const Case cases[] = {
        {"Cancel", {QMessageBox::Cancel}, false, false, false},
        {"No", {QMessageBox::No}, false, true, false},
        {"Yes", {QMessageBox::Yes}, false, true, true},
        // Yes, then the Save As dialog cancelled: the edits must not be lost.
        {"YesSaveAsCancelled", {QMessageBox::Yes}, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(At("plan.vnp"), saved);
        if (c.saveAsFirst) {
            Press(Qt::Key_N);
        } else {
            m_files.push_back(At("plan.vnp"));
            Press(Qt::Key_O);
        }
        Rename("Changed");
        const QString title = Active()->GetTitle();
        EXPECT_EQ(title.startsWith("VantrelProject"), c.saveAsFirst);
        m_prompts.clear();
        m_answers.assign(c.answers.begin(), c.answers.end());
        m_app->GetCommands().Action(ID_FILE_CLOSE)->trigger();
        EXPECT_EQ(m_prompts, std::vector<QString>{"Save changes to " + title + "?"});
        EXPECT_EQ(DocumentCount(), c.closed ? 0u : 1u);
        EXPECT_EQ(Bytes(At("plan.vnp")) != saved, c.written);
        if (!c.closed) {
            EXPECT_EQ(FirstProjectName(*Active()), "Changed");
            m_answers.push_back(QMessageBox::No);
            ASSERT_TRUE(m_app->CloseDocument(Active()));
        }
    }

    // Closing the main window asks for every changed workspace; Cancel keeps all of them.
    Press(Qt::Key_N);
    Rename("One");
    Press(Qt::Key_N);
    Rename("Two");
    m_prompts.clear();
    m_answers = {QMessageBox::No, QMessageBox::Cancel};
    EXPECT_FALSE(m_app->GetMainFrame()->close());
    EXPECT_EQ(m_prompts.size(), 2u);
    EXPECT_EQ(DocumentCount(), 2u);
    m_answers = {QMessageBox::No, QMessageBox::No};
    EXPECT_TRUE(m_app->GetMainFrame()->close());
    EXPECT_EQ(DocumentCount(), 0u);
}

TEST_F(WorkspaceWindow, AutoSaveWritesOnlyNativeWorkspaceFiles)
{
    ASSERT_TRUE(std::filesystem::create_directory(m_dir / "v1.xml"));
    MakeWorkspaceFile(At("plan.vnp"), "Bridge");
    ASSERT_TRUE(QFile::copy(At("plan.vnp"), At("old.gtr")));
    ASSERT_TRUE(QFile::copy(At("plan.vnp"), At("v1.xml/inner.vnp")));
    m_files.push_back(At("plan.vnp"));
    Press(Qt::Key_O);
    Rename("Tunnel");
    m_files.push_back(At("tunnel.xml"));
    Press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier); // an export: the file is foreign
    m_answers.push_back(QMessageBox::No);
    ASSERT_TRUE(m_app->CloseDocument(Active()));

    struct Case {
        const char* name;
        const char* file;
        bool copy;
        const char* written; // null: nothing at all
    };
    const Case cases[] = {
        {"OverTheFile", "plan.vnp", false, "plan.vnp"},
        {"CopyBeside", "plan.vnp", true, "C_plan.vnp"},
        {"DotInAFolderName", "v1.xml/inner.vnp", true, "v1.xml/C_inner.vnp"},
        {"ImportedXml", "tunnel.xml", false, nullptr},
        {"ImportedXmlCopy", "tunnel.xml", true, nullptr},
        {"OlderFormat", "old.gtr", false, nullptr},
    };
    m_app->GetData()->SetAutosaveAllProjects(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path folder = (m_dir / c.file).parent_path();
        // The backup a save over the file leaves is not what this test looks at.
        auto listing = [&folder] {
            std::map<std::string, QByteArray> files;
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                if (entry.path().extension() != ".bak")
                    files[entry.path().filename().string()] = Bytes(QString::fromStdString(entry.path().string()));
            return files;
        };
        std::filesystem::remove(folder / ("C_" + std::filesystem::path(c.file).filename().string()));
        m_files.push_back(At(c.file));
        Press(Qt::Key_O);
        ASSERT_EQ(DocumentCount(), 1u);
        Rename(c.name);
        const auto before = listing();
        const QStringList recent = m_app->GetRecentFiles();
        m_app->GetData()->SetAutosaveRename(c.copy);
        m_app->AutosaveDocuments();

        auto after = listing();
        auto others = before;
        if (c.written) {
            const std::string written = std::filesystem::path(c.written).filename().string();
            ASSERT_TRUE(after.count(written));
            EXPECT_NE(after[written], others[written]);
            after.erase(written);
            others.erase(written);
        }
        EXPECT_EQ(after, others);
        // Only a save over the file makes the workspace saved; a copy touches neither the
        // workspace's path, its changed state nor the recent files.
        EXPECT_EQ(Active()->GetPathName(), ToU16(At(c.file)));
        EXPECT_EQ(Active()->IsModified(), !(c.written && !c.copy));
        EXPECT_EQ(m_app->GetRecentFiles(), recent);
        EXPECT_TRUE(m_messages.empty());
        m_answers.push_back(QMessageBox::No);
        ASSERT_TRUE(m_app->CloseDocument(Active()));
    }
}

// A file the user may not write opens read only; Save asks for another name and a save
// over the protected file is refused with the reason.
TEST_F(WorkspaceWindow, WriteProtectedWorkspaceOpensReadOnly)
{
    MakeWorkspaceFile(At("plan.vnp"), "Bridge");
    ASSERT_TRUE(QFile::setPermissions(At("plan.vnp"), QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                          QFileDevice::ReadOther));
    const QByteArray protectedBytes = Bytes(At("plan.vnp"));
    m_files.push_back(At("plan.vnp"));
    Press(Qt::Key_O);
    ASSERT_EQ(DocumentCount(), 1u);
    EXPECT_TRUE(Active()->IsReadOnly());
    EXPECT_EQ(Active()->GetTitle(), "plan.vnp (Read Only)");
    QMdiSubWindow* window = m_app->GetMainFrame()->GetMdiArea()->subWindowList().value(0);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->windowTitle().contains("(Read Only)")) << window->windowTitle().toStdString();

    Rename("Viaduct");
    m_proposed.clear();
    m_files.push_back(At("plan.vnp")); // Save goes to Save As; the same file is refused
    Press(Qt::Key_S);
    ASSERT_EQ(m_proposed.size(), 1u);
    EXPECT_EQ(m_messages,
              std::vector<QString>{"The file \"" + At("plan.vnp") + "\" could not be saved: Permission denied."});
    EXPECT_EQ(Bytes(At("plan.vnp")), protectedBytes);
    using std::filesystem::perms;
    EXPECT_EQ(std::filesystem::status(m_dir / "plan.vnp").permissions(),
              perms::owner_read | perms::group_read | perms::others_read);
    EXPECT_TRUE(Active()->IsModified());

    m_files.push_back(At("copy.vnp"));
    Press(Qt::Key_S);
    EXPECT_FALSE(Active()->IsModified());
    EXPECT_FALSE(Active()->IsReadOnly());
    EXPECT_EQ(Active()->GetTitle(), "copy.vnp");
}

// The program that opens a workspace holds its lock: another program's lock offers a read-only
// opening, a dead program's is taken over.
TEST_F(WorkspaceWindow, LockedWorkspaceOffersToOpenReadOnly)
{
    MakeWorkspaceFile(At("plan.vnp"), "Bridge");
    const QString lockPath = At(".plan.vnp.lock");
    {
        QLockFile other(lockPath); // another program of the user holds the file
        ASSERT_TRUE(other.tryLock(0));
        m_answers.push_back(QMessageBox::No);
        m_files.push_back(At("plan.vnp"));
        Press(Qt::Key_O);
        EXPECT_EQ(DocumentCount(), 0u);
        ASSERT_EQ(m_prompts.size(), 1u);
        EXPECT_TRUE(m_prompts[0].contains("is open in another program")) << m_prompts[0].toStdString();

        m_answers.push_back(QMessageBox::Yes);
        m_files.push_back(At("plan.vnp"));
        Press(Qt::Key_O);
        ASSERT_EQ(DocumentCount(), 1u);
        EXPECT_TRUE(Active()->IsReadOnly());
        // Save As onto the held file is refused: the other program's work would be lost.
        Rename("Mine");
        m_files.push_back(At("plan.vnp"));
        Press(Qt::Key_S);
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_TRUE(m_messages[0].contains("open in another program")) << m_messages[0].toStdString();
        m_answers.push_back(QMessageBox::No);
        ASSERT_TRUE(m_app->CloseDocument(Active()));
    }

    // A program that died holding the lock: the next one takes it over without asking.
    const pid_t dead = ::fork();
    ASSERT_GE(dead, 0);
    if (dead == 0) {
        QLockFile left(lockPath);
        ::_exit(left.tryLock(0) ? 0 : 1); // never unlocked
    }
    int status = 0;
    ASSERT_EQ(::waitpid(dead, &status, 0), dead);
    ASSERT_TRUE(QFileInfo(lockPath).exists());
    m_prompts.clear();
    m_files.push_back(At("plan.vnp"));
    Press(Qt::Key_O);
    ASSERT_EQ(DocumentCount(), 1u);
    EXPECT_TRUE(m_prompts.empty());
    EXPECT_FALSE(Active()->IsReadOnly());
    QLockFile probe(lockPath);
    EXPECT_FALSE(probe.tryLock(0)); // held by this program now
    ASSERT_TRUE(m_app->CloseDocument(Active()));
    EXPECT_TRUE(probe.tryLock(0)); // and given back when it closes
}

// A save over a file that changed on disk since it was read asks first; so does one that
// would break a hard link.
TEST_F(WorkspaceWindow, SaveAsksBeforeReplacingAChangedFile)
{
    MakeWorkspaceFile(At("plan.vnp"), "Bridge");
    MakeWorkspaceFile(At("other.vnp"), "Elsewhere");
    m_files.push_back(At("plan.vnp"));
    Press(Qt::Key_O);
    Rename("Mine");
    // Another program saves the file meanwhile.
    ASSERT_TRUE(QFile::remove(At("plan.vnp")));
    ASSERT_TRUE(QFile::copy(At("other.vnp"), At("plan.vnp")));
    const QByteArray theirs = Bytes(At("plan.vnp"));

    m_answers.push_back(QMessageBox::No);
    Press(Qt::Key_S);
    ASSERT_EQ(m_prompts.size(), 1u);
    EXPECT_TRUE(m_prompts[0].contains("was changed on disk")) << m_prompts[0].toStdString();
    EXPECT_EQ(Bytes(At("plan.vnp")), theirs);
    EXPECT_TRUE(Active()->IsModified());

    m_answers.push_back(QMessageBox::Yes);
    Press(Qt::Key_S);
    EXPECT_EQ(m_prompts.size(), 2u);
    EXPECT_FALSE(Active()->IsModified());
    EXPECT_NE(Bytes(At("plan.vnp")), theirs);

    // Its own save does not count as a change: the next save asks nothing.
    Rename("Again");
    Press(Qt::Key_S);
    EXPECT_EQ(m_prompts.size(), 2u);
    EXPECT_FALSE(Active()->IsModified());

    // A second name of the file keeps the old content: said before the save.
    std::filesystem::create_hard_link(m_dir / "plan.vnp", m_dir / "linked.vnp");
    const QByteArray linked = Bytes(At("linked.vnp"));
    Rename("Linked");
    m_answers.push_back(QMessageBox::No);
    Press(Qt::Key_S);
    ASSERT_EQ(m_prompts.size(), 3u);
    EXPECT_TRUE(m_prompts[2].contains("hard links")) << m_prompts[2].toStdString();
    EXPECT_TRUE(Active()->IsModified());
    m_answers.push_back(QMessageBox::Yes);
    Press(Qt::Key_S);
    EXPECT_FALSE(Active()->IsModified());
    EXPECT_EQ(Bytes(At("linked.vnp")), linked);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(WorkspaceWindow, AutoSaveLeavesUnchangedWorkspacesAlone)
{
    MakeWorkspaceFile(At("plan.vnp"), "Bridge");
    m_files.push_back(At("plan.vnp"));
    Press(Qt::Key_O);
    ASSERT_FALSE(Active()->IsModified());
    std::filesystem::remove(m_dir / "plan.vnp.bak");
    for (const bool copy : {false, true}) {
        m_app->GetData()->SetAutosaveRename(copy);
        m_app->AutosaveDocuments();
    }
    EXPECT_FALSE(QFileInfo(At("C_plan.vnp")).exists());
    EXPECT_FALSE(QFileInfo(At("plan.vnp.bak")).exists()); // a save over the file would leave it
    EXPECT_TRUE(m_messages.empty());
    // Changed, it is written again.
    Rename("Tunnel");
    m_app->AutosaveDocuments();
    EXPECT_TRUE(QFileInfo(At("C_plan.vnp")).exists());
}

TEST_F(WorkspaceWindow, ExportsReportWhatFailedButNotWhatWasCancelled)
{
    Press(Qt::Key_N);
    Rename("Bridge");
    struct Case {
        const char* name;
        int command;
        const char* target;
        bool cancelOptions;
        bool message;
    };
    const Case cases[] = {
        {"OutlineWritten", ID_EXPORT_OUTLINE, "bridge.txt", false, false},
        {"XmlWritten", ID_EXPORT_XML, "bridge.xml", false, false},
        {"OutlineIntoNoFolder", ID_EXPORT_OUTLINE, "none/bridge.txt", false, true},
        {"XmlIntoNoFolder", ID_EXPORT_XML, "none/bridge.xml", false, true},
        {"XmlOptionsCancelled", ID_EXPORT_XML, "cancelled.xml", true, false},
        {"OutlineOptionsCancelled", ID_EXPORT_OUTLINE, "cancelled.txt", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_operations->SetMSProjectXmlOptionsProvider([&c](CGTDocument&) -> std::optional<MSProjectXmlExportOptions> {
            if (c.cancelOptions)
                return std::nullopt;
            return MSProjectXmlExportOptions{};
        });
        m_operations->SetOutlineOptionsProvider([&c](CGTDocument&) -> std::optional<GTOutlineExportOptions> {
            if (c.cancelOptions)
                return std::nullopt;
            return GTOutlineExportOptions{};
        });
        m_messages.clear();
        m_proposed.clear();
        m_files.push_back(At(c.target));
        m_app->GetCommands().Action(c.command)->trigger();
        ASSERT_EQ(m_proposed.size(), 1u);
        EXPECT_EQ(QFileInfo(m_proposed[0]).completeBaseName(), "VantrelProject1");
        const QString why = "The file \"" + At(c.target) + "\" could not be saved: No such file or directory.";
        EXPECT_EQ(m_messages, c.message ? std::vector<QString>{why} : std::vector<QString>{});
        EXPECT_EQ(QFileInfo(At(c.target)).isFile(), !c.message && !c.cancelOptions);
        // An export is no save: path, origin and changed state stay.
        EXPECT_TRUE(Active()->GetPathName().empty());
        EXPECT_TRUE(Active()->IsModified());
        EXPECT_EQ(Active()->GetOrigin(), CVantrelProjectDoc::OriginNative);
    }
}

// A workspace window as the child frames will be: its document, its kind and its view.
class FakeFrame : public QMdiSubWindow, public IGTChildFrame {
public:
    FakeFrame(CVantrelProjectDoc* document, EGTViewKind kind, CGTViewController* view)
        : m_document(document), m_kind(kind), m_view(view)
    {
    }
    CVantrelProjectDoc* GetDocument() const override { return m_document; }
    EGTViewKind GetViewKind() const override { return m_kind; }
    CGTViewController* GetViewController() const override { return m_view; }
    void OnPrintCommand(int commandId) override { printed.push_back(commandId); }

    std::vector<int> printed;

private:
    CVantrelProjectDoc* m_document;
    EGTViewKind m_kind;
    CGTViewController* m_view;
};

// Takes every filter and counts how often it re-filtered.
struct FilteredView : CGTViewController {
    FilteredView() : CGTViewController(nullptr, false, false) {}
    bool AcceptsFilter(std::int32_t) override { return true; }
    void ApplyFilter() override { ++applied; }
    int applied = 0;
};

struct AnnouncementLog : CQNListener {
    bool OnNotify(CQNBroadcaster*, CQNNotification* notification) override
    {
        if (auto* message = dynamic_cast<CQNFilterNotificationMessage*>(notification))
            heard.push_back({message->GetCode(), message->GetFilterID()});
        return false;
    }
    std::vector<std::pair<std::int32_t, std::int32_t>> heard;
};

TEST_F(WorkspaceWindow, CurrentWorkspaceWindowDecidesFiltersAndPrinting)
{
    CQNFilterManager& filters = m_app->GetData()->GetFilterManager();
    auto add = [&filters](const char16_t* name, std::int32_t type) {
        CQNFilter& filter = filters.CreateFilter();
        filter.SetName(name);
        filter.SetType(type);
        return filter.GetID();
    };
    add(u"Open projects", 0);
    const std::int32_t late = add(u"Late", 1);
    add(u"Workers", 2);
    const std::int32_t costly = add(u"Costly", 1);
    AnnouncementLog log;
    filters.AddListener(&log);

    Press(Qt::Key_N);
    Rename("Edited"); // something to undo
    CMainFrame* main = m_app->GetMainFrame();
    CGTCommandRegistry& commands = m_app->GetCommands();
    QMenu menu;
    menu.addAction(commands.Action(ID_FILTER_LIST));
    auto entries = [&] {
        commands.RebuildLists(&menu);
        commands.UpdateAll();
        QStringList texts;
        for (QAction* action : menu.actions())
            if (action->isVisible())
                texts << action->text() + "=" + action->data().toString();
        return texts;
    };
    // No workspace window (New's Gantt chart closed): only the greyed placeholder, and the
    // commands are off.
    Active()->CloseFrames();
    EXPECT_EQ(entries(), (QStringList{"No Filters Available=32911"}));
    EXPECT_FALSE(commands.Action(ID_FILE_PRINT)->isEnabled());
    EXPECT_FALSE(commands.Action(ID_FILTER_LIST)->isEnabled());
    EXPECT_FALSE(commands.Action(ID_FILTER_SELECTOR)->isEnabled());
    EXPECT_FALSE(commands.Action(ID_FILTER_EDIT)->isEnabled());

    FilteredView view;
    auto* gantt = new FakeFrame(Active(), GTViewTasks, &view);
    main->GetMdiArea()->addSubWindow(gantt);
    gantt->show();
    main->GetMdiArea()->setActiveSubWindow(gantt);
    EXPECT_EQ(entries(), (QStringList{"Late=41000", "Costly=41001"}));
    EXPECT_TRUE(commands.Action(ID_FILTER_SELECTOR)->isEnabled());
    EXPECT_TRUE(commands.Action(ID_FILTER_EDIT)->isEnabled());
    EXPECT_FALSE(commands.Action(ID_FILTER_RESET)->isEnabled());
    EXPECT_TRUE(commands.Action(ID_EDIT_UNDO)->isEnabled());

    // Printing goes to the current window.
    Press(Qt::Key_P);
    Press(Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(gantt->printed, (std::vector<int>{ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW}));

    menu.actions().last()->trigger();
    EXPECT_EQ(view.GetFilter(), costly);
    EXPECT_EQ(view.applied, 1);
    EXPECT_EQ(log.heard, (std::vector<std::pair<std::int32_t, std::int32_t>>{{2, costly}}));
    EXPECT_TRUE(commands.Action(ID_FILTER_RESET)->isEnabled());
    commands.Action(ID_FILTER_RESET)->trigger();
    EXPECT_EQ(view.GetFilter(), -1);
    // A command id that the list never gave applies filter 0.
    Active()->OnApplyFilter(41999, &view);
    EXPECT_EQ(view.GetFilter(), 0);
    EXPECT_NE(late, 0); // filter 0 is a project filter; the view took it regardless

    // Renumbered at each opening; a network diagram has no filters.
    EXPECT_EQ(entries(), (QStringList{"Late=41000", "Costly=41001"}));
    auto* network = new FakeFrame(Active(), GTViewNetworkDiagram, nullptr);
    main->GetMdiArea()->addSubWindow(network);
    network->show();
    main->GetMdiArea()->setActiveSubWindow(network);
    EXPECT_EQ(entries(), (QStringList{"No Filters Available=32911"}));
    EXPECT_FALSE(commands.Action(ID_FILTER_SELECTOR)->isEnabled());
    // The network diagram keeps no history of its own: no undo while it is current.
    EXPECT_FALSE(commands.Action(ID_EDIT_UNDO)->isEnabled());

    // While the workspace prints, its filter list stays empty.
    main->GetMdiArea()->setActiveSubWindow(gantt);
    Active()->GetModelDocument()->SetPrinting(true);
    EXPECT_EQ(entries(), (QStringList{"No Filters Available=32911"}));
    Active()->GetModelDocument()->SetPrinting(false);
    filters.RemoveListener(&log);
    main->GetMdiArea()->closeAllSubWindows();
}

TEST_F(WorkspaceWindow, GanttViewListNamesEveryProjectAtEachOpening)
{
    Press(Qt::Key_N);
    Rename("Bridge");
    CGTProject* second = dynamic_cast<CGTProject*>(ProjectsOf(*Active()).AddProject());
    ASSERT_NE(second, nullptr);
    second->SetName(u"Tunnel");
    CGTCommandRegistry& commands = m_app->GetCommands();
    QMenu menu;
    menu.addAction(commands.Action(ID_GANTT_VIEW_LIST));
    auto entries = [&] {
        commands.RebuildLists(&menu);
        QStringList texts;
        for (QAction* action : menu.actions())
            if (action->isVisible())
                texts << action->text() + "=" + action->data().toString();
        return texts;
    };
    EXPECT_EQ(entries(), (QStringList{"Bridge=40000", "Tunnel=40001"}));
    EXPECT_EQ(Active()->GetProjectCommandId(second->GetID()), 40001);
    EXPECT_EQ(Active()->GetProjectCommandId(-5), 0);
    ProjectsOf(*Active()).DeleteProject(FirstProject(*Active()));
    EXPECT_EQ(entries(), (QStringList{"Tunnel=40000"}));
}

// The workspace dialogs as the dialog layer will register them: each records what it was
// given and answers as told.
struct ScriptedProperties : IGTWorkspasePropDlgController {
    void SetData(CGTDocument* document) override { given = document; }
    int ShowModal() override { return answer; }
    CGTDocument* given = nullptr;
    int answer = 0;
};
struct ScriptedCalendar : IGTEditCalendarDlgController {
    void SetData(IQNKernel* kernel) override { given = kernel; }
    int ShowModal() override { return 1; }
    IQNKernel* given = nullptr;
};
struct ScriptedPageSetup : IGTPageSetupDlgController {
    void SetData(CGTDocument* document) override { given = document; }
    int ShowModal() override { return 1; }
    int GetFollowUpCommand() const override { return followUp; }
    CGTDocument* given = nullptr;
    int followUp = 0;
};
struct ScriptedFilters : IGTFilterDlgController {
    void SetFormatManager(INBFormatManager* formats) override { this->formats = formats; }
    void SetFilters(CQNFilterManager* filters) override { this->filters = filters; }
    void SetViewController(IGTFilterTarget* view) override { this->view = view; }
    int ShowModal() override { return ++runs, 1; }
    INBFormatManager* formats = nullptr;
    CQNFilterManager* filters = nullptr;
    IGTFilterTarget* view = nullptr;
    int runs = 0;
};

struct DocumentMessages : CQNListener {
    bool OnNotify(CQNBroadcaster*, CQNNotification* notification) override
    {
        if (notification->IsKindOf(CGTNotificationDocumentMessage::StaticClassID()))
            ++count;
        return false;
    }
    int count = 0;
};

template <class T>
T& Install(CGTApplicationData& data, int id)
{
    auto controller = std::make_unique<T>();
    T& observed = *controller;
    data.GetDialogFactory().Register(id, std::move(controller));
    return observed;
}

TEST_F(WorkspaceWindow, WorkspaceDialogsRunOverTheActiveWorkspace)
{
    CGTApplicationData& data = *m_app->GetData();
    auto& properties = Install<ScriptedProperties>(data, GTDlgWorkspaceProp);
    auto& calendar = Install<ScriptedCalendar>(data, GTDlgEditCalendar);
    auto& pageSetup = Install<ScriptedPageSetup>(data, GTDlgPageSetup);
    auto& filterDialog = Install<ScriptedFilters>(data, GTDlgFilter);
    Press(Qt::Key_N);
    Press(Qt::Key_N);
    CGTDocument* model = Active()->GetModelDocument();

    // Confirmed properties (and only those) are announced to the views.
    DocumentMessages messages;
    model->AddListener(&messages);
    for (int answer : {0, 1}) {
        properties.answer = answer;
        Press(Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(properties.given, model);
        EXPECT_EQ(messages.count, answer);
    }
    model->RemoveListener(&messages);
    Press(Qt::Key_T);
    EXPECT_EQ(calendar.given, model->GetKernel());
    m_app->GetCommands().Action(ID_PAGE_SETUP)->trigger();
    EXPECT_EQ(pageSetup.given, model);

    // The filter dialog needs a window with rows, and gets its view.
    FilteredView view;
    auto* gantt = new FakeFrame(Active(), GTViewTasks, &view);
    m_app->GetMainFrame()->GetMdiArea()->addSubWindow(gantt);
    gantt->show();
    m_app->GetMainFrame()->GetMdiArea()->setActiveSubWindow(gantt);
    m_app->GetCommands().UpdateAll();
    m_app->GetCommands().Action(ID_FILTER_EDIT)->trigger();
    EXPECT_EQ(filterDialog.runs, 1);
    EXPECT_EQ(filterDialog.view, &view);
    EXPECT_EQ(filterDialog.filters, &data.GetFilterManager());
    EXPECT_NE(filterDialog.formats, nullptr);

    // A print button of Page Setup closes the sheet; its command then runs in the window.
    for (int command : {ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT}) {
        pageSetup.followUp = command;
        m_app->GetCommands().Action(ID_PAGE_SETUP)->trigger();
    }
    EXPECT_EQ(gantt->printed, (std::vector<int>{ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT}));

    // Not while the workspace prints.
    model->SetPrinting(true);
    m_app->GetCommands().UpdateAll();
    for (int id : {ID_WORKSPACE_PROPERTIES, ID_WORKSPACE_WORKING_TIME, ID_REPORTS, ID_FILTER_EDIT, ID_EXPORT_XML})
        EXPECT_FALSE(m_app->GetCommands().Action(id)->isEnabled()) << id;
    model->SetPrinting(false);
    m_app->GetMainFrame()->GetMdiArea()->closeAllSubWindows();
}

TEST_F(WorkspaceWindow, ImportIntoTheWorkspaceAddsProjectsOrSaysWhyNot)
{
    Press(Qt::Key_N);
    Rename("Tunnel");
    m_files.push_back(At("tunnel.xml"));
    Press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    Write(At("broken.xml"), "<Project><Tasks>");
    m_files.push_back(At("tunnel.xml"));
    m_app->GetCommands().Action(ID_IMPORT_XML_TO_WORKSPACE)->trigger();
    EXPECT_EQ(ProjectsOf(*Active()).GetProjectCount(), 2);
    EXPECT_TRUE(m_messages.empty());
    m_files.push_back(At("broken.xml"));
    m_app->GetCommands().Action(ID_IMPORT_XML_TO_WORKSPACE)->trigger();
    EXPECT_EQ(ProjectsOf(*Active()).GetProjectCount(), 2);
    EXPECT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(WorkspaceWindow, OpenAndImportShowWhatTheChartBuiltFromTheModelShows)
{
    ASSERT_NO_FATAL_FAILURE(SaveSmallPlanAsHouseFiles());

    // Each chart as the load left it, against the same chart built again from the model.
    const auto check = [](CGTGanttController& chart) {
        const std::vector<std::string> loaded = ChartPicture(chart);
        std::size_t items = 0;
        IGTTreeItemManager* tree = chart.GetProject()->GetTreeItemManager();
        for (IteratorT<IGTTreeItem> it = tree->GetItems(tree->GetRootItem(), true); !it.IsEnd(); it.Next())
            ++items;
        EXPECT_EQ(chart.ReadMaps()->items.size(), items);
        EXPECT_EQ(chart.ReadMaps()->links.size(), 4u);
        chart.RebuildAllItems();
        EXPECT_EQ(loaded, ChartPicture(chart));
    };
    for (const char* file : {"house.vnp", "house.xml"}) {
        SCOPED_TRACE(file);
        ASSERT_NE(m_app->OpenDocumentFile(At(file)), nullptr);
        auto* frame = dynamic_cast<CGTGanttFrame*>(m_app->GetMainFrame()->GetMdiArea()->activeSubWindow());
        ASSERT_NE(frame, nullptr);
        check(*frame->GetController());
        if (std::string(file) == "house.xml") {
            // The same file imported into the open workspace: a second project and its chart.
            m_files.push_back(At(file));
            m_app->GetCommands().Action(ID_IMPORT_XML_TO_WORKSPACE)->trigger();
            ASSERT_EQ(ProjectsOf(*Active()).GetProjectCount(), 2);
            const std::int32_t added = Active()->GetModelDocument()->GetLastAddedProjectID();
            CGTGanttController* chart = Active()->GetViews().GetGanttViews()->GetController(added);
            ASSERT_NE(chart, nullptr);
            check(*chart);
        }
        m_answers.push_back(QMessageBox::No);
        ASSERT_TRUE(m_app->CloseDocument(Active()));
    }
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(WorkspaceWindow, ALongLoadShowsHowFarItIsUnderTheWaitCursor)
{
    ASSERT_NO_FATAL_FAILURE(SaveSmallPlanAsHouseFiles());

    // Every load counts as long; what the status bar paints is seen as it is painted.
    const qn::test::ScopedHook<int> longLoads(&CGTLoadProgress::SetShowAfter, 0);
    struct Painted : QObject {
        std::vector<std::string> seen;
        std::vector<int> values;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            auto* meter = qobject_cast<QProgressBar*>(watched);
            if (meter && event->type() == QEvent::Paint) {
                const QCursor* cursor = QApplication::overrideCursor();
                const auto* text = meter->parentWidget()->findChild<QLabel*>("LoadProgressText");
                seen.push_back((text ? text->text().toStdString() : std::string("?")) + " " +
                               std::to_string(meter->value()) + "%" +
                               (cursor && cursor->shape() == Qt::WaitCursor ? " waiting" : " not waiting"));
                values.push_back(meter->value());
            }
            return false;
        }
    } painted;
    qApp->installEventFilter(&painted);
    QStatusBar* status = m_app->GetMainFrame()->statusBar();
    for (const char* file : {"house.vnp", "house.xml"}) {
        SCOPED_TRACE(file);
        painted.seen.clear();
        painted.values.clear();
        ASSERT_NE(m_app->OpenDocumentFile(At(file)), nullptr);
        ASSERT_FALSE(painted.seen.empty());
        EXPECT_EQ(painted.seen.back(), "Opening \"" + std::string(file) + "\"... 100% waiting");
        // One bar for the whole load: it never goes back, and each stage the load has (an
        // import builds links after its read) is seen moving it through the stage's band.
        EXPECT_TRUE(std::is_sorted(painted.values.begin(), painted.values.end()));
        const bool workspaceFile = std::string(file) == "house.vnp";
        for (const EQNLoadStage stage : {EQNLoadStage::Read, EQNLoadStage::Build, EQNLoadStage::Fill}) {
            const CGTLoadProgress::Band band = CGTLoadProgress::BandOf(workspaceFile, stage);
            if (band.from == band.to)
                continue;
            EXPECT_TRUE(std::any_of(painted.values.begin(), painted.values.end(),
                                    [&](int value) { return value > band.from && value <= band.to; }))
                << "stage " << static_cast<int>(stage) << " never moved the bar";
        }
        // Gone with the load, and the cursor with it.
        EXPECT_EQ(status->findChild<QProgressBar*>(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        m_answers.push_back(QMessageBox::No);
        ASSERT_TRUE(m_app->CloseDocument(Active()));
    }
    qApp->removeEventFilter(&painted);
}

} // namespace
