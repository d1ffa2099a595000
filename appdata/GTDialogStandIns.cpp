/*
 * Supplies placeholder controllers that keep nothing of what a caller hands them and never report
 * a confirmed dialog. TStandIn adds ShowModal to a controller interface, and the small classes
 * under it fill in that interface's other calls, routing those that would run the dialog through
 * ShowModal. Whether a message appears depends on the name alone: MakeDialogStandIn passes one for
 * dialogs and none for panes. Since arguments are dropped, it makes no difference in which order a
 * caller sets things up.
 */
#include "appdata/GTDialogStandIns.h"

#include "appdata/GTDialogControllers.h"
#include "appdata/GTTexts.h"
#include "appdata/NBDialogFactory.h"
#include "framework/QNMessageBox.h"

#include <string>

namespace {

// The face shared by every stand-in: a modal one names its dialog, a pane has no name.
template <class Interface>
class TStandIn : public Interface {
public:
    // The empty default is what keeps a pane silent; a class that does not inherit this
    // constructor can only be made nameless.
    explicit TStandIn(std::u16string name = {}) : m_name(std::move(name)) {}

    // Answers 0 with or without the message. The ShowPage and AskOptions overrides rest on that 0:
    // the first return it unchanged, the second turn it into false.
    int ShowModal() override
    {
        if (!m_name.empty())
            ShowMessageBox(u"The " + m_name + u" dialog is not available yet.", GTText::ApplicationName.Text(), 0x100);
        return 0;
    }

private:
    std::u16string m_name;
};

class CGridColumnsStandIn final : public TStandIn<IGTGridColumnsCustomizeDlgController> {
public:
    using TStandIn::TStandIn;
    void SetGrid(CQNGridControl*, int) override {}
};

// Serves two ids: with a name it is the modal sheet, without one the task pane, where ShowPage
// returns 0 and shows nothing. The requested page is ignored.
class CTaskInfoStandIn final : public TStandIn<IGTTaskInfoDlgController> {
public:
    using TStandIn::TStandIn;
    void SetSelection(const std::vector<IGTTreeItem*>&, IQNKernel*, INBFormatManager*) override {}
    int ShowPage(int) override { return ShowModal(); }
    // Null is an allowed answer: nothing here has to follow kernel events during a modal run.
    CQNEventListener* GetEventListener() override { return nullptr; }
};

class CResourcePaneStandIn final : public TStandIn<IGTResourcePaneDlgController> {
public:
    void SetSelection(const std::vector<IGTResource*>&, INBFormatManager*) override {}
};

class CNoteStandIn final : public TStandIn<IGTNoteDlgController> {
public:
    void SetSelection(const std::vector<IGTTreeItem*>&, IQNKernel*) override {}
    void SetResourceSelection(const std::vector<IGTResource*>&, IQNKernel*) override {}
};

class CProjectStandIn final : public TStandIn<IGTProjectDlgController> {
public:
    void SetSelection(const std::vector<IGTProject*>&, IQNKernel*) override {}
};

class CLineStandIn final : public TStandIn<IGTLineDlgController> {
public:
    void SetSelection(CGTDocument*, const std::vector<IQNStyleContainer*>&) override {}
};

class CEditCalendarStandIn final : public TStandIn<IGTEditCalendarDlgController> {
public:
    using TStandIn::TStandIn;
    void SetData(IQNKernel*) override {}
};

// ShowModal's 0 is neither the 1 of OK nor the 2 of Cancel, so a test for 1 fails just as it would
// after Cancel.
class CTimeScaleStandIn final : public TStandIn<IGTTimeScaleDlgController> {
public:
    using TStandIn::TStandIn;
    void SetData(CGTTimeScale*) override {}
};

class CSelectProjectStandIn final : public TStandIn<IGTSelectProjectDlgController> {
public:
    using TStandIn::TStandIn;
    void SetData(const std::vector<IGTProject*>&, bool) override {}
    // Goes together with the null from GetProject, so a caller that checks either one stops before
    // it uses a project.
    bool IsAccepted() const override { return false; }
    IGTProject* GetProject() const override { return nullptr; }
    bool IsAsSubtask() const override { return false; }
};

class CReportListStandIn final : public TStandIn<IGTReportListDlgController> {
public:
    using TStandIn::TStandIn;
    void SetData(CGTDocument*, qn::CGTReportManager*) override {}
};

class CWorkspacePropStandIn final : public TStandIn<IGTWorkspasePropDlgController> {
public:
    using TStandIn::TStandIn;
    void SetData(CGTDocument*) override {}
};

// HasFocus is not overridden and stays false, so this pane never claims the Delete key from the
// Gantt chart.
class CResourceAssignmentStandIn final : public TStandIn<IGTResourceAssignmentDlgController> {
public:
    void SetSelection(const std::vector<IGTTreeItem*>&, IQNKernel*, bool, bool) override {}
};

class CFilterStandIn final : public TStandIn<IGTFilterDlgController> {
public:
    using TStandIn::TStandIn;
    void SetFormatManager(INBFormatManager*) override {}
    void SetFilters(CQNFilterManager*) override {}
    void SetViewController(CGTViewController*) override {}
};

class CSettingsStandIn final : public TStandIn<IGTSettingsDlgController> {
public:
    using TStandIn::TStandIn;
    void SetData(CGTApplicationData*) override {}
    // The 0 counts as not confirmed, whatever page was asked for.
    int ShowPage(int) override { return ShowModal(); }
};

class CExportOutlineStandIn final : public TStandIn<IGTExportOutlineDlgController> {
public:
    using TStandIn::TStandIn;
    // Comes out false after the message, and options keeps the values the caller put in.
    bool AskOptions(GTOutlineExportOptions&) override { return ShowModal() != 0; }
};

class CExportXmlStandIn final : public TStandIn<IGTExportMSProjectXMLDlgController> {
public:
    using TStandIn::TStandIn;
    bool AskOptions(CGTDocument&, MSProjectXmlExportOptions&) override { return ShowModal() != 0; }
};

class CPageSetupStandIn final : public TStandIn<IGTPageSetupDlgController> {
public:
    using TStandIn::TStandIn;
    void SetData(CGTDocument*) override {}
    // No print button can have closed the sheet, so no command follows it.
    int GetFollowUpCommand() const override { return 0; }
};

// The report wizard is driven by the report list alone: the base face is all it needs here.
class CReportWizardStandIn final : public TStandIn<CNBDialogController> {
public:
    using TStandIn::TStandIn;
};

} // namespace

// The caller owns the result, a new controller on each call. Ids given a string announce
// themselves when run; the six panes (2 to 6 and 13) get none. GTDlgTaskInfo and GTDlgTaskPane
// share one class and differ just in that. A new dialog id needs a case here, or it falls to
// default and yields null.
std::unique_ptr<CNBDialogController> MakeDialogStandIn(int id)
{
    switch (id) {
    case GTDlgGridColumnsCustomize: return std::make_unique<CGridColumnsStandIn>(u"Column Customization");
    case GTDlgTaskInfo: return std::make_unique<CTaskInfoStandIn>(u"Task Information");
    case GTDlgResourcePane: return std::make_unique<CResourcePaneStandIn>();
    case GTDlgTaskPane: return std::make_unique<CTaskInfoStandIn>();
    case GTDlgNotePane: return std::make_unique<CNoteStandIn>();
    case GTDlgProjectPane: return std::make_unique<CProjectStandIn>();
    case GTDlgLineFormat: return std::make_unique<CLineStandIn>();
    case GTDlgEditCalendar: return std::make_unique<CEditCalendarStandIn>(u"Edit Calendar");
    case GTDlgTimeScale: return std::make_unique<CTimeScaleStandIn>(u"Timescale");
    case GTDlgSelectProject: return std::make_unique<CSelectProjectStandIn>(u"Select Project");
    case GTDlgReportList: return std::make_unique<CReportListStandIn>(u"Reports");
    case GTDlgReportWizard: return std::make_unique<CReportWizardStandIn>(u"Report Wizard");
    case GTDlgWorkspaceProp: return std::make_unique<CWorkspacePropStandIn>(u"Workspace properties");
    case GTDlgResourceAssignment: return std::make_unique<CResourceAssignmentStandIn>();
    case GTDlgFilter: return std::make_unique<CFilterStandIn>(u"Filters");
    case GTDlgSettings: return std::make_unique<CSettingsStandIn>(u"Preferences");
    case GTDlgExportOutline: return std::make_unique<CExportOutlineStandIn>(u"Export to Outline");
    case GTDlgExportMSProjectXML: return std::make_unique<CExportXmlStandIn>(u"Export to XML");
    case GTDlgPageSetup: return std::make_unique<CPageSetupStandIn>(u"Page Setup");
    default: return nullptr;
    }
}
