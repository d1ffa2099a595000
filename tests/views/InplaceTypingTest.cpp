// What the user types into a cell of the task grid or the project list is what is stored,
// however the editor was opened: typing into the selected cell, F2, a click on the selected
// cell, a double click. Dates are read whole in every form the editor takes, a text that is
// no date is refused with a message and the old date kept, and the first character of a name
// ("-", "#") is part of it. Real key and mouse events into hosted windows (offscreen).

#include "GanttWorkspace.h"

#include "kernel/QNDateTime.h"
#include "platform/WQNView.h"
#include "platform/WQNViewWin.h"
#include "views/GTCellEditors.h"
#include "views/lists/GTProjectController.h"

#include <QApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

namespace inplace_typing_test {

using qn::test::GanttWorkspace;

double Day(int year, int month, int day)
{
    CQNDateTime date;
    date.year = year;
    date.month = month;
    date.day = day;
    return date.GetDayNumber();
}

enum class Opener { Typed, F2, ClickOnSelected, DoubleClick };

const char* OpenerName(Opener opener)
{
    switch (opener) {
    case Opener::Typed: return "typed into the selected cell";
    case Opener::F2: return "F2";
    case Opener::ClickOnSelected: return "a click on the selected cell";
    case Opener::DoubleClick: return "a double click";
    }
    return "?";
}

constexpr Opener kOpeners[] = {Opener::Typed, Opener::F2, Opener::ClickOnSelected, Opener::DoubleClick};

// The two grids that edit dates and names in place, each in a view window of its own.
enum class Surface { TaskGrid, ProjectList };

class InplaceTyping : public ::testing::TestWithParam<const char*> {
public:
    void SetUp() override
    {
        previousLocale = QLocale();
        QLocale::setDefault(QLocale(QString::fromLatin1(GetParam())));
        g = std::make_unique<GanttWorkspace>();
        task = g->AddTasks({u"Design", u"Build"})[0];
        {
            CQNUpdateBracket<CQNKernel> update(g->w.kernel());
            g->project->SetName(u"Plant");
            g->project->SetStart(Day(2026, 12, 18));
            g->w.projects().CreateProject()->SetName(u"Yard"); // a second row to click first
            task->SetStart(Day(2026, 12, 18));
        }
        g->w.doc->GetUndoManager()->ClearAll();
        auto* layout = new QHBoxLayout(&main);
        window = new CWQNViewWin;
        layout->addWidget(window);
        main.resize(900, 300);
        main.show();
        main.activateWindow();
        QApplication::processEvents();
        CQNGridControlCustom::SetAnchorCell(-1, -1);
    }
    void TearDown() override
    {
        if (grid) {
            grid->CancelEdit();
            window->GetView()->RemoveListener(&grid->GetFrameworkView());
        }
        delete window;
        g.reset();
        QLocale::setDefault(previousLocale);
    }

    void Host(Surface surface)
    {
        CQNGridControl* next = surface == Surface::TaskGrid
                                   ? &g->Grid()
                                   : g->views.GetProjectList()->GetProjectController()->GetGridControl();
        if (grid == next)
            return;
        if (grid)
            window->GetView()->RemoveListener(&grid->GetFrameworkView());
        grid = next;
        window->GetView()->AddListener(&grid->GetFrameworkView());
        window->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }

    void Mouse(int row, int column, bool twice)
    {
        CQNRect rect;
        ASSERT_TRUE(grid->GetCellRect(row, column, rect));
        const CQNPoint scroll = window->GetView()->GetScrollPosition();
        const QPointF at((rect.left + rect.right) / 2 - scroll.x, (rect.top + rect.bottom) / 2 - scroll.y);
        QWidget* client = window->viewport();
        auto send = [&](QEvent::Type type, Qt::MouseButtons held) {
            QMouseEvent e(type, at, client->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
            QApplication::sendEvent(client, &e);
        };
        send(QEvent::MouseMove, Qt::NoButton);
        send(QEvent::MouseButtonPress, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
        if (twice) {
            send(QEvent::MouseButtonDblClick, Qt::LeftButton);
            send(QEvent::MouseButtonRelease, Qt::NoButton);
        }
        QApplication::processEvents();
    }
    static void Key(int key, const QString& text = QString())
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        if (QWidget* now = QApplication::focusWidget()) {
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
            QApplication::sendEvent(now, &release);
        }
        QApplication::processEvents();
    }
    static void Type(const std::string& text)
    {
        for (const char c : text) {
            const QChar q = QChar::fromLatin1(c);
            Key(q.isLetterOrNumber() ? q.toUpper().unicode() : 0, QString(q));
        }
    }

    // Selects the cell (a double click selects it itself), opens its editor as the opener
    // does, types and presses Enter.
    void Enter(int row, int column, Opener opener, const std::string& typed)
    {
        Mouse(row + 1, column, false); // a click on a cell of a selected row would open it
        ASSERT_EQ(grid->GetEdit(), nullptr) << "the click on the other row";
        if (opener != Opener::DoubleClick) {
            Mouse(row, column, false);
            ASSERT_EQ(grid->GetEdit(), nullptr);
        }
        switch (opener) {
        case Opener::Typed: break;
        case Opener::F2: Key(Qt::Key_F2); break;
        case Opener::ClickOnSelected: Mouse(row, column, false); break;
        case Opener::DoubleClick: Mouse(row, column, true); break;
        }
        if (opener != Opener::Typed) {
            ASSERT_NE(grid->GetEdit(), nullptr) << "the editor is open before the first key";
        }
        Type(typed);
        ASSERT_NE(grid->GetEdit(), nullptr);
        Key(Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_EQ(grid->GetEdit(), nullptr);
    }

    double Start(Surface surface)
    {
        return std::floor(surface == Surface::TaskGrid ? task->GetDesignStart() : g->project->GetStart());
    }
    std::u16string Name(Surface surface)
    {
        return surface == Surface::TaskGrid ? task->GetName() : g->project->GetName();
    }

    QLocale previousLocale;
    std::unique_ptr<GanttWorkspace> g;
    IGTTask* task = nullptr;
    QWidget main;
    CWQNViewWin* window = nullptr; // owned by main until the test deletes it
    CQNGridControl* grid = nullptr;
};

constexpr Surface kSurfaces[] = {Surface::TaskGrid, Surface::ProjectList};

// Start of the first task (row 1, column 2) and start date of the first project (row 1,
// column 2), entered through each opener.
TEST_P(InplaceTyping, ADateIsStoredWholeOrRefused)
{
    const double old = Day(2026, 12, 18);
    struct Case {
        const char* typed;
        double stored; // 0: refused
    } cases[] = {
        {"4 Jan 2027", Day(2027, 1, 4)},     {"4/1/27", Day(2027, 1, 4)},
        {"4 January 2027", Day(2027, 1, 4)}, {"04.01.2027", Day(2027, 1, 4)},
        {"4 Jnu 2027", 0.0},                 {"31/2/2027", 0.0},
    };
    for (const Surface surface : kSurfaces) {
        Host(surface);
        for (const Opener opener : kOpeners)
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(surface == Surface::TaskGrid ? "task grid, " : "project list, ")
                             + OpenerName(opener) + ", " + c.typed);
                const int boxes = g->Boxes();
                Enter(1, 2, opener, c.typed);
                if (c.stored != 0.0) {
                    EXPECT_EQ(Start(surface), c.stored);
                    EXPECT_EQ(g->Boxes(), boxes);
                    ASSERT_TRUE(g->w.doc->Undo()) << "one step";
                    EXPECT_FALSE(g->w.doc->HasUndo());
                } else {
                    EXPECT_EQ(g->Boxes(), boxes + 1) << "refused with a message";
                    EXPECT_FALSE(g->w.doc->HasUndo()) << "nothing stored";
                }
                EXPECT_EQ(Start(surface), old);
                g->w.doc->GetUndoManager()->ClearAll();
            }
    }
}

TEST_P(InplaceTyping, TheFirstCharacterOfANameIsKept)
{
    for (const Surface surface : kSurfaces) {
        Host(surface);
        for (const Opener opener : kOpeners)
            for (const char* typed : {"-abc", "#1 pour", "-20", "(b)"}) {
                SCOPED_TRACE(std::string(surface == Surface::TaskGrid ? "task grid, " : "project list, ")
                             + OpenerName(opener) + ", " + typed);
                const std::u16string old = Name(surface);
                Enter(1, 1, opener, typed);
                EXPECT_EQ(Name(surface), std::u16string(typed, typed + std::strlen(typed)));
                ASSERT_TRUE(g->w.doc->Undo());
                EXPECT_EQ(Name(surface), old);
                g->w.doc->GetUndoManager()->ClearAll();
            }
    }
}

// The date editor over a narrow cell shows the whole date.
TEST_P(InplaceTyping, TheDateEditorIsWideEnoughForTheWholeDate)
{
    Host(Surface::TaskGrid);
    Mouse(1, 2, false);
    Key(Qt::Key_F2);
    auto* editor = dynamic_cast<CNBInplaceEditForTime<CGTTaskData>*>(grid->GetEdit());
    ASSERT_NE(editor, nullptr);
    QDateEdit* date = static_cast<CNBDateTimeCtrl*>(editor->GetWindow())->GetWidget();
    EXPECT_GE(date->width(), date->sizeHint().width());
    const QString whole = QLocale().toString(QDate(2026, 12, 18), NBWholeYearDateFormat());
    EXPECT_EQ(date->text(), whole);
    EXPECT_EQ(date->findChild<QLineEdit*>()->selectedText(), whole) << "the whole date, selected";
    Key(Qt::Key_Escape);
}

INSTANTIATE_TEST_SUITE_P(Locales, InplaceTyping, ::testing::Values("en_GB", "C"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "C" ? std::string("C") : std::string("enGB");
                         });

// A chart with no row yet: typing a name there makes the task, named as typed.
TEST(InplaceTypingEmptyChart, TheFirstTypedNameBecomesTheNewTasksName)
{
    GanttWorkspace g;
    QWidget main;
    auto* layout = new QHBoxLayout(&main);
    auto* window = new CWQNViewWin;
    layout->addWidget(window);
    main.resize(900, 300);
    main.show();
    main.activateWindow();
    QApplication::processEvents();
    window->GetView()->AddListener(&g.Grid().GetFrameworkView());
    window->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(g.RowNames(), "");
    InplaceTyping::Type("Foundations");
    InplaceTyping::Key(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(g.RowNames(), "Foundations");
    EXPECT_EQ(g.Grid().GetEdit(), nullptr);
    g.Grid().CancelEdit();
    window->GetView()->RemoveListener(&g.Grid().GetFrameworkView());
}

} // namespace inplace_typing_test
