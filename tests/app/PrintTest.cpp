// Printing in the running shell: the Gantt chart through Print with the print dialog
// scripted to write a PDF, the preview offscreen, and printing from the command line and the
// shell's channel. The PDFs are read back with poppler's pdfinfo and pdftoppm.
#include "tests/app/ShellFixture.h"

#include "app/GTCommandRegistry.h"
#include "app/GTGanttFrame.h"
#include "app/GTOnePaneFrames.h"
#include "app/VantrelProjectDoc.h"
#include "app/VantrelProjectView.h"
#include "appdata/GTCommandIds.h"
#include "appdata/GTPrintingProperties.h"
#include "drawing/kernel/QNDDrawing.h"
#include "drawing/kernel/QNDSelectionManager.h"
#include "framework/QNApplication.h"
#include "kernel/QNKernel.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTCalendarUnits.h"
#include "model/GTClassID.h"
#include "model/GTDocument.h"
#include "model/GTLinkManager.h"
#include "model/GTProject.h"
#include "model/GTProjectManager.h"
#include "model/GTTask.h"
#include "tests/support/PdfPages.h"
#include "views/gantt/GTGanttController.h"
#include "views/netdiagram/GTNetDiagramController.h"
#include "views/drawings/NBDNDItemDrawing.h"
#include "views/drawings/NBDrawKernel.h"
#include "views/drawings/NBGanttDrawManager.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QMdiArea>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <cstdlib>
#include <filesystem>

namespace {

using qn::test::PdfPageCount;
using qn::test::ShellFixture;

// One page of the PDF as an image (pdftoppm at 50 dpi), kept beside the PDF for a look.
QImage PdfPage(const QString& path, int page)
{
    const QString stem = path + QStringLiteral("-page");
    QProcess render;
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-png"),
                                              QStringLiteral("-singlefile"), QStringLiteral("-f"),
                                              QString::number(page), QStringLiteral("-l"), QString::number(page), path,
                                              stem + QString::number(page)});
    if (!render.waitForFinished(30000) || render.exitCode() != 0)
        return QImage();
    return QImage(stem + QString::number(page) + QStringLiteral(".png"));
}

// Share of the page's pixels that are not white.
double Ink(const QImage& image)
{
    qint64 dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 200;
    return image.isNull() ? 0.0 : double(dark) / (double(image.width()) * image.height());
}

class Printing : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
            GTEST_SKIP() << "pdfinfo and pdftoppm (poppler-utils) are not installed";
        m_dialogScript = [this](QDialog& dialog) {
            if (auto* print = qobject_cast<QPrintDialog*>(&dialog)) {
                if (m_cancelPrint)
                    return int(QDialog::Rejected);
                print->printer()->setOutputFormat(QPrinter::PdfFormat);
                print->printer()->setOutputFileName(m_pdf);
                return int(QDialog::Accepted);
            }
            if (qobject_cast<QPrintPreviewDialog*>(&dialog)) {
                // The preview paints when it is laid out; offscreen it is asked to.
                auto* widget = dialog.findChild<QPrintPreviewWidget*>();
                if (widget) {
                    widget->updatePreview();
                    m_previewPages = widget->pageCount();
                    m_busyInPreview = Document()->IsPrinting();
                }
                return int(QDialog::Rejected);
            }
            return int(QDialog::Rejected);
        };
        m_pdf = QString::fromStdString((m_dir / "chart.pdf").string());
        ASSERT_TRUE(Start());
        m_app->GetMainFrame()->resize(1200, 800);
        m_dialogs.clear(); // the start-up screen
    }
    void TearDown() override
    {
        SetPrinterFactory(nullptr);
        ShellFixture::TearDown();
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
    CGTPrintingProperties& Settings() const
    {
        return *dynamic_cast<CGTPrintingProperties*>(Document()->GetPrintingProperties());
    }
    CGTGanttFrame* Chart() const
    {
        return dynamic_cast<CGTGanttFrame*>(m_app->GetMainFrame()->GetMdiArea()->currentSubWindow());
    }

    // A new workspace whose first project has a phase with tasks over a few weeks.
    void MakeWorkspace()
    {
        Press(Qt::Key_N);
        ASSERT_NE(m_app->GetActiveDocument(), nullptr);
        CQNKernel& kernel = *Document()->GetKernel();
        auto* projects = dynamic_cast<CGTProjectManager*>(kernel.GetObjectManager()->GetManagerObject(kGTClassProjectManager));
        IGTProject* project = projects->GetProjects().GetCurrent();
        CQNUpdateBracket<CQNKernel> update(kernel);
        IGTTask* phase = project->GetSummaryTask()->InsertChild(-1);
        phase->SetName(u"Foundations");
        for (const char16_t* name : {u"Survey", u"Excavate", u"Pour concrete", u"Cure"}) {
            IGTTask* task = phase->InsertChild(-1);
            task->SetName(name);
            task->SetDuration(5.0 / 3.0, GTDurationDays); // five working days
        }
    }

    IGTProject* CurrentProject() const
    {
        CQNKernel& kernel = *Document()->GetKernel();
        auto* projects = dynamic_cast<CGTProjectManager*>(kernel.GetObjectManager()->GetManagerObject(kGTClassProjectManager));
        return projects->GetProjects().GetCurrent();
    }
    // A new workspace whose first project holds count tasks of a week each, all starting
    // together, in one update.
    void MakeFlatWorkspace(int count)
    {
        Press(Qt::Key_N);
        ASSERT_NE(m_app->GetActiveDocument(), nullptr);
        CQNKernel& kernel = *Document()->GetKernel();
        IGTTask* summary = CurrentProject()->GetSummaryTask();
        CQNUpdateBracket<CQNKernel> update(kernel);
        while (summary->GetChildCount() < count) {
            IGTTask* task = summary->InsertChild(-1);
            task->SetName(u"Task");
            task->SetDuration(5.0 / 3.0, GTDurationDays);
        }
    }
    // Prints the active chart with the print command into a fresh file: its size in bytes.
    std::uintmax_t PrintToPdf()
    {
        std::filesystem::remove(m_pdf.toStdString());
        Press(Qt::Key_P);
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(m_pdf.toStdString(), error);
        return error ? 0 : size;
    }

    // The first project's tasks in one chain of finish-to-start links, then the network
    // diagram window (Ctrl+Alt+N).
    CGTNetDiagramFrame* OpenChainDiagram(int length)
    {
        Press(Qt::Key_N);
        CQNKernel& kernel = *Document()->GetKernel();
        auto* projects = dynamic_cast<CGTProjectManager*>(kernel.GetObjectManager()->GetManagerObject(kGTClassProjectManager));
        auto* links = dynamic_cast<CGTLinkManager*>(kernel.GetObjectManager()->GetManagerObject(kGTClassLinkManager));
        IGTTask* summary = projects->GetProjects().GetCurrent()->GetSummaryTask();
        {
            CQNUpdateBracket<CQNKernel> update(kernel);
            while (summary->GetChildCount() < length)
                summary->InsertChild(-1)->SetName(u"Step");
        }
        for (int i = 1; i < length; ++i)
            links->AddLink(summary->GetChild(i - 1), summary->GetChild(i), GTLinkFinishStart, 0.0, GTDurationDays,
                           false);
        Press(Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
        return dynamic_cast<CGTNetDiagramFrame*>(m_app->GetMainFrame()->GetMdiArea()->currentSubWindow());
    }
    // With VANTREL_VIEW_PICTURES set, the PDF is kept there for a look.
    void KeepPdf(const char* name) const
    {
        const char* keep = std::getenv("VANTREL_VIEW_PICTURES");
        if (keep && *keep)
            std::filesystem::copy_file(m_pdf.toStdString(), std::filesystem::path(keep) / name,
                                       std::filesystem::copy_options::overwrite_existing);
    }

    QString m_pdf;
    bool m_cancelPrint = false;
    int m_previewPages = -1;
    bool m_busyInPreview = true;
};

TEST_F(Printing, PrintCommandWritesThePagesThePaginationCounted)
{
    MakeWorkspace();
    ASSERT_NE(Chart(), nullptr);
    // Fit to two pages across and one down, with a title page and a legend page: four.
    Settings().scalingMode = 1;
    Settings().pagesAcross = 2;
    Settings().pagesDown = 1;
    Settings().SetTitleMode(CGTPrintingProperties::PartOwnPage);
    Settings().SetLegendMode(CGTPrintingProperties::PartOwnPage);
    Press(Qt::Key_P);
    ASSERT_TRUE(QFileInfo(m_pdf).isFile());
    EXPECT_EQ(PdfPageCount(m_pdf.toStdString()), 4);
    CGTGanttController* controller = Chart()->GetController();
    EXPECT_EQ(controller->GetPagesAcross(), 2);
    EXPECT_EQ(controller->GetPagesDown(), 1);
    EXPECT_FALSE(Document()->IsPrinting());
    EXPECT_TRUE(m_messages.empty());

    // The title page holds a line of text, the grid's page a good deal more.
    const double title = Ink(PdfPage(m_pdf, 1));
    const double grid = Ink(PdfPage(m_pdf, 2));
    EXPECT_GT(title, 0.0);
    EXPECT_GT(grid, 2.0 * title);
    EXPECT_GT(Ink(PdfPage(m_pdf, 3)), 0.0);
    EXPECT_GT(Ink(PdfPage(m_pdf, 4)), 0.0);

    // Actual size with everything on every page: the count follows the pagination's grid.
    Settings().scalingMode = 0;
    Settings().SetTitleMode(CGTPrintingProperties::PartEveryPage);
    Settings().SetLegendMode(CGTPrintingProperties::PartEveryPage);
    std::filesystem::remove(m_pdf.toStdString());
    Press(Qt::Key_P);
    ASSERT_TRUE(QFileInfo(m_pdf).isFile());
    EXPECT_EQ(PdfPageCount(m_pdf.toStdString()), controller->GetPagesAcross() * controller->GetPagesDown());
    EXPECT_FALSE(Document()->IsPrinting());
}

// The diagram prints alone, without its selection marks: fit to two pages across under a
// title page gives three pages (one chain is one row, so the width decides the scale); at
// actual size the chain is wider than a page and the PDF has the pages the pagination counted.
TEST_F(Printing, NetworkDiagramPrintsThePagesThePaginationCounted)
{
    CGTNetDiagramFrame* frame = OpenChainDiagram(12);
    ASSERT_NE(frame, nullptr);
    CGTNetDiagramController* controller = frame->GetController();
    CNBGanttDrawManager* manager = controller->GetDrawManager();
    ASSERT_EQ(controller->GetItemCount(), 12u);
    manager->SelectAll();
    Settings().scalingMode = 1;
    Settings().pagesAcross = 2;
    Settings().pagesDown = 1;
    Settings().SetTitleMode(CGTPrintingProperties::PartOwnPage);
    Press(Qt::Key_P);
    ASSERT_TRUE(QFileInfo(m_pdf).isFile());
    KeepPdf("network_diagram_fit.pdf");
    EXPECT_EQ(PdfPageCount(m_pdf.toStdString()), 3);
    EXPECT_EQ(controller->GetPagesAcross(), 2);
    EXPECT_EQ(controller->GetPagesDown(), 1);
    EXPECT_TRUE(m_messages.empty());
    EXPECT_FALSE(Document()->IsPrinting());
    EXPECT_TRUE(manager->GetSelectionManager()->ReadStorage()->items.empty());
    EXPECT_EQ(controller->GetDrawKernel()->GetUndoManager().GetUndoCount(), 0);
    // The extent is the boxes', with room for the arrows on the left and the top.
    EXPECT_EQ(controller->GetDrawingExtent().left, -10.0);
    EXPECT_EQ(controller->GetDrawingExtent().top, -10.0);
    // Both halves of the chain carry boxes, the title page a line of text.
    const double title = Ink(PdfPage(m_pdf, 1));
    EXPECT_GT(title, 0.0);
    EXPECT_GT(Ink(PdfPage(m_pdf, 2)), title);
    EXPECT_GT(Ink(PdfPage(m_pdf, 3)), title);

    Settings().scalingMode = 0;
    Settings().SetTitleMode(CGTPrintingProperties::PartNone);
    std::filesystem::remove(m_pdf.toStdString());
    Press(Qt::Key_P);
    ASSERT_TRUE(QFileInfo(m_pdf).isFile());
    KeepPdf("network_diagram_actual.pdf");
    EXPECT_GT(controller->GetPagesAcross(), 1);
    EXPECT_EQ(controller->GetPagesDown(), 1);
    EXPECT_EQ(PdfPageCount(m_pdf.toStdString()), controller->GetPagesAcross());

    // The preview shows as many.
    Press(Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(m_previewPages, controller->GetPagesAcross());
    EXPECT_FALSE(m_busyInPreview);
    EXPECT_FALSE(Document()->IsPrinting());
}

// A plan that runs weeks after the day the project was made: the chart pages cover its
// scheduled span, from a little before the first start to a little after the last finish,
// however long ago the project was made.
TEST_F(Printing, ChartPagesCoverThePlansScheduledSpan)
{
    MakeWorkspace();
    IGTTask* summary = CurrentProject()->GetSummaryTask();
    const double made = summary->GetDesignStart();
    {
        // Every task starts weeks later, three weeks apart: an entered start is a start bound.
        CQNUpdateBracket<CQNKernel> update(*Document()->GetKernel());
        int i = 0;
        std::vector<IGTTask*> pending{summary};
        while (!pending.empty()) {
            IGTTask* task = pending.back();
            pending.pop_back();
            for (int c = 0; c < task->GetChildCount(); ++c)
                pending.push_back(task->GetChild(c));
            if (task != summary && !task->IsPhase())
                task->SetStart(made + 56.0 + 21.0 * i++);
        }
    }
    const double start = summary->GetDesignStart();
    const double finish = summary->GetDesignFinish();
    ASSERT_GT(finish, made + 56.0 + 63.0);

    Settings().scalingMode = 0;
    ASSERT_GT(PrintToPdf(), 0u);
    CGTGanttController* controller = Chart()->GetController();
    const int pages = controller->GetPagesAcross() * controller->GetPagesDown();
    EXPECT_EQ(PdfPageCount(m_pdf.toStdString()), pages);
    EXPECT_TRUE(m_messages.empty());
    // One minor step (a day) out on each side, aligned: within a week of the span.
    const CQNRect& extent = controller->GetDrawingExtent();
    EXPECT_LE(extent.left, controller->DateToX(start));
    EXPECT_GE(extent.left, controller->DateToX(start - 7.0));
    EXPECT_GE(extent.right, controller->DateToX(finish));
    EXPECT_LE(extent.right, controller->DateToX(finish + 7.0));
    // The page columns hold the whole span: the last one carries the last bar's finish.
    const std::vector<double>& breaks = controller->GetColumnBreaks();
    ASSERT_FALSE(breaks.empty());
    EXPECT_GE(breaks.back() - controller->GetGridExtent().Width() + extent.left, controller->DateToX(finish));
    KeepPdf("chart_span.pdf");
    if (const char* keep = std::getenv("VANTREL_VIEW_PICTURES"); keep && *keep) {
        EXPECT_TRUE(Document()->SaveNative((std::filesystem::path(keep) / "chart_span.vnp").u16string()).ok());
    }
    // Every page of the last page column has the chart's ink on it.
    EXPECT_GT(Ink(PdfPage(m_pdf, controller->GetPagesAcross())), 0.0);
}

// Fit to one page with a milestone on the plan's last day: the page holds the step after the
// finish day, the whole diamond and its label, as the actual size does.
TEST_F(Printing, FitToOnePageHoldsTheLastMilestoneAndItsLabel)
{
    MakeWorkspace();
    IGTTask* summary = CurrentProject()->GetSummaryTask();
    IGTTask* phase = summary->GetChild(0);
    const double finish = summary->GetDesignFinish();
    IGTTask* milestone = nullptr;
    {
        // An entered start is a start bound: the milestone lands on the plan's finish.
        CQNUpdateBracket<CQNKernel> update(*Document()->GetKernel());
        milestone = phase->InsertChild(-1);
        milestone->SetName(u"Handover");
        milestone->SetMilestone(true);
        milestone->SetStart(finish);
    }
    ASSERT_TRUE(milestone->IsMilestone());
    ASSERT_GE(milestone->GetDesignStart(), finish - 1e-9);
    ASSERT_DOUBLE_EQ(summary->GetDesignFinish(), milestone->GetDesignFinish());
    QApplication::processEvents(); // the chart paints, which measures the labels
    Settings().scalingMode = 1;
    Settings().pagesAcross = 1;
    Settings().pagesDown = 1;
    ASSERT_GT(PrintToPdf(), 0u);
    KeepPdf("fit_milestone.pdf");
    CGTGanttController* controller = Chart()->GetController();
    EXPECT_EQ(PdfPageCount(m_pdf.toStdString()), 1);
    // The milestone's drawing, diamond and label: the rightmost of the chart.
    CQNRect drawn;
    for (const auto& ref : controller->GetDrawManager()->ReadStorage()->items) {
        const auto* drawing = dynamic_cast<const CQNDDrawing*>(ref.Get());
        if (!drawing || !drawing->IsVisible() || drawing->GetOrigin().x < drawn.left)
            continue;
        drawn = CQNRect(drawing->GetOrigin().x, drawing->GetOrigin().y, drawing->GetOrigin().x + drawing->GetSize().cx,
                        drawing->GetOrigin().y + drawing->GetSize().cy);
        drawing->WidenArea(drawn);
    }
    const double finishX = controller->DateToX(milestone->GetDesignStart());
    ASSERT_GE(drawn.right, finishX + 40.0); // the diamond's right half and its date
    const CQNRect& extent = controller->GetDrawingExtent();
    EXPECT_GE(extent.right, drawn.right);
    // A whole minor step (a day) past the finish day.
    EXPECT_GE(extent.right, finishX + controller->GetProjectTimeScale()->GetMinorStepWidth());
    // One page column holds all of it.
    ASSERT_EQ(controller->GetPagesAcross(), 1);
    EXPECT_GE(controller->GetColumnBreaks().back() - controller->GetGridExtent().Width() + extent.left + 1e-6,
              extent.right);
    // The page's right part carries the label's ink.
    const QImage page = PdfPage(m_pdf, 1);
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(Ink(page.copy(page.width() * 3 / 4, 0, page.width() / 4, page.height())), 0.0);
}

// A page carries only the drawings that meet it: ten times the tasks, ten times the pages,
// about the same bytes per page (a 2,200-task chart writes about 6 MB, not gigabytes).
TEST_F(Printing, PdfGrowsWithItsPagesNotWithPagesTimesTasks)
{
    const auto bytesPerPage = [this](int tasks) {
        MakeFlatWorkspace(tasks);
        const std::uintmax_t size = PrintToPdf();
        const int pages = PdfPageCount(m_pdf.toStdString());
        EXPECT_GT(pages, 0);
        return pages > 0 ? double(size) / pages : 0.0;
    };
    const double few = bytesPerPage(40);
    const double many = bytesPerPage(400);
    EXPECT_GT(PdfPageCount(m_pdf.toStdString()), 5);
    EXPECT_GT(few, 0.0);
    EXPECT_LT(many, 2.0 * few);
    // A page of bars is tens of kilobytes: each bar's shading is written once, not repeated
    // across the page.
    EXPECT_LT(many, 100000.0);
}

// Phases of seven tasks each: a phase bar's ends lie below its shading's band, which the PDF
// must not write as the band repeated over the whole page for every bar (90 KB a phase).
TEST_F(Printing, PdfOfPhasesCostsBytesByPagesAndBars)
{
    for (const int rows : {16, 400}) {
        Press(Qt::Key_N);
        ASSERT_NE(m_app->GetActiveDocument(), nullptr);
        {
            CQNKernel& kernel = *Document()->GetKernel();
            IGTTask* summary = CurrentProject()->GetSummaryTask();
            CQNUpdateBracket<CQNKernel> update(kernel);
            IGTTask* phase = nullptr;
            for (int row = 0; row < rows; ++row) {
                if (row % 8 == 0) {
                    phase = summary->InsertChild(-1);
                    phase->SetName(u"Phase");
                    continue;
                }
                IGTTask* task = phase->InsertChild(-1);
                task->SetName(u"Task");
                task->SetDuration(5.0 / 3.0, GTDurationDays);
            }
        }
        Settings().scalingMode = 0;
        const std::uintmax_t size = PrintToPdf();
        const int pages = PdfPageCount(m_pdf.toStdString());
        ASSERT_GT(pages, 0) << rows << " rows";
        EXPECT_LT(size, 60000u * std::uintmax_t(pages) + 2000u * std::uintmax_t(rows)) << rows << " rows";
        if (rows == 400) {
            EXPECT_LT(size, 5000000u);
        }
        // The phases' bars are still shaded on the page.
        EXPECT_GT(Ink(PdfPage(m_pdf, pages)), 0.0);
    }
}

// Print Setup's page serves every print after it: the print command's, the preview's and the
// command line's, also in the next process.
TEST_F(Printing, PrintSetupChoiceReachesEveryLaterPrint)
{
    MakeWorkspace();
    const QPageLayout chosen(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF(12, 12, 12, 12),
                             QPageLayout::Millimeter);
    bool setupShown = false;
    QPageLayout previewLayout;
    const auto script = m_dialogScript;
    m_dialogScript = [&](QDialog& dialog) {
        if (auto* setup = qobject_cast<QPageSetupDialog*>(&dialog)) {
            setupShown = true;
            setup->printer()->setPageLayout(chosen);
            return int(QDialog::Accepted);
        }
        if (auto* preview = qobject_cast<QPrintPreviewDialog*>(&dialog))
            previewLayout = preview->printer()->pageLayout();
        return script(dialog);
    };
    Press(Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(setupShown);
    // The pagination reads the new page at once.
    const CQNPrinterInfo& info = GetQNApplication()->GetPrinterInfo();
    EXPECT_GT(info.widthDots, info.heightDots);

    const auto expectChosenPaper = [this] {
        double width = 0.0, height = 0.0;
        ASSERT_TRUE(qn::test::PdfPageSize(m_pdf.toStdString(), width, height));
        EXPECT_NEAR(width, 595.3, 1.0); // A5 across, in points
        EXPECT_NEAR(height, 419.5, 1.0);
    };
    ASSERT_GT(PrintToPdf(), 0u);
    expectChosenPaper();
    Press(Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(previewLayout.orientation(), QPageLayout::Landscape);
    EXPECT_TRUE(previewLayout.pageSize().isEquivalentTo(QPageSize(QPageSize::A5)));

    // A cancelled Print Setup keeps the choice.
    m_dialogScript = script;
    Press(Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_GT(PrintToPdf(), 0u);
    expectChosenPaper();

    // The command line's print in a new process.
    const QString file = QString::fromStdString((m_dir / "plan.vnp").string());
    ASSERT_TRUE(Document()->SaveNative(file.toStdU16String()).ok());
    Stop();
    SetPrinterFactory([this](const QString&, const QString&) -> std::unique_ptr<QPrinter> {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(m_pdf);
        return printer;
    });
    std::filesystem::remove(m_pdf.toStdString());
    EXPECT_FALSE(Start({QStringLiteral("/p"), file}));
    EXPECT_EQ(m_app->ExitCode(), 0);
    expectChosenPaper();
}

// At actual size a chain of boxes wider than a page: every page ends between two boxes, and
// every page printed carries boxes.
TEST_F(Printing, NetworkDiagramPagesEndBetweenBoxes)
{
    CGTNetDiagramFrame* frame = OpenChainDiagram(12);
    ASSERT_NE(frame, nullptr);
    CGTNetDiagramController* controller = frame->GetController();
    Settings().scalingMode = 0;
    ASSERT_GT(PrintToPdf(), 0u);
    KeepPdf("network_diagram_breaks.pdf");
    ASSERT_GT(controller->GetPagesAcross(), 1);
    std::vector<CQNRect> boxes;
    for (const auto& ref : controller->GetDrawManager()->ReadStorage()->items)
        if (const auto* box = dynamic_cast<const CNBDNDItemDrawing*>(ref.Get()))
            boxes.push_back(box->GetBoundingRect());
    ASSERT_EQ(boxes.size(), 12u);
    const std::vector<double>& breaks = controller->GetColumnBreaks();
    const double left = controller->GetDrawingExtent().left;
    for (std::size_t k = 0; k + 1 < breaks.size(); ++k)
        for (const CQNRect& box : boxes)
            EXPECT_FALSE(box.left < breaks[k] + left - 1e-6 && breaks[k] + left + 1e-6 < box.right)
                << "break " << k << " at " << breaks[k] + left << " cuts the box " << box.left << "-" << box.right;
    const int pages = PdfPageCount(m_pdf.toStdString());
    EXPECT_EQ(pages, controller->GetContentPageCount());
    for (int page = 1; page <= pages; ++page)
        EXPECT_GT(Ink(PdfPage(m_pdf, page)), 0.001) << "page " << page;
}

TEST_F(Printing, PreviewShowsThePagesAndLeavesTheWorkspaceIdle)
{
    MakeWorkspace();
    Settings().SetTitleMode(CGTPrintingProperties::PartOwnPage);
    Press(Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
    CGTGanttController* controller = Chart()->GetController();
    EXPECT_EQ(m_previewPages, controller->GetPagesAcross() * controller->GetPagesDown() + 1);
    EXPECT_FALSE(m_busyInPreview);
    EXPECT_FALSE(Document()->IsPrinting());
    CGTCommandRegistry& commands = m_app->GetCommands();
    commands.UpdateAll();
    EXPECT_TRUE(commands.Action(ID_FILE_PRINT)->isEnabled());
    EXPECT_TRUE(commands.Action(ID_FILE_PRINT_PREVIEW)->isEnabled());
    // While a view prints, neither command runs.
    Document()->SetPrinting(true);
    commands.UpdateAll();
    EXPECT_FALSE(commands.Action(ID_FILE_PRINT)->isEnabled());
    Document()->SetPrinting(false);
}

TEST_F(Printing, ACancelledOrFailedJobLeavesTheWorkspaceIdle)
{
    MakeWorkspace();
    m_cancelPrint = true;
    Press(Qt::Key_P);
    EXPECT_FALSE(QFileInfo(m_pdf).exists());
    EXPECT_TRUE(m_messages.empty());
    EXPECT_FALSE(Document()->IsPrinting());

    // A file that cannot be written: the job does not start, and says so.
    m_cancelPrint = false;
    m_pdf = QString::fromStdString((m_dir / "no such folder" / "chart.pdf").string());
    Press(Qt::Key_P);
    EXPECT_EQ(m_messages, std::vector<QString>{QStringLiteral("Could not start print job.")});
    EXPECT_FALSE(Document()->IsPrinting());
    m_app->GetCommands().UpdateAll();
    EXPECT_TRUE(m_app->GetCommands().Action(ID_FILE_PRINT)->isEnabled());
}

TEST_F(Printing, CommandLineAndChannelPrintTheFirstChart)
{
    MakeWorkspace();
    const QString file = QString::fromStdString((m_dir / "plan.vnp").string());
    ASSERT_TRUE(Document()->SaveNative(file.toStdU16String()).ok());
    Stop();

    SetPrinterFactory([this](const QString& name, const QString&) -> std::unique_ptr<QPrinter> {
        if (!name.isEmpty() && name != QStringLiteral("Office"))
            return nullptr;
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(m_pdf);
        return printer;
    });
    // Printed without a dialog, then the program ends.
    m_dialogs.clear();
    EXPECT_FALSE(Start({QStringLiteral("/p"), file}));
    EXPECT_EQ(m_app->ExitCode(), 0);
    EXPECT_GT(PdfPageCount(m_pdf.toStdString()), 0);
    EXPECT_TRUE(m_dialogs.empty());
    Stop();

    // A printer the system does not know prints nothing and says so.
    std::filesystem::remove(m_pdf.toStdString());
    EXPECT_FALSE(Start({QStringLiteral("/pt"), file, QStringLiteral("Basement"), QStringLiteral("drv"),
                        QStringLiteral("port")}));
    EXPECT_EQ(m_app->ExitCode(), 1);
    EXPECT_FALSE(QFileInfo(m_pdf).exists());
    EXPECT_EQ(m_messages, std::vector<QString>{QStringLiteral("Could not start print job.")});
    Stop();

    // Through the channel of a running program: the named printer, no dialog.
    ASSERT_TRUE(Start());
    m_messages.clear();
    EXPECT_TRUE(m_app->ExecuteShellCommand(
        QStringLiteral("[printto(\"%1\",\"Office\",\"drv\",\"port\")]").arg(file)));
    EXPECT_GT(PdfPageCount(m_pdf.toStdString()), 0);
    EXPECT_TRUE(m_messages.empty());
    // Opened only to be printed: closed again, and no recent file.
    EXPECT_TRUE(m_app->GetDocuments().empty());
    EXPECT_TRUE(m_app->GetMainFrame()->GetMdiArea()->subWindowList().isEmpty());
    EXPECT_FALSE(m_app->GetRecentFiles().contains(QFileInfo(file).absoluteFilePath()));

    // Beside the user's own workspace: that one stays, and stays the active one.
    Press(Qt::Key_N);
    CVantrelProjectDoc* mine = m_app->GetActiveDocument();
    ASSERT_NE(mine, nullptr);
    std::filesystem::remove(m_pdf.toStdString());
    EXPECT_TRUE(m_app->ExecuteShellCommand(QStringLiteral("[print(\"%1\")]").arg(file)));
    EXPECT_GT(PdfPageCount(m_pdf.toStdString()), 0);
    EXPECT_EQ(m_app->GetDocuments(), std::vector<CVantrelProjectDoc*>{mine});
    EXPECT_EQ(m_app->GetActiveDocument(), mine);

    // A file the user has open stays open.
    ASSERT_TRUE(m_app->ExecuteShellCommand(QStringLiteral("[open(\"%1\")]").arg(file)));
    ASSERT_EQ(m_app->GetDocuments().size(), 2u);
    EXPECT_TRUE(m_app->ExecuteShellCommand(QStringLiteral("[print(\"%1\")]").arg(file)));
    EXPECT_EQ(m_app->GetDocuments().size(), 2u);
}

} // namespace
