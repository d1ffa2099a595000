/*
 * Keeps the column headers of a grid and the order in which they are displayed. Columns live in
 * the header state under a stable list index, while m_displayOrder holds those indices by screen
 * position, so a column left out of it exists but has no position. Inserting a column therefore
 * changes the list first, then the order, then renumbers the headers. On load, Serialize reads raw
 * references and indices, ResolveRefs drops references that cannot be resolved, and OnLoadEnded
 * tidies the order and listens to the columns again.
 */
#include "controls/grid/QNGridControlHeaderManager.h"

#include "controls/grid/QNGridControlCell.h"
#include "controls/grid/QNGridControlColumnHeader.h"
#include "kernel/QNNotification.h"

#include <algorithm>
#include <set>

// Only records the index; no rows are reordered here.
void CQNGridControlHeaderManager::SortByColumn(int column)
{
    m_sortColumn = column;
}

// Without header state this is 0, in line with the other getters, which fall back to false, 0 or
// null.
int CQNGridControlHeaderManager::GetHeaderRowCount() const
{
    const Prop* p = ReadHeader();
    return p ? p->headerRowCount : 0;
}

bool CQNGridControlHeaderManager::IsHeaderShown() const
{
    const Prop* p = ReadHeader();
    return p && p->headerShown;
}

int CQNGridControlHeaderManager::GetColumnCount() const
{
    const Prop* p = ReadHeader();
    return p ? static_cast<int>(p->columns.size()) : 0;
}

CQNGridControlColumnHeader* CQNGridControlHeaderManager::GetColumn(int index) const
{
    const Prop* p = ReadHeader();
    if (!p || index < 0 || static_cast<std::size_t>(index) >= p->columns.size())
        return nullptr;
    return p->columns[static_cast<std::size_t>(index)].Get();
}

int CQNGridControlHeaderManager::AddColumn(double width, const std::u16string& caption)
{
    return InsertColumn(GetColumnCount(), width, caption);
}

// Returns the index the column received, or -1 if the header object could not be created. A
// negative index inserts at the front, and one at or past the end appends.
int CQNGridControlHeaderManager::InsertColumn(int index, double width, const std::u16string& caption)
{
    CQNUpdateBracket<CQNGridControlHeaderManager> update(*this);
    auto* column = dynamic_cast<CQNGridControlColumnHeader*>(
        CreateKernelObject(&QN_CLASS_RECORD(CQNGridControlColumnHeader)));
    if (!column)
        return -1;
    // OnNotify relies on this registration to hear about changes in the column.
    column->AddListener(this);
    // Taken before the insertion, so it is also the index an appended column gets.
    const int count = GetColumnCount();
    if (index < 0)
        index = 0;
    int newIndex = count;
    if (Prop* p = WriteHeader()) {
        // With order 2,0,1, inserting at index 1 first turns the order into 3,0,2. MoveColumn then
        // puts the new column at position 1, giving 3,1,0,2.
        if (index < count) {
            p->columns.insert(static_cast<std::size_t>(index), MakeObjectRef(column));
            newIndex = index;
            // The columns behind it move up one index; the display order follows them.
            for (int& shown : m_displayOrder)
                if (shown >= index)
                    ++shown;
        } else {
            p->columns.push_back(MakeObjectRef(column));
        }
    }
    RenumberColumns();
    // The column must already be in the list, because MoveColumn rejects indices outside it.
    // Passing the same value twice also gets past the check that pins fixed columns.
    MoveColumn(newIndex, newIndex);
    column->SetCaption(caption);
    column->SetWidth(width);
    OnColumnInserted(newIndex);
    InvalidateView();
    return newIndex;
}

// Takes a list index and a display position. A negative position takes the column out of the
// display order but leaves it in the list.
void CQNGridControlHeaderManager::MoveColumn(int index, int position)
{
    const int count = GetColumnCount();
    if (index < 0 || index >= count)
        return;
    // Fixed columns are the first ones by list index, and they accept no position other than their
    // own index.
    if (index < GetFixedColumnCount() && position != index)
        return;
    const int shown = static_cast<int>(m_displayOrder.size());
    // Columns can be hidden, so the order may be shorter than the list. With five columns of which
    // two are displayed, position 4 becomes 2.
    if (position > shown)
        position = shown;
    CQNUpdateBracket<CQNGridControlHeaderManager> update(*this);
    const auto found = std::find(m_displayOrder.begin(), m_displayOrder.end(), index);
    if (found != m_displayOrder.end()) {
        if (position < 0) {
            m_displayOrder.erase(found);
        } else {
            const int current = static_cast<int>(found - m_displayOrder.begin());
            if (current > position)
                ++position;
            m_displayOrder.erase(found);
            // Past the end after taking it out: the column goes last instead of writing
            // beyond the order.
            position = std::min(position, static_cast<int>(m_displayOrder.size()));
            m_displayOrder.insert(m_displayOrder.begin() + position, index);
        }
    } else if (position >= 0) {
        // A column that was hidden comes back here; position was limited to the size of the order
        // above, so the insertion point is valid.
        m_displayOrder.insert(m_displayOrder.begin() + position, index);
    }
    InvalidateView();
    GetGridContext().SetLayoutFlag(kGridColumnLayoutDirty);
    GetGridContext().SetLayoutFlag(kGridContentSizeDirty);
}

// Keeps the row count in step with the flag: 1 when shown, 0 when hidden. An unchanged flag
// returns before an update is opened.
void CQNGridControlHeaderManager::ShowHeader(bool shown)
{
    const Prop* r = ReadHeader();
    if (!r || r->headerShown == shown)
        return;
    CQNUpdateBracket<CQNGridControlHeaderManager> update(*this);
    if (Prop* p = WriteHeader()) {
        p->headerShown = shown;
        p->headerRowCount = shown ? 1 : 0;
    }
    InvalidateView();
}

int CQNGridControlHeaderManager::GetColumnIndexAt(int position) const
{
    if (position < 0 || position >= static_cast<int>(m_displayOrder.size()))
        return -1;
    return m_displayOrder[static_cast<std::size_t>(position)];
}

// A position outside the order gives index -1, which GetColumn turns into null.
CQNGridControlColumnHeader* CQNGridControlHeaderManager::GetColumnAtPosition(int position) const
{
    return GetColumn(GetColumnIndexAt(position));
}

// Returns -1 for a column that is not displayed.
int CQNGridControlHeaderManager::GetPositionOfColumn(int index) const
{
    const auto found = std::find(m_displayOrder.begin(), m_displayOrder.end(), index);
    return found == m_displayOrder.end() ? -1 : static_cast<int>(found - m_displayOrder.begin());
}

void CQNGridControlHeaderManager::SetFixedColumnCount(int count)
{
    const Prop* r = ReadHeader();
    if (!r || r->fixedColumnCount == count)
        return;
    CQNUpdateBracket<CQNGridControlHeaderManager> update(*this);
    if (Prop* p = WriteHeader())
        p->fixedColumnCount = count;
}

// The stored count is kept as given and limited here to the range from 0 to the number of columns.
// A stored 5 with three columns reads as 3.
int CQNGridControlHeaderManager::GetFixedColumnCount() const
{
    const Prop* p = ReadHeader();
    if (!p)
        return 0;
    return std::max(0, std::min(p->fixedColumnCount, static_cast<int>(p->columns.size())));
}

// Each header carries its own list index, so this has to run whenever the list shifts. Empty
// references still use up a number, which keeps the indices equal to list positions.
void CQNGridControlHeaderManager::RenumberColumns()
{
    const Prop* p = ReadHeader();
    if (!p)
        return;
    int index = 0;
    for (const auto& ref : p->columns) {
        if (ref.Get())
            ref.Get()->SetColumnIndex(index);
        ++index;
    }
}

void CQNGridControlHeaderManager::OnLoadEnded()
{
    CQNGridControlRow* header = GetHeaderRow();
    // Data stored with a format version below 2 may hold a header row of another class; its cells
    // and state move to a newly created header row.
    if (GetStoredFormatVersion() < 2 && header && !header->IsKindOf(&QN_CLASS_RECORD(CQNGridControlHeaderRow))) {
        auto* fresh = dynamic_cast<CQNGridControlRow*>(CreateKernelObject(&QN_CLASS_RECORD(CQNGridControlHeaderRow)));
        if (fresh && fresh != header) {
            for (int i = 0; i < header->GetChildCount(); ++i)
                if (CQNGridControlObject* cell = header->GetChild(i))
                    cell->SetOwner(fresh);
            auto* to = fresh->GetStateT<CQNGridControlRowProp>();
            if (const auto* from = header->ReadStateT<CQNGridControlRowProp>(); to && from)
                to->CopyFrom(*from);
            // The old row gives up its cell list before it is marked deleted, since the cells now
            // belong to the new row.
            if (auto* old = header->GetStateT<CQNGridControlRowProp>())
                old->cells.clear();
            header->MarkDeleted();
            header = fresh;
        }
    }
    SetContainerRow(header);
    if (header)
        header->ReattachCells();
    // The stored order may name columns that did not load, or name one twice.
    RenumberColumns();
    const int count = GetColumnCount();
    std::set<int> seen;
    std::vector<int> order;
    // With three columns, a stored order of 2,0,2,5 becomes 2,0. Column 1 is not added, so it
    // stays hidden.
    for (int index : m_displayOrder)
        if (index >= 0 && index < count && seen.insert(index).second)
            order.push_back(index);
    m_displayOrder = std::move(order);
    if (const Prop* p = ReadHeader())
        for (const auto& ref : p->columns)
            if (ref.Get())
                ref.Get()->AddListener(this);
}

void CQNGridControlHeaderManager::SetContainerRow(CQNGridControlRow* row)
{
    m_row = MakeObjectRef(row);
    AdoptRow(row, true);
}

// Reading must follow the writing order exactly: row, columns, display order, then the four plain
// fields.
void CQNGridControlHeaderManager::Serialize(CQNArch& archive)
{
    CQNGridControlManager::Serialize(archive);
    if (archive.IsStoring()) {
        WriteRef(archive, m_row);
        const Prop* p = ReadHeader();
        archive.WriteUInt(p ? static_cast<std::uint32_t>(p->columns.size()) : 0);
        if (p)
            for (const auto& column : p->columns)
                WriteRef(archive, column);
        archive.WriteUInt(static_cast<std::uint32_t>(m_displayOrder.size()));
        for (int index : m_displayOrder)
            archive.WriteInt(index);
        // Default fields stand in when there is no header state, so the stored layout is the same
        // either way.
        const CQNGridControlHeaderManagerFields empty;
        const CQNGridControlHeaderManagerFields& f = p ? static_cast<const CQNGridControlHeaderManagerFields&>(*p) : empty;
        archive.WriteBool(f.headerShown);
        archive.WriteDouble(f.spareHeight);
        archive.WriteInt(f.headerRowCount);
        archive.WriteInt(f.fixedColumnCount);
        return;
    }
    Prop* p = WriteHeader();
    if (!p)
        return;
    ReadRef(archive, m_row);
    p->columns.clear();
    std::uint32_t count = 0;
    if (!archive.ReadCount(count, 4))
        return;
    // Stops at the first archive failure instead of running through the whole announced count.
    for (std::uint32_t i = 0; i < count && !archive.IsFailed(); ++i) {
        CQNObjectRefT<CQNGridControlColumnHeader> ref;
        ReadRef(archive, ref);
        p->columns.push_back(ref);
    }
    m_displayOrder.clear();
    if (!archive.ReadCount(count, 4))
        return;
    for (std::uint32_t i = 0; i < count && !archive.IsFailed(); ++i) {
        std::int32_t index = -1;
        archive.ReadInt(index);
        m_displayOrder.push_back(index);
    }
    archive.ReadBool(p->headerShown);
    archive.ReadDouble(p->spareHeight);
    archive.ReadInt(p->headerRowCount);
    archive.ReadInt(p->fixedColumnCount);
}

void CQNGridControlHeaderManager::ResolveRefs()
{
    CQNGridControlManager::ResolveRefs();
    if (!ResolveRef(m_row))
        m_row.Reset();
    Prop* p = WriteHeader();
    if (!p)
        return;
    // Builds a new list of the references that resolve. Later columns move down when one is
    // dropped, which is why OnLoadEnded renumbers them.
    CQNCowList<CQNObjectRefT<CQNGridControlColumnHeader>> kept;
    for (CQNObjectRefT<CQNGridControlColumnHeader> ref : p->columns)
        if (ResolveRef(ref))
            kept.push_back(ref);
    p->columns = kept;
}

void CQNGridControlHeaderManager::CollectRefs(std::vector<CQNGridControlObject*>& refs) const
{
    CQNGridControlManager::CollectRefs(refs);
    refs.push_back(m_row.Get());
    if (const Prop* p = ReadHeader())
        for (const auto& column : p->columns)
            refs.push_back(column.Get());
}

// Only a message with code 0 sent by a column header invalidates the layout. The result is false
// in every case.
bool CQNGridControlHeaderManager::OnNotify(CQNBroadcaster* sender, CQNNotification* notification)
{
    if (notification && notification->IsKindOf(&QN_CLASS_RECORD(CQNNotificationMessage)) &&
        static_cast<CQNNotificationMessage*>(notification)->GetCode() == 0 &&
        dynamic_cast<CQNGridControlColumnHeader*>(sender))
        InvalidateLayout();
    return false;
}

// Puts back the display order and header row held in the guard; the column list is not touched
// here.
void CQNGridControlHeaderManager::RestoreLoadGuard(const CLoadGuard& guard)
{
    m_displayOrder = guard.displayOrder;
    m_row = guard.headerRow;
}
