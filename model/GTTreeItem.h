#pragma once
// Nodes of a project's task tree. An item has a parent, ordered children, the task it
// carries and a row number (1, 2, 3 ... depth first; the root 0). Items of an inserted
// subproject are linked copies: they carry their master's task and name it as master; the
// master lists its copies. Every structural change goes through the tree-item manager
// (model/GTTreeItemManager.h), inside a kernel update.
//
// Finding an item's index among its siblings uses the row numbers: siblings' rows ascend in
// list order, so a binary search finds it (a linear search stands in where rows are stale
// within an update).
//
// The row number is derived from the tree's shape, so it stays out of the snapshot record: a
// row inserted near the top files one record for its parent, not one per row below. Undo and
// redo note the rows they may have shifted with the tree-item manager, which renumbers them
// when a row is next read.

#include "kernel/QNCowList.h"
#include "kernel/QNKernelObject.h"
#include "kernel/QNObjectPtr.h"
#include "model/GTClassID.h"
#include "model/GTTreeItemObject.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class CGTTreeItemManager;
class CGTProject;
class IGTTask;
class IGTProject;
class IGTTreeItemManager;

using CGTTreeItemRef = CQNObjectPtrT<class CGTTreeItem>;

struct CGTTreeItemFields {
    CQNObjectPtrT<CGTTreeItemObject> object;
    CGTTreeItemRef parent;
    CQNCowList<CGTTreeItemRef> children;
    CQNCowList<CGTTreeItemRef> linked;
    CGTTreeItemRef master;

    bool operator==(const CGTTreeItemFields& o) const
    {
        return object.GetID() == o.object.GetID() && parent.GetID() == o.parent.GetID() && children == o.children
               && linked == o.linked && master.GetID() == o.master.GetID();
    }
};
using CGTTreeItemProp = CQNStateRecordT<CGTTreeItemFields>;

class IGTTreeItem : public virtual IQNKernelObject {
public:
    virtual bool GetObjectFlag() const = 0;
    virtual bool IsProjectRoot() const = 0;
    virtual IGTTask* GetTask() const = 0;
    virtual IGTProject* GetProject() const = 0;
    virtual std::int32_t GetIndex() const = 0;
    // The root -1, its children 0.
    virtual std::int32_t GetLevel() const = 0;
    virtual std::int32_t GetTreePos() const = 0;
    // Outdent and indent (the owning manager's OutdentItem and IndentItem).
    virtual void ShiftLeft() = 0;
    virtual void ShiftRight() = 0;
    virtual void MoveUp() = 0;
    virtual void MoveDown() = 0;
    // Null answers true; the item itself false.
    virtual bool IsDescendantOf(const IGTTreeItem* item) const = 0;
    // Moves the item under a new parent of the same project (null does nothing).
    virtual void ChangeParent(IGTTreeItem* newParent, std::int32_t position) = 0;
    virtual IGTTreeItem* GetParent() const = 0;
    virtual std::int32_t GetChildCount() const = 0;
    virtual IGTTreeItem* GetChild(std::int32_t i) const = 0;
    virtual std::int32_t GetLinkedCount() const = 0;
    virtual IGTTreeItem* GetLinked(std::int32_t i) const = 0;
    virtual IGTTreeItemManager* GetTreeItemManager() const = 0;
};

class CGTTreeItem : public IGTTreeItem, public CQNKernelObject {
public:
    explicit CGTTreeItem(CQNKernelContext& context) : CQNKernelObject(context) {}

    nb_ClassID GetClassID() const override { return kGTClassTreeItem; }
    bool IsKindOf(nb_ClassID id) const override { return id == kGTClassTreeItem; }
    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override
    {
        return std::make_unique<CGTTreeItemProp>();
    }
    void Serialize(CQNArch& archive) override;

    // IGTTreeItem
    bool GetObjectFlag() const override;
    bool IsProjectRoot() const override;
    IGTTask* GetTask() const override;
    IGTProject* GetProject() const override;
    std::int32_t GetIndex() const override;
    std::int32_t GetLevel() const override;
    // -1 for a deleted item and for one not numbered yet (made in the event dispatch still
    // running).
    std::int32_t GetTreePos() const override
    {
        if (s_rowsUnsettled) [[unlikely]]
            SettleRows();
        return ReadState() ? CurrentRow() : -1;
    }
    void ShiftLeft() override;
    void ShiftRight() override;
    void MoveUp() override;
    void MoveDown() override;
    bool IsDescendantOf(const IGTTreeItem* item) const override;
    void ChangeParent(IGTTreeItem* newParent, std::int32_t position) override;
    IGTTreeItem* GetParent() const override { return GetParentItem(); }
    std::int32_t GetChildCount() const override { return static_cast<std::int32_t>(Fields().children.size()); }
    IGTTreeItem* GetChild(std::int32_t i) const override { return GetChildItem(i); }
    std::int32_t GetLinkedCount() const override { return static_cast<std::int32_t>(Fields().linked.size()); }
    IGTTreeItem* GetLinked(std::int32_t i) const override { return GetLinkedItem(i); }
    IGTTreeItemManager* GetTreeItemManager() const override;

    CGTTreeItemManager* GetManager() const;
    void SetManager(CGTTreeItemManager* manager);
    CGTProject* GetOwnerProject() const;
    bool IsRoot() const { return !GetParentItem(); }
    bool IsMaster() const { return !Fields().master; }
    CGTTreeItem* GetMaster() const { return Fields().master.Get(); }
    CGTTreeItem* GetMasterOrSelf() { return IsMaster() ? this : GetMaster(); }
    CGTTreeItemObject* GetObject() const { return Fields().object.Get(); }
    void SetObject(CGTTreeItemObject* object);
    void SetObjectOnAllCopies(CGTTreeItemObject* object);
    void SetTreePos(std::int32_t pos);
    CGTTreeItem* GetParentItem() const;
    CGTTreeItem* GetChildItem(std::int32_t i) const;
    CGTTreeItem* GetLinkedItem(std::int32_t i) const;
    // The index of a child, or -1.
    std::int32_t IndexOfChild(const CGTTreeItem* child) const;
    // Shows the root of another project's tree under this item (its master when this is a
    // linked copy) as linked copies. Null when refused: no root, a root with a parent, or a
    // root that is itself a linked copy.
    CGTTreeItem* InsertSubtreeLink(std::int32_t position, CGTTreeItem* root);

    // List edits only (the manager keeps the rest consistent).
    void InsertChildRef(std::int32_t position, CGTTreeItem* child);
    void RemoveChildRef(const CGTTreeItem* child);
    // Drops the first entry of the list, whatever it names.
    void DropFirstChildRef();
    void SwapChildren(std::int32_t a, std::int32_t b);
    void SetParentRef(CGTTreeItem* parent);
    void AddLinkedCopy(CGTTreeItem* copy);
    void RemoveLinkedCopy(CGTTreeItem* copy);
    void SetMaster(CGTTreeItem* master);

    const CGTTreeItemFields& Fields() const;

    // Counts the times any item's list of children became empty or stopped being empty
    // (edits, loads, deletes, undo and redo), in every kernel: while it stands, and no update
    // was cancelled, whether an item has children stands too. A task keeps its kind by it
    // (model/GTTask.h).
    static std::uint64_t GetShapeStamp() { return s_shapeStamp.load(std::memory_order_relaxed); }

    void MarkDeleted() override;
    void OnBeforeStateRestored() override;
    void OnStateRestored(std::int32_t kind) override;
    // After an undo or redo that listed the item: it was there before and after with the same
    // parent, object and master and no linked copies (only its children changed, each of which
    // is listed for its own move), so the dependency graph keeps every edge it gave.
    bool KeptItsPlace() const { return m_keptPlace; }

    // Set while an undo or redo left rows to renumber (per thread, as the kernels run).
    static inline thread_local bool s_rowsUnsettled = false;
    // Row stamps (per thread as well): a renumbering takes the next one for the rows it
    // writes, and the last one that left a shift in its tree's log (CGTTreeItemManager) is
    // kept: a row stamped before it may lie below that shift.
    static inline thread_local std::uint32_t s_rowSerial = 0;
    static inline thread_local std::uint32_t s_lastRowShift = 0;

private:
    static void SettleRows();
    // The number with the shifts logged since it was written, without settling an undo's rows.
    std::int32_t CurrentRow() const
    {
        if (m_rowStamp < s_lastRowShift) [[unlikely]]
            CatchUpRow();
        return m_treePos;
    }
    void CatchUpRow() const;
    // Tells the tree this item's children change, and the child's place (null for none).
    void NoteTouched(const CGTTreeItem* child) const;
    // The list's entry at index, when there is one; a list left empty changes the shape.
    void EraseChildAt(std::size_t index);
    bool m_keptPlace = false;
    static void NoteShapeChanged() { s_shapeStamp.fetch_add(1, std::memory_order_relaxed); }
    static inline std::atomic<std::uint64_t> s_shapeStamp{1};

    CQNObjectPtr m_manager; // the owning tree-item manager
    // Written by the renumbering, and by a read that applies the shifts logged since.
    mutable std::int32_t m_treePos = -1;
    mutable std::uint32_t m_rowStamp = 0;
};
