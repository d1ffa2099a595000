#pragma once
// Projects: each owns one task tree (its tree-item manager) whose root item carries the
// project's summary task; the project's name is that task's name. Besides the tree a project
// keeps its start and finish, an author and a company. Setters forward to the project
// manager (model/GTProjectManager.h).

#include "model/GTTreeItemObject.h"

#include <string>

class CGTTreeItemManager;
class CGTProjectManager;
class CGTTask;
class IGTTreeItemManager;

struct CGTProjectFields {
    std::u16string name; // the name last set through the project
    std::u16string author;
    std::u16string company;
    double start = 0.0;
    double finish = 0.0;
    bool operator==(const CGTProjectFields&) const = default;
};

class CGTProjectProp : public CGTTreeItemObjectProp, public CGTProjectFields {
public:
    bool IsEqual(const CQNStateUndoObjectData& other) const override
    {
        return static_cast<const CGTProjectFields&>(*this) == static_cast<const CGTProjectProp&>(other);
    }
    void CopyFrom(const CQNStateUndoObjectData& other) override
    {
        static_cast<CGTProjectFields&>(*this) = static_cast<const CGTProjectProp&>(other);
    }
};

class IGTProject : public virtual IQNKernelObject {
public:
    virtual IGTTreeItemManager* GetTreeItemManager() const = 0;
    virtual void SetStart(double start) = 0;
    virtual double GetStart() const = 0;
    virtual void SetFinish(double finish) = 0;
    virtual double GetFinish() const = 0;
    virtual void SetName(std::u16string_view name) = 0;
    virtual std::u16string GetName() const = 0;
    virtual void SetAuthor(std::u16string_view author) = 0;
    virtual std::u16string GetAuthor() const = 0;
    virtual void SetCompany(std::u16string_view company) = 0;
    virtual std::u16string GetCompany() const = 0;
    virtual IGTTask* GetSummaryTask() const = 0;
    virtual std::int32_t GetIndex() const = 0;
};

class CGTProject : public IGTProject, public CGTTreeItemObject {
public:
    explicit CGTProject(CQNKernelContext& context) : CGTTreeItemObject(context) {}

    nb_ClassID GetClassID() const override { return kGTClassProject; }
    bool IsKindOf(nb_ClassID id) const override { return id == kGTClassProject || id == kGTClassTreeItemObject; }
    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override
    {
        return std::make_unique<CGTProjectProp>();
    }
    // Joins the project list; start and finish from property 278.
    void Init() override;
    void Serialize(CQNArch& archive) override;
    // Deletes the summary task with its tree, then marks the tree-item manager deleted.
    void OnDelete() override;

    bool IsProjectSummary() const override { return true; }
    IGTTask* GetTaskInterface() override { return GetSummaryTask(); }
    IGTProject* GetProjectInterface() override { return this; }
    CGTTreeItem* GetTreeItemObject() const override;

    IGTTreeItemManager* GetTreeItemManager() const override;
    void SetStart(double start) override;
    double GetStart() const override { return Fields().start; }
    void SetFinish(double finish) override;
    double GetFinish() const override { return Fields().finish; }
    void SetName(std::u16string_view name) override;
    std::u16string GetName() const override;
    void SetAuthor(std::u16string_view author) override;
    std::u16string GetAuthor() const override { return Fields().author; }
    void SetCompany(std::u16string_view company) override;
    std::u16string GetCompany() const override { return Fields().company; }
    IGTTask* GetSummaryTask() const override;
    std::int32_t GetIndex() const override;

    CGTTreeItemManager* GetTree() const;
    CGTTask* GetSummary() const;
    // Makes the tree, its root and the summary task (start, default name).
    void CreateContent();
    CGTProjectManager* GetProjectManager() const;
    const CGTProjectFields& Fields() const;
};
