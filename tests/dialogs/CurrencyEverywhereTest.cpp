// One workspace, one currency: after the workspace's currency is changed in its properties
// dialog, every pane and dialog that shows an amount shows it as the workspace's format
// manager writes it, never in the program's defaults for new workspaces.
#include "app/GTCommandRegistry.h"
#include "app/GTGanttFrame.h"
#include "app/GTOnePaneFrames.h"
#include "app/MainFrm.h"
#include "app/VantrelProjectApp.h"
#include "app/VantrelProjectDoc.h"
#include "appdata/GTCommandIds.h"
#include "format/NBFormatManager.h"
#include "kernel/QNKernel.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTAssignmentManager.h"
#include "model/GTClassID.h"
#include "model/GTDocument.h"
#include "model/GTProject.h"
#include "model/GTResourceManager.h"
#include "tests/dialogs/DialogInput.h"
#include "tests/dialogs/DialogProgram.h"
#include "tests/dialogs/DialogScript.h"
#include "tests/model/ModelKernel.h"
#include "views/gantt/GTGanttController.h"
#include "views/lists/GTListController.h"

#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace currency_everywhere_test {

// The texts of a window's fields and labels that show an amount in some currency: a digit
// and the workspace's symbol, or the program's default symbol.
std::vector<std::string> MoneyTexts(QWidget& window, const QString& symbol)
{
    std::vector<QString> texts;
    for (QLineEdit* edit : window.findChildren<QLineEdit*>())
        texts.push_back(edit->text());
    for (QLabel* label : window.findChildren<QLabel*>())
        texts.push_back(label->text());
    std::vector<std::string> money;
    for (const QString& text : texts)
        if (text.contains(QRegularExpression(QStringLiteral("[0-9]"))) &&
            (text.contains(symbol) || text.contains(QLatin1Char('$'))))
            money.push_back(text.toStdString());
    return money;
}

TEST(CurrencyEverywhere, EveryPaneAndDialogShowsTheWorkspacesCurrency)
{
    DialogProgram program;
    DialogScript script;
    CVantrelProjectApp app({});
    CGTGanttFrame* frame = program.Start(app, script);
    ASSERT_NE(frame, nullptr);
    CMainFrame* main = app.GetMainFrame();
    main->resize(1200, 700);
    CGTGanttController* chart = frame->GetController();
    CGTDocument* document = app.GetActiveDocument()->GetModelDocument();
    CQNKernel* kernel = document->GetKernel();
    auto& resources = *dynamic_cast<CGTResourceManager*>(kernel->GetObjectManager()->GetManagerObject(kGTClassResourceManager));
    auto& assignments =
        *dynamic_cast<CGTAssignmentManager*>(kernel->GetObjectManager()->GetManagerObject(kGTClassAssignmentManager));
    CGTTask* pour = nullptr;
    CGTResource* crew = nullptr;
    {
        CQNUpdateBracket<CQNKernel> update(*kernel);
        pour = ModelKernel::Add(dynamic_cast<CGTProject*>(chart->GetProject())->GetSummary(), u"Pour");
        pour->SetBaseCost(1234.5);
        crew = resources.CreateResource(GTResourceWorker, true);
        crew->SetName(u"Crew");
        crew->SetStandardCost(45.0);
        crew->SetStandardCostUnit(GTDurationHours);
        assignments.AddAssignment(crew, pour, 100.0);
    }
    QApplication::processEvents();
    const auto run = [&](int command) {
        app.GetCommands().UpdateAll();
        QAction* action = app.GetCommands().Action(command);
        ASSERT_TRUE(action->isEnabled()) << command;
        action->trigger();
        QApplication::processEvents();
    };

    // The currency set as a user sets it: a symbol of its own, in front with a space.
    script.Then([](QDialog& d) {
        auto& placement = Child<QComboBox>(d, "combo1333");
        TypeOver(Child<QLineEdit>(d, "edit1332"), QStringLiteral("kr"), &placement);
        StepTo(placement, NBCostSymbolSpaceValue);
        Click(d, "OK");
    });
    ASSERT_NO_FATAL_FAILURE(run(ID_WORKSPACE_PROPERTIES));
    auto* formats = dynamic_cast<INBFormatManager*>(document->GetFormatManager());
    ASSERT_EQ(QString::fromStdU16String(formats->FormatCost(1.5)).toStdString(), "kr 1.50");
    const auto shown = [](const std::u16string& text) { return QString::fromStdU16String(text).toStdString(); };
    const std::set<std::string> amounts = {shown(formats->FormatCost(pour->GetBaseCost())),
                                           shown(formats->FormatCost(pour->GetCost())),
                                           shown(formats->FormatCostRate(45.0, GTDurationHours))};
    const auto expectWorkspaceAmounts = [&](QWidget& window, const char* where) {
        SCOPED_TRACE(where);
        const std::vector<std::string> money = MoneyTexts(window, QStringLiteral("kr"));
        EXPECT_FALSE(money.empty()) << "no amount shown";
        for (const std::string& text : money)
            EXPECT_EQ(amounts.count(text), 1u) << text;
    };

    // The task pane, filled from the chart's selection.
    chart->GetGridControl()->RebuildRowsNow();
    chart->TaskGrid().SelectItems({chart->ItemOfTask(pour)}, chart->ItemOfTask(pour));
    QApplication::processEvents();
    QDockWidget* general = main->GetPane(CMainFrame::PaneGeneral);
    ASSERT_NE(general, nullptr);
    expectWorkspaceAmounts(*general->widget(), "the task pane");

    // Task Information over the same task.
    script.Then([&](QDialog& d) {
        expectWorkspaceAmounts(d, "Task Information");
        d.reject();
    });
    ASSERT_NO_FATAL_FAILURE(run(ID_TASK_INFORMATION));

    // The resource pane, filled from the resource sheet's selection.
    ASSERT_NO_FATAL_FAILURE(run(ID_VIEW_RESOURCE_SHEET));
    auto* sheet = dynamic_cast<CGTListFrame*>(main->GetMdiArea()->currentSubWindow());
    ASSERT_NE(sheet, nullptr);
    sheet->GetListController()->SelectAll();
    QApplication::processEvents();
    QDockWidget* resourcePane = main->GetPane(CMainFrame::PaneResource);
    ASSERT_NE(resourcePane, nullptr);
    expectWorkspaceAmounts(*resourcePane->widget(), "the resource pane");

    document->SetModified(false);
    app.ExitInstance();
}

} // namespace currency_everywhere_test
