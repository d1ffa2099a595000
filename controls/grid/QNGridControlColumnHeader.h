#pragma once
// A column of the grid: width, caption and limits in its snapshot record. A column does not
// own the cells of its column: every row holds one cell per column index. Its place in the
// header manager's list is its index; where it stands on screen is the header manager's
// display order (GetPosition, -1 while hidden).

#include "controls/grid/QNGridControlObject.h"

#include <cstdint>
#include <string>

class CQNCustomInplaceEdit;
class CQNGridControlHeaderManager;

struct CQNGridControlColumnHeaderFields {
    std::int32_t columnId = -1; // kept, stored and compared only
    double width = 0.0;
    std::u16string caption;
    bool spareFlag1 = false; // not stored
    bool spareFlag2 = false;
    bool resizable = false;
    double minWidth = -1.0; // -1: no bound
    double maxWidth = -1.0;
    bool spareByte = true;
    std::int32_t spareInt = 2;
    void* inplaceEdit = nullptr; // the column's editor; not owned, not stored
    std::int32_t columnIndex = -1;
    bool operator==(const CQNGridControlColumnHeaderFields&) const = default;
};
using CQNGridControlColumnHeaderProp = TQNPropT<CQNGridControlObjectProp, CQNGridControlColumnHeaderFields>;

class CQNGridControlColumnHeader : public CQNGridControlObject {
public:
    QN_RTTI_CLASS(CQNGridControlColumnHeader)
    using Prop = CQNGridControlColumnHeaderProp;
    using CQNGridControlObject::CQNGridControlObject;

    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override { return std::make_unique<Prop>(); }
    void Serialize(CQNArch& archive) override;

    // The width; 0.0 while the column is hidden (the stored width stays).
    double GetWidth() const;
    double GetStoredWidth() const;
    // Clamped to the limits; a change sets the column-layout and content-size flags and
    // broadcasts a CQNNotificationMessage {code 0, column index, address of the old width}.
    void SetWidth(double width);
    double GetMinWidth() const;
    double GetMaxWidth() const;
    std::u16string GetCaption() const;
    void SetCaption(const std::u16string& caption);
    bool IsResizable() const;
    void SetResizable(bool resizable);
    std::int32_t GetColumnId() const;
    std::int32_t GetColumnIndex() const;
    void SetColumnIndex(std::int32_t index);

    // Display position, -1 while hidden.
    int GetPosition() const;
    // The header manager's MoveColumn with this column's index (-1 hides it).
    void MoveToPosition(int position);

    CQNGridControlHeaderManager* GetHeaderManager() const;

    // The editor of this column's cells (owned by the grid's owner), attached to the grid
    // as its host; null for none.
    void SetInplaceEdit(CQNCustomInplaceEdit* editor);
    CQNCustomInplaceEdit* GetInplaceEdit() const;

private:
    const Prop* Read() const { return ReadStateT<Prop>(); }
    Prop* Write() { return GetStateT<Prop>(); }
};
