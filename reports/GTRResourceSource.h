#pragma once
// What the reports need to know of resources and assignments: a resource's name by its
// object id, and the names of the resources assigned to a task in the assignment manager's
// order. The workspace gives one over its resource and assignment managers; without one,
// resource ids lead to nothing and tasks have no resource names.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class IGTTask;

namespace qn {

class IGTRResourceSource {
public:
    virtual ~IGTRResourceSource() = default;
    // The resource's name, or nothing when the id does not lead to a resource.
    virtual std::optional<std::u16string> FindResourceName(std::int32_t id) const = 0;
    virtual std::vector<std::u16string> GetAssignedResourceNames(const IGTTask& task) const = 0;
};

} // namespace qn
