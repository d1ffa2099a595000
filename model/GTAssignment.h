#pragma once
// Assignments: one resource on one task with a use (a worker's percent of full time, a
// material's quantity), the work (days of 24 hours of working time for a worker, the quantity
// again for a material) and the man-hour periods over which that work is spread. Getters read
// the snapshot record; setters forward to the assignment manager (model/GTAssignmentManager.h).
//
// Periods are keyed by their start; each holds its end and the work done in it, taken as
// spread evenly over its length. A period may be empty (start == end, amount 0): a shift that
// begins exactly at the finish still leaves one, and the finish is read from it.

#include "kernel/QNObjectPtr.h"
#include "model/GTCalendarUnits.h"
#include "model/GTIterator.h"
#include "model/GTResAssignObject.h"
#include "model/GTTask.h"

#include <map>
#include <memory>
#include <vector>

class CGTAssignmentManager;
class CGTResource;
class CGTTask;
class IGTResource;
class IGTTask;

struct SGTManHourSpan {
    double end = 0.0;
    double amount = 0.0; // days of work
};
using TGTManHourPeriods = std::map<double, SGTManHourSpan>;

// Amounts and ends within this count as the same period.
inline constexpr double kGTPeriodEps = 0.000001;

// Same count, and pairwise starts exactly equal, ends and amounts within kGTPeriodEps.
bool GTSamePeriods(const TGTManHourPeriods& a, const TGTManHourPeriods& b);

struct CGTAssignmentFields {
    CQNObjectPtrT<CGTTask> task;
    CQNObjectPtrT<CGTResAssignObject> resource;
    double use = 0.0;
    double work = 0.0;
    TGTManHourPeriods periods;

    bool operator==(const CGTAssignmentFields& o) const
    {
        return use == o.use && task.GetID() == o.task.GetID() && resource.GetID() == o.resource.GetID()
               && work == o.work && GTSamePeriods(periods, o.periods);
    }
};
using CGTAssignmentProp = CQNStateRecordT<CGTAssignmentFields>;

class IGTAssignment : public virtual IQNKernelObject {
public:
    struct SGTManHourPeriod {
        double start = 0.0;
        double end = 0.0;
        double amount = 0.0;
    };

    virtual void SetUse(double use) = 0;
    virtual double GetUse() const = 0;
    virtual void SetResource(IGTResource* resource) = 0;
    virtual IGTResource* GetResource() const = 0;
    virtual void SetTask(IGTTask* task) = 0;
    virtual IGTTask* GetTask() const = 0;
    // A worker's value is converted from the unit to days; a material's is taken as it is.
    virtual void SetManHour(double value, EGTDurationUnit unit) = 0;
    // Unit 2, and any unit for a material: the stored work itself.
    virtual double GetManHour(EGTDurationUnit unit) const = 0;
    // The first period's start (last period's end) for a plain task with periods, else the
    // task's scheduled date. Always true.
    virtual bool GetStart(double& start) const = 0;
    virtual bool GetFinish(double& finish) const = 0;
    virtual IteratorT<SGTManHourPeriod> GetPeriods() const = 0;
    virtual IteratorT<SGTManHourPeriod> GetPeriodsReverse() const = 0;
};
using SGTManHourPeriod = IGTAssignment::SGTManHourPeriod;

class CGTAssignment : public IGTAssignment, public CQNKernelObject {
public:
    explicit CGTAssignment(CQNKernelContext& context) : CQNKernelObject(context) {}

    nb_ClassID GetClassID() const override { return kGTClassAssignment; }
    bool IsKindOf(nb_ClassID id) const override { return id == kGTClassAssignment; }
    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override
    {
        return std::make_unique<CGTAssignmentProp>();
    }
    // Joins the manager's list.
    void Init() override;
    // Refuses (fails the archive) non-finite values and periods that end before they start.
    void Serialize(CQNArch& archive) override;
    void OnStateRestored(std::int32_t kind) override;

    void SetUse(double use) override;
    double GetUse() const override { return Fields().use; }
    void SetResource(IGTResource* resource) override;
    IGTResource* GetResource() const override;
    void SetTask(IGTTask* task) override;
    IGTTask* GetTask() const override;
    void SetManHour(double value, EGTDurationUnit unit) override;
    double GetManHour(EGTDurationUnit unit) const override;
    bool GetStart(double& start) const override;
    bool GetFinish(double& finish) const override;
    IteratorT<SGTManHourPeriod> GetPeriods() const override;
    IteratorT<SGTManHourPeriod> GetPeriodsReverse() const override;

    // Material: use x standard cost; worker: use x standard cost x 0.01; else 0.
    double GetUseCost() const;

    CGTTask* GetTaskObject() const;
    CGTResource* GetResourceObject() const;
    CGTAssignmentManager* GetAssignmentManager() const;
    const CGTAssignmentFields& Fields() const;
};

// Walks an assignment's periods, forward in ascending start or backward, over the periods
// the assignment had when the walk began.
class CIteratorAlgManHourPeriods : public IteratorAlgorithmT<SGTManHourPeriod> {
public:
    CIteratorAlgManHourPeriods(const CGTAssignment* assignment, EGTIterDirection direction);
    std::unique_ptr<IteratorAlgorithmT<SGTManHourPeriod>> Clone() const override
    {
        return std::make_unique<CIteratorAlgManHourPeriods>(*this);
    }
    void Next() override { Step(m_direction); }
    void Prev() override { Step(-m_direction); }
    bool IsEnd() const override;
    SGTManHourPeriod* Get() const override;
    bool IsEqual(const IteratorAlgorithmT<SGTManHourPeriod>& other) const override;

private:
    void Step(std::int32_t by);

    const CGTAssignment* m_assignment;
    std::shared_ptr<const std::vector<SGTManHourPeriod>> m_periods; // ascending start
    std::int32_t m_direction;
    std::int64_t m_position = 0;
    mutable SGTManHourPeriod m_current;
};
