#pragma once
// The controller of the task information dialogs. One instance serves the modal Task
// Information sheet (dialog 1), another the docked task pane (dialog 3); each has its own
// CGTTaskInfoDlgData.
//
// SetSelection fills the data from the selected Gantt rows: the first task's values, state 2
// on every field where another selected task differs (the field keeps the first task's value:
// a view that stores it back unchanged writes nothing). Every value a view then stores reaches
// OnValueChanged, which writes it to every selected task in one kernel update. The sheet's OK
// runs BeginApply, its pages' saves, Apply (every modified field again, then the assignments
// and the links) and EndApply inside one outer update: one OK is one undo step.
//
// While the sheet runs, its command adds GetEventListener() to the kernel's second event
// manager: the end of each event batch refills the data from the stored selection and the
// sheet from the data, so Apply Now shows what the model computed.
//
// The pane needs neither the link candidates nor the assignment rows: its controller skips
// both, which keeps a selection change cheap in a large workspace.

#include "appdata/GTDialogControllers.h"
#include "appdata/GTTaskInfoDlgData.h"
#include "appdata/NBDialogData.h"

#include <set>
#include <string>
#include <vector>

class IGTTask;
class IGTTreeItem;
class INBFormatManager;
class IQNKernel;

class CGTTaskInfoDlgController : public IGTTaskInfoDlgController,
                                 public CValueStateListener,
                                 public CQNEventListener {
public:
    // pane: the controller of the task pane, which fills only the general fields.
    explicit CGTTaskInfoDlgController(bool pane = false);
    ~CGTTaskInfoDlgController() override;

    // IGTTaskInfoDlgController
    void SetSelection(const std::vector<IGTTreeItem*>& items, IQNKernel* kernel, INBFormatManager* formats) override;
    // Runs the sheet on a page (0 General, 1 Resources, 2 Predecessors, 3 Notes).
    int ShowPage(int page) override;
    CQNEventListener* GetEventListener() override { return this; }

    // CNBDialogController
    void Apply() override;
    void BeginApply() override;
    void EndApply() override;
    std::unique_ptr<CNBDlgData> CreateData() override;

    // CValueStateListener: a view stored a value; it goes to every selected task at once.
    void OnValueChanged(CBaseValueState* state, int id) override;

    // CQNEventListener: the end of a batch refills the data and the dialog.
    int OnEndEvents(const EventList& events) override;

    CGTTaskInfoDlgData* GetData() const { return dynamic_cast<CGTTaskInfoDlgData*>(GetDlgData()); }
    INBFormatManager* GetFormatManager() const { return m_formats; }
    IQNKernel* GetKernel() const { return m_kernel; }
    int GetStartPage() const { return m_startPage; }
    const std::vector<IGTTreeItem*>& GetSelection() const { return m_selection; }

    // The link working copy (the Predecessors page).
    // Fills the candidate list; true when it stays empty.
    bool BuildLinkCandidates(IGTTask* task, CGTTaskInfoDlgData& data) const;
    void BuildLinkRows(IGTTask* task, CGTTaskInfoDlgData& data) const;
    // Writes the link rows: deletions, then changes, then additions; every refusal is listed
    // in one message box. Answers the message text (empty when nothing was refused).
    std::u16string ApplyLinks();

    // The assignment working copy (the Resources page).
    void FillAssignments(const std::vector<IGTTreeItem*>& selection, IQNKernel* kernel);
    // One row per resource; true when the selected-task set is not empty.
    bool BuildResourceRows(CGTTaskInfoDlgData& data, IQNKernel* kernel);
    void ApplyAssignments();

    // The last day of a whole-day date: 23:59:59 of that day.
    static double EndOfDay(double day);

private:
    void ApplyTaskFields();
    void FillFromSelection(CGTTaskInfoDlgData& data);
    IGTTask* FirstTask() const;

    const bool m_pane;
    INBFormatManager* m_formats = nullptr; // borrowed
    std::vector<IGTTreeItem*> m_selection; // borrowed, in the order given
    IQNKernel* m_kernel = nullptr;         // borrowed
    int m_startPage = 0;
    std::set<IGTTask*> m_selectedTasks;
};
