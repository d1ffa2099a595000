/*
 * Fills the rows of the resource pane from the kernel and writes the user's changes back into the
 * selected tasks. SetSelection commits an open edit, stores the pushed selection and calls Fill,
 * which lists the resources and folds the assignments of the selected tasks into them. Apply,
 * AssignResource and AddResource change the model inside an update bracket and then push the same
 * selection again through Refill, so rows are rebuilt from the model and not patched. UnitsText
 * and ParseUnits turn units into text and back without touching any state.
 */
#include "appdata/GTResourceAssignmentDlgController.h"

#include "appdata/GTKernelLookup.h"
#include "appdata/NBDialog.h"
#include "format/NBNumberText.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTAssignmentManager.h"
#include "model/GTClassID.h"
#include "model/GTResourceManager.h"
#include "model/GTTask.h"
#include "model/GTTreeItem.h"

#include <unordered_map>

namespace {

constexpr double kWorkerDefaultUnits = 100.0; // percent
constexpr double kMaterialDefaultUnits = 1.0;

} // namespace

CGTResourceAssignmentDlgController::CGTResourceAssignmentDlgController() = default;

CGTResourceAssignmentDlgController::~CGTResourceAssignmentDlgController() = default;

std::unique_ptr<CNBDlgData> CGTResourceAssignmentDlgController::CreateData()
{
    auto data = std::make_unique<CGTResourceAssignmentDlgData>();
    data->SetListener(this);
    return data;
}

bool CGTResourceAssignmentDlgController::HasFocus() const
{
    // The cast gives null both without a dialog and for a dialog that is not this pane's view, so
    // either case reads as no focus.
    const auto* view = dynamic_cast<const IGTResourceAssignmentView*>(GetDialog());
    return view && view->HasKeyboardFocus();
}

void CGTResourceAssignmentDlgController::InvalidateData()
{
    // The borrowed pointers go before the base call, so code run from there finds an empty
    // selection and no kernel.
    m_selection.clear();
    m_tasks.clear();
    m_kernel = nullptr;
    IGTResourceAssignmentDlgController::InvalidateData();
}

void CGTResourceAssignmentDlgController::SetSelection(const std::vector<IGTTreeItem*>& items, IQNKernel* kernel,
                                                      bool refresh, bool notGantt)
{
    const CGTResourceAssignmentDlgData* held = GetData();
    // The items are compared as pointers and in order, so a change inside the model goes unnoticed
    // here; a caller that knows of one must pass refresh.
    if (!refresh && held && held->IsValid() && items == m_selection && kernel == m_kernel && notGantt == m_notGantt)
        return;
    // An open edit belongs to the tasks it was started for.
    if (IsActive())
        if (auto* view = dynamic_cast<IGTResourceAssignmentView*>(GetDialog()))
            view->CommitPendingEdit();
    // The commit above has to run while m_selection still holds the old items, because WriteUnits
    // walks that list.
    SetActive(false);
    m_selection = items;
    m_kernel = kernel;
    m_notGantt = notGantt;
    Fill();
    if (CNBDialog* dialog = GetDialog())
        dialog->UpdateFromController();
    SetActive(true);
}

void CGTResourceAssignmentDlgController::Fill()
{
    m_tasks.clear();
    CGTResourceAssignmentDlgData* data = GetData();
    if (!data)
        return;
    // Set before the early returns below, so an empty selection or a missing manager still leaves
    // valid data, with the rows unassigned.
    data->SetValid(true);
    data->notGantt = m_notGantt;
    data->emptySelection = m_selection.empty();
    data->phaseSelected = false;
    data->rows.clear();
    for (IGTTreeItem* item : m_selection)
        if (IGTTask* task = item ? item->GetTask() : nullptr)
            m_tasks.insert(task);
    // The plain pointers stay good while rows grows, since the vector moves its unique_ptrs and
    // not the rows they own.
    std::unordered_map<std::int32_t, CGTResourceAssignmentRow*> rowOf;
    if (auto* resources = GTKernelManager<IGTResourceManager>(m_kernel, kGTClassResourceManager)) {
        for (auto it = resources->GetResources(); !it.IsEnd(); it.Next()) {
            IGTResource* resource = it.GetCurrent();
            auto row = std::make_unique<CGTResourceAssignmentRow>();
            row->resourceId = resource->GetID();
            row->name = resource->GetName();
            row->material = resource->GetType() == GTResourceMaterial;
            rowOf.emplace(row->resourceId, row.get());
            data->rows.push_back(std::move(row));
        }
    }
    if (m_tasks.empty())
        return;
    for (IGTTask* task : m_tasks)
        data->phaseSelected = data->phaseSelected || task->IsPhase();
    auto* assignments = GTKernelManager<IGTAssignmentManager>(m_kernel, kGTClassAssignmentManager);
    if (!assignments)
        return;
    for (auto it = assignments->GetAssignments(); !it.IsEnd(); it.Next()) {
        IGTAssignment* assignment = it.GetCurrent();
        if (!m_tasks.count(assignment->GetTask()))
            continue;
        const IGTResource* resource = assignment->GetResource();
        // An assignment without a resource looks up -1; one that matches no row is skipped.
        const auto found = rowOf.find(resource ? resource->GetID() : -1);
        if (found == rowOf.end())
            continue;
        CGTResourceAssignmentRow& row = *found->second;
        if (row.mixed)
            continue;
        // The first assignment sets the units and later ones are compared with it: 50, 50, 100
        // gives count 1, then count 2, then mixed.
        if (!row.assigned) {
            row.assigned = true;
            row.units = assignment->GetUse();
            row.count = 1;
        } else if (assignment->GetUse() == row.units) {
            ++row.count;
        } else {
            row.mixed = true;
        }
    }
    // A resource on only some of the selected tasks is mixed too.
    for (const auto& row : data->rows)
        if (row->assigned && row->count != int(m_selection.size()))
            row->mixed = true;
}

void CGTResourceAssignmentDlgController::Refill()
{
    // Passes a copy, so the items argument does not alias m_selection, which SetSelection
    // overwrites.
    SetSelection(std::vector<IGTTreeItem*>(m_selection), m_kernel, true, m_notGantt);
}

void CGTResourceAssignmentDlgController::WriteUnits(IGTResource& resource, double units)
{
    auto* assignments = GTKernelManager<IGTAssignmentManager>(m_kernel, kGTClassAssignmentManager);
    if (!assignments)
        return;
    for (IGTTreeItem* item : m_selection) {
        IGTTask* task = item ? item->GetTask() : nullptr;
        if (!task || task->IsDeleted())
            continue;
        IGTAssignment* existing = assignments->FindAssignment(&resource, task);
        // An exact comparison is enough, because ParseUnits returns exactly 0.0 for an empty text.
        if (units == 0.0) {
            if (existing)
                assignments->DeleteAssignment(&resource, task);
        } else if (existing) {
            existing->SetUse(units);
        } else {
            assignments->AddAssignment(&resource, task, units);
        }
    }
}

void CGTResourceAssignmentDlgController::Apply()
{
    CGTResourceAssignmentDlgData* data = GetData();
    if (!data)
        return;
    // Taken out first, so the changes are dropped even without a kernel and a nested Apply cannot
    // write them twice. The clear is needed because a moved-from vector has unspecified contents.
    const std::vector<CGTResourceAssignmentChange> changes = std::move(data->changes);
    data->changes.clear();
    if (!m_kernel)
        return;
    {
        // The inner block closes the bracket before Refill reads the model. Changes are written in
        // order, so the last one for a resource wins.
        CQNUpdateBracket<IQNKernel> update(*m_kernel);
        for (const CGTResourceAssignmentChange& change : changes)
            if (auto* resource = GTLiveObject<IGTResource>(m_kernel, change.resourceId))
                WriteUnits(*resource, change.units);
    }
    Refill();
}

void CGTResourceAssignmentDlgController::AssignResource(std::int32_t resourceId)
{
    auto* resource = GTLiveObject<IGTResource>(m_kernel, resourceId);
    if (!resource)
        return;
    {
        CQNUpdateBracket<IQNKernel> update(*m_kernel);
        // Units already assigned are overwritten: a worker at 50 on one selected task goes to 100.
        WriteUnits(*resource, resource->GetType() == GTResourceWorker ? kWorkerDefaultUnits : kMaterialDefaultUnits);
    }
    Refill();
}

void CGTResourceAssignmentDlgController::AddResource(EGTResourceType type)
{
    auto* resources = GTKernelManager<IGTResourceManager>(m_kernel, kGTClassResourceManager);
    if (!resources)
        return;
    {
        CQNUpdateBracket<IQNKernel> update(*m_kernel);
        resources->AddResource(type, true);
    }
    Refill();
}

std::u16string CGTResourceAssignmentDlgController::UnitsText(const CGTResourceAssignmentRow& row)
{
    // Tested first, because a mixed row is also assigned and its units are only those of the first
    // assignment found.
    if (row.mixed)
        return u"---";
    if (!row.assigned)
        return {};
    // Only the text is rounded: 33.4 shows as "33 %" while the row keeps 33.4.
    return NBFormatNumber(row.material ? u"%.0f" : u"%.0f %%", row.units);
}

CGTResourceAssignmentDlgController::EUnitsEntry CGTResourceAssignmentDlgController::ParseUnits(
    std::u16string_view text, double& units)
{
    // Set up front, so Negative and Unreadable also leave 0 in units.
    units = 0.0;
    std::size_t at = 0;
    while (at < text.size() && (text[at] == u' ' || text[at] == u'\t'))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) {
        negative = text[at] == u'-';
        ++at;
    }
    const std::u16string_view rest = text.substr(at);
    const SNBNumberScan scan = NBScanNumber(rest);
    if (scan.result == ENBNumberScan::Refused && (scan.begin == 0 || (scan.begin == 1 && rest[0] == u',')))
        return EUnitsEntry::Unreadable;
    // Only a number right at the start counts, as the C library reads a leading number.
    if (scan.result != ENBNumberScan::Found || scan.begin != 0)
        return EUnitsEntry::Valid;
    // "-5" is negative, but "-0" passes as a plain 0 and so unassigns.
    if ((negative && scan.value > 0.0) || scan.value < 0.0)
        return EUnitsEntry::Negative;
    units = scan.value;
    return EUnitsEntry::Valid;
}
