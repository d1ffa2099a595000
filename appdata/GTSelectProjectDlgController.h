#pragma once
// Select Project (dialog 9): which other project of the workspace goes into the current one,
// and whether as a subtask of the selected task. The caller gives the candidates (only
// projects that can be inserted) and whether a subtask is possible, runs ShowModal (1 after
// OK, else 0) only when there is a candidate, then reads the result and inserts the project
// itself. The result holds until the next showing ends; Cancel leaves none.

#include "appdata/GTDialogControllers.h"
#include "appdata/NBDialogData.h"

#include <vector>

// The dialog edits no values: its answer is the controller's result.
class CGTSelectProjectDlgData : public CNBDlgData {};

class CGTSelectProjectDlgController : public IGTSelectProjectDlgController, public CValueStateListener {
public:
    // The projects are the model's, borrowed for one showing.
    void SetData(const std::vector<IGTProject*>& candidates, bool subtaskAllowed) override;
    const std::vector<IGTProject*>& GetCandidates() const { return m_candidates; }
    bool IsSubtaskAllowed() const { return m_subtaskAllowed; }

    // Runs the dialog with no result until it ends with OK.
    int ShowModal() override;
    void SetResult(IGTProject* project, bool asSubtask, bool accepted);
    bool IsAccepted() const override { return m_accepted; }
    IGTProject* GetProject() const override { return m_project; }
    bool IsAsSubtask() const override { return m_asSubtask; }

    std::unique_ptr<CNBDlgData> CreateData() override;

private:
    std::vector<IGTProject*> m_candidates;
    IGTProject* m_project = nullptr;
    bool m_asSubtask = false;
    bool m_accepted = false;
    bool m_subtaskAllowed = false;
};
