#pragma once
// What the shell and the views ask of each dialog controller, one interface per dialog id. The
// dialog layer implements them; an id the factory holds no controller for is asked nothing
// (every caller skips a null controller). Lists are borrowed for the call; the objects in them
// belong to the model.

#include "appdata/NBDialogController.h"
#include "kernel/QNKernelEventManager.h"

#include <vector>

class CGTApplicationData;
class CGTDocument;
class CGTTimeScale;
class IGTFilterTarget;
class CQNFilterManager;
class CQNGridControl;
class IGTProject;
class IGTResource;
class IGTTreeItem;
class INBFormatManager;
class IQNKernel;
class IQNStyleContainer;
struct GTOutlineExportOptions;
struct MSProjectXmlExportOptions;
namespace qn {
class CGTReportManager;
}

// Column customisation of a grid (id 0).
class IGTGridColumnsCustomizeDlgController : public CNBDialogController {
public:
    virtual void SetGrid(CQNGridControl* grid, int flags) = 0;
};

// The task information sheet's pages in their order.
enum EGTTaskInfoPage : int {
    GTTaskInfoPageGeneral = 0,
    GTTaskInfoPageResources = 1,
    GTTaskInfoPagePredecessors = 2,
    GTTaskInfoPageNotes = 3,
};

// Task information: the modal sheet (id 1) and the task pane (id 3).
class IGTTaskInfoDlgController : public CNBDialogController {
public:
    virtual void SetSelection(const std::vector<IGTTreeItem*>& items, IQNKernel* kernel, INBFormatManager* formats) = 0;
    // Runs the sheet at a page (EGTTaskInfoPage).
    virtual int ShowPage(int page) = 0;
    // Joins the kernel's second event manager for the time of a modal run; may be null.
    virtual CQNEventListener* GetEventListener() = 0;
};

// The resource pane (id 2).
class IGTResourcePaneDlgController : public CNBDialogController {
public:
    virtual void SetSelection(const std::vector<IGTResource*>& resources, INBFormatManager* formats) = 0;
};

// The notes pane (id 4).
class IGTNoteDlgController : public CNBDialogController {
public:
    virtual void SetSelection(const std::vector<IGTTreeItem*>& items, IQNKernel* kernel) = 0;
    virtual void SetResourceSelection(const std::vector<IGTResource*>& resources, IQNKernel* kernel) = 0;
};

// The project pane (id 5).
class IGTProjectDlgController : public CNBDialogController {
public:
    virtual void SetSelection(const std::vector<IGTProject*>& projects, IQNKernel* kernel) = 0;
};

// The line format pane (id 6): the style holders are grid rows or task bars.
class IGTLineDlgController : public CNBDialogController {
public:
    virtual void SetSelection(CGTDocument* document, const std::vector<IQNStyleContainer*>& holders) = 0;
};

// Edit Calendar (id 7) over a workspace's kernel.
class IGTEditCalendarDlgController : public CNBDialogController {
public:
    virtual void SetData(IQNKernel* kernel) = 0;
};

// Timescale (id 8): ShowModal answers 1 after OK (the dialog has changed the scale), 2 after
// Cancel.
class IGTTimeScaleDlgController : public CNBDialogController {
public:
    virtual void SetData(CGTTimeScale* timeScale) = 0;
};

// Select Project (id 9).
class IGTSelectProjectDlgController : public CNBDialogController {
public:
    virtual void SetData(const std::vector<IGTProject*>& candidates, bool subtaskAllowed) = 0;
    virtual bool IsAccepted() const = 0;
    // Null when none was chosen.
    virtual IGTProject* GetProject() const = 0;
    virtual bool IsAsSubtask() const = 0;
};

// The report list (id 10) over a document's report manager.
class IGTReportListDlgController : public CNBDialogController {
public:
    virtual void SetData(CGTDocument* document, qn::CGTReportManager* reports) = 0;
};

// Workspace properties (id 12).
class IGTWorkspasePropDlgController : public CNBDialogController {
public:
    virtual void SetData(CGTDocument* document) = 0;
};

// The resource assignment pane (id 13).
class IGTResourceAssignmentDlgController : public CNBDialogController {
public:
    virtual void SetSelection(const std::vector<IGTTreeItem*>& items, IQNKernel* kernel, bool refresh, bool notGantt) = 0;
    // The pane has the keyboard (the Gantt chart's Delete then leaves the tasks alone).
    virtual bool HasFocus() const { return false; }
};

// The filters dialog (id 14).
class IGTFilterDlgController : public CNBDialogController {
public:
    virtual void SetFormatManager(INBFormatManager* formats) = 0;
    virtual void SetFilters(CQNFilterManager* filters) = 0;
    // The view a chosen filter is applied to; may be null.
    virtual void SetViewController(IGTFilterTarget* view) = 0;
};

// Preferences (id 15): ShowPage answers non-zero when confirmed.
class IGTSettingsDlgController : public CNBDialogController {
public:
    virtual void SetData(CGTApplicationData* data) = 0;
    virtual int ShowPage(int page) = 0;
};

// Export to Outline (id 16): false when the user cancelled.
class IGTExportOutlineDlgController : public CNBDialogController {
public:
    virtual bool AskOptions(GTOutlineExportOptions& options) = 0;
};

// Export to MS Project XML (id 17): false when the user cancelled.
class IGTExportMSProjectXMLDlgController : public CNBDialogController {
public:
    virtual bool AskOptions(CGTDocument& document, MSProjectXmlExportOptions& options) = 0;
};

// Page Setup (id 18) over a document's printing properties.
class IGTPageSetupDlgController : public CNBDialogController {
public:
    virtual void SetData(CGTDocument* document) = 0;
    // The command to run once the sheet has closed: ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW or
    // ID_FILE_PRINT_SETUP when one of the sheet's print buttons closed it, else 0.
    virtual int GetFollowUpCommand() const = 0;
};
