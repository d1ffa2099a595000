// The network diagram over a workspace made as the shell makes one: where the boxes go, which
// arrows join them, when the diagram asks before it lays out again, zoom, and that none of it
// reaches the document's undo history.

#include "appdata/GTDialogControllers.h"
#include "appdata/GTPrintingProperties.h"
#include "appdata/NBDialogFactory.h"
#include "drawing/kernel/QNDDrawView.h"
#include "drawing/kernel/QNDSelectionManager.h"
#include "framework/QNApplication.h"
#include "framework/QNMessageBox.h"
#include "kernel/QNStateUndoManager.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTNotificationDocumentMessage.h"
#include "platform/TMFontCache.h"
#include "platform/TMGdiPlusDraw.h"
#include "platform/WQNDateFormatter.h"
#include "tests/support/RecordingGraphics.h"
#include "tests/support/ScopedHook.h"
#include "tests/support/TestSupport.h"
#include "tests/views/GanttWorkspace.h"
#include "views/GTDocumentViews.h"
#include "views/netdiagram/GTNetDiagramController.h"
#include "views/drawings/NBDGanttLink.h"
#include "views/drawings/NBDNDItemDrawing.h"
#include "views/drawings/NBDrawKernel.h"
#include "views/drawings/NBGanttDrawManager.h"

#include <QFontMetricsF>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>

namespace {

struct Answer {
    static int& Asked()
    {
        static int asked = 0;
        return asked;
    }
    static int& Reply()
    {
        static int reply = QN_ANSWER_YES;
        return reply;
    }
    static int Present(const std::u16string&, const std::u16string&, std::uint32_t)
    {
        ++Asked();
        return Reply();
    }
};

struct Diagram {
    qn::test::GanttWorkspace g{false};
    DocumentWorkspace& w = g.w;
    CGTProject* project = g.project;
    qn::test::ScopedHook<QNMessageBoxPresenter> presenter{&SetMessageBoxPresenter, &Answer::Present};

    Diagram()
    {
        Answer::Asked() = 0;
        Answer::Reply() = QN_ANSWER_YES;
    }

    CGTNetDiagramController& Controller() { return *g.views.GetNetDiagram()->GetController(); }
    CNBGanttDrawManager& Manager() { return *Controller().GetDrawManager(); }
    std::vector<IGTTask*> Add(const std::vector<std::u16string>& names, IGTTask* parent = nullptr)
    {
        return g.AddTasks(names, parent);
    }
    void Link(IGTTask* from, IGTTask* to) { w.links().AddLink(from, to, GTLinkFinishStart, 0.0, GTDurationDays, false); }

    // "column,row" of the task's box, "-" without one, "hidden" for a hidden box.
    std::string Place(IGTTask* task)
    {
        const GTNDItemDrawingStruct* item = Controller().GetItem(task->GetID());
        if (!item || !item->box)
            return "-";
        if (!item->box->IsVisible())
            return "hidden";
        const CQNPoint at = item->box->GetOrigin();
        EXPECT_EQ(at, CQNPoint(item->column * Controller().GetColumnPitch(), item->row * 180.0));
        std::ostringstream out;
        out << item->column << ',' << item->row;
        return out.str();
    }
    // The arrows as "from>to" pairs of task names, one per connector in the diagram.
    std::multiset<std::string> Arrows()
    {
        std::map<CQNDDrawing*, std::string> names;
        for (IteratorT<IGTTask> it = w.tasks().GetTasks(false); !it.IsEnd(); it.Next())
            if (const GTNDItemDrawingStruct* item = Controller().GetItem(it.GetCurrent()->GetID()))
                names[item->box] = Narrow(it.GetCurrent()->GetName());
        std::multiset<std::string> out;
        for (std::size_t i = 0; i < Manager().Count(); ++i)
            if (auto* link = dynamic_cast<CNBDGanttLink*>(Manager().At(i)); link && !link->IsDeleted())
                out.insert(names[link->GetStart()] + ">" + names[link->GetEnd()]);
        return out;
    }
    static std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }
    std::int32_t DocumentSteps() { return w.doc->GetStateUndoManager()->GetUndoCount(); }
    std::int32_t DiagramSteps() { return Controller().GetDrawKernel()->GetUndoManager().GetUndoCount(); }
};

} // namespace

TEST(NetDiagramLayoutOfTasks, ColumnsByLongestChainRowsByFirstVisit)
{
    Diagram d;
    auto t = d.Add({u"A", u"B", u"C"});
    d.Link(t[0], t[1]);
    d.Link(t[1], t[2]);
    d.Link(t[0], t[2]);
    d.Controller().Relayout();
    EXPECT_EQ(d.Place(t[0]), "0,0");
    EXPECT_EQ(d.Place(t[1]), "1,0");
    EXPECT_EQ(d.Place(t[2]), "2,0");
    EXPECT_EQ(d.Arrows(), (std::multiset<std::string>{"A>B", "B>C", "A>C"}));
    const CNBDNDItemDrawing* box = d.Controller().GetItem(t[2]->GetID())->box;
    EXPECT_EQ(box->GetFields()->name, u"C");
    EXPECT_FALSE(box->GetFields()->start.empty());
    EXPECT_FALSE(box->GetFields()->duration.empty());
}

TEST(NetDiagramLayoutOfTasks, TasksWithoutLinksStandInColumnZeroOneRowEach)
{
    Diagram d;
    auto t = d.Add({u"A", u"B", u"C"});
    d.Controller().Relayout();
    EXPECT_EQ(d.Place(t[0]), "0,0");
    EXPECT_EQ(d.Place(t[1]), "0,1");
    EXPECT_EQ(d.Place(t[2]), "0,2");
    EXPECT_TRUE(d.Arrows().empty());
}

TEST(NetDiagramLayoutOfTasks, LinksIntoAndOutOfAPhaseJoinItsFirstAndLastTasks)
{
    Diagram d;
    auto top = d.Add({u"A", u"P", u"D"});
    auto inner = d.Add({u"P1", u"P2", u"P3"}, top[1]);
    d.Link(top[0], top[1]);   // into the phase: to P1 and P3, which no sibling leads to
    d.Link(inner[0], inner[1]);
    d.Link(top[1], top[2]);   // out of the phase: from P2 and P3, which end it
    d.Controller().Relayout();
    EXPECT_EQ(d.Place(top[0]), "0,0");
    EXPECT_EQ(d.Place(inner[0]), "1,0");
    EXPECT_EQ(d.Place(inner[1]), "2,0");
    EXPECT_EQ(d.Place(top[2]), "3,0");
    EXPECT_EQ(d.Place(inner[2]), "1,1");
    EXPECT_EQ(d.Place(top[1]), "-");
    EXPECT_EQ(d.Arrows(), (std::multiset<std::string>{"A>P1", "A>P3", "P1>P2", "P2>D", "P3>D"}));
}

TEST(NetDiagramLayoutOfTasks, RelayoutKeepsOneArrowPerLinkAndDropsThoseOfDeletedLinks)
{
    Diagram d;
    auto t = d.Add({u"A", u"B", u"C"});
    d.Link(t[0], t[1]);
    d.Link(t[1], t[2]);
    d.Controller().Relayout();
    d.Controller().Relayout();
    EXPECT_EQ(d.Arrows(), (std::multiset<std::string>{"A>B", "B>C"}));
    d.w.links().DeleteLink(t[1], t[2], GTLinkFinishStart);
    {
        CQNUpdateBracket<CQNKernel> update(d.w.kernel());
        d.project->GetSummary()->DeleteChild(0);
    }
    d.Controller().Relayout();
    EXPECT_EQ(d.Arrows(), std::multiset<std::string>{});
    EXPECT_EQ(d.Controller().GetItem(t[0]->GetID()), nullptr);
    EXPECT_EQ(d.Place(t[1]), "0,0");
    EXPECT_EQ(d.Place(t[2]), "0,1");
}

TEST(NetDiagramLayoutOfTasks, LayoutAndHeaderClicksLeaveTheDocumentsHistory)
{
    Diagram d;
    auto t = d.Add({u"A", u"B"});
    d.Link(t[0], t[1]);
    const std::int32_t steps = d.DocumentSteps();
    ASSERT_GT(steps, 0);
    d.Controller().Relayout();
    EXPECT_EQ(d.DocumentSteps(), steps);
    EXPECT_EQ(d.DiagramSteps(), 0);
    CNBDNDItemDrawing* box = d.Controller().GetItem(t[1]->GetID())->box;
    box->GetTaskInfoZone()->OnClick({});
    box->GetTaskInfoZone()->OnClick({});
    EXPECT_FALSE(box->IsTaskInfoShown());
    EXPECT_EQ(d.DocumentSteps(), steps);
    EXPECT_EQ(d.DiagramSteps(), 0);
    // The document's undo still undoes the link, not anything of the diagram.
    ASSERT_TRUE(d.w.doc->GetStateUndoManager()->Undo());
    EXPECT_EQ(d.w.links().FindLink(t[0], t[1]), nullptr);
    EXPECT_FALSE(box->IsTaskInfoShown());
}

TEST(NetDiagramActivation, AsksOnlyWhenOutOfDateAndNotEmpty)
{
    Diagram d;
    auto t = d.Add({u"A", u"B"});
    d.w.doc->SetNetDiagramOutOfDate(true);
    // Empty diagram: laid out without asking.
    d.Controller().OnActivate();
    EXPECT_EQ(Answer::Asked(), 0);
    EXPECT_EQ(d.Place(t[1]), "0,1");
    EXPECT_FALSE(d.w.doc->IsNetDiagramOutOfDate());
    // Up to date: nothing asked.
    d.Controller().OnActivate();
    EXPECT_EQ(Answer::Asked(), 0);
    // A new link marks it out of date; No keeps the old places and clears the mark.
    d.Link(t[0], t[1]);
    ASSERT_TRUE(d.w.doc->IsNetDiagramOutOfDate());
    Answer::Reply() = QN_ANSWER_NO;
    d.Controller().OnActivate();
    EXPECT_EQ(Answer::Asked(), 1);
    EXPECT_EQ(d.Place(t[1]), "0,1");
    EXPECT_FALSE(d.w.doc->IsNetDiagramOutOfDate());
    d.Controller().OnActivate();
    EXPECT_EQ(Answer::Asked(), 1);
    // Yes lays it out again.
    d.w.doc->SetNetDiagramOutOfDate(true);
    Answer::Reply() = QN_ANSWER_YES;
    d.Controller().OnActivate();
    EXPECT_EQ(Answer::Asked(), 2);
    EXPECT_EQ(d.Place(t[1]), "1,0");
}

// The assignment pane hears that another view than the Gantt chart is active, so it asks the
// user to switch rather than to select a task.
TEST(NetDiagramActivation, TellsTheAssignmentPaneItIsNotTheGanttChart)
{
    struct Recording : IGTResourceAssignmentDlgController {
        std::vector<int> notGantt;
        void SetSelection(const std::vector<IGTTreeItem*>& items, IQNKernel*, bool, bool flag) override
        {
            EXPECT_TRUE(items.empty());
            notGantt.push_back(flag ? 1 : 0);
        }
    };
    Diagram d;
    auto* pane = static_cast<Recording*>(
        d.g.app.GetDialogFactory().Register(GTDlgResourceAssignment, std::make_unique<Recording>()));
    d.Controller().OnActivate();
    EXPECT_EQ(pane->notGantt, std::vector<int>{1});
}

TEST(NetDiagramZoom, StepsOfOnePointOneWithinLimits)
{
    Diagram d;
    CGTNetDiagramController& c = d.Controller();
    for (int i = 0; i < 3; ++i)
        c.ZoomIn();
    EXPECT_DOUBLE_EQ(d.Manager().GetZoomX(), 1.1 * 1.1 * 1.1);
    EXPECT_DOUBLE_EQ(d.Manager().GetZoomY(), 1.1 * 1.1 * 1.1);
    for (int i = 0; i < 3; ++i)
        c.ZoomOut();
    EXPECT_EQ(d.Manager().GetZoomX(), 1.0);
    EXPECT_EQ(d.Manager().GetZoomY(), 1.0);
    for (int i = 0; i < 200; ++i)
        c.ZoomIn();
    EXPECT_EQ(c.GetZoomSteps(), CGTNetDiagramController::kMaxZoomSteps);
    EXPECT_DOUBLE_EQ(d.Manager().GetZoomX(), std::pow(1.1, CGTNetDiagramController::kMaxZoomSteps));
    for (int i = 0; i < 400; ++i)
        c.ZoomOut();
    EXPECT_EQ(c.GetZoomSteps(), -CGTNetDiagramController::kMaxZoomSteps);
    EXPECT_GT(d.Manager().GetZoomX(), 0.0);
}

namespace net_diagram_controller_test {

// An 800 x 600 page of 254 dpi for printer and screen (a view unit per dot and per tenth of a
// millimetre), nothing around the content.
struct PlainPage {
    CQNPrinterInfo saved = GetQNApplication()->GetPrinterInfo();
    explicit PlainPage(CGTPrintingProperties& p)
    {
        CQNPrinterInfo& info = GetQNApplication()->GetPrinterInfo();
        info.printerDpiX = info.printerDpiY = info.screenDpiX = info.screenDpiY = 254.0;
        info.widthDots = 800.0;
        info.heightDots = 600.0;
        p.leftMargin = p.topMargin = p.rightMargin = p.bottomMargin = 0.0;
        p.SetTitleMode(CGTPrintingProperties::PartNone);
        p.SetPrintPageNumbers(false);
        p.SetBorderMode(CGTPrintingProperties::PartNone);
        p.scalingMode = 0;
    }
    ~PlainPage() { GetQNApplication()->GetPrinterInfo() = saved; }
};

} // namespace net_diagram_controller_test

// The diagram prints its visible boxes with 10 to spare on the left and the top for arrows,
// unselected and outside every history; an empty diagram prints nothing.
TEST(NetDiagramPrinting, TheBoxesWithRoomForArrowsAndNothingWhenEmpty)
{
    Diagram d;
    net_diagram_controller_test::PlainPage page(*d.g.views.GetPrintingProperties());
    std::int32_t pages = -1;
    d.Controller().GetPageCount(pages);
    EXPECT_EQ(pages, 0) << "no boxes";

    auto t = d.Add({u"A", u"B", u"C", u"D"});
    for (int i = 1; i < 4; ++i)
        d.Link(t[i - 1], t[i]);
    d.Controller().Relayout();
    const CQNSize box = d.Controller().GetItem(t[0]->GetID())->box->GetSize();
    d.Manager().SelectAll();
    const std::int32_t steps = d.DocumentSteps();
    d.Controller().GetPageCount(pages);
    EXPECT_EQ(d.Controller().GetDrawingExtent(),
              CQNRect(-10.0, -10.0, 3 * d.Controller().GetColumnPitch() + box.cx, box.cy));
    // At least 871 + 10 wide on 800: two pages across; one row of boxes: one page down.
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(d.Controller().GetPagesAcross(), 2);
    EXPECT_EQ(d.Controller().GetPagesDown(), 1);
    EXPECT_TRUE(d.Manager().GetSelectionManager()->ReadStorage()->items.empty());
    EXPECT_EQ(d.DiagramSteps(), 0);
    EXPECT_EQ(d.DocumentSteps(), steps);

    // The printing delegate of the diagram's view is the controller: the document is busy
    // from the first step to the last.
    CQNDDrawView& view = d.Manager().GetView();
    CQNNotificationPrint begin(0);
    view.OnNotify(nullptr, &begin);
    EXPECT_TRUE(d.w.doc->IsPrinting());
    CQNNotificationPrint end(1);
    view.OnNotify(nullptr, &end);
    EXPECT_FALSE(d.w.doc->IsPrinting());
}

TEST(NetDiagramTexts, ANewNameReachesTheBoxWhenTheDocumentsPropertiesChange)
{
    Diagram d;
    auto t = d.Add({u"A"});
    d.Controller().Relayout();
    {
        CQNUpdateBracket<CQNKernel> update(d.w.kernel());
        t[0]->SetName(u"Renamed");
    }
    CGTNotificationDocumentMessage message;
    d.w.doc->BroadcastNotification(&message);
    EXPECT_EQ(d.Controller().GetItem(t[0]->GetID())->box->GetFields()->name, u"Renamed");
    EXPECT_EQ(d.DiagramSteps(), 0);
}

// Rows must not depend on where objects happen to lie in memory: the same workspace laid out
// in another run of this program gives the same places. The child run writes its places to
// the file VANTREL_ND_PLACES names.
TEST(NetDiagramLayoutOfTasks, SamePlacesInAnotherProcess)
{
    Diagram d;
    std::vector<std::u16string> names;
    for (int i = 0; i < 40; ++i)
        names.push_back(u"T" + std::u16string(1, char16_t(u'A' + i % 26)) + std::u16string(1, char16_t(u'0' + i / 26)));
    auto t = d.Add(names);
    std::mt19937 rng(7);
    for (int i = 0; i < 60; ++i) {
        const std::size_t a = rng() % t.size();
        const std::size_t b = rng() % t.size();
        if (a < b)
            d.Link(t[a], t[b]);
    }
    d.Controller().Relayout();
    std::string places;
    for (IGTTask* task : t)
        places += d.Place(task) + ";";
    if (const char* file = std::getenv("VANTREL_ND_PLACES")) {
        std::ofstream(file) << places;
        return;
    }
    qn::test::TempDir temp;
    const QString file = QString::fromStdString((temp.path() / "places.txt").string());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VANTREL_ND_PLACES", file);
    child.setProcessEnvironment(env);
    child.start("/proc/self/exe", {"--gtest_filter=NetDiagramLayoutOfTasks.SamePlacesInAnotherProcess"});
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitCode(), 0);
    std::ifstream in(file.toStdString());
    std::string theirs((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(theirs, places);
}

namespace net_diagram_controller_test {

struct ScopedDateLocale {
    std::unique_ptr<IQNDateFormatter> previous;
    explicit ScopedDateLocale(const QLocale& locale)
        : previous(SetDateFormatter(std::make_unique<CWQNDateFormatter>(locale)))
    {
    }
    ~ScopedDateLocale() { SetDateFormatter(std::move(previous)); }
};

} // namespace net_diagram_controller_test

// Short dates such as "15 Dec 2026" are wider than the 57 a value column starts with: every
// box widens alike so that each value, measured on the image the box is painted on, fits the
// clip of its cell inside its half of the box, and the columns of boxes keep their gap.
TEST(NetDiagramTexts, EveryValueShowsWholeInItsCell)
{
    net_diagram_controller_test::ScopedDateLocale dates(QLocale::c());
    Diagram d;
    auto t = d.Add({u"Design", u"Build"});
    d.Link(t[0], t[1]);
    d.Controller().Relayout();
    CNBDNDItemDrawing* first = d.Controller().GetItem(t[0]->GetID())->box;
    CNBDNDItemDrawing* second = d.Controller().GetItem(t[1]->GetID())->box;
    ASSERT_NE(first->GetFields()->start.find(u' '), std::u16string::npos) << "a date with its month's name";
    EXPECT_EQ(first->GetSize(), second->GetSize());
    EXPECT_GE(second->GetOrigin().x - (first->GetOrigin().x + first->GetSize().cx), 57.0);

    QImage image(3 * 320, 3 * 150, QImage::Format_ARGB32_Premultiplied);
    double widest = 0.0;
    int values = 0;
    for (CNBDNDItemDrawing* box : {first, second}) {
        qn::test::RecordingGraphics g;
        box->DrawContent(g);
        const double width = box->GetSize().cx;
        std::vector<double> clip;
        for (const qn::test::GraphicsCall& call : g.Calls()) {
            if (call.op == "PushClipRect")
                clip = call.args;
            else if (call.op == "PopClip")
                clip.clear();
            else if (call.op == "DrawString" && !clip.empty() && clip[1] >= 20.0 && call.font) {
                const QFont font = TMResolveFont(*call.font, 96.0);
                const double drawn = QFontMetricsF(font, &image).horizontalAdvance(QString::fromStdU16String(call.text));
                EXPECT_LE(drawn, clip[2]) << std::string(call.text.begin(), call.text.end());
                const double halfEnd = clip[0] < width * 0.5 ? width * 0.5 : width;
                EXPECT_LE(clip[0] + clip[2], halfEnd);
                widest = std::max(widest, drawn);
                ++values;
            }
        }
    }
    EXPECT_EQ(values, 20);
    EXPECT_GT(widest, CNBDNDItemDrawing::kValueWidth) << "the case the boxes widen for";

    image.fill(Qt::white);
    {
        CTMGdiPlusDraw g(&image);
        g.SetAntiAlias(true);
        g.Scale(3, 3);
        g.Translate(10, 5);
        first->DrawContent(g);
    }
    qn::test::TempDir temp;
    const char* keep = std::getenv("VANTREL_VIEW_PICTURES");
    const std::filesystem::path folder = keep && *keep ? std::filesystem::path(keep) : temp.path();
    EXPECT_TRUE(image.save(QString::fromStdString((folder / "network_box.png").string())));
}
