#pragma once
// The resource source of a workspace's reports, read live from its kernel: resource names from
// the resource manager's objects, the names assigned to a task from the assignment manager's
// index (list order), so that a report sees the model as it is when it runs. The kernel is
// borrowed and must outlive the source; a kernel without those managers answers nothing.

#include "reports/GTRResourceSource.h"

class CQNKernel;
class CGTAssignmentManager;

namespace qn {

class CGTRModelResourceSource final : public IGTRResourceSource {
public:
    explicit CGTRModelResourceSource(CQNKernel& kernel) : m_kernel(kernel) {}

    // Nothing for an id that leads to no live resource (a deleted one included).
    std::optional<std::u16string> FindResourceName(std::int32_t id) const override;
    // The resources of the task's live assignments, in the assignment manager's order.
    std::vector<std::u16string> GetAssignedResourceNames(const IGTTask& task) const override;

private:
    CGTAssignmentManager* Assignments() const;

    CQNKernel& m_kernel;
};

} // namespace qn
