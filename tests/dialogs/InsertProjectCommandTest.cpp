// Insert Project To Project from the Gantt menu through the real Select Project dialog: it lists
// only the projects that may go into this one and inserts the one chosen.
#include "app/GTCommandRegistry.h"
#include "app/GTGanttFrame.h"
#include "app/MainFrm.h"
#include "app/VantrelProjectApp.h"
#include "app/VantrelProjectDoc.h"
#include "appdata/GTCommandIds.h"
#include "kernel/QNKernel.h"
#include "kernel/QNStateUndoManager.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTClassID.h"
#include "model/GTDocument.h"
#include "model/GTProject.h"
#include "model/GTProjectManager.h"
#include "model/GTTask.h"
#include "tests/dialogs/DialogInput.h"
#include "tests/dialogs/DialogProgram.h"
#include "tests/dialogs/DialogScript.h"
#include "tests/support/TestSupport.h"
#include "views/gantt/GTGanttController.h"

#include <QAction>
#include <QComboBox>
#include <QMdiArea>
#include <gtest/gtest.h>

namespace insert_project_command_test {

// Starts the whole program with a script for its dialogs, adds two projects beside the open one
// and triggers the insert command as a menu click would. One of the two already holds the open
// project, so the dialog may list only the other. The script's answer is registered before the
// trigger, and the result is then read from the summary task's children and the undo count.
TEST(InsertProjectCommand, ListsOnlyInsertableProjectsAndInsertsTheChoice)
{
    DialogProgram program;
    {
        DialogScript script;
        CVantrelProjectApp app({});
        CGTGanttFrame* frame = program.Start(app, script);
        ASSERT_NE(frame, nullptr);
        IGTProject* project = frame->GetController()->GetProject();
        CGTDocument* model = app.GetActiveDocument()->GetModelDocument();
        CQNKernel& kernel = *model->GetKernel();
        auto& projects = *dynamic_cast<CGTProjectManager*>(
            kernel.GetObjectManager()->GetManagerObject(kGTClassProjectManager));
        {
            // The bracket closes with this block, so all of these changes are finished before the
            // events below are processed.
            CQNUpdateBracket<CQNKernel> update(kernel);
            projects.AddProject()->SetName(u"Beta");
            IGTProject* gamma = projects.AddProject();
            gamma->SetName(u"Gamma");
            // Gamma holds this project, so it cannot go into it.
            ASSERT_NE(gamma->GetSummaryTask()->InsertSubproject(0, dynamic_cast<CGTProject*>(project)), nullptr);
        }
        QApplication::processEvents();
        // Drops whatever the set-up recorded, so the count of 1 at the end belongs to the
        // insertion alone.
        model->GetStateUndoManager()->ClearAll();
        IGTTask* summary = project->GetSummaryTask();
        const int before = summary->GetChildCount();

        script.Then([](QDialog& d) {
            auto& list = Child<QComboBox>(d, "combo1041");
            ASSERT_EQ(list.count(), 1);
            EXPECT_EQ(list.itemText(0), "Beta");
            Click(d, "OK");
        });
        // The projects were added after the program started, so the commands are brought up to
        // date before the enabled state is checked.
        app.GetCommands().UpdateAll();
        QAction* insert = app.GetCommands().Action(ID_INSERT_PROJECT_TO_PROJECT);
        ASSERT_TRUE(insert->isEnabled());
        insert->trigger();

        ASSERT_EQ(summary->GetChildCount(), before + 1);
        // The search goes by name over every child, so the test does not depend on where the
        // command puts the new one.
        bool found = false;
        for (int i = 0; i < summary->GetChildCount(); ++i)
            found |= summary->GetChild(i)->GetName() == u"Beta";
        EXPECT_TRUE(found);
        EXPECT_EQ(model->GetStateUndoManager()->GetUndoCount(), 1);
    }
}

} // namespace insert_project_command_test
