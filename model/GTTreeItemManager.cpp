#include "model/GTTreeItemManager.h"

#include "kernel/QNArch.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTEventManager.h"
#include "model/GTProject.h"
#include "model/GTProjectManager.h"
#include "model/GTTask.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>
#include <utility>

namespace {

CGTEventManager* Events(const CQNKernelObject& object)
{
    return CGTEventManager::Find(object.GetKernel());
}

// Managers whose rows an undo or redo left to renumber on this thread.
thread_local std::vector<CGTTreeItemManager*> t_unsettled;

std::int32_t ClampPosition(std::int32_t position, const CGTTreeItem& parent)
{
    const std::int32_t count = parent.GetChildCount();
    return position < 0 ? 0 : std::min(position, count);
}

} // namespace

// ---- tree walk ----

CTreeItemAlgorithm::CTreeItemAlgorithm(const CGTTreeItemManager* manager, EGTIterDirection direction,
                                       CGTTreeItem* start, bool includeSubprojects)
    : m_manager(manager),
      m_start(start ? start : (manager ? manager->GetRoot() : nullptr)),
      m_direction(direction >= 0 ? 1 : -1),
      m_includeSubprojects(includeSubprojects)
{
    // A backward walk is at its end from the start.
    if (m_direction > 0 && m_start && m_start->GetChildCount() > 0) {
        m_parent = m_start;
        m_index = 0;
    }
    if (!m_includeSubprojects && !IsEnd() && Get()->IsProjectRoot())
        Step(1);
}

CGTTreeItem* CTreeItemAlgorithm::Get() const
{
    return IsEnd() ? nullptr : m_parent->GetChildItem(m_index);
}

bool CTreeItemAlgorithm::IsEqual(const IteratorAlgorithmT<CGTTreeItem>& other) const
{
    const auto* same = dynamic_cast<const CTreeItemAlgorithm*>(&other);
    return same && same->m_parent == m_parent && same->m_index == m_index;
}

void CTreeItemAlgorithm::Step(std::int32_t k)
{
    if (k * m_direction <= 0)
        return;
    do {
        if (IsEnd())
            return;
        CGTTreeItem* current = Get();
        if (current && current->GetChildCount() > 0 && (m_includeSubprojects || !current->IsProjectRoot())) {
            m_path.push_back(m_index);
            m_parent = current;
            m_index = 0;
        } else {
            ++m_index;
            while (m_index >= m_parent->GetChildCount()) {
                CGTTreeItem* up = m_parent->GetParentItem();
                if (m_parent == m_start || !up) {
                    m_parent = nullptr;
                    m_index = -1;
                    m_path.clear();
                    return;
                }
                // The index of the parent was kept on the way down.
                std::int32_t parentIndex;
                if (!m_path.empty()) {
                    parentIndex = m_path.back();
                    m_path.pop_back();
                } else {
                    parentIndex = m_parent->GetIndex();
                }
                m_index = parentIndex + 1;
                m_parent = up;
            }
        }
    } while (!m_includeSubprojects && !IsEnd() && Get()->IsProjectRoot());
}

CTreeItemAlgorithmTaskOnly::CTreeItemAlgorithmTaskOnly(const CGTTreeItemManager* manager, EGTIterDirection direction,
                                                       CGTTreeItem* start, bool includeSubprojects)
    : CTreeItemAlgorithm(manager, direction, start, includeSubprojects)
{
    // Only the first item is tested: a phase met later is returned like any other item.
    if (!IsEnd()) {
        IGTTask* task = Get()->GetTask();
        if (task && task->IsPhase())
            Step(1);
    }
}

// ---- the manager ----

void CGTTreeItemManager::Init()
{
    if (CQNKernel* kernel = GetKernel())
        if (CQNKernelEventManager* events = kernel->GetKernelEventManager())
            events->AddListener(this);
}

void CGTTreeItemManager::Serialize(CQNArch& archive)
{
    auto* objects = GetContext().GetObjectManager();
    if (!objects)
        return;
    if (archive.IsStoring()) {
        objects->WriteObjectRef(archive, m_project);
        objects->WriteObjectRef(archive, ReadStateT<CGTTreeItemManagerProp>()->root);
        return;
    }
    objects->ReadObjectRef(archive, m_project);
    if (auto* p = GetStateT<CGTTreeItemManagerProp>())
        objects->ReadObjectRef(archive, p->root);
    if (auto* projects = dynamic_cast<CGTProjectManager*>(objects->GetManagerObject(kGTClassProjectManager)))
        projects->NoteLoadedTree(this, archive);
}

CGTTreeItemManager::~CGTTreeItemManager()
{
    if (m_restoreUnsettled)
        std::erase(t_unsettled, this);
}

void CGTTreeItemManager::OnStateRestored(std::int32_t kind)
{
    CQNKernelManager::OnStateRestored(kind);
    if (kind == kRestoredCreated)
        NoteRestoredRow(nullptr, 0, false);
}

void CGTTreeItemManager::SMovedItems::Note(const CGTTreeItem* item, std::int32_t row, bool known)
{
    // Beyond a few dozen items the walk runs to the end rather than search them per row.
    constexpr std::size_t kMaxKept = 64;
    if (to == INT_MAX)
        return;
    to = known && row >= 0 && item && items.size() < kMaxKept ? std::max(to, row) : INT_MAX;
    if (to == INT_MAX)
        items.clear();
    else
        items.push_back(item);
}

std::pair<std::vector<const CGTTreeItem*>, std::int32_t> CGTTreeItemManager::SMovedItems::Take()
{
    std::vector<const CGTTreeItem*> taken = std::exchange(items, {});
    std::sort(taken.begin(), taken.end());
    return {std::move(taken), std::exchange(to, -1)};
}

void CGTTreeItemManager::NoteTouched(const CGTTreeItem* item)
{
    // An item not numbered yet (made in this update) lies under a parent that is noted, and
    // one deleted has left the rows: neither holds the walk back on its own.
    if (!item)
        m_touched.Note(nullptr, -1, false);
    else if (const std::int32_t row = item->GetTreePos(); row >= 0)
        m_touched.Note(item, row, true);
}

void CGTTreeItemManager::NoteRestoredRow(const CGTTreeItem* item, std::int32_t row, bool known)
{
    m_restoreFrom = std::min(m_restoreFrom, std::max(row, 0));
    // An item made again lies under a parent put back with it, which is noted.
    if (known)
        m_restored.Note(item, row, true);
    if (!m_restoreUnsettled) {
        m_restoreUnsettled = true;
        t_unsettled.push_back(this);
    }
    CGTTreeItem::s_rowsUnsettled = true;
}

void CGTTreeItemManager::SettleRestoredRows()
{
    // Cleared first: the renumbering reads rows.
    CGTTreeItem::s_rowsUnsettled = false;
    const std::vector<CGTTreeItemManager*> trees = std::exchange(t_unsettled, {});
    for (CGTTreeItemManager* tree : trees) {
        tree->m_restoreUnsettled = false;
        // A deleted tree waits: the restore that brings it back renumbers it whole.
        if (tree->IsDeleted())
            continue;
        const auto [restored, to] = tree->m_restored.Take();
        tree->Renumber(std::exchange(tree->m_restoreFrom, INT_MAX), false, &restored, to);
    }
}

int CGTTreeItemManager::OnBeginDispatch()
{
    return CQNEventListener::OnBeginDispatch();
}

int CGTTreeItemManager::OnEndDispatch()
{
    if (m_renumberNeeded && !IsDeleted())
        RenumberItems(true);
    m_renumberNeeded = false;
    return CQNEventListener::OnEndDispatch();
}

IGTProject* CGTTreeItemManager::GetProject() const
{
    return GetOwnerProject();
}

CGTProject* CGTTreeItemManager::GetOwnerProject() const
{
    return dynamic_cast<CGTProject*>(m_project.GetObject());
}

void CGTTreeItemManager::SetProject(CGTProject* project)
{
    m_project.Bind(project);
}

CGTTreeItem* CGTTreeItemManager::GetRoot() const
{
    const auto* p = ReadStateT<CGTTreeItemManagerProp>();
    return p ? p->root.Get() : nullptr;
}

IteratorT<IGTTreeItem> CGTTreeItemManager::GetItems(IGTTreeItem* start, bool includeSubprojects) const
{
    return IteratorT<IGTTreeItem>(std::make_unique<CGTInterfaceAlgT<IGTTreeItem, CTreeItemAlgorithm>>(
        CTreeItemAlgorithm(this, GTIterForward, dynamic_cast<CGTTreeItem*>(start), includeSubprojects)));
}

IteratorT<IGTTreeItem> CGTTreeItemManager::GetItemsReverse(IGTTreeItem* start, bool includeSubprojects) const
{
    return IteratorT<IGTTreeItem>(std::make_unique<CGTInterfaceAlgT<IGTTreeItem, CTreeItemAlgorithm>>(
        CTreeItemAlgorithm(this, GTIterBackward, dynamic_cast<CGTTreeItem*>(start), includeSubprojects)));
}

IteratorT<IGTTreeItem> CGTTreeItemManager::GetTaskItems(IGTTreeItem* start, bool includeSubprojects) const
{
    return IteratorT<IGTTreeItem>(std::make_unique<CGTInterfaceAlgT<IGTTreeItem, CTreeItemAlgorithmTaskOnly>>(
        CTreeItemAlgorithmTaskOnly(this, GTIterForward, dynamic_cast<CGTTreeItem*>(start), includeSubprojects)));
}

IteratorT<IGTTreeItem> CGTTreeItemManager::GetTaskItemsReverse(IGTTreeItem* start, bool includeSubprojects) const
{
    return IteratorT<IGTTreeItem>(std::make_unique<CGTInterfaceAlgT<IGTTreeItem, CTreeItemAlgorithmTaskOnly>>(
        CTreeItemAlgorithmTaskOnly(this, GTIterBackward, dynamic_cast<CGTTreeItem*>(start), includeSubprojects)));
}

CGTTreeItem* CGTTreeItemManager::CreateRoot()
{
    auto* objects = GetContext().GetObjectManager();
    auto* root = objects ? dynamic_cast<CGTTreeItem*>(objects->CreateObject(kGTClassTreeItem)) : nullptr;
    if (!root)
        return nullptr;
    if (auto* p = GetStateT<CGTTreeItemManagerProp>())
        p->root.Set(root);
    root->SetManager(this);
    root->SetTreePos(0);
    if (CGTEventManager* events = Events(*this))
        events->PostTreeItemAdd(root);
    return root;
}

void CGTTreeItemManager::NoteRowsShiftFrom(std::int32_t row)
{
    m_renumberNeeded = true;
    // A row below 0 is an item made in this update: it lies after a point already noted.
    if (row >= 0)
        m_renumberFrom = std::min(m_renumberFrom, row);
}

std::int32_t CGTTreeItemManager::RowOfPlace(CGTTreeItem* parent, std::int32_t position) const
{
    if (!parent)
        return -1;
    position = ClampPosition(position, *parent);
    if (position == 0)
        return parent->GetTreePos() >= 0 ? parent->GetTreePos() + 1 : -1;
    const CGTTreeItem* before = parent->GetChildItem(position - 1);
    return before && before->GetTreePos() >= 0 ? before->GetTreePos() + 1 : -1;
}

void CGTTreeItemManager::SetItemParent(CGTTreeItem* item, CGTTreeItem* parent, std::int32_t position)
{
    if (!item || item->IsDeleted())
        return;
    CGTTreeItem* oldParent = item->Fields().parent.Get();
    if (parent == oldParent) {
        if (!oldParent || position == item->GetIndex())
            return;
    }
    // An item under itself or one of its descendants would make the tree a cycle. An item
    // without children (every new one) has no descendants: no walk up a deep tree.
    if (parent && (parent == item || (item->GetChildCount() > 0 && parent->IsDescendantOf(item))))
        return;
    if (CGTTreeItemManager* tree = item->GetManager())
        tree->NoteRowsShiftFrom(item->GetTreePos());
    if (oldParent)
        oldParent->RemoveChildRef(item);
    if (parent) {
        if (CGTTreeItemManager* tree = parent->GetManager())
            tree->NoteRowsShiftFrom(tree->RowOfPlace(parent, position < 0 ? parent->GetChildCount() : position));
        parent->InsertChildRef(position, item);
        item->SetParentRef(parent);
    }
    if (CGTEventManager* events = Events(*this))
        events->PostTreeItemChangeParent(item, oldParent, parent);
}

CGTTreeItem* CGTTreeItemManager::AddChildItem(CGTTreeItem* parent, std::int32_t position, CGTTreeItem* master)
{
    if (!parent)
        return nullptr;
    position = ClampPosition(position, *parent);
    auto* objects = GetContext().GetObjectManager();
    auto* item = objects ? dynamic_cast<CGTTreeItem*>(objects->CreateObject(kGTClassTreeItem)) : nullptr;
    if (!item)
        return nullptr;
    item->SetManager(this);
    if (CGTEventManager* events = Events(*this))
        events->PostTreeItemAdd(item);
    SetItemParent(item, parent, position);
    if (master)
        item->SetMaster(master);
    return item;
}

CGTTreeItem* CGTTreeItemManager::InsertChild(CGTTreeItem* parent, std::int32_t position)
{
    if (!parent)
        return nullptr;
    if (CGTTreeItem* master = parent->GetMaster()) {
        const std::int32_t at = ClampPosition(position, *parent);
        if (CGTTreeItemManager* tree = master->GetManager())
            tree->InsertChild(master, at);
        return parent->GetChildItem(at);
    }
    position = ClampPosition(position, *parent);
    CGTTreeItem* item = AddChildItem(parent, position, nullptr);
    const auto copies = parent->Fields().linked;
    for (const CGTTreeItemRef& copy : copies)
        if (copy && copy->GetManager())
            copy->GetManager()->AddChildItem(copy.Get(), position, item);
    return item;
}

void CGTTreeItemManager::RemoveChild(CGTTreeItem* parent, std::int32_t index)
{
    if (!parent)
        return;
    if (parent->IsMaster()) {
        const auto copies = parent->Fields().linked;
        for (const CGTTreeItemRef& copy : copies)
            if (copy && copy->GetManager())
                copy->GetManager()->DeleteItemTree(copy->GetChildItem(index));
    }
    DeleteItemTree(parent->GetChildItem(index));
}

void CGTTreeItemManager::RemoveChildOfMaster(CGTTreeItem* item, std::int32_t index)
{
    if (item && item->IsMaster())
        RemoveChild(item, index);
}

void CGTTreeItemManager::DeleteItem(CGTTreeItem* item)
{
    if (!item)
        return;
    while (item->IsMaster() && item->GetLinkedCount() > 0) {
        CGTTreeItem* copy = item->GetLinkedItem(0);
        CGTTreeItemManager* tree = copy ? copy->GetManager() : nullptr;
        if (!tree) {
            item->RemoveLinkedCopy(copy);
            continue;
        }
        tree->DeleteItemTree(copy);
    }
    DeleteItemTree(item);
}

void CGTTreeItemManager::DeleteItemTree(CGTTreeItem* item)
{
    if (!item || item->IsDeleted())
        return;
    // Children first, walked with a stack: a tree may be as deep as it is long.
    std::vector<CGTTreeItem*> stack{item};
    while (!stack.empty()) {
        CGTTreeItem* top = stack.back();
        if (CGTTreeItem* child = top->GetChildItem(0); child && !child->IsDeleted()) {
            stack.push_back(child);
            continue;
        }
        stack.pop_back();
        if (top->GetChildCount() > 0) {
            // A deleted item still listed (damaged data): drop the entry so the walk ends.
            top->DropFirstChildRef();
            stack.push_back(top);
            continue;
        }
        CGTTreeItem* parent = top->Fields().parent.Get();
        auto* task = dynamic_cast<CGTTask*>(top->GetObject());
        if (CGTEventManager* events = Events(*this))
            events->PostTreeItemDel(top, task, parent);
        CGTTreeItemManager* tree = top->GetManager() ? top->GetManager() : this;
        tree->SetItemParent(top, nullptr, -1);
        top->SetMaster(nullptr);
        top->MarkDeleted();
    }
}

void CGTTreeItemManager::MoveUpInTree(CGTTreeItem* item)
{
    CGTTreeItem* parent = item ? item->GetParentItem() : nullptr;
    if (!parent)
        return;
    const std::int32_t index = item->GetIndex();
    if (index <= 0)
        return;
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    CGTTreeItem* sibling = parent->GetChildItem(index - 1);
    NoteRowsShiftFrom(sibling ? sibling->GetTreePos() : 0);
    parent->SwapChildren(index - 1, index);
    if (CGTEventManager* events = Events(*this)) {
        events->PostTreeItemMoveUp(item);
        events->PostTreeItemMoveDown(sibling);
    }
}

void CGTTreeItemManager::MoveDownInTree(CGTTreeItem* item)
{
    CGTTreeItem* parent = item ? item->GetParentItem() : nullptr;
    if (!parent)
        return;
    const std::int32_t index = item->GetIndex();
    if (index < 0 || index + 1 >= parent->GetChildCount())
        return;
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    CGTTreeItem* sibling = parent->GetChildItem(index + 1);
    NoteRowsShiftFrom(item->GetTreePos());
    parent->SwapChildren(index, index + 1);
    if (CGTEventManager* events = Events(*this)) {
        events->PostTreeItemMoveDown(item);
        events->PostTreeItemMoveUp(sibling);
    }
}

void CGTTreeItemManager::MoveItemUp(CGTTreeItem* parent, std::int32_t index)
{
    if (!parent || index <= 0)
        return;
    parent = parent->GetMasterOrSelf();
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    if (CGTTreeItem* child = parent->GetChildItem(index); child && child->GetManager())
        child->GetManager()->MoveUpInTree(child);
    const auto copies = parent->Fields().linked;
    for (const CGTTreeItemRef& copy : copies)
        if (CGTTreeItem* child = copy ? copy->GetChildItem(index) : nullptr; child && child->GetManager())
            child->GetManager()->MoveUpInTree(child);
}

void CGTTreeItemManager::MoveItemDown(CGTTreeItem* parent, std::int32_t index)
{
    if (!parent || index < 0 || index >= parent->GetChildCount())
        return;
    parent = parent->GetMasterOrSelf();
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    if (CGTTreeItem* child = parent->GetChildItem(index); child && child->GetManager())
        child->GetManager()->MoveDownInTree(child);
    const auto copies = parent->Fields().linked;
    for (const CGTTreeItemRef& copy : copies)
        if (CGTTreeItem* child = copy ? copy->GetChildItem(index) : nullptr; child && child->GetManager())
            child->GetManager()->MoveDownInTree(child);
}

void CGTTreeItemManager::RenumberItems(bool post)
{
    if (CGTTreeItem::s_rowsUnsettled)
        SettleRestoredRows();
    const std::int32_t from = m_renumberFrom;
    m_renumberFrom = INT_MAX;
    const auto [touched, to] = m_touched.Take();
    Renumber(from, post, &touched, to);
}

void CGTTreeItemManager::RenumberAll()
{
    m_renumberFrom = INT_MAX;
    m_touched.Take();
    Renumber(0, true);
}

void CGTTreeItemManager::Renumber(std::int32_t fromRow, bool post, const std::vector<const CGTTreeItem*>* moved,
                                  std::int32_t movedTo)
{
    CGTTreeItem* root = GetRoot();
    if (!root || fromRow == INT_MAX)
        return;
    // A full log is emptied by a walk of every row: each applies what it waits for as it is
    // read and is numbered afresh.
    const bool compact = m_rowShifts.size() >= kMaxRowShifts;
    if (compact) {
        fromRow = 0;
        moved = nullptr;
    }
    // The rows this walk writes take a stamp of their own: a shift it logs is not theirs.
    const std::uint32_t stamp = ++CGTTreeItem::s_rowSerial;
    struct Frame {
        CGTTreeItem* parent;
        std::int32_t index;
    };
    std::vector<Frame> path;
    // Rows before fromRow are still right, and ascend among siblings: descend by binary search
    // to the last item numbered below fromRow, then renumber everything after it.
    CGTTreeItem* node = root;
    if (fromRow > 1) {
        for (;;) {
            const auto& children = node->Fields().children;
            std::size_t lo = 0, hi = children.size();
            while (lo < hi) {
                const std::size_t mid = lo + (hi - lo) / 2;
                const CGTTreeItem* c = children[mid].Get();
                const std::int32_t r = c ? c->GetTreePos() : -1;
                if (r >= 1 && r < fromRow)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            if (lo == 0)
                break;
            path.push_back({node, static_cast<std::int32_t>(lo - 1)});
            node = children[lo - 1].Get();
        }
    }
    std::int32_t counter = node == root ? 1 : node->GetTreePos() + 1;
    CGTEventManager* events = post ? Events(*this) : nullptr;

    // The walk keeps an iterator per level (an index into a long list is a search from the
    // list's root) and asks a few items ahead for their objects and records: the items of a
    // long plan lie scattered over the heap, and nothing is written but their numbers.
    using Children = CQNCowList<CGTTreeItemRef>;
    static constexpr std::size_t kObjectAhead = 24;
    static constexpr std::size_t kRecordAhead = 12;
    struct Level {
        Children::const_iterator at, object, record, end;
    };
    std::vector<Level> levels;
    const auto enter = [&levels](const CGTTreeItem* parent, std::size_t index) {
        const Children& children = parent->Fields().children;
        Level level{children.begin(), {}, {}, children.end()};
        std::advance(level.at, std::min(index, children.size()));
        level.record = level.at;
        std::advance(level.record, std::min(kRecordAhead, children.size() - level.at.index()));
        level.object = level.record;
        std::advance(level.object, std::min(kObjectAhead - kRecordAhead, children.size() - level.record.index()));
        levels.push_back(level);
    };
    // Steps to the next item in depth-first order.
    const auto advance = [&](const CGTTreeItem* item) {
        if (item && item->GetChildCount() > 0) {
            enter(item, 0);
            return;
        }
        while (!levels.empty()) {
            Level& top = levels.back();
            if (top.object != top.end)
                ++top.object;
            if (top.record != top.end)
                ++top.record;
            if (++top.at != top.end)
                return;
            levels.pop_back();
        }
    };
    if (node == root) {
        if (root->GetChildCount() > 0)
            enter(root, 0);
    } else {
        for (const Frame& frame : path)
            enter(frame.parent, static_cast<std::size_t>(frame.index));
        advance(node);
    }
    const auto underMoved = [moved](const CGTTreeItem* item) {
        for (; item; item = item->GetParentItem())
            if (std::binary_search(moved->begin(), moved->end(), item))
                return true;
        return false;
    };
    while (!levels.empty()) {
        const Level& top = levels.back();
        if (top.object != top.end)
            __builtin_prefetch(top.object->Get());
        if (top.record != top.end)
            if (const CGTTreeItem* ahead = top.record->Get())
                __builtin_prefetch(ahead->ReadState());
        CGTTreeItem* item = top.at->Get();
        const std::int32_t row = item ? item->GetTreePos() : -1;
        // A row numbered for the first time is news already (its item was made): an append
        // tells nobody that rows were renumbered.
        if (events && row >= 0 && row != counter) {
            events->PostTreeItemChangeTreePos(item, row);
            events = nullptr;
        }
        // Past every item moved or put back and outside their subtrees, the items from here on
        // follow each other as before: an indent or a move (or its undo) renumbers only the rows
        // it moved, and an insert or delete logs the distance the rest moved by. The rows before
        // the walk's start stand below this one, so the shift passes them over.
        if (moved && item && counter > movedTo && row > movedTo && row >= fromRow && !underMoved(item)) {
            if (row != counter) {
                m_rowShifts.push_back({stamp, row, counter - row});
                CGTTreeItem::s_lastRowShift = std::max(CGTTreeItem::s_lastRowShift, stamp);
            }
            break;
        }
        if (item)
            item->SetTreePos(counter);
        ++counter;
        advance(item);
    }
    if (compact && levels.empty())
        m_rowShifts.clear();
}

std::int32_t CGTTreeItemManager::ShiftedRow(std::int32_t row, std::uint32_t stamp) const
{
    auto shift = std::upper_bound(m_rowShifts.begin(), m_rowShifts.end(), stamp,
                                  [](std::uint32_t s, const SRowShift& logged) { return s < logged.stamp; });
    for (; shift != m_rowShifts.end(); ++shift)
        if (row >= shift->from)
            row += shift->delta;
    return row;
}

bool CGTTreeItemManager::HasConsistentShape() const
{
    CGTTreeItem* root = GetRoot();
    if (!root)
        return false;
    if (root->Fields().parent)
        return false;
    std::unordered_set<const CGTTreeItem*> seen{root};
    std::vector<const CGTTreeItem*> stack{root};
    while (!stack.empty()) {
        const CGTTreeItem* item = stack.back();
        stack.pop_back();
        for (const CGTTreeItemRef& ref : item->Fields().children) {
            const CGTTreeItem* child = ref.Get();
            // A missing child, one that names another parent, or one met twice (a loop, or
            // an item listed under two parents) would make every walk wrong or endless.
            if (!child || child->IsDeleted() || child->Fields().parent.Get() != item || !seen.insert(child).second)
                return false;
            stack.push_back(child);
        }
    }
    return true;
}
