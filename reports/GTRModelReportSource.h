#pragma once
// The resource source of the resource, assignment and cash-flow reports, read live from a
// workspace's kernel: resources in the resource manager's order, their assignments through
// the assignment manager's indexes, work, cost and load from the resource objects, and task
// costs in a period from the tasks. Names come from CGTRModelResourceSource. The kernel is
// borrowed and must outlive the source.

#include "reports/GTRModelResourceSource.h"

class CGTResource;
class CGTResourceManager;

namespace qn {

class CGTRModelReportSource final : public IGTRResourceSource {
public:
    explicit CGTRModelReportSource(CQNKernel& kernel) : m_kernel(kernel), m_names(kernel) {}

    std::optional<std::u16string> FindResourceName(std::int32_t id) const override { return m_names.FindResourceName(id); }
    std::vector<std::u16string> GetAssignedResourceNames(const IGTTask& task) const override
    {
        return m_names.GetAssignedResourceNames(task);
    }
    std::vector<GTRResource> GetResources() const override;
    std::optional<GTRResource> FindResource(std::int32_t id) const override;
    std::vector<GTRAssignment> GetAssignmentsOfResource(std::int32_t resource) const override;
    std::vector<GTRAssignment> GetAssignmentsOfProject(IGTProject& project, bool inserted) const override;
    double GetWork(std::int32_t resource, double from, double to, IGTProject* project) const override;
    double GetCost(std::int32_t resource, double from, double to, IGTProject* project) const override;
    double GetWorkForTask(std::int32_t resource, double from, double to, IGTTask& task) const override;
    double GetCostForTask(std::int32_t resource, double from, double to, IGTTask& task) const override;
    bool IsOverloaded(std::int32_t resource, double from, double to) const override;
    // The tasks of each step in the order of the worker's assignments, with the worker's use
    // on each as units (100 % = 1).
    bool GetLoadPeriods(std::int32_t resource, std::vector<GTRLoadPeriod>& periods) const override;
    double GetTaskCostInPeriod(IGTTask& task, double from, double to, bool base) const override;

private:
    const CGTResource* Find(std::int32_t id) const;
    CGTResourceManager* Resources() const;
    CGTAssignmentManager* Assignments() const;

    CQNKernel& m_kernel;
    CGTRModelResourceSource m_names;
};

} // namespace qn
