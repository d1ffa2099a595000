/*
 * Carries filters between the filter manager and the dialog's plain records, in both directions.
 * SetFilters turns each manager filter into a record through ReadFilter and ReadItem; SaveFilters
 * rebuilds items from the conditions with MakeItem and hands all edits to the manager's Save in
 * one call. A successful save leaves the id of a marked record in m_applyId, which Apply reads, so
 * Apply has to come after the save. Without dialog data neither direction moves a record.
 */
#include "appdata/GTFilterDlgController.h"

#include "appdata/GTFilterCatalogue.h"
#include "appdata/QNFilterManager.h"
#include "appdata/NBDialog.h"

#include <vector>

namespace {

// Two sources have to agree here: the item's kind decides which field is filled, while the value
// type from the dialog's column table decides which field the dialog reads later. A column typed
// as date, cost or percentage is read from number, so its item must be of the Double kind. Fields
// of the other kinds stay at their defaults.
SGTFilterCondition ReadItem(std::int32_t type, const CQNFilterItem& item)
{
    SGTFilterCondition condition;
    condition.columnId = item.GetColumnID();
    condition.condition = item.GetCondition();
    condition.valueType = GTFilterValueType(type, item.GetColumnID());
    switch (item.GetValueKind()) {
    case EQNFilterValueKind::String: condition.text = static_cast<const CQNFilterItemString&>(item).GetValue(); break;
    case EQNFilterValueKind::Double: condition.number = static_cast<const CQNFilterItemDouble&>(item).GetValue(); break;
    case EQNFilterValueKind::Duration: {
        const auto& duration = static_cast<const CQNFilterItemDuration&>(item);
        condition.durationAmount = duration.GetAmount();
        condition.durationUnit = duration.GetUnit();
        break;
    }
    case EQNFilterValueKind::Cost: {
        const auto& cost = static_cast<const CQNFilterItemCost&>(item);
        condition.costAmount = cost.GetAmount();
        condition.costUnit = cost.GetUnit();
        condition.costFlag = cost.GetWorker();
        break;
    }
    case EQNFilterValueKind::Integer: condition.integer = static_cast<const CQNFilterItemInteger&>(item).GetValue(); break;
    case EQNFilterValueKind::Bool: condition.integer = static_cast<const CQNFilterItemBool&>(item).GetValue() ? 1 : 0; break;
    }
    return condition;
}

// The item that tests the condition; null for a column the filter type does not have.
std::unique_ptr<CQNFilterItem> MakeItem(std::int32_t type, const SGTFilterCondition& condition)
{
    // The new item's own kind, not condition.valueType, selects the field to read, so each cast
    // below matches the object that was really made.
    std::unique_ptr<CQNFilterItem> item = GTCreateFilterItem(type, condition.columnId);
    if (!item)
        return nullptr;
    switch (item->GetValueKind()) {
    case EQNFilterValueKind::String: static_cast<CQNFilterItemString&>(*item).SetValue(condition.text); break;
    case EQNFilterValueKind::Double: static_cast<CQNFilterItemDouble&>(*item).SetValue(condition.number); break;
    case EQNFilterValueKind::Duration:
        static_cast<CQNFilterItemDuration&>(*item).SetValue(condition.durationAmount, condition.durationUnit);
        break;
    case EQNFilterValueKind::Cost:
        static_cast<CQNFilterItemCost&>(*item).SetValue(condition.costAmount, condition.costUnit, condition.costFlag);
        break;
    case EQNFilterValueKind::Integer: static_cast<CQNFilterItemInteger&>(*item).SetValue(condition.integer); break;
    case EQNFilterValueKind::Bool: static_cast<CQNFilterItemBool&>(*item).SetValue(condition.integer != 0); break;
    }
    item->SetCondition(condition.condition);
    return item;
}

} // namespace

SGTFilterRecord CGTFilterDlgController::ReadFilter(const CQNFilter& filter)
{
    SGTFilterRecord record;
    record.id = filter.GetID();
    record.name = filter.GetName();
    record.requirement = filter.GetRequirement();
    record.type = filter.GetType();
    for (const auto& item : filter.GetItems())
        record.conditions.push_back(ReadItem(filter.GetType(), *item));
    return record;
}

void CGTFilterDlgController::SetFilters(CQNFilterManager* filters)
{
    // Remembered before the data check, so that ReloadFilters and the parameterless SaveFilters
    // have a manager even if no data existed at this call.
    m_filters = filters;
    CGTFilterDlgData* data = GetData();
    if (!data)
        return;
    data->SetValid(true);
    // The pointer is passed on as it stands now; a format manager set after this call reaches the
    // data only with the next SetFilters.
    data->SetFormatManager(m_formats);
    // Cleared before the null check, so a null manager leaves an empty list and not the records of
    // the previous one.
    data->GetFilters().clear();
    if (!filters)
        return;
    for (const CQNFilter* filter = filters->GetFirstFilter(); filter; filter = filters->GetNextFilter(filter))
        data->GetFilters()[filter->GetID()] = ReadFilter(*filter);
}

void CGTFilterDlgController::SaveFilters(CQNFilterManager& filters)
{
    // Reset first, so every early return below, a failed save included, leaves Apply with no
    // filter to set.
    m_applyId = -1;
    CGTFilterDlgData* data = GetData();
    if (!data)
        return;
    std::vector<SQNFilterEdit> list;
    // Runs parallel to list: both grow together at the end of the loop body, and a skipped record
    // enters neither, so one index serves both.
    std::vector<bool> apply;
    for (const auto& [key, record] : data->GetFilters()) {
        // A filter that left the manager meanwhile is not made again.
        if (record.id >= 0 && !filters.GetFilter(record.id))
            continue;
        SQNFilterEdit edit;
        edit.id = record.id;
        edit.removed = record.deleted;
        edit.name = record.name;
        edit.type = record.type;
        edit.requirement = record.requirement;
        for (const SGTFilterCondition& condition : record.conditions)
            if (std::unique_ptr<CQNFilterItem> item = MakeItem(record.type, condition))
                edit.items.push_back(std::move(item));
        list.push_back(std::move(edit));
        // A removed filter has no id worth applying, so its mark is ignored.
        apply.push_back(record.apply && !record.deleted);
    }
    if (!filters.Save(list))
        return;
    // The ids are read back from the list after Save. With edits of ids 5 and -1 and the second
    // one marked, m_applyId becomes whatever id Save put in place of the -1. If several records
    // are marked, the last in key order wins.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (apply[i])
            m_applyId = list[i].id; // a new filter's id is the one the save gave it
}

void CGTFilterDlgController::SaveFilters()
{
    if (m_filters)
        SaveFilters(*m_filters);
}

void CGTFilterDlgController::Apply()
{
    // Zero passes as an id; negative values mean that no filter was marked or saved.
    if (!m_view || m_applyId < 0)
        return;
    m_view->SetFilter(m_applyId);
    if (m_filters)
        m_filters->Announce(2, m_applyId);
}

int CGTFilterDlgController::ShowModal()
{
    if (CNBDialog* dialog = GetDialog())
        dialog->DoModal();
    return 1;
}

std::unique_ptr<CNBDlgData> CGTFilterDlgController::CreateData()
{
    return std::make_unique<CGTFilterDlgData>();
}
