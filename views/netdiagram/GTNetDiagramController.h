#pragma once
// The network diagram of a workspace: every task that a chain of links reaches from a start
// task is a box (CNBDNDItemDrawing), in columns by the longest chain that leads to it and in
// rows in depth-first order, with one arrow per link and successor box. Links are resolved
// for the layout: a link into a phase points to the phase's first tasks (down through nested
// phases), and a task that ends its phase leads on to whatever follows the phase and the
// phases around it. Phases get no box of their own.
//
// The diagram does not follow the model live: the document marks it out of date on every
// change of tasks or links and after a load, and activating the view lays it out again
// (asking first when the diagram is not empty).
//
// Undo: the diagram's draw kernel keeps an undo history of its own. A layout (and a refill of
// the texts) commits without history, and a header click's steps are cleared after it.
// Layouts and section clicks are view state nobody undoes, and the document's history (the
// Undo command of the other windows) never sees them.
//
// Life: one view data per workspace document (CGTNetDiagramViewData), made with the
// document's content by its views; it owns the controller and the draw kernel.

#include "views/netdiagram/GTNetDiagramLayout.h"
#include "views/GTViewController.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class CGTDocument;
class CGTLink;
class CGTTask;
class CNBDGanttLink;
class CNBDNDItemDrawing;
class CNBDrawKernel;
class CNBGanttDrawManager;
class IGTTask;

// One task's place in the diagram and the arrows that leave its box.
struct GTNDItemDrawingStruct {
    double column = 0.0; // x = column * the column pitch
    double row = 0.0;    // y = row * 180
    bool placed = false;
    bool rowSet = false;
    CNBDNDItemDrawing* box = nullptr; // the draw kernel owns it
    // (link id, successor task id) -> arrow; one per link and successor box.
    std::map<std::pair<std::int32_t, std::int32_t>, CNBDGanttLink*> connectors;
};

class CGTNetDiagramController : public CGTViewController {
public:
    // Boxes 230 wide leave 57 between columns; wider boxes keep that gap.
    static constexpr double kColumnPitch = 287.0;
    static constexpr double kRowPitch = 180.0;
    static constexpr double kZoomStep = 1.1;
    // Zoom stays within 1.1^-kMaxZoomSteps .. 1.1^kMaxZoomSteps.
    static constexpr std::int32_t kMaxZoomSteps = 24;

    explicit CGTNetDiagramController(CGTDocument* document);
    ~CGTNetDiagramController() override;

    // Listens to the kernel's draw manager (once).
    void AttachDrawKernel(CNBDrawKernel* kernel);
    CNBDrawKernel* GetDrawKernel() const { return m_kernel; }
    CNBGanttDrawManager* GetDrawManager() const;
    // Line colour of the default style, zoom back to actual size.
    void SetupView() override;
    // Lays the diagram out when the document marked it out of date: at once when it is
    // empty, else when the user says so; the mark is cleared either way.
    void OnActivate() override;
    // Whether some task of the workspace is not a project's root (the View command's test).
    static bool HasTasks(CGTDocument& document);

    // Places every box again from the model, in one update of the draw manager.
    void Relayout();
    // Each box's texts from its task.
    void RefreshAllItemTexts();
    // One step of 1.1 in or out, within the limits; the view repaints.
    void ZoomIn();
    void ZoomOut();
    std::int32_t GetZoomSteps() const { return m_zoomSteps; }
    double GetColumnPitch() const { return m_columnPitch; }

    // The record of the task (id), or null.
    const GTNDItemDrawingStruct* GetItem(std::int32_t taskId) const;
    std::size_t GetItemCount() const { return m_items.size(); }

    // The document size grows by 10 on every side; the document's properties refill the
    // texts; a header click clears the diagram's history.
    bool OnNotify(CQNBroadcaster* sender, CQNNotification* notification) override;

    // Printing face (the draw manager's delegate): the drawing alone, without the selection
    // marks.
    void GetPageCount(std::int32_t& count) override;
    void OnBeginPrinting() override;

protected:
    // The visible boxes, with room for their arrows on the left and the top.
    CQNRect GetPrintDrawingExtent(const CGTPrintingProperties& settings) const override;
    // The task boxes: the pages end between them.
    std::vector<CQNRect> GetPrintBoxes() const override;

private:
    using Successors = std::map<std::int32_t, CGTLink*>; // successor task id -> link
    void BuildSuccessorMap(std::vector<CGTTask*>& starts);
    void CollectLayoutSuccessors(CGTTask* task);
    void AddLayoutSuccessor(CGTTask* task, Successors& entry, CGTLink* link);
    void InheritPhaseSuccessors(CGTTask* phase, Successors& entry);
    const Successors& PhaseSuccessors(CGTTask* phase);
    void RemoveItem(std::int32_t taskId);
    // The steps of Relayout: the boxes of tasks that are gone go; the successor graph from
    // the start tasks is laid out (idOf: the task id of each node); each placed task gets its
    // box at its column and row, and one arrow per link to a placed successor.
    void RemoveGoneItems();
    GTNetLayoutResult LayOutSuccessors(const std::vector<CGTTask*>& starts, std::vector<std::int32_t>& idOf) const;
    void PlaceBoxes(CNBGanttDrawManager& manager, const GTNetLayoutResult& placed,
                    const std::vector<std::int32_t>& idOf);
    void ConnectBoxes(CNBGanttDrawManager& manager, const GTNetLayoutResult& placed,
                      const std::vector<std::int32_t>& idOf);
    // Phases hide their boxes; every other box shows its task's texts.
    void ShowBoxes();
    void FillItemTexts(CNBDNDItemDrawing& box, IGTTask& task);
    // Every shown box gets value columns as wide as the widest value of all of them, so the
    // boxes stay alike; then each box goes to its column and row.
    void FitAndPlaceBoxes();
    void SetZoomSteps(std::int32_t steps);
    void CommitWithoutHistory();
    void ClearDrawingHistory();
    void ClearSelectionWithoutHistory();

    CNBDrawKernel* m_kernel = nullptr; // owned by the view data
    std::int32_t m_zoomSteps = 0;
    double m_columnPitch = kColumnPitch;
    std::map<std::int32_t, GTNDItemDrawingStruct> m_items; // by task id
    // Built by each layout.
    std::map<std::int32_t, Successors> m_successors; // task id -> its layout successors
    std::multimap<CGTTask*, std::pair<CGTTask*, CGTLink*>> m_links; // predecessor -> (successor, link)
    std::map<std::int32_t, CGTTask*> m_tasks;                       // every task of the workspace, by id
    std::vector<std::int32_t> m_siblingSuccessors;                  // sorted task ids
    std::map<CGTTask*, Successors> m_phaseSuccessors;
};

// The document's network diagram: the controller and its draw kernel, which has an undo
// manager of its own (see above).
class CGTNetDiagramViewData {
public:
    explicit CGTNetDiagramViewData(CGTDocument& document);
    ~CGTNetDiagramViewData();

    CGTNetDiagramController* GetController() const { return m_controller.get(); }
    CNBDrawKernel* GetDrawKernel() const { return m_kernel.get(); }

private:
    // The controller goes before the kernel it listens to.
    std::unique_ptr<CNBDrawKernel> m_kernel;
    std::unique_ptr<CGTNetDiagramController> m_controller;
};
