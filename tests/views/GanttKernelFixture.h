#pragma once
// A project views' draw kernel with its default style, and a log of the draw-kernel events
// its draw manager delivers: the ground of the task bar, link and background tests.

#include "drawing/interaction/QNDDrawKernelEvent.h"
#include "kernel/QNUpdateBracket.h"
#include "views/drawings/NBDTaskDrawing.h"
#include "views/drawings/NBDrawKernel.h"
#include "views/drawings/NBGanttDrawManager.h"

#include <cstdint>
#include <vector>

namespace qn::test {

// Notes every draw-kernel event it hears by id, with the task drawing or the drag's ends.
class EventLog : public CQNDDrawKernelEventListener {
public:
    int OnEvent(Event* event) override
    {
        ids.push_back(event->GetID());
        if (auto* e = dynamic_cast<CNBDDrawKernelEventTaskCompleteUpdate*>(event))
            task = e->GetDrawing();
        if (auto* e = dynamic_cast<CNBDDrawKernelEventTaskDeadlineUpdate*>(event))
            task = e->GetDrawing();
        if (auto* e = dynamic_cast<CQNDDrawKernelEventEndUserDrag*>(event)) {
            source = e->GetSource();
            target = e->GetTarget();
        }
        return 0;
    }
    void Clear()
    {
        ids.clear();
        task = nullptr;
        source = target = nullptr;
    }
    std::vector<std::int32_t> ids;
    INBDTaskDrawing* task = nullptr;
    CQNDDrawing* source = nullptr;
    CQNDDrawing* target = nullptr;
};

struct GanttKernel {
    GanttKernel()
    {
        kernel.InitDefaultStyle();
        Manager().GetEventQueue().AddListener(&events);
    }
    ~GanttKernel() { Manager().GetEventQueue().RemoveListener(&events); }

    CNBGanttDrawManager& Manager() { return *kernel.GetGanttDrawManager(); }
    // A bar from chart x start to finish on the row centred at y, in its own update.
    CNBDTaskDrawing* Bar(double start, double finish, double y, std::int32_t kind = INBDTaskDrawing::kTask)
    {
        CQNUpdateBracket<CQNDObject> update(Manager());
        CNBDTaskDrawing* bar = Manager().CreateTaskDrawing();
        bar->SetKind(kind);
        bar->SetBounds(start, finish, y);
        return bar;
    }

    CNBDrawKernel kernel;
    EventLog events;
};

} // namespace qn::test
