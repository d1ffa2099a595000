#pragma once
// A project's task tree (class 0x1009, one object per project): the root item and every
// structural change of the tree: inserting and deleting items, moving them among their
// siblings, changing their parent, renumbering the rows.
//
// Row numbers: structural changes note the first row they may shift; once per update (at the
// end of the event dispatch) the rows from there on are renumbered, and when a numbered row
// changed one CGTEventTreeItemChangeTreePos names the first such item (every row after it may
// have moved; a row numbered for the first time is news already). The walk ends where the
// rows after it all moved by one distance (past every item the update touched): that shift
// goes into a short log instead, applied to a row when it is next read. So appending costs a
// constant and inserting at the top the rows it changed, however long the plan. Numbers are
// not in the items' snapshot records: undo and redo note the rows they may have shifted,
// renumbered without events when a row is next read (CGTTreeItem::GetTreePos).
//
// Refusals are silent: nothing changes and nothing is posted. An item is never placed under
// itself or one of its descendants.

#include "kernel/QNKernelObject.h"
#include "kernel/QNObjectPtr.h"
#include "model/GTClassID.h"
#include "model/GTIterator.h"
#include "model/GTTreeItem.h"

#include <climits>
#include <map>
#include <set>
#include <utility>
#include <vector>

class CGTTask;
class IGTProject;

struct CGTTreeItemManagerFields {
    CGTTreeItemRef root;
    bool operator==(const CGTTreeItemManagerFields& o) const { return root.GetID() == o.root.GetID(); }
};
using CGTTreeItemManagerProp = CQNStateRecordT<CGTTreeItemManagerFields>;

class IGTTreeItemManager : public virtual IQNKernelObject {
public:
    virtual IGTTreeItem* GetRootItem() const = 0;
    virtual IGTProject* GetProject() const = 0;
    // Depth first from the start item (null = the root), which is itself not returned.
    virtual IteratorT<IGTTreeItem> GetItems(IGTTreeItem* start, bool includeSubprojects) const = 0;
    // Always empty.
    virtual IteratorT<IGTTreeItem> GetItemsReverse(IGTTreeItem* start, bool includeSubprojects) const = 0;
    // As GetItems, passing over the first item when its task is a phase.
    virtual IteratorT<IGTTreeItem> GetTaskItems(IGTTreeItem* start, bool includeSubprojects) const = 0;
    virtual IteratorT<IGTTreeItem> GetTaskItemsReverse(IGTTreeItem* start, bool includeSubprojects) const = 0;
};

// The depth-first walk over a tree (class-typed face). It keeps the indexes of the items it
// descended through, so climbing back costs nothing.
class CTreeItemAlgorithm : public IteratorAlgorithmT<CGTTreeItem> {
public:
    CTreeItemAlgorithm(const CGTTreeItemManager* manager, EGTIterDirection direction, CGTTreeItem* start,
                       bool includeSubprojects);
    std::unique_ptr<IteratorAlgorithmT<CGTTreeItem>> Clone() const override
    {
        return std::make_unique<CTreeItemAlgorithm>(*this);
    }
    void Next() override { Step(1); }
    void Prev() override { Step(-1); }
    bool IsEnd() const override { return !m_parent || m_index < 0; }
    CGTTreeItem* Get() const override;
    bool IsEqual(const IteratorAlgorithmT<CGTTreeItem>& other) const override;
    void Step(std::int32_t k);

protected:
    const CGTTreeItemManager* m_manager;
    CGTTreeItem* m_start;
    CGTTreeItem* m_parent = nullptr;
    std::int32_t m_index = -1;
    std::int32_t m_direction;
    bool m_includeSubprojects;
    std::vector<std::int32_t> m_path; // index of each ancestor below the start item
};

class CTreeItemAlgorithmTaskOnly : public CTreeItemAlgorithm {
public:
    CTreeItemAlgorithmTaskOnly(const CGTTreeItemManager* manager, EGTIterDirection direction, CGTTreeItem* start,
                               bool includeSubprojects);
    std::unique_ptr<IteratorAlgorithmT<CGTTreeItem>> Clone() const override
    {
        return std::make_unique<CTreeItemAlgorithmTaskOnly>(*this);
    }
};

class CGTTreeItemManager : public IGTTreeItemManager, public CQNKernelManager, public CQNEventListener {
public:
    explicit CGTTreeItemManager(CQNKernelContext& context) : CQNKernelManager(context) {}
    ~CGTTreeItemManager() override;

    nb_ClassID GetClassID() const override { return kGTClassTreeItemManager; }
    bool IsKindOf(nb_ClassID id) const override { return id == kGTClassTreeItemManager; }
    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override
    {
        return std::make_unique<CGTTreeItemManagerProp>();
    }
    // Listens to the kernel event manager.
    void Init() override;
    void Serialize(CQNArch& archive) override;

    int OnBeginDispatch() override;
    int OnEndDispatch() override;
    // A tree back from deletion is numbered again whole.
    void OnStateRestored(std::int32_t kind) override;

    // IGTTreeItemManager
    IGTTreeItem* GetRootItem() const override { return GetRoot(); }
    IGTProject* GetProject() const override;
    IteratorT<IGTTreeItem> GetItems(IGTTreeItem* start, bool includeSubprojects) const override;
    IteratorT<IGTTreeItem> GetItemsReverse(IGTTreeItem* start, bool includeSubprojects) const override;
    IteratorT<IGTTreeItem> GetTaskItems(IGTTreeItem* start, bool includeSubprojects) const override;
    IteratorT<IGTTreeItem> GetTaskItemsReverse(IGTTreeItem* start, bool includeSubprojects) const override;

    CGTTreeItem* GetRoot() const;
    CGTProject* GetOwnerProject() const;
    void SetProject(CGTProject* project);
    // Makes the root item (row 0) and posts its add event.
    CGTTreeItem* CreateRoot();

    // Places an item under a new parent at a position (-1 appends). Refused for the same
    // place, for the item itself or one of its descendants as parent. A null parent only
    // takes the item out of its parent's list (deletion does this).
    void SetItemParent(CGTTreeItem* item, CGTTreeItem* parent, std::int32_t position);
    // A new item under parent at the clamped position; with a master it becomes its copy.
    CGTTreeItem* AddChildItem(CGTTreeItem* parent, std::int32_t position, CGTTreeItem* master);
    // A new child (and one under every linked copy of the parent).
    CGTTreeItem* InsertChild(CGTTreeItem* parent, std::int32_t position);
    void RemoveChild(CGTTreeItem* parent, std::int32_t index);
    void RemoveChildOfMaster(CGTTreeItem* item, std::int32_t index);
    // Deletes the item with its subtree and its linked copies; children first.
    void DeleteItem(CGTTreeItem* item);
    void DeleteItemTree(CGTTreeItem* item);
    void MoveUpInTree(CGTTreeItem* item);
    void MoveDownInTree(CGTTreeItem* item);
    void MoveItemUp(CGTTreeItem* parent, std::int32_t index);
    void MoveItemDown(CGTTreeItem* parent, std::int32_t index);

    // Re-parenting (model/GTTreeItemManagerMove.cpp). Each opens one update around its work;
    // the subproject insertion and the paste run inside their caller's. Changes asked of a
    // linked copy are made on its master and repeated in every copy; items move only within
    // one project, never under themselves or their descendants.
    //
    // The root of another project's tree under parent (its master when parent is a copy) as
    // linked copies, and the same under every linked copy of parent. Answers the copy made
    // last; null when refused (no parent, no root, a root that is a linked copy).
    CGTTreeItem* InsertLinkedSubtree(CGTTreeItem* parent, std::int32_t position, CGTTreeItem* root);
    // Fills destination with linked copies of source's subtree, depth first.
    void CopyChildrenLinked(CGTTreeItem* destination, CGTTreeItem* source);
    // The item (or, for an inserted subproject, its new copy), or null when refused.
    CGTTreeItem* MoveItemTo(CGTTreeItem* item, CGTTreeItem* newParent, std::int32_t position);
    // The item becomes the next sibling of its parent and adopts the siblings that followed it.
    void OutdentItem(CGTTreeItem* item);
    // The item becomes the last child of its previous sibling.
    void IndentItem(CGTTreeItem* item);
    // The first linked copy of the item whose tree belongs to the project, or null.
    CGTTreeItem* FindLinkedCopyInProject(CGTTreeItem* item, const CGTProject* project) const;
    // Places pasted items under the item named by parameter 0 (replaced by its master) at the
    // position of parameter 1 (-1 or none appends), keeping pasted children under their
    // pasted parents, and mirrors them under the target's linked copies. Called by the task
    // manager's paste; refuses the paste (RefuseLoad) when the pasted items do not form trees.
    void OnObjectsPasted(const std::vector<std::int32_t>& newIds,
                         const std::map<std::uint32_t, std::uint32_t>& params) override;
    // Renumbers the rows from the first one a change since the last renumbering may have
    // shifted; with post, one event names the first item whose number changed.
    void RenumberItems(bool post);
    // Renumbers every row (after a load).
    void RenumberAll();

    // Notes that rows from the given one on may have shifted.
    void NoteRowsShiftFrom(std::int32_t row);
    // Right before an item's list of children or its parent changes (its row still the one
    // last numbered): the renumbering at the end of the update may stop past it.
    void NoteTouched(const CGTTreeItem* item);
    // An undo or redo put back the item at the given row (its number before the restore; not
    // known for an item it made again): rows from there on are renumbered when one is next
    // read, up to the first row past every item put back and outside their subtrees (an item
    // made again lies under its parent, put back with it).
    void NoteRestoredRow(const CGTTreeItem* item, std::int32_t row, bool known);
    // Renumbers the trees undo or redo left noted, posting nothing.
    static void SettleRestoredRows();
    // The row from which an item placed at position under parent shifts the rows.
    std::int32_t RowOfPlace(CGTTreeItem* parent, std::int32_t position) const;

    // The row a number written at the stamp stands at now, after the shifts logged since.
    std::int32_t ShiftedRow(std::int32_t row, std::uint32_t stamp) const;

    // Whether the tree read by a load has one shape: every child names its parent, parents
    // list their children once, no item is reachable twice and no parent chain loops.
    bool HasConsistentShape() const;

private:
    // With post, one event for the first item whose number changed. Given the items moved or
    // put back (sorted) and the last of their rows before, the walk ends at an item past that
    // row whose number stands and which lies under none of them: every item after it keeps
    // its place.
    void Renumber(std::int32_t fromRow, bool post, const std::vector<const CGTTreeItem*>* moved = nullptr,
                  std::int32_t movedTo = INT_MAX);

    CQNObjectPtr m_project;
    bool m_renumberNeeded = false;
    bool m_restoreUnsettled = false; // listed for SettleRestoredRows
    std::int32_t m_restoreFrom = INT_MAX;
    // The items whose place or children changed since the rows were last numbered, and the
    // last of their rows then (INT_MAX when one is not known, or too many to search per row).
    struct SMovedItems {
        std::int32_t to = -1;
        std::vector<const CGTTreeItem*> items;
        void Note(const CGTTreeItem* item, std::int32_t row, bool known);
        // The items sorted with their last row; empty again.
        std::pair<std::vector<const CGTTreeItem*>, std::int32_t> Take();
    };
    SMovedItems m_restored; // by undo and redo
    SMovedItems m_touched;  // by the update still open
    std::int32_t m_renumberFrom = INT_MAX;
    // Rows numbered `from` and more when the stamp was taken moved by delta, for every item
    // stamped before it; in stamp order. Full, the next renumbering walks the whole tree and
    // empties it, which bounds what a read applies.
    struct SRowShift {
        std::uint32_t stamp = 0;
        std::int32_t from = 0;
        std::int32_t delta = 0;
    };
    static constexpr std::size_t kMaxRowShifts = 16;
    std::vector<SRowShift> m_rowShifts;
};
