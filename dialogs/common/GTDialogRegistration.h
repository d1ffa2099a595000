#pragma once
// The dialogs of the program, from one list of makers (GetProgramDialogMakers), handed to the
// application before its start-up through its controller and pane makers: the application asks
// for each dialog id's controller once, just after the main frame is made, and the main frame
// then makes the panes' views for the pane controllers. The application then wires the panes'
// commands and the documents' exports and reports to them (ConnectPaneCommands,
// ConnectDocumentDialogs), before its main window shows and takes input.
//
// A modal dialog's view is made with its controller and lives until the main frame goes,
// which is before the application data and its factory delete the controllers. A pane's view
// is made by its docking pane and, except for the resource pane, shows its controller's data
// at once.
//
//     CVantrelProjectApp::Hooks hooks;
//     hooks.makeOperations = ...;             // the documents' exports and reports, if any
//     SetProgramDialogs(hooks, application);
//     application.SetHooks(std::move(hooks));
//     application.InitInstance();

#include "app/VantrelProjectApp.h"
#include "appdata/NBDialog.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class CGTApplicationData;
class CGTCommandRegistry;
class CNBDialogController;
class CGTDocumentOperations;
class CNBDialogFactory;
class QWidget;

struct GTDialogMaker {
    int id = -1;
    std::function<std::unique_ptr<CNBDialogController>()> makeController;
    // Empty for a pane.
    std::function<std::unique_ptr<CNBDialog>()> makeView;
};

// Owns the modal dialog views.
class CGTDialogViews : public QObject {
public:
    explicit CGTDialogViews(QObject* parent = nullptr) : QObject(parent) {}
    ~CGTDialogViews() override;

    CNBDialog* Keep(std::unique_ptr<CNBDialog> view);

private:
    std::vector<std::unique_ptr<CNBDialog>> m_views;
};

// The dialogs of the program, over the application's data: every dialog id once.
std::vector<GTDialogMaker> GetProgramDialogMakers(CGTApplicationData& data);
// The controller of a dialog id with its view, if it has one, kept by views; null for an id
// the program has no dialog for.
std::unique_ptr<CNBDialogController> MakeProgramDialog(int id, CGTApplicationData& data, CGTDialogViews& views);
// Hands the program's dialog controllers and pane views to the application's makers, and the
// wiring of the commands and operations to them; the modal views are kept by the main frame.
void SetProgramDialogs(CVantrelProjectApp::Hooks& hooks, CVantrelProjectApp& application);

// The view of a pane (the main frame's pane maker), attached to the pane's controller; null
// for a pane the program does not have yet.
QWidget* MakeDialogPane(int id, CNBDialogController* controller);

// Registers each maker's controller with its view, in the list's order (a factory outside the
// application, as tests build one).
void RegisterDialogs(CNBDialogFactory& factory, CGTDialogViews& views, const std::vector<GTDialogMaker>& makers);
// The commands of the panes' context menus run in the pane that shows them.
void ConnectPaneCommands(CGTCommandRegistry& commands, const CNBDialogFactory& factory);
// The documents' exports ask their options through the export dialogs (ids 16, 17) of the
// factory, which must outlive the operations' use; a cancelled dialog exports nothing. The
// documents' report list is the Reports dialog (id 10) with the report wizard (id 11).
void ConnectDocumentDialogs(CGTDocumentOperations& operations, const CNBDialogFactory& factory);
