#pragma once
// The controller of the docked resource pane (dialog 2): the resources selected in the resource
// sheet, shown and edited in the pane's fields.
//
// The resource sheet pushes its selection (SetSelection); the data takes the first resource's
// values and marks with state 2 each field on which another selected resource differs. A value
// the view stores then reaches OnValueChanged, which writes it into every selected resource
// inside one kernel update, so renaming three resources is one undo step. The view brackets a
// whole save with BeginApply and EndApply: the fields stored together are one step as well.
//
// Before a new selection refills the data, the view is asked to save what was typed: a click
// into a view that takes no focus changes the selection without the focus loss that saves.

#include "appdata/GTDialogControllers.h"
#include "appdata/NBDialogData.h"
#include "model/GTCalendarUnits.h"
#include "model/GTResource.h"

#include <memory>
#include <string>
#include <vector>

class CQNKernel;
template <class T>
class CQNUpdateBracket;

class CGTResourcePaneDlgData : public CNBDlgData {
public:
    CValueStateT<std::u16string, 0> name{this};
    CValueStateT<EGTResourceType, 1> type{this};
    CValueStateT<double, 2> standardCost{this}; // a rate per costUnit for a worker
    CValueStateT<EGTDurationUnit, 3> costUnit{this};
    CValueStateT<std::u16string, 4> group{this};
    CValueStateT<std::u16string, 5> email{this};
    CValueStateT<std::u16string, 6> note{this}; // no field of the pane shows it
};

class CGTResourcePaneDlgController : public IGTResourcePaneDlgController, public CValueStateListener {
public:
    CGTResourcePaneDlgController();
    ~CGTResourcePaneDlgController() override;

    // IGTResourcePaneDlgController. The resources are borrowed; an empty list (a deactivated
    // sheet) disables the pane.
    void SetSelection(const std::vector<IGTResource*>& resources, INBFormatManager* formats) override;

    // CNBDialogController
    std::unique_ptr<CNBDlgData> CreateData() override;
    // One kernel update around a save of the view.
    void BeginApply() override;
    void EndApply() override;
    // Also forgets the selection: its resources may go with their workspace.
    void InvalidateData() override;

    // CValueStateListener
    void OnValueChanged(CBaseValueState* state, int id) override;

    CGTResourcePaneDlgData* GetData() const { return dynamic_cast<CGTResourcePaneDlgData*>(GetDlgData()); }
    // Held only while the selection is not empty.
    INBFormatManager* GetFormatManager() const { return m_formats; }
    void DropFormatManager() { m_formats = nullptr; }
    const std::vector<IGTResource*>& GetSelection() const { return m_selection; }

private:
    CQNKernel* Kernel() const;

    std::vector<IGTResource*> m_selection; // borrowed, in the order given
    INBFormatManager* m_formats = nullptr;  // borrowed
    std::unique_ptr<CQNUpdateBracket<CQNKernel>> m_applying;
};
