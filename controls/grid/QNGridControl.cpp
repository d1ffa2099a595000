#include "controls/grid/QNGridControl.h"

#include "controls/grid/QNGridControlCell.h"
#include "controls/grid/QNGridControlColumnHeader.h"
#include "controls/styles/QNGridControlStyleManager.h"
#include "framework/QNTableWalk.h"
#include "kernel/QNStateUndoManager.h"

#include <algorithm>
#include <string>
#include <typeinfo>
#include <unordered_set>
#include <utility>
#include <vector>

void CQNGridControl::RegisterClasses(FactoryMap& classes)
{
    classes[&QN_CLASS_RECORD(CQNGridControlCell)] = &MakeObject<CQNGridControlCell>;
    classes[&QN_CLASS_RECORD(CQNGridControlRow)] = &MakeObject<CQNGridControlRow>;
    classes[&QN_CLASS_RECORD(CQNGridControlColumnHeader)] = &MakeObject<CQNGridControlColumnHeader>;
    classes[&QN_CLASS_RECORD(CQNGridControlHeaderRow)] = &MakeObject<CQNGridControlHeaderRow>;
    classes[&QN_CLASS_RECORD(CQNGridControlNode)] = &MakeObject<CQNGridControlNode>;
    classes[&QN_CLASS_RECORD(CQNGridControlRoot)] = &MakeObject<CQNGridControlRoot>;
    AddSingleInstanceClass(&QN_CLASS_RECORD(CQNGridControlHeaderRow));
    AddSingleInstanceClass(&QN_CLASS_RECORD(CQNGridControlRoot));
}

void CQNGridControl::InitManager()
{
    CQNUpdateBracket<CQNGridControl> update(*this);
    SetContainerRow(dynamic_cast<CQNGridControlRow*>(CreateKernelObject(&QN_CLASS_RECORD(CQNGridControlHeaderRow))));
    m_root = MakeObjectRef(dynamic_cast<CQNGridControlRoot*>(CreateKernelObject(&QN_CLASS_RECORD(CQNGridControlRoot))));
    // One listener for the default style: a change repaints the grid once instead of
    // reaching every row and cell.
    if (CQNGridControlStyleManager* styles = GetStyleManager())
        if (CQNGridControlStyle* def = styles->GetDefaultStyle())
            def->AddListener(this);
    if (CQNStateUndoManager* undo = GetGridContext().GetUndoManager())
        undo->AddListener(this);
    RebuildRows(true);
}

void CQNGridControl::OnBeforeLoad()
{
    GetGridContext().DropPendingRows();
}

void CQNGridControl::AfterPaste(const std::vector<std::int32_t>& pastedIds)
{
    GetGridContext().ResolvePendingRows();
    CQNObjectManager_RTTIObject* table = GetTable();
    TQNCastByClass<CQNGridControlRow> asRow;
    TQNCastByClass<CQNGridControlStyle> asStyle;
    TQNCastByClass<CQNGridControlStyleAttrib> asAttrib;
    m_pastedStylesOnly = table != nullptr;
    for (std::int32_t id : pastedIds) {
        auto* object = table ? table->FindObject(id) : nullptr;
        if (CQNGridControlRow* row = asRow(object))
            row->TakeLoadedCells();
        if (!asStyle(object) && !asAttrib(object))
            m_pastedStylesOnly = false;
    }
}

void CQNGridControl::OnLoadEnded()
{
    // A task paste brings its rows' styles here: walking every row of the plan for them made
    // the paste cost the plan, and filled every stale row on the way.
    if (std::exchange(m_pastedStylesOnly, false))
        return;
    CQNGridControlHeaderManager::OnLoadEnded();
    RepairTree();
    TranslateStyleIds();
    if (CQNGridControlRoot* root = GetRoot())
        root->Reattach();
    if (CQNGridControlStyleManager* styles = GetStyleManager())
        if (CQNGridControlStyle* def = styles->GetDefaultStyle())
            def->AddListener(this);
    RebuildRows(true);
    RecalcColumns(true);
}

CQNGridControlNode* CQNGridControl::InsertNode(CQNGridControlNode* parent, int index)
{
    if (!parent || parent->IsDeleted())
        return nullptr;
    CQNUpdateBracket<CQNGridControl> update(*this);
    // A new row asks for a layout; the splice below lays it out where it lands.
    std::uint8_t* flags = GetLayoutFlags();
    const std::uint8_t layoutWas = flags[kGridRowsLayoutDirty];
    auto* node = dynamic_cast<CQNGridControlNode*>(CreateKernelObject(&QN_CLASS_RECORD(CQNGridControlNode)));
    auto* row = dynamic_cast<CQNGridControlRow*>(CreateKernelObject(&QN_CLASS_RECORD(CQNGridControlRow)));
    flags[kGridRowsLayoutDirty] = layoutWas;
    if (node && row) {
        node->SetContainerRow(row);
        row->SetOwner(node);
        node->SetParent(parent);
        if (auto* children = parent->WriteChildren()) {
            const int count = static_cast<int>(children->size());
            const std::size_t at = index >= 0 && index < count ? static_cast<std::size_t>(index) : children->size();
            children->insert(at, MakeObjectRef(node));
        }
        NoteTreeChanged(parent);
    } else {
        GetGridContext().SetLayoutFlag(kGridRowsLayoutDirty);
    }
    return node;
}

void CQNGridControl::RemoveNode(CQNGridControlNode* parent, int index)
{
    if (!parent || index < 0 || index >= parent->GetChildCount())
        return;
    CQNUpdateBracket<CQNGridControl> update(*this);
    if (CQNGridControlNode* child = parent->GetChildNode(index))
        child->MarkDeleted();
    if (auto* children = parent->WriteChildren())
        children->erase(static_cast<std::size_t>(index));
    NoteTreeChanged(parent);
    GetGridContext().SetLayoutFlag(kGridContentSizeDirty);
}

void CQNGridControl::MoveNode(CQNGridControlNode* node, CQNGridControlNode* parent, int index)
{
    if (!node || !parent || index < 0 || index > parent->GetChildCount())
        return;
    CQNGridControlNode* oldParent = node->GetParent();
    const int oldIndex = node->GetIndexInParent();
    if (oldParent == parent && oldIndex == index)
        return;
    // A node moved into its own subtree would leave the tree as a loop.
    if (parent->IsUnder(node))
        return;
    CQNUpdateBracket<CQNGridControl> update(*this);
    if (oldParent == parent && oldIndex >= 0 && oldIndex < index)
        --index;
    if (oldParent && oldIndex >= 0)
        if (auto* children = oldParent->WriteChildren())
            children->erase(static_cast<std::size_t>(oldIndex));
    if (auto* children = parent->WriteChildren())
        children->insert(static_cast<std::size_t>(index), MakeObjectRef(node));
    node->SetParent(parent);
    if (oldParent)
        NoteTreeChanged(oldParent);
    NoteTreeChanged(parent);
}

void CQNGridControl::SetNodeExpanded(CQNGridControlNode* node, bool expanded)
{
    if (!node)
        return;
    // Noted first: the flag's own update ends with the rebuild.
    NoteTreeChanged(node);
    node->SetExpandedFlag(expanded);
    RebuildRows(false);
    CQNGridControlRow* row = node->GetRow();
    Notify(GridNotifyCode::NodeExpanded, row ? row->GetIndex() : -1, expanded ? 1 : 0);
    InvalidateView();
}

CQNGridControlNode* CQNGridControl::GetNodeOfRow(CQNGridControlRow* row) const
{
    if (!row)
        return nullptr;
    auto* node = row->GetNode();
    return node ? node : GetRoot();
}

void CQNGridControl::SetTreeColumn(int column)
{
    const Prop* r = ReadStateT<Prop>();
    if (!r || r->treeColumn == column)
        return;
    CQNUpdateBracket<CQNGridControl> update(*this);
    if (Prop* p = GetStateT<Prop>())
        p->treeColumn = column;
    InvalidateView();
}

int CQNGridControl::GetTreeColumn() const
{
    const Prop* p = ReadStateT<Prop>();
    return p ? p->treeColumn : 0;
}

void CQNGridControl::ShowTree(bool shown)
{
    if (m_treeShown == shown)
        return;
    m_treeShown = shown;
    InvalidateView();
}

void CQNGridControl::RebuildFullList()
{
    WalkTree(true, nullptr);
}

bool CQNGridControl::IsSortActive() const
{
    return GetSortState() != kUnsorted && m_comparator && m_comparator->IsSortable(GetSortColumn());
}

bool CQNGridControl::IsFilterActive() const
{
    return m_comparator && m_comparator->IsFilterActive();
}

bool CQNGridControl::IsTreeShown() const
{
    return m_treeShown && !IsFilterActive() && !IsSortActive();
}

bool CQNGridControl::RowComesBefore(CQNGridControlRow* a, CQNGridControlRow* b, int column, bool descending) const
{
    if (descending)
        std::swap(a, b);
    if (m_comparator) {
        const int r = m_comparator->Compare(a, b, column);
        if (r != 0)
            return r == 2;
    }
    const CQNGridControlCell* ca = a ? a->GetCell(column) : nullptr;
    const CQNGridControlCell* cb = b ? b->GetCell(column) : nullptr;
    return (ca ? ca->GetText() : std::u16string()) < (cb ? cb->GetText() : std::u16string());
}

void CQNGridControl::NoteTreeChanged(CQNGridControlNode* node)
{
    // A block under a few parents notes a node per row; past this many, one walk is cheaper.
    constexpr std::size_t kMostNoted = 4096;
    if (!m_fullListDirty && !GetLayoutFlags()[kGridRowsLayoutDirty]) {
        m_rowsSpliceable = true;
        m_notedNodes.clear();
    }
    m_fullListDirty = true;
    m_treeChanged = true;
    // A block of rows moved under one parent notes the same two nodes over and over; other
    // repeats go at the rebuild.
    const auto recent = m_notedNodes.end() - static_cast<std::ptrdiff_t>(std::min<std::size_t>(m_notedNodes.size(), 4));
    if (m_rowsSpliceable && std::find(recent, m_notedNodes.end(), node) != m_notedNodes.end())
        return;
    if (m_rowsSpliceable && node && m_notedNodes.size() < kMostNoted) {
        m_notedNodes.push_back(node);
        return;
    }
    m_rowsSpliceable = false;
    m_notedNodes.clear();
}

void CQNGridControl::RebuildRows(bool force)
{
    std::uint8_t* flags = GetLayoutFlags();
    if (m_treeChanged) {
        m_treeChanged = false;
        const bool splice = !force && m_rowsSpliceable && m_fullListDirty && !flags[kGridRowsLayoutDirty] &&
                            !IsFilterActive() && !IsSortActive();
        m_rowsSpliceable = false;
        int firstChanged = GetLayoutRowCount();
        if (splice && SpliceNotedChanges(firstChanged)) {
            m_notedNodes.clear();
            UpdateContentSize(true);
            Notify(GridNotifyCode::RowsRebuilt, firstChanged);
            return;
        }
        m_notedNodes.clear();
        // What changed shows in the layout too: both lists are made again.
        flags[kGridRowsLayoutDirty] = 1;
        m_fullListDirty = true;
    }
    const bool fullList = m_fullListDirty || force;
    if (!force && !flags[kGridRowsLayoutDirty]) {
        if (fullList)
            RebuildFullList();
        return;
    }
    const bool filter = IsFilterActive();
    const bool sort = IsSortActive();
    // The tree's own order needs one walk for both lists; a filter or sort orders the full list.
    if (fullList && (filter || sort))
        RebuildFullList();
    ClearLayoutRows();
    double top = 0.0;
    if (filter || sort) {
        for (CQNGridControlRow* row : m_fullRows)
            row->SetVisible(false);
        if (CQNGridControlRow* header = GetHeaderRow(); header && header->IsAlive() && GetHeaderRowCount() > 0)
            AddVisibleRow(header, top);
        std::vector<CQNGridControlRow*> rows;
        rows.reserve(m_fullRows.size());
        for (CQNGridControlRow* row : m_fullRows)
            if (row != GetHeaderRow() && row->GetHeight() != 0.0)
                rows.push_back(row);
        const int column = GetSortColumn();
        if (sort) {
            // Stable: an owner's comparator need not be a strict weak order, and rows that
            // compare equal keep their tree order.
            const bool descending = GetSortState() == kSortDescending;
            std::stable_sort(rows.begin(), rows.end(), [&](CQNGridControlRow* a, CQNGridControlRow* b) {
                return RowComesBefore(a, b, column, descending);
            });
        }
        m_rowsFiltered = false;
        for (CQNGridControlRow* row : rows) {
            const bool shown = m_comparator ? m_comparator->IsRowShown(row, column) : true;
            row->SetVisible(shown);
            if (shown)
                AddVisibleRow(row, top);
        }
        if (sort)
            Notify(GridNotifyCode::RowsSorted);
        if (m_rowsFiltered)
            Notify(GridNotifyCode::RowsFiltered);
    } else {
        WalkTree(fullList, &top);
    }
    flags[kGridRowsLayoutDirty] = 0;
    UpdateContentSize(true);
    Notify(GridNotifyCode::RowsRebuilt);
}

template <typename Visit>
void CQNGridControl::WalkChildren(const CQNGridControlNode& parent, std::size_t first, std::size_t last, int level,
                                  bool shown, bool hiddenToo, Visit&& visit)
{
    // Each entry carries whether its row is shown, so one walk gives the full list and the
    // layout; a chain of 100,000 nodes is a valid tree.
    struct CEntry {
        CQNGridControlNode* node;
        int level;
        bool shown;
    };
    std::vector<CEntry> stack;
    auto pushChildren = [&stack](const CQNGridControlNode& node, std::size_t from, std::size_t to, int depth, bool show) {
        if (const auto* children = node.ReadChildren())
            for (std::size_t i = std::min(to, children->size()); i-- > from;)
                stack.push_back({(*children)[i].Get(), depth, show});
    };
    const std::uint32_t stamp = ++m_walkStamp;
    pushChildren(parent, first, last, level, shown);
    while (!stack.empty()) {
        const CEntry entry = stack.back();
        stack.pop_back();
        CQNGridControlNode* node = entry.node;
        if (!node || node->IsDeleted() || !node->MarkWalked(stamp))
            continue;
        visit(*node, entry.level, entry.shown);
        const bool childrenShown = entry.shown && node->IsExpanded();
        if (hiddenToo || childrenShown)
            pushChildren(*node, 0, static_cast<std::size_t>(-1), entry.level + 1, childrenShown);
    }
}

void CQNGridControl::WalkTree(bool fullList, double* top)
{
    const bool layout = top != nullptr;
    if (fullList) {
        for (CQNGridControlRow* row : m_fullRows)
            row->SetIndex(-1);
        m_fullRows.clear();
        m_fullLevels.clear();
    } else if (layout) {
        // The walk below stops at a collapsed node: unmark every row first, or a row under a
        // node collapsed since the last layout would still count as shown.
        for (CQNGridControlRow* row : m_fullRows)
            row->SetVisible(false);
    }
    CQNGridControlRow* header = GetHeaderRow();
    if (header && header->IsAlive()) {
        if (fullList) {
            m_fullRows.push_back(header);
            m_fullLevels.push_back(0);
        }
        if (layout) {
            header->SetVisible(false); // the walk marks node rows only
            if (GetHeaderRowCount() > 0)
                AddVisibleRow(header, *top);
        }
    }
    CQNGridControlRoot* root = GetRoot();
    if (root && (fullList || root->IsExpanded()))
        WalkChildren(*root, 0, static_cast<std::size_t>(-1), 1, layout && root->IsExpanded(), fullList,
                     [&](CQNGridControlNode& node, int level, bool shown) {
                         CQNGridControlRow* row = node.GetRow();
                         if (!row || !row->IsAlive())
                             return;
                         if (fullList) {
                             m_fullRows.push_back(row);
                             m_fullLevels.push_back(level);
                         }
                         if (layout) {
                             row->SetVisible(shown);
                             if (shown && row->GetHeight() != 0.0)
                                 AddVisibleRow(row, *top);
                         }
                     });
    if (fullList) {
        m_fullNumbers.Reset();
        for (std::size_t i = 0; i < m_fullRows.size(); ++i)
            m_fullRows[i]->SetIndex(static_cast<int>(i));
        m_fullListDirty = false;
    }
}

bool CQNGridControl::SpliceNotedChanges(int& firstChanged)
{
    CQNGridControlRoot* root = GetRoot();
    if (!root || m_fullLevels.size() != m_fullRows.size())
        return false;
    // More splices than this make one walk cheaper: each moves the lists' tails.
    constexpr int kMostSplices = 16;
    // Nodes still in the tree, the highest first (same depths in row order, so the rows
    // renumbered between two splices stay few): a subtree walked again for a node above holds
    // the changes below it already.
    struct CNoted {
        int depth;
        std::size_t place;
        CQNGridControlNode* node;
    };
    std::vector<CQNGridControlNode*> sortedNoted(m_notedNodes);
    std::sort(sortedNoted.begin(), sortedNoted.end());
    sortedNoted.erase(std::unique(sortedNoted.begin(), sortedNoted.end()), sortedNoted.end());
    const auto isNoted = [&](const CQNGridControlNode* n) {
        return std::binary_search(sortedNoted.begin(), sortedNoted.end(), n);
    };
    std::vector<CNoted> noted;
    int topmost = 0;
    for (CQNGridControlNode* node : sortedNoted) {
        int depth = 0;
        bool underNoted = false;
        const CQNGridControlNode* n = node;
        while (n && n != root && !n->IsDeleted()) {
            n = n->GetParent();
            underNoted = underNoted || isNoted(n);
            ++depth;
        }
        if (n != root)
            continue;
        // A node with no noted node above it is spliced for sure.
        if (!underNoted && ++topmost > kMostSplices)
            return false;
        noted.push_back({depth, PlaceInFullList(node->GetRow()), node});
    }
    std::sort(noted.begin(), noted.end(), [](const CNoted& a, const CNoted& b) {
        return a.depth != b.depth ? a.depth < b.depth : a.place < b.place;
    });
    const std::uint32_t before = m_walkStamp;
    int splices = 0;
    for (const CNoted& entry : noted) {
        if (entry.node->WalkedSince(before, m_walkStamp))
            continue;
        if (++splices > kMostSplices || !SpliceChildren(*entry.node, firstChanged))
            return false;
    }
    m_fullListDirty = false;
    return true;
}

bool CQNGridControl::SpliceChildren(CQNGridControlNode& node, int& firstChanged)
{
    const std::size_t size = m_fullRows.size();
    // The run of the node's rows in the full list: [begin, end), its children at level + 1.
    std::size_t begin = 0;
    int level = 0;
    bool shown = node.IsExpanded();
    if (&node == GetRoot()) {
        begin = size > 0 && m_fullRows[0] == GetHeaderRow() ? 1 : 0;
    } else {
        const std::size_t at = PlaceInFullList(node.GetRow());
        if (at >= size)
            return false;
        begin = at + 1;
        level = m_fullLevels[at];
        shown = shown && m_fullRows[at]->IsVisible();
    }
    const std::size_t end = RunEnd(begin, level);
    const auto* children = node.ReadChildren();
    const std::size_t count = children ? children->size() : 0;
    const auto childAt = [&](std::size_t k) -> CQNGridControlNode* {
        CQNGridControlNode* child = (*children)[k].Get();
        return child && !child->IsDeleted() ? child : nullptr;
    };
    const auto rowOfChild = [&](std::size_t k) -> const CQNGridControlRow* {
        const CQNGridControlNode* child = childAt(k);
        return child ? child->GetRow() : nullptr;
    };
    // Children kept at either end keep their rows where they are, unless the node was opened
    // or closed: then every child shows or hides.
    std::size_t from = begin;
    std::size_t to = end;
    std::size_t firstChild = 0;
    std::size_t lastChild = count;
    if (begin == end || m_fullRows[begin]->IsVisible() == shown) {
        while (firstChild < count && from < end && m_fullRows[from] == rowOfChild(firstChild)) {
            from = RunEnd(from + 1, level + 1);
            ++firstChild;
        }
        while (lastChild > firstChild && to > from) {
            std::size_t at = to - 1;
            while (at > from && m_fullLevels[at] > level + 1)
                --at;
            if (m_fullRows[at] != rowOfChild(lastChild - 1))
                break;
            to = at;
            --lastChild;
        }
    }
    if (from == to && firstChild == lastChild)
        return true;
    // A child moved here from a place not spliced yet leaves that place first.
    for (std::size_t k = firstChild; k < lastChild; ++k) {
        const CQNGridControlNode* child = childAt(k);
        const std::size_t at = child ? PlaceInFullList(child->GetRow()) : m_fullRows.size();
        if (at >= m_fullRows.size() || (at >= from && at < to))
            continue;
        const std::size_t runEnd = RunEnd(at + 1, m_fullLevels[at]);
        // Its old rows holding this node's would make a loop of the lists.
        if (at < begin && runEnd >= begin)
            return false;
        if (!ReplaceFullRows(at, runEnd, firstChanged, [](std::vector<CQNGridControlRow*>&, std::vector<int>&) { return true; }))
            return false;
        if (at < from) {
            begin -= at < begin ? runEnd - at : 0;
            from -= runEnd - at;
            to -= runEnd - at;
        }
    }
    return ReplaceFullRows(from, to, firstChanged, [&](std::vector<CQNGridControlRow*>& rows, std::vector<int>& levels) {
        bool tidy = true;
        WalkChildren(node, firstChild, lastChild, level + 1, shown, true, [&](CQNGridControlNode& child, int depth, bool show) {
            CQNGridControlRow* row = child.GetRow();
            // A node without a live row would leave its children a level too deep; a row still
            // listed elsewhere would be listed twice.
            if (!row || !row->IsAlive() || PlaceInFullList(row) < m_fullRows.size()) {
                tidy = false;
                return;
            }
            row->SetVisible(show);
            rows.push_back(row);
            levels.push_back(depth);
        });
        return tidy;
    });
}

std::size_t CQNGridControl::PlaceInFullList(const CQNGridControlRow* row) const
{
    const int at = row && row->IsAlive() ? FullIndexOf(*row) : -1;
    return at >= 0 ? static_cast<std::size_t>(at) : m_fullRows.size();
}

std::size_t CQNGridControl::RunEnd(std::size_t from, int level) const
{
    while (from < m_fullLevels.size() && m_fullLevels[from] > level)
        ++from;
    return from;
}

template <typename Fill>
bool CQNGridControl::ReplaceFullRows(std::size_t from, std::size_t to, int& firstChanged, Fill&& fill)
{
    const std::size_t layoutFirst = LayoutPositionOf(static_cast<int>(from));
    const std::size_t layoutLast = LayoutPositionOf(static_cast<int>(to));
    for (std::size_t i = from; i < to; ++i) {
        m_fullRows[i]->SetIndex(-1);
        m_fullRows[i]->SetVisible(false);
    }
    std::vector<CQNGridControlRow*> rows;
    std::vector<int> levels;
    if (!fill(rows, levels))
        return false;
    // Rows below keep their order: their indexes follow when read.
    m_fullNumbers.Splice(from, to, rows.size(), m_fullRows.size(), [this](std::size_t i, int delta) {
        m_fullRows[i]->SetIndex(m_fullRows[i]->GetStoredIndex() + delta);
    });
    const auto at = static_cast<std::ptrdiff_t>(from);
    if (rows.size() == to - from) {
        std::copy(rows.begin(), rows.end(), m_fullRows.begin() + at);
        std::copy(levels.begin(), levels.end(), m_fullLevels.begin() + at);
    } else {
        m_fullRows.erase(m_fullRows.begin() + at, m_fullRows.begin() + static_cast<std::ptrdiff_t>(to));
        m_fullRows.insert(m_fullRows.begin() + at, rows.begin(), rows.end());
        m_fullLevels.erase(m_fullLevels.begin() + at, m_fullLevels.begin() + static_cast<std::ptrdiff_t>(to));
        m_fullLevels.insert(m_fullLevels.begin() + at, levels.begin(), levels.end());
    }
    for (std::size_t i = from; i < from + rows.size(); ++i)
        m_fullRows[i]->SetIndex(m_fullNumbers.StoredFor(i));
    ReplaceLayoutRows(layoutFirst, layoutLast, rows);
    firstChanged = std::min(firstChanged, static_cast<int>(layoutFirst));
    return true;
}

void CQNGridControl::SortByColumn(int column)
{
    int state = kSortAscending;
    if (column == m_sortColumn)
        state = (m_sortState + 1) % 3;
    m_sortState = state;
    m_sortColumn = state == kUnsorted ? -1 : column;
    RebuildRows(true);
    InvalidateView();
}

void CQNGridControl::Serialize(CQNArch& archive)
{
    CQNGridControlCustom::Serialize(archive);
    if (archive.IsStoring()) {
        WriteRef(archive, m_root);
        archive.WriteInt(GetTreeColumn());
        archive.WriteBool(m_treeShown);
        return;
    }
    ReadRef(archive, m_root);
    if (Prop* p = GetStateT<Prop>())
        archive.ReadInt(p->treeColumn);
    archive.ReadBool(m_treeShown);
}

void CQNGridControl::ResolveRefs()
{
    CQNGridControlCustom::ResolveRefs();
    if (!ResolveRef(m_root))
        // The kernel's own root stays the root: a grid never goes without a tree.
        m_root = MakeObjectRef(dynamic_cast<CQNGridControlRoot*>(CreateKernelObject(&QN_CLASS_RECORD(CQNGridControlRoot))));
    if (!m_row.Get())
        SetContainerRow(dynamic_cast<CQNGridControlRow*>(CreateKernelObject(&QN_CLASS_RECORD(CQNGridControlHeaderRow))));
}

void CQNGridControl::CollectRefs(std::vector<CQNGridControlObject*>& refs) const
{
    CQNGridControlCustom::CollectRefs(refs);
    refs.push_back(m_root.Get());
}

bool CQNGridControl::OnNotify(CQNBroadcaster* sender, CQNNotification* notification)
{
    if (!notification)
        return false;
    if (notification->IsKindOf(&QN_CLASS_RECORD(CQNGridControlStyleNotification))) {
        InvalidateView();
        return false;
    }
    if (notification->IsKindOf(&QN_CLASS_RECORD(CQNStateUndoNotification))) {
        // Undo and redo put records back outside any grid update: rebuild what they moved and
        // keep the selection by layout row. Cells they restored are made again when read.
        MarkAllRowsStale();
        SaveSelection();
        RecalcColumns(true);
        // Restored nodes and rows noted what they moved; a sort or filter orders them again.
        RebuildRowsIfChanged();
        ClearSelection();
        RestoreSelection();
        InvalidateView();
        return false;
    }
    return CQNGridControlCustom::OnNotify(sender, notification);
}

void CQNGridControl::OnStateRestored(std::int32_t kind)
{
    CQNGridControlCustom::OnStateRestored(kind);
    NoteRowsRestored(true);
}

std::intptr_t CQNGridControl::Notify(GridNotifyCode code, std::intptr_t object, std::intptr_t value)
{
    CQNGridNotificationMessage message(code, object, value, this);
    BroadcastNotification(&message);
    return message.GetValue();
}

CQNGridControl::CTreeLoadGuard CQNGridControl::SaveTreeGuard() const
{
    CTreeLoadGuard guard;
    guard.header = SaveLoadGuard();
    guard.root = m_root;
    guard.treeShown = m_treeShown;
    guard.rootExpanded = m_root.Get() ? m_root.Get()->IsExpanded() : true;
    return guard;
}

void CQNGridControl::RestoreTreeGuard(const CTreeLoadGuard& guard)
{
    RestoreLoadGuard(guard.header);
    m_root = guard.root;
    m_treeShown = guard.treeShown;
    if (m_root.Get())
        m_root.Get()->SetExpandedFlag(guard.rootExpanded);
}

void CQNGridControl::RepairTree()
{
    CQNGridControlRoot* root = GetRoot();
    if (!root)
        return;
    root->SetLoadedParent(nullptr);
    // Ids come from the table's counter: a flag per id costs far less than a set with a node
    // per grid node. An id outside the counter's span (never made by this table) falls back
    // to the set.
    CQNObjectManager_RTTIObject* table = GetTable();
    std::vector<bool> seenIds(table ? static_cast<std::size_t>(std::max(table->PeekNextID(), 0)) : 0);
    std::unordered_set<const CQNGridControlNode*> seenOthers;
    const auto firstMeeting = [&](const CQNGridControlNode* node) {
        const std::int32_t id = node->GetID();
        if (id < 0 || static_cast<std::size_t>(id) >= seenIds.size())
            return seenOthers.insert(node).second;
        if (seenIds[static_cast<std::size_t>(id)])
            return false;
        seenIds[static_cast<std::size_t>(id)] = true;
        return true;
    };
    firstMeeting(root);
    std::vector<CQNGridControlNode*> stack{root};
    while (!stack.empty()) {
        CQNGridControlNode* node = stack.back();
        stack.pop_back();
        const auto* children = node->ReadChildren();
        if (!children)
            continue;
        CQNCowList<CQNObjectRefT<CQNGridControlNode>> kept;
        bool changed = false;
        for (const auto& child : *children) {
            if (!child.Get() || child.Get()->IsDeleted() || !firstMeeting(child.Get())) {
                changed = true; // a node met twice, or a loop back up the tree
                continue;
            }
            kept.push_back(child);
            if (child.Get()->GetParent() != node)
                child.Get()->SetLoadedParent(node);
            stack.push_back(child.Get());
        }
        if (changed)
            if (auto* write = node->WriteChildren())
                *write = kept;
    }
}

void CQNGridControl::TranslateStyleIds()
{
    CQNObjectManager_RTTIObject* table = GetTable();
    if (!table)
        return;
    const auto& remap = table->GetIDRemap();
    auto translate = [&](std::int32_t stored) -> std::int32_t {
        if (stored <= 0)
            return stored;
        const auto it = remap.find(stored);
        if (it == remap.end())
            return 0;
        return dynamic_cast<CQNGridControlStyle*>(table->FindObject(it->second)) ? it->second : 0;
    };
    // Single instances can stand for several stored ids; current ids are dense, so a flag
    // per id costs less than a set of a million and a half pointers.
    std::vector<bool> done(static_cast<std::size_t>(std::max(table->PeekNextID(), 0)));
    TQNCastByClass<CQNGridControlCell> asCell;
    TQNCastByClass<CQNGridControlRow> asRow;
    for (const auto& [stored, current] : remap) {
        auto* object = table->FindObject(current);
        if (!object || done[static_cast<std::size_t>(current)])
            continue;
        done[static_cast<std::size_t>(current)] = true;
        // Cells are the most objects by far: their exact class first spares the casts.
        auto* cell = typeid(*object) == typeid(CQNGridControlCell) ? static_cast<CQNGridControlCell*>(object)
                                                                   : asCell(object);
        if (cell) {
            const std::int32_t id = cell->GetStyleId();
            if (id > 0)
                cell->SetLoadedStyleId(translate(id));
        } else if (auto* row = asRow(object)) {
            const std::int32_t id = row->GetStyleId();
            if (id > 0)
                row->SetLoadedStyleId(translate(id));
        }
    }
}

void CQNGridControl::OnSelectionChanged()
{
    Notify(GridNotifyCode::SelectionChanged);
}

void CQNGridControl::OnSelectionRepainted()
{
    Notify(GridNotifyCode::SelectionRepainted);
}

void CQNGridControl::OnFocusCellChanged()
{
    Notify(GridNotifyCode::FocusCellChanged);
}

CQNGridControlNode* CQNGridControl::GetNodeAt(int index, bool layout) const
{
    CQNGridControlRow* row = layout ? GetLayoutRow(index) : (index > 0 ? GetRow(index) : nullptr);
    return row ? row->GetNode() : nullptr;
}
