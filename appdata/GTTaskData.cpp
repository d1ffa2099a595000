/*
 * Adapts tasks to what the views edit and keeps the set of rows in step with the model. The row
 * class forwards to its task, converting where the two sides differ, such as percent against
 * fraction. The manager has three ways to a new row, the add event, the ids in the file and the
 * sweep over the task manager's tasks after loading, and they all go through AddRow, whose check
 * for an existing row lets them overlap.
 */
#include "appdata/GTTaskData.h"

#include "kernel/QNUpdateBracket.h"
#include "model/GTCalendarManagerMS.h"
#include "model/GTClassID.h"
#include "model/GTTask.h"
#include "model/GTTaskManager.h"

#include <cmath>

CGTTaskData::CGTTaskData(CQNKernel& kernel, IGTTask& task)
    : CQNStateUndoObject(kernel.GetUndoManager()), m_task(task), m_kernel(kernel)
{
}

std::int32_t CGTTaskData::GetObjectID() const
{
    return m_task.GetID();
}

std::u16string CGTTaskData::GetName() const
{
    return m_task.GetName();
}

void CGTTaskData::SetName(const std::u16string& name)
{
    const std::u16string copy = name; // the caller's text may be the task's own
    m_task.SetName(copy);
}

double CGTTaskData::GetStart() const
{
    return m_task.GetDesignStart();
}

void CGTTaskData::SetStart(double date)
{
    m_task.SetStart(date);
}

double CGTTaskData::GetFinish() const
{
    return m_task.GetDesignFinish();
}

void CGTTaskData::SetFinish(double date)
{
    // The time of day is dropped first, so 100.25 and 100.75 both become about 100.999988, one
    // second before day 101. Putting that result in again gives the same value.
    m_task.SetFinish(std::floor(date) + 1.0 - 1.0 / 86400.0);
}

SGTDurationValue CGTTaskData::GetDuration() const
{
    SGTDurationValue duration;
    duration.value = m_task.GetDesignDurationInUnit();
    duration.unit = m_task.GetDurationUnit();
    // The calendars pointer stays null when the kernel has no object manager or no such calendar
    // manager, so users of the value must check it.
    if (auto* objects = m_kernel.GetObjectManager())
        duration.calendars = dynamic_cast<IGTCalendarManagerMS*>(objects->GetManagerObject(kGTClassCalendarManagerMS));
    return duration;
}

void CGTTaskData::GetDuration(double& value, int& unit) const
{
    value = m_task.GetDesignDurationInUnit();
    unit = m_task.GetDurationUnit();
}

void CGTTaskData::SetDuration(double value, int unit, int /*unused*/)
{
    m_task.SetDurationInUnit(value, unit);
}

double CGTTaskData::GetComplete() const
{
    return m_task.GetComplete() * 100.0;
}

void CGTTaskData::SetComplete(double percent)
{
    // An entered 25 is stored as 0.25.
    m_task.SetComplete(percent * 0.01);
}

double CGTTaskData::GetBaseCost() const
{
    return m_task.GetBaseCost();
}

void CGTTaskData::SetBaseCost(double cost)
{
    m_task.SetBaseCost(cost);
}

double CGTTaskData::GetDeadline() const
{
    return m_task.HasDeadline() ? m_task.GetDeadline() : 1e-6;
}

// ---- manager ----------------------------------------------------------------------------

CGTTaskDataManager::CGTTaskDataManager(CQNKernel& kernel)
    : CGTRowDataManagerT(kernel, CGTEventTaskAdd::kID, CGTEventTaskDel::kID)
{
}

void CGTTaskDataManager::AddRow(IGTTask* task)
{
    // Null arrives here from FindStored when a stored id names no task; such entries are dropped.
    if (!task || Find(task))
        return;
    Insert(task, new CGTTaskData(m_kernel, *task)); // the undo manager owns the row
}

void CGTTaskDataManager::OnObjectAdded(Event& event)
{
    // The cast relies on the handler map, which calls this only for the id CGTEventTaskAdd::kID.
    AddRow(static_cast<CGTEventTask&>(event).GetTask());
}

void CGTTaskDataManager::OnObjectDeleted(Event& event)
{
    RemoveRow(static_cast<CGTEventTask&>(event).GetTask());
}

void CGTTaskDataManager::Serialize(CQNArch& archive)
{
    if (archive.IsStoring()) {
        StoreIDs(archive);
        return;
    }
    RemoveAll();
    std::uint32_t count = 0;
    if (!archive.ReadCount(count, 4))
        return;
    for (std::uint32_t i = 0; i < count && !archive.IsFailed(); ++i) {
        std::uint32_t id = 0;
        archive.ReadUInt(id);
        // A failed read leaves no usable id, so it must not reach FindStored.
        if (!archive.IsFailed())
            AddRow(FindStored(id));
    }
    if (archive.IsFailed())
        return;
    auto* objects = m_kernel.GetObjectManager();
    auto* tasks = objects ? dynamic_cast<IGTTaskManager*>(objects->GetManagerObject(kGTClassTaskManager)) : nullptr;
    // If the task manager gives three tasks and the file listed two of them, only the third gets a
    // new row here.
    if (tasks)
        for (IteratorT<IGTTask> it = tasks->GetTasks(false); !it.IsEnd(); it.Next())
            AddRow(it.GetCurrent());
}

CGTTaskDataManager& RegisterTaskRows(CQNKernel& kernel, CQNSerializationManager& items)
{
    // Registration with the undo manager needs an open update; inside the document's own
    // this one only nests.
    CQNUpdateBracket<CQNKernel> update(kernel);
    auto* manager = new CGTTaskDataManager(kernel); // the undo manager owns it
    items.AddItem(*manager);
    return *manager;
}
