#pragma once
// The grid every owner uses: the grid view with a tree of nodes on top. It keeps the root
// node and turns the tree into the full row list (header row first, then depth first, each
// node's row before its children's). It is a manager of the grid kernel: registering it
// creates the header row and the root and reports the classes of rows, cells, columns and
// nodes to the kernel's object table.
//
// Sorting, filtering, the layout and the tree column's painting come with the view; this
// class gives the tree operations, the stored fields and the end of a load.

#include "controls/grid/QNGridControlCustom.h"
#include "controls/grid/QNGridControlNode.h"
#include "controls/grid/QNGridNotificationMessage.h"
#include "controls/grid/QNRowsComparator.h"

struct CQNGridControlFields {
    std::int32_t treeColumn = 0;
    bool operator==(const CQNGridControlFields&) const = default;
};
using CQNGridControlProp = TQNPropT<CQNGridControlCustomProp, CQNGridControlFields>;

class CQNGridControl : public CQNGridControlCustom {
public:
    QN_RTTI_CLASS(CQNGridControl)
    using Prop = CQNGridControlProp;
    using CQNGridControlCustom::CQNGridControlCustom;

    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override { return std::make_unique<Prop>(); }

    void RegisterClasses(FactoryMap& classes) override;
    // Creates the header row and the root, then rebuilds the rows.
    void InitManager() override;
    // Drops what a failed load or paste left waiting (CQNGridControlContext::PendRow).
    void OnBeforeLoad() override;
    // Header upgrade, tree repair, style ids, Reattach, then a forced rebuild; nothing after a
    // paste that brought styles only.
    void OnLoadEnded() override;
    void AfterPaste(const std::vector<std::int32_t>& pastedIds) override;

    CQNGridControlRoot* GetRoot() const { return m_root.Get(); }

    // A new node with its row (and one cell per column) under parent at index (appended
    // when the index is out of range). Null for a null parent.
    CQNGridControlNode* InsertNode(CQNGridControlNode* parent, int index);
    void RemoveNode(CQNGridControlNode* parent, int index);
    // Refused for a null node or parent, when nothing would change, when index exceeds the
    // new parent's child count, and when the new parent lies in the node's own subtree.
    void MoveNode(CQNGridControlNode* node, CQNGridControlNode* parent, int index);
    void SetNodeExpanded(CQNGridControlNode* node, bool expanded);
    // The node holding the row; the root for the header row; null for null.
    CQNGridControlNode* GetNodeOfRow(CQNGridControlRow* row) const;

    void SetTreeColumn(int column);
    int GetTreeColumn() const;
    void ShowTree(bool shown);
    bool IsTreeFlagShown() const { return m_treeShown; }

    // The full row list when nodes were inserted or removed (or forced), then the layout
    // when the rows-layout flag is set (or forced); every layout rebuild ends with RowsRebuilt
    // (object: the first layout row that changed). Changes noted by NoteTreeChanged alone, in
    // the tree's own order, are spliced into both lists where they happened.
    void RebuildRows(bool force) override;
    // The node's children, its expansion or its place changed (a tree operation, or undo and
    // redo putting its record back): the next rebuild lays out its children again.
    void NoteTreeChanged(CQNGridControlNode* node);
    // The rows as a forced rebuild leaves them, walked again only where the tree changed: a
    // sort or filter in force orders them again (the data it reads changes without a flag).
    void RebuildRowsIfChanged() { RebuildRows(IsSortActive() || IsFilterActive()); }

    // ---- sorting and filtering through the owner's comparator (not owned) ----
    void SetRowsComparator(CQNRowsComparator* comparator) { m_comparator = comparator; }
    CQNRowsComparator* GetRowsComparator() const { return m_comparator; }
    void SetRowsFiltered() { m_rowsFiltered = true; }
    bool IsSortActive() const;
    bool IsFilterActive() const;
    // The tree flag, and neither a filter nor a sort active.
    bool IsTreeShown() const;
    // The node of the row at a layout index (layout) or a full-list index above 0.
    CQNGridControlNode* GetNodeAt(int index, bool layout) const;

    void OnSelectionChanged() override;
    void OnSelectionRepainted() override;
    void OnFocusCellChanged() override;
    std::intptr_t NotifyOwner(int code, std::intptr_t object, std::intptr_t value) override
    {
        return Notify(static_cast<GridNotifyCode>(code), object, value);
    }
    bool GetCellTextRect(int visibleRow, int position, CQNRect& rect) override;
    void DrawCellImages(ITMGraphics& graphics, CQNGridControlCell* cell, CQNRect& rect) override;
    // True and the node toggled when the point hits an expand button of the tree column.
    bool ToggleNodeAt(double x, double y, double left) override;
    // Sort state cycles 0 -> 1 -> 2 -> 0 on the same column; another column starts at 0.
    void SortByColumn(int column) override;

    void Serialize(CQNArch& archive) override;
    void ResolveRefs() override;
    void CollectRefs(std::vector<CQNGridControlObject*>& refs) const override;
    bool OnNotify(CQNBroadcaster* sender, CQNNotification* notification) override;
    // The grid's own settings put back (the default row height among them).
    void OnStateRestored(std::int32_t kind) override;

    // Sends a grid notification to the listeners; answers the value as the owner left it.
    std::intptr_t Notify(GridNotifyCode code, std::intptr_t object = 0, std::intptr_t value = 0);

    struct CTreeLoadGuard {
        CLoadGuard header;
        CQNObjectRefT<CQNGridControlRoot> root;
        bool treeShown = true;
        bool rootExpanded = true;
    };
    CTreeLoadGuard SaveTreeGuard() const;
    void RestoreTreeGuard(const CTreeLoadGuard& guard);

private:
    // Loaded trees may repeat nodes or close loops: each node is kept under the first parent
    // that reaches it from the root, and its parent field is made to agree.
    void RepairTree();
    // Shared-style ids of rows and cells name stored ids; they become the styles' new ids
    // (0 or less stays; an id that names no loaded style becomes 0, the default style).
    void TranslateStyleIds();

    void RebuildFullList();
    // One walk of the tree in its order: the full list when fullList, the layout from *top on
    // when top is given.
    void WalkTree(bool fullList, double* top);
    // Depth first, without recursion, through the children [first, last) of parent and their
    // subtrees (hidden ones too when hiddenToo): visit(node, level, shown) in tree order.
    template <typename Visit>
    void WalkChildren(const CQNGridControlNode& parent, std::size_t first, std::size_t last, int level, bool shown,
                      bool hiddenToo, Visit&& visit);
    // The noted changes spliced into both lists; false when one does not apply (the lists
    // are then rebuilt whole).
    bool SpliceNotedChanges(int& firstChanged);
    // The node's children as the list holds them against its children now: the rows of the
    // children between the unchanged ones at either end are walked again (their nodes take
    // the walk's stamp) and replace theirs.
    bool SpliceChildren(CQNGridControlNode& node, int& firstChanged);
    // Full rows [from, to) become what fill gives (rows and their levels, walked after the old
    // rows were let go), the layout with them; false when fill refuses.
    template <typename Fill>
    bool ReplaceFullRows(std::size_t from, std::size_t to, int& firstChanged, Fill&& fill);
    // The row's place in the full list; the list's size when it is not listed.
    std::size_t PlaceInFullList(const CQNGridControlRow* row) const;
    // The first place from `from` on whose level is `level` or less (the end of a run of rows
    // below a row of that level).
    std::size_t RunEnd(std::size_t from, int level) const;
    bool RowComesBefore(CQNGridControlRow* a, CQNGridControlRow* b, int column, bool descending) const;

    CQNObjectRefT<CQNGridControlRoot> m_root;
    bool m_treeShown = true;
    CQNRowsComparator* m_comparator = nullptr;
    bool m_rowsFiltered = false;
    std::uint32_t m_walkStamp = 0;
    // The tree level of each row of the full list (the header 0, the root's children 1):
    // a node's rows are the run after its own row at deeper levels.
    std::vector<int> m_fullLevels;
    std::vector<CQNGridControlNode*> m_notedNodes;
    // Rows of the tree changed since the last rebuild (noted or not).
    bool m_treeChanged = false;
    // The paste now ending brought styles only: the tree, its rows and cells are as they were.
    bool m_pastedStylesOnly = false;
};
