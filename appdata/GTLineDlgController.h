#pragma once
// The controller of the line format pane (dialog 6). The Gantt chart pushes its selected bars
// or grid rows, the project list and the resource sheet their selected rows, and every view an
// empty selection when it is deactivated.
//
// SetSelection fills the data from the style that applies to the first object (nothing is
// created), the completion fields from the first object whose style chain has a completion
// colour, and marks state 2 where a further object differs. A value the view then stores
// reaches OnValueChanged, which writes it into the own style of every selected object (made on
// first write) inside one update of the document's state undo manager: one stored field is one
// undo step however many objects are selected, and the document is marked modified.
//
// The objects are borrowed from the views; a reset of the pane (ResetAll, after an undo or on
// deactivation) forgets them.

#include "appdata/GTDialogControllers.h"
#include "appdata/GTLineDlgData.h"
#include "appdata/NBDialogData.h"

#include <cstdint>
#include <vector>

class CGTDocument;
class IQNStyle;
class IQNStyleContainer;

class CGTLineDlgController : public IGTLineDlgController, public CValueStateListener {
public:
    CGTLineDlgController() = default;

    // IGTLineDlgController
    void SetSelection(CGTDocument* document, const std::vector<IQNStyleContainer*>& objects) override;

    // CNBDialogController: a pane shows nothing modally and answers 1; it neither applies nor
    // refreshes on request (every value is written as it is stored).
    int ShowModal() override { return 1; }
    void Apply() override {}
    void RefreshDialog() override {}
    std::unique_ptr<CNBDlgData> CreateData() override;
    void InvalidateData() override;

    // CValueStateListener
    void OnValueChanged(CBaseValueState* state, int id) override;

    // The fill attributes of one object: a summary bar's and a milestone's own, the shared
    // fill attributes for everything else.
    virtual std::int32_t GetFillColorAttrib(IQNStyleContainer* object) const;
    virtual std::int32_t GetFillBackAttrib(IQNStyleContainer* object) const;
    virtual std::int32_t GetFillKindAttrib(IQNStyleContainer* object) const;

    CGTLineDlgData* GetData() const { return dynamic_cast<CGTLineDlgData*>(GetDlgData()); }
    const std::vector<IQNStyleContainer*>& GetSelection() const { return m_selection; }
    CGTDocument* GetDocument() const { return m_document; }

private:
    // The style attribute a field writes for an object; 0 for an unknown field.
    std::int32_t AttribOf(IQNStyleContainer* object, int field) const;
    void FillFromSelection(CGTLineDlgData& data);

    CGTDocument* m_document = nullptr;            // borrowed
    std::vector<IQNStyleContainer*> m_selection; // borrowed, in the order given
};
