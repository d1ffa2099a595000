#pragma once
// One project's Gantt view: its controller with the grid kernel of the task grid and the draw
// kernel of the bars and link arrows, and the frame (listener) that shows it, if any.
//
// Life: made by the Gantt view manager inside an update of the document, as a state-undo
// object of the document's undo manager, which owns it from then on; the view data owns the
// controller and both kernels and deletes them with itself. Deleting the project marks the
// view data deleted (the frame is told and lets go); undoing that brings the same view data
// back, and the frame is told again when a redo takes it away once more.

#include "kernel/QNStateUndoObject.h"

#include <memory>

class CGTGanttController;
class CGTGanttViewManager;
class CNBDrawKernel;
class CQNGridKernel;
class CQNStateUndoManager;

// The frame that shows a Gantt view: told once the view is gone (also by undo or redo), it
// lets go of the view and closes.
class IGTGanttViewDataListener {
public:
    virtual ~IGTGanttViewDataListener() = default;
    virtual void OnGanttViewDataReleased() = 0;
};

struct CGTGanttViewDataFields {
    bool operator==(const CGTGanttViewDataFields&) const = default;
};
using CGTGanttViewDataProp = CQNStateRecordT<CGTGanttViewDataFields>;

class CGTGanttViewData final : public CQNStateUndoObject {
public:
    // Registers with undo (an update must be open). The view is made empty: the controller
    // and kernels follow with Adopt, after this object, so that whoever deletes the view
    // data first (its owner, or the undo manager going through its objects in the order of
    // making) takes them with it.
    CGTGanttViewData(CQNStateUndoManager& undo, CGTGanttViewManager* manager);
    ~CGTGanttViewData() override;

    void Adopt(std::unique_ptr<CGTGanttController> controller, std::unique_ptr<CQNGridKernel> gridKernel,
               std::unique_ptr<CNBDrawKernel> drawKernel);

    CGTGanttController* GetController() const { return m_controller.get(); }
    CQNGridKernel* GetGridKernel() const { return m_gridKernel.get(); }
    CNBDrawKernel* GetDrawKernel() const { return m_drawKernel.get(); }
    IGTGanttViewDataListener* GetListener() const { return m_listener; }
    void SetListener(IGTGanttViewDataListener* listener) { m_listener = listener; }
    // The manager forgets the view data, or the view data its manager, whichever goes first.
    void ForgetManager() { m_manager = nullptr; }
    // The controller is a state-undo object too: when the undo manager deletes it first (its
    // creation can no longer be redone), the view data lets go of it.
    void OnControllerGone() { (void)m_controller.release(); }

    void OnDelete() override;
    void OnStateRestored(std::int32_t kind) override;
    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override
    {
        return std::make_unique<CGTGanttViewDataProp>();
    }

private:
    void Release();

    // The controller goes before the kernels it listens to.
    std::unique_ptr<CQNGridKernel> m_gridKernel;
    std::unique_ptr<CNBDrawKernel> m_drawKernel;
    std::unique_ptr<CGTGanttController> m_controller;
    IGTGanttViewDataListener* m_listener = nullptr; // observed
    CGTGanttViewManager* m_manager;                 // observed, may be null
};
