/*
 * Implements one node of an outline tree, whose place, object and linked copies are kept in a
 * state record. Readers go through Fields, which also works when there is no record; writers ask
 * for a writable record and do nothing when none is given. Parent and child references are set by
 * separate methods, so a caller that moves an item has to update both sides. Changes to the child
 * list are reported to the tree manager before they are made, and a change between having and not
 * having children is noted as a change of shape. The row number is kept on the item with a stamp,
 * from which it can be brought up to date later.
 */
#include "model/GTTreeItem.h"

#include "kernel/QNArch.h"
#include "model/GTExactCast.h"
#include "model/GTProject.h"
#include "model/GTProjectManager.h"
#include "model/GTTask.h"
#include "model/GTTreeItemManager.h"

#include <utility>
#include <vector>

// Without a record this answers one shared empty set of fields, so callers can read parent, object
// and lists with no null check of their own.
const CGTTreeItemFields& CGTTreeItem::Fields() const
{
    static const CGTTreeItemFields empty;
    const auto* prop = ReadStateT<CGTTreeItemProp>();
    return prop ? static_cast<const CGTTreeItemFields&>(*prop) : empty;
}

CGTTreeItemManager* CGTTreeItem::GetManager() const
{
    return GTExactCast<CGTTreeItemManager>(m_manager.GetObject());
}

void CGTTreeItem::SetManager(CGTTreeItemManager* manager)
{
    m_manager.Bind(manager);
}

IGTTreeItemManager* CGTTreeItem::GetTreeItemManager() const
{
    return GetManager();
}

CGTProject* CGTTreeItem::GetOwnerProject() const
{
    const CGTTreeItemManager* manager = GetManager();
    return manager ? manager->GetOwnerProject() : nullptr;
}

bool CGTTreeItem::GetObjectFlag() const
{
    const CGTTreeItemObject* object = GetObject();
    return object && object->GetObjectFlag();
}

bool CGTTreeItem::IsProjectRoot() const
{
    const CGTTreeItemObject* object = GetObject();
    return object && object->IsProjectSummary();
}

// A deleted item answers null here even if its record still refers to an object.
IGTTask* CGTTreeItem::GetTask() const
{
    CGTTreeItemObject* object = IsDeleted() ? nullptr : GetObject();
    return object ? object->GetTaskInterface() : nullptr;
}

IGTProject* CGTTreeItem::GetProject() const
{
    CGTTreeItemObject* object = IsDeleted() ? nullptr : GetObject();
    return object ? object->GetProjectInterface() : nullptr;
}

CGTTreeItem* CGTTreeItem::GetParentItem() const
{
    return IsDeleted() ? nullptr : Fields().parent.Get();
}

// An index out of range is an ordinary question here and answers null, whereas GetLinkedItem
// asserts on one.
CGTTreeItem* CGTTreeItem::GetChildItem(std::int32_t i) const
{
    const auto& children = Fields().children;
    if (i < 0 || static_cast<std::size_t>(i) >= children.size())
        return nullptr;
    return children[static_cast<std::size_t>(i)].Get();
}

CGTTreeItem* CGTTreeItem::GetLinkedItem(std::int32_t i) const
{
    const auto& linked = Fields().linked;
    if (!QN_ASSERT(i >= 0 && static_cast<std::size_t>(i) < linked.size()))
        return nullptr;
    return linked[static_cast<std::size_t>(i)].Get();
}

// Answers -1 for a null or unlisted child. The rows serve only as a hint: whatever the binary
// search finds is compared with the child itself, so stale rows cost a full scan but cannot give a
// wrong index.
std::int32_t CGTTreeItem::IndexOfChild(const CGTTreeItem* child) const
{
    if (!child)
        return -1;
    const auto& children = Fields().children;
    // Siblings' rows ascend in list order while the rows are current: binary search first.
    const std::int32_t row = child->GetTreePos();
    if (row >= 0) {
        std::size_t lo = 0, hi = children.size();
        // Finds the first child whose row is not below the wanted one. With rows 3, 7, 12 and
        // wanted row 7: the middle (7) sets hi to 1, then 3 sets lo to 1, and child 1 is checked.
        // An empty reference or a negative row moves the search left.
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            const CGTTreeItem* c = children[mid].Get();
            const std::int32_t r = c ? c->GetTreePos() : -1;
            if (r >= 0 && r < row)
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo < children.size() && children[lo].Get() == child)
            return static_cast<std::int32_t>(lo);
    }
    std::int32_t index = 0;
    for (const CGTTreeItemRef& c : children) {
        if (c.Get() == child)
            return index;
        ++index;
    }
    return -1;
}

std::int32_t CGTTreeItem::GetIndex() const
{
    const CGTTreeItem* parent = GetParentItem();
    return parent ? parent->IndexOfChild(this) : -1;
}

// Counts the ancestors less one: an item without a parent is at -1, its children at 0, their
// children at 1. A deleted item reads as having no parent, so it also answers -1.
std::int32_t CGTTreeItem::GetLevel() const
{
    std::int32_t level = -1;
    for (const CGTTreeItem* p = GetParentItem(); p; p = p->GetParentItem())
        ++level;
    return level;
}

void CGTTreeItem::MoveUp()
{
    CGTTreeItem* parent = GetParentItem();
    if (parent && parent->GetManager())
        parent->GetManager()->MoveItemUp(parent, GetIndex());
}

void CGTTreeItem::MoveDown()
{
    CGTTreeItem* parent = GetParentItem();
    if (parent && parent->GetManager())
        parent->GetManager()->MoveItemDown(parent, GetIndex());
}

// Null stands for the top of everything, so each item counts as below it. An item is not its own
// descendant, because the walk starts at its parent.
bool CGTTreeItem::IsDescendantOf(const IGTTreeItem* item) const
{
    if (!item)
        return true;
    for (const CGTTreeItem* p = GetParentItem(); p; p = p->GetParentItem())
        if (static_cast<const IGTTreeItem*>(p) == item)
            return true;
    return false;
}

void CGTTreeItem::SetObject(CGTTreeItemObject* object)
{
    if (auto* p = GetStateT<CGTTreeItemProp>())
        p->object.Set(object);
}

// May be called on the master or on a copy: the write starts from the master, so the whole group
// ends up with the same object.
void CGTTreeItem::SetObjectOnAllCopies(CGTTreeItemObject* object)
{
    CGTTreeItem* master = GetMasterOrSelf();
    if (!master)
        return;
    master->SetObject(object);
    // The loop walks its own copy of the list, apart from the records being written.
    const auto linked = master->Fields().linked;
    for (const CGTTreeItemRef& copy : linked)
        if (copy)
            copy->SetObject(object);
}

// Row and stamp are set together, since the stamp tells CatchUpRow from which point later shifts
// still have to be applied.
void CGTTreeItem::SetTreePos(std::int32_t pos)
{
    m_treePos = pos;
    m_rowStamp = s_rowSerial;
}

void CGTTreeItem::CatchUpRow() const
{
    // The old stamp has to be passed on before it is overwritten below. Without a manager the row
    // stays as it is.
    if (const CGTTreeItemManager* tree = GetManager())
        m_treePos = tree->ShiftedRow(m_treePos, m_rowStamp);
    m_rowStamp = s_lastRowShift;
}

void CGTTreeItem::SettleRows()
{
    CGTTreeItemManager::SettleRestoredRows();
}

void CGTTreeItem::NoteTouched(const CGTTreeItem* child) const
{
    if (CGTTreeItemManager* tree = GetManager()) {
        tree->NoteTouched(this);
        tree->NoteTouched(child);
    }
}

void CGTTreeItem::InsertChildRef(std::int32_t position, CGTTreeItem* child)
{
    NoteTouched(child);
    auto* p = GetStateT<CGTTreeItemProp>();
    if (!p)
        return;
    // A negative position or one past the end appends: with 3 children, both -1 and 5 become 3.
    const std::size_t at = position < 0 || static_cast<std::size_t>(position) > p->children.size()
                               ? p->children.size()
                               : static_cast<std::size_t>(position);
    p->children.insert(at, CGTTreeItemRef(child));
    // Only the first child turns a childless item into a parent; later ones leave the shape as it
    // was.
    if (p->children.size() == 1)
        NoteShapeChanged();
}

void CGTTreeItem::RemoveChildRef(const CGTTreeItem* child)
{
    const std::int32_t index = IndexOfChild(child);
    if (index >= 0)
        EraseChildAt(static_cast<std::size_t>(index));
}

void CGTTreeItem::EraseChildAt(std::size_t index)
{
    // Reported before the erase, while the child can still be read from the list.
    if (index < Fields().children.size())
        NoteTouched(Fields().children[index].Get());
    if (auto* p = GetStateT<CGTTreeItemProp>(); p && index < p->children.size()) {
        p->children.erase(index);
        if (p->children.empty())
            NoteShapeChanged();
    }
}

void CGTTreeItem::MarkDeleted()
{
    // Read before the base class marks the item, because afterwards the count would no longer show
    // the children.
    const bool hadChildren = GetChildCount() > 0;
    CQNKernelObject::MarkDeleted();
    if (hadChildren)
        NoteShapeChanged(); // a deleted item reads as childless
}

namespace {

// What an item was right before an undo or redo put its record back; the restore tells each
// object before and after, one object at a time.
struct SPlaceBefore {
    // Tells whose snapshot this is. The pointers are only compared after the restore, not
    // followed.
    const CGTTreeItem* item = nullptr;
    const CGTTreeItem* parent = nullptr;
    const CGTTreeItemObject* object = nullptr;
    const CGTTreeItem* master = nullptr;
    bool linked = false;
    bool children = false;
};
thread_local SPlaceBefore t_placeBefore;

} // namespace

void CGTTreeItem::OnBeforeStateRestored()
{
    CQNKernelObject::OnBeforeStateRestored();
    const CGTTreeItemFields& f = Fields();
    t_placeBefore = {this, f.parent.Get(), f.object.Get(), f.master.Get(), !f.linked.empty(), !f.children.empty()};
}

void CGTTreeItem::OnStateRestored(std::int32_t kind)
{
    CQNKernelObject::OnStateRestored(kind);
    const CGTTreeItemFields& f = Fields();
    // Taking the snapshot empties the slot, so a later restore that had no matching call before it
    // cannot use old values.
    const SPlaceBefore before = std::exchange(t_placeBefore, SPlaceBefore{});
    const bool known = before.item == this;
    // Compares only whether there are children: going from 2 to 3 is no change of shape, from 1 to
    // 0 is. Without a snapshot a change is assumed.
    if (!known || !f.children.empty() != before.children)
        NoteShapeChanged();
    // The place counts as kept only if parent, object and master are the same as before and the
    // item had no linked copies on either side of the restore.
    m_keptPlace = known && kind == kRestoredChanged && !IsDeleted() && f.parent.Get() == before.parent &&
                  f.object.Get() == before.object && f.master.Get() == before.master && !before.linked &&
                  f.linked.empty();
    // Rows before the first restored item's stand; its own may be stale (an item back from
    // deletion), but its parent came back with it and is earlier.
    if (CGTTreeItemManager* tree = GetManager())
        tree->NoteRestoredRow(this, CurrentRow(), kind != kRestoredCreated);
}

void CGTTreeItem::DropFirstChildRef()
{
    EraseChildAt(0);
}

void CGTTreeItem::SwapChildren(std::int32_t a, std::int32_t b)
{
    auto* p = GetStateT<CGTTreeItemProp>();
    const auto n = static_cast<std::int32_t>(Fields().children.size());
    if (!p || a < 0 || b < 0 || a >= n || b >= n)
        return;
    NoteTouched(nullptr);
    // Both references are copied out before either slot is written; otherwise the second write
    // would put back what the first had just stored.
    const CGTTreeItemRef first = p->children[static_cast<std::size_t>(a)];
    const CGTTreeItemRef second = p->children[static_cast<std::size_t>(b)];
    p->children.set(static_cast<std::size_t>(a), second);
    p->children.set(static_cast<std::size_t>(b), first);
}

// Sets the item's own side only; the parent's list is changed by InsertChildRef and EraseChildAt.
void CGTTreeItem::SetParentRef(CGTTreeItem* parent)
{
    if (parent)
        parent->NoteTouched(this);
    if (auto* p = GetStateT<CGTTreeItemProp>())
        p->parent.Set(parent);
}

void CGTTreeItem::AddLinkedCopy(CGTTreeItem* copy)
{
    if (!copy)
        return;
    // Copies are matched by ID, so adding one that is already listed changes nothing.
    for (const CGTTreeItemRef& c : Fields().linked)
        if (c.GetID() == copy->GetID())
            return;
    if (auto* p = GetStateT<CGTTreeItemProp>())
        p->linked.push_back(CGTTreeItemRef(copy));
    if (auto* p = copy->GetStateT<CGTTreeItemProp>())
        p->master.Set(this);
}

void CGTTreeItem::RemoveLinkedCopy(CGTTreeItem* copy)
{
    if (!copy)
        return;
    std::size_t index = 0;
    for (const CGTTreeItemRef& c : Fields().linked) {
        if (c.GetID() == copy->GetID()) {
            if (auto* p = GetStateT<CGTTreeItemProp>())
                p->linked.erase(index);
            if (auto* p = copy->GetStateT<CGTTreeItemProp>())
                p->master.Reset();
            // The loop must end here, as the list it walks has just been changed.
            return;
        }
        ++index;
    }
}

// Leaves the old master first; with null that is all, and the item keeps its object.
void CGTTreeItem::SetMaster(CGTTreeItem* master)
{
    if (CGTTreeItem* old = GetMaster())
        old->RemoveLinkedCopy(this);
    if (!master)
        return;
    // If the given master is itself a copy, its own master is used: linking C to B, a copy of A,
    // lists C under A.
    if (CGTTreeItem* top = master->GetMaster())
        master = top;
    master->AddLinkedCopy(this);
    SetObject(master->GetObject());
}

void CGTTreeItem::Serialize(CQNArch& archive)
{
    auto* objects = GetContext().GetObjectManager();
    if (!objects)
        return;
    if (archive.IsStoring()) {
        const CGTTreeItemFields& f = Fields();
        objects->WriteObjectRef(archive, m_manager);
        objects->WriteObjectRef(archive, f.parent);
        objects->WriteObjectRef(archive, f.object);
        objects->WriteObjectRef(archive, f.master);
        objects->WriteObjectRefs(archive, f.children);
        objects->WriteObjectRefs(archive, f.linked);
        // A negative row survives the unsigned form: -1 is written as 4294967295 and cast back to
        // -1 on loading.
        archive.WriteUInt(static_cast<std::uint32_t>(GetTreePos()));
        return;
    }
    auto* p = GetStateT<CGTTreeItemProp>();
    if (!p)
        return;
    // The reads must follow the order of the writes above, field by field.
    objects->ReadObjectRef(archive, m_manager);
    objects->ReadObjectRef(archive, p->parent);
    objects->ReadObjectRef(archive, p->object);
    objects->ReadObjectRef(archive, p->master);
    // Read into vectors (they resize); the copies into the lists stay queued for re-linking.
    std::vector<CGTTreeItemRef> children, linked;
    objects->ReadObjectRefs(archive, children);
    objects->ReadObjectRefs(archive, linked);
    p->children = CQNCowList<CGTTreeItemRef>(children.begin(), children.end());
    NoteShapeChanged();
    p->linked = CQNCowList<CGTTreeItemRef>(linked.begin(), linked.end());
    std::uint32_t pos = 0;
    archive.ReadUInt(pos);
    SetTreePos(static_cast<std::int32_t>(pos));
}
