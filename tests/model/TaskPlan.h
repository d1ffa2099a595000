#pragma once
// One project on the standard calendar (Monday to Friday, 08:00-12:00 and 13:00-17:00) for
// the scheduling tests. Day 100 is a Monday; At (day, hour) builds a date.

#include "tests/model/ModelKernel.h"

namespace plan {

inline constexpr double kMon = 100, kTue = 101, kWed = 102, kThu = 103, kFri = 104, kSat = 105, kSun = 106, kNextMon = 107;
inline constexpr double kDay8h = 1.0 / 3.0; // one working day in days of 24 hours

inline constexpr double At(double day, double hour)
{
    return day + hour / 24.0;
}

} // namespace plan

struct TaskPlan : ModelKernel {
    CGTProject* project = nullptr;
    CGTTask* summary = nullptr;

    TaskPlan()
    {
        project = projects().CreateProject();
        summary = project->GetSummary();
        undo.ClearAll();
        log.ids.clear();
        second.ids.clear();
    }

    // A new task under parent (the summary task when null), history and event log cleared.
    CGTTask* NewTask(CGTTask* parent = nullptr)
    {
        auto* task = static_cast<CGTTask*>((parent ? parent : summary)->InsertChild(-1));
        undo.ClearAll();
        log.ids.clear();
        return task;
    }
};
