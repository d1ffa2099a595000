// The Filters dialog driven through its window with real Qt events, the way the Edit Filters
// command opens it over a Gantt chart: adding, copying, renaming, deleting, saving and
// applying filters, the chart refiltering when a filter it shows changes, Cancel and Escape.
#include "appdata/GTFilterCatalogue.h"
#include "appdata/GTViewKind.h"
#include "appdata/QNFilterManager.h"
#include "controls/grid/QNGridControl.h"
#include "dialogs/common/GTDialogWindow.h"
#include "dialogs/view/GTDlgFilter.h"
#include "appdata/GTFilterDlgController.h"
#include "framework/QNAppProperty.h"
#include "framework/QNPreferencesArch.h"
#include "platform/WQNView.h"
#include "platform/WQNWndWin.h"
#include "tests/dialogs/DialogScript.h"
#include "tests/support/MemorySettingsStore.h"
#include "tests/support/TestSupport.h"
#include "tests/views/GanttWorkspace.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

using qn::test::Day;

// Fixture that runs the real dialog against an in-memory settings store and a Gantt workspace of
// three tasks. A test hands Open a step that acts on the window while ShowModal blocks, then
// checks what remains in the filter manager, the chart and the store once Open has returned. An
// ASSERT inside a step or helper leaves only that step or helper, and the test body goes on.
class FiltersDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppPropertyKey(1, u"Vantrel Project 3");
        // Each request gets a fresh wrapper around the one member store, whatever path is asked
        // for, so whatever the program writes through this factory can be read back by Stored.
        SetSettingsStoreFactory([this](const std::u16string&) -> std::unique_ptr<IQNSettingsStore> {
            return std::make_unique<qn::test::SharedSettingsStore>(store);
        });
        // Runs once per test and not once per Open: the first test expects a second showing to go
        // on from "New Filter 1" to "New Filter 2".
        controller.ResetData();
        controller.AttachDialog(&view);
        // The three names start with different letters, so a prefix such as "Po" or "Fr" picks out
        // exactly one row.
        tasks = g.AddTasks({u"Pour", u"Frame", u"Roof"});
    }
    void TearDown() override
    {
        // Detached while both objects still exist: view is declared after controller and is
        // therefore destroyed before it.
        controller.AttachDialog(nullptr);
        ReleaseAppProperties();
        // The factory lambda captures this, so it must be gone before the fixture is.
        SetSettingsStoreFactory(nullptr);
    }

    CQNFilterManager& Filters() { return g.app.GetFilterManager(); }

    // What the Edit Filters command does; the step runs while the dialog is shown.
    void Open(DialogScript::Step step)
    {
        // The step is queued before ShowModal because that call returns only after the dialog has
        // closed. The steps in these tests therefore end with OK, Cancel or Escape.
        DialogScript script;
        script.Then(std::move(step));
        controller.SetFormatManager(dynamic_cast<INBFormatManager*>(g.w.doc->GetFormatManager()));
        controller.SetFilters(&Filters());
        controller.SetViewController(g.controller.get());
        // 1 is expected after OK, Cancel and Escape alike, so the result does not tell how the
        // dialog was left; tests check the filters for that.
        EXPECT_EQ(controller.ShowModal(), 1);
    }

    // A task filter of Name conditions "begins with" each prefix, applied to the chart.
    CQNFilter& TaskFilter(std::u16string name, std::initializer_list<const char16_t*> prefixes, std::int32_t requirement = 0)
    {
        // The filter is only created in the manager here; a test that wants the chart filtered
        // passes its ID to SetFilter. Requirement 0 is what the dialog shows as AND, so {"Po",
        // "Fr"} matches none of the three tasks.
        CQNFilter& filter = Filters().CreateFilter();
        filter.SetName(std::move(name));
        filter.SetType(GTViewTasks);
        filter.SetRequirement(requirement);
        for (const char16_t* prefix : prefixes) {
            // These arguments yield a string condition, which the static_cast below relies on.
            // Arguments for another kind of column, such as a date, would make that cast invalid.
            auto item = GTCreateFilterItem(1, 1);
            item->SetCondition(QNFilterBegins);
            static_cast<CQNFilterItemString&>(*item).SetValue(prefix);
            filter.AddItem(std::move(item));
        }
        return filter;
    }

    // The widgets are found by object name and dereferenced at once, so the names here must stay
    // equal to those the dialog gives its widgets.
    static QTreeWidget& Tree(QDialog& d) { return *d.findChild<QTreeWidget*>(QStringLiteral("filters")); }
    static QLineEdit& Name(QDialog& d) { return *d.findChild<QLineEdit*>(QStringLiteral("name")); }
    static QComboBox& Requirement(QDialog& d) { return *d.findChild<QComboBox*>(QStringLiteral("requirement")); }
    static bool Enabled(QDialog& d, const char* text)
    {
        // A caption that matches no button is reported as a failure of its own. Otherwise a
        // misspelt caption would pass unnoticed wherever a test expects false.
        QAbstractButton* button = FindButton(d, QString::fromLatin1(text));
        EXPECT_NE(button, nullptr) << text;
        return button && button->isEnabled();
    }
    // The tree's texts, groups first and their filters indented: "Tasks Filters|  A|Resources Filters|...".
    static std::string TreeText(QDialog& d)
    {
        std::string out;
        QTreeWidget& tree = Tree(d);
        for (int i = 0; i < tree.topLevelItemCount(); ++i) {
            QTreeWidgetItem* group = tree.topLevelItem(i);
            out += (out.empty() ? "" : "|") + group->text(0).toStdString();
            for (int j = 0; j < group->childCount(); ++j)
                out += "|  " + group->child(j)->text(0).toStdString();
        }
        return out;
    }
    static QTreeWidgetItem* Item(QDialog& d, int group, int child = -1)
    {
        // Groups count 0 tasks, 1 resources, 2 projects. Without a child index the group itself is
        // returned; an index out of range gives null, which Select reports.
        QTreeWidgetItem* top = Tree(d).topLevelItem(group);
        return child < 0 || !top ? top : top->child(child);
    }
    // A click on the item, as the user makes it.
    static void Select(QDialog& d, QTreeWidgetItem* item)
    {
        ASSERT_NE(item, nullptr);
        QTreeWidget& tree = Tree(d);
        // visualItemRect is in viewport coordinates, so the click goes to the viewport and not to
        // the tree widget. The item must be visible, with its group expanded, or the rectangle is
        // empty.
        const QRect rect = tree.visualItemRect(item);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        ASSERT_EQ(tree.currentItem(), item);
    }
    static void TypeName(QDialog& d, const QString& text)
    {
        // Real key presses make the line edit emit its user-edit signal, which setText would not.
        // An empty text leaves the field empty after the Backspace.
        QLineEdit& name = Name(d);
        name.setFocus();
        name.selectAll();
        QTest::keyClick(&name, Qt::Key_Backspace);
        QTest::keyClicks(&name, text);
    }

    // A click on a cell of the condition grid (layout row, column).
    void ClickCell(int row, int column)
    {
        // Layout row 0 is the header, so condition rows[0] is clicked as row 1.
        CWQNWndWin* host = view.GetGridWindow();
        ASSERT_NE(host, nullptr);
        CQNRect rect;
        ASSERT_TRUE(Grid().GetCellRect(row, column, rect));
        const CQNPoint scroll = host->GetView()->GetScrollPosition();
        // The cell rectangle ignores scrolling while the mouse event needs viewport coordinates. A
        // cell from 100 to 180 with the view scrolled by 20 is hit at 140 - 20 = 120.
        const QPointF at((rect.left + rect.right) / 2 - scroll.x, (rect.top + rect.bottom) / 2 - scroll.y);
        QWidget* client = host->viewport();
        // Qt wants the button that caused the event and the buttons held after it: a press lists
        // the left button in both, a release only in the first.
        auto send = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held) {
            QMouseEvent e(type, at, client->mapToGlobal(at), button, held, Qt::NoModifier);
            QApplication::sendEvent(client, &e);
        };
        // Key sends to the focus widget, so the grid needs the focus for the keys that follow a
        // click.
        host->setFocus(Qt::OtherFocusReason);
        send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
        send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
    }
    // A key at the focus widget, as the keyboard sends it.
    static void Key(int key, const QString& text = QString())
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        // The press may have opened or closed an editor, or closed the dialog, so the focus is
        // asked for again. The release goes to the widget that has it now, and is dropped if none
        // has.
        if (QWidget* now = QApplication::focusWidget()) {
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
            QApplication::sendEvent(now, &release);
        }
        QApplication::processEvents();
    }
    static void Type(const char* text)
    {
        // For letters and digits the Qt key code equals the upper-case character code: 'f' is sent
        // as key 'F' with the text "f". Other characters may need a code of their own.
        for (const char* c = text; *c; ++c)
            Key(QChar(*c).toUpper().unicode(), QString(QChar(*c)));
    }
    // Opens the cell's editor and picks the list entry steps below the current one.
    void PickInList(int row, int column, int steps)
    {
        // The steps count from the entry the cell holds now, not from the top of the list, so a
        // caller must know the current value.
        ClickCell(row, column);
        Key(Qt::Key_F2);
        ASSERT_TRUE(EditOpen());
        for (int i = 0; i < steps; ++i)
            Key(Qt::Key_Down);
        Key(Qt::Key_Return, "\r");
        EXPECT_FALSE(EditOpen());
    }
    CQNGridControl& Grid() { return *view.GetGridOwner().GetGridControl(); }
    bool EditOpen() { return Grid().IsInplaceEditOpen(); }
    std::optional<QNSettingValue> Stored(const QNSettingsPath& key, std::u16string_view name)
    {
        // Reads the store directly and not through the filter manager, so it shows what was really
        // written; a value never written comes back empty.
        return store.ReadValue(key, name);
    }

    // Declared first and so destroyed last, after the members whose settings may still refer to
    // it.
    qn::test::MemorySettingsStore store;
    qn::test::GanttWorkspace g;
    // In row order: 0 Pour, 1 Frame, 2 Roof.
    std::vector<IGTTask*> tasks;
    CGTFilterDlgController controller;
    CGTDlgFilter view;
};

// One showing walks through the whole life of a filter. The tree text is compared after the main
// steps, and items are looked up by position each time instead of being kept, so the test does not
// depend on whether the dialog rebuilds its tree.
TEST_F(FiltersDialog, AddsCopiesRenamesDeletesAndSaves)
{
    TaskFilter(u"Pour only", {u"Po"});
    Open([&](QDialog& d) {
        // Opening: three groups, the task group chosen, nothing to edit yet.
        EXPECT_EQ(TreeText(d), "Tasks Filters|  Pour only|Resources Filters|Project Filters");
        EXPECT_EQ(Tree(d).currentItem(), Item(d, 0));
        for (int group = 0; group < 3; ++group)
            EXPECT_TRUE(Item(d, group)->isExpanded());
        EXPECT_FALSE(Name(d).isEnabled());
        EXPECT_FALSE(Requirement(d).isEnabled());
        // With a group chosen there is no filter to copy, delete or apply, and without a change
        // there is nothing to save.
        for (const char* button : {"Add Copy", "Delete Filter", "Add", "Clear", "Apply", "Save", "Delete"})
            EXPECT_FALSE(Enabled(d, button)) << button;
        EXPECT_TRUE(Enabled(d, "Add Filter"));

        // The chosen group decides the type of the new filter, which is why it lands under
        // Resources Filters.
        Select(d, Item(d, 1));
        Click(d, "Add Filter");
        EXPECT_EQ(TreeText(d), "Tasks Filters|  Pour only|Resources Filters|  New Filter 1|Project Filters");
        EXPECT_EQ(Tree(d).currentItem(), Item(d, 1, 0));
        EXPECT_EQ(Name(d).text(), "New Filter 1");
        EXPECT_FALSE(view.GetGridOwner().HasRows());
        EXPECT_TRUE(Enabled(d, "Save"));

        // The copy goes behind its original in the same group and becomes the chosen filter, so
        // the typing below renames the copy.
        Click(d, "Add Copy");
        EXPECT_EQ(Item(d, 1, 1)->text(0), "Copy of \"New Filter 1\"");
        // An emptied name becomes the default name once another item is chosen.
        TypeName(d, QString());
        // The tree follows the name field at each key, even to an empty text; the default name
        // comes only with the next selection.
        EXPECT_EQ(Item(d, 1, 1)->text(0), "");
        Select(d, Item(d, 0, 0));
        EXPECT_EQ(Item(d, 1, 1)->text(0), "*Unnamed filter*");
        EXPECT_EQ(Name(d).text(), "Pour only");
        EXPECT_TRUE(Enabled(d, "Clear")) << "the filter has a condition";

        // Save with a filter chosen keeps it chosen.
        Click(d, "Save");
        EXPECT_FALSE(Enabled(d, "Save"));
        EXPECT_EQ(Tree(d).currentItem(), Item(d, 0, 0));
        EXPECT_EQ(TreeText(d), "Tasks Filters|  Pour only|Resources Filters|  New Filter 1|  *Unnamed filter*|Project Filters");
        SaveScreenshot(d, "filters-dialog");

        Select(d, Item(d, 0, 0));
        Click(d, "Delete Filter");
        EXPECT_EQ(TreeText(d), "Tasks Filters|Resources Filters|  New Filter 1|  *Unnamed filter*|Project Filters");
        Select(d, Item(d, 2));
        Click(d, "OK"); // a group chosen: saves, applies nothing
    });
    // Type 1 is the task group and type 2 the resource group. "Pour only" was the only task filter
    // and has been deleted.
    ASSERT_EQ(Filters().GetFiltersOfType(1).size(), 0u);
    ASSERT_EQ(Filters().GetFiltersOfType(2).size(), 2u);
    EXPECT_EQ(Filters().GetFiltersOfType(2)[1]->GetName(), u"*Unnamed filter*");
    // The stored sections are numbered over the filters that remain: with "Pour only" gone, "New
    // Filter 1" is Filter0 and the count is 2.
    EXPECT_EQ(Stored({u"Filters"}, u"AmountOfFilters"), QNSettingValue(2u));
    EXPECT_EQ(Stored({u"Filters", u"Filter0"}, u"FilterName"), QNSettingValue(std::u16string(u"New Filter 1")));
    EXPECT_EQ(g.controller->GetFilter(), -1);

    // The next showing goes on counting new filters.
    Open([&](QDialog& d) {
        Select(d, Item(d, 2));
        Click(d, "Add Filter");
        // 2 and not 3: the copy made earlier took its name from its original and used up no
        // number.
        EXPECT_EQ(Name(d).text(), "New Filter 2");
        Click(d, "Cancel");
    });
}

TEST_F(FiltersDialog, ApplyOnANewFilterMakesItTheChartsFilter)
{
    Open([&](QDialog& d) {
        Click(d, "Add Filter");
        Click(d, "Add");
        EXPECT_TRUE(Enabled(d, "Clear"));
        // The new condition: the first column, "Begins", an empty value.
        const auto& rows = view.GetGridOwner().GetRows();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0]->GetText(0), u"Name");
        EXPECT_EQ(rows[0]->GetText(1), u"Begins");
        EXPECT_EQ(rows[0]->GetText(2), u"");
        // Row 1 is the new condition and column 2 its value. No F2 is needed, as the first typed
        // character opens the editor.
        ClickCell(1, 2);
        Type("fr");
        ASSERT_TRUE(EditOpen());
        Key(Qt::Key_Return, "\r"); // ends the edit, and is no OK for the dialog
        ASSERT_TRUE(d.isVisible());
        EXPECT_FALSE(EditOpen());
        EXPECT_EQ(view.GetGridOwner().GetRows()[0]->GetText(2), u"fr");
        // The filter has not been saved yet, so Apply has to store it before the chart can refer
        // to it by ID. The Cancel that follows takes neither back.
        Click(d, "Apply");
        EXPECT_EQ(Tree(d).currentItem(), Item(d, 0, 0)) << "the applied filter stays chosen";
        Click(d, "Cancel");
    });
    const std::vector<CQNFilter*> saved = Filters().GetFiltersOfType(1);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0]->GetName(), u"New Filter 1");
    EXPECT_EQ(g.controller->GetFilter(), saved[0]->GetID());
    // The typed "fr" finds "Frame", so the comparison ignores case.
    EXPECT_EQ(g.RowNames(), "Frame");
}

// A chart filtered by F refilters when F is saved without conditions or with AND and OR
// swapped, and loses its filter when F is deleted.
TEST_F(FiltersDialog, SavingTheChartsFilterRefiltersIt)
{
    // Each case edits the filter the chart is showing. before and after are the visible rows
    // joined by "|", and filtered tells whether the chart still holds the filter's ID afterwards.
    // A filter emptied of conditions stays set and lets every row through, while a deleted one
    // leaves the chart with -1.
    struct Case {
        const char* name;
        std::initializer_list<const char16_t*> prefixes;
        std::function<void(FiltersDialog&, QDialog&)> edit;
        const char* before;
        const char* after;
        bool filtered;
    } cases[] = {
        {"conditions cleared", {u"Po"}, [](FiltersDialog&, QDialog& d) { Click(d, "Clear"); }, "Pour",
         "Pour|Frame|Roof", true},
        {"AND becomes OR", {u"Po", u"Fr"},
         [](FiltersDialog&, QDialog& d) {
             Requirement(d).setFocus();
             QTest::keyClick(&Requirement(d), Qt::Key_Down);
             EXPECT_EQ(Requirement(d).currentText(), "OR");
         },
         "", "Pour|Frame", true},
        {"deleted", {u"Po"}, [](FiltersDialog&, QDialog& d) { Click(d, "Delete Filter"); }, "Pour", "Pour|Frame|Roof",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves F as the only filter in each round, so Item(d, 0, 0) is sure to be F.
        Filters().RemoveAll();
        CQNFilter& filter = TaskFilter(u"F", c.prefixes);
        g.controller->SetFilter(filter.GetID());
        ASSERT_EQ(g.RowNames(), c.before);
        Open([&](QDialog& d) {
            Select(d, Item(d, 0, 0));
            c.edit(*this, d);
            Click(d, "Save");
            // Checked while the dialog is still open, so it is Save that refilters the chart and
            // not the closing.
            EXPECT_EQ(g.RowNames(), c.after);
            Click(d, "Cancel");
        });
        // The ID is read only where the filter still exists; after the deletion the reference must
        // not be used.
        EXPECT_EQ(g.controller->GetFilter(), c.filtered ? filter.GetID() : -1);
        // Takes the filter off the chart before the next round removes all filters.
        g.controller->SetFilter(-1);
    }
}

// After the save the name, the conditions and the requirement are all changed, so Cancel has to
// drop three separate edits, in the manager as well as in the store.
TEST_F(FiltersDialog, CancelAfterASaveKeepsWhatWasSaved)
{
    Open([&](QDialog& d) {
        Click(d, "Add Filter");
        Click(d, "Save");
        Select(d, Item(d, 0, 0));
        TypeName(d, QStringLiteral("Renamed"));
        Click(d, "Add");
        Requirement(d).setFocus();
        QTest::keyClick(&Requirement(d), Qt::Key_Down);
        Click(d, "Cancel");
    });
    const std::vector<CQNFilter*> saved = Filters().GetFiltersOfType(1);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0]->GetName(), u"New Filter 1");
    EXPECT_TRUE(saved[0]->GetItems().empty());
    EXPECT_EQ(saved[0]->GetRequirement(), 0);
    EXPECT_EQ(Stored({u"Filters", u"Filter0"}, u"FilterName"), QNSettingValue(std::u16string(u"New Filter 1")));

    // The next showing shows the filters as saved.
    Open([&](QDialog& d) {
        EXPECT_EQ(TreeText(d), "Tasks Filters|  New Filter 1|Resources Filters|Project Filters");
        Select(d, Item(d, 0, 0));
        EXPECT_EQ(Requirement(d).currentText(), "AND");
        EXPECT_FALSE(view.GetGridOwner().HasRows());
        Click(d, "Cancel");
    });
}

// Choosing a group item keeps the conditions just edited in the grid of the filter shown.
TEST_F(FiltersDialog, ConditionsEditedBeforeChoosingAGroupAreKept)
{
    TaskFilter(u"Pour only", {u"Po"});
    Open([&](QDialog& d) {
        Select(d, Item(d, 0, 0));
        Click(d, "Add");
        Select(d, Item(d, 1));
        Select(d, Item(d, 0, 0));
        // The condition the filter came with and the one added before the group was chosen.
        EXPECT_EQ(view.GetGridOwner().GetRows().size(), 2u);
        Click(d, "OK");
    });
    ASSERT_NE(Filters().GetFirstFilter(), nullptr);
    EXPECT_EQ(Filters().GetFirstFilter()->GetItems().size(), 2u);
}

TEST_F(FiltersDialog, DeleteRemovesTheChosenConditions)
{
    TaskFilter(u"Two", {u"Po", u"Fr"});
    Open([&](QDialog& d) {
        Select(d, Item(d, 0, 0));
        EXPECT_FALSE(Enabled(d, "Delete"));
        // The rows below move up after a deletion, so clicking row 1 twice removes both
        // conditions; the count goes from 2 to 1 to 0. The cell is clicked anew each time to
        // choose a condition.
        for (int left = 2; left > 0; --left) {
            ClickCell(1, 0);
            ASSERT_TRUE(Enabled(d, "Delete")) << "a condition is chosen";
            Click(d, "Delete");
            EXPECT_EQ(view.GetGridOwner().GetRows().size(), static_cast<std::size_t>(left - 1));
        }
        Click(d, "Save");
        Click(d, "Cancel");
    });
    ASSERT_NE(Filters().GetFirstFilter(), nullptr);
    // Deleting the last condition leaves the filter itself in place.
    EXPECT_TRUE(Filters().GetFirstFilter()->GetItems().empty());
}

TEST_F(FiltersDialog, EscapeInACellEndsTheEditAndClosesWithoutSaving)
{
    TaskFilter(u"Pour only", {u"Po"});
    Open([&](QDialog& d) {
        Select(d, Item(d, 0, 0));
        // Gives the dialog an unsaved change outside the grid too, so that Escape has something to
        // discard in both places.
        TypeName(d, QStringLiteral("Not kept"));
        ClickCell(1, 2);
        Type("x");
        ASSERT_TRUE(EditOpen());
        // A single Escape does both: it ends the cell edit and goes on to close the dialog as
        // Cancel.
        Key(Qt::Key_Escape);
        EXPECT_FALSE(EditOpen());
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), GTIdCancel);
    });
    CQNFilter* filter = Filters().GetFirstFilter();
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->GetName(), u"Pour only");
    ASSERT_EQ(filter->GetItems().size(), 1u);
    EXPECT_EQ(static_cast<CQNFilterItemString&>(*filter->GetItems()[0]).GetValue(), u"Po");
    EXPECT_FALSE(Stored({u"Filters"}, u"AmountOfFilters").has_value()) << "nothing written";
}

// A date column starts at today, the user's calendar day, even where UTC is still on the day
// before; the condition then matches a task starting at any time of that day.
TEST_F(FiltersDialog, AStartConditionOnTodayMatchesTheLocalDay)
{
    const char* previous = std::getenv("TZ");
    // Copied because setenv may invalidate the string getenv returned. Afterwards previous serves
    // only to tell whether TZ was set at all.
    const std::string saved = previous ? previous : "";
    // POSIX counts hours west of UTC as positive, hence the minus sign for a zone to the east.
    // Between here and the restoring below, no ASSERT may stand directly in the test body, since
    // its early return would leave the zone changed for later tests.
    setenv("TZ", "XST-10", 1); // ten hours ahead of UTC
    tzset();
    {
        CQNUpdateBracket<CQNKernel> update(g.w.kernel());
        tasks[0]->SetStart(Day(2024, 3, 11, 8)); // Pour: the local today, in the morning
        tasks[1]->SetStart(Day(2024, 3, 12, 8));
        tasks[2]->SetStart(Day(2024, 3, 8, 16)); // a Friday; the 10th is a Sunday
    }
    // 23:30 UTC on the 10th is 09:30 on the 11th here.
    const std::time_t now = static_cast<std::time_t>(std::llround((Day(2024, 3, 10, 23, 30) - 25569.0) * 86400.0));
    // A fixed clock makes "today" the same on every run.
    view.GetGridOwner().SetClock([now] { return now; });
    Open([&](QDialog& d) {
        Click(d, "Add Filter");
        Click(d, "Add");
        PickInList(1, 0, 1); // Name -> Start
        const auto& rows = view.GetGridOwner().GetRows();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0]->GetText(0), u"Start");
        // Changing the column from Name to Start also replaced the comparison: "Begins" suits
        // text, and a date starts with "<".
        EXPECT_EQ(rows[0]->GetText(1), u"<");
        // The value is the bare day without a time. Taken from the UTC date it would be the 10th.
        EXPECT_EQ(rows[0]->GetCondition().number, Day(2024, 3, 11));
        PickInList(1, 1, 2); // "<" -> "="
        EXPECT_EQ(rows[0]->GetText(1), u"=");
        // OK with a filter chosen saves it and applies it to the chart, which the row check at the
        // end relies on.
        Click(d, "OK");
    });
    // An unset TZ must be unset again: set to an empty string it would mean UTC and not the
    // system's zone.
    if (previous)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    // Pour starts at 8:00, yet "=" with the bare day matches it; Frame on the 12th and Roof on the
    // 8th drop out.
    EXPECT_EQ(g.RowNames(), "Pour");
}

} // namespace
