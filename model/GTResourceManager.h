#pragma once
// The resource manager (class 0x1011): the workspace's resources in order of creation, their
// creation and deletion, every edit of a resource field, and the cost, work and load of a
// resource between two dates (summed from its assignments, model/GTAssignmentManager.h).
//
// Setters compare first and do nothing for an unchanged value (strings and numbers exactly);
// otherwise they open an update, write the record, do their extra step, post their event and
// close the update: each edit is one undo step. Deleting a resource posts its delete event;
// the assignment manager deletes the resource's assignments when it is delivered, in the same
// undo step.

#include "kernel/QNCowList.h"
#include "kernel/QNKernelEventManager.h"
#include "kernel/QNKernelObject.h"
#include "model/GTClassID.h"
#include "model/GTIterator.h"
#include "model/GTResource.h"

#include <map>

class CGTAssignmentManager;
class CGTCalendarManagerMS;

struct CGTResourceManagerFields {
    CQNCowList<CQNObjectPtrT<CGTResource>> resources;
    bool operator==(const CGTResourceManagerFields& o) const
    {
        if (resources.size() != o.resources.size())
            return false;
        for (std::size_t i = 0; i < resources.size(); ++i)
            if (resources[i].GetID() != o.resources[i].GetID())
                return false;
        return true;
    }
};
using CGTResourceManagerProp = CQNStateRecordT<CGTResourceManagerFields>;

class IGTResourceManager : public virtual IQNKernelObject {
public:
    virtual IGTResource* AddResource(EGTResourceType type, bool withCalendar) = 0;
    virtual void DeleteResource(IGTResource* resource) = 0;
    virtual IteratorT<IGTResource> GetResources() const = 0;
    virtual IteratorT<IGTResource> GetResourcesReverse() const = 0;
    virtual void SetResourceCalendar(CGTResource* resource, CGTCalendarMS* calendar) = 0;
    virtual void SetResourceName(CGTResource* resource, std::u16string name) = 0;
    virtual void SetResourceNote(CGTResource* resource, std::u16string note) = 0;
    virtual void SetResourceGroup(CGTResource* resource, std::u16string group) = 0;
    virtual void SetResourceEMail(CGTResource* resource, std::u16string email) = 0;
    virtual void SetResourceType(CGTResource* resource, EGTResourceType type) = 0;
    virtual void SetResourceStandardCost(CGTResource* resource, double cost) = 0;
    virtual void SetResourceStandardCostUnit(CGTResource* resource, EGTDurationUnit unit) = 0;
    virtual void SetResourceCostAccrual(CGTResource* resource, std::uint32_t accrual) = 0;
    virtual double GetCostForTasks(const CGTResource* resource, double from, double to, IGTProject* project,
                                   bool linkedCopies) const = 0;
    virtual double GetCostForTask(const CGTResource* resource, double from, double to, IGTTask* task) const = 0;
    virtual double GetCost(const CGTResource* resource, double from, double to) const = 0;
    virtual double GetWorkForTasks(const CGTResource* resource, double from, double to, IGTProject* project,
                                   bool linkedCopies) const = 0;
    virtual double GetWorkForTask(const CGTResource* resource, double from, double to, IGTTask* task) const = 0;
    virtual double GetWork(const CGTResource* resource, double from, double to) const = 0;
    virtual bool IsOverloaded(const CGTResource* resource, double from, double to) const = 0;
    virtual bool GetLoadPeriods(const CGTResource* resource, std::vector<SGTLoadPeriod>& periods) const = 0;
};

class CGTResourceManager;
struct CResAlgTraits {
    static std::size_t Count(const CGTResourceManager* manager);
    static CGTResource* Element(const CGTResourceManager* manager, std::size_t index);
};
class CResAlgFull : public CGTListAlgT<CGTResource, CGTResourceManager, CResAlgTraits> {
public:
    using CGTListAlgT::CGTListAlgT;
    std::unique_ptr<IteratorAlgorithmT<CGTResource>> Clone() const override
    {
        return std::make_unique<CResAlgFull>(*this);
    }
};

// The load sweep's result: date -> {summed load from there on, tasks active from there on}.
struct SGTLoadStep {
    double load = 0.0;
    std::set<IGTTask*> tasks;
};
using TGTLoadMap = std::map<double, SGTLoadStep>;

class CGTResourceManager : public IGTResourceManager, public CQNKernelManager, public CQNEventListener {
public:
    explicit CGTResourceManager(CQNKernelContext& context) : CQNKernelManager(context) {}

    nb_ClassID GetClassID() const override { return kGTClassResourceManager; }
    bool IsKindOf(nb_ClassID id) const override { return id == kGTClassResourceManager; }
    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override
    {
        return std::make_unique<CGTResourceManagerProp>();
    }
    // Joins the kernel event manager (it reacts to nothing: the assignment manager deletes
    // and resets assignments).
    void Init() override;
    // Writes nothing; very old files carry a list of ids, skipped.
    void Serialize(CQNArch& archive) override;
    void GetObjectClasses(FactoryMap& classes) override;
    void OnBeginLoad() override;
    // Every listed resource without a calendar gets a new one (after a load and a paste that
    // brought resources; a failed load brings none).
    void OnEndLoad() override;
    // Copying a resource copies its calendar.
    void CollectRelatedObjects(std::vector<std::int32_t>& ids) override;
    void OnObjectsPasted(const std::vector<std::int32_t>& newIds,
                         const std::map<std::uint32_t, std::uint32_t>& params) override;

    // IGTResourceManager
    IGTResource* AddResource(EGTResourceType type, bool withCalendar) override
    {
        return CreateResource(type, withCalendar);
    }
    void DeleteResource(IGTResource* resource) override;
    IteratorT<IGTResource> GetResources() const override;
    IteratorT<IGTResource> GetResourcesReverse() const override;
    void SetResourceCalendar(CGTResource* resource, CGTCalendarMS* calendar) override;
    void SetResourceName(CGTResource* resource, std::u16string name) override;
    void SetResourceNote(CGTResource* resource, std::u16string note) override;
    void SetResourceGroup(CGTResource* resource, std::u16string group) override;
    void SetResourceEMail(CGTResource* resource, std::u16string email) override;
    void SetResourceType(CGTResource* resource, EGTResourceType type) override;
    // A value that is not finite is refused.
    void SetResourceStandardCost(CGTResource* resource, double cost) override;
    void SetResourceStandardCostUnit(CGTResource* resource, EGTDurationUnit unit) override;
    void SetResourceCostAccrual(CGTResource* resource, std::uint32_t accrual) override;
    double GetCostForTasks(const CGTResource* resource, double from, double to, IGTProject* project,
                           bool linkedCopies) const override;
    double GetCostForTask(const CGTResource* resource, double from, double to, IGTTask* task) const override;
    double GetCost(const CGTResource* resource, double from, double to) const override;
    double GetWorkForTasks(const CGTResource* resource, double from, double to, IGTProject* project,
                           bool linkedCopies) const override;
    double GetWorkForTask(const CGTResource* resource, double from, double to, IGTTask* task) const override;
    double GetWork(const CGTResource* resource, double from, double to) const override;
    bool IsOverloaded(const CGTResource* resource, double from, double to) const override;
    bool GetLoadPeriods(const CGTResource* resource, std::vector<SGTLoadPeriod>& periods) const override;

    CGTResource* CreateResource(EGTResourceType type, bool withCalendar);
    // Every listed resource without a calendar gets a new one, as after a load; an import
    // runs it too, so that a file saved right after it reads back unchanged.
    void AddMissingCalendars();
    void RemoveResource(CGTResource* resource);
    // Appends the resource unless a reference with its id is listed.
    void RegisterResource(CGTResource* resource);
    // Takes the resource out of the list and marks it deleted.
    void UnlistResource(CGTResource* resource);
    // -1 when not listed.
    std::int32_t GetResourceIndex(const CGTResource* resource) const;
    std::size_t GetResourceCount() const;
    CGTResource* GetResourceAt(std::size_t index) const;
    // Over-allocation sweep of a worker between two dates. Testing only, it stops at the
    // first overload and leaves the map alone; collecting, it fills the map.
    bool CalcOverload(const CGTResource* resource, double from, double to, TGTLoadMap* collect) const;

    CGTAssignmentManager* GetAssignmentManager() const;
    CGTCalendarManagerMS* GetCalendarManager() const;

private:
    // Opens an update, writes the record, posts, closes: the common frame of the setters.
    template <class TEdit, class TAfter>
    void Edit(CGTResource* resource, TEdit&& edit, TAfter&& after);

    std::size_t m_countBeforeLoad = 0;
};
