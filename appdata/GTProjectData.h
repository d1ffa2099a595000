#pragma once
// Project rows: one CGTProjectData per project, which the project list's grid rows, its cell
// editors and the project filters work on, and one CGTProjectAttrib per row with the
// project's view attributes. Rows keep no copy of a project value.
//
// CGTProjectDataManager makes the row and its attributes on the project-added event, marks
// the row deleted on the project-deleted event, and stores the rows as item 300: a 32-bit
// count, then per row in id order the 32-bit object id of its project followed by the
// stored form of the project's time scale.

#include "appdata/GTRowDataManager.h"
#include "appdata/GTTaskData.h"
#include "appdata/GTTimeScale.h"
#include "appdata/QNFilter.h"
#include "framework/QNInplaceEditBaseData.h"
#include "model/GTProject.h"

#include <cstdint>
#include <memory>
#include <string>


// The view attributes of a project: its time scale (one per project, undone through its own
// snapshots).
class CGTProjectAttrib : public CQNStateUndoObject {
public:
    // Registers with the kernel's undo manager, which owns the attributes from then on. The
    // time scale is observed: the undo manager owns it as well.
    CGTProjectAttrib(CQNKernel& kernel, CGTTimeScale& timeScale);

    CGTTimeScale& GetTimeScale() const { return m_timeScale; }

    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override
    {
        return std::make_unique<CQNStateRecordT<CGTRowFields>>();
    }

private:
    CGTTimeScale& m_timeScale; // not owned
};

class CGTProjectData : public CQNStateUndoObject, public CQNInplaceEditBaseData, public CQNFilterUserData {
public:
    // Registers with the kernel's undo manager, which owns the row from then on.
    CGTProjectData(CQNKernel& kernel, IGTProject& project, CGTProjectAttrib& attributes);

    IGTProject& GetProject() const { return m_project; }
    CGTProjectAttrib& GetAttrib() const { return m_attributes; }
    std::int32_t GetObjectID() const;

    std::u16string GetName() const;
    void SetName(const std::u16string& name);
    double GetStart() const;
    void SetStart(double date);
    std::u16string GetCompany() const;
    void SetCompany(const std::u16string& company);
    std::u16string GetAuthor() const;
    void SetAuthor(const std::u16string& author);

    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override
    {
        return std::make_unique<CQNStateRecordT<CGTRowFields>>();
    }

private:
    CGTProjectAttrib& m_attributes; // not owned
    IGTProject& m_project;          // not owned
};

class CGTProjectDataManager final : public CGTRowDataManagerT<IGTProject, CGTProjectData> {
public:
    static constexpr std::uint32_t kItemID = 300;

    // Needs an open update of the kernel (the document's content creation).
    explicit CGTProjectDataManager(CQNKernel& kernel);

    CGTProjectData* GetProjectData(const IGTProject* project) const { return Find(project); }
    // Only for a project that has a row.
    CGTProjectAttrib* GetProjectAttrib(const IGTProject* project) const;
    // Files a new row over the attributes unless the project has one; answers whether it
    // did. Attributes it does not use are marked deleted with their time scale.
    bool AddRow(IGTProject* project, CGTProjectAttrib& attributes);
    // A row with fresh attributes, unless the project has one. Their time scale is the one an
    // old file kept for the project in item 90 while that item still holds it, else a new
    // one with default settings.
    bool AddRow(IGTProject* project);

    // Loading drops every row and adds one per listed project with the time scale stored for
    // it; a damaged time scale refuses the file.
    void Serialize(CQNArch& archive) override;
    // After loading, every live project the file left out gets its row (files of version 10
    // can; older files have no item 300 and leave them all out). This runs before item 90
    // drops the time scales of old files, so these rows take them over.
    void AfterSerialize(CQNArch& archive) override;
    std::uint32_t GetItemID() const override { return kItemID; }

protected:
    void OnObjectAdded(Event& event) override;
    void OnObjectDeleted(Event& event) override;

private:
    // Tracked by the kernel's undo manager, which owns it.
    CGTTimeScale& NewTimeScale(const IGTProject& project);
};

// Makes the project data manager of a document's kernel (its undo manager owns it) and
// registers it as item 300.
CGTProjectDataManager& RegisterProjectRows(CQNKernel& kernel, CQNSerializationManager& items);
