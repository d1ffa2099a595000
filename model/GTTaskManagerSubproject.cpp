// The task manager's part in copy and paste, and inserted subprojects.

#include "kernel/QNUpdateBracket.h"
#include "model/GTAssignment.h"
#include "model/GTAssignmentManager.h"
#include "model/GTEventManager.h"
#include "model/GTLink.h"
#include "model/GTLinkManager.h"
#include "model/GTProject.h"
#include "model/GTResource.h"
#include "model/GTResourceManager.h"
#include "model/GTTaskManager.h"
#include "model/GTTreeItem.h"
#include "model/GTTreeItemManager.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// The fields in which a pasted resource must equal an existing one to be taken as the same
// resource (the note and the calendar do not count).
using ResourceKey = std::tuple<std::u16string, std::u16string, std::u16string, double, std::int32_t, std::uint32_t,
                               std::int32_t>;

ResourceKey KeyOf(const CGTResource& resource)
{
    const CGTResourceFields& f = resource.Fields();
    return {f.name, f.group, f.email, f.standardCost, f.type, f.costAccrual, f.standardCostUnit};
}

template <class T>
T* Live(CQNObjectManager_RTTITyped& objects, std::int32_t id)
{
    auto* object = dynamic_cast<T*>(objects.FindObject(id));
    return object && !object->IsDeleted() ? object : nullptr;
}

// Every pasted task is carried by a pasted item, which the paste then attaches it to. The
// bytes come from another process: a task no item carries would be listed and scheduled
// through whatever its own reference names (a link the paste drops, another task's item).
bool EveryTaskCarried(CQNObjectManager_RTTITyped& objects, const std::vector<std::int32_t>& newIds)
{
    std::unordered_set<const CGTTask*> carried;
    for (std::int32_t id : newIds)
        if (const auto* item = Live<CGTTreeItem>(objects, id))
            if (const auto* task = dynamic_cast<const CGTTask*>(item->GetObject()))
                carried.insert(task);
    for (std::int32_t id : newIds)
        if (const CGTTask* task = Live<CGTTask>(objects, id); task && !carried.count(task))
            return false;
    return true;
}

} // namespace

void CGTTaskManager::CollectRelatedObjects(std::vector<std::int32_t>& ids)
{
    auto* objects = GetContext().GetObjectManager();
    if (!objects)
        return;
    auto* assignments = dynamic_cast<CGTAssignmentManager*>(objects->GetManagerObject(kGTClassAssignmentManager));
    // The carried tasks, each followed by its assignments (workers first) and their
    // resources; then every link whose two tasks are both copied.
    std::vector<std::int32_t> added;
    std::unordered_set<std::int32_t> addedResources;
    for (std::int32_t id : ids) {
        auto* item = dynamic_cast<CGTTreeItem*>(objects->FindObject(id));
        auto* task = item ? dynamic_cast<CGTTask*>(item->GetObject()) : nullptr;
        if (!task)
            continue;
        added.push_back(task->GetID());
        if (!assignments)
            continue;
        std::vector<CGTAssignment*> list;
        assignments->CollectAssignments(task, list);
        for (CGTAssignment* assignment : list) {
            if (!assignment || assignment->IsDeleted())
                continue;
            added.push_back(assignment->GetID());
            if (const CGTResource* resource = assignment->GetResourceObject())
                if (addedResources.insert(resource->GetID()).second)
                    added.push_back(resource->GetID());
        }
    }
    if (CGTLinkManager* links = CGTLinkManager::Find(GetKernel()); links && links->GetLinkCount() > 0) {
        std::unordered_set<std::int32_t> copied(ids.begin(), ids.end());
        copied.insert(added.begin(), added.end());
        for (std::size_t i = 0; i < links->GetLinkCount(); ++i) {
            const CGTLink* link = links->GetLinkAt(i);
            if (link && link->GetFromTask() && link->GetToTask() && copied.count(link->GetFromTask()->GetID())
                && copied.count(link->GetToTask()->GetID()))
                added.push_back(link->GetID());
        }
    }
    ids.insert(ids.end(), added.begin(), added.end());
}

void CGTTaskManager::OnObjectsPasted(const std::vector<std::int32_t>& newIds,
                                     const std::map<std::uint32_t, std::uint32_t>& params)
{
    auto* objects = GetContext().GetObjectManager();
    if (!objects)
        return;
    if (!EveryTaskCarried(*objects, newIds)) {
        objects->RefuseLoad();
        return;
    }
    CGTEventManager* events = Events();
    auto* resources = dynamic_cast<CGTResourceManager*>(objects->GetManagerObject(kGTClassResourceManager));
    auto* assignments = dynamic_cast<CGTAssignmentManager*>(objects->GetManagerObject(kGTClassAssignmentManager));

    // A pasted resource is the same as an existing one when the compared fields agree; the
    // last such resource in list order wins. Only resources that were there before the paste
    // count: two pasted resources alike would otherwise each be taken for the other, both be
    // deleted and leave their assignments with no resource.
    std::unordered_set<std::int32_t> pastedIds(newIds.begin(), newIds.end());
    std::map<ResourceKey, CGTResource*> existing;
    bool existingBuilt = false;
    std::vector<CGTResource*> duplicates;
    std::unordered_set<const CGTResource*> duplicateSet;

    // The assignments' index is rebuilt only when the paste ends: a pasted task's assignments
    // are the pasted ones that name it.
    std::unordered_map<const CGTTask*, std::vector<CGTAssignment*>> assigned;
    if (resources && assignments)
        for (std::int32_t id : newIds)
            if (auto* assignment = Live<CGTAssignment>(*objects, id))
                if (const CGTTask* task = assignment->GetTaskObject())
                    assigned[task].push_back(assignment);

    for (std::int32_t id : newIds) {
        CGTTask* task = Live<CGTTask>(*objects, id);
        if (!task)
            continue;
        if (const auto own = assigned.find(task); own != assigned.end()) {
            for (CGTAssignment* assignment : own->second) {
                CGTResource* pasted = assignment ? assignment->GetResourceObject() : nullptr;
                if (!pasted || pasted->IsDeleted() || !pastedIds.count(pasted->GetID()))
                    continue;
                if (!existingBuilt) {
                    existingBuilt = true;
                    for (std::size_t i = 0; i < resources->GetResourceCount(); ++i)
                        if (CGTResource* r = resources->GetResourceAt(i); r && !r->IsDeleted() && !pastedIds.count(r->GetID()))
                            existing[KeyOf(*r)] = r;
                }
                const auto same = existing.find(KeyOf(*pasted));
                if (same == existing.end())
                    continue;
                assignment->SetResource(same->second);
                if (duplicateSet.insert(pasted).second)
                    duplicates.push_back(pasted);
            }
        }
        if (auto* p = GetStateT<CGTTaskManagerProp>())
            p->tasks.push_back(CGTTaskRef(task));
        if (events)
            events->PostTaskAdd(task);
    }
    for (CGTResource* duplicate : duplicates)
        resources->DeleteResource(duplicate);

    // Items that came without their tree wait for the target's tree to place them.
    bool unplaced = false;
    for (std::int32_t id : newIds)
        if (auto* item = Live<CGTTreeItem>(*objects, id); item && !item->GetManager()) {
            unplaced = true;
            break;
        }
    const auto target = params.find(0);
    auto* item = target == params.end() ? nullptr : Live<CGTTreeItem>(*objects, static_cast<std::int32_t>(target->second));
    CGTTreeItem* master = item ? item->GetMasterOrSelf() : nullptr;
    CGTTreeItemManager* tree = master && !master->IsDeleted() ? master->GetManager() : nullptr;
    if (!tree) {
        // Tasks in the list whose items hang in no tree would be scheduled and stored but
        // never shown: such a paste is refused.
        if (unplaced)
            objects->RefuseLoad();
        return;
    }
    tree->OnObjectsPasted(newIds, params);
}

CGTTask* CGTTaskManager::InsertSubproject(CGTTask* task, std::int32_t position, CGTProject* project)
{
    if (!task || task->IsDeleted() || !project || project->IsDeleted())
        return nullptr;
    CGTTreeItem* item = task->GetItem();
    CGTTreeItemManager* projectTree = project->GetTree();
    CGTTreeItem* root = projectTree ? projectTree->GetRoot() : nullptr;
    if (!item || !root)
        return nullptr;
    if (position < 0)
        position = 0;
    position = std::min(position, item->GetChildCount());
    CGTLinkManager* links = CGTLinkManager::Find(GetKernel());
    if ((links ? links->CheckSubproject(project, task, position) : 0) != 0)
        return nullptr;

    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    CGTTreeItem* copy = item->InsertSubtreeLink(position, root);
    task->RecalcIfAlive(false);
    for (auto it = projectTree->GetTaskItems(nullptr, true); !it.IsEnd(); it.Next())
        if (IGTTask* t = it.GetCurrent()->GetTask())
            if (auto* inserted = dynamic_cast<CGTTask*>(t))
                inserted->RecalcIfAlive(false);
    return copy ? dynamic_cast<CGTTask*>(copy->GetObject()) : nullptr;
}
