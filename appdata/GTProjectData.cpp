#include "appdata/GTProjectData.h"

#include "kernel/QNUpdateBracket.h"
#include "model/GTClassID.h"
#include "model/GTProject.h"
#include "model/GTProjectManager.h"

CGTProjectAttrib::CGTProjectAttrib(CQNKernel& kernel) : CQNStateUndoObject(kernel.GetUndoManager()) {}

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
    return QN_ASSERT(row) ? &row->GetAttrib() : nullptr;
}

bool CGTProjectDataManager::AddRow(IGTProject* project, CGTProjectAttrib& attributes)
{
    if (!project || Find(project)) {
        attributes.MarkDeleted(); // made in this update: the undo manager drops it
        return false;
    }
    return Insert(project, new CGTProjectData(m_kernel, *project, attributes)); // the undo manager owns the row
}

bool CGTProjectDataManager::AddRow(IGTProject* project)
{
    if (!project || Find(project))
        return false;
    // TIME SCALE: a CGTTimeScale with default settings is made here and handed to the
    // attributes.
    return AddRow(project, *new CGTProjectAttrib(m_kernel)); // the undo manager owns them
}

void CGTProjectDataManager::OnObjectAdded(Event& event)
{
    AddRow(static_cast<CGTEventProject&>(event).GetProject());
}

void CGTProjectDataManager::OnObjectDeleted(Event& event)
{
    RemoveRow(static_cast<CGTEventProject&>(event).GetProject());
}

void CGTProjectDataManager::Serialize(CQNArch& archive)
{
    if (archive.IsStoring()) {
        archive.WriteInt(static_cast<std::int32_t>(GetRowCount()));
        ForEachRow([&](const CGTProjectData& row) {
            archive.WriteUInt(static_cast<std::uint32_t>(row.GetObjectID()));
            // TIME SCALE: the time-scale record of row.GetAttrib() is written here.
        });
        return;
    }
    RemoveAll();
    std::uint32_t count = 0;
    if (!archive.ReadCount(count, 4))
        return;
    for (std::uint32_t i = 0; i < count && !archive.IsFailed(); ++i) {
        std::uint32_t id = 0;
        archive.ReadUInt(id);
        // TIME SCALE: a new CGTTimeScale reads its record here (also for an entry that is
        // then dropped) and goes into the attributes below.
        if (archive.IsFailed())
            break;
        if (IGTProject* project = FindStored(id); project && !Find(project))
            AddRow(project, *new CGTProjectAttrib(m_kernel)); // the undo manager owns them
    }
    if (archive.IsFailed())
        return;
    auto* objects = m_kernel.GetObjectManager();
    auto* projects = objects ? dynamic_cast<IGTProjectManager*>(objects->GetManagerObject(kGTClassProjectManager)) : nullptr;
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
