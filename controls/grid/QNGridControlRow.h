#pragma once
// Rows of the grid. Every row holds one cell per column index (it owns them); the row at
// full index 0 is the header row, whose cells answer the column captions. A row is held by a
// node of the tree (or, for the header row, by the grid view), reached through its container.
//
// Styles (TQNGridStyleHolder): a row paints with its own style when it has one, else with the
// shared style its style id names (0 or less: the kernel's default style).

#include "controls/grid/QNGridCellText.h"
#include "controls/grid/QNGridExtendedDataHub.h"
#include "controls/grid/QNGridStyleHolder.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CQNArch;
class CQNGridControlCell;
class CQNGridControlCustom;
class CQNGridControlNode;
class CQNGridControlRow;
#include "framework/QNInplaceEditBaseData.h"

// Holds one row and is its back-pointer: a node, or the grid view for the header row. Each
// holder keeps its row itself; the row keeps which kind holds it (IsHeldByGridView). No
// fields and no table of its own: a task grid holds a node per row.
class CQNGridControlRowContainer {
protected:
    // Points the row's container back at this holder.
    void AdoptRow(CQNGridControlRow* row, bool gridView);
};

// What few rows have: a flag and a number only files carry, a height limit, a style, and an
// owner other than the node that holds the row (as a file may give one; none counts too).
struct CQNGridControlRowRareFields {
    bool spareFlag = false;
    std::int32_t spareNumber = 0;
    bool resizable = true;
    bool ownerApart = false;
    double maxHeight = -1.0; // -1: none
    CQNGridStyleRefs style;  // shared style id: 0 or less, the default style
    CQNObjectRefT<CQNGridControlObject> owner; // while ownerApart
    bool operator==(const CQNGridControlRowRareFields&) const = default;
};

// A row's entry for one cell: the cell's id, under which the kernel's table files its object.
// A cell that a load gave only defaults but its flag word and text has no object until it is
// first asked for (a task grid holds sixteen a row): its entry holds those two, the table
// holds nothing under its id, and the row makes the object there when asked (GetWrittenCell).
// Flags and text of an entry whose object exists are not read.
struct CQNGridCellSlot {
    std::int32_t id = -1;
    std::uint32_t flags = 0;
    CQNGridCellText text;
    bool operator==(const CQNGridCellSlot&) const = default;
};

// What a row answers for a cell kept as values: its entry, copied out of the row's block;
// null for a made cell.
class CQNGridUnmadeCell {
public:
    CQNGridUnmadeCell() = default;
    explicit CQNGridUnmadeCell(CQNGridCellSlot slot) : m_slot(std::move(slot)) {}
    explicit operator bool() const { return m_slot.has_value(); }
    const CQNGridCellSlot* operator->() const { return &*m_slot; }
    bool operator==(std::nullptr_t) const { return !m_slot; }

private:
    std::optional<CQNGridCellSlot> m_slot;
};

// A row's entries, in one block sized to them: texts, then flag words, then ids. A row's
// cells nearly always take consecutive ids (a new row takes them in one run, a load in file
// order), so the first id is kept once and ids are listed just for a row whose ids are not
// one run (a column inserted later); flag words use a byte each while they fit one, as grid
// flags do. Records that hold the same entries share the block (an undo step copies a
// pointer); every change makes a new block. The first id and the block's layout live beside
// the pointer, in bytes the row's record has spare, so a block of sixteen entries stays
// within the heap's 96-byte size. A task grid holds sixteen entries a row over hundreds of
// thousands of rows. Not thread-safe, as the cell texts.
class CQNGridCellSlots {
public:
    CQNGridCellSlots() = default;
    CQNGridCellSlots(const CQNGridCellSlots& other) noexcept
        : m_block(other.m_block), m_firstId(other.m_firstId), m_listsIds(other.m_listsIds),
          m_wideFlags(other.m_wideFlags)
    {
        if (m_block)
            ++m_block->refs;
    }
    CQNGridCellSlots(CQNGridCellSlots&& other) noexcept
        : m_block(std::exchange(other.m_block, nullptr)), m_firstId(other.m_firstId), m_listsIds(other.m_listsIds),
          m_wideFlags(other.m_wideFlags)
    {
    }
    CQNGridCellSlots& operator=(CQNGridCellSlots other) noexcept
    {
        std::swap(m_block, other.m_block);
        m_firstId = other.m_firstId;
        m_listsIds = other.m_listsIds;
        m_wideFlags = other.m_wideFlags;
        return *this;
    }
    ~CQNGridCellSlots() { Release(m_block); }

    // count entries, each written by fill(entry, index) in index order.
    template <class Fill>
    static CQNGridCellSlots Build(std::size_t count, Fill fill)
    {
        constexpr std::size_t kLocal = 32;
        CQNGridCellSlot local[kLocal];
        std::vector<CQNGridCellSlot> spilled(count > kLocal ? count : 0);
        CQNGridCellSlot* entries = count > kLocal ? spilled.data() : local;
        for (std::size_t i = 0; i < count; ++i)
            fill(entries[i], i);
        return Pack(entries, count);
    }

    std::size_t size() const { return m_block ? m_block->size : 0; }
    bool empty() const { return size() == 0; }
    std::int32_t Id(std::size_t index) const
    {
        return m_listsIds ? m_block->Ids(m_wideFlags)[index] : m_firstId + static_cast<std::int32_t>(index);
    }
    std::uint32_t Flags(std::size_t index) const
    {
        return m_wideFlags ? m_block->WideFlags()[index] : m_block->ByteFlags()[index];
    }
    const CQNGridCellText& Text(std::size_t index) const { return m_block->Texts()[index]; }
    // The entry's index, or size() when no entry has the id.
    std::size_t IndexOfId(std::int32_t id) const;

    void insert(std::size_t index, CQNGridCellSlot slot);
    void erase(std::size_t index);
    void clear() { *this = CQNGridCellSlots(); }

    bool operator==(const CQNGridCellSlots& other) const;

private:
    struct Block {
        std::uint32_t refs;
        std::uint32_t size;
        CQNGridCellText* Texts() const { return reinterpret_cast<CQNGridCellText*>(const_cast<Block*>(this) + 1); }
        std::uint8_t* ByteFlags() const { return reinterpret_cast<std::uint8_t*>(Texts() + size); }
        std::uint32_t* WideFlags() const { return reinterpret_cast<std::uint32_t*>(Texts() + size); }
        // After the flags, at a multiple of four.
        std::int32_t* Ids(bool wideFlags) const
        {
            const std::size_t flagBytes = size * (wideFlags ? sizeof(std::uint32_t) : 1);
            return reinterpret_cast<std::int32_t*>(ByteFlags() + (flagBytes + 3) / 4 * 4);
        }
    };
    static_assert(sizeof(Block) % alignof(CQNGridCellText) == 0);

    static CQNGridCellSlots Pack(CQNGridCellSlot* entries, std::size_t count);
    static void Release(Block* block) noexcept;
    CQNGridCellSlot Entry(std::size_t index) const { return {Id(index), Flags(index), Text(index)}; }

    Block* m_block = nullptr;
    std::int32_t m_firstId = -1;
    bool m_listsIds = false;
    bool m_wideFlags = false;
};
// The record's pointer and the bytes it had spare after it.
static_assert(sizeof(CQNGridCellSlots) == 2 * sizeof(void*));

// The row's owner is the node that holds it unless the rare fields say otherwise: a task
// grid holds a row record per task, and an owner field would make it a size larger.
struct CQNGridControlRowFields {
    // One per column index; the row owns the cells. A cell never leaves its row (a load reads
    // the ids aside, see TakeLoadedCells).
    CQNGridCellSlots cells;
    double height = 0.0;
    CQNInplaceEditBaseData* dataObject = nullptr; // the owner's row data; not owned, not stored
    double minHeight = 6.0; // -1: none
    TQNGridRareFields<CQNGridControlRowRareFields> rare;
    const CQNGridStyleRefs& Style() const { return rare->style; }
    CQNGridStyleRefs& EditStyle() { return rare.Edit().style; }
    bool operator==(const CQNGridControlRowFields&) const = default;
};
using CQNGridControlRowProp = CQNStateRecordT<CQNGridControlRowFields>;

// The format pane edits a row's style through its style face (GetStyleContainer), made when
// first asked for: a task grid holds a row per task, and few rows are ever formatted.
class CQNGridControlRow : public TQNGridStyleHolder<CQNGridControlRowProp> {
public:
    QN_RTTI_CLASS(CQNGridControlRow)
    using TQNGridStyleHolder::TQNGridStyleHolder;
    ~CQNGridControlRow() override;

    // The grid's default row height; unless loading, one cell per column.
    void Init() override;
    void Serialize(CQNArch& archive) override;
    void SetOwner(CQNGridControlObject* owner) override;
    CQNGridControlObject* GetOwner() const override;

    // ---- cells ----
    CQNGridControlCell* InsertCell(int index);
    void RemoveCell(int index);
    // A stale row is filled by the grid's owner first: every reader sees its cells written.
    CQNGridControlObject* GetChild(int index) const override;
    int GetChildCount() const override;
    CQNGridControlCell* GetCell(int index) const;
    // The cell as last written, a stale row not filled first: for the owner's fill itself.
    // A cell kept as values is made here, at its id, holding them: made in the open update
    // when the row was made in it (undone with the row), else as if it had been there all
    // along (nothing to undo).
    CQNGridControlCell* GetWrittenCell(int index) const;
    // The entry of a cell kept as values (no object made yet); none for a made cell and out
    // of range. The owner's fill compares what it would write with it and leaves an equal
    // cell unmade.
    CQNGridUnmadeCell GetUnmadeCell(int index) const;
    // The cell's place in the list as last written, -1 when it is not there.
    int IndexOfCell(const CQNGridControlCell* cell) const;
    // After a load: the row and its cells listen to their styles again. A stale row is not
    // filled for it.
    void ReattachCells();
    // Width of a cell's text as last painted, 0 when not painted; kept here for the cells (by
    // cell id, which the table never gives out twice): only painted rows hold any.
    double GetCellTextExtent(const CQNGridControlCell& cell) const;
    void SetCellTextExtent(const CQNGridControlCell& cell, double extent);

    // ---- size ----
    double GetHeight() const;
    void SetHeight(double height);
    double GetMinHeight() const;
    void SetMinHeight(double height);
    double GetMaxHeight() const;
    bool IsResizable() const;

    // ---- layout fields (set by the grid) ----
    CQNGridControlRowContainer* GetContainer() const { return m_container; }
    void SetContainer(CQNGridControlRowContainer* container, bool gridView)
    {
        m_container = container;
        m_heldByGridView = gridView;
    }
    // The header row's holder is the grid view; every other row's is a node.
    bool IsHeldByGridView() const { return m_container && m_heldByGridView; }
    // The node that holds the row, null for none and for the header row.
    CQNGridControlNode* GetNode() const;
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible);
    // The row's place in the full list and in the layout, -1 when not listed: read through
    // the grid, which renumbers the rows a splice moved only when they are read.
    int GetIndex() const;
    int GetVisibleIndex() const;
    // The numbers as the grid stored them (see CQNGridLazyNumbers); set by the grid only.
    int GetStoredIndex() const { return m_fullIndex; }
    void SetIndex(int index) { m_fullIndex = index; }
    int GetStoredVisibleIndex() const { return m_visibleIndex; }
    void SetVisibleIndex(int index) { m_visibleIndex = index; }
    // The numbers and the visible flag lie together, apart from the row's head: a relayout
    // of thousands of bars asks each bar's row for its place.
    void PrefetchPlace() const { __builtin_prefetch(&m_fullIndex); }
    // The grid's fill epoch when the owner last wrote the cells (see IsRowStale).
    std::uint32_t GetFilledEpoch() const { return m_filledEpoch; }
    void SetFilledEpoch(std::uint32_t epoch) { m_filledEpoch = epoch; }

    CQNInplaceEditBaseData* GetDataObject() const;
    // Binds the row to the owner's data; nothing is sent and no layout flag is set.
    void SetDataObject(CQNInplaceEditBaseData* data);

    // ---- styles ----
    virtual IQNStyle* GetStyle();
    // The face the format pane edits the row's style through; it lives as long as the row.
    IQNStyleContainer& GetStyleContainer();

    // The cells a load or paste read as stored ids, once the kernel linked them: those that
    // loaded become the row's cells, owned by it (ResolveRefs, or the grid after a paste).
    void TakeLoadedCells();
    // While a load reads: a cell record this row lists by storedId, of defaults but its flag
    // word and text, kept as values under the id the table took for it. False (the caller
    // makes the cell) when the row does not list it or keeps it already.
    bool KeepLoadedCell(std::int32_t storedId, std::int32_t id, std::uint32_t flags, std::u16string_view text);
    // Storing: the cells kept as values, and the record of one as its object would store it
    // (class name, id, data).
    struct SUnmadeCell {
        std::int32_t id;
        const CQNGridControlRow* row;
        int index;
    };
    void CollectUnmadeCells(std::vector<SUnmadeCell>& cells) const;
    void StoreUnmadeCell(CQNArch& archive, int index) const;
    // Storing a stale row as its owner would fill it: the cells whose record the fills
    // change, each with the flag word and text it would then hold, and its record so.
    struct SFilledCell {
        std::int32_t id;
        const CQNGridControlRow* row;
        int index;
        std::uint32_t flags;
        std::u16string text;
    };
    void CollectFilledCells(const std::vector<SQNGridCellFill>& fills, std::vector<SFilledCell>& cells) const;
    void StoreFilledCell(CQNArch& archive, const SFilledCell& cell) const;

    void OnDelete() override;
    // A height put back moves the rows below; a row made or dropped again changes the list.
    void OnStateRestored(std::int32_t kind) override;
    bool OnNotify(CQNBroadcaster* sender, CQNNotification* notification) override;
    void ResolveRefs() override;
    void CollectRefs(std::vector<CQNGridControlObject*>& refs) const override;

    CQNGridControlCustom* GetGrid() const;

protected:
    IQNStyle* GetStyleInUse() override { return GetStyle(); }
    // Repaints the row when it is laid out.
    void OnStyleChanged() override;

private:
    CQNGridControlRowContainer* m_container = nullptr;
    int m_fullIndex = -1;
    int m_visibleIndex = -1;
    std::uint32_t m_filledEpoch = 0;
    bool m_visible = false;
    bool m_heldByGridView = false;
    CQNGridControlCell* FindMadeCell(std::int32_t id) const;
    CQNGridControlCell* MakeCell(std::int32_t id, std::uint32_t flags, const CQNGridCellText& text);

    // While a load links references: the owner and the cells as read (queued with the
    // kernel's table), and the values of cells kept without an object (keptId the id the
    // table took for it).
    struct SLoadedCell {
        CQNObjectRefT<CQNGridControlCell> ref;
        std::int32_t storedId = -1;
        std::int32_t keptId = -1;
        std::uint32_t flags = 0;
        CQNGridCellText text;
    };
    struct SLoading {
        CQNObjectRefT<CQNGridControlObject> owner;
        std::vector<SLoadedCell> cells;
    };
    // The stored owner: the holding node's unless the rare fields keep another.
    CQNObjectRefT<CQNGridControlObject> OwnerRef(const Prop& p) const;
    struct SCellExtent {
        std::int32_t cellId;
        double extent;
    };
    class CStyleFace final : public IQNStyleContainer {
    public:
        explicit CStyleFace(CQNGridControlRow& row) : m_row(row) {}
        IQNStyle* GetContainerStyle() override { return m_row.GetStyle(); }
        void SetContainerStyle(IQNStyle* style) override { m_row.SetStyle(style); }
        IQNStyle* GetContainerOwnStyle() override { return m_row.GetOwnStyle(); }

    private:
        CQNGridControlRow& m_row;
    };
    // What a shown row keeps: the widths of painted texts and the style face (and, in the
    // rare case it was made while a load linked the row, the load's references).
    struct SShown {
        std::vector<SCellExtent> textExtents;
        std::unique_ptr<CStyleFace> styleFace;
        std::unique_ptr<SLoading> loading;
    };
    // One word, owning: none, the load's references from Serialize to ResolveRefs (lowest bit
    // set: a row a load made holds nothing else), or a shown row's SShown. A loading row pays
    // no more than its references, and the row a pointer less.
    class CSide {
    public:
        CSide() = default;
        CSide(const CSide&) = delete;
        CSide& operator=(const CSide&) = delete;
        ~CSide() { Reset(); }
        SLoading* Loading() const;
        SShown* Shown() const { return m_word & kLoading ? nullptr : reinterpret_cast<SShown*>(m_word); }
        SLoading& StartLoading();
        std::unique_ptr<SLoading> TakeLoading();
        SShown& MakeShown();

    private:
        static constexpr std::uintptr_t kLoading = 1;
        void Reset();
        std::uintptr_t m_word = 0;
    };
    CSide m_side;
};

// The row at full index 0; its cells answer the captions of the columns.
class CQNGridControlHeaderRow : public CQNGridControlRow {
public:
    QN_RTTI_CLASS(CQNGridControlHeaderRow)
    using CQNGridControlRow::CQNGridControlRow;
};
