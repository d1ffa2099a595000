/*
 * Answers the reports' questions about resources, assignments and costs from the kernel's objects,
 * looking them up again at each call. Questions about one resource go through Find, and when it
 * yields null they answer zero, false or an empty result. Assignments come from their manager,
 * reached through the same object manager. GetLoadPeriods does the most: it joins the model's load
 * steps with the worker's assignments to order the tasks and give them units.
 */
#include "reports/GTRModelReportSource.h"

#include "model/GTAssignmentManager.h"
#include "model/GTResource.h"
#include "model/GTResourceManager.h"
#include "model/GTTask.h"

#include <algorithm>
#include <unordered_map>

namespace qn {

namespace {

// The third member is a number: 1 for a worker, 0 for everything else.
GTRResource InfoOf(const CGTResource& r)
{
    return {r.GetID(), r.GetName(), r.IsWorker() ? 1 : 0};
}

} // namespace

// Null without an object manager, without an object for this class, or when that object has
// another type, so callers need to check just one pointer.
CGTResourceManager* CGTRModelReportSource::Resources() const
{
    auto* objects = m_kernel.GetObjectManager();
    return objects ? dynamic_cast<CGTResourceManager*>(objects->GetManagerObject(kGTClassResourceManager)) : nullptr;
}

CGTAssignmentManager* CGTRModelReportSource::Assignments() const
{
    auto* objects = m_kernel.GetObjectManager();
    return objects ? dynamic_cast<CGTAssignmentManager*>(objects->GetManagerObject(kGTClassAssignmentManager))
                   : nullptr;
}

const CGTResource* CGTRModelReportSource::Find(std::int32_t id) const
{
    auto* objects = m_kernel.GetObjectManager();
    // An id may belong to another kind of object, which the cast turns into null; a resource that
    // is no longer alive counts as not found too.
    auto* resource = objects ? dynamic_cast<const CGTResource*>(objects->FindObject(id)) : nullptr;
    return resource && resource->IsAlive() ? resource : nullptr;
}

std::vector<GTRResource> CGTRModelReportSource::GetResources() const
{
    std::vector<GTRResource> out;
    if (const CGTResourceManager* resources = Resources()) {
        out.reserve(resources->GetResourceCount());
        for (std::size_t i = 0; i < resources->GetResourceCount(); ++i)
            if (const CGTResource* r = resources->GetResourceAt(i))
                out.push_back(InfoOf(*r));
    }
    return out;
}

std::optional<GTRResource> CGTRModelReportSource::FindResource(std::int32_t id) const
{
    const CGTResource* r = Find(id);
    return r ? std::optional<GTRResource>(InfoOf(*r)) : std::nullopt;
}

// An unknown id and a missing manager give the same empty list as a resource without assignments.
// The use goes out as the model gives it, while GetLoadPeriods divides it by 100.
std::vector<GTRAssignment> CGTRModelReportSource::GetAssignmentsOfResource(std::int32_t id) const
{
    std::vector<GTRAssignment> out;
    const CGTResource* r = Find(id);
    const CGTAssignmentManager* assignments = Assignments();
    if (r && assignments)
        for (const CGTAssignment* a : assignments->AssignmentsOfResource(r))
            if (IGTTask* task = a->GetTask())
                out.push_back({id, task, a->GetUse()});
    return out;
}

std::vector<GTRAssignment> CGTRModelReportSource::GetAssignmentsOfProject(IGTProject& project, bool inserted) const
{
    std::vector<GTRAssignment> out;
    if (const CGTAssignmentManager* assignments = Assignments())
        for (const CGTAssignment* a : assignments->AssignmentsOfProject(&project, inserted))
            if (const CGTResource* r = a->GetResourceObject())
                out.push_back({r->GetID(), a->GetTask(), a->GetUse()});
    return out;
}

// A null project asks the resource for its work over the whole range; otherwise the question is
// limited to that project. GetCost makes the same choice, and the two must stay alike for work and
// cost to match in a report.
double CGTRModelReportSource::GetWork(std::int32_t id, double from, double to, IGTProject* project) const
{
    const CGTResource* r = Find(id);
    return !r ? 0.0 : project ? r->GetWorkForTasks(from, to, project, false) : r->GetWork(from, to);
}

double CGTRModelReportSource::GetCost(std::int32_t id, double from, double to, IGTProject* project) const
{
    const CGTResource* r = Find(id);
    return !r ? 0.0 : project ? r->GetCostForTasks(from, to, project, false) : r->GetCost(from, to);
}

double CGTRModelReportSource::GetWorkForTask(std::int32_t id, double from, double to, IGTTask& task) const
{
    const CGTResource* r = Find(id);
    return r ? r->GetWorkForTask(from, to, &task) : 0.0;
}

double CGTRModelReportSource::GetCostForTask(std::int32_t id, double from, double to, IGTTask& task) const
{
    const CGTResource* r = Find(id);
    return r ? r->GetCostForTask(from, to, &task) : 0.0;
}

bool CGTRModelReportSource::IsOverloaded(std::int32_t id, double from, double to) const
{
    const CGTResource* r = Find(id);
    return r && r->IsOverloaded(from, to);
}

bool CGTRModelReportSource::GetLoadPeriods(std::int32_t id, std::vector<GTRLoadPeriod>& periods) const
{
    // Cleared before the lookups, so that a failed one leaves no periods of an earlier call with
    // the caller.
    periods.clear();
    const CGTResource* r = Find(id);
    const CGTAssignmentManager* assignments = Assignments();
    // This false means that there is no answer, the one at the end that there is no overload.
    if (!r || !assignments)
        return false;
    std::vector<SGTLoadPeriod> steps;
    const bool overloaded = r->GetLoadPeriods(steps);
    // The model keeps each step's tasks as a set by address; the report needs an order that
    // means something and the worker's units on each task.
    struct Place {
        std::size_t index; // in the worker's assignments
        double units;
    };
    // With task A used at 50 as the first assignment and B at 100 as the second, A gets place 0
    // and 0.5 units, B place 1 and 1.0. A step holding B and A then comes out as A, B. If a task
    // came twice, emplace would keep its first entry.
    std::unordered_map<const IGTTask*, Place> places;
    const std::vector<CGTAssignment*> own = assignments->AssignmentsOfResource(r);
    for (std::size_t i = 0; i < own.size(); ++i)
        if (const IGTTask* task = own[i]->GetTask())
            places.emplace(task, Place{i, own[i]->GetUse() / 100.0});
    periods.reserve(steps.size());
    std::vector<std::pair<std::size_t, IGTTask*>> ordered;
    for (const SGTLoadPeriod& step : steps) {
        GTRLoadPeriod& p = periods.emplace_back();
        p.start = step.from;
        p.end = step.to;
        p.units = step.load;
        ordered.clear();
        for (IGTTask* task : step.tasks)
            if (const auto it = places.find(task); it != places.end())
                ordered.emplace_back(it->second.index, task);
        // Two tasks never share an index, so the comparison is settled before it gets to the
        // pointers and the order does not depend on addresses.
        std::sort(ordered.begin(), ordered.end());
        // The lookup with at cannot throw here, as only tasks found in places were put into
        // ordered.
        for (const auto& [index, task] : ordered)
            p.tasks.emplace_back(task, places.at(task).units);
    }
    return overloaded;
}

// The task itself is asked, so neither Find nor the managers play a part.
double CGTRModelReportSource::GetTaskCostInPeriod(IGTTask& task, double from, double to, bool base) const
{
    return base ? task.GetBaseCostInPeriod(from, to) : task.GetResourceCostInPeriod(from, to);
}

} // namespace qn
