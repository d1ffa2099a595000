#pragma once
// The columns of a grid and its header: the list of columns (a column's index is its place
// here), the display order (which index stands at which screen position; an index absent
// from it is hidden), the number of fixed columns, whether the header row shows, and the sort
// column with its state. It is a base of the grid view, so there is one per grid, and it
// holds the header row (as its row container, the grid view).
//
// Invariants: indexes are 0..count-1 in list order; the display order holds each index at
// most once and never writes past its end; a fixed column (index below the fixed count) is
// never hidden or moved. The display order and the sort state are not undone.

#include "controls/grid/QNGridControlObject.h"
#include "controls/grid/QNGridControlRow.h"
#include "kernel/QNCowList.h"

#include <string>
#include <vector>

class CQNGridControlColumnHeader;

struct CQNGridControlHeaderManagerFields {
    CQNCowList<CQNObjectRefT<CQNGridControlColumnHeader>> columns;
    bool headerShown = false;
    double spareHeight = 25.0;
    std::int32_t headerRowCount = 0; // 1 while the header shows: the number of fixed rows
    std::int32_t fixedColumnCount = 0;
    bool operator==(const CQNGridControlHeaderManagerFields&) const = default;
};
using CQNGridControlHeaderManagerProp = TQNPropT<CQNGridControlManagerProp, CQNGridControlHeaderManagerFields>;

class CQNGridControlHeaderManager : public CQNGridControlManager, public CQNGridControlRowContainer {
public:
    QN_RTTI_CLASS(CQNGridControlHeaderManager)
    using Prop = CQNGridControlHeaderManagerProp;
    using CQNGridControlManager::CQNGridControlManager;

    enum : std::int32_t { kSortAscending = 0, kSortDescending = 1, kUnsorted = 2 };

    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override { return std::make_unique<Prop>(); }
    CQNGridControlRow* GetHeaderRow() const { return m_row.Get(); }
    // Holds the header row and points its container back at the grid view.
    void SetContainerRow(CQNGridControlRow* row);

    // Filled by the grid view: add or remove one cell at the index in every row.
    virtual void OnColumnInserted(int index) = 0;
    virtual void OnColumnRemoved(int index) = 0;
    virtual void OnColumnsChanged() = 0;
    virtual void SortByColumn(int column);
    virtual int GetHeaderRowCount() const;
    virtual int InsertColumn(int index, double width, const std::u16string& caption);
    virtual void MoveColumn(int index, int position);
    virtual void ShowHeader(bool shown);

    int AddColumn(double width, const std::u16string& caption);
    CQNGridControlColumnHeader* GetColumn(int index) const;
    int GetColumnCount() const;
    int GetColumnIndexAt(int position) const;
    CQNGridControlColumnHeader* GetColumnAtPosition(int position) const;
    int GetPositionOfColumn(int index) const;
    int GetDisplayColumnCount() const { return static_cast<int>(m_displayOrder.size()); }
    const std::vector<int>& GetDisplayOrder() const { return m_displayOrder; }
    void SetFixedColumnCount(int count);
    // The stored count, capped at the number of columns.
    int GetFixedColumnCount() const;
    bool IsHeaderShown() const;
    void RenumberColumns();

    int GetSortColumn() const { return m_sortColumn; }
    int GetSortState() const { return m_sortState; }

    // Old tables (version below 2) may hold a plain row as the header row: it is replaced by
    // a header row. Then the header row is linked again: its holder, its styles, its cells.
    void OnLoadEnded() override;
    void Serialize(CQNArch& archive) override;
    void ResolveRefs() override;
    void CollectRefs(std::vector<CQNGridControlObject*>& refs) const override;
    bool OnNotify(CQNBroadcaster* sender, CQNNotification* notification) override;

    // The object fields a failed load must put back (they are not in the record).
    struct CLoadGuard {
        std::vector<int> displayOrder;
        CQNObjectRefT<CQNGridControlRow> headerRow;
    };
    CLoadGuard SaveLoadGuard() const { return {m_displayOrder, m_row}; }
    void RestoreLoadGuard(const CLoadGuard& guard);

protected:
    // A column's width changed: the grid view marks its layout out of date.
    virtual void InvalidateLayout() {}
    virtual void InvalidateView() {}

    const Prop* ReadHeader() const { return ReadStateT<Prop>(); }
    Prop* WriteHeader() { return GetStateT<Prop>(); }

    CQNObjectRefT<CQNGridControlRow> m_row; // the header row
    std::vector<int> m_displayOrder;
    int m_sortColumn = -1;
    int m_sortState = kSortAscending;
};
