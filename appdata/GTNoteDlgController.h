#pragma once
// The note pane's controller (dialog 4): the note of the tasks selected in the Gantt chart, of
// the projects selected in the project list (the root items of their trees, whose task is the
// project's summary task), or of the resources selected in the resource sheet. At most one of
// the two selections is held: pushing one empties the other.
//
// The data shows the first object's note, with state 2 when a later one differs. A note the
// view stores goes to every selected object in one kernel update: one undo step, however many
// are selected.

#include "appdata/GTDialogControllers.h"
#include "appdata/NBDialogData.h"

#include <string>
#include <vector>

class CGTNoteDlgData : public CNBDlgData {
public:
    CValueStateT<std::u16string, 0> note{this};
};

class CGTNoteDlgController : public IGTNoteDlgController, public CValueStateListener {
public:
    // IGTNoteDlgController; the objects are the model's, borrowed until the next push.
    void SetSelection(const std::vector<IGTTreeItem*>& items, IQNKernel* kernel) override;
    void SetResourceSelection(const std::vector<IGTResource*>& resources, IQNKernel* kernel) override;

    std::unique_ptr<CNBDlgData> CreateData() override;
    // CValueStateListener: the stored note reaches every selected object at once.
    void OnValueChanged(CBaseValueState* state, int id) override;

    CGTNoteDlgData* GetData() const { return dynamic_cast<CGTNoteDlgData*>(GetDlgData()); }

private:
    // Fills the data from the notes in selection order.
    void Fill(const std::vector<std::u16string>& notes);

    std::vector<IGTTreeItem*> m_items;      // borrowed
    std::vector<IGTResource*> m_resources;  // borrowed
    IQNKernel* m_kernel = nullptr;          // borrowed
};
