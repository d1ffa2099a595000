#include "model/GTTaskManager.h"

#include "kernel/QNArch.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTCalendarManagerMS.h"
#include "model/GTEventManager.h"
#include "model/GTProject.h"
#include "model/GTTreeItem.h"
#include "model/GTTreeItemManager.h"

#include <algorithm>
#include <set>
#include <vector>

std::size_t CTaskAlgTraits::Count(const CGTTaskManager* manager)
{
    return manager->GetTaskCount();
}

CGTTask* CTaskAlgTraits::Element(const CGTTaskManager* manager, std::size_t index)
{
    return manager->GetTaskAt(index);
}

void CGTTaskManager::GetObjectClasses(FactoryMap& classes)
{
    classes[kGTClassTask] = &MakeModelObject<CGTTask>;
}

void CGTTaskManager::Serialize(CQNArch& archive)
{
    auto* objects = GetContext().GetObjectManager();
    if (!objects)
        return;
    if (archive.IsStoring()) {
        objects->WriteObjectRefs(archive, ReadStateT<CGTTaskManagerProp>()->tasks);
        return;
    }
    std::vector<CGTTaskRef> tasks;
    objects->ReadObjectRefs(archive, tasks);
    if (auto* p = GetStateT<CGTTaskManagerProp>())
        p->tasks = CQNCowList<CGTTaskRef>(tasks.begin(), tasks.end());
}

std::size_t CGTTaskManager::GetTaskCount() const
{
    const auto* p = ReadStateT<CGTTaskManagerProp>();
    return p ? p->tasks.size() : 0;
}

CGTTask* CGTTaskManager::GetTaskAt(std::size_t index) const
{
    const auto* p = ReadStateT<CGTTaskManagerProp>();
    return p && index < p->tasks.size() ? p->tasks[index].Get() : nullptr;
}

IteratorT<CGTTask> CGTTaskManager::GetTaskList(bool tasksOnly) const
{
    if (tasksOnly)
        return IteratorT<CGTTask>(std::make_unique<CTaskAlgorithmTaskOnly>(this, GTIterForward));
    return IteratorT<CGTTask>(std::make_unique<CTaskAlgorithm>(this, GTIterForward));
}

IteratorT<IGTTask> CGTTaskManager::GetTasks(bool tasksOnly) const
{
    if (tasksOnly)
        return IteratorT<IGTTask>(std::make_unique<CGTInterfaceAlgT<IGTTask, CTaskAlgorithmTaskOnly>>(
            CTaskAlgorithmTaskOnly(this, GTIterForward)));
    return IteratorT<IGTTask>(
        std::make_unique<CGTInterfaceAlgT<IGTTask, CTaskAlgorithm>>(CTaskAlgorithm(this, GTIterForward)));
}

IteratorT<IGTTask> CGTTaskManager::GetTasksReverse(bool tasksOnly) const
{
    if (tasksOnly)
        return IteratorT<IGTTask>(std::make_unique<CGTInterfaceAlgT<IGTTask, CTaskAlgorithmTaskOnly>>(
            CTaskAlgorithmTaskOnly(this, GTIterBackward)));
    return IteratorT<IGTTask>(
        std::make_unique<CGTInterfaceAlgT<IGTTask, CTaskAlgorithm>>(CTaskAlgorithm(this, GTIterBackward)));
}

std::size_t CGTTaskManager::IndexOfTask(const CGTTask* task) const
{
    const auto* p = ReadStateT<CGTTaskManagerProp>();
    if (!p || !task)
        return SIZE_MAX;
    const auto& tasks = p->tasks;
    // Ids ascend along the list (tasks are listed as they are made): binary search, with a
    // linear look where the order does not hold.
    const std::int32_t id = task->GetID();
    std::size_t lo = 0, hi = tasks.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (tasks[mid].GetID() < id)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < tasks.size() && tasks[lo].GetID() == id)
        return lo;
    std::size_t index = 0;
    for (const CGTTaskRef& ref : tasks) {
        if (ref.GetID() == id)
            return index;
        ++index;
    }
    return SIZE_MAX;
}

void CGTTaskManager::RemoveFromList(CGTTask* task)
{
    const std::size_t index = IndexOfTask(task);
    if (index == SIZE_MAX)
        return;
    if (auto* p = GetStateT<CGTTaskManagerProp>())
        p->tasks.erase(index);
}

CGTTask* CGTTaskManager::CreateTask(CGTTreeItem* item)
{
    auto* objects = GetContext().GetObjectManager();
    auto* task = objects ? dynamic_cast<CGTTask*>(objects->CreateObject(kGTClassTask)) : nullptr;
    if (!task)
        return nullptr;
    if (auto* p = GetStateT<CGTTaskManagerProp>())
        p->tasks.push_back(CGTTaskRef(task));
    if (CGTEventManager* events = CGTEventManager::Find(GetKernel()))
        events->PostTaskAdd(task);
    task->AttachToTreeItem(item);
    return task;
}

void CGTTaskManager::DeleteTaskTree(CGTTask* task)
{
    if (!task || task->IsDeleted())
        return;
    CGTTreeItem* item = task->GetItem();
    CGTEventManager* events = CGTEventManager::Find(GetKernel());
    // The tasks below, by identity, then the task itself.
    std::set<CGTTask*> below;
    if (item && item->GetManager())
        for (auto it = item->GetManager()->GetItems(item, false); !it.IsEnd(); it.Next())
            if (auto* t = dynamic_cast<CGTTask*>(it.GetCurrent()->GetTask()); t && t != task)
                below.insert(t);
    const auto remove = [&](CGTTask* t) {
        RemoveFromList(t);
        t->MarkDeleted();
        if (events)
            events->PostTaskDel(t);
    };
    for (CGTTask* t : below)
        remove(t);
    remove(task);
    if (item && item->GetManager())
        item->GetManager()->DeleteItem(item);
}

CGTTask* CGTTaskManager::InsertChildTask(CGTTask* task, std::int32_t position)
{
    CGTTreeItem* item = task ? task->GetItem() : nullptr;
    if (!item || task->IsDeleted() || !item->GetManager())
        return nullptr;
    if (position < 0 || position > item->GetChildCount())
        position = item->GetChildCount();
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    SetTaskMilestone(task, false);
    CGTTreeItem* newItem = item->GetManager()->InsertChild(item, position);
    CGTTask* child = newItem ? CreateTask(newItem) : nullptr;
    if (!child)
        return nullptr;
    SetTaskDurationInUnit(child, 1.0, GTDurationDays);
    if (newItem->GetLevel() == 0) {
        CGTProject* project = newItem->GetOwnerProject();
        SetTaskStart(child, project ? project->GetStart() : task->GetDesignStart());
    } else {
        SetTaskStart(child, task->GetDesignStart());
    }
    return child;
}

void CGTTaskManager::DeleteChildTask(CGTTask* task, std::int32_t index)
{
    if (!task || index < 0 || index >= task->GetChildCount())
        return;
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    auto* child = dynamic_cast<CGTTask*>(task->GetChild(index));
    if (!child)
        return;
    if (!child->IsRootTask()) {
        DeleteTaskTree(child);
    } else if (CGTTreeItem* item = task->GetItem(); item && item->GetManager()) {
        // The root of an inserted subproject: only the linked entry goes.
        item->GetManager()->RemoveChildOfMaster(item, index);
    }
}

void CGTTaskManager::SetTaskName(CGTTask* task, std::u16string_view name)
{
    if (!task || task->IsDeleted() || task->GetName() == name)
        return;
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    task->GetStateT<CGTTaskProp>()->name = name;
    if (CGTEventManager* events = CGTEventManager::Find(GetKernel())) {
        events->PostTaskUpdateName(task);
        if (auto* project = dynamic_cast<CGTProject*>(task->GetProjectInterface()))
            events->PostProjectUpdateName(project);
    }
}

void CGTTaskManager::SetTaskNote(CGTTask* task, std::u16string_view note)
{
    if (!task || task->IsDeleted() || task->GetNote() == note)
        return;
    const bool announce = task->GetNote().empty() != note.empty();
    if (!announce) {
        // A change that keeps the note empty or non-empty is written without an event.
        task->GetStateT<CGTTaskProp>()->note = note;
        return;
    }
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    task->GetStateT<CGTTaskProp>()->note = note;
    if (CGTEventManager* events = CGTEventManager::Find(GetKernel()))
        events->PostTaskUpdateNote(task);
}

bool CGTTaskManager::SetTaskMilestone(CGTTask* task, bool milestone)
{
    if (!task || task->IsDeleted() || task->IsPhase())
        return false;
    if (task->Fields().milestone == milestone)
        return true;
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    task->GetStateT<CGTTaskProp>()->milestone = milestone;
    if (CGTEventManager* events = CGTEventManager::Find(GetKernel())) {
        if (milestone)
            events->PostTaskUpdateSetMiletone(task);
        else
            events->PostTaskUpdateResetMiletone(task);
    }
    return true;
}

// The entered-value edits proper (noting the entered field, recalculating) come with the
// scheduling; these store the value and announce it.
void CGTTaskManager::SetTaskStart(CGTTask* task, double start)
{
    if (!task || task->IsDeleted() || std::fabs(task->GetStart() - start) <= kGTTaskEps)
        return;
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    auto* p = task->GetStateT<CGTTaskProp>();
    p->start = start;
    p->designStart = start;
    if (CGTEventManager* events = CGTEventManager::Find(GetKernel()))
        events->PostTaskUpdateStartDate(task);
}

void CGTTaskManager::SetTaskDurationInUnit(CGTTask* task, double value, std::int32_t unit)
{
    if (!task || task->IsDeleted())
        return;
    auto* objects = GetContext().GetObjectManager();
    auto* calendars =
        objects ? dynamic_cast<CGTCalendarManagerMS*>(objects->GetManagerObject(kGTClassCalendarManagerMS)) : nullptr;
    const double days = calendars ? calendars->UnitToDays(value, unit) : value;
    if (std::fabs(task->GetDuration() - days) <= kGTTaskEps && task->GetDurationUnit() == unit)
        return;
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    auto* p = task->GetStateT<CGTTaskProp>();
    p->duration = days;
    p->designDuration = days;
    p->durationUnit = unit;
    if (CGTEventManager* events = CGTEventManager::Find(GetKernel()))
        events->PostTaskUpdateDuration(task);
}
