// The docked resource pane driven through real Qt events: an edit reaches every selected
// resource in one undo step, the cost field reads its amount locale-free and keeps it when a
// unit is picked, what was typed survives a new selection, and the pane empties and disables
// itself without a selection.
#include "appdata/GTResourcePaneDlgController.h"
#include "dialogs/panes/GTDlgResourcePane.h"
#include "tests/dialogs/DialogScript.h"
#include "tests/dialogs/TaskInfoWorkspace.h"
#include "tests/support/CommaDecimalLocale.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <string>

namespace resource_pane_test {

class ResourcePane : public ::testing::Test, public TaskInfoWorkspace {
public:
    void SetUp() override
    {
        {
            CQNUpdateBracket<CQNKernel> update(*kernel);
            worker2 = Worker();
            worker2->SetName(u"W2");
            worker2->SetStandardCost(30.0);
        }
        undo.ClearAll();
        formats.SetCurrencySymbol(u"$");
        controller.ResetData();
        other = new QLineEdit(&main); // somewhere for the focus to go
        main.setCentralWidget(other);
        dock = new QDockWidget(QStringLiteral("Resource"), &main);
        pane = new CGTDlgResourcePane(dock);
        pane->setMinimumSize(165, 160); // as the main frame sizes its panes
        dock->setWidget(pane);
        main.addDockWidget(Qt::RightDockWidgetArea, dock);
        controller.AttachDialog(pane);
        main.resize(560, 300);
        main.show();
        main.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
    }
    void TearDown() override { controller.AttachDialog(nullptr); }

    // The resource sheet's push of its selection.
    void Select(std::initializer_list<CGTResource*> resources)
    {
        controller.SetSelection(std::vector<IGTResource*>(resources.begin(), resources.end()), &formats);
    }
    template <class T = QWidget>
    T& Control(int id)
    {
        auto* widget = pane->findChild<T*>(QStringLiteral("c%1").arg(id));
        EXPECT_NE(widget, nullptr) << id;
        return *widget;
    }
    QLineEdit& CostEdit() { return *Control<QComboBox>(1024).lineEdit(); }
    QStringList Items(int id)
    {
        QStringList items;
        auto& box = Control<QComboBox>(id);
        for (int i = 0; i < box.count(); ++i)
            items << box.itemText(i);
        return items;
    }
    // Opens the box's list and clicks the entry.
    static void PickFromList(QComboBox& box, int index)
    {
        box.showPopup();
        QApplication::processEvents();
        QAbstractItemView* list = box.view();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(box.model()->index(index, 0)).center());
        QApplication::processEvents();
    }
    void Leave() { other->setFocus(); QApplication::processEvents(); }

    CGTResource* worker2 = nullptr;
    CGTResourcePaneDlgController controller;
    QMainWindow main;
    QLineEdit* other = nullptr;
    QDockWidget* dock = nullptr;
    CGTDlgResourcePane* pane = nullptr;
};

TEST_F(ResourcePane, RenamingThreeResourcesIsOneUndoStep)
{
    Select({worker, material, worker2});
    TypeText(Control<QLineEdit>(1022), "Crew");
    Leave();
    for (CGTResource* resource : {worker, material, worker2})
        EXPECT_EQ(resource->GetName(), u"Crew");
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(worker->GetName(), u"W");
    EXPECT_EQ(material->GetName(), u"M");
    EXPECT_EQ(worker2->GetName(), u"W2");
    EXPECT_FALSE(undo.Undo()) << "filling the pane wrote nothing";
}

TEST_F(ResourcePane, FieldsStoredTogetherAreOneUndoStep)
{
    Select({worker, worker2});
    TypeText(CostEdit(), "55"); // kept, not stored, when the field is left
    TypeText(Control<QLineEdit>(1022), "Crew");
    PressKey(Control(1022), Qt::Key_Return);
    for (CGTResource* resource : {worker, worker2}) {
        EXPECT_EQ(resource->GetName(), u"Crew");
        EXPECT_EQ(resource->GetStandardCost(), 55.0);
    }
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(worker->GetName(), u"W");
    EXPECT_EQ(worker2->GetStandardCost(), 30.0);
    EXPECT_FALSE(undo.Undo());
}

// What the cost field keeps of a typed text, whatever the C library's locale says.
TEST_F(ResourcePane, TheCostIsReadFromItsFirstNumberLocaleFree)
{
    qn::test::CommaDecimalLocale comma;
    if (!comma.active())
        GTEST_SKIP() << "no locale with a decimal comma";
    struct Case {
        const char* typed;
        double stored;
    };
    const Case cases[] = {
        {"12.5", 12.5},          // a German atof would read 12
        {"$ 7.25/d", 7.25},      // the symbol in front is not part of the number
        {"about 3.5 a day", 3.5},
        {"letters only", 30.0},  // no digit: the cost stays
        {"1,5", 30.0},           // a comma would be read wrongly either way
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.typed);
        worker->SetStandardCost(30.0);
        Select({worker});
        TypeText(CostEdit(), QString::fromLatin1(test.typed));
        PressKey(CostEdit(), Qt::Key_Return);
        EXPECT_EQ(worker->GetStandardCost(), test.stored);
    }
}

TEST_F(ResourcePane, PickingAUnitAppliesItAtOnceWithTheTypedAmount)
{
    worker->SetStandardCostUnit(GTDurationHours);
    Select({worker});
    TypeText(CostEdit(), "40");
    // Down moves from the per-hour entry to the per-day one.
    PressKey(Control(1024), Qt::Key_Down);
    EXPECT_EQ(worker->GetStandardCostUnit(), GTDurationDays);
    EXPECT_EQ(worker->GetStandardCost(), 40.0);
    EXPECT_EQ(CostEdit().text().toStdU16String(), formats.FormatCostRate(40.0, GTDurationDays));
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(worker->GetStandardCost(), 0.0);
    EXPECT_EQ(worker->GetStandardCostUnit(), GTDurationHours);
}

TEST_F(ResourcePane, TheCostListFollowsTheTypeOfTheSelection)
{
    material->SetStandardCost(4.0);
    undo.ClearAll();
    Select({worker, material});
    EXPECT_EQ(Control<QComboBox>(1023).currentIndex(), 1) << "the first resource's type";
    EXPECT_EQ(Items(1024).size(), 5) << "a mixed selection offers the rate units";
    EXPECT_EQ(Items(1024)[2].toStdU16String(), u" $/" + formats.GetUnitSymbol(GTDurationDays, false));
    EXPECT_EQ(CostEdit().text().toStdU16String(), formats.FormatCostRate(0.0, GTDurationDays));

    Select({material});
    EXPECT_EQ(Items(1024), QStringList{QStringLiteral(" $/unit")});
    EXPECT_EQ(Control<QComboBox>(1023).currentIndex(), 0);
    EXPECT_EQ(CostEdit().text().toStdU16String(), formats.FormatCost(4.0));
    // Picking the one entry of a material changes no unit.
    TypeText(CostEdit(), "6");
    PickFromList(Control<QComboBox>(1024), 0);
    EXPECT_EQ(material->GetStandardCost(), 6.0) << "the pick stores at once";
    EXPECT_EQ(material->GetStandardCostUnit(), GTDurationDays);
    EXPECT_EQ(CostEdit().text().toStdU16String(), formats.FormatCost(6.0));
    ASSERT_TRUE(undo.Undo());
    EXPECT_FALSE(undo.Undo());
}

TEST_F(ResourcePane, ChoosingATypeChangesEverySelectedResource)
{
    Select({material, worker2});
    auto& type = Control<QComboBox>(1023);
    type.setFocus();
    PressKey(type, Qt::Key_Down);
    EXPECT_EQ(material->GetType(), GTResourceWorker);
    EXPECT_EQ(worker2->GetType(), GTResourceWorker);
}

TEST_F(ResourcePane, TypedTextIsStoredBeforeANewSelectionRefillsThePane)
{
    Select({worker});
    TypeText(Control<QLineEdit>(1494), "Night shift");
    TypeText(CostEdit(), "55");
    // A click into a sheet that takes no focus: only the new selection arrives.
    Select({worker2});
    EXPECT_EQ(worker->GetGroup(), u"Night shift");
    EXPECT_EQ(worker->GetStandardCost(), 55.0);
    EXPECT_EQ(worker2->GetGroup(), u"");
    EXPECT_EQ(worker2->GetStandardCost(), 30.0);
    EXPECT_EQ(Control<QLineEdit>(1022).text(), "W2");
}

TEST_F(ResourcePane, WithoutASelectionEverythingIsEmptyAndDisabled)
{
    for (bool viaReset : {false, true}) {
        SCOPED_TRACE(viaReset ? "the factory's reset" : "an empty push");
        Select({worker});
        EXPECT_TRUE(Control(1022).isEnabled());
        if (viaReset)
            controller.InvalidateData();
        else
            Select({});
        for (int id : {1022, 1023, 1024, 1494, 1025})
            EXPECT_FALSE(Control(id).isEnabled()) << id;
        for (QLabel* label : pane->findChildren<QLabel*>())
            EXPECT_FALSE(label->isEnabled()) << label->text().toStdString();
        EXPECT_EQ(Control<QLineEdit>(1022).text(), "");
        EXPECT_EQ(CostEdit().text(), "");
        EXPECT_EQ(Control<QComboBox>(1023).count(), 0);
        EXPECT_EQ(controller.GetFormatManager(), nullptr);
        EXPECT_TRUE(pane->SaveData());
        EXPECT_EQ(worker->GetName(), u"W");
    }
}

TEST_F(ResourcePane, TheFieldsFollowThePanesWidth)
{
    Select({worker});
    dock->setFloating(true);
    pane->resize(240, 200);
    QApplication::processEvents();
    for (int id : {1022, 1023, 1024, 1494, 1025})
        EXPECT_EQ(Control(id).geometry().right() + 1, 240 - 15) << id;
}

TEST_F(ResourcePane, Screenshot)
{
    worker->SetStandardCost(42.5);
    worker->SetGroup(u"Carpenters");
    worker->SetEMail(u"w@example.org");
    Select({worker});
    main.resizeDocks({dock}, {260}, Qt::Horizontal);
    SaveScreenshot(main, "resource-pane-docked");
}

} // namespace resource_pane_test
