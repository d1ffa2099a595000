#pragma once
// A cell of a row: its text, a flag word and its style. A new cell is left-aligned and
// read-only (flags 0x41); owners clear bit 64 to make it editable. The cells of the header
// row answer the captions of their columns whatever text they store.
//
// A cell never leaves its row, so its owner is kept by the cell, not in its record (a task
// grid holds sixteen cells a row): the row sets it when it makes a cell or takes the cells a
// load or paste read. The owner's id is stored first, as every grid object stores it.
//
// Flag word: bits 0-1 horizontal alignment (1 left, 2 right, 3 centre), bits 2-3 vertical
// alignment (0 or 1 top, 2 bottom, 3 centre), 64 read-only, 128 checked.

#include "controls/grid/QNGridCellText.h"
#include "controls/grid/QNGridStyleHolder.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CQNCustomInplaceEdit;
class CQNGridControlRow;
class TMBMContext;

enum QNGridCellFlag : std::uint32_t {
    kGridCellAlignLeft = 1,
    kGridCellAlignRight = 2,
    kGridCellAlignCentre = 3,
    kGridCellReadOnly = 64,
    kGridCellChecked = 128,
};

// What few cells have: numbers only files carry, and a style of their own.
struct CQNGridControlCellRareFields {
    double spare1 = 0.0;
    double spare2 = 0.0;
    std::int32_t spareNumber = 0;
    CQNGridStyleRefs style;
    bool operator==(const CQNGridControlCellRareFields&) const = default;
};

struct CQNGridControlCellFields {
    std::uint32_t flags = 0x41;
    CQNGridCellText text;
    TQNGridRareFields<CQNGridControlCellRareFields> rare;
    const CQNGridStyleRefs& Style() const { return rare->style; }
    CQNGridStyleRefs& EditStyle() { return rare.Edit().style; }
    bool operator==(const CQNGridControlCellFields&) const = default;
};
using CQNGridControlCellProp = CQNStateRecordT<CQNGridControlCellFields>;

// A cell's stored record after its id, as read.
struct CQNGridCellRecord {
    std::int32_t owner = -1; // stored id
    std::uint32_t flags = 0x41;
    std::u16string text;
    CQNGridControlCellRareFields rare;
};

class CQNGridControlCell : public TQNGridStyleHolder<CQNGridControlCellProp> {
public:
    QN_RTTI_CLASS(CQNGridControlCell)
    using TQNGridStyleHolder::TQNGridStyleHolder;

    void Serialize(CQNArch& archive) override;
    // The stored record's parts, for a row that keeps a cell as values: reading (the own
    // style's reference queued with the table) and taking what was read, and the record
    // Serialize stores for a cell of defaults but its flag word and text.
    static void ReadRecord(CQNArch& archive, CQNObjectManager_RTTIObject* table, CQNGridCellRecord& record);
    void TakeRecord(const CQNGridCellRecord& record);
    static void StorePlainRecord(CQNArch& archive, std::int32_t rowId, std::uint32_t flags, std::u16string_view text);
    // The record Serialize stores, with this flag word and text in place of the cell's.
    void StoreWith(CQNArch& archive, std::uint32_t flags, std::u16string_view text) const;
    // Flag word and text of a cell made from its row's entry (made unregistered, or inside
    // the update that made its row).
    void TakeValues(std::uint32_t flags, const CQNGridCellText& text);
    // Only a row owns a cell; null once the cell is deleted.
    void SetOwner(CQNGridControlObject* owner) override;
    CQNGridControlObject* GetOwner() const override;

    std::u16string GetText() const;
    void SetText(const std::u16string& text);

    std::uint32_t GetFlags() const;
    void SetFlags(std::uint32_t bits, bool on) override;
    // word = (mask AND (value << shift)) OR (word AND NOT mask)
    void SetFlagField(std::uint32_t mask, std::uint32_t value, int shift) override;
    std::uint32_t GetHAlign() const { return GetFlags() & 3u; }
    std::uint32_t GetVAlign() const { return (GetFlags() & 12u) >> 2; }
    bool IsReadOnly() const { return (GetFlags() & kGridCellReadOnly) != 0; }
    bool IsChecked() const override { return (GetFlags() & kGridCellChecked) != 0; }

    CQNGridControlRow* GetRow() const { return IsDeleted() ? nullptr : m_row; }
    // Its place in its row's list, -1 out of one.
    int GetColumnIndex() const;
    // Width of the text as last painted (kept by the row); 0 when not painted since.
    double GetTextExtent() const;
    void SetTextExtent(double extent);

    // The cell's own editor, used instead of its column's (owned by the grid's owner,
    // attached to the grid as its host; not stored).
    void SetInplaceEdit(CQNCustomInplaceEdit* editor);
    CQNCustomInplaceEdit* GetInplaceEdit() const { return m_extras ? m_extras->inplaceEdit : nullptr; }

    // Pictures painted in the cell (not owned, not stored): a row of images from the left,
    // and three single images centred one over the other.
    const std::vector<const TMBMContext*>& GetImages() const;
    void SetImages(std::vector<const TMBMContext*> images) { Extras().images = std::move(images); }
    const TMBMContext* GetSingleImage(int which) const
    {
        return m_extras && which >= 0 && which < 3 ? m_extras->singleImages[static_cast<std::size_t>(which)] : nullptr;
    }
    void SetSingleImage(int which, const TMBMContext* image)
    {
        if (which >= 0 && which < 3)
            Extras().singleImages[static_cast<std::size_t>(which)] = image;
    }

    // ---- styles (a cell that follows its row hears nothing: its row repaints the whole row) ----
    // Own style; else null with parentOnly; else the row's style (or the default style) for a
    // style id of 0 or less, else the style of that id.
    virtual IQNStyle* GetStyle(bool parentOnly = false);

    void OnDelete() override;
    bool OnNotify(CQNBroadcaster* sender, CQNNotification* notification) override;
    void ResolveRefs() override;
    void CollectRefs(std::vector<CQNGridControlObject*>& refs) const override;

protected:
    IQNStyle* GetStyleInUse() override { return GetStyle(); }

private:
    CQNGridControlRow* m_row = nullptr;
    // What few cells have, made on first use: a task grid holds hundreds of thousands of cells.
    struct CExtras {
        CQNCustomInplaceEdit* inplaceEdit = nullptr; // not owned
        std::vector<const TMBMContext*> images;
        std::array<const TMBMContext*, 3> singleImages{};
    };
    std::unique_ptr<CExtras> m_extras;
    CExtras& Extras();
};
