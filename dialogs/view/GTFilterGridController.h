#pragma once
// The condition grid of the Filters dialog and the dialog's working copy of the filters.
//
// The grid shows the conditions of the current filter, one row per condition, in three
// columns (Column, Operation, Value), each cell edited in place by one of fourteen editors
// chosen by the row's filter type and column. The rows are the current filter's conditions
// only while it is shown: StoreRows folds them back into its record (before another filter
// is shown, before a save). Everything else the dialog changes goes straight into the
// working copy (GTFilterWorkingCopy.h).
//
// The owner lives as long as the dialog view, that is the whole run: Build makes the grid
// and the editors once, every showing attaches the grid to its new host window. The
// new-filter counter lives as long.

#include "appdata/GTFilterGridData.h"
#include "appdata/GTFilterWorkingCopy.h"
#include "controls/grid/QNRowsComparator.h"
#include "kernel/QNBroadcaster.h"

#include <array>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CNBInplaceEditBase;
class CQNGridControl;
class CQNGridKernel;
template <class TRow>
class CNBInplaceEditForCost;
template <class TRow>
class CNBInplaceEditForDuration;
template <class TRow>
class CNBInplaceEditForName;
template <class TRow>
class CNBInplaceEditForNumber;
template <class TRow>
class CNBInplaceEditForStringList;
template <class TRow>
class CNBInplaceEditForTime;
template <class TRow>
class CNBInplaceEditForType;

class CGTFilterGridController : public CQNRowsComparator, public CQNListener, public IGTFilterGridRowOwner {
public:
    CGTFilterGridController();
    ~CGTFilterGridController() override;

    // Makes the grid and the editors; only the first call does anything.
    void Build();
    CQNGridControl* GetGridControl() const;

    // Nothing happens without data. No filter is shown afterwards.
    void LoadFromData(const CGTFilterDlgData* data);
    void SaveToData(CGTFilterDlgData* data);

    std::optional<GTFilterKey> FirstKey(std::int32_t type) const { return m_copy.FirstKey(type); }
    bool NextKey(GTFilterKey& key) const { return m_copy.NextKey(key); }

    // Shows the filter's conditions (after folding the shown rows back).
    void SelectFilter(const GTFilterKey& key);
    // No filter shown any more: the rows are folded back and removed.
    void Reset();
    void StoreRows();
    void RemoveAllRows();
    // Forgets the current filter without folding its rows back.
    void ClearCurrent() { m_current.first = -1; }
    std::optional<GTFilterKey> GetCurrentKey() const;

    GTFilterKey AddFilter(std::int32_t type);
    std::optional<GTFilterKey> AddCopy(const GTFilterKey& source);
    void DeleteCurrentFilter();
    // Drops every edit; no filter is shown afterwards.
    void ClearWorkingCopy();

    std::u16string GetName(const GTFilterKey& key) { return m_copy.Record(key).name; }
    void SetName(const GTFilterKey& key, const std::u16string& name) { m_copy.Record(key).name = name; }
    std::u16string GetCurrentName() { return GetName(m_current); }
    void SetCurrentName(const std::u16string& name) { SetName(m_current, name); }
    std::int32_t GetRequirement() { return m_copy.Record(m_current).requirement; }
    void SetRequirement(std::int32_t requirement) { m_copy.Record(m_current).requirement = requirement; }
    void MarkApply() { m_copy.Record(m_current).apply = true; }

    void AddCondition();
    void DeleteSelectedConditions();
    void ClearConditions();
    // Condition rows only: the header row does not count.
    bool HasRows() const;
    bool HasSelectedRows() const;

    const CGTFilterWorkingCopy& GetWorkingCopy() const { return m_copy; }
    // The row objects, in row order.
    const std::vector<std::unique_ptr<CGTFilterGridData>>& GetRows() const { return m_rows; }
    // The clock that dates a new date condition (tests fix it).
    void SetClock(std::function<std::time_t()> clock) { m_clock = std::move(clock); }

    // The editor a cell of a row gets (0 Column, 1 Operation, 2 Value); null for none.
    CNBInplaceEditBase* GetCellEditor(const CGTFilterGridData& row, int cell) const;

    // CQNRowsComparator: the grid neither sorts nor hides a row.
    int Compare(CQNGridControlRow*, CQNGridControlRow*, int) override { return 0; }
    bool IsSortable(int) override { return false; }
    bool IsFilterActive() override { return false; }
    bool IsRowShown(CQNGridControlRow*, int) override { return true; }

    // The grid's notifications: committed edits refresh their row, fonts are the
    // application's, rows are never dragged.
    bool OnNotify(CQNBroadcaster* sender, CQNNotification* notification) override;

    // IGTFilterGridRowOwner
    void OnColumnChanged(CGTFilterGridData& row) override;
    double GetToday() const override;

private:
    using Row = CGTFilterGridData;
    void AddRow(const SGTFilterCondition& condition);
    void SetRowEditors(Row& row);
    void SetRowTexts(Row& row);
    void EndEdit();

    std::unique_ptr<CQNGridKernel> m_kernel;
    CGTFilterWorkingCopy m_copy;
    INBFormatManager* m_formats = nullptr; // borrowed from the data
    GTFilterKey m_current{-1, 0};
    bool m_rowsStored = false;
    bool m_built = false;
    std::vector<std::unique_ptr<Row>> m_rows;
    std::function<std::time_t()> m_clock;

    // The fourteen editors.
    std::array<std::unique_ptr<CNBInplaceEditForStringList<Row>>, 3> m_columnLists; // by filter type
    std::array<std::unique_ptr<CNBInplaceEditForStringList<Row>>, 3> m_operatorLists; // by family
    std::unique_ptr<CNBInplaceEditForDuration<Row>> m_duration;
    std::unique_ptr<CNBInplaceEditForCost<Row>> m_costRate;
    std::unique_ptr<CNBInplaceEditForTime<Row>> m_date;
    std::unique_ptr<CNBInplaceEditForType<Row>> m_resourceType;
    std::unique_ptr<CNBInplaceEditForName<Row>> m_text;
    std::unique_ptr<CNBInplaceEditForNumber<Row>> m_percentage;
    std::unique_ptr<CNBInplaceEditForNumber<Row>> m_cost;
    std::unique_ptr<CNBInplaceEditForStringList<Row>> m_yesNo;
};
