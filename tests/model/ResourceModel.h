#pragma once
// A model kernel with one project and a helper that places a task's entered and scheduled
// dates directly, for the resource and assignment tests (the dates are the input there, not
// what is tested).

#include "model/GTAssignmentManager.h"
#include "model/GTResourceManager.h"
#include "tests/model/CalendarFixtures.h"
#include "tests/model/ModelKernel.h"

struct ResourceModel : ModelKernel {
    CGTProject* project = nullptr;

    ResourceModel()
    {
        project = projects().CreateProject();
        undo.ClearAll();
        log.ids.clear();
        second.ids.clear();
    }

    CGTResourceManager& resources() { return Manager<CGTResourceManager>(kGTClassResourceManager); }
    CGTAssignmentManager& assignments() { return Manager<CGTAssignmentManager>(kGTClassAssignmentManager); }

    CGTResource* Worker() { return resources().CreateResource(GTResourceWorker, true); }
    CGTResource* Material() { return resources().CreateResource(GTResourceMaterial, true); }

    // A task under the summary whose entered and scheduled dates are start..finish; entered
    // last: 'last', before it 'previous' (start-driven by default).
    CGTTask* Task(double start, double finish, std::int32_t last = GTEnteredStart,
                  std::int32_t previous = GTEnteredDuration)
    {
        CQNUpdateBracket<CQNKernel> update(*kernel);
        CGTTask* task = Add(project->GetSummary(), u"T");
        Place(task, start, finish, last, previous);
        return task;
    }
    void Place(CGTTask* task, double start, double finish, std::int32_t last = GTEnteredStart,
               std::int32_t previous = GTEnteredDuration)
    {
        CQNUpdateBracket<CQNKernel> update(*kernel);
        auto* p = task->GetStateT<CGTTaskProp>();
        p->start = p->designStart = start;
        p->finish = p->designFinish = finish;
        double duration = 0.0;
        calendars().GetFirstCalendar()->GetWorkBetween(start, finish, duration, nullptr);
        p->duration = p->designDuration = duration;
        p->lastEntered = last;
        p->previousEntered = previous;
    }

    struct Period {
        double start, end, amount;
    };
    static std::vector<Period> Periods(const CGTAssignment& a)
    {
        std::vector<Period> out;
        for (auto it = a.GetPeriods(); !it.IsEnd(); it.Next())
            out.push_back({it.GetCurrent()->start, it.GetCurrent()->end, it.GetCurrent()->amount});
        return out;
    }
};
