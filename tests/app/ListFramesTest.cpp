// The project list and resource sheet windows in the running shell, driven by keys and
// commands: rows made by Ins, edits typed into cells, Show Project, and printing to PDF.
#include "tests/app/ShellFixture.h"

#include "app/GTCommandRegistry.h"
#include "app/GTGanttFrame.h"
#include "app/GTOnePaneFrames.h"
#include "app/VantrelProjectDoc.h"
#include "appdata/GTCommandIds.h"
#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridControlCell.h"
#include "controls/grid/QNGridControlColumnHeader.h"
#include "controls/grid/QNGridControlRow.h"
#include "kernel/QNKernel.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTClassID.h"
#include "model/GTDocument.h"
#include "model/GTProject.h"
#include "model/GTProjectManager.h"
#include "model/GTResource.h"
#include "model/GTResourceManager.h"
#include "tests/support/PdfPages.h"
#include "views/lists/GTProjectController.h"
#include "views/lists/GTResourceController.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QPrintDialog>
#include <QClipboard>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace list_frames_test {

using qn::test::PdfPageCount;
using qn::test::ShellFixture;

class ListFrames : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        m_dialogScript = [this](QDialog& dialog) {
            if (auto* print = qobject_cast<QPrintDialog*>(&dialog)) {
                print->printer()->setOutputFormat(QPrinter::PdfFormat);
                print->printer()->setOutputFileName(m_pdf);
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        };
        ASSERT_TRUE(Start());
        m_app->GetMainFrame()->resize(1200, 800);
        Press(Qt::Key_N, Qt::ControlModifier);
        ASSERT_NE(m_app->GetActiveDocument(), nullptr);
    }

    void Press(int key, Qt::KeyboardModifiers modifiers)
    {
        CMainFrame* main = m_app->GetMainFrame();
        QApplication::setActiveWindow(main);
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
        QTest::keyClick(main, Qt::Key(key), modifiers);
        QApplication::processEvents();
    }
    // A key to whatever has the keyboard (the list's pane, or an open cell editor).
    static void Type(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, Qt::Key(key), modifiers);
        QApplication::processEvents();
    }
    // Each character to whatever has the keyboard then: the first one opens the cell editor.
    static void TypeText(const QString& text)
    {
        for (QChar c : text) {
            QWidget* target = QApplication::focusWidget();
            ASSERT_NE(target, nullptr);
            QTest::keyClicks(target, QString(c));
            QApplication::processEvents();
        }
    }
    void Run(int command)
    {
        m_app->GetCommands().UpdateAll();
        m_app->GetCommands().Action(command)->trigger();
        QApplication::processEvents();
    }

    CGTDocument* Document() const { return m_app->GetActiveDocument()->GetModelDocument(); }
    CGTListFrame* ListFrame() const
    {
        return dynamic_cast<CGTListFrame*>(m_app->GetMainFrame()->GetMdiArea()->currentSubWindow());
    }
    CQNGridControl& Grid() const { return *ListFrame()->GetListController()->GetGridControl(); }
    std::u16string Cell(int row, int column) const
    {
        CQNGridControlRow* r = Grid().GetLayoutRow(row);
        auto* cell = r ? dynamic_cast<CQNGridControlCell*>(r->GetChild(column)) : nullptr;
        return cell ? cell->GetText() : u"?";
    }
    IGTResource* FirstResource() const
    {
        auto* resources = dynamic_cast<IGTResourceManager*>(
            Document()->GetKernel()->GetObjectManager()->GetManagerObject(kGTClassResourceManager));
        IteratorT<IGTResource> it = resources->GetResources();
        return it.IsEnd() ? nullptr : it.GetCurrent();
    }
    // Puts the focus cell on a shown row and column, the pane having the keyboard.
    void Focus(int row, int column)
    {
        ListFrame()->GetPane()->setFocus();
        Grid().ClearSelection();
        Grid().SetFocusCell(row, column, true, true);
        QApplication::processEvents();
    }
    void Shot(const char* name)
    {
        const QString path = QString::fromStdString((m_dir / name).string());
        ASSERT_TRUE(m_app->GetMainFrame()->grab().save(path));
    }
    void PrintAndCount()
    {
        m_pdf = QString::fromStdString((m_dir / "list.pdf").string());
        QFile::remove(m_pdf);
        Press(Qt::Key_P, Qt::ControlModifier);
        ASSERT_TRUE(QFileInfo(m_pdf).isFile());
        CGTListController& list = *ListFrame()->GetListController();
        EXPECT_GT(list.GetPagesAcross() * list.GetPagesDown(), 0);
        if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
            return;
        EXPECT_EQ(PdfPageCount(m_pdf.toStdString()), list.GetContentPageCount());
        EXPECT_FALSE(Document()->IsPrinting());
    }

    QString m_pdf;
};

TEST_F(ListFrames, ProjectListShowsEditsAndPrints)
{
    Press(Qt::Key_J, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_NE(dynamic_cast<CGTProjectFrame*>(ListFrame()), nullptr);
    EXPECT_EQ(m_app->GetMainFrame()->GetActiveController().Get(), ListFrame()->GetViewController());
    ASSERT_EQ(Grid().GetLayoutRowCount(), 2);
    EXPECT_EQ(Cell(1, 0), u"1");

    // Ins adds a project and puts the focus on its name.
    Focus(1, 1);
    Type(Qt::Key_Insert);
    ASSERT_EQ(Grid().GetLayoutRowCount(), 3);
    EXPECT_EQ(Cell(2, 0), u"2");
    EXPECT_EQ(Grid().GetFocusRow(), 2);

    // A company typed and Enter: one undo step.
    Focus(1, 3);
    TypeText(QStringLiteral("ACME"));
    Type(Qt::Key_Return);
    EXPECT_EQ(Cell(1, 3), u"ACME");
    ASSERT_TRUE(Document()->Undo());
    EXPECT_EQ(Cell(1, 3), u"");
    ASSERT_TRUE(Document()->Redo());
    Shot("projects.png");

    // Show Project with two rows selected does nothing; with one it opens the chart.
    Focus(1, 1);
    Grid().AddRange(CQNGridSelectionRange{1, 1, 2, 1, true});
    Run(ID_PROJECT_SHOW);
    ASSERT_NE(ListFrame(), nullptr);
    PrintAndCount();
    Focus(2, 1);
    Run(ID_PROJECT_SHOW);
    auto* chart = dynamic_cast<CGTGanttFrame*>(m_app->GetMainFrame()->GetMdiArea()->currentSubWindow());
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->GetProjectId(), [&] {
        auto* projects = dynamic_cast<IGTProjectManager*>(
            Document()->GetKernel()->GetObjectManager()->GetManagerObject(kGTClassProjectManager));
        IteratorT<IGTProject> it = projects->GetProjects();
        it.Next();
        return it.GetCurrent()->GetID();
    }());
}

TEST_F(ListFrames, ResourceSheetTypesAndCostsAndPrints)
{
    Press(Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_NE(dynamic_cast<CGTResourceFrame*>(ListFrame()), nullptr);
    const int before = Grid().GetLayoutRowCount();
    Focus(before > 1 ? 1 : 0, 1);
    Type(Qt::Key_Insert);
    ASSERT_EQ(Grid().GetLayoutRowCount(), before + 1);
    const int row = before;
    EXPECT_EQ(Cell(row, 2), u"Worker");

    // Type cell: m picks Material, W picks Worker.
    struct TypeCase {
        int key;
        int type;
    } types[] = {{Qt::Key_M, GTResourceMaterial}, {Qt::Key_W, GTResourceWorker}, {Qt::Key_M, GTResourceMaterial}};
    IGTResource* resource = nullptr;
    for (const TypeCase& c : types) {
        SCOPED_TRACE(c.key);
        Focus(row, 2);
        Type(c.key);
        Type(Qt::Key_Return);
        // The newest resource is the last row's.
        auto* data = dynamic_cast<CGTResourceData*>(Grid().GetLayoutRow(row)->GetDataObject());
        ASSERT_NE(data, nullptr);
        resource = &data->GetResource();
        EXPECT_EQ(resource->GetType(), c.type);
    }

    // Cost cell of a material: 12.5 stores 12.5, "abc" nothing.
    struct CostCase {
        const char* text;
        double stored;
    } costs[] = {{"12.5", 12.5}, {"abc", 12.5}};
    for (const CostCase& c : costs) {
        SCOPED_TRACE(c.text);
        Focus(row, 3);
        TypeText(QString::fromLatin1(c.text));
        Type(Qt::Key_Return);
        EXPECT_DOUBLE_EQ(resource->GetStandardCost(), c.stored);
    }
    EXPECT_EQ(Cell(row, 3).find(u'/'), std::u16string::npos);
    Shot("resources.png");
    PrintAndCount();

    // Del deletes the selected resource.
    Focus(row, 1);
    Type(Qt::Key_Delete);
    EXPECT_EQ(Grid().GetLayoutRowCount(), before);
}

// Ctrl+Insert copies and Shift+Insert pastes in both lists, as they do in the Gantt chart.
TEST_F(ListFrames, CtrlInsertCopiesAndShiftInsertPastes)
{
    struct Case {
        const char* name;
        int key;
    } cases[] = {{"projects", Qt::Key_J}, {"resources", Qt::Key_R}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Press(c.key, Qt::ControlModifier | Qt::AltModifier);
        ASSERT_NE(ListFrame(), nullptr);
        if (Grid().GetLayoutRowCount() <= 1) {
            Focus(0, 1);
            Type(Qt::Key_Insert);
        }
        const int before = Grid().GetLayoutRowCount();
        Focus(before - 1, 1);
        QApplication::clipboard()->clear();
        Type(Qt::Key_Insert, Qt::ControlModifier);
        EXPECT_FALSE(QApplication::clipboard()->mimeData()->formats().isEmpty()) << "copied";
        Type(Qt::Key_Insert, Qt::ShiftModifier);
        EXPECT_EQ(Grid().GetLayoutRowCount(), before + 1) << "pasted";
    }
}

// Resources with a name and nothing in their last columns: a page column holding only those
// columns would print headers alone. Every page printed shows the resources' names.
TEST_F(ListFrames, ResourceSheetPrintsNoPageOfEmptyColumns)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    Press(Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_NE(dynamic_cast<CGTResourceFrame*>(ListFrame()), nullptr);
    Focus(Grid().GetLayoutRowCount() > 1 ? 1 : 0, 1);
    for (int i = 0; i < 3; ++i)
        Type(Qt::Key_Insert);
    const std::u16string name = Cell(1, 1);
    ASSERT_FALSE(name.empty());
    PrintAndCount();
    CGTListController& list = *ListFrame()->GetListController();
    ASSERT_GT(list.GetPagesAcross(), 1) << "the sheet is wider than a page";
    const int pages = PdfPageCount(m_pdf.toStdString());
    EXPECT_LT(pages, list.GetPagesAcross() * list.GetPagesDown());
    for (int page = 1; page <= pages; ++page)
        EXPECT_NE(qn::test::PdfPageText(m_pdf.toStdString(), page).find(std::string(name.begin(), name.end())),
                  std::string::npos)
            << "page " << page;
}

// Fit All Columns To Text and the four printing commands in both lists: Fit is offered and
// widens the name column to the longest name; printing is offered only while the list holds a
// row, so an empty list never prints pages of bare headings.
TEST_F(ListFrames, FitColumnsAndThePrintingCommandsFollowTheList)
{
    struct Case {
        const char* name;
        int key;
    } cases[] = {{"projects", Qt::Key_J}, {"resources", Qt::Key_R}};
    const int printing[] = {ID_FILE_PRINT_SETUP, ID_PAGE_SETUP, ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW};
    CGTCommandRegistry& commands = m_app->GetCommands();
    m_pdf = QString::fromStdString((m_dir / "empty.pdf").string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Press(c.key, Qt::ControlModifier | Qt::AltModifier);
        ASSERT_NE(ListFrame(), nullptr);
        for (int rows = Grid().GetLayoutRowCount(); rows > 1; rows = Grid().GetLayoutRowCount()) {
            Focus(1, 1);
            Type(Qt::Key_Delete);
            ASSERT_LT(Grid().GetLayoutRowCount(), rows) << "Del deletes the row";
        }
        commands.UpdateAll();
        for (int id : printing)
            EXPECT_FALSE(commands.Action(id)->isEnabled()) << id << " with no row";
        EXPECT_TRUE(commands.Action(ID_FIT_ALL_COLUMNS)->isEnabled());
        Press(Qt::Key_P, Qt::ControlModifier);
        EXPECT_FALSE(QFileInfo::exists(m_pdf)) << "nothing printed";

        Focus(0, 1);
        Type(Qt::Key_Insert);
        ASSERT_EQ(Grid().GetLayoutRowCount(), 2);
        commands.UpdateAll();
        for (int id : printing)
            EXPECT_TRUE(commands.Action(id)->isEnabled()) << id << " with one row";

        Focus(1, 1);
        TypeText(QStringLiteral("A name far longer than the column is wide"));
        Type(Qt::Key_Return);
        m_app->GetMainFrame()->grab(); // painted: the cells know how wide their text is
        CQNGridControlColumnHeader* name = Grid().GetColumnAtPosition(Grid().GetPositionOfColumn(1));
        ASSERT_NE(name, nullptr);
        const double before = name->GetWidth();
        const double text = Grid().GetLayoutRow(1)->GetCell(1)->GetTextExtent();
        ASSERT_GT(text, before);
        Run(ID_FIT_ALL_COLUMNS);
        EXPECT_DOUBLE_EQ(name->GetWidth(), text);
    }
}

} // namespace list_frames_test
