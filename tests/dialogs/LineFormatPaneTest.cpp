// The line format pane over a real Gantt chart: what it reads from the bars' and rows' styles,
// the write of one field to every selected object as one undo step through real clicks, the
// fields it must leave alone, the enabling, the pattern swatches and the layout.
#include "app/GTCommandRegistry.h"
#include "app/GTGanttFrame.h"
#include "app/MainFrm.h"
#include "app/VantrelProjectDoc.h"
#include "appdata/GTCommandIds.h"
#include "appdata/GTLineDlgController.h"
#include "controls/grid/QNGridControlRow.h"
#include "dialogs/panes/GTDlgLineFormat.h"
#include "drawing/kernel/QNDStyle.h"
#include "model/GTDocument.h"
#include "model/GTProject.h"
#include "model/GTTask.h"
#include "platform/WQNView.h"
#include "platform/WQNViewWin.h"
#include "tests/dialogs/DialogProgram.h"
#include "tests/dialogs/DialogScript.h"
#include "tests/support/TestSupport.h"
#include "tests/views/GanttWorkspace.h"
#include "views/gantt/GTGanttController.h"
#include "views/drawings/NBDTaskDrawing.h"
#include "views/drawings/NBDrawKernel.h"

#include <QAbstractItemView>
#include <QColorDialog>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPainter>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace line_format_pane_test {

using qn::test::GanttWorkspace;

// Checks the line format controller first on its own and then through its pane. Small helpers
// write attributes into an object's own style and read them back from its container style, packed
// for comparison. One fixture builds a Gantt chart and pushes selections to the controller, whose
// data fields write through to the selected objects. A derived fixture docks the pane in a window
// and drives it with clicks, keys and scripted colour dialogs. The last test repeats the path in
// the running program, where clicks on bars make the selection.
TM_COLOR Opaque(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return TM_COLOR::FromArgb(1, 0xFF, r, g, b);
}

// Writes an attribute into the object's own style, as an earlier edit would have.
void WriteColor(IQNStyleContainer& object, std::int32_t id, const TM_COLOR& color)
{
    // The write goes to the object's own style, while ColorOf and KindOf read the container style.
    // A failed assertion leaves only this helper, and the calling test goes on.
    auto* attrib = dynamic_cast<IQNStyleAttribColor*>(object.GetContainerOwnStyle()->GetAttrib(id, true, true));
    ASSERT_NE(attrib, nullptr) << id;
    attrib->Set(color);
}

// The counterpart of WriteColor for whole-number attributes such as a fill pattern. The cast gives
// null when the id names an attribute of another type, and the assertion then prints the id.
void WriteKind(IQNStyleContainer& object, std::int32_t id, int kind)
{
    auto* attrib = dynamic_cast<IQNStyleAttribVariant*>(object.GetContainerOwnStyle()->GetAttrib(id, true, true));
    ASSERT_NE(attrib, nullptr) << id;
    attrib->SetInt(kind);
}

// Returns 0xDEADBEEF when the attribute is missing or is not a colour. No opaque colour equals it,
// because its top byte is 0xDE and not 0xFF.
std::uint32_t ColorOf(IQNStyleContainer& object, std::int32_t id)
{
    auto* attrib = dynamic_cast<IQNStyleAttribColor*>(object.GetContainerStyle()->GetAttrib(id));
    return attrib ? PackLineColor(attrib->Get()) : 0xDEADBEEF;
}

// A chosen colour as the styles keep it.
std::uint32_t Chosen(const QColor& c)
{
    // Red goes into the lowest byte and alpha into the highest, so QColor(40, 50, 60) becomes
    // 0xFF3C3228. Each part is widened to 32 bits before it is shifted.
    return 0xFF000000u | std::uint32_t(c.red()) | std::uint32_t(c.green()) << 8 | std::uint32_t(c.blue()) << 16;
}

// Gives -1 for a missing attribute or one of another type. That is no row of the pattern list,
// whose kinds start at 0.
int KindOf(IQNStyleContainer& object, std::int32_t id)
{
    auto* attrib = dynamic_cast<IQNStyleAttribVariant*>(object.GetContainerStyle()->GetAttrib(id));
    return attrib ? attrib->GetValue().ToInt() : -1;
}

// Five tasks under a phase, the third a milestone; the chart's bars and rows.
class LineFormat : public ::testing::Test, public GanttWorkspace {
public:
    // The phase comes first because the five tasks are added under it. The controller's data is
    // set up here, before a test reaches it through Data(). Clearing the modified flag lets a test
    // see that its own edit set it again.
    LineFormat()
    {
        phase = AddTasks({u"Phase"})[0];
        tasks = AddTasks({u"A", u"B", u"C", u"D", u"E"}, phase);
        tasks[2]->SetMilestone(true);
        controller.ResetData();
        w.doc->GetUndoManager()->ClearAll();
        w.doc->SetModified(false);
    }

    IQNStyleContainer* BarOf(const IGTTask* task) { return Bar(task); }
    // The indexes count from 0 in the order the tasks were added, so index 2 is the milestone. The
    // result keeps the order given, which matters because the first object supplies the values
    // shown.
    std::vector<IQNStyleContainer*> Bars(std::initializer_list<int> indexes)
    {
        std::vector<IQNStyleContainer*> out;
        for (int i : indexes)
            out.push_back(BarOf(tasks[size_t(i)]));
        return out;
    }
    // Goes by position in the grid's layout and not by task. The address points into the row
    // itself, so it is good only while that row exists.
    IQNStyleContainer* Row(int layoutIndex) { return &Grid().GetLayoutRow(layoutIndex)->GetStyleContainer(); }
    void Select(const std::vector<IQNStyleContainer*>& objects) { controller.SetSelection(w.doc.get(), objects); }
    CGTLineDlgData& Data() { return *controller.GetData(); }
    // Tests compare this with a count taken just before the edit, because the attribute writes of
    // a set-up may add steps too.
    std::int32_t Steps() { return w.doc->GetStateUndoManager()->GetUndoCount(); }

    IGTTask* phase = nullptr;
    std::vector<IGTTask*> tasks;
    CGTLineDlgController controller;
};

// ---- the controller on the chart's objects ------------------------------------------------

TEST_F(LineFormat, EachKindOfObjectShowsAndEditsItsOwnFillAttributes)
{
    // One kind of object with the three attribute ids the controller must choose for it.
    struct Case {
        const char* name;
        IQNStyleContainer* object;
        std::int32_t color, back, kind;
    };
    // The summary bar and the milestone have ids of their own, while the task bar and the grid row
    // share the general fill ids.
    const Case cases[] = {
        {"task bar", BarOf(tasks[0]), QND_ATTR_FILL_COLOR, QND_ATTR_FILL_BACK_COLOR, QND_ATTR_FILL_KIND},
        {"summary bar", BarOf(phase), NB_ATTR_SUMMARY_COLOR, NB_ATTR_SUMMARY_COLOR2, NB_ATTR_SUMMARY_FILL_KIND},
        {"milestone", BarOf(tasks[2]), NB_ATTR_MILESTONE_COLOR, NB_ATTR_MILESTONE_COLOR2, NB_ATTR_MILESTONE_FILL_KIND},
        {"grid row", Row(2), QND_ATTR_FILL_COLOR, QND_ATTR_FILL_BACK_COLOR, QND_ATTR_FILL_KIND},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ASSERT_NE(test.object, nullptr);
        EXPECT_EQ(controller.GetFillColorAttrib(test.object), test.color);
        EXPECT_EQ(controller.GetFillBackAttrib(test.object), test.back);
        EXPECT_EQ(controller.GetFillKindAttrib(test.object), test.kind);
        {
            // One bracket holds the three writes and closes before the selection, so the
            // controller reads the finished values.
            CQNUpdateBracket<CQNStateUndoManager> update(*w.doc->GetStateUndoManager());
            WriteColor(*test.object, test.color, Opaque(10, 20, 30));
            WriteColor(*test.object, test.back, Opaque(40, 50, 60));
            WriteKind(*test.object, test.kind, 17);
        }
        Select({test.object});
        EXPECT_TRUE(Data().IsValid());
        // The packed order is alpha, blue, green, red: 10, 20, 30 are 0A, 14, 1E in hex, which
        // gives 0xFF1E140A.
        EXPECT_EQ(Data().fillColor.Get(), 0xFF1E140Au);
        EXPECT_EQ(Data().fillBackColor.Get(), 0xFF3C3228u);
        EXPECT_EQ(Data().fillKind.Get(), 17);

        const std::int32_t steps = Steps();
        // Setting the field is the whole edit: the value reaches the selected object at once, and
        // no separate store call follows.
        Data().fillKind.Set(33);
        EXPECT_EQ(KindOf(*test.object, test.kind), 33);
        EXPECT_EQ(Steps(), steps + 1) << "the style records reach the document's history";
        ASSERT_TRUE(w.doc->GetStateUndoManager()->Undo());
        EXPECT_EQ(KindOf(*test.object, test.kind), 17);
        // The undo changed the style behind the controller's back, so the object is pushed again
        // to load its data afresh before the next write.
        Select({test.object});
        Data().fillColor.Set(0xFF0000FFu);
        EXPECT_EQ(ColorOf(*test.object, test.color), 0xFF0000FFu);
    }
}

TEST_F(LineFormat, FieldsWhereTheSelectionDiffersAreMarked)
{
    IQNStyleContainer* a = BarOf(tasks[0]);
    IQNStyleContainer* b = BarOf(tasks[1]);
    {
        // Only the second bar is changed, in text colour and fill pattern, so just these two
        // fields may be marked as differing.
        CQNUpdateBracket<CQNStateUndoManager> update(*w.doc->GetStateUndoManager());
        WriteColor(*b, QND_ATTR_TEXT_COLOR, Opaque(200, 0, 0));
        WriteKind(*b, QND_ATTR_FILL_KIND, 5);
    }
    const std::uint32_t fillA = ColorOf(*a, QND_ATTR_FILL_COLOR);
    // The order matters: where the objects disagree on the pattern, the value of the first one, a,
    // is what the field keeps.
    Select({a, b});
    // A differing colour becomes plain 0, with no alpha. An opaque black taken from an object
    // would be 0xFF000000, so the two can be told apart.
    EXPECT_EQ(Data().textColor.Get(), 0u) << "differing text colours show black";
    EXPECT_EQ(Data().GetState(CGTLineDlgData::TextColor), ValueStateSelectionDiffers);
    EXPECT_EQ(Data().GetState(CGTLineDlgData::FillKind), ValueStateSelectionDiffers);
    EXPECT_EQ(Data().fillKind.Get(), KindOf(*a, QND_ATTR_FILL_KIND)) << "the first object's value stays";
    EXPECT_EQ(Data().GetState(CGTLineDlgData::FillColor), ValueStateUnchanged);
    EXPECT_EQ(Data().fillColor.Get(), fillA);
    // Neither bar had its completion colour written, so this field agrees although others in the
    // same selection do not.
    EXPECT_EQ(Data().GetState(CGTLineDlgData::CompleteColor), ValueStateUnchanged);

    // A selection that agrees clears the marks.
    Select({b});
    EXPECT_EQ(Data().GetState(CGTLineDlgData::TextColor), ValueStateUnchanged);
    // The red value 200 is C8 in hex and sits in the lowest byte.
    EXPECT_EQ(Data().textColor.Get(), 0xFF0000C8u);
}

TEST_F(LineFormat, TheCompletionFormatComesFromTheFirstObjectThatHasOne)
{
    // Kept as a row beside its style container, because the last check asks the row itself whether
    // it has its own style.
    CQNGridControlRow* gridRow = Grid().GetLayoutRow(2);
    IQNStyleContainer* row = Row(2);
    IQNStyleContainer* bar = BarOf(tasks[1]);
    {
        CQNUpdateBracket<CQNStateUndoManager> update(*w.doc->GetStateUndoManager());
        WriteColor(*bar, NB_ATTR_PROGRESS_COLOR, Opaque(1, 2, 3));
        WriteKind(*bar, NB_ATTR_PROGRESS_FILL_KIND, 9);
    }
    // The grid row stands first but has no completion format, so the values must come from the bar
    // behind it.
    Select({row, bar});
    EXPECT_TRUE(Data().HasCompletion());
    EXPECT_EQ(Data().completeColor.Get(), 0xFF030201u);
    EXPECT_EQ(Data().completeKind.Get(), 9);

    // The flag drops while the old 9 stays in the field. Code that reads the completion fields
    // must therefore ask HasCompletion() first.
    Select({row, Row(3)});
    EXPECT_FALSE(Data().HasCompletion()) << "grid rows have no completion format";
    EXPECT_EQ(Data().completeKind.Get(), 9) << "the fields keep their values";

    // A completion write reaches only the objects that have the attribute: the rows get no
    // own style for it.
    Select({row, bar});
    const std::int32_t before = Steps();
    // The row is part of this selection too, yet the write must pass it by and still make a single
    // undo step.
    Data().completeKind.Set(12);
    EXPECT_EQ(KindOf(*bar, NB_ATTR_PROGRESS_FILL_KIND), 12);
    EXPECT_EQ(Steps(), before + 1);
    EXPECT_EQ(gridRow->HasOwnStyle(), false);
}

TEST_F(LineFormat, AResetForgetsTheObjectsAndAnEmptySelectionInvalidates)
{
    Select(Bars({0, 1}));
    // Drops both the object list and the validity of the data, while the data object stays usable
    // for the write below.
    controller.InvalidateData();
    EXPECT_TRUE(controller.GetSelection().empty());
    EXPECT_FALSE(Data().IsValid());
    const std::int32_t before = Steps();
    // The field still accepts a value, but no object is held any more, so the undo count must not
    // move.
    Data().fillKind.Set(20);
    EXPECT_EQ(Steps(), before) << "nothing is written for a reset pane";

    Select(Bars({0}));
    EXPECT_TRUE(Data().IsValid());
    // Pushing an empty list has the same effect on validity as the explicit reset above, so a view
    // with nothing selected needs no special call.
    Select({});
    EXPECT_FALSE(Data().IsValid());
    EXPECT_FALSE(Data().HasCompletion());
}

// ---- the pane, through real events --------------------------------------------------------

class LineFormatPane : public LineFormat {
public:
    // Builds the window from the inside out: a central widget in the chart's place, then the pane
    // in its dock. The pane is attached to the controller before it is filled from it. The window
    // must be shown and active before a test sends keys, because focus works only in an active
    // window.
    void SetUp() override
    {
        chart = new QWidget(&main);
        // Without this a click on the chart would pull the focus out of the pane, and the tests
        // could not tell a pick stored at once from one stored on losing focus.
        chart->setFocusPolicy(Qt::NoFocus);
        main.setCentralWidget(chart);
        dock = new QDockWidget(QStringLiteral("Format"), &main);
        pane = new CGTDlgLineFormat(dock);
        pane->setMinimumSize(200, 270);
        dock->setWidget(pane);
        main.addDockWidget(Qt::RightDockWidgetArea, dock);
        controller.AttachDialog(pane);
        pane->UpdateFromController();
        main.resize(640, 420);
        main.show();
        main.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
    }
    // The controller belongs to the base fixture and outlives the window that owns the pane.
    // Detaching it first leaves it no pointer to a destroyed widget.
    void TearDown() override { controller.AttachDialog(nullptr); }

    template <class T = QWidget>
    T& Control(int id)
    {
        // Controls are found by object name, the letter c followed by the id, so 1406 is looked up
        // as "c1406".
        auto* widget = pane->findChild<T*>(QStringLiteral("c%1").arg(id));
        EXPECT_NE(widget, nullptr) << id;
        return *widget;
    }
    // Chooses an item of the list as a user does: open it, move to the item, Enter.
    void ChoosePattern(int id, int kind)
    {
        // The kind serves directly as the row number, which holds only while the list keeps its
        // items in kind order, starting with kind 0 in row 0.
        auto& list = Control<QComboBox>(id);
        list.setFocus();
        list.showPopup();
        QAbstractItemView* view = list.view();
        view->setCurrentIndex(list.model()->index(kind, 0));
        // Moving the current index only highlights a row in the open list; Enter is what makes it
        // the choice.
        QTest::keyClick(view, Qt::Key_Return);
        QApplication::processEvents();
    }
    // Picks a colour through the colour dialog the picker opens.
    void ChooseColor(DialogScript& script, int id, const QColor& color)
    {
        // The answer is registered before the click, because the dialog opens in response to it
        // and callers read the style as soon as this method returns.
        script.Then([color](QDialog& d) {
            auto* dialog = qobject_cast<QColorDialog*>(&d);
            ASSERT_NE(dialog, nullptr);
            dialog->setCurrentColor(color);
            Click(d, "OK");
        });
        QTest::mouseClick(&Control(id), Qt::LeftButton);
    }

    // Owns the widgets below through Qt's parent links, so the plain pointers are never deleted
    // here.
    QMainWindow main;
    QWidget* chart = nullptr;
    QDockWidget* dock = nullptr;
    CGTDlgLineFormat* pane = nullptr;
};

TEST_F(LineFormatPane, APatternOnFiveBarsIsOneUndoStepThatRestoresAllFive)
{
    const std::vector<IQNStyleContainer*> bars = Bars({0, 1, 2, 3, 4});
    // Each bar's old pattern is read through the id the controller gives for it, since the
    // milestone among them keeps its pattern under another id than the task bars.
    std::vector<int> before;
    for (IQNStyleContainer* bar : bars)
        before.push_back(KindOf(*bar, controller.GetFillKindAttrib(bar)));
    Select(bars);
    const std::int32_t steps = Steps();
    ChoosePattern(1406, 23);

    for (IQNStyleContainer* bar : bars)
        EXPECT_EQ(KindOf(*bar, controller.GetFillKindAttrib(bar)), 23);
    // These two checks name the attribute ids outright, so they hold even if the controller's own
    // choice of id were wrong in the loop above.
    EXPECT_EQ(KindOf(*BarOf(tasks[0]), QND_ATTR_FILL_KIND), 23);
    EXPECT_EQ(KindOf(*BarOf(tasks[2]), NB_ATTR_MILESTONE_FILL_KIND), 23) << "the milestone's own pattern";
    EXPECT_NE(KindOf(*BarOf(phase), NB_ATTR_SUMMARY_FILL_KIND), 23) << "an unselected bar";
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_TRUE(w.doc->IsModified());

    // One undo must be enough for all five bars, each going back to its own earlier pattern.
    ASSERT_TRUE(w.doc->GetStateUndoManager()->Undo());
    for (std::size_t i = 0; i < bars.size(); ++i)
        EXPECT_EQ(KindOf(*bars[i], controller.GetFillKindAttrib(bars[i])), before[i]) << i;
    SaveScreenshot(main, "line-format-pane");
}

TEST_F(LineFormatPane, APickWritesOnlyItsFieldWhereTheSelectionDiffers)
{
    IQNStyleContainer* a = BarOf(tasks[0]);
    IQNStyleContainer* b = BarOf(tasks[1]);
    {
        CQNUpdateBracket<CQNStateUndoManager> update(*w.doc->GetStateUndoManager());
        // The bars now differ in text colour, so the picker shows black, a colour that must not
        // find its way into either bar.
        WriteColor(*b, QND_ATTR_TEXT_COLOR, Opaque(200, 0, 0));
    }
    const std::uint32_t textA = ColorOf(*a, QND_ATTR_TEXT_COLOR);
    Select({a, b});
    EXPECT_EQ(Control<CGTColorPicker>(1401).GetColor(), QColor(Qt::black));
    ChoosePattern(1406, 3);
    EXPECT_EQ(KindOf(*a, QND_ATTR_FILL_KIND), 3);
    EXPECT_EQ(ColorOf(*a, QND_ATTR_TEXT_COLOR), textA) << "the text colour shown black is not written";
    EXPECT_EQ(ColorOf(*b, QND_ATTR_TEXT_COLOR), 0xFF0000C8u);
    // The container style would also return inherited values, so the own style is asked instead:
    // null there means that the pattern pick left no trace of the other fields.
    auto* own = dynamic_cast<CQNDStyle*>(a->GetContainerOwnStyle());
    for (std::int32_t untouched : std::initializer_list<std::int32_t>{QND_ATTR_TEXT_COLOR, QND_ATTR_FILL_COLOR, QND_ATTR_FILL_BACK_COLOR,
                                   NB_ATTR_PROGRESS_COLOR, NB_ATTR_PROGRESS_COLOR2, NB_ATTR_PROGRESS_FILL_KIND})
        EXPECT_EQ(own->GetAttrib(untouched, true), nullptr) << untouched;

    // Choosing black on purpose does write it, to both.
    DialogScript script;
    // The picker shows black already, so the chosen colour equals the shown one. It must still
    // count as a choice and not be dropped as unchanged.
    ChooseColor(script, 1401, Qt::black);
    // The mask leaves out the alpha byte, so only red, green and blue are compared with black.
    EXPECT_EQ(ColorOf(*a, QND_ATTR_TEXT_COLOR) & 0xFFFFFFu, 0u);
    EXPECT_EQ(ColorOf(*b, QND_ATTR_TEXT_COLOR) & 0xFFFFFFu, 0u);
}

TEST_F(LineFormatPane, AColourChosenInEachPickerReachesItsAttribute)
{
    IQNStyleContainer* bar = BarOf(tasks[1]);
    // A picker's control id, the attribute it must write and a colour used for no other picker, so
    // that a mix-up between two pickers shows.
    struct Case {
        int control;
        std::int32_t attrib;
        QColor color;
    };
    const Case cases[] = {
        {1401, QND_ATTR_TEXT_COLOR, QColor(10, 20, 30)},    {1404, QND_ATTR_FILL_COLOR, QColor(40, 50, 60)},
        {1405, QND_ATTR_FILL_BACK_COLOR, QColor(70, 80, 90)}, {1407, NB_ATTR_PROGRESS_COLOR, QColor(1, 2, 3)},
        {1408, NB_ATTR_PROGRESS_COLOR2, QColor(4, 5, 6)},
    };
    Select({bar});
    // One script serves all five dialogs: each turn of the loop adds one answer and uses it up
    // before the next.
    DialogScript script;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.control);
        const std::int32_t steps = Steps();
        ChooseColor(script, test.control, test.color);
        EXPECT_EQ(ColorOf(*bar, test.attrib), Chosen(test.color));
        EXPECT_EQ(Steps(), steps + 1);
    }
    // The completion's pattern list has its own id and writes the progress attribute, not the
    // bar's fill pattern that 1406 writes.
    ChoosePattern(1409, 40);
    EXPECT_EQ(KindOf(*bar, NB_ATTR_PROGRESS_FILL_KIND), 40);
}

TEST_F(LineFormatPane, APickIsWrittenBeforeTheNextSelectionRefillsThePane)
{
    Select(Bars({0}));
    ChoosePattern(1406, 8);
    // A click into the chart, which takes no focus, selects another bar.
    QTest::mouseClick(chart, Qt::LeftButton);
    // The push refills the pane. Had the pick still been waiting, it could have been lost or
    // written to the second bar, and the checks below exclude both.
    Select(Bars({1}));
    EXPECT_EQ(KindOf(*BarOf(tasks[0]), QND_ATTR_FILL_KIND), 8);
    EXPECT_NE(KindOf(*BarOf(tasks[1]), QND_ATTR_FILL_KIND), 8);
    // List rows and kinds share their numbers, so the current index can be compared with the
    // second bar's kind directly.
    EXPECT_EQ(Control<QComboBox>(1406).currentIndex(), KindOf(*BarOf(tasks[1]), QND_ATTR_FILL_KIND));
}

TEST_F(LineFormatPane, ThePaneEnablesItselfBySelectionAndCompletion)
{
    // A missing control is reported and counts as disabled, so the lambda never reads through a
    // null pointer.
    auto enabled = [this](const QString& name) {
        auto* widget = pane->findChild<QWidget*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget && widget->isEnabled();
    };
    const QStringList editors = {"c1401", "c1404", "c1405", "c1406"};
    const QStringList completion = {"c1407", "c1408", "c1409"};
    struct Case {
        const char* name;
        std::vector<IQNStyleContainer*> selection;
        bool on, completionOn;
    };
    // Grid rows are the case that separates the two groups: they have a fill to edit but no
    // completion format.
    const Case cases[] = {
        {"nothing", {}, false, false},
        {"bars", Bars({0, 1}), true, true},
        {"grid rows", {Row(2), Row(3)}, true, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Select(test.selection);
        for (const QString& name : editors)
            EXPECT_EQ(enabled(name), test.on) << name.toStdString();
        for (const QString& name : completion)
            EXPECT_EQ(enabled(name), test.completionOn) << name.toStdString();
        // Every label follows the selection alone. With grid rows selected, the labels stay
        // enabled even though the completion editors are off.
        for (QLabel* label : pane->findChildren<QLabel*>())
            EXPECT_EQ(label->isEnabled(), test.on) << label->text().toStdString();
    }
    // A deactivated view resets every pane.
    Select(Bars({0}));
    controller.InvalidateData();
    EXPECT_FALSE(enabled("c1401"));
    EXPECT_FALSE(enabled("label0"));
}

TEST_F(LineFormatPane, PatternItemsShowTheirKindInTheSectionColours)
{
    Select(Bars({0}));
    DialogScript script;
    // The fill colour becomes red and the back colour blue. The pattern list paints its swatches
    // with these two, so a pixel's colour tells which one was used.
    ChooseColor(script, 1404, QColor(255, 0, 0));
    ChooseColor(script, 1405, QColor(0, 0, 255));
    auto& list = Control<CGTPatternList>(1406);
    const QRect rect(0, 0, 120, CGTPatternList::kItemHeight);
    // Paints one item into an image that starts out white, so a pixel the item leaves alone stays
    // white. The painter is ended before the image is handed back.
    auto paint = [&](int kind, bool highlighted) {
        QImage image(rect.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        list.PaintItem(painter, rect, kind, highlighted);
        painter.end();
        return image;
    };
    const int labelWidth = 20; // at 96 dpi
    // Text is drawn black; the swatches here are red, blue and white.
    auto darkPixels = [](const QImage& image, const QRect& area) {
        // Counts a pixel as dark when its strongest channel is below 100. Pure red, pure blue and
        // white each have a channel at 255, so only text is counted.
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                count += std::max({c.red(), c.green(), c.blue()}) < 100;
            }
        return count;
    };
    const QImage none = paint(0, false);
    EXPECT_GT(darkPixels(none, QRect(2, 3, labelWidth - 4, 12)), 0) << "the label \"0:\"";
    EXPECT_GT(darkPixels(none, QRect(labelWidth + 2, 3, 60, 12)), 0) << "\"No Fill\"";
    // Far to the right of the text, where other kinds have their swatch, the white background must
    // show through.
    EXPECT_EQ(none.pixelColor(110, 9), QColor(Qt::white)) << "no fill";

    const QImage solid = paint(1, false);
    // Kind 1 fills its swatch with the fill colour alone, so a point well inside it is pure red.
    EXPECT_EQ(solid.pixelColor(80, 9), QColor(255, 0, 0));
    EXPECT_EQ(darkPixels(solid, QRect(labelWidth + 2, 3, 90, 12)), 0) << "no text over a swatch";

    for (int kind = 39; kind <= 42; ++kind) {
        SCOPED_TRACE(kind);
        const QImage gradient = paint(kind, false);
        // The two samples lie near opposite corners of the swatch, at x 22 and x 117, so a change
        // along the width or the height shows up between them.
        const QColor left = gradient.pixelColor(labelWidth + 2, 2);
        const QColor right = gradient.pixelColor(rect.width() - 3, rect.height() - 3);
        EXPECT_NE(left, right);
        // Red and blue both have no green, and neither has any mixture of them. A sample with
        // green would mean that white had come into the blend.
        for (const QColor& c : {left, right})
            EXPECT_EQ(c.green(), 0) << "between red and blue";
    }

    const QImage highlighted = paint(5, true);
    EXPECT_EQ(highlighted.pixelColor(0, 5), QColor(0, 0, 255)) << "the highlighted frame";
    EXPECT_EQ(highlighted.pixelColor(rect.width() - 1, 5), QColor(0, 0, 255));
    // The same pixel without the highlight. The back colour is blue too, so this shows that the
    // blue at the edge comes from the frame.
    EXPECT_NE(paint(5, false).pixelColor(0, 5), QColor(0, 0, 255));
    // Kinds 0 to 42, one row each.
    EXPECT_EQ(list.count(), 43);
    list.showPopup();
    SaveScreenshot(*list.view(), "line-format-pattern-list");
    list.hidePopup();
}

TEST_F(LineFormatPane, TheControlsStretchToFifteenPixelsInsideThePane)
{
    // Both widths lie above the pane's minimum of 200, so the resize is not cut short.
    for (int width : {220, 360}) {
        SCOPED_TRACE(width);
        pane->resize(width, 280);
        QApplication::processEvents();
        for (int id : {1049, 1401, 1050, 1404, 1405, 1406, 1051, 1407, 1408, 1409}) {
            // Left plus width is the first column past the control. QRect::right() would give one
            // less. At a pane width of 220 the result must be 205.
            const QRect g = Control(id).geometry();
            EXPECT_EQ(g.left() + g.width(), width - 15) << id;
        }
    }
}

// The program with its docked panes: bars clicked in a new workspace's chart fill the pane, a
// pattern chosen there changes them in one undo step.
TEST(LineFormatProgram, BarsClickedInTheChartAreEditedFromTheDockedPane)
{
    // The program and the script are created before the application object and so are destroyed
    // after it.
    DialogProgram program;
    DialogScript script;
    CVantrelProjectApp app({});
    CGTGanttFrame* frame = program.Start(app, script);
    ASSERT_NE(frame, nullptr);
    {
        CMainFrame& main = *app.GetMainFrame();
        main.resize(1100, 640);
        QApplication::processEvents();
        CGTDocument* model = app.GetActiveDocument()->GetModelDocument();
        IGTTask* summary = frame->GetController()->GetProject()->GetSummaryTask();
        {
            CQNUpdateBracket<CQNKernel> update(*model->GetKernel());
            for (int i = 0; i < 3; ++i)
                summary->InsertChild(-1);
        }
        QApplication::processEvents();
        // Clears the history and the modified flag after the three tasks are added, so the counts
        // of 1 and 2 below belong to the two edits made in the pane.
        model->GetStateUndoManager()->ClearAll();
        model->SetModified(false);

        QDockWidget* dock = main.GetPane(CMainFrame::PaneFormat);
        ASSERT_NE(dock, nullptr);
        dock->show();
        dock->raise();
        auto* pane = dynamic_cast<CGTDlgLineFormat*>(dock->widget());
        ASSERT_NE(pane, nullptr);
        auto* pattern = pane->findChild<QComboBox*>(QStringLiteral("c1406"));
        ASSERT_NE(pattern, nullptr);

        // Finds the bar through the chart's entry for the task each time it is needed. A task
        // without an entry gives null, which click() asserts against.
        auto bar = [&](int i) {
            const SGTGanttItemEntry* entry = frame->GetController()->FindItemEntry(summary->GetChild(i));
            return entry ? dynamic_cast<CNBDTaskDrawing*>(entry->bar) : nullptr;
        };
        // Sends a move, a press and a release to the drawing area at the middle of the bar. The
        // modifiers go with all three, so a Shift click looks the same from start to end.
        auto click = [&](int i, Qt::KeyboardModifiers modifiers) {
            CNBDTaskDrawing* drawing = bar(i);
            ASSERT_NE(drawing, nullptr);
            // Drawing positions become viewport positions by taking off the scroll offset. A bar
            // at x 300 that is 80 wide, with the view scrolled by 100, is hit at 300 + 40 - 100 =
            // 240.
            const CQNPoint scroll = frame->GetDrawingPane()->GetView()->GetScrollPosition();
            const QPointF at(drawing->GetOrigin().x + drawing->GetSize().cx / 2 - scroll.x,
                             drawing->GetOrigin().y + drawing->GetSize().cy / 2 - scroll.y);
            QWidget* client = frame->GetDrawingPane()->viewport();
            QMouseEvent move(QEvent::MouseMove, at, client->mapToGlobal(at), Qt::NoButton, Qt::NoButton, modifiers);
            QApplication::sendEvent(client, &move);
            QMouseEvent press(QEvent::MouseButtonPress, at, client->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                              modifiers);
            QApplication::sendEvent(client, &press);
            // On a release the left button is the one that changed, and no button is held any
            // longer, hence the two different values.
            QMouseEvent release(QEvent::MouseButtonRelease, at, client->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                                modifiers);
            QApplication::sendEvent(client, &release);
            QApplication::processEvents();
        };
        click(0, Qt::NoModifier);
        // Shift adds the third bar to the first and leaves out the one between them, as the check
        // on the second bar confirms.
        click(2, Qt::ShiftModifier);
        ASSERT_TRUE(pattern->isEnabled()) << "the chart pushed its bars";

        pattern->showPopup();
        pattern->view()->setCurrentIndex(pattern->model()->index(30, 0));
        QTest::keyClick(pattern->view(), Qt::Key_Return);
        QApplication::processEvents();
        const int kinds[3] = {KindOf(*bar(0), QND_ATTR_FILL_KIND), KindOf(*bar(1), QND_ATTR_FILL_KIND),
                              KindOf(*bar(2), QND_ATTR_FILL_KIND)};
        EXPECT_EQ(kinds[0], 30);
        EXPECT_NE(kinds[1], 30) << "not selected";
        EXPECT_EQ(kinds[2], 30);
        // Two bars changed, yet the pattern is one step in the history, and the colour picked next
        // makes the second.
        EXPECT_EQ(model->GetStateUndoManager()->GetUndoCount(), 1);
        EXPECT_TRUE(model->IsModified());
        script.Then([](QDialog& d) {
            qobject_cast<QColorDialog*>(&d)->setCurrentColor(QColor(220, 40, 40));
            Click(d, "OK");
        });
        QTest::mouseClick(pane->findChild<QWidget*>(QStringLiteral("c1404")), Qt::LeftButton);
        // 220, 40, 40 are DC, 28, 28 in hex, with red in the lowest byte.
        EXPECT_EQ(ColorOf(*bar(2), QND_ATTR_FILL_COLOR), 0xFF2828DCu);
        EXPECT_EQ(model->GetStateUndoManager()->GetUndoCount(), 2);
        SaveScreenshot(main, "line-format-pane-in-program");

        // Another workspace's chart becomes the active view: the pane lets go of these bars.
        auto* line = dynamic_cast<CGTLineDlgController*>(app.GetData()->GetDialogFactory().GetController(GTDlgLineFormat));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->GetSelection().size(), 2u);
        // Taken before the new workspace opens, while the chart that holds this bar is still the
        // active one.
        CNBDTaskDrawing* first = bar(0);
        app.GetCommands().Action(ID_FILE_NEW)->trigger();
        QApplication::processEvents();
        ASSERT_NE(main.GetMdiArea()->activeSubWindow(), frame);
        // An empty selection passes as well as one made of the new chart's objects; what matters
        // is that the old bar is no longer held.
        for (IQNStyleContainer* held : line->GetSelection())
            EXPECT_NE(held, static_cast<IQNStyleContainer*>(first));
    }
}

} // namespace line_format_pane_test
