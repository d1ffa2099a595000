#pragma once
// Project rows: one CGTProjectData per project, which the project list's grid rows, its cell
// editors and the project filters work on, and one CGTProjectAttrib per row with the
// project's view attributes. Rows keep no copy of a project value.
//
// CGTProjectDataManager makes the row and its attributes on the project-added event, marks
// the row deleted on the project-deleted event, and stores the rows as item 300: a 32-bit
// count, then per row in id order the 32-bit object id of its project followed by the
// project's view attributes.

#include "appdata/GTRowDataManager.h"
#include "appdata/GTTaskData.h"
#include "appdata/QNFilter.h"
#include "framework/QNInplaceEditBaseData.h"
#include "model/GTProject.h"

#include <cstdint>
#include <memory>
#include <string>


// The view attributes of a project. The project's time scale belongs here (one per project,
// undone through its own snapshots); until it is wired in, the attributes carry nothing.
class CGTProjectAttrib : public CQNStateUndoObject {
public:
    // Registers with the kernel's undo manager, which owns the attributes from then on.
    explicit CGTProjectAttrib(CQNKernel& kernel);

    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override
    {
        return std::make_unique<CQNStateRecordT<CGTRowFields>>();
    }

    // TIME SCALE: the project's CGTTimeScale pointer goes here (observed; the undo manager
    // owns the time scale), made with default settings beside each new CGTProjectAttrib.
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
    // did. Attributes it does not use are marked deleted.
    bool AddRow(IGTProject* project, CGTProjectAttrib& attributes);
    // A row with fresh default attributes, unless the project has one.
    bool AddRow(IGTProject* project);

    // Loading drops every row, adds one per listed project, then one with default attributes
    // for every live project the file left out (files of version 10 can).
    void Serialize(CQNArch& archive) override;
    std::uint32_t GetItemID() const override { return kItemID; }

protected:
    void OnObjectAdded(Event& event) override;
    void OnObjectDeleted(Event& event) override;
};

// Makes the project data manager of a document's kernel (its undo manager owns it) and
// registers it as item 300.
CGTProjectDataManager& RegisterProjectRows(CQNKernel& kernel, CQNSerializationManager& items);
