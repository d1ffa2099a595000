// The note pane and the project pane, docked as the main frame docks them and driven through
// real Qt events: what each shows for a selection, that a stored field reaches every selected
// object in one undo step, that typed text survives a click into a view that takes no focus,
// and that an empty push empties and disables them.
#include "appdata/GTNoteDlgController.h"
#include "appdata/GTProjectDlgController.h"
#include "appdata/NBDialogFactory.h"
#include "dialogs/panes/GTDlgNoteForAll.h"
#include "dialogs/panes/GTDlgProjectPane.h"
#include "tests/dialogs/DialogScript.h"
#include "tests/dialogs/TaskInfoWorkspace.h"
#include "tests/support/TestSupport.h"

#include <QDateEdit>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace note_project_pane_test {

// Docks the note pane and the project pane in one window and attaches each to a controller
// registered with a dialog factory. Tests push a selection to the controllers as a view would,
// type into the panes with real keys, then leave the field, press Enter or push another selection
// and read the model back. A push of projects goes to both controllers, while tasks and resources
// go to the notes alone. The undo history is cleared after the set-up, so its counts belong to the
// edits a test makes.
class Panes : public ::testing::Test, public TaskInfoWorkspace {
public:
    void SetUp() override
    {
        {
            CQNUpdateBracket<CQNKernel> update(*kernel);
            project->SetName(u"P");
            second = projects().CreateProject();
            second->SetName(u"Q");
        }
        undo.ClearAll();
        // Registered as the main frame registers them: with their first data objects.
        notes = static_cast<CGTNoteDlgController*>(
            factory.Register(GTDlgNotePane, std::make_unique<CGTNoteDlgController>()));
        // The factory takes ownership and the fixture keeps a plain pointer. The cast names the
        // concrete type again, which the fixture needs for its selection calls.
        projectPane = static_cast<CGTProjectDlgController*>(
            factory.Register(GTDlgProjectPane, std::make_unique<CGTProjectDlgController>()));
        chart = new QWidget(&main);
        chart->setFocusPolicy(Qt::NoFocus); // as the charts' drawing areas
        main.setCentralWidget(chart);
        // The order fixes the indexes that later tests use: docks[0] holds the notes and docks[1]
        // the project pane.
        noteView = Dock<CGTDlgNoteForAll>("Notes", 130, 210, *notes);
        projectView = Dock<CGTDlgProjectPane>("Project", 200, 170, *projectPane);
        main.resize(640, 460);
        main.show();
        main.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
    }
    // The panes go with the main window while the factory and its controllers live on for a
    // moment, so the controllers let go of the panes first.
    void TearDown() override
    {
        notes->AttachDialog(nullptr);
        projectPane->AttachDialog(nullptr);
    }

    // Wraps a new pane in a dock on the right side. The controller is attached before
    // UpdateFromController() runs, because that call fills the pane from it.
    template <class Pane>
    Pane* Dock(const char* title, int width, int height, CNBDialogController& controller)
    {
        auto* dock = new QDockWidget(QString::fromLatin1(title), &main);
        auto* pane = new Pane(dock);
        pane->setMinimumSize(width, height); // as the main frame sizes its panes
        dock->setWidget(pane);
        main.addDockWidget(Qt::RightDockWidgetArea, dock);
        docks.push_back(dock);
        controller.AttachDialog(pane);
        pane->UpdateFromController();
        return pane;
    }

    void SelectTasks(std::initializer_list<CGTTask*> tasks) { notes->SetSelection(Items(tasks), kernel.get()); }
    void SelectResources(std::vector<IGTResource*> resources) { notes->SetResourceSelection(resources, kernel.get()); }
    // The project list's push: the projects to the project pane, their root items to the notes.
    void SelectProjects(std::vector<IGTProject*> list)
    {
        // The note pane works on tree items, so each project is represented by the item of its
        // summary task.
        std::vector<IGTTreeItem*> roots;
        for (IGTProject* p : list)
            roots.push_back(p->GetSummaryTask()->GetTreeItem());
        projectPane->SetSelection(list, kernel.get());
        notes->SetSelection(roots, kernel.get());
    }

    QPlainTextEdit& NoteEdit() { return Child<QPlainTextEdit>(noteView, 1002); }
    template <class T = QWidget>
    T& Child(QWidget* pane, int id)
    {
        auto* widget = pane->findChild<T*>(QStringLiteral("c%1").arg(id));
        EXPECT_NE(widget, nullptr) << id;
        return *widget;
    }
    QLineEdit& Field(int id) { return Child<QLineEdit>(projectView, id); }
    QDateEdit& StartPicker() { return Child<QDateEdit>(projectView, 1113); }

    void TypeNote(const QString& text)
    {
        // Clears the old text with a key instead of a call, so the pane sees the same edits a user
        // makes. Nothing is stored yet: the text waits until the field is left or another
        // selection is pushed.
        QPlainTextEdit& edit = NoteEdit();
        edit.setFocus();
        edit.selectAll();
        QTest::keyClick(&edit, Qt::Key_Delete);
        QTest::keyClicks(&edit, text);
    }
    // Leaves the field as Tab does.
    static void Leave(QWidget& field)
    {
        // Losing the focus is what makes the panes store a typed value.
        field.clearFocus();
        QApplication::processEvents();
    }
    // Unlike Leave(), this takes no focus from the edited field, so the click by itself gives the
    // pane no signal to store.
    void ClickChart()
    {
        QTest::mouseClick(chart, Qt::LeftButton, {}, QPoint(20, 20));
        QApplication::processEvents();
    }

    CGTProject* second = nullptr;
    // Declared before the window and so destroyed after it: the widgets go first and the
    // controllers last.
    CNBDialogFactory factory;
    CGTNoteDlgController* notes = nullptr;
    CGTProjectDlgController* projectPane = nullptr;
    QMainWindow main;
    QWidget* chart = nullptr;
    std::vector<QDockWidget*> docks;
    CGTDlgNoteForAll* noteView = nullptr;
    CGTDlgProjectPane* projectView = nullptr;
};

// ---- note pane ----

TEST_F(Panes, TheNoteShowsTheFirstNoteAndWhetherTheSelectionDiffers)
{
    {
        CQNUpdateBracket<CQNKernel> update(*kernel);
        a->SetNote(u"alpha");
        b->SetNote(u"beta");
        c->SetNote(u"alpha");
        project->GetSummary()->SetNote(u"plan P");
        second->GetSummary()->SetNote(u"plan Q");
        worker->SetNote(u"same");
        material->SetNote(u"same");
    }
    CGTResource* third = Worker();
    third->SetNote(u"other");
    // The selection is a function, so it is made when its turn comes in the loop and not while the
    // table is built.
    struct Case {
        const char* name;
        std::function<void()> select;
        const char* shown;
        int state;
    };
    // The order counts: b stands before a, so "beta" is shown. With three resources the first two
    // agree, so a comparison that stopped at the second would miss the difference.
    const Case cases[] = {
        {"two tasks that differ", [&] { SelectTasks({b, a}); }, "beta", ValueStateSelectionDiffers},
        {"two tasks alike", [&] { SelectTasks({a, c}); }, "alpha", ValueStateUnchanged},
        {"three resources, only the third differs", [&] { SelectResources({worker, material, third}); }, "same",
         ValueStateSelectionDiffers},
        {"two resources alike", [&] { SelectResources({worker, material}); }, "same", ValueStateUnchanged},
        {"projects: their summary tasks' notes", [&] { SelectProjects({second, project}); }, "plan Q",
         ValueStateSelectionDiffers},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        test.select();
        EXPECT_TRUE(notes->GetData()->IsValid());
        // State 0 belongs to the note, which is the field under test here.
        EXPECT_EQ(notes->GetData()->GetState(0), test.state);
        EXPECT_EQ(NoteEdit().toPlainText(), QString::fromLatin1(test.shown));
        EXPECT_TRUE(NoteEdit().isEnabled());
    }
}

TEST_F(Panes, ALeftNoteGoesToEverySelectedTaskInOneUndoStep)
{
    // One of the three tasks starts with a note of its own, so the undo has different old values
    // to bring back.
    b->SetNote(u"beta");
    undo.ClearAll();
    SelectTasks({a, b, c});
    TypeNote("shared");
    Leave(NoteEdit());
    for (CGTTask* task : {a, b, c})
        EXPECT_EQ(task->GetNote(), u"shared");
    EXPECT_EQ(undo.GetUndoCount(), 1);
    // One undo returns each task to its own note, "beta" for b and an empty one for the others.
    EXPECT_TRUE(undo.Undo());
    EXPECT_EQ(a->GetNote(), u"");
    EXPECT_EQ(b->GetNote(), u"beta");
    EXPECT_EQ(c->GetNote(), u"");
}

TEST_F(Panes, ThreeResourcesGetTheirNoteInOneUndoStep)
{
    CGTResource* third = Worker();
    undo.ClearAll();
    // Resources come in through a separate call of the controller but share the editor and the
    // single undo step with tasks.
    SelectResources({worker, material, third});
    TypeNote("on leave");
    Leave(NoteEdit());
    for (CGTResource* r : {worker, material, third})
        EXPECT_EQ(r->GetNote(), u"on leave");
    EXPECT_EQ(undo.GetUndoCount(), 1);
    EXPECT_TRUE(undo.Undo());
    for (CGTResource* r : {worker, material, third})
        EXPECT_EQ(r->GetNote(), u"");
}

TEST_F(Panes, APushOfOneKindForgetsTheOther)
{
    // The two pushes follow each other directly. Were the resources still remembered beside the
    // task, the typed note would reach the worker too.
    SelectResources({worker});
    SelectTasks({b});
    TypeNote("tasks only");
    Leave(NoteEdit());
    EXPECT_EQ(b->GetNote(), u"tasks only");
    EXPECT_EQ(worker->GetNote(), u"");
    // The same in the other direction: the task keeps the note from before and does not get the
    // new one.
    SelectResources({worker});
    TypeNote("resources only");
    Leave(NoteEdit());
    EXPECT_EQ(worker->GetNote(), u"resources only");
    EXPECT_EQ(b->GetNote(), u"tasks only");
}

TEST_F(Panes, EnterMakesANewLineAndStoresNothing)
{
    SelectTasks({b});
    TypeNote("first");
    // Return belongs to the text in this editor. In the project pane's one-line fields the same
    // key stores the values.
    QTest::keyClick(&NoteEdit(), Qt::Key_Return);
    QTest::keyClicks(&NoteEdit(), "second");
    EXPECT_EQ(b->GetNote(), u"");
    Leave(NoteEdit());
    EXPECT_EQ(b->GetNote(), u"first\nsecond");
}

TEST_F(Panes, TypedNoteSurvivesAClickIntoAViewThatTakesNoFocus)
{
    SelectTasks({b});
    TypeNote("for B");
    ClickChart();
    EXPECT_TRUE(NoteEdit().hasFocus()) << "the chart takes no focus";
    // The click selected C: the chart pushes its new selection.
    SelectTasks({c});
    // The waiting text went to the task it was typed for before the new selection took over, and c
    // neither receives nor shows it.
    EXPECT_EQ(b->GetNote(), u"for B");
    EXPECT_EQ(c->GetNote(), u"");
    EXPECT_EQ(NoteEdit().toPlainText(), "");
}

TEST_F(Panes, LeavingWithoutTypingStoresNothing)
{
    {
        CQNUpdateBracket<CQNKernel> update(*kernel);
        b->SetNote(u"beta");
        c->SetNote(u"gamma");
    }
    undo.ClearAll();
    // The editor shows "beta" for both tasks here, so an unconditional store would overwrite the
    // note of c.
    SelectTasks({b, c});
    NoteEdit().setFocus();
    Leave(NoteEdit());
    // A new push is the second moment at which text could be stored, so it is tried as well as
    // leaving the field.
    SelectTasks({a});
    EXPECT_EQ(c->GetNote(), u"gamma") << "the first task's note shown is not written to the others";
    EXPECT_EQ(undo.GetUndoCount(), 0);
}

// ---- project pane ----

TEST_F(Panes, TheProjectFieldsShowTheFirstProjectAndMarkWhatDiffers)
{
    {
        // Company and start are made equal and the authors different. The names P and Q already
        // differ from the set-up.
        CQNUpdateBracket<CQNKernel> update(*kernel);
        project->SetAuthor(u"Ann");
        second->SetAuthor(u"Bob");
        project->SetCompany(u"Acme");
        second->SetCompany(u"Acme");
        project->SetStart(qn::test::Day(2027, 3, 1));
        second->SetStart(qn::test::Day(2027, 3, 1));
    }
    SelectProjects({project, second});
    CGTProjectDlgData& data = *projectPane->GetData();
    EXPECT_EQ(Field(1112).text(), "P");
    EXPECT_EQ(Field(1115).text(), "Ann");
    EXPECT_EQ(Field(1114).text(), "Acme");
    EXPECT_EQ(StartPicker().date(), QDate(2027, 3, 1));
    // The states 0 and 3 are marked, in line with name and author, the two values the projects do
    // not share.
    EXPECT_EQ(data.GetState(0), ValueStateSelectionDiffers);
    EXPECT_EQ(data.GetState(1), ValueStateUnchanged);
    EXPECT_EQ(data.GetState(2), ValueStateUnchanged);
    EXPECT_EQ(data.GetState(3), ValueStateSelectionDiffers);
}

TEST_F(Panes, ACompanyChangedForTwoProjectsIsOneUndoStepAndLeavesTheAuthors)
{
    {
        CQNUpdateBracket<CQNKernel> update(*kernel);
        project->SetAuthor(u"Ann");
        second->SetAuthor(u"Bob");
    }
    undo.ClearAll();
    SelectProjects({project, second});
    // Only this field is typed into. The name and author shown come from the first project and
    // must not spread to the second.
    TypeText(Field(1114), "Globex");
    Leave(Field(1114));
    EXPECT_EQ(project->GetCompany(), u"Globex");
    EXPECT_EQ(second->GetCompany(), u"Globex");
    EXPECT_EQ(project->GetAuthor(), u"Ann");
    EXPECT_EQ(second->GetAuthor(), u"Bob");
    EXPECT_EQ(second->GetName(), u"Q");
    EXPECT_EQ(undo.GetUndoCount(), 1);
    // Both companies were empty before the edit, and a single undo empties them again.
    EXPECT_TRUE(undo.Undo());
    EXPECT_EQ(project->GetCompany(), u"");
    EXPECT_EQ(second->GetCompany(), u"");
}

TEST_F(Panes, EnterStoresEveryFieldEachAsItsOwnStep)
{
    SelectProjects({project});
    TypeText(Field(1112), "Plan");
    // The text changes without any typing, so the author can only reach the project if Enter
    // compares every field with the model.
    Field(1115).setText("Eve"); // set without a key: Enter still reads it
    PressKey(Field(1112), Qt::Key_Return);
    EXPECT_EQ(project->GetName(), u"Plan");
    EXPECT_EQ(project->GetAuthor(), u"Eve");
    // The name and the author each make a step, so a user can undo one without the other.
    EXPECT_EQ(undo.GetUndoCount(), 2);
}

TEST_F(Panes, TheStartKeepsItsTimeOfDayUnlessAnotherDayIsPicked)
{
    const double morning = qn::test::Day(2027, 3, 1, 8);
    {
        CQNUpdateBracket<CQNKernel> update(*kernel);
        project->SetStart(morning);
        second->SetStart(qn::test::Day(2027, 5, 3, 9));
    }
    undo.ClearAll();
    SelectProjects({project, second});
    // The start picker shows just a day. If leaving the author field wrote the start as well, the
    // times of day would be lost and the second project would move to March.
    TypeText(Field(1115), "Ann");
    Leave(Field(1115));
    EXPECT_EQ(project->GetStart(), morning) << "storing the author moves no start";
    EXPECT_EQ(second->GetStart(), qn::test::Day(2027, 5, 3, 9));
    EXPECT_EQ(undo.GetUndoCount(), 1);

    QDateEdit& picker = StartPicker();
    picker.setFocus();
    // The Up key changes the section that is selected, so choosing the day section first turns
    // March 1 into March 2.
    picker.setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClick(&picker, Qt::Key_Up);
    EXPECT_EQ(picker.date(), QDate(2027, 3, 2));
    Leave(picker);
    // A picked day replaces the whole start. The projects began on different days at different
    // hours and now share one value.
    EXPECT_EQ(project->GetStart(), qn::test::Day(2027, 3, 2));
    EXPECT_EQ(second->GetStart(), qn::test::Day(2027, 3, 2));
    EXPECT_EQ(undo.GetUndoCount(), 2);
}

TEST_F(Panes, TypedProjectNameSurvivesAClickIntoAViewThatTakesNoFocus)
{
    SelectProjects({project});
    TypeText(Field(1112), "Renamed");
    ClickChart();
    // The push must first store the waiting name in the first project and only then fill the field
    // with the second one's.
    SelectProjects({second});
    EXPECT_EQ(project->GetName(), u"Renamed");
    EXPECT_EQ(second->GetName(), u"Q");
    EXPECT_EQ(Field(1112).text(), "Q");
}

TEST_F(Panes, WithoutAKernelTheProjectPaneWritesNothing)
{
    // The project is shown as usual, but with a null kernel leaving the field has to end without a
    // write to the model.
    projectPane->SetSelection({project}, nullptr);
    TypeText(Field(1112), "Renamed");
    Leave(Field(1112));
    EXPECT_EQ(project->GetName(), u"P");
}

TEST_F(Panes, AnEmptyPushEmptiesAndDisablesBothPanes)
{
    {
        CQNUpdateBracket<CQNKernel> update(*kernel);
        project->GetSummary()->SetNote(u"plan");
        project->SetAuthor(u"Ann");
    }
    SelectProjects({project});
    EXPECT_EQ(NoteEdit().toPlainText(), "plan");
    // The project list is deactivated.
    SelectProjects({});
    EXPECT_FALSE(NoteEdit().isEnabled());
    EXPECT_EQ(NoteEdit().toPlainText(), "");
    for (int id : {1112, 1114, 1115}) {
        EXPECT_FALSE(Field(id).isEnabled()) << id;
        EXPECT_EQ(Field(id).text(), "") << id;
    }
    // The text is checked next and not the date, because a QDateEdit holds some date even when it
    // shows none.
    EXPECT_FALSE(StartPicker().isEnabled());
    // No day of the project shown before stays in view.
    EXPECT_EQ(StartPicker().text().trimmed(), "");
    for (QLabel* label : projectView->findChildren<QLabel*>())
        EXPECT_FALSE(label->isEnabled()) << label->text().toStdString();
    // A disabled pane stores nothing.
    EXPECT_TRUE(projectView->SaveData());
    // Both calls report success although there is nothing to store, so a disabled pane does not
    // hold up a caller that waits for true.
    EXPECT_TRUE(noteView->SaveData());
    EXPECT_EQ(project->GetName(), u"P");
    // Filled again, the day is back.
    SelectProjects({project});
    // The blank display is not permanent: the next push of a project brings the day back.
    EXPECT_FALSE(StartPicker().text().trimmed().isEmpty());
}

TEST_F(Panes, ResetAllDisablesBothUntilAViewFillsThemAgain)
{
    {
        CQNUpdateBracket<CQNKernel> update(*kernel);
        b->SetNote(u"beta");
    }
    SelectTasks({b});
    // This also replaces the task in the note pane, since a push of projects sends their root
    // items there.
    SelectProjects({project});
    // Another view is activated.
    factory.ResetAll();
    EXPECT_FALSE(NoteEdit().isEnabled());
    EXPECT_EQ(NoteEdit().toPlainText(), "");
    EXPECT_FALSE(Field(1112).isEnabled());
    EXPECT_EQ(Field(1112).text(), "");
    // Only the notes are pushed again here, and the pane takes up the task's note as if there had
    // been no reset.
    SelectTasks({b});
    EXPECT_TRUE(NoteEdit().isEnabled());
    EXPECT_EQ(NoteEdit().toPlainText(), "beta");
}

TEST_F(Panes, TheProjectFieldsFollowThePanesWidth)
{
    SelectProjects({project});
    // Floating frees the pane from the main window's layout, which would otherwise have a say in
    // its width.
    docks[1]->setFloating(true);
    for (int width : {200, 320}) {
        projectView->resize(width, 200);
        QApplication::processEvents();
        // QRect::right() is the last column inside the control, so one is added: at a width of 200
        // the control must end at 185.
        for (int id : {1112, 1113, 1114, 1115})
            EXPECT_EQ(projectView->findChild<QWidget*>(QStringLiteral("c%1").arg(id))->geometry().right() + 1,
                      width - 15)
                << id;
    }
}

TEST_F(Panes, Screenshots)
{
    {
        CQNUpdateBracket<CQNKernel> update(*kernel);
        project->SetName(u"Harbour crane refit");
        project->SetStart(qn::test::Day(2027, 3, 1));
        project->SetCompany(u"Northgate Works");
        project->SetAuthor(u"A. Lindqvist");
        project->GetSummary()->SetNote(u"Crane 2 first; the quay stays open on weekdays.\nBudget review in April.");
    }
    SelectProjects({project});
    // Gives both docks the same width, so the long texts set above have room in the picture. This
    // test compares nothing and only saves the image.
    main.resizeDocks({docks[0], docks[1]}, {260, 260}, Qt::Horizontal);
    SaveScreenshot(main, "note-and-project-panes-docked");
}

} // namespace note_project_pane_test
