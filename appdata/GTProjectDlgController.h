#pragma once
// The project pane's controller (dialog 5): name, start, company and author of the projects
// selected in the project list. The data shows the first project's values, with state 2 on
// each field where another selected project differs. A field the view stores goes to every
// selected project in one kernel update: one undo step, however many are selected.
//
// The pane edits the start as a calendar day. A start the user did not move keeps its time of
// day, so storing the name does not shift the projects' starts to midnight.

#include "appdata/GTDialogControllers.h"
#include "appdata/NBDialogData.h"

#include <string>
#include <vector>

class CGTProjectDlgData : public CNBDlgData {
public:
    CValueStateT<std::u16string, 0> name{this};
    CValueStateT<double, 1> start{this}; // day number; a picked day is at 00:00
    CValueStateT<std::u16string, 2> company{this};
    CValueStateT<std::u16string, 3> author{this};
};

class CGTProjectDlgController : public IGTProjectDlgController, public CValueStateListener {
public:
    // IGTProjectDlgController; the projects are the model's, borrowed until the next push.
    void SetSelection(const std::vector<IGTProject*>& projects, IQNKernel* kernel) override;

    std::unique_ptr<CNBDlgData> CreateData() override;
    // CValueStateListener: the stored field reaches every selected project at once.
    void OnValueChanged(CBaseValueState* state, int id) override;

    CGTProjectDlgData* GetData() const { return dynamic_cast<CGTProjectDlgData*>(GetDlgData()); }

private:
    std::vector<IGTProject*> m_projects; // borrowed, in the order given
    IQNKernel* m_kernel = nullptr;       // borrowed
};
