/*
 * Wraps a property id in an event and queues it through PostEvent.
 */
#include "kernel/QNKernelEventManager.h"

#include "kernel/QNKernelProperty.h"

void CQNKernelEventManager::PostPropertyUpdate(std::int32_t propertyId)
{
    PostEvent(std::make_unique<CQNEventUpdateKernelProp>(propertyId));
}
