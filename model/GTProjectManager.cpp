/*
 * Keeps the ordered list of projects in a state record and guards what enters it by creation,
 * loading and pasting. Edits of start, finish, author and company share EditProject, which drops
 * calls that change nothing and otherwise writes the record and posts the event inside one update
 * bracket. A load runs OnBeginLoad, then NoteLoadedTree for each tree read, then OnEndLoad, which
 * validates the trees and the task and link lists and fails the archive on damage. For copy and
 * paste, CollectRelatedObjects widens the copied set by the projects' trees, and OnObjectsPasted
 * announces the copies and resets item references.
 */
#include "model/GTProjectManager.h"

#include "kernel/QNArch.h"
#include "kernel/QNDateTime.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTEventManager.h"
#include "model/GTLink.h"
#include "model/GTLinkManager.h"
#include "model/GTModelKernel.h"
#include "model/GTTask.h"
#include "model/GTTaskManager.h"
#include "model/GTTreeItem.h"
#include "model/GTTreeItemManager.h"

#include <cmath>

std::size_t CProjectAlgTraits::Count(const CGTProjectManager* manager)
{
    return static_cast<std::size_t>(manager->GetProjectCount());
}

CGTProject* CProjectAlgTraits::Element(const CGTProjectManager* manager, std::size_t index)
{
    return manager->GetProjectAt(index);
}

void CGTProjectManager::GetObjectClasses(FactoryMap& classes)
{
    classes[kGTClassProject] = &MakeModelObject<CGTProject>;
    classes[kGTClassTreeItemManager] = &MakeModelObject<CGTTreeItemManager>;
    classes[kGTClassTreeItem] = &MakeModelObject<CGTTreeItem>;
}

void CGTProjectManager::Serialize(CQNArch& archive)
{
    GTSkipOldManagerList(archive, GetKernel());
}

void CGTProjectManager::OnBeginLoad()
{
    // Drops what an earlier load may have left, so OnEndLoad works on the trees and the archive of
    // the current load alone.
    m_loadedTrees.clear();
    m_loadArchive = nullptr;
}

void CGTProjectManager::NoteLoadedTree(CGTTreeItemManager* tree, CQNArch& archive)
{
    // A borrowed pointer, not owned: it has to stay valid until OnEndLoad, which uses it to report
    // a failure and then forgets it.
    m_loadArchive = &archive;
    CQNObjectPtr ref;
    ref.Bind(tree);
    m_loadedTrees.push_back(ref);
}

void CGTProjectManager::OnEndLoad()
{
    // The members are emptied before any check runs, so the early returns below leave no stale
    // trees or archive pointer. The explicit clear is needed because a moved-from vector is valid
    // but has no guaranteed content.
    const auto trees = std::move(m_loadedTrees);
    m_loadedTrees.clear();
    CQNArch* archive = m_loadArchive;
    m_loadArchive = nullptr;
    auto* objects = GetContext().GetObjectManager();
    for (const CQNObjectPtr& ref : trees) {
        // By id: after a failed load the cancelled trees are destroyed already.
        auto* tree = objects ? dynamic_cast<CGTTreeItemManager*>(objects->FindObject(ref.GetID())) : nullptr;
        if (!tree || tree->IsDeleted())
            continue;
        // Parent links that loop, or parents and children that disagree, would hang every
        // walk of the tree: such a file is refused.
        if (!tree->HasConsistentShape()) {
            // The first bad tree ends the whole pass; trees after it are neither checked nor
            // renumbered, since the load has failed anyway.
            if (archive)
                archive->SetFailure(EQNArchFailure::BadValue);
            return;
        }
        // Has to come after the shape check, because renumbering walks the tree.
        tree->RenumberAll();
    }
    // The archive is null when no tree noted itself during this load; there is then nothing to
    // report a failure to.
    if (!objects || !archive)
        return;
    // A listed task whose record is missing, or a link without one of its tasks (a damaged
    // reference), would be a hole in every walk of the lists.
    const auto refuse = [archive] { archive->SetFailure(EQNArchFailure::BadValue); };
    // The bound is the list's count, so a null from GetTaskAt here means an entry that does not
    // resolve to a task, not an index past the end. The first hole found ends the check.
    if (auto* tasks = dynamic_cast<CGTTaskManager*>(objects->GetManagerObject(kGTClassTaskManager)))
        for (std::size_t i = 0; i < tasks->GetTaskCount(); ++i)
            if (!tasks->GetTaskAt(i))
                return refuse();
    // A link marked deleted may lack its tasks without failing the load; a link that is still live
    // needs both ends.
    if (auto* links = dynamic_cast<CGTLinkManager*>(objects->GetManagerObject(kGTClassLinkManager)))
        for (std::size_t i = 0; i < links->GetLinkCount(); ++i)
            if (const CGTLink* link = links->GetLinkAt(i);
                !link || (!link->IsDeleted() && (!link->GetFromTask() || !link->GetToTask())))
                return refuse();
}

void CGTProjectManager::CollectRelatedObjects(std::vector<std::int32_t>& ids)
{
    auto* objects = GetContext().GetObjectManager();
    if (!objects)
        return;
    // Tree ids are gathered apart and appended afterwards, because growing ids inside the loop
    // over it would invalidate the iteration. With ids 7 and 9, where 7 is a project with tree 8,
    // the result is 7, 9, 8.
    std::vector<std::int32_t> added;
    for (std::int32_t id : ids)
        if (auto* project = dynamic_cast<CGTProject*>(objects->FindObject(id)))
            if (CGTTreeItemManager* tree = project->GetTree())
                added.push_back(tree->GetID());
    ids.insert(ids.end(), added.begin(), added.end());
}

void CGTProjectManager::OnObjectsPasted(const std::vector<std::int32_t>& newIds,
                                        const std::map<std::uint32_t, std::uint32_t>&)
{
    auto* objects = GetContext().GetObjectManager();
    if (!objects)
        return;
    // May be null. The second loop still has to run then, because it also repairs the pasted items
    // and attaches their tasks.
    CGTEventManager* events = CGTEventManager::Find(GetKernel());
    // The pasted projects joined the list in their Init.
    for (std::int32_t id : newIds)
        if (auto* project = dynamic_cast<CGTProject*>(objects->FindObject(id)); project && !project->IsDeleted())
            if (events)
                events->PostProjectAdd(project);
    // A second pass over the same ids, so the events of pasted projects are posted before those of
    // tree items, whatever order the ids come in.
    for (std::int32_t id : newIds) {
        auto* item = dynamic_cast<CGTTreeItem*>(objects->FindObject(id));
        // Only items that came with their tree: the references to an uncopied tree are none
        // by now. Those are placed, and announced once, by the tree that takes them.
        CGTTreeItemManager* tree = item && !item->IsDeleted() ? item->GetManager() : nullptr;
        if (!tree || tree->IsDeleted())
            continue;
        // The copy starts without linked copies and without a master, whatever its source had.
        // This comes before the task is attached and the item is announced, so neither step sees
        // the old references.
        if (auto* p = item->GetStateT<CGTTreeItemProp>()) {
            p->linked = CQNCowList<CGTTreeItemRef>();
            p->master.Reset();
        }
        if (auto* task = dynamic_cast<CGTTask*>(item->GetObject()))
            task->AttachToTreeItem(item);
        if (events)
            events->PostTreeItemAdd(item);
    }
}

std::int32_t CGTProjectManager::GetProjectCount() const
{
    // A missing record counts as an empty list, here and in GetProjectAt.
    const auto* p = ReadStateT<CGTProjectManagerProp>();
    return p ? static_cast<std::int32_t>(p->projects.size()) : 0;
}

CGTProject* CGTProjectManager::GetProjectAt(std::size_t index) const
{
    const auto* p = ReadStateT<CGTProjectManagerProp>();
    // Null has two meanings: the index is past the end, or the entry no longer resolves to a
    // project. Callers that loop up to the count must still test the result.
    return p && index < p->projects.size() ? p->projects[index].Get() : nullptr;
}

IteratorT<IGTProject> CGTProjectManager::GetProjects() const
{
    // The inner algorithm steps over CGTProject by index, through CProjectAlgTraits; the wrapper
    // presents its elements as IGTProject. The reverse variant differs in the direction flag
    // alone.
    return IteratorT<IGTProject>(
        std::make_unique<CGTInterfaceAlgT<IGTProject, CProjectAlgFull>>(CProjectAlgFull(this, GTIterForward)));
}

IteratorT<IGTProject> CGTProjectManager::GetProjectsReverse() const
{
    return IteratorT<IGTProject>(
        std::make_unique<CGTInterfaceAlgT<IGTProject, CProjectAlgFull>>(CProjectAlgFull(this, GTIterBackward)));
}

void CGTProjectManager::AddProjectToList(CGTProject* project)
{
    // An index below the count means the project is listed already, so a second call adds nothing.
    // With three entries an unlisted project gets index 3, the test 3 < 3 fails and it is
    // appended.
    if (!project || GetProjectIndex(project) < GetProjectCount())
        return;
    if (auto* p = GetStateT<CGTProjectManagerProp>())
        p->projects.push_back(CQNObjectPtrT<CGTProject>(project));
}

std::int32_t CGTProjectManager::GetProjectIndex(const CGTProject* project) const
{
    if (!project)
        return -1;
    const auto* p = ReadStateT<CGTProjectManagerProp>();
    // Without a record the count is 0 too, so this result still reads as "not in the list" to
    // callers that compare it with GetProjectCount.
    if (!p)
        return 0;
    std::int32_t index = 0;
    for (const auto& ref : p->projects) {
        // Entries are compared by id, so they need not be resolved to objects for the search.
        if (ref.GetID() == project->GetID())
            return index;
        ++index;
    }
    return index;
}

CGTProject* CGTProjectManager::CreateProject()
{
    CQNKernel* kernel = GetKernel();
    auto* objects = GetContext().GetObjectManager();
    if (!kernel || !objects)
        return nullptr;
    // Stays open until the function returns, so the creation, the content and the dispatch below
    // fall into one update.
    CQNUpdateBracket<CQNKernel> update(*kernel);
    auto* project = dynamic_cast<CGTProject*>(objects->CreateObject(kGTClassProject));
    if (!project)
        return nullptr;
    // Posted before CreateContent, so the project's own event precedes those its content may
    // cause.
    if (CGTEventManager* events = CGTEventManager::Find(kernel))
        events->PostProjectAdd(project);
    project->CreateContent();
    // The model hears of the new project before the caller gets it.
    if (CQNKernelEventManager* events = kernel->GetKernelEventManager())
        events->DispatchEvents();
    return project;
}

void CGTProjectManager::DeleteProject(IGTProject* project)
{
    // The cast gives null for a null argument as well as for another implementation of the
    // interface; both are ignored.
    const auto* p = dynamic_cast<CGTProject*>(project);
    if (!p)
        return;
    // An unlisted project gets the count as its index, fails the test and is left untouched.
    const std::int32_t index = GetProjectIndex(p);
    if (index < GetProjectCount())
        DeleteProjectAt(index);
}

void CGTProjectManager::DeleteProjectAt(std::int32_t position)
{
    if (position < 0 || position >= GetProjectCount())
        return;
    // Fetched before the entry is erased, because the event below still needs the pointer and the
    // id. It can be null for an entry that does not resolve: the entry is removed all the same and
    // the event carries the id -1.
    CGTProject* project = GetProjectAt(static_cast<std::size_t>(position));
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    if (project)
        project->MarkDeleted();
    if (auto* p = GetStateT<CGTProjectManagerProp>())
        p->projects.erase(static_cast<std::size_t>(position));
    if (CGTEventManager* events = CGTEventManager::Find(GetKernel()))
        events->PostProjectDel(project, project ? project->GetID() : -1);
}

namespace {

template <class TEdit, class TPost>
void EditProject(CGTProjectManager& manager, CGTProject* project, TEdit&& edit, TPost&& post)
{
    if (!project || project->IsDeleted())
        return;
    // The edit works on a copy and reports whether it changed anything. On false the function
    // leaves before opening an update, so setting an equal value makes no change to the record and
    // no event.
    CGTProjectFields fields = project->Fields();
    if (!edit(fields))
        return;
    CQNUpdateBracket<CQNKernel> update(*manager.GetKernel());
    // Assigning through the base type replaces just the project's fields and leaves the rest of
    // the state record alone.
    static_cast<CGTProjectFields&>(*project->GetStateT<CGTProjectProp>()) = std::move(fields);
    if (CGTEventManager* events = CGTEventManager::Find(manager.GetKernel()))
        post(*events);
}

} // namespace

void CGTProjectManager::SetProjectStart(CGTProject* project, double start)
{
    EditProject(
        *this, project,
        [&](CGTProjectFields& f) {
            // The day-number test comes first; a NaN would slip through the difference test, since
            // comparisons with NaN are false. A shift of at most kGTTaskEps counts as no change.
            if (!IsQNDayNumber(start) || std::fabs(f.start - start) <= kGTTaskEps)
                return false;
            f.start = start;
            return true;
        },
        [&](CGTEventManager& e) { e.PostProjectUpdateStartDate(project); });
}

void CGTProjectManager::SetProjectFinish(CGTProject* project, double finish)
{
    EditProject(
        *this, project,
        [&](CGTProjectFields& f) {
            if (!IsQNDayNumber(finish) || std::fabs(f.finish - finish) <= kGTTaskEps)
                return false;
            f.finish = finish;
            return true;
        },
        [&](CGTEventManager& e) { e.PostProjectUpdateFinishDate(project); });
}

void CGTProjectManager::SetProjectAuthor(CGTProject* project, std::u16string_view author)
{
    EditProject(
        *this, project,
        [&](CGTProjectFields& f) {
            if (f.author == author)
                return false;
            f.author = author;
            return true;
        },
        [&](CGTEventManager& e) { e.PostProjectUpdateAutor(project); });
}

void CGTProjectManager::SetProjectCompany(CGTProject* project, std::u16string_view company)
{
    EditProject(
        *this, project,
        [&](CGTProjectFields& f) {
            if (f.company == company)
                return false;
            f.company = company;
            return true;
        },
        [&](CGTEventManager& e) { e.PostProjectUpdateCompany(project); });
}

void CGTProjectManager::SetProjectName(CGTProject* project, std::u16string_view name)
{
    if (!project || project->IsDeleted() || project->GetName() == name)
        return;
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    // The name is kept both by the summary task and in the project's record, and both are written
    // inside one update. The summary may be missing, in which case the record alone takes the
    // name.
    if (CGTTask* summary = project->GetSummary())
        summary->SetName(name);
    project->GetStateT<CGTProjectProp>()->name = name;
}
