#pragma once
// The common part of the project list and the resource sheet: one grid row per model object
// of one kind (projects or resources), in a flat grid with a number column, kept in step with
// the model, edited in place, sorted, filtered, copied and pasted.
//
// Event cycle: the model-event handlers only OR bits into a pending mark per object (1 added,
// 2 deleted, any other bit: refill). At the end of the batch ApplyPendingUpdates deletes rows,
// then inserts rows (an object added and deleted in one batch gets none), then refills, in
// object-id order; renumbers column 0 when rows changed (only changed texts are written);
// warns once when the filter hides a new row; pushes the selection to the panes.
//
// Undo: the pairing of objects with grid nodes lives in the snapshot record, so undo brings
// it back with the model and the grid kernel's nodes (both record into the document's undo
// manager).
//
// Calls: made by its view data inside an update of the document, then AttachGridKernel and
// SetupView. The grid kernel is borrowed and must outlive the controller. Every selection is
// read through the shown rows (sorted or filtered), never the full row list.

#include "appdata/GTViewKind.h"
#include "controls/grid/QNGridExtendedDataHub.h"
#include "controls/grid/QNRowsComparator.h"
#include "kernel/QNCowMap.h"
#include "views/GTCellEditors.h"
#include "views/GTGridView.h"
#include "views/GTViewController.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CNBFormatManager;
class CQNArch;
class CQNFilterUserData;
class CQNGridControl;
class CQNGridControlNode;
class CQNGridControlRow;
class CQNGridKernel;
class CQNGridNotificationMessage;
class CQNInplaceEditBaseData;
class IQNKernelObject;

struct SGTListRowEntry {
    CQNGridControlNode* node = nullptr;
    bool operator==(const SGTListRowEntry&) const = default;
};
// Keyed by the model object's id, so the file's order does not follow addresses.
struct CGTListControllerFields {
    CQNCowMap<std::int32_t, SGTListRowEntry> rows;
    bool operator==(const CGTListControllerFields&) const = default;
};
using CGTListControllerProp = CQNStateRecordT<CGTListControllerFields>;

class CGTListController : public CGTViewController, public CQNRowsComparator, public CQNGridExtendedDataHub {
public:
    enum : std::uint32_t { kAdded = 1, kDeleted = 2, kChanged = 4 };
    static constexpr double kMinRowHeight = 20.0;

    struct Column {
        std::int32_t width;
        std::int32_t align; // 1 left, 2 right, 3 centre
        std::u16string caption;
        bool readOnly;
    };

    ~CGTListController() override;

    // Stores the kernel, listens to its grid, prints through it and makes the cell editors.
    void AttachGridKernel(CQNGridKernel* gridKernel);
    void SetupView() override;
    CQNGridControl* GetGridControl() const { return m_grid.GetGridControl(); }
    CQNGridKernel* GetGridKernel() const { return m_grid.GetGridKernel(); }
    const GTCellEditorMap& GetCellEditors() const { return m_grid.GetEditors(); }

    // ---- the end-of-batch pass ----
    void ApplyPendingUpdates();
    void RenumberRows();
    void RefreshAllRows();
    // Drops every row and makes one per object of the model (after an import).
    void RebuildRows();
    // The node of an object's row, or null.
    CQNGridControlNode* NodeOf(std::int32_t objectId) const;
    // The ids of the objects whose rows are selected, in selection order (shown rows only).
    std::vector<std::int32_t> GetSelectedIds() const;
    // How many rows the last batches refilled (for tests and benchmarks).
    std::int64_t GetFillCount() const { return m_fillCount; }

    // ---- view controller slots ----
    int OnBeginEvents(const CQNEventListener::EventList& events) override;
    int OnEndEvents(const CQNEventListener::EventList& events) override;
    int OnEvent(CQNEventListener::Event* event) override;
    void ApplyFilter() override;
    bool AcceptsFilter(std::int32_t filterId) override;
    void OnActivate() override { UpdatePaneDialogs(); }
    void OnDeactivate() override { PushPanes({}, false); }
    void UpdatePaneDialogs();
    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override
    {
        return std::make_unique<CGTListControllerProp>();
    }
    void OnDelete() override;
    bool OnNotify(CQNBroadcaster* sender, CQNNotification* notification) override;

    // Printing face: the grid alone.
    void GetPageCount(std::int32_t& count) override;
    void OnBeginPrinting() override;
    void OnEndPrinting() override;

    // Rows comparator face.
    int Compare(CQNGridControlRow* a, CQNGridControlRow* b, int column) override;
    bool IsSortable(int column) override { return column > 0; }
    bool IsFilterActive() override { return AcceptsFilter(GetFilter()); }
    bool IsRowShown(CQNGridControlRow* row, int column) override;

    // Data hub face: Enter past the last row adds an object.
    void RequestNewRow(std::int32_t status) override;

    // ---- commands; each does nothing while the document prints ----
    bool IsGridEditing() const { return m_grid.IsGridEditing(); }
    bool CanSelectAll() const;
    void SelectAll();
    bool CanDelete() const;
    bool CanPaste() const;
    bool CanCustomizeColumns() const { return m_grid.CanCustomizeColumns(); }
    void CustomizeColumns() { m_grid.CustomizeColumns(); }
    // Fit All Columns To Text: each column as wide as its widest text, whenever the grid exists.
    bool CanFitColumns() const { return GetGridControl() != nullptr; }
    void FitColumnsToText();
    bool CanPrint() const override { return IsIdle() && HasDataRow(GetGridControl()); }
    // Adds an object with the model's defaults and puts the focus on its name.
    void AddNew();
    void DeleteSelected();
    void Copy();
    void Cut();
    // One undo step; a payload that fails any check changes nothing.
    bool Paste();

    // ---- the view data's serialization steps ----
    // The row map: count, then per entry the object id and the node id (32-bit each). A load
    // files only pairs whose object and node resolve to the right classes; a node left
    // without its object is removed.
    void SerializeRows(CQNArch& archive);
    // Binds every row to its row object again; an old file's rows are built from the model.
    void AfterLoad(bool oldFile);

protected:
    struct EventBit {
        std::int32_t id;
        std::uint32_t bit;
    };
    CGTListController(CGTDocument* document, std::vector<Column> columns, std::vector<EventBit> events);

    // ---- what each list does its own way ----
    // The object an event names (0 when none).
    virtual std::int32_t EventObjectID(CQNEventListener::Event& event) const = 0;
    // Whether the id names a live object of the list's kind.
    virtual bool IsListObject(std::int32_t objectId) const = 0;
    // The live objects of the list's kind, in the model's order.
    virtual std::vector<std::int32_t> ModelObjectIds() const = 0;
    virtual CQNInplaceEditBaseData* RowDataOf(std::int32_t objectId) const = 0;
    // Texts of columns 1 and on.
    virtual void FillCells(CQNGridControlRow& row, std::int32_t objectId) = 0;
    virtual GTCellEditorMap MakeEditors(CQNGridControl& grid) = 0;
    // The value a column sorts by; false for a column sorted by its texts.
    virtual bool SortValue(const CQNGridControlRow& row, int column, double& value) const = 0;
    virtual EGTViewKind FilterKind() const = 0;
    virtual int PopupKind() const = 0;
    // The panes get the selected objects (their row objects' model objects) and rows;
    // with active false the panes are emptied.
    virtual void PushPanes(const std::vector<std::int32_t>& ids, bool active) = 0;
    virtual std::int32_t AddModelObject() = 0;
    virtual void DeleteModelObjects(const std::vector<std::int32_t>& ids) = 0;
    // The model object ids a copy of the object takes along (the object first).
    virtual void CollectCopyIds(std::int32_t objectId, std::vector<std::int32_t>& ids) const = 0;
    virtual std::uint32_t ClipboardFormat() const = 0;
    // After a paste made the rows of these objects.
    virtual void OnPasted(const std::vector<std::int32_t>& /*objectIds*/) {}
    // Whether a batch with events marks the document modified.
    virtual bool MarksModified() const { return false; }

    IQNKernelObject* FindModelObject(std::int32_t objectId) const;
    CNBFormatManager* Formats() const;
    // Sets a cell's text (unchanged texts are skipped by the cell).
    static void SetCellText(CQNGridControlRow& row, int column, const std::u16string& text);
    static std::u16string FormatIndex(int index);
    void FocusRowOf(std::int32_t objectId);
    void Mark(std::int32_t objectId, std::uint32_t bits);

    CGTGridView m_grid;

private:
    const CGTListControllerFields* ReadRows() const { return ReadStateT<CGTListControllerProp>(); }
    CGTListControllerProp* WriteRows() { return IsDeleted() ? nullptr : GetStateT<CGTListControllerProp>(); }
    void InsertRow(std::int32_t objectId);
    void DeleteRow(std::int32_t objectId);
    void FillRow(std::int32_t objectId);
    void ShowFilterMessage(const std::vector<std::int32_t>& added);
    bool OnGridNotify(CQNGridNotificationMessage& message);
    // Re-binds each row's data object, and sets the grid's comparator and data hub.
    void BindRows();

    std::vector<Column> m_columns;
    std::map<std::int32_t, std::uint32_t> m_eventBits; // event id -> mark bit
    std::map<std::int32_t, std::uint32_t> m_marks;     // object id -> bits of this batch
    std::int64_t m_fillCount = 0;
};
