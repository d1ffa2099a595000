/*
 * Presents each model project as a row whose getters and setters go straight to the project, and
 * keeps the rows in step with the model. Rows arrive by the project-added event, by loading the
 * stored item, and by a sweep after a load for projects still without one; all three end in
 * AddRow, which refuses a null project or a second row. Rows, attributes and time scales belong to
 * the kernel's undo manager, so the plain new calls here have no matching delete.
 */
#include "appdata/GTProjectData.h"

#include "appdata/GTTimeScaleManager.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTClassID.h"
#include "model/GTProject.h"
#include "model/GTProjectManager.h"

CGTProjectAttrib::CGTProjectAttrib(CQNKernel& kernel, CGTTimeScale& timeScale)
    : CQNStateUndoObject(kernel.GetUndoManager()), m_timeScale(timeScale)
{
}

CGTProjectData::CGTProjectData(CQNKernel& kernel, IGTProject& project, CGTProjectAttrib& attributes)
    : CQNStateUndoObject(kernel.GetUndoManager()), m_attributes(attributes), m_project(project)
{
}

std::int32_t CGTProjectData::GetObjectID() const
{
    return m_project.GetID();
}

std::u16string CGTProjectData::GetName() const
{
    return m_project.GetName();
}

void CGTProjectData::SetName(const std::u16string& name)
{
    // The copy keeps its text even if the reference points at a string that changes during the
    // call.
    const std::u16string copy = name;
    m_project.SetName(copy);
}

double CGTProjectData::GetStart() const
{
    return m_project.GetStart();
}

void CGTProjectData::SetStart(double date)
{
    m_project.SetStart(date);
}

std::u16string CGTProjectData::GetCompany() const
{
    return m_project.GetCompany();
}

void CGTProjectData::SetCompany(const std::u16string& company)
{
    const std::u16string copy = company;
    m_project.SetCompany(copy);
}

std::u16string CGTProjectData::GetAuthor() const
{
    return m_project.GetAuthor();
}

void CGTProjectData::SetAuthor(const std::u16string& author)
{
    const std::u16string copy = author;
    m_project.SetAuthor(copy);
}

// ---- manager ----------------------------------------------------------------------------

CGTProjectDataManager::CGTProjectDataManager(CQNKernel& kernel)
    : CGTRowDataManagerT(kernel, CGTEventProjectAdd::kID, CGTEventProjectDel::kID)
{
}

CGTProjectAttrib* CGTProjectDataManager::GetProjectAttrib(const IGTProject* project) const
{
    CGTProjectData* row = Find(project);
    // A missing row is a caller's error, yet the assertion's result also picks the return value,
    // so the row is not dereferenced when null.
    return QN_ASSERT(row) ? &row->GetAttrib() : nullptr;
}

bool CGTProjectDataManager::AddRow(IGTProject* project, CGTProjectAttrib& attributes)
{
    // Serialize passes on whatever FindStored gives, so a stored id without a project arrives here
    // as null, and an id stored twice finds the row made for its first entry.
    if (!project || Find(project)) {
        // Made in this update: the undo manager drops them.
        attributes.GetTimeScale().MarkDeleted();
        attributes.MarkDeleted();
        return false;
    }
    return Insert(project, new CGTProjectData(m_kernel, *project, attributes)); // the undo manager owns the row
}

bool CGTProjectDataManager::AddRow(IGTProject* project)
{
    // Checked before the other overload checks again, because building its arguments already
    // creates attributes and may take the old time scale out of its item.
    if (!project || Find(project))
        return false;
    return AddRow(project, *new CGTProjectAttrib(m_kernel, NewTimeScale(*project))); // the undo manager owns them
}

CGTTimeScale& CGTProjectDataManager::NewTimeScale(const IGTProject& project)
{
    // Either the serialization manager or the old item may be absent; both cases lead to a new
    // time scale.
    const CQNSerializationManager* items = GetSerializationManager();
    auto* old = items ? dynamic_cast<CGTTimeScaleManager*>(items->FindItem(CGTTimeScaleManager::kItemID)) : nullptr;
    // Taking moves the time scale out of the old item. It is released only when it has an undo
    // manager to own it; otherwise the unique_ptr deletes it and a new one is made below.
    if (std::unique_ptr<CGTTimeScale> taken = old ? old->TakeTimeScale(project.GetID()) : nullptr;
        taken && taken->GetUndoManager())
        return *taken.release();
    return *new CGTTimeScale(m_kernel.GetUndoManager());
}

void CGTProjectDataManager::OnObjectAdded(Event& event)
{
    // The unchecked cast relies on the constructor, which hands the base class the ids of the
    // project events.
    AddRow(static_cast<CGTEventProject&>(event).GetProject());
}

void CGTProjectDataManager::OnObjectDeleted(Event& event)
{
    RemoveRow(static_cast<CGTEventProject&>(event).GetProject());
}

void CGTProjectDataManager::Serialize(CQNArch& archive)
{
    if (archive.IsStoring()) {
        // The load reads exactly this many entries, so the count must match the rows that
        // ForEachRow visits.
        archive.WriteInt(static_cast<std::int32_t>(GetRowCount()));
        ForEachRow([&](const CGTProjectData& row) {
            archive.WriteUInt(static_cast<std::uint32_t>(row.GetObjectID()));
            row.GetAttrib().GetTimeScale().Serialize(archive);
        });
        return;
    }
    // Old rows go first; a row still filed for a project would make AddRow refuse the stored one.
    RemoveAll();
    std::uint32_t count = 0;
    // An entry takes 4 bytes for the id plus the time scale's stored bytes.
    if (!archive.ReadCount(count, 4 + CGTTimeScale::kStoredBytes))
        return;
    for (std::uint32_t i = 0; i < count && !archive.IsFailed(); ++i) {
        std::uint32_t id = 0;
        archive.ReadUInt(id);
        // Read in full even when the entry is then dropped; a failed load cancels its update,
        // which deletes what it made.
        auto* timeScale = new CGTTimeScale(m_kernel.GetUndoManager()); // the undo manager owns it
        timeScale->Serialize(archive);
        if (archive.IsFailed())
            break;
        // Reached only with a completely read time scale, so a row is not built on partial data.
        AddRow(FindStored(id), *new CGTProjectAttrib(m_kernel, *timeScale)); // the undo manager owns them
    }
}

void CGTProjectDataManager::AfterSerialize(CQNArch& archive)
{
    if (!archive.IsLoading())
        return;
    auto* objects = m_kernel.GetObjectManager();
    auto* projects = objects ? dynamic_cast<IGTProjectManager*>(objects->GetManagerObject(kGTClassProjectManager)) : nullptr;
    // Projects that already got a row from the file are refused by AddRow and keep their loaded
    // time scale.
    if (projects)
        for (IteratorT<IGTProject> it = projects->GetProjects(); !it.IsEnd(); it.Next())
            AddRow(it.GetCurrent());
}

CGTProjectDataManager& RegisterProjectRows(CQNKernel& kernel, CQNSerializationManager& items)
{
    CQNUpdateBracket<CQNKernel> update(kernel); // nests inside the document's own
    auto* manager = new CGTProjectDataManager(kernel); // the undo manager owns it
    items.AddItem(*manager);
    return *manager;
}
