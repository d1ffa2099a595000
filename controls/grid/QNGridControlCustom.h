#pragma once
// The grid view: the header manager with the grid's update bracket, its view settings and
// the full row list. Every change of a grid object runs between BeginUpdate and EndUpdate;
// brackets nest and the outermost end is one undo step of the kernel's undo manager.
//
//   begin (outermost):  clears the three layout flags, opens an update on the undo manager
//   commit (outermost): recomputes columns and rows, repaints, closes the undo update
//   cancel (outermost): cancels the undo update (the snapshots roll back) and rebuilds rows
// While a closing hook runs the bracket is busy (suspended): updates opened or closed by the
// hooks themselves do nothing.
//
// Layout, geometry, hit testing, painting, selection and in-place editing come with the
// view; the seams they fill are the virtual operations marked "view" below.

#include "controls/grid/QNGridControlHeaderManager.h"
#include "kernel/QNUpdaterBase.h"

#include <vector>

class CQNGridControlStyleManager;
class CQNGridControlCell;

struct CQNGridControlCustomFields {
    bool horizontalLines = true; // flag 1
    bool verticalLines = true;   // flag 2
    bool sizingInFixedOnly = false; // flag 3
    bool spareFlag4 = false;     // flag 4
    bool rowSizing = false;      // flag 5
    bool noFocusFrame = false;   // flag 6; not stored
    bool wholeRowHighlight = false;
    bool wholeColumnHighlight = false;
    double defaultRowHeight = 20.0;
    std::int32_t spareNumber = 0;
    std::int32_t focusColumn = -1;
    bool operator==(const CQNGridControlCustomFields&) const = default;
};
using CQNGridControlCustomProp = TQNPropT<CQNGridControlHeaderManagerProp, CQNGridControlCustomFields>;

class CQNGridControlCustom : public CQNGridControlHeaderManager, public CQNUpdaterBase {
public:
    QN_RTTI_CLASS(CQNGridControlCustom)
    using Prop = CQNGridControlCustomProp;

    explicit CQNGridControlCustom(CQNContext_RTTIObject& context);
    ~CQNGridControlCustom() override;

    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override { return std::make_unique<Prop>(); }

    // The grid update (both faces: the grid object's and the updater's).
    void BeginUpdate() override;
    void EndUpdate() override;
    void CancelUpdate() override;
    // True while a closing hook runs: brackets are ignored meanwhile.
    bool IsUpdateSuspended() const { return IsInEnd(); }

    // ---- rows ----
    // Row by full index (0: the header row); null outside the list.
    CQNGridControlRow* GetRow(int fullIndex) const;
    int GetFullRowCount() const { return static_cast<int>(m_fullRows.size()); }
    const std::vector<CQNGridControlRow*>& GetFullRows() const { return m_fullRows; }
    void MarkFullListDirty() { m_fullListDirty = true; }
    bool IsFullListDirty() const { return m_fullListDirty; }
    virtual void RebuildRows(bool force) = 0;
    void RebuildRowsNow() { RebuildRows(true); }
    virtual void RecalcColumns(bool /*force*/) {}
    double GetDefaultRowHeight() const;

    // ---- settings of the record ----
    const CQNGridControlCustomFields* ReadSettings() const { return ReadStateT<Prop>(); }

    // ---- header manager faces ----
    void OnColumnInserted(int index) override;
    void OnColumnRemoved(int index) override;
    void OnColumnsChanged() override;
    void ShowHeader(bool shown) override;

    CQNGridControlStyleManager* GetStyleManager() const;

    // ---- view seams (empty here) ----
    void InvalidateView() override {}
    virtual void InvalidateRow(CQNGridControlRow*) {}
    virtual void InvalidateCell(CQNGridControlCell*) {}
    void InvalidateLayout() override;

    void Serialize(CQNArch& archive) override;

protected:
    void OnBeginUpdate() override;
    void OnEndUpdate() override;
    void OnCancelUpdate() override;

    std::vector<CQNGridControlRow*> m_fullRows;
    bool m_fullListDirty = false;
};
