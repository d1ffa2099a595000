#pragma once
// The row tree: every node carries one row; the root is the invisible top node (level 0)
// without a row of its own. Inserting, removing and moving nodes goes through the grid
// control, which keeps the full row list in tree order. Removing a node marks it deleted
// (its row and cells follow); its children stay attached to it, out of the tree, and come
// back with it on undo.

#include "controls/grid/QNGridControlObject.h"
#include "controls/grid/QNGridControlRow.h"
#include "kernel/QNCowList.h"

class CQNGridControl;
class CQNGridControlNode;

// What few nodes have: an owner (the grid sets none; a file may name one).
struct CQNGridControlNodeRareFields {
    CQNObjectRefT<CQNGridControlObject> owner;
    bool operator==(const CQNGridControlNodeRareFields&) const = default;
};

// The owner, stored first as every grid object stores it, sits with the rare fields: a task
// grid holds a node record per row, and the owner field would make it a size larger.
struct CQNGridControlNodeFields {
    CQNObjectRefT<CQNGridControlNode> parent;
    CQNCowList<CQNObjectRefT<CQNGridControlNode>> children;
    TQNGridRareFields<CQNGridControlNodeRareFields> rare;
    // Undoable, so that collapsing phases is an edit that undo takes back.
    bool expanded = true;
    bool operator==(const CQNGridControlNodeFields&) const = default;
};
using CQNGridControlNodeProp = CQNStateRecordT<CQNGridControlNodeFields>;

class CQNGridControlNode : public CQNGridControlObject, public CQNGridControlRowContainer {
public:
    QN_RTTI_CLASS(CQNGridControlNode)
    using Prop = CQNGridControlNodeProp;
    using CQNGridControlObject::CQNGridControlObject;

    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override { return std::make_unique<Prop>(); }
    void Serialize(CQNArch& archive) override;
    void SetOwner(CQNGridControlObject* owner) override;
    CQNGridControlObject* GetOwner() const override;

    CQNGridControlRow* GetRow() const { return m_row; }
    // Holds the row and points its container back at this node.
    void SetContainerRow(CQNGridControlRow* row);
    // The row a load or paste linked (CQNGridControlContext::PendRow); the load's end points
    // the row back (Reattach).
    void TakeLoadedRow(CQNGridControlRow* row);

    // Through the grid control (one update each).
    CQNGridControlNode* InsertChild(int index);
    void RemoveChild(int index);
    void MoveTo(CQNGridControlNode* parent, int index);
    void SetExpanded(bool expanded);
    // Inside one update, from the last child to the first.
    void RemoveAllChildren();

    bool IsExpanded() const
    {
        const Prop* p = Read();
        return !p || p->expanded;
    }
    // Tree walks without a visited set: a walk takes a fresh stamp and a node answers false
    // when it was reached before in the same walk.
    bool MarkWalked(std::uint32_t stamp) const
    {
        if (m_walkStamp == stamp)
            return false;
        m_walkStamp = stamp;
        return true;
    }
    // Reached by a walk that took its stamp after `stamp` (stamps wrap around).
    bool WalkedSince(std::uint32_t stamp, std::uint32_t latest) const
    {
        return m_walkStamp - stamp - 1u < latest - stamp;
    }
    // One update of the node; the grid rebuilds its rows (SetNodeExpanded, or after undo).
    void SetExpandedFlag(bool expanded);

    CQNGridControlNode* GetParent() const;
    void SetParent(CQNGridControlNode* parent);
    int GetIndexInParent() const;
    int GetLevel() const;
    // True when node is this node or one of its ancestors.
    bool IsUnder(const CQNGridControlNode* node) const;
    int GetChildCount() const override;
    CQNGridControlObject* GetChild(int index) const override;
    CQNGridControlNode* GetChildNode(int index) const;

    // Links the subtree again after a load: each row gets its holder, rows and cells listen
    // to their styles again and cells are renumbered. Iterative, so deep trees are fine.
    virtual void Reattach();

    void OnDelete() override;
    // Undo and redo put a node's children, parent or expansion back: the rows follow.
    void OnStateRestored(std::int32_t kind) override;
    void ResolveRefs() override;
    void CollectRefs(std::vector<CQNGridControlObject*>& refs) const override;

    // The children list as stored in the record (for the grid's tree operations).
    const CQNCowList<CQNObjectRefT<CQNGridControlNode>>* ReadChildren() const;
    CQNCowList<CQNObjectRefT<CQNGridControlNode>>* WriteChildren();
    // Load repair writes the parent without an update.
    void SetLoadedParent(CQNGridControlNode* parent);

    CQNGridControl* GetGridControl() const;

private:
    const Prop* Read() const { return ReadStateT<Prop>(); }
    Prop* Write() { return GetStateT<Prop>(); }
    void ReadRowRef(CQNArch& archive);

    // The row as a reference keeps it: its object and the id it was filed under when taken (a
    // row filed under another id since is stored as none). A task grid holds a node per row.
    CQNGridControlRow* m_row = nullptr;
    std::int32_t m_rowId = -1;
    mutable std::uint32_t m_walkStamp = 0;
};

class CQNGridControlRoot : public CQNGridControlNode {
public:
    QN_RTTI_CLASS(CQNGridControlRoot)
    using CQNGridControlNode::CQNGridControlNode;
};
