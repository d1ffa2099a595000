/*
 * Implements a project as a small state record plus a reference to its task tree. Lookups run from
 * the reference to the tree, its root item and the summary task on that root, and a gap anywhere
 * in this chain yields null or an empty name. Changes to the project's own fields go through the
 * project manager, while getters read the record directly. A new project needs CreateContent
 * before it has a tree or a name.
 */
#include "model/GTProject.h"

#include "kernel/QNArch.h"
#include "kernel/QNDateTime.h"
#include "model/GTModelKernel.h"
#include "model/GTProjectManager.h"
#include "model/GTTask.h"
#include "model/GTTaskManager.h"
#include "model/GTTreeItem.h"
#include "model/GTTreeItemManager.h"

const CGTProjectFields& CGTProject::Fields() const
{
    // One shared empty record stands in when there is no state, so callers can hold the reference
    // without a null check.
    static const CGTProjectFields empty;
    const auto* prop = ReadStateT<CGTProjectProp>();
    return prop ? static_cast<const CGTProjectFields&>(*prop) : empty;
}

CGTProjectManager* CGTProject::GetProjectManager() const
{
    auto* objects = GetContext().GetObjectManager();
    return objects ? dynamic_cast<CGTProjectManager*>(objects->GetManagerObject(kGTClassProjectManager)) : nullptr;
}

void CGTProject::Init()
{
    if (CGTProjectManager* m = GetProjectManager())
        m->AddProjectToList(this);
    const double date = GTGetPropertyDouble(GetKernel(), kGTPropNewDate).value_or(0.0);
    // Start and finish begin on the same day: both are 100.0 while the default of property 278
    // stands, and 0.0 if the property is absent.
    if (auto* p = GetStateT<CGTProjectProp>())
        p->start = p->finish = date;
}

void CGTProject::Serialize(CQNArch& archive)
{
    auto* objects = GetContext().GetObjectManager();
    if (!objects)
        return;
    if (archive.IsStoring()) {
        const CGTProjectFields& f = Fields();
        // Reference, finish, start, author, company, name: the reading branch below has to follow
        // exactly this order, with finish ahead of start.
        objects->WriteObjectRef(archive, m_reference);
        archive.WriteDouble(f.finish);
        archive.WriteDouble(f.start);
        archive.WriteWString(f.author);
        archive.WriteWString(f.company);
        archive.WriteWString(f.name);
        return;
    }
    objects->ReadObjectRef(archive, m_reference);
    // Values are gathered in a local copy and moved into the record after the checks, so a failed
    // read or a bad date leaves the record's fields as they were.
    CGTProjectFields f;
    archive.ReadDouble(f.finish);
    archive.ReadDouble(f.start);
    archive.ReadWString(f.author);
    archive.ReadWString(f.company);
    archive.ReadWString(f.name);
    if (archive.IsFailed())
        return;
    if (!IsQNDayNumber(f.start) || !IsQNDayNumber(f.finish)) {
        archive.SetFailure(EQNArchFailure::BadValue);
        return;
    }
    if (auto* p = GetStateT<CGTProjectProp>())
        static_cast<CGTProjectFields&>(*p) = std::move(f);
}

void CGTProject::OnDelete()
{
    // The summary is found through the tree, so it is deleted while the tree is still unmarked.
    if (CGTTask* summary = GetSummary())
        summary->Delete();
    if (CGTTreeItemManager* tree = GetTree())
        tree->MarkDeleted();
}

CGTTreeItemManager* CGTProject::GetTree() const
{
    return dynamic_cast<CGTTreeItemManager*>(m_reference.GetObject());
}

IGTTreeItemManager* CGTProject::GetTreeItemManager() const
{
    return GetTree();
}

CGTTreeItem* CGTProject::GetTreeItemObject() const
{
    CGTTreeItemManager* tree = GetTree();
    return tree ? tree->GetRoot() : nullptr;
}

CGTTask* CGTProject::GetSummary() const
{
    CGTTreeItem* root = GetTreeItemObject();
    return root ? dynamic_cast<CGTTask*>(root->GetObject()) : nullptr;
}

IGTTask* CGTProject::GetSummaryTask() const
{
    return GetSummary();
}

std::u16string CGTProject::GetName() const
{
    // The name comes from the summary task, not from the record's name field, which Serialize
    // stores separately. Without a summary the result is empty.
    const CGTTask* summary = GetSummary();
    return summary ? summary->GetName() : std::u16string();
}

std::int32_t CGTProject::GetIndex() const
{
    CGTProjectManager* m = GetProjectManager();
    return m ? m->GetProjectIndex(this) : -1;
}

void CGTProject::CreateContent()
{
    auto* objects = GetContext().GetObjectManager();
    auto* tree = objects ? dynamic_cast<CGTTreeItemManager*>(objects->CreateObject(kGTClassTreeItemManager)) : nullptr;
    auto* tasks = objects ? dynamic_cast<CGTTaskManager*>(objects->GetManagerObject(kGTClassTaskManager)) : nullptr;
    if (!tree || !tasks)
        return;
    // Bound before anything else is built, because GetTree, and with it GetSummary and GetName,
    // finds the tree through this reference.
    m_reference.Bind(tree);
    // The root has to exist before the summary task, which is created on it.
    CGTTreeItem* root = tree->CreateRoot();
    tree->SetProject(this);
    CGTTask* summary = tasks->CreateTask(root);
    if (!summary)
        return;
    tasks->SetTaskStart(summary, GetStart());
    // This names the task directly and bypasses CGTProject::SetName, so this call does not go
    // through the project manager.
    summary->SetName(MakeDefaultName(GetKernel(), kGTPropProjectName, kGTPropProjectCounter));
}

void CGTProject::SetStart(double start)
{
    // Without a project manager the call does nothing, and the same holds for the four setters
    // below.
    if (CGTProjectManager* m = GetProjectManager())
        m->SetProjectStart(this, start);
}
void CGTProject::SetFinish(double finish)
{
    if (CGTProjectManager* m = GetProjectManager())
        m->SetProjectFinish(this, finish);
}
void CGTProject::SetName(std::u16string_view name)
{
    if (CGTProjectManager* m = GetProjectManager())
        m->SetProjectName(this, name);
}
void CGTProject::SetAuthor(std::u16string_view author)
{
    if (CGTProjectManager* m = GetProjectManager())
        m->SetProjectAuthor(this, author);
}
void CGTProject::SetCompany(std::u16string_view company)
{
    if (CGTProjectManager* m = GetProjectManager())
        m->SetProjectCompany(this, company);
}
