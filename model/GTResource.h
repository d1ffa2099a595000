#pragma once
// Resources: workers (work is time, spread over the worker's own calendar) and materials (a
// quantity consumed). A resource's values live in its snapshot record CGTResourceProp; getters
// read it, every setter forwards to the resource manager (model/GTResourceManager.h), which
// brackets the change in an update, writes the record and posts the change event.
//
// A worker owns a calendar named like it: made with it (or after a load), renamed with it and
// removed when the resource is marked deleted (undo brings both back).

#include "kernel/QNObjectPtr.h"
#include "model/GTCalendarMS.h"
#include "model/GTCalendarUnits.h"
#include "model/GTResAssignObject.h"

#include <set>
#include <string>
#include <vector>

class CGTCalendarMS;
class CGTResourceManager;
class IGTCalendarMS;
class IGTProject;
class IGTTask;

// Stored as u32: the numbers are part of the file format.
enum EGTResourceType : std::int32_t { GTResourceMaterial = 0, GTResourceWorker = 1 };

// One step of a worker's load: from..to (dates), the summed units (1.0 fully busy) and the
// tasks whose assignments are active then.
struct SGTLoadPeriod {
    double from = 0.0;
    double to = 0.0;
    double load = 0.0;
    std::set<IGTTask*> tasks;
};

struct CGTResourceFields {
    std::u16string name;
    std::u16string note;
    std::u16string group;
    std::u16string email;
    double standardCost = 0.0; // per unit of time of standardCostUnit (worker), per unit (material)
    std::int32_t standardCostUnit = GTDurationDays;
    std::int32_t type = GTResourceWorker;
    std::uint32_t costAccrual = 1; // stored and copied; no calculation reads it
    CQNObjectPtrT<CGTCalendarMS> calendar;

    // Standard cost compared exactly: a change in the last bit is a change.
    bool operator==(const CGTResourceFields& o) const
    {
        return name == o.name && note == o.note && group == o.group && email == o.email
               && standardCost == o.standardCost && standardCostUnit == o.standardCostUnit && type == o.type
               && costAccrual == o.costAccrual && calendar.GetID() == o.calendar.GetID();
    }
};

class CGTResourceProp : public CGTResAssignObjectProp, public CGTResourceFields {
public:
    bool IsEqual(const CQNStateUndoObjectData& other) const override
    {
        return static_cast<const CGTResourceFields&>(*this) == static_cast<const CGTResourceProp&>(other);
    }
    void CopyFrom(const CQNStateUndoObjectData& other) override
    {
        static_cast<CGTResourceFields&>(*this) = static_cast<const CGTResourceProp&>(other);
    }
};

class IGTResource : public virtual IQNKernelObject {
public:
    virtual void SetCalendarObject(IGTCalendarMS* calendar) = 0;
    virtual IGTCalendarMS* GetCalendarInterface() const = 0;
    virtual void SetName(std::u16string name) = 0;
    virtual std::u16string GetName() const = 0;
    virtual void SetNote(std::u16string note) = 0;
    virtual std::u16string GetNote() const = 0;
    virtual void SetGroup(std::u16string group) = 0;
    virtual std::u16string GetGroup() const = 0;
    virtual void SetEMail(std::u16string email) = 0;
    virtual std::u16string GetEMail() const = 0;
    virtual void SetType(EGTResourceType type) = 0;
    virtual EGTResourceType GetType() const = 0;
    virtual void SetStandardCost(double cost) = 0;
    virtual double GetStandardCost() const = 0;
    virtual void SetStandardCostUnit(EGTDurationUnit unit) = 0;
    virtual EGTDurationUnit GetStandardCostUnit() const = 0;
    virtual void SetCostAccrual(std::uint32_t accrual) = 0;
    virtual std::uint32_t GetCostAccrual() const = 0;
    // Position in the manager's list, -1 when not listed.
    virtual std::int32_t GetIndex() const = 0;
    // Dates are day numbers; work in days of 24 hours of working time.
    virtual double GetCostForTasks(double from, double to, IGTProject* project, bool linkedCopies) const = 0;
    virtual double GetCostForTask(double from, double to, IGTTask* task) const = 0;
    virtual double GetCost(double from, double to) const = 0;
    virtual double GetWorkForTasks(double from, double to, IGTProject* project, bool linkedCopies) const = 0;
    virtual double GetWorkForTask(double from, double to, IGTTask* task) const = 0;
    virtual double GetWork(double from, double to) const = 0;
    virtual bool IsOverloaded(double from, double to) const = 0;
    virtual bool GetLoadPeriods(std::vector<SGTLoadPeriod>& periods) const = 0;
};

class CGTResource : public IGTResource, public CGTResAssignObject {
public:
    explicit CGTResource(CQNKernelContext& context) : CGTResAssignObject(context) {}

    nb_ClassID GetClassID() const override { return kGTClassResource; }
    bool IsKindOf(nb_ClassID id) const override { return id == kGTClassResource; }
    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override
    {
        return std::make_unique<CGTResourceProp>();
    }
    // Joins the manager's list; a new (not loaded or pasted) resource takes its default name
    // from properties 276/277, straight into the record.
    void Init() override;
    void Serialize(CQNArch& archive) override;
    // Removes the resource's calendar (the standard calendar stays).
    void OnDelete() override;

    void SetCalendarObject(IGTCalendarMS* calendar) override;
    IGTCalendarMS* GetCalendarInterface() const override;
    void SetName(std::u16string name) override;
    std::u16string GetName() const override { return Fields().name; }
    void SetNote(std::u16string note) override;
    std::u16string GetNote() const override { return Fields().note; }
    void SetGroup(std::u16string group) override;
    std::u16string GetGroup() const override { return Fields().group; }
    void SetEMail(std::u16string email) override;
    std::u16string GetEMail() const override { return Fields().email; }
    void SetType(EGTResourceType type) override;
    EGTResourceType GetType() const override { return static_cast<EGTResourceType>(Fields().type); }
    void SetStandardCost(double cost) override;
    double GetStandardCost() const override { return Fields().standardCost; }
    void SetStandardCostUnit(EGTDurationUnit unit) override;
    EGTDurationUnit GetStandardCostUnit() const override
    {
        return static_cast<EGTDurationUnit>(Fields().standardCostUnit);
    }
    void SetCostAccrual(std::uint32_t accrual) override;
    std::uint32_t GetCostAccrual() const override { return Fields().costAccrual; }
    std::int32_t GetIndex() const override;
    double GetCostForTasks(double from, double to, IGTProject* project, bool linkedCopies) const override;
    double GetCostForTask(double from, double to, IGTTask* task) const override;
    double GetCost(double from, double to) const override;
    double GetWorkForTasks(double from, double to, IGTProject* project, bool linkedCopies) const override;
    double GetWorkForTask(double from, double to, IGTTask* task) const override;
    double GetWork(double from, double to) const override;
    bool IsOverloaded(double from, double to) const override;
    bool GetLoadPeriods(std::vector<SGTLoadPeriod>& periods) const override;

    void SetCalendar(CGTCalendarMS* calendar);
    CGTCalendarMS* GetCalendar() const;

    bool IsWorker() const { return Fields().type == GTResourceWorker; }
    bool IsMaterial() const { return Fields().type == GTResourceMaterial; }
    CGTResourceManager* GetResourceManager() const;
    // The record (an empty one for a deleted resource).
    const CGTResourceFields& Fields() const;
};
