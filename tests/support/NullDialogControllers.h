#pragma once
// Null controllers for the program's dialog ids, for tests that start the shell without the
// dialog layer: each implements its id's interface and takes every call as a no-op. A modal
// one says that its dialog is not there and answers as if the user had cancelled (0, or false
// for the option questions), so a test sees which dialog a command asked for.
//
//     hooks.makeController = &qn::test::MakeNullDialogController;

#include "appdata/GTDialogControllers.h"
#include "appdata/GTTexts.h"
#include "appdata/NBDialogFactory.h"
#include "framework/QNMessageBox.h"

#include <memory>
#include <string>

namespace qn::test {

namespace null_dialogs {

// The face shared by every null controller: a modal one names its dialog, a pane has no name.
template <class Interface>
class TNullDialog : public Interface {
public:
    // The default empty name is what makes a controller a pane; a derived class has to inherit
    // this constructor before it can be given a name.
    explicit TNullDialog(std::u16string name = {}) : m_name(std::move(name)) {}

    int ShowModal() override
    {
        // Without this test a pane would put up a message with a gap where the name belongs.
        if (!m_name.empty())
            ShowMessageBox(u"The " + m_name + u" dialog is not available yet.", GTText::ApplicationName.Text(), 0x100);
        // The result does not depend on which button closed the message box.
        return 0;
    }

private:
    std::u16string m_name;
};

// Inheriting the constructor lets the factory pass the dialog's name through make_unique.
class CGridColumnsNull final : public TNullDialog<IGTGridColumnsCustomizeDlgController> {
public:
    using TNullDialog::TNullDialog;
    void SetGrid(CQNGridControl*, int) override {}
};

// Serves two ids: built with a name it is the modal task dialog, built without one it is the task
// pane, whose ShowModal stays silent.
class CTaskInfoNull final : public TNullDialog<IGTTaskInfoDlgController> {
public:
    using TNullDialog::TNullDialog;
    void SetSelection(const std::vector<IGTTreeItem*>&, IQNKernel*, INBFormatManager*) override {}
    // The page number is ignored: asking for page 0 or page 3 gives the same single message and
    // the same 0.
    int ShowPage(int) override { return ShowModal(); }
    // The controller holds nothing that an event could change, so it offers no listener.
    CQNEventListener* GetEventListener() override { return nullptr; }
};

// Does not inherit the naming constructor, so it can only be built as a nameless pane.
class CResourcePaneNull final : public TNullDialog<IGTResourcePaneDlgController> {
public:
    void SetSelection(const std::vector<IGTResource*>&, INBFormatManager*) override {}
};

// Takes tasks and resources through separate setters, since the interface has one for each;
// neither selection is stored.
class CNoteNull final : public TNullDialog<IGTNoteDlgController> {
public:
    void SetSelection(const std::vector<IGTTreeItem*>&, IQNKernel*) override {}
    void SetResourceSelection(const std::vector<IGTResource*>&, IQNKernel*) override {}
};

// Nameless like the other panes, so showing it brings up no message.
class CProjectNull final : public TNullDialog<IGTProjectDlgController> {
public:
    void SetSelection(const std::vector<IGTProject*>&, IQNKernel*) override {}
};

// Built without a name, so a test that reaches ShowModal here gets 0 and no message box.
class CLineNull final : public TNullDialog<IGTLineDlgController> {
public:
    void SetSelection(CGTDocument*, const std::vector<IQNStyleContainer*>&) override {}
};

class CEditCalendarNull final : public TNullDialog<IGTEditCalendarDlgController> {
public:
    using TNullDialog::TNullDialog;
    void SetData(IQNKernel*) override {}
};

class CTimeScaleNull final : public TNullDialog<IGTTimeScaleDlgController> {
public:
    using TNullDialog::TNullDialog;
    void SetData(CGTTimeScale*) override {}
};

// Its three answers agree with the 0 from ShowModal: not accepted, no project, not as a subtask.
class CSelectProjectNull final : public TNullDialog<IGTSelectProjectDlgController> {
public:
    using TNullDialog::TNullDialog;
    void SetData(const std::vector<IGTProject*>&, bool) override {}
    bool IsAccepted() const override { return false; }
    // Null goes with IsAccepted being false; a caller should look at that answer before using the
    // project.
    IGTProject* GetProject() const override { return nullptr; }
    bool IsAsSubtask() const override { return false; }
};

class CReportListNull final : public TNullDialog<IGTReportListDlgController> {
public:
    using TNullDialog::TNullDialog;
    void SetData(CGTDocument*, qn::CGTReportManager*) override {}
};

class CWorkspacePropNull final : public TNullDialog<IGTWorkspasePropDlgController> {
public:
    using TNullDialog::TNullDialog;
    void SetData(CGTDocument*) override {}
};

// Another pane without a name; the two flags are dropped along with the selection.
class CResourceAssignmentNull final : public TNullDialog<IGTResourceAssignmentDlgController> {
public:
    void SetSelection(const std::vector<IGTTreeItem*>&, IQNKernel*, bool, bool) override {}
};

class CFilterNull final : public TNullDialog<IGTFilterDlgController> {
public:
    using TNullDialog::TNullDialog;
    void SetFormatManager(INBFormatManager*) override {}
    void SetFilters(CQNFilterManager*) override {}
    void SetViewController(IGTFilterTarget*) override {}
};

// Opening at a given page and opening plainly come to the same thing, as both end in ShowModal.
class CSettingsNull final : public TNullDialog<IGTSettingsDlgController> {
public:
    using TNullDialog::TNullDialog;
    void SetData(CGTApplicationData*) override {}
    int ShowPage(int) override { return ShowModal(); }
};

class CExportOutlineNull final : public TNullDialog<IGTExportOutlineDlgController> {
public:
    using TNullDialog::TNullDialog;
    // ShowModal returns 0, so the comparison gives false after the message is shown, and the
    // options stay as the caller filled them in.
    bool AskOptions(GTOutlineExportOptions&) override { return ShowModal() != 0; }
};

class CExportXmlNull final : public TNullDialog<IGTExportMSProjectXMLDlgController> {
public:
    using TNullDialog::TNullDialog;
    // As with the outline export: one message, then false, with document and options untouched.
    bool AskOptions(CGTDocument&, MSProjectXmlExportOptions&) override { return ShowModal() != 0; }
};

class CPageSetupNull final : public TNullDialog<IGTPageSetupDlgController> {
public:
    using TNullDialog::TNullDialog;
    void SetData(CGTDocument*) override {}
    // 0 matches the cancelled result of ShowModal, so no command is named to run after the dialog.
    int GetFollowUpCommand() const override { return 0; }
};

// The report wizard is driven by the report list alone: the base face is all it needs here.
class CReportWizardNull final : public TNullDialog<CNBDialogController> {
public:
    using TNullDialog::TNullDialog;
};

} // namespace null_dialogs

// The null controller of a dialog id (0 to 18); null for any other id.
inline std::unique_ptr<CNBDialogController> MakeNullDialogController(int id)
{
    using namespace null_dialogs;
    // The name passed here is the text a test sees: GTDlgFilter gives "The Filters dialog is not
    // available yet." Adding an id needs a case here, and a name only if the dialog is modal.
    switch (id) {
    case GTDlgGridColumnsCustomize: return std::make_unique<CGridColumnsNull>(u"Column Customization");
    case GTDlgTaskInfo: return std::make_unique<CTaskInfoNull>(u"Task Information");
    case GTDlgResourcePane: return std::make_unique<CResourcePaneNull>();
    // Same class as GTDlgTaskInfo, but left nameless to act as a pane.
    case GTDlgTaskPane: return std::make_unique<CTaskInfoNull>();
    case GTDlgNotePane: return std::make_unique<CNoteNull>();
    case GTDlgProjectPane: return std::make_unique<CProjectNull>();
    case GTDlgLineFormat: return std::make_unique<CLineNull>();
    case GTDlgEditCalendar: return std::make_unique<CEditCalendarNull>(u"Edit Calendar");
    case GTDlgTimeScale: return std::make_unique<CTimeScaleNull>(u"Timescale");
    case GTDlgSelectProject: return std::make_unique<CSelectProjectNull>(u"Select Project");
    case GTDlgReportList: return std::make_unique<CReportListNull>(u"Reports");
    case GTDlgReportWizard: return std::make_unique<CReportWizardNull>(u"Report Wizard");
    case GTDlgWorkspaceProp: return std::make_unique<CWorkspacePropNull>(u"Workspace properties");
    case GTDlgResourceAssignment: return std::make_unique<CResourceAssignmentNull>();
    case GTDlgFilter: return std::make_unique<CFilterNull>(u"Filters");
    case GTDlgSettings: return std::make_unique<CSettingsNull>(u"Preferences");
    case GTDlgExportOutline: return std::make_unique<CExportOutlineNull>(u"Export to Outline");
    case GTDlgExportMSProjectXML: return std::make_unique<CExportXmlNull>(u"Export to XML");
    case GTDlgPageSetup: return std::make_unique<CPageSetupNull>(u"Page Setup");
    // The caller must check for null before using the controller.
    default: return nullptr;
    }
}

} // namespace qn::test
