/*
 * Mirrors the selected resources into one set of field values and writes edits of those fields
 * back to all of them. SetSelection goes from model to data: the first resource supplies the
 * values and the others are only compared with it. OnValueChanged goes the other way, using the
 * value's id to pick the setter. Both rest on m_selection, which also leads to the kernel whose
 * update groups the writes, so with an empty selection edits and BeginApply do nothing. The ids 0
 * to 6 must agree between the data class, the comparisons and the switch.
 */
#include "appdata/GTResourcePaneDlgController.h"

#include "appdata/NBDialog.h"
#include "kernel/QNKernel.h"
#include "kernel/QNKernelObject.h"
#include "kernel/QNUpdateBracket.h"

CGTResourcePaneDlgController::CGTResourcePaneDlgController() = default;

CGTResourcePaneDlgController::~CGTResourcePaneDlgController() = default;

std::unique_ptr<CNBDlgData> CGTResourcePaneDlgController::CreateData()
{
    auto data = std::make_unique<CGTResourcePaneDlgData>();
    data->SetListener(this);
    return data;
}

// Takes the kernel from the first entry that is a kernel object; null entries fail the cast and
// are passed over. Updates are opened on this one kernel, so a selection must not mix resources of
// different kernels.
CQNKernel* CGTResourcePaneDlgController::Kernel() const
{
    for (IGTResource* resource : m_selection)
        if (auto* object = dynamic_cast<CQNKernelObject*>(resource))
            return object->GetKernel();
    return nullptr;
}

void CGTResourcePaneDlgController::SetSelection(const std::vector<IGTResource*>& resources, INBFormatManager* formats)
{
    // This has to come before m_selection is replaced: a value saved here reaches OnValueChanged,
    // which writes to the resources still listed there.
    if (IsActive() && !m_selection.empty())
        if (CNBDialog* dialog = GetDialog())
            dialog->SaveData();
    SetActive(false);
    m_formats = resources.empty() ? nullptr : formats;
    m_selection = resources;
    if (CGTResourcePaneDlgData* data = GetData()) {
        data->SetValid(!resources.empty());
        if (!resources.empty()) {
            const IGTResource& first = *resources.front();
            data->name.Fill(first.GetName());
            data->type.Fill(first.GetType());
            data->standardCost.Fill(first.GetStandardCost());
            data->costUnit.Fill(first.GetStandardCostUnit());
            data->email.Fill(first.GetEMail());
            data->group.Fill(first.GetGroup());
            data->note.Fill(first.GetNote());
            for (std::size_t i = 1; i < resources.size(); ++i) {
                const IGTResource& other = *resources[i];
                // This loop sets marks and does not clear them, so one deviating resource is
                // enough. With costs 10, 10 and 12 the second leaves field 2 alone and the third
                // marks it.
                auto differ = [data](int id, bool differs) {
                    if (differs)
                        data->SetState(id, ValueStateSelectionDiffers);
                };
                differ(0, other.GetName() != data->name.Get());
                differ(1, other.GetType() != data->type.Get());
                differ(2, other.GetStandardCost() != data->standardCost.Get());
                differ(3, other.GetStandardCostUnit() != data->costUnit.Get());
                differ(4, other.GetGroup() != data->group.Get());
                differ(5, other.GetEMail() != data->email.Get());
                differ(6, other.GetNote() != data->note.Get());
            }
        }
    }
    if (CNBDialog* dialog = GetDialog())
        dialog->UpdateFromController();
    SetActive(true);
}

void CGTResourcePaneDlgController::InvalidateData()
{
    m_selection.clear();
    m_formats = nullptr;
    IGTResourcePaneDlgController::InvalidateData();
}

void CGTResourcePaneDlgController::BeginApply()
{
    // Brackets are not counted: a second BeginApply keeps the first one, and a single EndApply
    // closes it.
    if (m_applying)
        return;
    if (CQNKernel* kernel = Kernel())
        m_applying = std::make_unique<CQNUpdateBracket<CQNKernel>>(*kernel);
}

void CGTResourcePaneDlgController::EndApply()
{
    // The end of the update may push a new selection, which must find no update of ours open.
    std::unique_ptr<CQNUpdateBracket<CQNKernel>> applying = std::move(m_applying);
    applying.reset();
}

void CGTResourcePaneDlgController::OnValueChanged(CBaseValueState*, int id)
{
    CGTResourcePaneDlgData* data = GetData();
    CQNKernel* kernel = Kernel();
    if (!data || !kernel)
        return;
    // The list is copied: the end of the update may push a new selection.
    const std::vector<IGTResource*> selection = m_selection;
    CQNUpdateBracket<CQNKernel> update(*kernel);
    for (IGTResource* resource : selection) {
        // A resource deleted since the selection was pushed is skipped, while the rest still get
        // the value.
        if (!resource || resource->IsDeleted())
            continue;
        switch (id) {
        case 0: resource->SetName(data->name.Get()); break;
        case 1: resource->SetType(data->type.Get()); break;
        case 2: resource->SetStandardCost(data->standardCost.Get()); break;
        case 3: resource->SetStandardCostUnit(data->costUnit.Get()); break;
        case 4: resource->SetGroup(data->group.Get()); break;
        case 5: resource->SetEMail(data->email.Get()); break;
        case 6: resource->SetNote(data->note.Get()); break;
        default: break;
        }
    }
}
