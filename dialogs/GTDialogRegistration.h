#pragma once
// Puts the dialogs of the program into the dialog factory, after the main frame exists: first
// the pane controllers (ids 3, 4, 2, 5, 6, 13), then the modal dialogs (ids 0, 1, 7, 8, 9, 10,
// 11, 12, 15, 14, 16, 17, 18), each with its view attached. An id without a maker keeps what
// the factory holds (its stand-in).
//
// The modal views live until the main frame goes, which is before the application data and
// its factory delete the controllers. A pane's view is made by its docking pane; a pane
// controller registered here takes over the view its stand-in had and, except for the
// resource pane, shows its data in it at once.
//
//     if (application.InitInstance()) RegisterDialogs(application);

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
class CVantrelProjectApp;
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

// The order in which the factory receives its controllers.
const std::vector<int>& GetDialogRegistrationOrder();
// The dialogs the program has so far, over the application's data.
std::vector<GTDialogMaker> GetProgramDialogMakers(CGTApplicationData& data);

// The view of a pane (the main frame's pane maker), attached to the pane's controller; null
// for a pane the program does not have yet.
QWidget* MakeDialogPane(int id, CNBDialogController* controller);

void RegisterDialogs(CNBDialogFactory& factory, CGTDialogViews& views, const std::vector<GTDialogMaker>& makers);
// The commands of the panes' context menus run in the pane that shows them.
void ConnectPaneCommands(CGTCommandRegistry& commands, const CNBDialogFactory& factory);
// The program's dialogs into the application's factory; the views go with the main frame.
void RegisterDialogs(CVantrelProjectApp& application);
// The documents' exports ask their options through the export dialogs (ids 16, 17) of the
// factory, which must outlive the operations' use; a cancelled dialog exports nothing. The
// documents' report list is the Reports dialog (id 10) with the report wizard (id 11).
void ConnectDocumentDialogs(CGTDocumentOperations& operations, const CNBDialogFactory& factory);
