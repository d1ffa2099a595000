/*
 * Implements the nodes of the row tree and the context's list of rows waiting for a load. Parent,
 * children and expansion sit in the node's state record, while the row is a plain pointer with its
 * id beside it. Changes to the tree's shape are passed to the grid control, and the setters here
 * write just the one record. A load takes several steps: Serialize reads the references,
 * ResolveRefs drops those that lead nowhere, ResolvePendingRows hands the nodes their rows, and
 * Reattach points the rows back at their nodes.
 */
#include "controls/grid/QNGridControlNode.h"

#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridControlCell.h"
#include "kernel/QNUpdateBracket.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

// Null when the node's grid is not a CQNGridControl; the calls below that go through it then do
// nothing.
CQNGridControl* CQNGridControlNode::GetGridControl() const
{
    return dynamic_cast<CQNGridControl*>(GetGridContext().GetGrid());
}

void CQNGridControlNode::Serialize(CQNArch& archive)
{
    // Both branches must keep the same order: owner, row, expansion, parent, child count,
    // children. A node without a record still writes a value for each, expanded and with no
    // children, so that the reader stays in step.
    if (archive.IsStoring()) {
        const Prop* p = Read();
        WriteRef(archive, p ? p->rare->owner : CQNObjectRefT<CQNGridControlObject>());
        // A reference to the row unless the table files another object under its id now.
        CQNObjectManager_RTTIObject* table = GetTable();
        const bool filed = m_row && table && table->FindObject(m_rowId) == m_row;
        WriteRef(archive, filed ? MakeObjectRef(m_row) : CQNObjectRefT<CQNGridControlRow>());
        archive.WriteBool(!p || p->expanded);
        WriteRef(archive, p ? p->parent : CQNObjectRefT<CQNGridControlNode>());
        archive.WriteUInt(p ? static_cast<std::uint32_t>(p->children.size()) : 0);
        if (p)
            for (const auto& child : p->children)
                WriteRef(archive, child);
        return;
    }
    Prop* p = Write();
    if (!p)
        return;
    // Read aside: the rare fields get a record of their own only when the file sets one.
    CQNGridControlNodeRareFields rare;
    ReadRef(archive, rare.owner); // a queued reference follows its copy
    p->rare.Set(rare);
    ReadRowRef(archive);
    archive.ReadBool(p->expanded);
    ReadRef(archive, p->parent);
    // Emptied before the count is read, so a count that fails leaves no children rather than the
    // old ones.
    p->children.clear();
    std::uint32_t count = 0;
    if (!archive.ReadCount(count, 4))
        return;
    // Testing for failure in each round keeps a large count in a cut-off file from filling the
    // list with empty references.
    for (std::uint32_t i = 0; i < count && !archive.IsFailed(); ++i) {
        CQNObjectRefT<CQNGridControlNode> ref;
        ReadRef(archive, ref);
        p->children.push_back(ref);
    }
}

void CQNGridControlNode::SetOwner(CQNGridControlObject* owner)
{
    const Prop* r = Read();
    if (!r || r->rare->owner.Get() == owner)
        return;
    CQNUpdateBracket<CQNGridControlObject> update(*this);
    if (Prop* p = Write()) {
        CQNGridControlNodeRareFields rare = p->rare.Get();
        rare.owner = MakeObjectRef(owner);
        p->rare.Set(rare);
    }
}

CQNGridControlObject* CQNGridControlNode::GetOwner() const
{
    const Prop* p = Read();
    return p ? p->rare->owner.Get() : nullptr;
}

void CQNGridControlNode::SetContainerRow(CQNGridControlRow* row)
{
    TakeLoadedRow(row);
    AdoptRow(row, false);
}

// Sets this side of the link only; the row's container is left for Reattach. The id is kept so
// that Serialize can tell whether the table still files this row under it, and is -1 without a
// row.
void CQNGridControlNode::TakeLoadedRow(CQNGridControlRow* row)
{
    m_row = row;
    m_rowId = row ? row->GetID() : -1;
}

void CQNGridControlNode::ReadRowRef(CQNArch& archive)
{
    // The old row is let go first, so that the node does not hold it while the new one waits for
    // the load.
    TakeLoadedRow(nullptr);
    CQNObjectManager_RTTIObject* table = GetTable();
    if (table && table->IsLoading()) {
        ReadRef(archive, GetGridContext().PendRow(*this));
        return;
    }
    // Read outside a load: linked at once, as a reference is.
    CQNObjectRefT<CQNGridControlRow> row;
    ReadRef(archive, row);
    TakeLoadedRow(row.Get());
}

// ---- rows waiting for a load to link them (the context's) ----------------------------------

CQNObjectRefT<CQNGridControlRow>& CQNGridControlContext::PendRow(CQNGridControlNode& node)
{
    // The entry keeps a bare pointer to the node, which must therefore live until
    // ResolvePendingRows empties the list.
    return m_pendingRows.emplace_back(SPendingRow{&node, {}}).row;
}

void CQNGridControlContext::ResolvePendingRows()
{
    // Run this once the references are resolved: a null one leaves its node with no row and the id
    // -1.
    for (const SPendingRow& pending : m_pendingRows)
        pending.node->TakeLoadedRow(pending.row.Get());
    m_pendingRows.clear();
}

CQNGridControlNode* CQNGridControlNode::InsertChild(int index)
{
    CQNGridControl* grid = GetGridControl();
    return grid ? grid->InsertNode(this, index) : nullptr;
}

void CQNGridControlNode::RemoveChild(int index)
{
    if (CQNGridControl* grid = GetGridControl())
        grid->RemoveNode(this, index);
}

void CQNGridControlNode::MoveTo(CQNGridControlNode* parent, int index)
{
    if (CQNGridControl* grid = GetGridControl())
        grid->MoveNode(this, parent, index);
}

void CQNGridControlNode::SetExpandedFlag(bool expanded)
{
    const Prop* r = Read();
    if (!r || r->expanded == expanded)
        return;
    CQNUpdateBracket<CQNGridControlObject> update(*this);
    if (Prop* p = Write())
        p->expanded = expanded;
}

void CQNGridControlNode::SetExpanded(bool expanded)
{
    if (CQNGridControl* grid = GetGridControl())
        grid->SetNodeExpanded(this, expanded);
}

void CQNGridControlNode::RemoveAllChildren()
{
    CQNUpdateBracket<CQNGridControlNode> update(*this);
    // Going down keeps the remaining indexes valid: three children go as 2, 1, 0. Going up,
    // removing 0 would shift the others, and index 1 would then name the third child.
    for (int i = GetChildCount() - 1; i >= 0; --i)
        RemoveChild(i);
}

CQNGridControlNode* CQNGridControlNode::GetParent() const
{
    const Prop* p = Read();
    return p ? p->parent.Get() : nullptr;
}

// Writes the child's side only. The parent's children list is not touched, so whoever calls this
// must change that list as well.
void CQNGridControlNode::SetParent(CQNGridControlNode* parent)
{
    const Prop* r = Read();
    if (!r || r->parent.Get() == parent)
        return;
    CQNUpdateBracket<CQNGridControlNode> update(*this);
    if (Prop* p = Write())
        p->parent = MakeObjectRef(parent);
}

void CQNGridControlNode::SetLoadedParent(CQNGridControlNode* parent)
{
    if (Prop* p = Write())
        p->parent = MakeObjectRef(parent);
}

// Searches the parent's list, so the cost grows with the number of siblings. The result is -1
// without a parent, and also when the parent does not list this node.
int CQNGridControlNode::GetIndexInParent() const
{
    const CQNGridControlNode* parent = GetParent();
    const auto* children = parent ? parent->ReadChildren() : nullptr;
    if (!children)
        return -1;
    const std::size_t at = children->IndexOf(MakeObjectRef(const_cast<CQNGridControlNode*>(this)));
    return at < children->size() ? static_cast<int>(at) : -1;
}

// Counts the steps up to the top: the root gives 0, its children 1, their children 2.
int CQNGridControlNode::GetLevel() const
{
    int level = 0;
    // Parent chains are kept free of loops (MoveNode refuses them, loads repair them).
    for (const CQNGridControlNode* n = GetParent(); n; n = n->GetParent())
        ++level;
    return level;
}

// The walk starts at this node, so a node is under itself. A null argument gives false, since the
// loop ends before null is compared.
bool CQNGridControlNode::IsUnder(const CQNGridControlNode* node) const
{
    for (const CQNGridControlNode* n = this; n; n = n->GetParent())
        if (n == node)
            return true;
    return false;
}

int CQNGridControlNode::GetChildCount() const
{
    const Prop* p = Read();
    return p ? static_cast<int>(p->children.size()) : 0;
}

CQNGridControlObject* CQNGridControlNode::GetChild(int index) const
{
    return GetChildNode(index);
}

CQNGridControlNode* CQNGridControlNode::GetChildNode(int index) const
{
    const Prop* p = Read();
    // Negative indexes are refused before the cast, which would turn them into huge unsigned ones.
    if (!p || index < 0 || static_cast<std::size_t>(index) >= p->children.size())
        return nullptr;
    return p->children[static_cast<std::size_t>(index)].Get();
}

const CQNCowList<CQNObjectRefT<CQNGridControlNode>>* CQNGridControlNode::ReadChildren() const
{
    const Prop* p = Read();
    return p ? &p->children : nullptr;
}

// Hands out the list inside the record and opens no update of its own; a caller that wants one
// must open it around the change.
CQNCowList<CQNObjectRefT<CQNGridControlNode>>* CQNGridControlNode::WriteChildren()
{
    Prop* p = Write();
    return p ? &p->children : nullptr;
}

void CQNGridControlNode::Reattach()
{
    // Met once each: marks by id, as the table files nodes (a set only for one it does not).
    CQNObjectManager_RTTIObject* table = GetTable();
    std::vector<bool> met(table ? static_cast<std::size_t>(std::max(table->PeekNextID(), 0)) : 0);
    std::unordered_set<const CQNGridControlNode*> seen;
    // A node filed under id 7 marks met[7]. The table must hold this very node under that id,
    // otherwise two nodes with one id would hide each other; such a node goes into the set
    // instead. Without a table met is empty, so the size test fails before the table is used.
    const auto firstMeeting = [&](const CQNGridControlNode* node) {
        const std::int32_t id = node->GetID();
        if (id >= 0 && static_cast<std::size_t>(id) < met.size() && table->FindObject(id) == node) {
            if (met[static_cast<std::size_t>(id)])
                return false;
            met[static_cast<std::size_t>(id)] = true;
            return true;
        }
        return seen.insert(node).second;
    };
    std::vector<CQNGridControlNode*> stack{this};
    while (!stack.empty()) {
        CQNGridControlNode* node = stack.back();
        stack.pop_back();
        // A loaded file may list a child twice or in a loop; the second meeting ends here, so the
        // walk comes to an end.
        if (!node || !firstMeeting(node))
            continue;
        // A node without a row, such as the root, still has its children walked below.
        if (CQNGridControlRow* row = node->GetRow()) {
            row->SetContainer(node, false);
            row->ReattachCells();
        }
        if (const auto* children = node->ReadChildren())
            for (const auto& child : *children)
                stack.push_back(child.Get());
    }
}

// The restored record says nothing to the grid by itself. A tree grid is told which node changed,
// any other grid just that its rows were restored.
void CQNGridControlNode::OnStateRestored(std::int32_t kind)
{
    CQNGridControlObject::OnStateRestored(kind);
    if (CQNGridControl* tree = GetGridControl())
        tree->NoteTreeChanged(this);
    else if (CQNGridControlCustom* grid = GetGridContext().GetGrid())
        grid->NoteRowsRestored(true);
}

// Marks the row but not the child nodes, and during a sweep leaves the row alone too.
void CQNGridControlNode::OnDelete()
{
    CQNGridControlObject::OnDelete();
    if (IsSweeping())
        return;
    if (CQNGridControlRow* row = GetRow())
        row->MarkDeleted();
}

// The row is not resolved here, since during a load it waits in the context's pending list.
void CQNGridControlNode::ResolveRefs()
{
    Prop* p = Write();
    if (!p)
        return;
    // The owner sits in the rare fields, not in a base record: no base call. One that did not
    // load frees them again.
    if (p->rare.Get() != CQNGridControlNodeRareFields{}) {
        CQNGridControlNodeRareFields rare = p->rare.Get();
        if (!ResolveRef(rare.owner))
            rare.owner.Reset();
        p->rare.Set(rare);
    }
    if (!ResolveRef(p->parent))
        p->parent.Reset();
    // The list is rebuilt in its old order without references that fail or name this node: A,
    // missing, B becomes A, B. Each reference is resolved in a copy, and the copy is what gets
    // stored.
    CQNCowList<CQNObjectRefT<CQNGridControlNode>> kept;
    for (CQNObjectRefT<CQNGridControlNode> ref : p->children)
        if (ResolveRef(ref) && ref.Get() != this)
            kept.push_back(ref);
    p->children = kept;
}

void CQNGridControlNode::CollectRefs(std::vector<CQNGridControlObject*>& refs) const
{
    CQNGridControlObject::CollectRefs(refs);
    // This can be null, as it is for the root, so users of the list must expect null entries.
    refs.push_back(m_row);
    if (const Prop* p = Read())
        for (const auto& child : p->children)
            refs.push_back(child.Get());
}
