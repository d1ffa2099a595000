/*
 * Looks up resource names in the kernel at each call, by id or through a task's assignments, and
 * gives an empty answer when a manager or object is missing.
 */
#include "reports/GTRModelResourceSource.h"

#include "model/GTAssignmentManager.h"
#include "model/GTResource.h"
#include "model/GTTask.h"

namespace qn {

std::optional<std::u16string> CGTRModelResourceSource::FindResourceName(std::int32_t id) const
{
    auto* objects = m_kernel.GetObjectManager();
    auto* resource = objects ? dynamic_cast<const CGTResource*>(objects->FindObject(id)) : nullptr;
    if (!resource || !resource->IsAlive())
        return std::nullopt;
    // A live resource with an empty name still yields a string, unlike an id that finds nothing.
    return resource->GetName();
}

std::vector<std::u16string> CGTRModelResourceSource::GetAssignedResourceNames(const IGTTask& task) const
{
    std::vector<std::u16string> names;
    const CGTAssignmentManager* assignments = Assignments();
    // The index is asked with the model's own task class, so any other implementation of IGTTask
    // gets no names.
    const auto* t = dynamic_cast<const CGTTask*>(&task);
    if (!assignments || !t)
        return names;
    for (const CGTAssignment* a : assignments->AssignmentsOfTask(t))
        if (const CGTResource* resource = a->GetResourceObject())
            names.push_back(resource->GetName());
    return names;
}

CGTAssignmentManager* CGTRModelResourceSource::Assignments() const
{
    auto* objects = m_kernel.GetObjectManager();
    return objects ? dynamic_cast<CGTAssignmentManager*>(objects->GetManagerObject(kGTClassAssignmentManager))
                   : nullptr;
}

} // namespace qn
