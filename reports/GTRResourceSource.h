#pragma once
// What the reports need to know of resources and assignments: a resource's name by its
// object id, and the names of the resources assigned to a task in the assignment manager's
// order. The workspace gives one over its resource and assignment managers; without one,
// resource ids lead to nothing and tasks have no resource names.
//
// The resource, assignment and cash-flow reports also read the resources in the resource
// manager's order, the assignments of a resource or of a project, work and cost between two
// dates and a worker's load. Those operations answer nothing (no resources, zero amounts) in
// a source that does not give them. Dates are day numbers; work is in days of 24 hours of
// working time, as the model stores it; "to" is the moment after the range.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class IGTProject;
class IGTTask;

namespace qn {

struct GTRResource {
    std::int32_t id = 0;
    std::u16string name;
    int type = 1; // 0 material, 1 worker
};

struct GTRAssignment {
    std::int32_t resource = 0;
    IGTTask* task = nullptr; // borrowed
    double use = 0.0;        // percent for a worker, quantity for a material
};

// One step of a worker's load: the summed units of the worker's assignments active from
// start to end (1 is full time), and the worker's units on each of those tasks, in the order
// of the worker's assignments.
struct GTRLoadPeriod {
    double start = 0.0;
    double end = 0.0;
    double units = 0.0;
    std::vector<std::pair<IGTTask*, double>> tasks;
};

class IGTRResourceSource {
public:
    virtual ~IGTRResourceSource() = default;
    // The resource's name, or nothing when the id does not lead to a resource.
    virtual std::optional<std::u16string> FindResourceName(std::int32_t id) const = 0;
    virtual std::vector<std::u16string> GetAssignedResourceNames(const IGTTask& task) const = 0;

    // In the resource manager's order.
    virtual std::vector<GTRResource> GetResources() const { return {}; }
    virtual std::optional<GTRResource> FindResource(std::int32_t id) const
    {
        for (GTRResource& resource : GetResources())
            if (resource.id == id)
                return std::move(resource);
        return std::nullopt;
    }
    // In the assignment manager's order of the resource's assignments.
    virtual std::vector<GTRAssignment> GetAssignmentsOfResource(std::int32_t /*resource*/) const { return {}; }
    // The assignments on the project's tasks; with the flag, also on the tasks of the
    // projects inserted into it.
    virtual std::vector<GTRAssignment> GetAssignmentsOfProject(IGTProject& /*project*/, bool /*inserted*/) const
    {
        return {};
    }
    // Over all the resource's assignments, or with a project only those on its tasks.
    virtual double GetWork(std::int32_t /*resource*/, double /*from*/, double /*to*/, IGTProject* /*project*/) const
    {
        return 0.0;
    }
    virtual double GetCost(std::int32_t /*resource*/, double /*from*/, double /*to*/, IGTProject* /*project*/) const
    {
        return 0.0;
    }
    virtual double GetWorkForTask(std::int32_t /*resource*/, double /*from*/, double /*to*/, IGTTask& /*task*/) const
    {
        return 0.0;
    }
    virtual double GetCostForTask(std::int32_t /*resource*/, double /*from*/, double /*to*/, IGTTask& /*task*/) const
    {
        return 0.0;
    }
    // Whether the worker's summed units exceed 1 by more than 1e-6 somewhere between the dates.
    virtual bool IsOverloaded(std::int32_t /*resource*/, double /*from*/, double /*to*/) const { return false; }
    // Empties the list; for a worker fills it over the span of all projects and answers
    // whether the worker is overallocated anywhere; false for a material.
    virtual bool GetLoadPeriods(std::int32_t /*resource*/, std::vector<GTRLoadPeriod>& periods) const
    {
        periods.clear();
        return false;
    }
    // The costs of the task's assignments (base false) or the share of its base cost (base
    // true) that fall between the dates; for a phase, of the tasks below it.
    virtual double GetTaskCostInPeriod(IGTTask& /*task*/, double /*from*/, double /*to*/, bool /*base*/) const
    {
        return 0.0;
    }
};

} // namespace qn
