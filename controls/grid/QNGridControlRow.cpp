/*
 * Keeps a grid row's cells in one packed list and turns entries of it into kernel objects on
 * demand. A cell is either plain values (id, flags, text) in the row's list or an object filed in
 * the object table under that same id, and FindMadeCell tells which. GetCell and GetWrittenCell
 * make the object when it is asked for, while the store and collect methods work on the values
 * without making one. Loading has two steps: Serialize queues the references in a side record,
 * KeepLoadedCell may claim entries of it as values, and ResolveRefs then builds the list. Changes
 * to stored fields go through Write, mostly inside an update bracket.
 */
#include "controls/grid/QNGridControlRow.h"

#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridControlCell.h"
#include "controls/grid/QNGridControlNode.h"
#include "controls/styles/QNGridControlStyleManager.h"
#include "kernel/QNNotification.h"
#include "kernel/QNStateUndoManager.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

// ---- cell entries --------------------------------------------------------------------------

CQNGridCellSlots CQNGridCellSlots::Pack(CQNGridCellSlot* entries, std::size_t count)
{
    // Packs all entries into one allocation: header, texts, flags and, if needed, ids. The ids are
    // left out when they run upwards by one from the first, and flags take one byte each when they
    // all fit. An empty list has no block at all.
    CQNGridCellSlots packed;
    if (count == 0)
        return packed;
    bool run = true;
    bool wide = false;
    for (std::size_t i = 0; i < count; ++i) {
        // Compared in 64 bits, so that a first id near the top of the 32-bit range cannot overflow
        // when the position is added.
        run = run && std::int64_t{entries[i].id} == std::int64_t{entries[0].id} + static_cast<std::int64_t>(i);
        // A single flag value above 255 makes the whole list store four bytes per cell.
        wide = wide || entries[i].flags > 0xFFu;
    }
    // Five cells with ids 10 to 14 and small flags need 5 bytes after the texts. With ids out of
    // sequence the 5 flag bytes are rounded up to 8, a multiple of four, and 20 bytes of ids are
    // added, 28 in all.
    const std::size_t flagBytes = count * (wide ? sizeof(std::uint32_t) : 1);
    const std::size_t bytes = sizeof(Block) + count * sizeof(CQNGridCellText) +
                              (run ? flagBytes : (flagBytes + 3) / 4 * 4 + count * sizeof(std::int32_t));
    // The reference count starts at one, which belongs to the list being returned.
    auto* block = new (::operator new(bytes)) Block{1, static_cast<std::uint32_t>(count)};
    for (std::size_t i = 0; i < count; ++i) {
        // The memory behind the header is raw, so each text is constructed in place. It is moved
        // out of the caller's entry, whose text must not be relied on afterwards.
        new (block->Texts() + i) CQNGridCellText(std::move(entries[i].text));
        if (wide)
            block->WideFlags()[i] = entries[i].flags;
        else
            block->ByteFlags()[i] = static_cast<std::uint8_t>(entries[i].flags);
        if (!run)
            block->Ids(wide)[i] = entries[i].id;
    }
    packed.m_block = block;
    packed.m_firstId = entries[0].id;
    packed.m_listsIds = !run;
    packed.m_wideFlags = wide;
    return packed;
}

// Gives up one reference; null stands for the empty list and is ignored. The last reference
// destroys the texts one by one, because they were constructed in raw memory and the block's own
// destructor is followed by a plain release of the storage.
void CQNGridCellSlots::Release(Block* block) noexcept
{
    if (!block || --block->refs > 0)
        return;
    for (std::size_t i = 0; i < block->size; ++i)
        block->Texts()[i].~CQNGridCellText();
    block->~Block();
    ::operator delete(block);
}

// Returns the position of the id, or the list's size when it is not there, so callers must compare
// the result with size().
std::size_t CQNGridCellSlots::IndexOfId(std::int32_t id) const
{
    const std::size_t count = size();
    if (count == 0)
        return 0;
    if (!m_listsIds) {
        // With a first id of 10 and five cells, id 12 gives 2, while id 9 gives -1 and so the
        // result 5. The subtraction is done in 64 bits to stay clear of overflow.
        const std::int64_t at = std::int64_t{id} - m_firstId;
        return at >= 0 && at < static_cast<std::int64_t>(count) ? static_cast<std::size_t>(at) : count;
    }
    const std::int32_t* ids = m_block->Ids(m_wideFlags);
    return static_cast<std::size_t>(std::find(ids, ids + count, id) - ids);
}

// Builds a new block rather than changing the old one, so a list sharing the old block does not
// see the change. An index past the end appends.
void CQNGridCellSlots::insert(std::size_t index, CQNGridCellSlot slot)
{
    const std::size_t count = size();
    index = std::min(index, count);
    *this = Build(count + 1, [&](CQNGridCellSlot& entry, std::size_t i) {
        // Inserting X at 1 into A, B, C takes A from 0, X itself, then B and C from one position
        // earlier. The old block is still needed here and is replaced when the finished list is
        // assigned.
        entry = i == index ? std::move(slot) : Entry(i < index ? i : i - 1);
    });
}

// Builds a new list without the entry: erasing 1 from A, B, C takes positions 0 and 2. An index
// past the end changes nothing.
void CQNGridCellSlots::erase(std::size_t index)
{
    const std::size_t count = size();
    if (index >= count)
        return;
    *this = Build(count - 1, [&](CQNGridCellSlot& entry, std::size_t i) { entry = Entry(i < index ? i : i + 1); });
}

bool CQNGridCellSlots::operator==(const CQNGridCellSlots& other) const
{
    // Lists sharing a block are equal without a look at the entries; this also covers two empty
    // lists, which have no block.
    if (m_block == other.m_block)
        return true;
    const std::size_t count = size();
    if (count != other.size())
        return false;
    for (std::size_t i = 0; i < count; ++i)
        if (Id(i) != other.Id(i) || Flags(i) != other.Flags(i) || !(Text(i) == other.Text(i)))
            return false;
    return true;
}

// ---- row -----------------------------------------------------------------------------------

CQNGridControlRow::~CQNGridControlRow() = default;

// The side word holds one of two pointers. With the kLoading bit set it is a loading record, and
// the bit must be masked off before use; otherwise it is a shown record or null, and a shown
// record may carry a loading record of its own.
CQNGridControlRow::SLoading* CQNGridControlRow::CSide::Loading() const
{
    if (m_word & kLoading)
        return reinterpret_cast<SLoading*>(m_word & ~kLoading);
    const SShown* shown = Shown();
    return shown ? shown->loading.get() : nullptr;
}

// Starts a fresh loading record and drops an earlier one. The reference returned stays good until
// the record is taken, replaced or reset, even if MakeShown moves its ownership in between.
CQNGridControlRow::SLoading& CQNGridControlRow::CSide::StartLoading()
{
    auto loading = std::make_unique<SLoading>();
    SLoading& made = *loading;
    if (SShown* shown = Shown()) {
        shown->loading = std::move(loading);
    } else {
        // Frees a former loading record before its pointer in the word is overwritten.
        Reset();
        m_word = reinterpret_cast<std::uintptr_t>(loading.release()) | kLoading;
    }
    return made;
}

// Hands the loading record to the caller and forgets it, so a second call gives null. A shown
// record stays in place.
std::unique_ptr<CQNGridControlRow::SLoading> CQNGridControlRow::CSide::TakeLoading()
{
    if (m_word & kLoading)
        return std::unique_ptr<SLoading>(reinterpret_cast<SLoading*>(std::exchange(m_word, 0) & ~kLoading));
    SShown* shown = Shown();
    return shown ? std::move(shown->loading) : nullptr;
}

CQNGridControlRow::SShown& CQNGridControlRow::CSide::MakeShown()
{
    if (SShown* shown = Shown())
        return *shown;
    auto shown = std::make_unique<SShown>();
    // The loading record must be taken out before the word is overwritten, or its pointer would be
    // lost and a load in progress would lose its queued cells.
    shown->loading = TakeLoading();
    m_word = reinterpret_cast<std::uintptr_t>(shown.get());
    return *shown.release();
}

// The kLoading bit decides which type is deleted, so it must match what the word points to. A zero
// word deletes a null pointer, which does nothing.
void CQNGridControlRow::CSide::Reset()
{
    if (m_word & kLoading)
        delete reinterpret_cast<SLoading*>(m_word & ~kLoading);
    else
        delete reinterpret_cast<SShown*>(m_word);
    m_word = 0;
}

// The face is made on first request and then held by the shown record, so the reference lasts as
// long as that record does. Asking during a load is allowed, since MakeShown carries the loading
// record along.
IQNStyleContainer& CQNGridControlRow::GetStyleContainer()
{
    SShown& shown = m_side.MakeShown();
    if (!shown.styleFace)
        shown.styleFace = std::make_unique<CStyleFace>(*this);
    return *shown.styleFace;
}

void CQNGridControlRowContainer::AdoptRow(CQNGridControlRow* row, bool gridView)
{
    if (row)
        row->SetContainer(this, gridView);
}

// The static cast holds only because a container that is not a grid view is a node. The flag given
// to SetContainer must therefore tell the truth about the holder. A row without a container has no
// node.
CQNGridControlNode* CQNGridControlRow::GetNode() const
{
    return m_container && !m_heldByGridView ? static_cast<CQNGridControlNode*>(m_container) : nullptr;
}

CQNGridControlCustom* CQNGridControlRow::GetGrid() const
{
    return GetGridContext().GetGrid();
}

// Within a grid the grid works out the position; the stored index is the answer only for a row
// without one. GetVisibleIndex follows the same pattern.
int CQNGridControlRow::GetIndex() const
{
    const CQNGridControlCustom* grid = GetGrid();
    return grid ? grid->FullIndexOf(*this) : m_fullIndex;
}

int CQNGridControlRow::GetVisibleIndex() const
{
    const CQNGridControlCustom* grid = GetGrid();
    return grid ? grid->LayoutIndexOf(*this) : m_visibleIndex;
}

// Gives a new row its height and one cell per column. A row being loaded stops after the height,
// because its cells come from the archive.
void CQNGridControlRow::Init()
{
    CQNGridControlCustom* grid = GetGrid();
    if (Prop* p = Write())
        p->height = grid ? grid->GetDefaultRowHeight() : 20.0;
    if (IsKernelLoading())
        return; // the stored data and Reattach supply the rest
    const int columns = grid ? grid->GetColumnCount() : 0;
    CQNUpdateBracket<CQNGridControlRow> update(*this);
    // In an update that files no history (an import) no undo step can take the row away
    // again: its cells start as values, made when first asked for, as an opened plan's do.
    // Each takes the id its object would have taken, so the stored table is the same.
    const CQNStateUndoManager* undo = GetGridContext().GetUndoManager();
    CQNObjectManager_RTTIObject* table = GetTable();
    const auto count = static_cast<std::size_t>(std::max(columns, 0));
    if (undo && undo->IsCommittingWithoutHistory() && table) {
        // Taken from default cell fields, so that a cell kept as values starts with the same flags
        // as a newly made one.
        const std::uint32_t newCellFlags = CQNGridControlCellFields{}.flags;
        if (Prop* p = Write())
            p->cells = CQNGridCellSlots::Build(count, [&](CQNGridCellSlot& slot, std::size_t) {
                slot = CQNGridCellSlot{table->TakeNextID(), newCellFlags, {}};
            });
    } else if (Prop* p = Write()) {
        // The ids are gathered first because the list is built to a fixed size. If a cell cannot
        // be created, the row simply ends up with fewer cells.
        std::vector<std::int32_t> ids;
        ids.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            auto* cell = dynamic_cast<CQNGridControlCell*>(CreateKernelObject(&QN_CLASS_RECORD(CQNGridControlCell)));
            if (!cell)
                break;
            cell->SetOwner(this);
            ids.push_back(cell->GetID());
        }
        // Only the id matters for a made cell: its flags and text are read from the object, not
        // from the slot.
        p->cells = CQNGridCellSlots::Build(ids.size(), [&](CQNGridCellSlot& slot, std::size_t i) { slot.id = ids[i]; });
    }
    GetGridContext().SetLayoutFlag(kGridRowsLayoutDirty);
    GetGridContext().SetLayoutFlag(kGridContentSizeDirty);
    update.End();
    Resubscribe();
}

// The two halves must keep the same field order: owner, cell count, cells, then the height, limits
// and style fields. A field added to one half has to be added at the same place in the other.
void CQNGridControlRow::Serialize(CQNArch& archive)
{
    if (archive.IsStoring()) {
        const Prop* p = Read();
        WriteRef(archive, p ? OwnerRef(*p) : CQNObjectRefT<CQNGridControlObject>());
        if (!p) {
            archive.WriteUInt(0);
            return;
        }
        archive.WriteUInt(static_cast<std::uint32_t>(p->cells.size()));
        // A made cell is written as a reference and an unmade one as its bare id; loading reads
        // both with the same ReadRef.
        for (std::size_t i = 0; i < p->cells.size(); ++i)
            if (CQNGridControlCell* cell = FindMadeCell(p->cells.Id(i)))
                WriteRef(archive, MakeObjectRef(cell));
            else
                archive.WriteInt(p->cells.Id(i)); // kept as values, alive with the row

        const CQNGridControlRowRareFields& rare = p->rare.Get();
        archive.WriteBool(rare.spareFlag);
        archive.WriteDouble(p->height);
        archive.WriteInt(rare.spareNumber);
        archive.WriteBool(rare.resizable);
        archive.WriteDouble(p->minHeight);
        archive.WriteDouble(rare.maxHeight);
        archive.WriteInt(rare.style.styleId);
        WriteRef(archive, rare.style.ownStyle);
        return;
    }
    Prop* p = Write();
    if (!p)
        return;
    // Owner and cells wait in the side record until ResolveRefs, and the row's own list stays
    // empty in the meantime.
    SLoading& loading = m_side.StartLoading();
    ReadRef(archive, loading.owner);
    p->cells.clear();
    p->dataObject = nullptr;
    std::uint32_t count = 0;
    if (!archive.ReadCount(count, 4))
        return;
    // Queued references must not move while the table links them: reserved whole, the list
    // never grows past its first block.
    loading.cells.reserve(count);
    for (std::uint32_t i = 0; i < count && !archive.IsFailed(); ++i) {
        SLoadedCell& loaded = loading.cells.emplace_back();
        ReadRef(archive, loaded.ref);
        // Kept apart from the reference so that KeepLoadedCell can find the entry by the id the
        // archive used.
        loaded.storedId = loaded.ref.GetID();
    }
    // Read aside: the rare fields get a record of their own only when the file sets one.
    CQNGridControlRowRareFields rare;
    archive.ReadBool(rare.spareFlag);
    archive.ReadDouble(p->height);
    archive.ReadInt(rare.spareNumber);
    archive.ReadBool(rare.resizable);
    archive.ReadDouble(p->minHeight);
    archive.ReadDouble(rare.maxHeight);
    archive.ReadInt(rare.style.styleId);
    ReadRef(archive, rare.style.ownStyle); // a queued reference follows its copy
    p->rare.Set(rare);
    // An infinite or undefined height or limit fails the load, matching the setters, which refuse
    // such values.
    if (!std::isfinite(p->height) || !std::isfinite(p->minHeight) || !std::isfinite(rare.maxHeight))
        archive.SetFailure(EQNArchFailure::BadValue);
}

// The owner is normally implied by the node holding the row and is looked up each time. Only an
// owner flagged as ownerApart is stored, and that one may be null.
CQNObjectRefT<CQNGridControlObject> CQNGridControlRow::OwnerRef(const Prop& p) const
{
    if (p.rare->ownerApart)
        return p.rare->owner;
    return MakeObjectRef<CQNGridControlObject>(GetNode());
}

CQNGridControlObject* CQNGridControlRow::GetOwner() const
{
    const Prop* p = Read();
    if (!p)
        return nullptr;
    return p->rare->ownerApart ? p->rare->owner.Get() : GetNode();
}

void CQNGridControlRow::SetOwner(CQNGridControlObject* owner)
{
    const Prop* r = Read();
    if (!r || GetOwner() == owner)
        return;
    CQNUpdateBracket<CQNGridControlRow> update(*this);
    if (Prop* p = Write()) {
        CQNGridControlRowRareFields rare = p->rare.Get();
        // Setting the holding node as owner clears the stored reference, so the owner is implied
        // again. Setting null on a row held by a node stores an explicit "no owner", and GetOwner
        // then returns null despite the node.
        rare.ownerApart = owner != GetNode();
        rare.owner = MakeObjectRef(rare.ownerApart ? owner : nullptr);
        p->rare.Set(rare);
    }
}

// Makes a cell object at once and puts it in the list. A negative index inserts at the front and
// one past the end appends: in a row of four, -3 becomes 0 and 9 becomes 4.
CQNGridControlCell* CQNGridControlRow::InsertCell(int index)
{
    const Prop* r = Read();
    if (!r)
        return nullptr;
    CQNUpdateBracket<CQNGridControlRow> update(*this);
    auto* cell = dynamic_cast<CQNGridControlCell*>(CreateKernelObject(&QN_CLASS_RECORD(CQNGridControlCell)));
    if (cell) {
        cell->SetOwner(this);
        if (Prop* p = Write()) {
            const std::size_t at = index < 0 ? 0 : static_cast<std::size_t>(index);
            // Flags and text stay empty in the slot because the cell object holds the real ones.
            p->cells.insert(at, CQNGridCellSlot{cell->GetID(), 0, {}});
        }
        cell->Resubscribe();
    }
    return cell;
}

// An index outside the list is ignored. The object, if there is one, is found by the slot's id, so
// it has to be marked deleted before the slot is erased.
void CQNGridControlRow::RemoveCell(int index)
{
    const Prop* r = Read();
    if (!r || index < 0 || static_cast<std::size_t>(index) >= r->cells.size())
        return;
    CQNUpdateBracket<CQNGridControlRow> update(*this);
    if (Prop* p = Write()) {
        // A cell kept as values just leaves the list.
        if (CQNGridControlCell* cell = FindMadeCell(p->cells.Id(static_cast<std::size_t>(index))))
            cell->MarkDeleted();
        p->cells.erase(static_cast<std::size_t>(index));
    }
}

// Goes through GetCell, so asking for a child can fill a stale row and make the cell object.
CQNGridControlObject* CQNGridControlRow::GetChild(int index) const
{
    return GetCell(index);
}

// Brings a stale row up to date before handing out a cell. GetWrittenCell skips that step and
// shows the row as it was last written.
CQNGridControlCell* CQNGridControlRow::GetCell(int index) const
{
    if (CQNGridControlCustom* grid = GetGrid(); grid && grid->IsRowStale(*this))
        grid->FillStaleRow(const_cast<CQNGridControlRow&>(*this));
    return GetWrittenCell(index);
}

// Returns the cell object, making it from the slot's values if there is none yet. Code that only
// wants to read an unmade cell can use GetUnmadeCell and spare the object. The result is null for
// an index out of range or when the cell cannot be made.
CQNGridControlCell* CQNGridControlRow::GetWrittenCell(int index) const
{
    const Prop* p = Read();
    if (!p || index < 0 || static_cast<std::size_t>(index) >= p->cells.size())
        return nullptr;
    const auto at = static_cast<std::size_t>(index);
    if (CQNGridControlCell* cell = FindMadeCell(p->cells.Id(at)))
        return cell;
    return const_cast<CQNGridControlRow*>(this)->MakeCell(p->cells.Id(at), p->cells.Flags(at), p->cells.Text(at));
}

// The result is empty both for an index out of range and for a cell that already has an object,
// whose slot values no longer count.
CQNGridUnmadeCell CQNGridControlRow::GetUnmadeCell(int index) const
{
    const Prop* p = Read();
    if (!p || index < 0 || static_cast<std::size_t>(index) >= p->cells.size())
        return {};
    const auto at = static_cast<std::size_t>(index);
    if (FindMadeCell(p->cells.Id(at)))
        return {};
    return CQNGridUnmadeCell(CQNGridCellSlot{p->cells.Id(at), p->cells.Flags(at), p->cells.Text(at)});
}

CQNGridControlCell* CQNGridControlRow::FindMadeCell(std::int32_t id) const
{
    // Nothing is filed under the id of a cell kept as values, and only that cell ever is: ids
    // are never given twice. Asked for every cell a row paints or stores, so no cross cast.
    CQNObjectManager_RTTIObject* table = GetTable();
    CQNObjectT<const ClassID*>* object = table ? table->FindObject(id) : nullptr;
#ifdef QN_DEBUG_CHECKS
    QN_ASSERT(!object || dynamic_cast<CQNGridControlCell*>(object));
#endif
    return object ? static_cast<CQNGridControlCell*>(object) : nullptr;
}

// Creates the object under the id the slot already has, so the list needs no change. Without an
// object table, or in a deleted row, nothing is made and callers get null.
CQNGridControlCell* CQNGridControlRow::MakeCell(std::int32_t id, std::uint32_t flags, const CQNGridCellText& text)
{
    CQNObjectManager_RTTIObject* table = GetTable();
    if (!table || IsDeleted())
        return nullptr;
    // A row made in the open update takes the cell along when that update is undone or
    // cancelled, so the cell is made in it; otherwise the cell was there all along.
    CQNGridControlContext& context = GetGridContext();
    CQNStateUndoManager* undo = context.GetUndoManager();
    const bool unregistered = !IsNewInUpdate();
    context.SetMakingUnregistered(unregistered);
    auto* cell = GridObjectCast<CQNGridControlCell>(table->CreateObjectAt(&QN_CLASS_RECORD(CQNGridControlCell), id));
    // Lowered before the check for a failed creation, so that an early return cannot leave the
    // context marking later objects as unregistered.
    context.SetMakingUnregistered(false);
    if (!QN_ASSERT(cell))
        return nullptr;
    cell->SetOwner(this);
    cell->TakeValues(flags, text);
    // A cell of a row from an earlier update is handed over as already committed. For a row made
    // in the open update this is skipped, and the cell was created as an ordinary part of that
    // update.
    if (unregistered && undo)
        undo->AdoptCommitted(cell);
    return cell;
}

int CQNGridControlRow::GetChildCount() const
{
    const Prop* p = Read();
    return p ? static_cast<int>(p->cells.size()) : 0;
}

// An id not in the row comes back from the list as its size, which is turned into -1 here.
int CQNGridControlRow::IndexOfCell(const CQNGridControlCell* cell) const
{
    const Prop* p = Read();
    if (!p || !cell)
        return -1;
    const std::size_t at = p->cells.IndexOfId(cell->GetID());
    return at < p->cells.size() ? static_cast<int>(at) : -1;
}

void CQNGridControlRow::ReattachCells()
{
    Resubscribe();
    // A cell kept as values has the default style and listens to nothing.
    if (const Prop* p = Read())
        for (std::size_t i = 0; i < p->cells.size(); ++i)
            if (CQNGridControlCell* cell = FindMadeCell(p->cells.Id(i)))
                cell->Resubscribe();
}

// Gives 0.0 for a cell with no width held, and does not create the shown record just to answer.
double CQNGridControlRow::GetCellTextExtent(const CQNGridControlCell& cell) const
{
    if (const SShown* shown = m_side.Shown())
        for (const SCellExtent& held : shown->textExtents)
            if (held.cellId == cell.GetID())
                return held.extent;
    return 0.0;
}

void CQNGridControlRow::SetCellTextExtent(const CQNGridControlCell& cell, double extent)
{
    std::vector<SCellExtent>& held = m_side.MakeShown().textExtents;
    const std::int32_t id = cell.GetID();
    for (SCellExtent& entry : held)
        if (entry.cellId == id) {
            entry.extent = extent;
            return;
        }
    // Widths of cells that left the row go before the list grows past the row's cells.
    const Prop* p = Read();
    // With three cells and three widths held, a fourth cell id means that one of the held widths
    // belongs to a cell no longer in the row. Dropping such entries keeps the list from growing
    // with every replaced cell.
    if (p && held.size() >= p->cells.size())
        std::erase_if(held, [p](const SCellExtent& entry) { return p->cells.IndexOfId(entry.cellId) >= p->cells.size(); });
    held.push_back(SCellExtent{id, extent});
}

double CQNGridControlRow::GetHeight() const
{
    const Prop* p = Read();
    return p ? p->height : 0.0;
}

double CQNGridControlRow::GetMinHeight() const
{
    const Prop* p = Read();
    return p ? p->minHeight : 0.0;
}

double CQNGridControlRow::GetMaxHeight() const
{
    const Prop* p = Read();
    return p ? p->rare->maxHeight : 0.0;
}

bool CQNGridControlRow::IsResizable() const
{
    const Prop* p = Read();
    return p && p->rare->resizable;
}

void CQNGridControlRow::SetHeight(double height)
{
    const Prop* r = Read();
    if (!r || !std::isfinite(height))
        return;
    // A limit of -1 or less means no limit. With a minimum of 10 and no maximum, a height of 4
    // becomes 10. The maximum is applied second, so it wins if the two ever conflict.
    if (r->minHeight > -1.0 && height < r->minHeight)
        height = r->minHeight;
    if (r->rare->maxHeight > -1.0 && height > r->rare->maxHeight)
        height = r->rare->maxHeight;
    // A height that is unchanged after clamping ends here, with no update, no new layout and no
    // notification.
    if (std::fabs(height - r->height) <= 1e-6)
        return;
    CQNUpdateBracket<CQNGridControlRow> update(*this);
    // Copied before the write, because the message hands listeners a pointer to the old height.
    double old = r->height;
    if (Prop* p = Write())
        p->height = height;
    GetGridContext().SetLayoutFlag(kGridContentSizeDirty);
    GetGridContext().SetLayoutFlag(kGridRowsLayoutDirty);
    CQNNotificationMessage message(1, GetIndex(), reinterpret_cast<std::intptr_t>(&old));
    BroadcastNotification(&message);
    update.End(); // while the message and the old height still exist
}

// A minimum above the row's maximum is lowered to the maximum, which keeps the two limits in
// order.
void CQNGridControlRow::SetMinHeight(double height)
{
    const Prop* r = Read();
    if (!r || !std::isfinite(height))
        return;
    if (r->rare->maxHeight > -1.0 && height > r->rare->maxHeight)
        height = r->rare->maxHeight;
    if (std::fabs(height - r->minHeight) <= 1e-6)
        return;
    CQNUpdateBracket<CQNGridControlRow> update(*this);
    if (Prop* p = Write())
        p->minHeight = height;
    // Applies the new minimum to the current height. With a height of 20 and a new minimum of 25,
    // SetHeight raises it to 25 and notifies; a height that already fits is left alone.
    SetHeight(GetHeight());
}

void CQNGridControlRow::SetVisible(bool visible)
{
    // The focus cell belongs to the selection, which clears it when its row hides.
    m_visible = visible;
}

CQNInplaceEditBaseData* CQNGridControlRow::GetDataObject() const
{
    const Prop* p = Read();
    return p ? p->dataObject : nullptr;
}

// Stores the bare pointer and does not delete the object it replaces. The pointer is not written
// to the archive, and loading sets it to null.
void CQNGridControlRow::SetDataObject(CQNInplaceEditBaseData* data)
{
    const Prop* r = Read();
    if (!r || r->dataObject == data)
        return;
    if (Prop* p = Write())
        p->dataObject = data;
}

// The row's own style comes first; without one, the style id is looked up through the grid.
IQNStyle* CQNGridControlRow::GetStyle()
{
    const Prop* p = Read();
    if (!p)
        return nullptr;
    if (p->Style().ownStyle.Get())
        return p->Style().ownStyle.Get();
    return GridStyleById(*this, p->Style().styleId);
}

// A negative index means the row has no place in the grid, so there is nothing to repaint.
void CQNGridControlRow::OnStyleChanged()
{
    if (GetIndex() >= 0)
        if (CQNGridControlCustom* grid = GetGrid())
            grid->InvalidateRow(this);
}

// A changed row is reported whoever holds it. A row made or dropped again is reported here only
// when it has no container or a grid view holds it.
void CQNGridControlRow::OnStateRestored(std::int32_t kind)
{
    TQNGridStyleHolder::OnStateRestored(kind);
    CQNGridControlCustom* grid = GetGrid();
    // A node's row made or dropped again comes with its node, which notes the tree's change.
    if (grid && (kind == kRestoredChanged || !m_container || m_heldByGridView))
        grid->NoteRowsRestored(kind != kRestoredChanged);
}

void CQNGridControlRow::OnDelete()
{
    CQNGridControlObject::OnDelete();
    // While sweeping, the row leaves its cells and its own style alone.
    if (IsSweeping())
        return;
    if (const Prop* p = Read()) {
        // Only cells with an object are marked; the others go with the list, and none is made just
        // to be deleted.
        for (std::size_t i = 0; i < p->cells.size(); ++i)
            if (CQNGridControlCell* cell = FindMadeCell(p->cells.Id(i)))
                cell->MarkDeleted();
        RemoveOwnStyle(*p);
    }
}

bool CQNGridControlRow::OnNotify(CQNBroadcaster*, CQNNotification* notification)
{
    if (notification && notification->IsKindOf(&QN_CLASS_RECORD(CQNGridControlStyleNotification)) && GetIndex() >= 0)
        if (CQNGridControlCustom* grid = GetGrid())
            grid->InvalidateRow(this);
    return false;
}

// Second step of a load, after Serialize. Without a loading record TakeLoadedCells does nothing,
// so then only the row's own style is resolved.
void CQNGridControlRow::ResolveRefs()
{
    // No base call: the owner is the row's own (TakeLoadedCells).
    TakeLoadedCells();
    if (Prop* p = Write())
        ResolveOwnStyle(*p);
}

void CQNGridControlRow::TakeLoadedCells()
{
    const std::unique_ptr<SLoading> loading = m_side.TakeLoading();
    Prop* p = loading ? Write() : nullptr;
    if (!p)
        return;
    // The nodes of the load hold their rows by now. An owner that is the node holding this
    // row stays implied (the load's end makes it the row's holder); any other is kept.
    const auto* node = dynamic_cast<const CQNGridControlNode*>(loading->owner.Get());
    // A missing owner also ends up here and is stored as an explicit null.
    if (!node || node->GetRow() != this) {
        CQNGridControlRowRareFields rare = p->rare.Get();
        rare.ownerApart = true;
        rare.owner = loading->owner;
        p->rare.Set(rare);
    }
    std::vector<SLoadedCell>& loaded = loading->cells;
    // Cells that did not load are dropped: painting and GetChild never meet a null cell. The
    // list is built whole from the loaded cells that stay, in their order.
    const auto stays = [](SLoadedCell& cell) { return cell.keptId >= 0 || ResolveRef(cell.ref); };
    const auto kept = static_cast<std::size_t>(std::count_if(loaded.begin(), loaded.end(), stays));
    auto next = loaded.begin();
    p->cells = CQNGridCellSlots::Build(kept, [&](CQNGridCellSlot& slot, std::size_t) {
        while (!stays(*next))
            ++next;
        SLoadedCell& cell = *next++;
        if (cell.keptId >= 0) {
            slot = CQNGridCellSlot{cell.keptId, cell.flags, std::move(cell.text)};
        } else {
            cell.ref.Get()->SetOwner(this);
            slot = CQNGridCellSlot{cell.ref.Get()->GetID(), 0, {}};
        }
    });
}

// Claims a queued cell so that it stays as values instead of becoming an object. It works only
// between Serialize and ResolveRefs, while the loading record exists. The id may differ from the
// stored one: stored id 7 claimed with id 41 gives a slot with id 41. It must not be negative,
// since a negative keptId marks an unclaimed entry.
bool CQNGridControlRow::KeepLoadedCell(std::int32_t storedId, std::int32_t id, std::uint32_t flags,
                                       std::u16string_view text)
{
    SLoading* loading = m_side.Loading();
    if (!loading || storedId < 0)
        return false;
    for (SLoadedCell& cell : loading->cells)
        if (cell.storedId == storedId) {
            // An entry can be claimed once; a second claim for the same stored id is refused and
            // the first values stay.
            if (cell.keptId >= 0)
                return false;
            cell.keptId = id;
            cell.flags = flags;
            cell.text = CQNGridCellText(text);
            return true;
        }
    return false;
}

// Each entry carries a pointer to this row and a cell index for StoreUnmadeCell, so the row must
// outlive the collected list and its cells must not be reordered or made in the meantime.
void CQNGridControlRow::CollectUnmadeCells(std::vector<SUnmadeCell>& cells) const
{
    const Prop* p = Read();
    if (!p)
        return;
    for (std::size_t i = 0; i < p->cells.size(); ++i)
        if (!FindMadeCell(p->cells.Id(i)))
            cells.push_back(SUnmadeCell{p->cells.Id(i), this, static_cast<int>(i)});
}

void CQNGridControlRow::StoreUnmadeCell(CQNArch& archive, int index) const
{
    const CQNGridUnmadeCell slot = GetUnmadeCell(index);
    CQNObjectManager_RTTIObject* table = GetTable();
    if (!QN_ASSERT(slot && table))
        return;
    // Class, id and record follow in the same order as in StoreFilledCell.
    table->WriteClassID(archive, &QN_CLASS_RECORD(CQNGridControlCell));
    archive.WriteInt(slot->id);
    CQNGridControlCell::StorePlainRecord(archive, GetID(), slot->flags, slot->text.View());
}

// Works out which cells the fills would change, without changing the row or making a cell. Columns
// outside the row are skipped. Each fill is compared with the cell as it stands now, not with an
// earlier fill of the same column.
void CQNGridControlRow::CollectFilledCells(const std::vector<SQNGridCellFill>& fills,
                                           std::vector<SFilledCell>& cells) const
{
    const Prop* p = Read();
    if (!p)
        return;
    for (const SQNGridCellFill& fill : fills) {
        if (fill.column < 0 || static_cast<std::size_t>(fill.column) >= p->cells.size())
            continue;
        const auto at = static_cast<std::size_t>(fill.column);
        const CQNGridControlCell* made = FindMadeCell(p->cells.Id(at));
        const std::uint32_t flags = made ? made->GetFlags() : p->cells.Flags(at);
        const bool sameText = made ? made->GetText() == fill.text : p->cells.Text(at) == fill.text;
        // A fill that would leave both flags and text as they are adds nothing.
        if (fill.Apply(flags) != flags || !sameText)
            cells.push_back(SFilledCell{p->cells.Id(at), this, fill.column, fill.Apply(flags), fill.text});
    }
}

// Writes the cell as it would be after the fill, while the row itself stays unchanged. A made cell
// is stored through its own object, with the new flags and text passed in.
void CQNGridControlRow::StoreFilledCell(CQNArch& archive, const SFilledCell& cell) const
{
    CQNObjectManager_RTTIObject* table = GetTable();
    if (!QN_ASSERT(table))
        return;
    // A cell kept as values would be made by the fill, with defaults but these two.
    const CQNGridControlCell* made = FindMadeCell(cell.id);
    table->WriteClassID(archive, made ? made->GetClassID() : &QN_CLASS_RECORD(CQNGridControlCell));
    archive.WriteInt(cell.id);
    if (made)
        made->StoreWith(archive, cell.flags, cell.text);
    else
        CQNGridControlCell::StorePlainRecord(archive, GetID(), cell.flags, cell.text);
}

// Only cells with an object are collected, since a cell kept as values has nothing to refer to.
void CQNGridControlRow::CollectRefs(std::vector<CQNGridControlObject*>& refs) const
{
    CQNGridControlObject::CollectRefs(refs);
    if (const Prop* p = Read()) {
        for (std::size_t i = 0; i < p->cells.size(); ++i)
            if (CQNGridControlCell* cell = FindMadeCell(p->cells.Id(i)))
                refs.push_back(cell);
        CollectStyleRefs(*p, refs);
    }
}
