#pragma once
// The project manager (class 0x1002): the ordered list of the workspace's projects, their
// creation and deletion and the edits of their own values. It makes the factories of
// projects, tree-item managers and tree items.

#include "kernel/QNCowList.h"
#include "kernel/QNKernelObject.h"
#include "kernel/QNObjectPtr.h"
#include "model/GTClassID.h"
#include "model/GTIterator.h"
#include "model/GTProject.h"

struct CGTProjectManagerFields {
    CQNCowList<CQNObjectPtrT<CGTProject>> projects;
    bool operator==(const CGTProjectManagerFields&) const = default;
};
using CGTProjectManagerProp = CQNStateRecordT<CGTProjectManagerFields>;

class IGTProjectManager : public virtual IQNKernelObject {
public:
    virtual IGTProject* AddProject() = 0;
    virtual void DeleteProject(IGTProject* project) = 0;
    virtual void DeleteProjectAt(std::int32_t position) = 0;
    virtual std::int32_t GetProjectCount() const = 0;
    virtual IteratorT<IGTProject> GetProjects() const = 0;
    virtual IteratorT<IGTProject> GetProjectsReverse() const = 0;
};

class CGTProjectManager;
struct CProjectAlgTraits {
    static std::size_t Count(const CGTProjectManager* manager);
    static CGTProject* Element(const CGTProjectManager* manager, std::size_t index);
};
class CProjectAlgFull : public CGTListAlgT<CGTProject, CGTProjectManager, CProjectAlgTraits> {
public:
    using CGTListAlgT::CGTListAlgT;
    std::unique_ptr<IteratorAlgorithmT<CGTProject>> Clone() const override
    {
        return std::make_unique<CProjectAlgFull>(*this);
    }
};

class CGTProjectManager : public IGTProjectManager, public CQNKernelManager {
public:
    explicit CGTProjectManager(CQNKernelContext& context) : CQNKernelManager(context) {}

    nb_ClassID GetClassID() const override { return kGTClassProjectManager; }
    bool IsKindOf(nb_ClassID id) const override { return id == kGTClassProjectManager; }
    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override
    {
        return std::make_unique<CGTProjectManagerProp>();
    }
    void GetObjectClasses(FactoryMap& classes) override;
    // Writes nothing; very old files carry a list of ids, skipped.
    void Serialize(CQNArch& archive) override;
    // Checks the shape of every loaded tree and renumbers it; a tree that loops or whose
    // parents and children disagree fails the load.
    void OnBeginLoad() override;
    void OnEndLoad() override;
    void CollectRelatedObjects(std::vector<std::int32_t>& ids) override;
    // Announces pasted projects, and the items of pasted project trees (items pasted without
    // their tree are placed and announced by the target's tree, model/GTTreeItemManagerMove.cpp).
    void OnObjectsPasted(const std::vector<std::int32_t>& newIds,
                         const std::map<std::uint32_t, std::uint32_t>& params) override;

    IGTProject* AddProject() override { return CreateProject(); }
    void DeleteProject(IGTProject* project) override;
    void DeleteProjectAt(std::int32_t position) override;
    std::int32_t GetProjectCount() const override;
    IteratorT<IGTProject> GetProjects() const override;
    IteratorT<IGTProject> GetProjectsReverse() const override;

    CGTProject* CreateProject();
    CGTProject* GetProjectAt(std::size_t index) const;
    void AddProjectToList(CGTProject* project);
    // -1 for null; the list's count when the project is not in it.
    std::int32_t GetProjectIndex(const CGTProject* project) const;

    void SetProjectStart(CGTProject* project, double start);
    void SetProjectFinish(CGTProject* project, double finish);
    void SetProjectAuthor(CGTProject* project, std::u16string_view author);
    void SetProjectCompany(CGTProject* project, std::u16string_view company);
    void SetProjectName(CGTProject* project, std::u16string_view name);

    // A tree read by a load notes itself here for the check at the end of the load.
    void NoteLoadedTree(CGTTreeItemManager* tree, CQNArch& archive);

private:
    std::vector<CQNObjectPtr> m_loadedTrees;
    CQNArch* m_loadArchive = nullptr;
};
