/*
 * Ties dialog ids to their controllers and views and connects them to the program's commands and
 * document operations. A list of makers pairs each id with functions that build a controller and,
 * for modal dialogs, a view; MakeDialog runs such a pair and hands the view to CGTDialogViews,
 * which owns it. Pane entries carry no view maker, since MakeDialogPane creates their widgets
 * later and attaches them to an existing controller. The connecting functions keep references to
 * the factory and look controllers up at the time of use.
 */
#include "dialogs/common/GTDialogRegistration.h"

#include "app/GTCommandRegistry.h"
#include "app/VantrelProjectApp.h"
#include "appdata/GTApplicationData.h"
#include "appdata/GTCommandIds.h"
#include "appdata/GTDocumentOperations.h"
#include "appdata/GTEditCalendarDlgController.h"
#include "appdata/GTExportDlgControllers.h"
#include "appdata/GTFilterDlgController.h"
#include "appdata/GTLineDlgController.h"
#include "appdata/GTNoteDlgController.h"
#include "appdata/GTPageSetupDlgController.h"
#include "appdata/GTProjectDlgController.h"
#include "appdata/GTReportListDlgController.h"
#include "appdata/GTReportWizardData.h"
#include "appdata/GTResourceAssignmentDlgController.h"
#include "appdata/GTResourcePaneDlgController.h"
#include "appdata/GTSelectProjectDlgController.h"
#include "appdata/GTSettingsDlgController.h"
#include "appdata/GTTimeScaleDlgController.h"
#include "appdata/GTWorkspasePropDlgController.h"
#include "appdata/NBDialog.h"
#include "appdata/NBDialogController.h"
#include "appdata/NBDialogFactory.h"
#include "dialogs/calendar/GTDlgEditCalendar.h"
#include "dialogs/view/GTDlgFilter.h"
#include "dialogs/view/GTDlgGridColumnsCustomize.h"
#include "dialogs/panes/GTDlgLineFormat.h"
#include "dialogs/panes/GTDlgNoteForAll.h"
#include "dialogs/panes/GTDlgProjectPane.h"
#include "dialogs/panes/GTDlgResourceAssignmentPane.h"
#include "dialogs/panes/GTDlgResourcePane.h"
#include "dialogs/workspace/GTDlgSelectProject.h"
#include "dialogs/panes/GTDlgTaskGeneralPane.h"
#include "dialogs/task/GTDlgTaskInfo.h"
#include "dialogs/calendar/GTDlgTimeScale.h"
#include "dialogs/workspace/GTDlgWorkspaseProp.h"
#include "dialogs/reports/GTExportDlgViews.h"
#include "dialogs/view/GTGridColumnsCustomizeDlgController.h"
#include "dialogs/print/GTPageSetupSheet.h"
#include "dialogs/reports/GTReportListDlg.h"
#include "dialogs/reports/GTReportSheet.h"
#include "dialogs/workspace/GTSettingsSheet.h"
#include "dialogs/task/GTTaskInfoDlgController.h"

#include <QAction>
#include <QPointer>

#include <memory>

// A vector does not promise in which order it destroys its elements, so they are removed one at a
// time.
CGTDialogViews::~CGTDialogViews()
{
    // The last made goes first.
    while (!m_views.empty())
        m_views.pop_back();
}

CNBDialog* CGTDialogViews::Keep(std::unique_ptr<CNBDialog> view)
{
    // The views sit behind unique_ptr, so the pointers handed out stay valid when the vector grows
    // and moves its elements.
    m_views.push_back(std::move(view));
    return m_views.back().get();
}

// Only describes the dialogs; no controller or view is made until a maker is called. The list
// holds data by reference, so data must outlive it. A null view maker marks a pane, and each of
// those ids needs its case in MakeDialogPane.
std::vector<GTDialogMaker> GetProgramDialogMakers(CGTApplicationData& data)
{
    std::vector<GTDialogMaker> makers;
    makers.push_back({GTDlgEditCalendar, [&data] { return std::make_unique<CGTEditCalendarDlgController>(data); },
                      [] { return std::make_unique<CGTDlgEditCalendar>(); }});
    makers.push_back({GTDlgSettings, [] { return std::make_unique<CGTSettingsDlgController>(); },
                      [] { return std::make_unique<CGTSettingsSheet>(); }});
    makers.push_back({GTDlgReportList, [] { return std::make_unique<CGTReportListDlgController>(); },
                      [] { return std::make_unique<CGTReportListDlg>(); }});
    makers.push_back({GTDlgReportWizard, [] { return std::make_unique<CGTReportWizardDlgController>(); },
                      [] { return std::make_unique<CGTReportSheet>(); }});
    makers.push_back({GTDlgFilter, [] { return std::make_unique<CGTFilterDlgController>(); },
                      [] { return std::make_unique<CGTDlgFilter>(); }});
    makers.push_back({GTDlgExportOutline, [] { return std::make_unique<CGTExportOutlineDlgController>(); },
                      [] { return std::make_unique<CGTDlgExportOutline>(); }});
    makers.push_back({GTDlgExportMSProjectXML, [] { return std::make_unique<CGTExportMSProjectXMLDlgController>(); },
                      [] { return std::make_unique<CGTDlgExportMSProjectXML>(); }});
    makers.push_back({GTDlgTaskInfo, [] { return std::make_unique<CGTTaskInfoDlgController>(); },
                      [] { return std::make_unique<CGTDlgTaskInfo>(); }});
    // Shares its controller class with GTDlgTaskInfo; the constructor argument sets the two apart.
    makers.push_back({GTDlgTaskPane, [] { return std::make_unique<CGTTaskInfoDlgController>(true); }, nullptr});
    makers.push_back({GTDlgResourcePane, [] { return std::make_unique<CGTResourcePaneDlgController>(); }, nullptr});
    makers.push_back(
        {GTDlgResourceAssignment, [] { return std::make_unique<CGTResourceAssignmentDlgController>(); }, nullptr});
    makers.push_back({GTDlgLineFormat, [] { return std::make_unique<CGTLineDlgController>(); }, nullptr});
    makers.push_back({GTDlgTimeScale, [] { return std::make_unique<CGTTimeScaleDlgController>(); },
                      [] { return std::make_unique<CGTDlgTimeScale>(); }});
    makers.push_back({GTDlgSelectProject, [] { return std::make_unique<CGTSelectProjectDlgController>(); },
                      [] { return std::make_unique<CGTDlgSelectProject>(); }});
    makers.push_back({GTDlgWorkspaceProp, [] { return std::make_unique<CGTWorkspasePropDlgController>(); },
                      [] { return std::make_unique<CGTDlgWorkspaseProp>(); }});
    makers.push_back({GTDlgPageSetup, [] { return std::make_unique<CGTPageSetupDlgController>(); },
                      [] { return std::make_unique<CGTPageSetupSheet>(); }});
    makers.push_back({GTDlgNotePane, [] { return std::make_unique<CGTNoteDlgController>(); }, nullptr});
    makers.push_back({GTDlgProjectPane, [] { return std::make_unique<CGTProjectDlgController>(); }, nullptr});
    makers.push_back({GTDlgGridColumnsCustomize, [] { return std::make_unique<CGTGridColumnsCustomizeDlgController>(); },
                      [] { return std::make_unique<CGTDlgGridColumnsCustomize>(); }});
    return makers;
}

namespace {

// Makes the controller and, where there is a maker for it, its view. The controller receives a
// plain pointer while views keeps the ownership, so views must live as long as the controller may
// use its dialog. A missing or failing controller maker gives null, and then no view is made.
std::unique_ptr<CNBDialogController> MakeDialog(const GTDialogMaker& maker, CGTDialogViews& views)
{
    std::unique_ptr<CNBDialogController> controller = maker.makeController ? maker.makeController() : nullptr;
    if (controller && maker.makeView)
        if (std::unique_ptr<CNBDialog> view = maker.makeView())
            controller->AttachDialog(views.Keep(std::move(view)));
    return controller;
}

} // namespace

std::unique_ptr<CNBDialogController> MakeProgramDialog(int id, CGTApplicationData& data, CGTDialogViews& views)
{
    // The list is built anew for each call, which costs little because it holds only functions.
    // The first entry with the id is used, and an unknown id gives null.
    for (const GTDialogMaker& maker : GetProgramDialogMakers(data))
        if (maker.id == id)
            return MakeDialog(maker, views);
    return nullptr;
}

void SetProgramDialogs(CVantrelProjectApp::Hooks& hooks, CVantrelProjectApp& application)
{
    // The modal views go with the main frame: made with the first of them, as its child.
    auto views = std::make_shared<QPointer<CGTDialogViews>>();
    hooks.makeController = [&application, views](int id) -> std::unique_ptr<CNBDialogController> {
        // Asked for at each call because the hook can be set before the data or the main frame
        // exists; until both do, no controller is made.
        CGTApplicationData* data = application.GetData();
        CMainFrame* frame = application.GetMainFrame();
        if (!data || !frame)
            return nullptr;
        // The hook's copies share one QPointer, so they all use the same views. It turns null when
        // the frame deletes them, and the next call then makes a new set instead of using a dead
        // one.
        if (!*views)
            *views = new CGTDialogViews(frame);
        return MakeProgramDialog(id, *data, **views);
    };
    hooks.makePane = &MakeDialogPane;
    hooks.connectDialogs = [](CGTCommandRegistry& commands, const CNBDialogFactory& factory,
                              CGTDocumentOperations* operations) {
        // The pane commands need only the factory, so they are connected even when there are no
        // document operations.
        ConnectPaneCommands(commands, factory);
        if (operations)
            ConnectDocumentDialogs(*operations, factory);
    };
}

// Builds all listed dialogs at once and gives the controllers to the factory. An entry whose
// controller could not be made is left out, so a lookup of its id has to expect none.
void RegisterDialogs(CNBDialogFactory& factory, CGTDialogViews& views, const std::vector<GTDialogMaker>& makers)
{
    for (const GTDialogMaker& maker : makers)
        if (std::unique_ptr<CNBDialogController> controller = MakeDialog(maker, views))
            factory.Register(maker.id, std::move(controller));
}

namespace {

// Every pane but the resource pane shows its controller's data at once.
template <class Pane>
QWidget* AttachPane(CNBDialogController* controller, bool showData = true)
{
    // The pane is made even without a controller; it then stays without data. It has no parent and
    // nothing here keeps it, so the caller must take it over.
    auto* pane = new Pane;
    if (controller) {
        CNBDialog* view = controller->AttachDialog(pane);
        if (showData)
            view->UpdateFromController();
    }
    return pane;
}

} // namespace

// Answers the widget for a pane id. Ids of modal dialogs end in the default case and give null,
// because their views are made by MakeDialog.
QWidget* MakeDialogPane(int id, CNBDialogController* controller)
{
    switch (id) {
    case GTDlgTaskPane: return AttachPane<CGTDlgTaskGeneralPane>(controller);
    case GTDlgNotePane: return AttachPane<CGTDlgNoteForAll>(controller);
    case GTDlgProjectPane: return AttachPane<CGTDlgProjectPane>(controller);
    case GTDlgResourcePane: return AttachPane<CGTDlgResourcePane>(controller, false);
    case GTDlgResourceAssignment: return AttachPane<CGTDlgResourceAssignmentPane>(controller);
    case GTDlgLineFormat: return AttachPane<CGTDlgLineFormat>(controller);
    default: return nullptr;
    }
}

void ConnectPaneCommands(CGTCommandRegistry& commands, const CNBDialogFactory& factory)
{
    // The pane is looked up at each command: its view comes and goes with its docking pane.
    auto assignPane = [&factory]() -> CGTDlgResourceAssignmentPane* {
        CNBDialogController* controller = factory.GetController(GTDlgResourceAssignment);
        // Null covers both a missing controller and a controller with no pane attached; the
        // handlers below treat the two alike.
        return controller ? dynamic_cast<CGTDlgResourceAssignmentPane*>(controller->GetDialog()) : nullptr;
    };
    // Each handler holds its own copy of the id and of the lookup, but the lookup refers to the
    // factory, which must outlive the registered commands.
    for (int id : {ID_RESASSIGN_ADD_WORKER, ID_RESASSIGN_ADD_MATERIAL, ID_RESASSIGN_ASSIGN, ID_RESASSIGN_UNASSIGN}) {
        // The pane is asked again when the command runs, because the action may still show an
        // enabled state from an earlier update.
        commands.SetHandler(id, [assignPane, id] {
            if (CGTDlgResourceAssignmentPane* pane = assignPane(); pane && pane->IsCommandEnabled(id))
                pane->OnCommand(id);
        });
        // Without a pane the action is greyed out.
        commands.SetUpdateHandler(id, [assignPane, id](QAction& action) {
            const CGTDlgResourceAssignmentPane* pane = assignPane();
            action.setEnabled(pane && pane->IsCommandEnabled(id));
        });
    }
    // Passes the command on to the action of the resource sheet view, so it works without an
    // assignment pane and does nothing if that action does not exist.
    commands.SetHandler(ID_RESASSIGN_OPEN_SHEET, [&commands] {
        if (QAction* sheet = commands.Action(ID_VIEW_RESOURCE_SHEET))
            sheet->trigger();
    });
}

void ConnectDocumentDialogs(CGTDocumentOperations& operations, const CNBDialogFactory& factory)
{
    // The controllers are looked up at each export, so a later registration is heard.
    operations.SetOutlineOptionsProvider([&factory](CGTDocument&) -> std::optional<GTOutlineExportOptions> {
        // Starts from default options, which the dialog may change. An unregistered dialog and one
        // the user declined both answer nullopt, so the caller cannot tell them apart.
        GTOutlineExportOptions options;
        auto* dialog = factory.Get<IGTExportOutlineDlgController>(GTDlgExportOutline);
        if (!dialog || !dialog->AskOptions(options))
            return std::nullopt;
        return options;
    });
    // Works like the outline provider, except that the dialog is also given the document.
    operations.SetMSProjectXmlOptionsProvider(
        [&factory](CGTDocument& document) -> std::optional<MSProjectXmlExportOptions> {
            MSProjectXmlExportOptions options;
            auto* dialog = factory.Get<IGTExportMSProjectXMLDlgController>(GTDlgExportMSProjectXML);
            if (!dialog || !dialog->AskOptions(document, options))
                return std::nullopt;
            return options;
        });
    operations.SetReportListShower([&factory](CGTDocument& document, qn::CGTReportManager& manager) {
        auto* list = factory.Get<IGTReportListDlgController>(GTDlgReportList);
        if (!list)
            return;
        // SetWizard is called on the concrete controller, hence the cast. Another implementation
        // of the interface is still shown, only without being given the wizard.
        if (auto* reports = dynamic_cast<CGTReportListDlgController*>(list))
            reports->SetWizard(factory.Get<CGTReportWizardDlgController>(GTDlgReportWizard));
        // The data has to be set before ShowModal, which shows the list for this document and
        // manager; both are passed by address and must stay alive meanwhile.
        list->SetData(&document, &manager);
        list->ShowModal();
    });
}
