// A print job of a chart of many pages in the running shell: the job carries the workspace's
// title (the PDF's title), the main window takes no input while it runs, the printing dialog
// shows each page as it goes, and its Cancel ends the job after the page under way, leaving
// the workspace idle and as it was.
#include "tests/app/ShellFixture.h"

#include "app/GTCommandRegistry.h"
#include "app/GTGanttFrame.h"
#include "app/VantrelProjectDoc.h"
#include "app/VantrelProjectView.h"
#include "appdata/GTCommandIds.h"
#include "kernel/QNBroadcaster.h"
#include "kernel/QNKernel.h"
#include "kernel/QNNotification.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTCalendarUnits.h"
#include "model/GTClassID.h"
#include "model/GTDocument.h"
#include "model/GTProject.h"
#include "model/GTProjectManager.h"
#include "model/GTTask.h"
#include "platform/WQNPrintProgress.h"
#include "platform/WQNView.h"
#include "tests/support/PdfPages.h"
#include "views/gantt/GTGanttController.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMdiArea>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace print_job_test {

using qn::test::PdfPageCount;

// The Title of a PDF as pdfinfo reads it; empty when it cannot.
std::string PdfTitle(const std::string& path)
{
    const std::string command = "pdfinfo '" + path + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {};
    char line[512];
    std::string title;
    while (std::fgets(line, sizeof line, pipe)) {
        const std::string text(line);
        if (text.rfind("Title:", 0) == 0) {
            title = text.substr(6);
            title.erase(0, title.find_first_not_of(' '));
            title.erase(title.find_last_not_of("\r\n") + 1);
            break;
        }
    }
    pclose(pipe);
    return title;
}

QDialog* PrintingDialog()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->objectName() == CWQNPrintProgress::kDialogName)
            return qobject_cast<QDialog*>(window);
    return nullptr;
}

// Hears each page as the view prints it: what the printing dialog shows then, whether the
// main window took input, and at one page presses Cancel.
class PageWatch : public CQNListener {
public:
    explicit PageWatch(QWidget& main) : m_main(main) {}

    int cancelAt = 0; // 0: never
    std::vector<int> pages;
    std::vector<QString> shown; // the dialog's page text at each page; empty without a dialog
    bool mainTookInput = false;

    bool OnNotify(CQNBroadcaster*, CQNNotification* n) override
    {
        auto* print = dynamic_cast<CQNNotificationPrint*>(n);
        if (!print || print->GetKind() != 4)
            return false;
        pages.push_back(print->page);
        QDialog* dialog = PrintingDialog();
        auto* label = dialog ? dialog->findChild<QLabel*>(CWQNPrintProgress::kPageLabelName) : nullptr;
        shown.push_back(label ? label->text() : QString());
        mainTookInput = mainTookInput || m_main.isEnabled();
        if (print->page == cancelAt && dialog) {
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            QPushButton* cancel = buttons ? buttons->button(QDialogButtonBox::Cancel) : nullptr;
            EXPECT_NE(cancel, nullptr);
            if (cancel)
                QTest::mouseClick(cancel, Qt::LeftButton, {}, cancel->rect().center());
        }
        return false;
    }

private:
    QWidget& m_main;
};

class PrintJob : public qn::test::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
            GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
        m_pdf = QString::fromStdString((m_dir / "chart.pdf").string());
        m_dialogScript = [this](QDialog& dialog) {
            auto* print = qobject_cast<QPrintDialog*>(&dialog);
            if (!print)
                return int(QDialog::Rejected);
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(m_pdf);
            return int(QDialog::Accepted);
        };
        ASSERT_TRUE(Start());
        m_app->GetMainFrame()->resize(1200, 800);
        m_dialogs.clear(); // the start-up screen
    }

    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        CMainFrame* main = m_app->GetMainFrame();
        QApplication::setActiveWindow(main);
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
        QTest::keyClick(main, Qt::Key(key), modifiers);
        QApplication::processEvents();
    }
    CGTDocument* Document() const { return m_app->GetActiveDocument()->GetModelDocument(); }
    CGTGanttFrame* Chart() const
    {
        return dynamic_cast<CGTGanttFrame*>(m_app->GetMainFrame()->GetMdiArea()->currentSubWindow());
    }
    // A new workspace whose first project holds count tasks of a week each: many pages down.
    void MakeLongChart(int count)
    {
        Press(Qt::Key_N);
        ASSERT_NE(m_app->GetActiveDocument(), nullptr);
        AddTasks(count);
    }
    // Tasks up to count in the current workspace's first project, in one update.
    void AddTasks(int count)
    {
        CQNKernel& kernel = *Document()->GetKernel();
        auto* projects = dynamic_cast<CGTProjectManager*>(kernel.GetObjectManager()->GetManagerObject(kGTClassProjectManager));
        IGTTask* summary = projects->GetProjects().GetCurrent()->GetSummaryTask();
        CQNUpdateBracket<CQNKernel> update(kernel);
        while (summary->GetChildCount() < count) {
            IGTTask* task = summary->InsertChild(-1);
            task->SetName(u"Task");
            task->SetDuration(5.0 / 3.0, GTDurationDays);
        }
    }
    // Ctrl+P into a fresh PDF, the view's pages heard by watch.
    void Print(PageWatch& watch)
    {
        std::filesystem::remove(m_pdf.toStdString());
        CWQNView* view = Chart()->GetPrintView()->GetView();
        view->AddListener(&watch);
        Press(Qt::Key_P);
        view->RemoveListener(&watch);
    }

    QString m_pdf;
};

TEST_F(PrintJob, ShowsEachPageAndCancelStopsAfterThePageUnderWay)
{
    MakeLongChart(240);
    ASSERT_NE(Chart(), nullptr);
    CMainFrame& main = *m_app->GetMainFrame();
    const QString title = m_app->GetActiveDocument()->GetTitle();
    ASSERT_FALSE(title.isEmpty());

    // The whole job: every page shown as it went, the main window off throughout.
    PageWatch whole(main);
    Print(whole);
    CGTGanttController& controller = *Chart()->GetController();
    const int pages = controller.GetPagesAcross() * controller.GetPagesDown();
    ASSERT_GE(pages, 5) << "a chart of many pages";
    ASSERT_EQ(static_cast<int>(whole.pages.size()), pages);
    for (int page = 1; page <= pages; ++page)
        EXPECT_EQ(whole.shown[page - 1], QStringLiteral("Page %1").arg(page));
    EXPECT_FALSE(whole.mainTookInput);
    EXPECT_EQ(PdfPageCount(m_pdf.toStdString()), pages);
    EXPECT_EQ(PdfTitle(m_pdf.toStdString()), title.toStdString());
    EXPECT_TRUE(main.isEnabled());
    EXPECT_EQ(PrintingDialog(), nullptr);

    // Cancel while page 3 prints: that page is finished, no other is begun.
    Document()->SetModified(false);
    const bool couldUndo = Document()->CanUndo();
    PageWatch cancelled(main);
    cancelled.cancelAt = 3;
    Print(cancelled);
    EXPECT_EQ(cancelled.pages, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(PdfPageCount(m_pdf.toStdString()), 3);
    EXPECT_EQ(PrintingDialog(), nullptr);
    EXPECT_TRUE(main.isEnabled());
    EXPECT_FALSE(Document()->IsPrinting());
    EXPECT_FALSE(Document()->IsModified());
    EXPECT_EQ(Document()->CanUndo(), couldUndo);
    EXPECT_TRUE(m_messages.empty());
    m_app->GetCommands().UpdateAll();
    EXPECT_TRUE(m_app->GetCommands().Action(ID_FILE_PRINT)->isEnabled());
    EXPECT_TRUE(m_app->GetCommands().Action(ID_TASK_INSERT)->isEnabled());
}

// The chart's four printing commands follow its print test: on while its grid shows the
// project's row, off all together while the workspace prints.
TEST_F(PrintJob, ChartPrintingCommandsFollowItsPrintTest)
{
    MakeLongChart(0);
    ASSERT_NE(Chart(), nullptr);
    CGTCommandRegistry& commands = m_app->GetCommands();
    const int printing[] = {ID_FILE_PRINT_SETUP, ID_PAGE_SETUP, ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW};
    for (bool busy : {false, true, false}) {
        SCOPED_TRACE(busy ? "printing" : "idle");
        Document()->SetPrinting(busy);
        commands.UpdateAll();
        EXPECT_EQ(Chart()->GetController()->CanPrint(), !busy);
        for (int id : printing)
            EXPECT_EQ(commands.Action(id)->isEnabled(), !busy) << id;
    }
}

} // namespace print_job_test
