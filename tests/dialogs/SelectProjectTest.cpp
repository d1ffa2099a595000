// The Select Project dialog over a workspace's projects given as candidates: what it lists,
// when it offers a subtask, and what its result says after OK and after Cancel.
#include "appdata/GTSelectProjectDlgController.h"
#include "dialogs/workspace/GTDlgSelectProject.h"
#include "model/GTProject.h"
#include "tests/dialogs/DialogInput.h"
#include "tests/dialogs/DialogScript.h"
#include "tests/model/DocumentWorkspace.h"

#include <QCheckBox>
#include <gtest/gtest.h>

namespace {

// Members are built in declaration order: the settings before the workspace made from them, the
// controller before the dialog. They are destroyed in reverse, so the dialog goes before the
// controller that points to it.
class SelectProject : public ::testing::Test {
protected:
    SelectProject()
    {
        // After the loop projects[0] is Alpha, projects[1] Beta and projects[2] Gamma, the indexes
        // the tests rely on.
        for (const char16_t* name : {u"Alpha", u"Beta", u"Gamma"}) {
            w.AddChain({u"t"});
            IGTProject* project = nullptr;
            // The walk goes on to the end, so what stays in project is the last one listed, taken
            // to be the one AddChain has just added.
            for (auto it = w.projects().GetProjects(); !it.IsEnd(); it.Next())
                project = it.GetCurrent();
            CQNUpdateBracket<CQNKernel> update(w.kernel());
            project->SetName(name);
            projects.push_back(project);
        }
        controller.ResetData();
        controller.AttachDialog(&dialog);
    }
    // Detached here because the body of the destructor runs while the dialog member still exists.
    ~SelectProject() override { controller.AttachDialog(nullptr); }

    static QComboBox& List(QDialog& d) { return Child<QComboBox>(d, "combo1041"); }
    static QCheckBox& AsSubtask(QDialog& d) { return *d.findChild<QCheckBox*>(); }

    qn::test::TestApplicationSettings settings;
    DocumentWorkspace w{settings};
    std::vector<IGTProject*> projects;
    CGTSelectProjectDlgController controller;
    CGTDlgSelectProject dialog;
};

TEST_F(SelectProject, ListsTheCandidatesAndAnswersTheChoice)
{
    struct Case {
        const char* name;
        bool subtaskAllowed;
        int pick;         // index among the candidates
        bool checkSubtask; // click the box (when it is enabled)
    } cases[] = {
        {"first, no task selected", false, 0, true},
        {"second, as a subtask", true, 1, true},
        {"second, beside the task", true, 1, false},
    };
    // Neither the workspace's order nor its full set: Gamma comes before Beta and Alpha is left
    // out, so a dialog that listed the workspace by itself would fail.
    const std::vector<IGTProject*> candidates = {projects[2], projects[1]};
    // One controller and one dialog serve all three showings. The third must again start at row 0
    // with an unchecked box, although the second ended on row 1 with the box checked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller.SetData(candidates, c.subtaskAllowed);
        DialogScript script;
        script.Then([&](QDialog& d) {
            ASSERT_EQ(List(d).count(), 2);
            EXPECT_EQ(List(d).itemText(0), "Gamma");
            EXPECT_EQ(List(d).itemText(1), "Beta");
            EXPECT_EQ(List(d).currentIndex(), 0);
            EXPECT_EQ(AsSubtask(d).isEnabled(), c.subtaskAllowed);
            EXPECT_FALSE(AsSubtask(d).isChecked());
            StepTo(List(d), c.pick);
            // Clicked near the left edge, where the box itself is drawn; the middle of a widget
            // stretched wider than its label may not react.
            if (c.checkSubtask && AsSubtask(d).isEnabled())
                QTest::mouseClick(&AsSubtask(d), Qt::LeftButton, {}, QPoint(8, AsSubtask(d).height() / 2));
            if (c.subtaskAllowed && c.checkSubtask)
                SaveScreenshot(d, "select-project");
            Click(d, "OK");
        });
        EXPECT_EQ(controller.ShowModal(), 1);
        EXPECT_TRUE(controller.IsAccepted());
        EXPECT_EQ(controller.GetProject(), candidates[size_t(c.pick)]);
        EXPECT_EQ(controller.IsAsSubtask(), c.subtaskAllowed && c.checkSubtask);
    }
}

TEST_F(SelectProject, CancelAfterAChoiceAnswersNothing)
{
    controller.SetData({projects[0], projects[1]}, true);
    controller.SetResult(projects[0], true, true); // what an earlier showing left
    DialogScript script;
    script.Then([&](QDialog& d) {
        // Both inputs are changed before Escape, so neither this new choice nor the earlier result
        // may show through afterwards.
        StepTo(List(d), 1);
        AsSubtask(d).click();
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    EXPECT_EQ(controller.ShowModal(), 0);
    EXPECT_FALSE(controller.IsAccepted());
    EXPECT_EQ(controller.GetProject(), nullptr);
    EXPECT_FALSE(controller.IsAsSubtask());
}

} // namespace
