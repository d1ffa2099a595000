// Re-parenting, indenting and outdenting, inserted subprojects and the placing of pasted
// items: the operations that take an item away from its parent.

#include "kernel/QNUpdateBracket.h"
#include "model/GTEventManager.h"
#include "model/GTProject.h"
#include "model/GTTask.h"
#include "model/GTTreeItem.h"
#include "model/GTTreeItemManager.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

CGTEventManager* Events(const CQNKernelObject& object)
{
    return CGTEventManager::Find(object.GetKernel());
}

// The project whose tree holds the item's master: a linked copy counts as part of the
// inserted project, not of the tree that shows it.
CGTProject* MasterProject(CGTTreeItem* item)
{
    CGTTreeItem* master = item ? item->GetMasterOrSelf() : nullptr;
    return master ? master->GetOwnerProject() : nullptr;
}

bool IsLiveItem(const CGTTreeItem* item)
{
    return item && !item->IsDeleted();
}

} // namespace

// ---- item faces ----

void CGTTreeItem::ShiftLeft()
{
    if (CGTTreeItemManager* manager = GetManager())
        manager->OutdentItem(this);
}

void CGTTreeItem::ShiftRight()
{
    if (CGTTreeItemManager* manager = GetManager())
        manager->IndentItem(this);
}

void CGTTreeItem::ChangeParent(IGTTreeItem* newParent, std::int32_t position)
{
    auto* parent = dynamic_cast<CGTTreeItem*>(newParent);
    if (CGTTreeItemManager* manager = parent ? GetManager() : nullptr)
        manager->MoveItemTo(this, parent, position);
}

CGTTreeItem* CGTTreeItem::InsertSubtreeLink(std::int32_t position, CGTTreeItem* root)
{
    if (!IsLiveItem(root) || root->GetParentItem() || !root->IsMaster())
        return nullptr;
    CGTTreeItem* target = GetMasterOrSelf();
    CGTTreeItemManager* manager = target ? target->GetManager() : nullptr;
    return manager ? manager->InsertLinkedSubtree(target, position, root) : nullptr;
}

// ---- inserted subprojects ----

CGTTreeItem* CGTTreeItemManager::InsertLinkedSubtree(CGTTreeItem* parent, std::int32_t position, CGTTreeItem* root)
{
    if (!IsLiveItem(parent) || !IsLiveItem(root) || !root->IsMaster())
        return nullptr;
    parent = parent->GetMasterOrSelf();
    CGTTreeItemManager* manager = parent->GetManager();
    if (!manager)
        return nullptr;
    CGTTreeItem* copy = manager->AddChildItem(parent, position, root);
    if (copy)
        manager->CopyChildrenLinked(copy, root);
    const auto copies = parent->Fields().linked;
    for (const CGTTreeItemRef& ref : copies) {
        CGTTreeItem* shown = ref.Get();
        CGTTreeItemManager* tree = shown ? shown->GetManager() : nullptr;
        if (!tree)
            continue;
        if (CGTTreeItem* c = tree->AddChildItem(shown, position, root)) {
            tree->CopyChildrenLinked(c, root);
            copy = c;
        }
    }
    return copy;
}

void CGTTreeItemManager::CopyChildrenLinked(CGTTreeItem* destination, CGTTreeItem* source)
{
    if (!destination || !source)
        return;
    // Depth first with a stack of (copy, master, next child index): a subtree may be as
    // deep as it is long.
    struct Frame {
        CGTTreeItem* copy;
        CGTTreeItem* master;
        std::int32_t next;
    };
    std::vector<Frame> stack{{destination, source, 0}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next >= top.master->GetChildCount()) {
            stack.pop_back();
            continue;
        }
        const std::int32_t index = top.next++;
        CGTTreeItem* child = top.master->GetChildItem(index);
        CGTTreeItem* destinationItem = top.copy;
        CGTTreeItemManager* tree = destinationItem->GetManager() ? destinationItem->GetManager() : this;
        if (!IsLiveItem(child))
            continue;
        CGTTreeItem* copy = tree->AddChildItem(destinationItem, index, child);
        if (copy && child->GetChildCount() > 0)
            stack.push_back({copy, child, 0}); // top may dangle from here on
    }
}

CGTTreeItem* CGTTreeItemManager::FindLinkedCopyInProject(CGTTreeItem* item, const CGTProject* project) const
{
    if (!item || !project)
        return nullptr;
    for (const CGTTreeItemRef& ref : item->Fields().linked)
        if (CGTTreeItem* copy = ref.Get(); IsLiveItem(copy) && copy->GetOwnerProject() == project)
            return copy;
    return nullptr;
}

// ---- moving ----

CGTTreeItem* CGTTreeItemManager::MoveItemTo(CGTTreeItem* item, CGTTreeItem* newParent, std::int32_t position)
{
    if (!IsLiveItem(item) || !IsLiveItem(newParent))
        return nullptr;
    CGTTreeItem* parent = item->GetParentItem();
    if (!parent)
        return nullptr; // the root never moves
    CGTProject* project = MasterProject(parent);
    if (!project || project != MasterProject(newParent))
        return nullptr;
    CGTTreeItem* parentMaster = newParent->GetMasterOrSelf();
    CGTTreeItem* itemMaster = item->GetMasterOrSelf();
    // Under itself or one of its descendants the tree would become a cycle.
    if (parentMaster == itemMaster || parentMaster->IsDescendantOf(itemMaster))
        return nullptr;

    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    if (item->IsProjectRoot()) {
        // An inserted subproject: its entry goes (through the parent's master, so that a
        // subproject shown inside another inserted one leaves no stale entry) and the tree is
        // inserted afresh.
        CGTTreeItem* master = item->GetMaster();
        if (!master)
            return nullptr;
        if (CGTTreeItem* oldMaster = parent->GetMasterOrSelf(); oldMaster && oldMaster->GetManager())
            oldMaster->GetManager()->RemoveChildOfMaster(oldMaster, item->GetIndex());
        return InsertLinkedSubtree(newParent, position, master);
    }
    if (!item->IsMaster()) {
        if (CGTTreeItemManager* tree = itemMaster->GetManager())
            if (!tree->MoveItemTo(itemMaster, parentMaster, position))
                return nullptr;
        return item;
    }
    CGTTreeItemManager* tree = item->GetManager() ? item->GetManager() : this;
    tree->SetItemParent(item, parentMaster, position);
    const auto copies = parentMaster->Fields().linked;
    for (const CGTTreeItemRef& ref : copies) {
        CGTTreeItem* shown = ref.Get();
        if (!IsLiveItem(shown))
            continue;
        CGTTreeItem* itemCopy = FindLinkedCopyInProject(item, shown->GetOwnerProject());
        if (itemCopy && itemCopy->GetManager())
            itemCopy->GetManager()->SetItemParent(itemCopy, shown, position);
    }
    return item;
}

void CGTTreeItemManager::OutdentItem(CGTTreeItem* item)
{
    CGTTreeItem* parent = IsLiveItem(item) ? item->GetParentItem() : nullptr;
    if (!parent)
        return;
    // Children of the root, and of the copied root of an inserted subproject, stay where
    // they are.
    CGTTreeItem* parentMaster = parent->GetMasterOrSelf();
    if (!parentMaster || !parentMaster->GetParentItem())
        return;
    CGTTreeItem* grand = parent->GetParentItem();
    if (!grand || MasterProject(grand) != MasterProject(parent))
        return;

    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    const std::int32_t index = item->GetIndex();
    const std::int32_t place = parent->GetIndex() + 1;
    if (item->IsProjectRoot()) {
        CGTTreeItem* master = item->GetMaster();
        CGTTreeItem* grandMaster = grand->GetMasterOrSelf();
        if (!master || !parentMaster->GetManager())
            return;
        parentMaster->GetManager()->RemoveChildOfMaster(parentMaster, index);
        InsertLinkedSubtree(grandMaster, place, master);
        return;
    }
    const std::int32_t childCount = item->GetChildCount();
    if (!MoveItemTo(item, grand, place))
        return;
    // The siblings that followed the item follow its own children, in their old order.
    for (std::int32_t j = parent->GetChildCount() - 1; j >= index; --j)
        MoveItemTo(parent->GetChildItem(j), item, childCount);
    if (CGTEventManager* events = Events(*this)) {
        const auto copies = item->Fields().linked;
        for (const CGTTreeItemRef& ref : copies)
            if (CGTTreeItem* copy = ref.Get())
                events->PostTreeItemShiftLeft(copy);
        events->PostTreeItemShiftLeft(item);
    }
}

void CGTTreeItemManager::IndentItem(CGTTreeItem* item)
{
    CGTTreeItem* parent = IsLiveItem(item) ? item->GetParentItem() : nullptr;
    const std::int32_t index = item ? item->GetIndex() : -1;
    if (!parent || index < 1)
        return;
    CGTTreeItem* sibling = parent->GetChildItem(index - 1);
    // A previous sibling that is an inserted subproject belongs to another project.
    if (!IsLiveItem(sibling) || MasterProject(sibling) != MasterProject(parent))
        return;
    CGTTreeItem* siblingMaster = sibling->GetMasterOrSelf();
    const std::int32_t last = siblingMaster->GetChildCount();

    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    if (item->IsProjectRoot()) {
        CGTTreeItem* master = item->GetMaster();
        CGTTreeItem* parentMaster = parent->GetMasterOrSelf();
        if (!master || !parentMaster || !parentMaster->GetManager())
            return;
        parentMaster->GetManager()->RemoveChildOfMaster(parentMaster, index);
        InsertLinkedSubtree(siblingMaster, last, master);
        return;
    }
    if (!MoveItemTo(item, sibling, last))
        return;
    if (CGTEventManager* events = Events(*this)) {
        const auto copies = item->Fields().linked;
        for (const CGTTreeItemRef& ref : copies)
            if (CGTTreeItem* copy = ref.Get())
                events->PostTreeItemShiftRight(copy);
        events->PostTreeItemShiftRight(item);
    }
}

// ---- pasted items ----

void CGTTreeItemManager::OnObjectsPasted(const std::vector<std::int32_t>& newIds,
                                         const std::map<std::uint32_t, std::uint32_t>& params)
{
    auto* objects = GetContext().GetObjectManager();
    if (!objects)
        return;
    const auto targetParam = params.find(0);
    auto* target = targetParam == params.end()
                       ? nullptr
                       : dynamic_cast<CGTTreeItem*>(objects->FindObject(static_cast<std::int32_t>(targetParam->second)));
    if (target)
        target = target->GetMasterOrSelf();
    if (!IsLiveItem(target))
        return;

    std::vector<CGTTreeItem*> items;
    std::unordered_set<const CGTTreeItem*> pasted;
    for (std::int32_t id : newIds)
        if (auto* item = dynamic_cast<CGTTreeItem*>(objects->FindObject(id)); IsLiveItem(item) && pasted.insert(item).second)
            items.push_back(item);
    if (items.empty())
        return;

    // The pasted items must form trees, as a loaded tree must: each carries a task, every
    // child entry names a pasted item that names the lister as its parent and is listed once,
    // every item whose parent was pasted is listed there, and no parent chain loops.
    std::vector<CGTTreeItem*> tops;
    std::unordered_set<const CGTTreeItem*> listed;
    for (CGTTreeItem* item : items) {
        const auto* task = dynamic_cast<const CGTTask*>(item->GetObject());
        if (!task || task->IsDeleted()) {
            objects->RefuseLoad();
            return;
        }
        for (const CGTTreeItemRef& ref : item->Fields().children) {
            const CGTTreeItem* child = ref.Get();
            if (!child || !pasted.count(child) || child->Fields().parent.Get() != item || !listed.insert(child).second) {
                objects->RefuseLoad();
                return;
            }
        }
    }
    for (CGTTreeItem* item : items) {
        const bool underPasted = pasted.count(item->Fields().parent.Get()) != 0;
        if (underPasted != (listed.count(item) != 0)) {
            objects->RefuseLoad();
            return;
        }
        if (!underPasted)
            tops.push_back(item);
    }
    // Top-down from the tops: items met there are exactly those not caught in a loop. The
    // index of each item under its parent is kept for the copies below (the pasted rows are
    // not numbered yet, so looking it up would cost a walk of the siblings).
    std::vector<CGTTreeItem*> order;
    std::unordered_map<const CGTTreeItem*, std::int32_t> indexes;
    order.reserve(items.size());
    for (CGTTreeItem* top : tops) {
        std::vector<CGTTreeItem*> stack{top};
        while (!stack.empty()) {
            CGTTreeItem* item = stack.back();
            stack.pop_back();
            order.push_back(item);
            const auto& children = item->Fields().children;
            for (std::size_t i = children.size(); i-- > 0;) {
                stack.push_back(children[i].Get());
                indexes[children[i].Get()] = static_cast<std::int32_t>(i);
            }
        }
    }
    if (order.size() != items.size()) {
        objects->RefuseLoad();
        return;
    }

    const auto positionParam = params.find(1);
    std::int32_t position = positionParam == params.end() ? target->GetChildCount()
                                                          : static_cast<std::int32_t>(positionParam->second);
    if (position > target->GetChildCount())
        position = target->GetChildCount();
    if (position < -1)
        position = -1;
    NoteRowsShiftFrom(RowOfPlace(target, position < 0 ? target->GetChildCount() : position));

    CGTEventManager* events = Events(*this);
    for (CGTTreeItem* item : items) {
        item->SetManager(this);
        if (auto* p = item->GetStateT<CGTTreeItemProp>()) {
            p->linked = CQNCowList<CGTTreeItemRef>();
            p->master.Reset();
        }
        item->SetTreePos(-1); // the source's rows; numbered when the update ends
        if (auto* task = dynamic_cast<CGTTask*>(item->GetObject()))
            task->AttachToTreeItem(item);
        if (!pasted.count(item->Fields().parent.Get())) {
            item->SetParentRef(target);
            target->InsertChildRef(position, item);
            // Later tops go after this one, so its index stays.
            indexes[item] = position >= 0 ? position++ : target->GetChildCount() - 1;
        }
        if (events)
            events->PostTreeItemAdd(item);
    }

    // Pasting into an inserted subproject shows in every project that contains it: parents
    // before children, so each finds its parent's copies made.
    if (target->GetLinkedCount() == 0)
        return;
    for (CGTTreeItem* item : order) {
        CGTTreeItem* parent = item->GetParentItem();
        if (!parent || parent->GetLinkedCount() == 0)
            continue;
        const std::int32_t index = indexes[item];
        const auto copies = parent->Fields().linked;
        for (const CGTTreeItemRef& ref : copies)
            if (CGTTreeItem* shown = ref.Get(); IsLiveItem(shown) && shown->GetManager())
                shown->GetManager()->AddChildItem(shown, index, item);
    }
}
