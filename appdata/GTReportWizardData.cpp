/*
 * Carries report parameters between a report and the wizard dialog that edits them.
 * SetParamManager discards the old items, gets an item for each parameter by its kind and loads
 * it; Apply finds the items by kind again and stores the modified ones. Each item casts the
 * parameter to the interface it needs and does nothing when the cast fails. Some loads mark their
 * item modified themselves, so what they worked out is stored even when the user changes nothing.
 */
#include "appdata/GTReportWizardData.h"

#include "kernel/QNKernel.h"
#include "model/GTClassID.h"
#include "model/GTProjectManager.h"
#include "model/GTResource.h"
#include "model/GTResourceManager.h"
#include "model/GTTask.h"
#include "reports/GTRParam.h"
#include "reports/GTRParamManager.h"

#include <algorithm>
#include <cmath>

namespace {

// A null kernel, a missing object manager and an object of another type all give null, and the
// callers then go on without any model objects.
template <class Manager>
Manager* ManagerOf(CQNKernel* kernel, nb_ClassID id)
{
    auto* objects = kernel ? kernel->GetObjectManager() : nullptr;
    return objects ? dynamic_cast<Manager*>(objects->GetManagerObject(id)) : nullptr;
}

} // namespace

void CGTReportParamDOColumns::Load(qn::IGTRParam* param, CQNKernel*)
{
    auto* columns = dynamic_cast<qn::IGTRParamColums*>(param);
    if (!columns)
        return;
    m_entries.clear();
    for (int i = 0; i < columns->GetCount(); ++i) {
        if (const qn::IGTRColumnInfo* column = columns->GetAt(i))
            m_entries.push_back({column->GetName(), column->IsShown(), column->IsSortable()});
    }
    m_sortColumn = columns->GetSortColumn();
    m_descending = columns->IsDescending();
}

void CGTReportParamDOColumns::Store(qn::IGTRParam* param)
{
    auto* columns = dynamic_cast<qn::IGTRParamColums*>(param);
    if (!columns)
        return;
    // Entry i stands for column i only if Load skipped no null column. With 5 columns, one of them
    // null, there are 4 entries, so the shown flags are left alone while the sort settings are
    // still stored.
    if (!m_entries.empty() && int(m_entries.size()) == columns->GetCount()) {
        for (int i = 0; i < columns->GetCount(); ++i) {
            if (qn::IGTRColumnInfo* column = columns->GetAt(i))
                column->SetShown(m_entries[std::size_t(i)].shown);
        }
    }
    columns->SetSortColumn(m_sortColumn);
    columns->SetDescending(m_descending);
}

int CGTReportParamDOColumns::GetKind() const
{
    return qn::kGTRParamColumns;
}

void CGTReportParamDOColumns::SetColumnShown(int index, bool shown)
{
    if (index >= 0 && index < int(m_entries.size()))
        Change(m_entries[std::size_t(index)].shown, shown);
}

bool CGTReportParamDOObjSelectItem::IsChosen(std::int32_t id) const
{
    return std::find(m_chosen.begin(), m_chosen.end(), id) != m_chosen.end();
}

void CGTReportParamDOObjSelectItem::AddChosen(std::int32_t id)
{
    // An id is kept once, but choosing it again still marks the item as modified.
    if (!IsChosen(id))
        m_chosen.push_back(id);
    m_modified = true;
}

// The two vectors run in parallel: isChosen needs a value for every object, as it is read by the
// object's index. The chosen ids end up in the order of the objects, whatever order the parameter
// had.
void CGTReportParamDOObjSelectItem::LoadEntries(std::vector<Entry> objects, const std::vector<bool>& isChosen)
{
    m_entries = std::move(objects);
    m_chosen.clear();
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (isChosen[i])
            m_chosen.push_back(m_entries[i].id);
    }
    // Ids of objects that are gone drop out here; with none left, the report covers all.
    if (m_chosen.empty()) {
        // If the parameter held ids 3 and 7 and only 3 still exists, just 3 is chosen; if both are
        // gone, every listed object is.
        for (const Entry& entry : m_entries)
            m_chosen.push_back(entry.id);
    }
    // Makes Apply store the cleaned-up selection even if the user leaves it as it is.
    m_modified = true;
}

void CGTReportParamDOProjects::Load(qn::IGTRParam* param, CQNKernel* kernel)
{
    auto* projects = dynamic_cast<qn::IGTRParamProjects*>(param);
    if (!projects)
        return;
    std::vector<Entry> entries;
    std::vector<bool> chosen;
    if (auto* manager = ManagerOf<IGTProjectManager>(kernel, kGTClassProjectManager)) {
        for (auto it = manager->GetProjects(); !it.IsEnd(); it.Next()) {
            entries.push_back({it.GetCurrent()->GetID(), it.GetCurrent()->GetName()});
            // A negative index means the parameter does not hold this project's id.
            chosen.push_back(projects->IndexOf(it.GetCurrent()->GetID()) >= 0);
        }
    }
    LoadEntries(std::move(entries), chosen);
    // Whether division is allowed is only read from the parameter; Store writes back the chosen
    // ids and the combined flag.
    m_divisionAllowed = projects->IsDivisionAllowed();
    m_combined = projects->IsCombined();
}

void CGTReportParamDOProjects::Store(qn::IGTRParam* param)
{
    auto* projects = dynamic_cast<qn::IGTRParamProjects*>(param);
    if (!projects)
        return;
    StoreChosen(*projects);
    projects->SetCombined(m_combined);
}

int CGTReportParamDOProjects::GetKind() const
{
    return qn::kGTRParamProjects;
}

void CGTReportParamDOResources::Load(qn::IGTRParam* param, CQNKernel* kernel)
{
    auto* resources = dynamic_cast<qn::IGTRParamResources*>(param);
    if (!resources)
        return;
    std::vector<Entry> entries;
    std::vector<bool> chosen;
    if (auto* manager = ManagerOf<IGTResourceManager>(kernel, kGTClassResourceManager)) {
        for (auto it = manager->GetResources(); !it.IsEnd(); it.Next()) {
            entries.push_back({it.GetCurrent()->GetID(), it.GetCurrent()->GetName()});
            chosen.push_back(resources->IndexOf(it.GetCurrent()->GetID()) >= 0);
        }
    }
    LoadEntries(std::move(entries), chosen);
}

void CGTReportParamDOResources::Store(qn::IGTRParam* param)
{
    if (auto* resources = dynamic_cast<qn::IGTRParamResources*>(param))
        StoreChosen(*resources);
}

int CGTReportParamDOResources::GetKind() const
{
    return qn::kGTRParamResources;
}

void CGTReportParamDODatePeriod::Load(qn::IGTRParam* param, CQNKernel* kernel)
{
    auto* period = dynamic_cast<qn::IGTRParamDatePeriod*>(param);
    if (!period)
        return;
    m_start = period->GetStart();
    m_finish = period->GetFinish();
    // Only the whole days count, so 0.75 is taken as no date and 1.25 as a date. A period with
    // just one date set is kept as it stands.
    if (std::trunc(m_start) == 0 && std::trunc(m_finish) == 0) {
        bool any = false;
        if (auto* manager = ManagerOf<IGTProjectManager>(kernel, kGTClassProjectManager)) {
            for (auto it = manager->GetProjects(); !it.IsEnd(); it.Next()) {
                const IGTTask* summary = it.GetCurrent()->GetSummaryTask();
                if (!summary)
                    continue;
                // The first summary task sets both ends and later ones widen them: 100 to 120 and
                // 90 to 110 give 90 to 120. Without the any flag the unset start near 0 would win
                // every minimum.
                m_start = any ? std::min(m_start, summary->GetDesignStart()) : summary->GetDesignStart();
                m_finish = any ? std::max(m_finish, summary->GetDesignFinish()) : summary->GetDesignFinish();
                any = true;
            }
        }
        // Written to the parameter during the load, so the period stays there even if the wizard
        // is cancelled. Without any summary task the values go back unchanged.
        period->SetStart(m_start);
        period->SetFinish(m_finish);
    }
    m_modified = true;
}

void CGTReportParamDODatePeriod::Store(qn::IGTRParam* param)
{
    if (auto* period = dynamic_cast<qn::IGTRParamDatePeriod*>(param)) {
        period->SetStart(m_start);
        period->SetFinish(m_finish);
    }
}

int CGTReportParamDODatePeriod::GetKind() const
{
    return qn::kGTRParamDatePeriod;
}

void CGTReportParamDOTimeInterval::Load(qn::IGTRParam* param, CQNKernel*)
{
    // Unlike the date period, this load does not set m_modified itself.
    if (auto* interval = dynamic_cast<qn::IGTRParamTimeInterval*>(param))
        m_value = interval->GetInterval();
}

void CGTReportParamDOTimeInterval::Store(qn::IGTRParam* param)
{
    if (auto* interval = dynamic_cast<qn::IGTRParamTimeInterval*>(param))
        interval->SetInterval(m_value);
}

int CGTReportParamDOTimeInterval::GetKind() const
{
    return qn::kGTRParamTimeInterval;
}

void CGTReportParamDOLevelTask::Load(qn::IGTRParam* param, CQNKernel*)
{
    if (auto* level = dynamic_cast<qn::IGTRParamLevelTasks*>(param))
        m_value = level->GetLevel();
}

void CGTReportParamDOLevelTask::Store(qn::IGTRParam* param)
{
    if (auto* level = dynamic_cast<qn::IGTRParamLevelTasks*>(param))
        level->SetLevel(m_value);
}

int CGTReportParamDOLevelTask::GetKind() const
{
    return qn::kGTRParamLevelTasks;
}

CGTReportParamDOItem* CGTReportWizardDlgData::FindItem(int kind) const
{
    // Compares the kind the item reports, not the key it was filed under, so each case in
    // GetOrMakeItem must make the class whose GetKind returns that same kind.
    for (const auto& [itemKind, item] : m_items) {
        if (item->GetKind() == kind)
            return item.get();
    }
    return nullptr;
}

CGTReportParamDOItem* CGTReportWizardDlgData::GetOrMakeItem(int kind)
{
    // There is one item per kind; asking again for the same kind gives the existing item.
    if (CGTReportParamDOItem* found = FindItem(kind))
        return found;
    std::unique_ptr<CGTReportParamDOItem> item;
    switch (kind) {
    case qn::kGTRParamColumns: item = std::make_unique<CGTReportParamDOColumns>(); break;
    case qn::kGTRParamProjects: item = std::make_unique<CGTReportParamDOProjects>(); break;
    case qn::kGTRParamResources: item = std::make_unique<CGTReportParamDOResources>(); break;
    case qn::kGTRParamDatePeriod: item = std::make_unique<CGTReportParamDODatePeriod>(); break;
    case qn::kGTRParamTimeInterval: item = std::make_unique<CGTReportParamDOTimeInterval>(); break;
    case qn::kGTRParamLevelTasks: item = std::make_unique<CGTReportParamDOLevelTask>(); break;
    // A kind without an item class gives null, and SetParamManager then skips that parameter.
    default: return nullptr;
    }
    item->SetOwner(this);
    m_items.emplace_back(kind, std::move(item));
    // The item lives on the heap, so the pointer stays good when m_items grows; ClearItems ends
    // its life.
    return m_items.back().second.get();
}

int CGTReportWizardDlgController::ShowModal()
{
    // Reset before the dialog opens, so a cancelled wizard does not pass for finished because of
    // an earlier run.
    m_applied = false;
    return CNBDialogController::ShowModal();
}

void CGTReportWizardDlgController::Apply()
{
    CGTReportWizardDlgData* data = Data();
    if (!data)
        return;
    // A report without parameters has a null m_params: the loop is passed over, yet the wizard
    // still counts as applied and the report can run.
    for (int i = 0; m_params && i < m_params->GetCount(); ++i) {
        qn::IGTRParam* param = m_params->GetAt(i);
        CGTReportParamDOItem* item = param ? data->FindItem(param->GetKind()) : nullptr;
        // A parameter whose item is unmodified is not written to and keeps its own value.
        if (item && item->IsModified())
            item->Store(param);
    }
    m_applied = true;
}

std::unique_ptr<CNBDlgData> CGTReportWizardDlgController::CreateData()
{
    auto data = std::make_unique<CGTReportWizardDlgData>();
    data->SetListener(this);
    return data;
}

void CGTReportWizardDlgController::SetParamManager(qn::IGTRParamManager* manager, CQNKernel* kernel)
{
    m_params = manager;
    m_kernel = kernel;
    // An empty manager is treated like none, so Apply will not walk it.
    if (!manager || manager->GetCount() == 0) {
        m_params = nullptr;
        return;
    }
    CGTReportWizardDlgData* data = Data();
    if (!data)
        return;
    // New items start without the previous report's values or modified marks, which a Load that
    // fails its cast would otherwise leave in place.
    data->ClearItems();
    for (int i = 0; i < manager->GetCount(); ++i) {
        qn::IGTRParam* param = manager->GetAt(i);
        if (!param)
            continue;
        if (CGTReportParamDOItem* item = data->GetOrMakeItem(param->GetKind()))
            item->Load(param, kernel);
    }
}
