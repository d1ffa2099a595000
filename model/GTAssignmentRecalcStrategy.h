#pragma once
// Recalculating an assignment: a strategy chosen by (resource type, task kind) asks its enabled
// decorators for the dates (and maybe the work) and spreads the work over working time, one
// man-hour period per shift: over the resource's own calendar for a worker, over the standard
// calendar for a material.
//
//   index  strategy   resource   task kind   units
//   0      WT         worker     task        use x 0.01
//   1      WP         worker     phase       0
//   2      WM         worker     milestone   0
//   3      MT         material   task        rate = use / working time of the task
//   4      MP         material   phase       0
//   5      MM         material   milestone   0
//
// Zero units leave the assignment without periods and with its work as it was. Decorators in
// ascending index: General (follows the task), SetSFD (given dates), CheckLink (link bounds;
// only ever moves an assignment later). Every entry point of the assignment manager resets
// the strategy (all decorators disabled, no events) before it enables what it needs.

#include "kernel/QNKernelObject.h"
#include "model/GTAssignment.h"

#include <map>
#include <memory>

class CGTCalendarMS;

struct SGTAssignRecalcContext {
    std::int32_t mode = 0; // EGTScheduleMode of the task
    CGTAssignment* assignment = nullptr;
    bool hasStart = false;
    bool hasFinish = false;
    bool hasWork = false;
    double start = 0.0;
    double finish = 0.0;
    double work = 0.0;
};

class CGTAssignRecalcDecorBase {
public:
    explicit CGTAssignRecalcDecorBase(CQNKernelContext& context) : m_context(&context) {}
    virtual ~CGTAssignRecalcDecorBase() = default;
    virtual void Disable() { m_enabled = false; }
    virtual void Enable() { m_enabled = true; }
    virtual bool IsEnabled() const { return m_enabled; }
    virtual bool Recalculate(SGTAssignRecalcContext& context) = 0;

protected:
    CQNKernelContext* m_context;
    bool m_enabled = false;
};

class CGTAssignRecalcDecorGeneral : public CGTAssignRecalcDecorBase {
public:
    using CGTAssignRecalcDecorBase::CGTAssignRecalcDecorBase;
    bool Recalculate(SGTAssignRecalcContext& context) override;
    bool m_followScheduleMode = true;
};

class CGTAssignRecalcDecorSetSFD : public CGTAssignRecalcDecorBase {
public:
    using CGTAssignRecalcDecorBase::CGTAssignRecalcDecorBase;
    void Disable() override
    {
        CGTAssignRecalcDecorBase::Disable();
        m_hasStart = m_hasFinish = false;
    }
    bool Recalculate(SGTAssignRecalcContext& context) override;
    bool m_hasStart = false;
    bool m_hasFinish = false;
    double m_start = 0.0;
    double m_finish = 0.0;
};

class CGTAssignRecalcDecorCheckLink : public CGTAssignRecalcDecorBase {
public:
    using CGTAssignRecalcDecorBase::CGTAssignRecalcDecorBase;
    void Disable() override
    {
        CGTAssignRecalcDecorBase::Disable();
        m_hasStartBound = m_hasFinishBound = false;
    }
    bool Recalculate(SGTAssignRecalcContext& context) override;
    bool m_hasStartBound = false;
    bool m_hasFinishBound = false;
    double m_startBound = 0.0;
    double m_finishBound = 0.0;
};

enum EGTAssignRecalcDecor : std::int32_t { GTDecorGeneral = 0, GTDecorSetSFD = 1, GTDecorCheckLink = 2 };

class CGTAssignmentRecalcStrategy {
public:
    virtual ~CGTAssignmentRecalcStrategy() = default;
    virtual void Recalculate() = 0;
};

class CGTAssignmentRecalcStrategyBase : public CGTAssignmentRecalcStrategy {
public:
    explicit CGTAssignmentRecalcStrategyBase(CQNKernelContext& context) : m_context(&context) {}
    void Recalculate() override { SpreadWork(); }
    virtual double GetUnits() const { return 0.0; }

    void SetAssignment(CGTAssignment* assignment) { m_assignment = assignment; }
    CGTAssignment* GetAssignment() const { return m_assignment; }
    void SetPostEvents(bool post) { m_postEvents = post; }
    // No events; every decorator made so far disabled.
    void Reset();
    CGTAssignRecalcDecorBase* GetDecorator(EGTAssignRecalcDecor index);
    void UseGeneral(bool followScheduleMode);
    void UseCheckLink(bool hasStartBound, bool hasFinishBound, double startBound, double finishBound);
    void UseSetSFD(bool hasStart, bool hasFinish, double start, double finish);

    // Asks the enabled decorators and sets m_start and m_finish.
    void ComputeDates();
    void ClearPeriods();
    // The resource's calendar for a worker, the standard calendar for a material.
    CGTCalendarMS* GetCalendar() const;
    void SpreadWork();

    double GetStart() const { return m_start; }
    double GetFinish() const { return m_finish; }

protected:
    CQNKernelContext* m_context;
    CGTAssignment* m_assignment = nullptr;
    bool m_postEvents = false;
    std::map<std::int32_t, std::unique_ptr<CGTAssignRecalcDecorBase>> m_decorators;
    double m_start = 0.0;
    double m_finish = 0.0;
};

class CGTAssignmentRecalcStrategyWT : public CGTAssignmentRecalcStrategyBase {
public:
    using CGTAssignmentRecalcStrategyBase::CGTAssignmentRecalcStrategyBase;
    double GetUnits() const override;
};
class CGTAssignmentRecalcStrategyWP : public CGTAssignmentRecalcStrategyBase {
public:
    using CGTAssignmentRecalcStrategyBase::CGTAssignmentRecalcStrategyBase;
};
class CGTAssignmentRecalcStrategyWM : public CGTAssignmentRecalcStrategyBase {
public:
    using CGTAssignmentRecalcStrategyBase::CGTAssignmentRecalcStrategyBase;
};
class CGTAssignmentRecalcStrategyMT : public CGTAssignmentRecalcStrategyBase {
public:
    using CGTAssignmentRecalcStrategyBase::CGTAssignmentRecalcStrategyBase;
    // Computes the rate (quantity per day of working time), then spreads.
    void Recalculate() override;
    double GetUnits() const override { return m_rate; }
    double GetRate() const { return m_rate; }

private:
    double m_rate = 0.0;
};
class CGTAssignmentRecalcStrategyMP : public CGTAssignmentRecalcStrategyBase {
public:
    using CGTAssignmentRecalcStrategyBase::CGTAssignmentRecalcStrategyBase;
};
class CGTAssignmentRecalcStrategyMM : public CGTAssignmentRecalcStrategyBase {
public:
    using CGTAssignmentRecalcStrategyBase::CGTAssignmentRecalcStrategyBase;
};

class CGTAssignmentRecalcStrategyFactory {
public:
    explicit CGTAssignmentRecalcStrategyFactory(CQNKernelContext& context) : m_context(&context) {}
    // The strategy of the assignment's index, made on first use, pointed at the assignment.
    CGTAssignmentRecalcStrategyBase* GetStrategy(CGTAssignment* assignment);
    // 0 worker, 3 otherwise; plus the task's kind (0 task, 1 phase, 2 milestone).
    static std::int32_t GetStrategyIndex(const CGTAssignment* assignment);

private:
    CQNKernelContext* m_context;
    std::map<std::int32_t, std::unique_ptr<CGTAssignmentRecalcStrategyBase>> m_strategies;
};
