#pragma once
// The Gantt chart's bars and link connectors: one bar per task at its row's centre, laid out
// on the project's time scale, one connector per link between two bars of the chart, and the
// time grid painted behind them. Their steps of the end-of-batch pass (stale connectors gone,
// new ones made, marked ones reconnected) run here.
//
// A part of its CGTGanttController, which keeps the pairing of items with bars and of links
// with connectors and the bar-to-item lookup.
//
// Bars stand at their rows' centres, read from the grid's layout rows. The bars keep the
// layout they were last placed on; a rebuilt layout is compared with it in one pass over the
// two arrays: rows above the first change keep their bars, rows below the last change that
// all moved by one distance take their bars along in one shift (CNBGanttDrawManager::
// ShiftBars), and only the rows between are placed one by one. So a row inserted near the
// top costs one pass over plain arrays plus the shift, not a placement per bar.

#include "kernel/QNStateUndoManager.h"
#include "model/GTClassID.h"
#include "model/GTKeptManager.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CGTAssignmentManager;
class CGTBkgrDraw;
class CGTGanttController;
class CNBDTaskDrawing;
class CQNGridControl;
class CQNGridControlRow;
class CGTLink;
class CGTTimeScale;
class CGTTreeItem;
class CQNDDrawing;
class IGTTask;
class INBDGanttLink;
class INBDTaskDrawing;
struct SGTGanttItemEntry;

class CGTGanttBars {
public:
    explicit CGTGanttBars(CGTGanttController& owner);
    ~CGTGanttBars();
    CGTGanttBars(const CGTGanttBars&) = delete;
    CGTGanttBars& operator=(const CGTGanttBars&) = delete;

    // ---- bars ----
    void UpdateTaskDrawing(INBDTaskDrawing* bar, CGTTreeItem* item);
    // The same for an entry of the items map as it stands (its node spares a lookup).
    void UpdateTaskDrawing(const SGTGanttItemEntry& entry);
    // Places the entry's bar on the time scale; its centre stays where its row put it.
    void LayoutTaskBar(const SGTGanttItemEntry& entry, CGTTimeScale* timeScale);
    // Every bar whose row moved, appeared or left the layout since the last time.
    void RepositionBars();
    // The next RepositionBars places every bar (its rows may be other objects now: a load).
    void ForgetPlacedRows();
    void RelayoutAllBars();
    // After an undo or redo, once the rows stand as it left them (their rebuild moved the bars
    // to their rows' centres): the bars of the tasks it restored and of the items it brought
    // back are laid out again, every bar only when it restored the time scale. An item that
    // only moved in the tree keeps its bar, unless the bar itself came back.
    void FollowRestored(const CQNStateRestoreList& restored);
    // Asks the memory for the bars some entries after the i-th of a list laid out in turn.
    static void PrefetchBars(const std::vector<SGTGanttItemEntry>& entries, std::size_t i);
    void InvalidateRowBand(std::int32_t fullRow);
    void DeleteBar(INBDTaskDrawing* bar);
    CGTTreeItem* FindItemOfDrawing(const INBDTaskDrawing* bar);
    // A bar made for the item of itemId: entered in the bars' reverse table while it has room
    // (each entry costs a move of the table's tail), else left to its next making.
    static constexpr std::size_t kBarsNotedInPlace = 8;
    void NoteBarMade(const INBDTaskDrawing* bar, std::int32_t itemId);
    // What a bar shows beside it: a milestone's date, then the resources with their units.
    std::u16string BuildBarLabel(const IGTTask& task) const;
    double DateToX(double date) const;
    double SnapDate(double x) const;

    // ---- link connectors: the one place of making, connecting and deleting them ----
    static std::int32_t LinkTypeToConnectorKind(std::int32_t linkType);
    void ConnectConnector(INBDGanttLink* connector, CGTLink* link);
    void DeleteConnector(INBDGanttLink* connector);
    // Steps of the end-of-batch pass.
    void DeleteStaleConnectors();
    void CreateMarkedLinks();
    void ReconnectLinks();

    // ---- the background painter of the drawing (the time grid behind the bars) ----
    // Made anew for the chart's draw manager; a painter made before is dropped.
    void InstallBackgroundPainter();
    void ResetBackgroundPainter();
    const CGTBkgrDraw* GetBackgroundPainter() const { return m_background.get(); }
    void SetBackgroundTimeScale(CGTTimeScale* timeScale);

private:
    // A shown row as the bars were last placed. The row is checked by id as well: an address
    // may be reused by a row made meanwhile. Its bar is paired with it for the row's life. Its
    // bottom is the next row's top (the last row's, m_placedBottom): one entry a row of the
    // plan, so a field less is a word less a task.
    struct SPlacedRow {
        const CQNGridControlRow* row = nullptr;
        std::int32_t rowId = -1;
        std::int32_t itemId = -1;
        CNBDTaskDrawing* bar = nullptr;
        double top = 0.0;
        // Half the row's height, as the bar was centred by: a row that keeps its place in the
        // layout's spacing keeps its height, so a shift need not read the row.
        double half = 0.0;
    };
    void PlaceBarsOnRows(CQNGridControl& grid);
    // The bar of a layout row and its item's id, through the row's task; null when none.
    CNBDTaskDrawing* BarOfRow(const CQNGridControlRow& row, std::int32_t& itemId) const;
    // The bar shown as its item's row is (a row in a closed phase or filtered out hides it).
    void ShowAsRow(std::int32_t itemId);
    void ShowAsRow(const SGTGanttItemEntry& entry);
    void RebuildReverseMap();
    // The bar of the task's item in this chart, or null.
    CQNDDrawing* BarOfTask(const IGTTask* task) const;

    CGTGanttController& m_owner;
    std::unique_ptr<CGTBkgrDraw> m_background;
    std::vector<SPlacedRow> m_placed;
    double m_placedBottom = 0.0; // the content's bottom when last placed
    // Items laid out off the layout since the last placement (a new row, or one in a closed
    // phase): their bars are shown or hidden as their rows are once the rows stand.
    std::vector<std::int32_t> m_laidOut;
    // Every bar is shown or hidden as its row is at the next placement.
    bool m_showAll = true;
    // The links whose connectors the pass's CreateMarkedLinks made, ascending by id: its
    // ReconnectLinks leaves them as they were made.
    std::vector<std::int32_t> m_madeLinks;
    // Asked for every bar a reschedule moves (its label).
    CGTKeptManager<CGTAssignmentManager> m_assignments{kGTClassAssignmentManager};
};
