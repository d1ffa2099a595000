#pragma once
// The common base of tasks and projects: the objects a tree item can carry. It holds one
// reference outside the snapshot: for a task the tree item that carries it (its master item,
// never a linked copy), for a project its tree-item manager.
//
// MakeDefaultName gives new tasks, projects and resources their names: the text property
// followed by its counter property (272/273 tasks, 274/275 projects, 276/277 resources).

#include "kernel/QNKernelObject.h"
#include "kernel/QNObjectPtr.h"
#include "model/GTClassID.h"

#include <string>

class CGTTreeItem;
class IGTTask;
class IGTProject;

class CGTTreeItemObjectProp : public CQNStateUndoObjectData {
public:
    bool IsEqual(const CQNStateUndoObjectData&) const override { return true; }
    void CopyFrom(const CQNStateUndoObjectData&) override {}
};

class CGTTreeItemObject : public CQNKernelObject {
public:
    explicit CGTTreeItemObject(CQNKernelContext& context) : CQNKernelObject(context) {}

    bool IsKindOf(nb_ClassID id) const override { return id == kGTClassTreeItemObject; }

    virtual bool GetObjectFlag() const { return true; }
    virtual bool IsProjectSummary() const = 0;
    virtual IGTTask* GetTaskInterface() = 0;
    virtual IGTProject* GetProjectInterface() = 0;
    // For a task the item carrying it, for a project the root of its tree.
    virtual CGTTreeItem* GetTreeItemObject() const = 0;
    // The linked copies of that item; i in 0 .. GetLinkedCount() - 1.
    CGTTreeItem* GetLinkedItem(int i) const;
    int GetLinkedCount() const;

    // Asks the memory for the item carrying the object (a pass over thousands of tasks that
    // reads each one's item asks some steps ahead).
    void PrefetchItem() const { __builtin_prefetch(m_reference.GetObject()); }

    // The name from the text property and its counter; the counter then holds the next
    // number (an unset counter counts as 1). Without the text property the name is empty
    // and the counter stays as it is.
    static std::u16string MakeDefaultName(CQNKernel* kernel, std::int32_t textId, std::int32_t counterId);

protected:
    CQNObjectPtr m_reference;
};
