#pragma once
// The controller of the docked resource assignment pane (dialog 13): every resource of the
// workspace with the units it works on the tasks selected in the Gantt chart.
//
// The views push their selection (SetSelection): the Gantt chart its task items, the other
// views an empty list with notGantt set, which the pane answers with a message. The rows are
// rebuilt on every push. The view edits no value states: it adds {resource, units} changes to
// the data and calls Apply, which writes them into every selected task in one kernel update
// (one undo step) and refills the rows. Units 0 unassigns.

#include "appdata/GTDialogControllers.h"
#include "appdata/NBDialogData.h"
#include "model/GTResource.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class IGTTask;

// One resource of the workspace and its assignments to the selected tasks.
struct CGTResourceAssignmentRow {
    std::int32_t resourceId = -1;
    std::u16string name;
    double units = 0.0; // percent for a worker, a quantity for a material
    bool assigned = false;
    bool mixed = false; // the selected tasks do not all have it with the same units
    bool material = false;
    int count = 0; // how many selected tasks have it with these units
};

struct CGTResourceAssignmentChange {
    std::int32_t resourceId = -1;
    double units = 0.0;
};

class CGTResourceAssignmentDlgData : public CNBDlgData {
public:
    std::vector<std::unique_ptr<CGTResourceAssignmentRow>> rows; // in the resource manager's order
    std::vector<CGTResourceAssignmentChange> changes;              // emptied by Apply
    bool phaseSelected = false;
    bool emptySelection = true;
    bool notGantt = false;
};

// What the pane's view tells its controller about the keyboard.
class IGTResourceAssignmentView {
public:
    virtual ~IGTResourceAssignmentView() = default;
    virtual bool HasKeyboardFocus() const = 0;
    // Ends an edit still open, committing its text, before the selection changes under it.
    virtual void CommitPendingEdit() = 0;
};

class CGTResourceAssignmentDlgController : public IGTResourceAssignmentDlgController, public CValueStateListener {
public:
    CGTResourceAssignmentDlgController();
    ~CGTResourceAssignmentDlgController() override;

    // IGTResourceAssignmentDlgController. Without refresh an unchanged selection does nothing.
    void SetSelection(const std::vector<IGTTreeItem*>& items, IQNKernel* kernel, bool refresh, bool notGantt) override;
    bool HasFocus() const override;

    // CNBDialogController
    void Apply() override;
    std::unique_ptr<CNBDlgData> CreateData() override;
    // The view refills itself from the pushes, not from here.
    void RefreshDialog() override {}
    // Also forgets the selection and the kernel: they may go with their workspace.
    void InvalidateData() override;

    // A new resource of the type with the standard calendar, in one kernel update.
    void AddResource(EGTResourceType type);
    // The resource on every selected task with the default units: 100 % for a worker, 1 for a
    // material. Nothing for an id that names no resource.
    void AssignResource(std::int32_t resourceId);

    CGTResourceAssignmentDlgData* GetData() const { return dynamic_cast<CGTResourceAssignmentDlgData*>(GetDlgData()); }
    IQNKernel* GetKernel() const { return m_kernel; }

    // The units column of a row: "---" mixed, "50 %" a worker, "3" a material, empty when
    // not assigned.
    static std::u16string UnitsText(const CGTResourceAssignmentRow& row);
    enum class EUnitsEntry { Valid, Negative, Unreadable };
    // A typed units text: a number at its start after blanks and a sign ("12.5 %" reads 12.5);
    // empty or no number there reads 0. Locale-free. A ',' touching the number is unreadable
    // rather than cut short ("1,5" is not 1).
    static EUnitsEntry ParseUnits(std::u16string_view text, double& units);

private:
    void Fill();
    // Writes units for the resource into every selected task; 0 deletes its assignments.
    void WriteUnits(IGTResource& resource, double units);
    // The push again, so the rows show what the model now holds.
    void Refill();

    std::vector<IGTTreeItem*> m_selection; // borrowed, in the order given
    std::set<IGTTask*> m_tasks;            // the selected items' tasks
    IQNKernel* m_kernel = nullptr;         // borrowed
    bool m_notGantt = false;
};
