#pragma once
// The dialog factory: every dialog controller of the application under its dialog id. The
// application data owns the one factory; the main frame registers the pane controllers and the
// application the modal ones at start-up. Callers fetch a controller by id and test its class:
//
//     if (auto* settings = factory.Get<IGTSettingsDlgController>(GTDlgSettings))
//         settings->SetData(&applicationData), settings->ShowPage(0);

#include "appdata/NBDialogController.h"

#include <map>
#include <memory>

// The dialog ids.
enum EGTDialogId : int {
    GTDlgGridColumnsCustomize = 0,
    GTDlgTaskInfo = 1,
    GTDlgResourcePane = 2,
    GTDlgTaskPane = 3,
    GTDlgNotePane = 4,
    GTDlgProjectPane = 5,
    GTDlgLineFormat = 6,
    GTDlgEditCalendar = 7,
    GTDlgTimeScale = 8,
    GTDlgSelectProject = 9,
    GTDlgReportList = 10,
    GTDlgReportWizard = 11,
    GTDlgWorkspaceProp = 12,
    GTDlgResourceAssignment = 13,
    GTDlgFilter = 14,
    GTDlgSettings = 15,
    GTDlgExportOutline = 16,
    GTDlgExportMSProjectXML = 17,
    GTDlgPageSetup = 18,
};
constexpr int kGTDialogIdCount = 19;

class CNBDialogFactory {
public:
    CNBDialogFactory() = default;
    // Deletes the controllers in id order.
    virtual ~CNBDialogFactory();
    CNBDialogFactory(const CNBDialogFactory&) = delete;
    CNBDialogFactory& operator=(const CNBDialogFactory&) = delete;

    // Files the controller under id, deleting the one filed there before, and has it make its
    // data. Answers the controller (null for a null one, which only removes).
    CNBDialogController* Register(int id, std::unique_ptr<CNBDialogController> controller);
    // Null when nothing is filed under id.
    CNBDialogController* GetController(int id) const;
    template <class T>
    T* Get(int id) const
    {
        return dynamic_cast<T*>(GetController(id));
    }

    // Every controller in id order refreshes its dialog.
    virtual void RefreshAll();
    // Every controller in id order marks its data not valid, so that the panes show nothing
    // until a view fills them again.
    virtual void ResetAll();

private:
    std::map<int, std::unique_ptr<CNBDialogController>> m_controllers;
};
