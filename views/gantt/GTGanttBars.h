#pragma once
// The Gantt chart's bars and link connectors: one bar per task at its row's centre, laid out
// on the project's time scale, one connector per link between two bars of the chart, and the
// time grid painted behind them. Their steps of the end-of-batch pass (stale connectors gone,
// new ones made, marked ones reconnected) run here.
//
// A part of its CGTGanttController, which keeps the pairing of items with bars and of links
// with connectors, the row centres and the bar-to-item lookup.

#include "kernel/QNStateUndoManager.h"

#include <cstdint>
#include <memory>
#include <string>

class CGTBkgrDraw;
class CGTGanttController;
class CGTLink;
class CGTTimeScale;
class CGTTreeItem;
class CQNDDrawing;
class IGTTask;
class INBDGanttLink;
class INBDTaskDrawing;

class CGTGanttBars {
public:
    explicit CGTGanttBars(CGTGanttController& owner);
    ~CGTGanttBars();
    CGTGanttBars(const CGTGanttBars&) = delete;
    CGTGanttBars& operator=(const CGTGanttBars&) = delete;

    // ---- bars ----
    void UpdateTaskDrawing(INBDTaskDrawing* bar, CGTTreeItem* item);
    void LayoutTaskBar(INBDTaskDrawing* bar, CGTTreeItem* item, CGTTimeScale* timeScale);
    void RecomputeRowCentres();
    void RepositionBars();
    void RelayoutAllBars();
    // After an undo or redo, once the rows stand as it left them (their rebuild moved the bars
    // to their rows' centres): the bars of the tasks and items it restored are laid out again,
    // every bar only when it restored the time scale.
    void FollowRestored(const CQNStateRestoreList& restored);
    void InvalidateRowBand(std::int32_t fullRow);
    void DeleteBar(INBDTaskDrawing* bar);
    CGTTreeItem* FindItemOfDrawing(const INBDTaskDrawing* bar);
    // What a bar shows beside it: a milestone's date, then the resources with their units.
    std::u16string BuildBarLabel(const IGTTask& task) const;
    double DateToX(double date) const;
    double SnapDate(double x) const;

    // ---- link connectors: the one place of making, connecting and deleting them ----
    static std::int32_t LinkTypeToConnectorKind(std::int32_t linkType);
    INBDGanttLink* MakeConnector(CGTLink* link);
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
    void RebuildReverseMap();
    // The bar of the task's item in this chart, or null.
    CQNDDrawing* BarOfTask(const IGTTask* task) const;

    CGTGanttController& m_owner;
    std::unique_ptr<CGTBkgrDraw> m_background;
};
