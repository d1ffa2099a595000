#pragma once
// Recalculation strategies: turn what the user entered on a task (start, finish, duration and
// which of them came last), its incoming link bounds, its assignments and its children into
// the scheduled values (design start, finish, duration, cost; for a phase also completion and
// base cost). One strategy per task kind, made on demand by the factory and kept by it.
//
// The task manager (CGTTaskManager::RecalcTask) takes the strategy of the task's kind, sets
// its task and keep-assignments flag, calls Recalculate and clears the task again. The
// strategies post no events themselves: they write through the task's result setters, which
// skip unchanged values and post the design events.
//
// All working-time arithmetic runs on the standard calendar (the calendar manager's first).
// Dates are day numbers, durations days of 24 hours.

#include "kernel/QNKernel.h"
#include "model/GTClassID.h"
#include "model/GTKeptManager.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CGTAssignment;
class CGTAssignmentManager;
class CGTCalendarManagerMS;
class CGTLinkManager;
class CGTTask;
class CGTTaskManager;
class IGTCalendarMSGeneral;
class IGTCalendarMSGetData;

// The task's assignments, worker assignments first.
using CGTAssignmentList = std::vector<CGTAssignment*>;

// Work-rate profile of a task: date -> change of the summed work rate of its workers (days of
// work per calendar day) from that date on. Read in date order, the running sum up to an entry
// is the rate until the next entry.
using TGTWorkProfile = std::map<double, double>;

// Empties the profile and fills it from the man-hour periods of the worker assignments of the
// list; answers their total work in days. An empty period (a shift that begins at the finish
// leaves one) carries no rate and no work, and is passed over.
double GTBuildWorkProfile(const CGTAssignmentList& assignments, TGTWorkProfile& profile);

// The link bounds of a task: the latest start and finish its incoming links allow (types 0
// and 2 bound the start, 1 and 3 the finish). True when either bound exists. Answers no
// bounds when the workspace has no link manager.
bool GTGetTaskLinkBounds(CQNKernel* kernel, CGTTask* task, double& startBound, bool& hasStart, double& finishBound,
                         bool& hasFinish);

// Holds the standard calendar of the context while it lives: every recalculation inside reads
// it instead of searching the calendar manager. A propagation holds it for all the tasks it
// recalculates; nothing a recalculation writes changes which calendar that is.
// Nothing a recalculation writes changes that calendar's working time either: its week
// pattern is read once a hold (the outermost of those holding the same calendar), not at every
// day a working-time step passes.
class CGTRecalcCalendarHold {
public:
    explicit CGTRecalcCalendarHold(const CQNKernelContext& context);
    CGTRecalcCalendarHold(const CQNKernelContext& context, const IGTCalendarMSGeneral* calendar);
    ~CGTRecalcCalendarHold();
    CGTRecalcCalendarHold(const CGTRecalcCalendarHold&) = delete;
    CGTRecalcCalendarHold& operator=(const CGTRecalcCalendarHold&) = delete;

    // The held calendar's days for the working-time steps (model/GTWorkingTime.h), made at the
    // first question; null when the calendar is not a CGTCalendarMS.
    const IGTCalendarMSGetData* GetDays();

private:
    const CQNKernelContext* m_previousContext;
    const IGTCalendarMSGeneral* m_previousCalendar;
    CGTRecalcCalendarHold* m_previousHold;
    const IGTCalendarMSGeneral* m_calendar;
    bool m_daysMade = false;
    std::unique_ptr<IGTCalendarMSGetData> m_days;
};

class CGTTaskRecalcStrategy {
public:
    explicit CGTTaskRecalcStrategy(CQNKernelContext& context) : m_context(context) {}
    virtual ~CGTTaskRecalcStrategy() = default;
    CGTTaskRecalcStrategy(const CGTTaskRecalcStrategy&) = delete;
    CGTTaskRecalcStrategy& operator=(const CGTTaskRecalcStrategy&) = delete;

    virtual void Recalculate() = 0;

    // Held for one recalculation only.
    void SetTask(CGTTask* task) { m_task = task; }
    CGTTask* GetTask() const { return m_task; }

protected:
    CQNKernel* GetKernel() const { return m_context.GetKernel(); }
    // The standard calendar, or null in a workspace without calendars.
    const IGTCalendarMSGeneral* GetCalendar() const;
    // The link bounds of the current task (what GTGetTaskLinkBounds answers, through the kept
    // link manager and the held calendar).
    virtual bool GetLinkBounds(double& startBound, bool& hasStart, double& finishBound, bool& hasFinish) const;

    // Working-time steps on the standard calendar; without one, plain day arithmetic.
    double Next(double date) const;
    // Where work from the date begins (WorkingTimeNextStart): a scheduled start.
    double NextStart(double date) const;
    double Prev(double date) const;
    double Add(double start, double work) const;
    double Subtract(double date, double work) const;
    double Between(double from, double to) const;
    double DayEnd(double date) const;
    // Writes the scheduled values through the task manager, in this order.
    void SetDesign(double start, double finish, double duration) const;
    // The workspace's task manager, through which the task's result setters write.
    CGTTaskManager* GetTaskManager() const;

    CQNKernelContext& m_context;
    CGTTask* m_task = nullptr;

private:
    CGTKeptManager<CGTLinkManager> m_links{kGTClassLinkManager};
    CGTKeptManager<CGTCalendarManagerMS> m_calendars{kGTClassCalendarManagerMS};
    CGTKeptManager<CGTTaskManager> m_tasks{kGTClassTaskManager};
};

// The common template of the three task kinds.
class CGTTaskRecalcStrategyTM : public CGTTaskRecalcStrategy {
public:
    using CGTTaskRecalcStrategy::CGTTaskRecalcStrategy;

    // Dates (from the assignments when a worker is assigned, else from the entered values),
    // then cost, in one update.
    void Recalculate() override;
    // Sum of the assignment costs; the base cost is not part of it.
    virtual void RecalcCost(const CGTAssignmentList& assignments);
    virtual void RecalcDates() = 0;
    virtual void RecalcFromAssignments(const CGTAssignmentList& assignments) = 0;
    virtual bool IsApplicable() const = 0;

    // True when the caller has already placed the worker assignments for the new dates.
    void SetKeepAssignments(bool keep) { m_keepAssignments = keep; }
    bool GetKeepAssignments() const { return m_keepAssignments; }

protected:
    // The task's assignments, workers first; true when a worker is among them.
    virtual bool CollectAssignments(CGTAssignmentList& assignments) const;
    // Null in a workspace without assignments.
    CGTAssignmentManager* GetAssignmentManager() const;

    bool m_keepAssignments = false;

private:
    CGTKeptManager<CGTAssignmentManager> m_assignments{kGTClassAssignmentManager};
};

// A plain task: scheduled by its schedule mode within its link bounds.
class CGTTaskRecalcStrategyTask : public CGTTaskRecalcStrategyTM {
public:
    using CGTTaskRecalcStrategyTM::CGTTaskRecalcStrategyTM;
    void RecalcDates() override;
    void RecalcFromAssignments(const CGTAssignmentList& assignments) override;
    bool IsApplicable() const override;
};

// A milestone: one moment, the entered start within the bounds, snapped to working time
// unless it sits at the end of a working day.
class CGTTaskRecalcStrategyMilstone : public CGTTaskRecalcStrategyTM {
public:
    using CGTTaskRecalcStrategyTM::CGTTaskRecalcStrategyTM;
    void RecalcDates() override;
    void RecalcFromAssignments(const CGTAssignmentList& assignments) override;
    bool IsApplicable() const override;
};

// A phase: spans its children; its duration is the sum of theirs, cost, base cost and
// completion roll up from them.
class CGTTaskRecalcStrategyPhase : public CGTTaskRecalcStrategyTM {
public:
    using CGTTaskRecalcStrategyTM::CGTTaskRecalcStrategyTM;
    void RecalcCost(const CGTAssignmentList& assignments) override;
    void RecalcDates() override;
    void RecalcFromAssignments(const CGTAssignmentList& assignments) override;
    bool IsApplicable() const override;
};

// At most one strategy per kind (0 task, 1 phase, 2 milestone), made on first use and kept.
class CGTTaskRecalcStrategyFactory {
public:
    explicit CGTTaskRecalcStrategyFactory(CQNKernelContext& context) : m_context(context) {}
    virtual ~CGTTaskRecalcStrategyFactory() = default;

    // Null for a null task (a kind outside 0..2 cannot occur).
    CGTTaskRecalcStrategyTM* GetStrategy(const CGTTask* task);

private:
    CQNKernelContext& m_context;
    std::map<std::int32_t, std::unique_ptr<CGTTaskRecalcStrategyTM>> m_strategies;
};
