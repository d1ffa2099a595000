#pragma once
// The model's change events and the kernel's event manager.
//
// Model code posts with PostEvent (never dispatching at once): the event is queued here, and
// a clone goes to the linked second event manager. The kernel dispatches this manager when the
// outermost update ends (the model's managers react, in further passes while they post), then
// the second one (the view side sees every event of the operation, cascades included, in one
// batch). While the second manager dispatches it refuses clones; the events themselves wait
// here for the next outermost update.

#include "kernel/QNEventArena.h"
#include "kernel/QNEventManager.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// Event ids of the model (values defined with the model's event classes).
enum CQNEventEnum : std::int32_t {};

class CQNKernelEventBase : public CQNEventT<CQNEventEnum> {
public:
    // A new event of the same class with the same data.
    virtual std::unique_ptr<CQNKernelEventBase> Clone() const = 0;

    // An event lives from its posting to the end of the dispatch that delivers it, as do the
    // others of its update: they share the blocks of the event arena.
    static void* operator new(std::size_t size) { return CQNEventArena::Allocate(size); }
    static void operator delete(void* memory, std::size_t size) noexcept { CQNEventArena::Free(memory, size); }
};

using CQNEventListener = CQNEventListenerT<CQNEventEnum>;
using CQNSecondEventManager = CQNEventManagerT<CQNEventEnum>;

class CQNKernelEventManager : public CQNEventManagerT<CQNEventEnum> {
public:
    CQNKernelEventManager(bool refuseWhileDispatching = true, bool repeatWhilePosted = false)
        : CQNEventManagerT<CQNEventEnum>(refuseWhileDispatching, repeatWhilePosted)
    {
    }

    void SetSecondEventManager(CQNEventManagerT<CQNEventEnum>* second) { m_second = second; }
    CQNEventManagerT<CQNEventEnum>* GetSecondEventManager() const { return m_second; }

    void PostEvent(std::unique_ptr<CQNKernelEventBase> event, bool dispatchNow = false)
    {
        if (!event)
            return;
        if (m_second && IsDroppingPosts() && !m_second->IsDroppingPosts()) {
            // This manager would drop the event undelivered (a model listener posting from
            // OnEndDispatch, as the critical path does with every result it writes): the
            // second manager takes the event itself instead of a clone.
            m_second->QueueEvent(std::move(event), false);
            if (dispatchNow)
                DispatchEvents();
            return;
        }
        if (m_second)
            m_second->QueueEvent(event->Clone(), false);
        QueueEvent(std::move(event), dispatchNow);
    }
    // Posts a CQNEventUpdateKernelProp for the property (QNKernelProperty.h), not dispatched
    // at once.
    void PostPropertyUpdate(std::int32_t propertyId);

private:
    CQNEventManagerT<CQNEventEnum>* m_second = nullptr;
};
