#pragma once
// Change events delivered in batches.
//
// A change is announced by posting a heap event (CQNEventT) to an event manager, which owns it
// until the pass that delivers it ends. DispatchEvents hands the queued events to every
// attached listener as one batch: OnBeginDispatch, then per pass and per listener
// OnBeginEvents(batch), OnEvent(e) for each event in posting order, OnEndEvents(batch), then
// OnEndDispatch. Events posted during a pass collect in a new queue; with repeat-while-posted
// set they are delivered in a further pass of the same dispatch, otherwise dropped at its end.
// With refuse-while-dispatching set, events posted while dispatching are deleted at once.
// Listeners that keep answering each other's events would repeat forever: after kPassLimit
// passes the dispatch reports a soft assertion, drops what is still queued and ends.
//
// Listener list changes during a step: a listener added is served from the next step on; one
// removed (or destroyed, which detaches it) is not called again in that step.
//
// Instantiate with any event-id enumeration E:
//     enum MyEventEnum : int32_t { ... };
//     class MyEvent : public CQNEventT<MyEventEnum> { MyEventEnum GetID() const override; ... };
//     CQNEventManagerT<MyEventEnum> manager;  class MyListener : public CQNEventListenerT<MyEventEnum>

#include "kernel/QNAssert.h"
#include "kernel/RTTIObject.h"

#include <cstdint>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

template <class E>
class CQNEventT : public RTTITyped<E> {
public:
    // The event's id; its RTTITyped identity.
    virtual E GetID() const = 0;
    E GetClassID() const override { return GetID(); }
    // True for the event's own id and the ids of the families it belongs to.
    bool IsKindOf(E id) const override { return id == GetID(); }
};

template <class E>
class CQNEventManagerT;

template <class E>
class CQNEventListenerT {
public:
    using Event = CQNEventT<E>;
    using EventList = std::vector<Event*>; // one batch, in posting order; not owned

    CQNEventListenerT() = default;
    CQNEventListenerT(const CQNEventListenerT&) = delete;
    CQNEventListenerT& operator=(const CQNEventListenerT&) = delete;
    virtual ~CQNEventListenerT()
    {
        // Every manager forgets the listener, so a destroyed listener is never called.
        while (!m_managers.empty())
            (*m_managers.begin())->RemoveListener(this);
    }

    // The hooks answer 0; the answer is not used by the dispatch. A listener must not keep
    // an event pointer after OnEndEvents: the events are deleted right after the batch.
    virtual int OnBeginEvents(const EventList&) { return 0; }
    virtual int OnEndEvents(const EventList&) { return 0; }
    virtual int OnEvent(Event*) { return 0; }
    // The dispatch begins (before its first batch) and ends (after its last). Listeners of
    // the view side may override the Before/After names instead; the defaults forward there.
    virtual int OnBeginDispatch() { return OnBeforeDispatch(); }
    virtual int OnEndDispatch() { return OnAfterDispatch(); }
    virtual int OnBeforeDispatch() { return 0; }
    virtual int OnAfterDispatch() { return 0; }

    // Skipped by every step of the current dispatch; every dispatch clears it at its end.
    void Suspend(bool suspended = true) { m_suspended = suspended; }
    bool IsSuspended() const { return m_suspended; }
    void Enable(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }
    bool IsServed() const { return m_enabled && !m_suspended; }
    const std::set<CQNEventManagerT<E>*>& GetManagers() const { return m_managers; }

private:
    friend class CQNEventManagerT<E>;
    std::set<CQNEventManagerT<E>*> m_managers;
    bool m_suspended = false;
    bool m_enabled = true;
};

template <class E>
class CQNEventManagerT {
public:
    using Event = CQNEventT<E>;
    using Listener = CQNEventListenerT<E>;

    // Far above the few passes a real cascade takes, far below what fills the memory.
    static constexpr std::size_t kPassLimit = 100000;

    CQNEventManagerT(bool refuseWhileDispatching = true, bool repeatWhilePosted = false)
        : m_refuseWhileDispatching(refuseWhileDispatching), m_repeatWhilePosted(repeatWhilePosted)
    {
        m_queues.emplace_back();
    }
    CQNEventManagerT(const CQNEventManagerT&) = delete;
    CQNEventManagerT& operator=(const CQNEventManagerT&) = delete;
    virtual ~CQNEventManagerT()
    {
        for (const Entry& entry : m_listeners)
            entry.listener->m_managers.erase(this);
    }

    void AddListener(Listener* listener)
    {
        if (!listener || m_index.count(listener))
            return;
        const std::uint64_t serial = m_nextSerial++;
        m_listeners.push_back({listener, serial});
        m_index.emplace(listener, serial);
        listener->m_managers.insert(this);
    }
    void RemoveListener(Listener* listener)
    {
        if (!m_index.erase(listener))
            return;
        ++m_removals;
        listener->m_managers.erase(this);
        for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it)
            if (it->listener == listener) {
                m_listeners.erase(it);
                break;
            }
    }
    bool HasListener(const Listener* listener) const
    {
        return m_index.count(const_cast<Listener*>(listener)) != 0;
    }

    // Takes ownership. A refused event (posted while dispatching with refuse set) is deleted.
    void QueueEvent(std::unique_ptr<Event> event, bool dispatchNow = false)
    {
        if (event && !(m_dispatching && m_refuseWhileDispatching)) {
            std::vector<std::unique_ptr<Event>>& queue = m_queues.back();
            // A large edit posts events by the hundred thousand: past the kept size the queue
            // grows in few large steps, as each doubling would copy it into fresh pages.
            // Room never written is never touched.
            if (queue.size() == queue.capacity() && queue.size() >= kKeptCapacity)
                queue.reserve(kLargeGrowth * queue.size());
            queue.push_back(std::move(event));
        }
        if (dispatchNow)
            DispatchEvents();
    }

    void DispatchEvents()
    {
        if (m_dispatching)
            return; // a dispatch started from inside a listener does nothing
        m_dispatching = true;
        ForEachServed([](Listener& l) { l.OnBeginDispatch(); });
        for (std::size_t pass = 1;; ++pass) {
            // The new queue reuses the buffer of an earlier pass: a large operation posts tens
            // of thousands of events, and a fresh buffer per pass (freed again at its end)
            // costs more in the allocator than the events themselves.
            m_queues.push_back(std::move(m_spare));
            m_spare.clear();
            // The batch stays in the first queue while it is delivered; a listener may post
            // (into the new last queue) but never touches this one.
            std::vector<Event*>& batch = m_batch;
            batch.clear();
            batch.reserve(m_queues.front().size());
            for (const auto& e : m_queues.front())
                batch.push_back(e.get());
            const std::vector<Entry> snapshot = m_listeners;
            for (const Entry& entry : snapshot) {
                if (!IsStillAttached(entry) || !entry.listener->IsServed())
                    continue;
                Listener& l = *entry.listener;
                // A listener attached at the last check stays so until some listener is
                // removed (attaching again needs a removal first): the attachment is looked
                // up again only then, not once per event.
                std::uint64_t removals = m_removals;
                l.OnBeginEvents(batch);
                // Each listener gets the whole batch before the next starts, unless it
                // detaches (or is destroyed) on the way.
                for (Event* e : batch) {
                    if (removals != m_removals) {
                        if (!IsStillAttached(entry))
                            break;
                        removals = m_removals;
                    }
                    l.OnEvent(e);
                }
                if (IsStillAttached(entry))
                    l.OnEndEvents(batch);
            }
            batch.clear();
            std::vector<std::unique_ptr<Event>> delivered = std::move(m_queues.front());
            m_queues.erase(m_queues.begin());
            delivered.clear();
            m_spare = std::move(delivered);
            if (!m_repeatWhilePosted || m_queues.front().empty())
                break;
            if (!QN_ASSERT(pass < kPassLimit && "listeners keep posting in answer to each other")) {
                m_queues.front().clear();
                break;
            }
        }
        m_ending = true;
        const std::vector<Entry> snapshot = m_listeners;
        for (const Entry& entry : snapshot) {
            if (!IsStillAttached(entry))
                continue;
            if (entry.listener->IsServed())
                entry.listener->OnEndDispatch();
            if (IsStillAttached(entry))
                entry.listener->m_suspended = false;
        }
        m_queues.front().clear(); // posted in the last pass of a non-repeating manager
        // A dispatch of a load or a large edit leaves buffers sized for it; the edits that
        // follow are mostly small, so only a small buffer is kept for them.
        ReleaseIfLarge(m_queues.front());
        ReleaseIfLarge(m_spare);
        ReleaseIfLarge(m_batch);
        m_ending = false;
        m_dispatching = false;
    }

    // Deletes the queued events undelivered.
    void DiscardEvents() { m_queues.front().clear(); }

    bool IsDispatching() const { return m_dispatching; }
    // True while an event posted now would never be delivered: refused while dispatching, or
    // posted from OnEndDispatch, after the last pass.
    bool IsDroppingPosts() const { return m_dispatching && (m_refuseWhileDispatching || m_ending); }
    std::size_t GetQueuedCount() const { return m_queues.back().size(); }
    void SetRefuseWhileDispatching(bool refuse) { m_refuseWhileDispatching = refuse; }
    void SetRepeatWhilePosted(bool repeat) { m_repeatWhilePosted = repeat; }
    bool GetRefuseWhileDispatching() const { return m_refuseWhileDispatching; }
    bool GetRepeatWhilePosted() const { return m_repeatWhilePosted; }

protected:
    bool IsRefusing() const { return m_dispatching && m_refuseWhileDispatching; }

private:
    struct Entry {
        Listener* listener;
        std::uint64_t serial; // tells a re-attached listener (or a new one at a reused address) apart
    };

    static constexpr std::size_t kKeptCapacity = 4096;
    static constexpr std::size_t kLargeGrowth = 8;
    template <class T>
    static void ReleaseIfLarge(std::vector<T>& buffer)
    {
        if (buffer.capacity() > kKeptCapacity)
            std::vector<T>().swap(buffer);
    }

    bool IsStillAttached(const Entry& entry) const
    {
        const auto it = m_index.find(entry.listener);
        return it != m_index.end() && it->second == entry.serial;
    }

    template <class F>
    void ForEachServed(F&& call)
    {
        const std::vector<Entry> snapshot = m_listeners;
        for (const Entry& entry : snapshot)
            if (IsStillAttached(entry) && entry.listener->IsServed())
                call(*entry.listener);
    }

    bool m_refuseWhileDispatching;
    bool m_repeatWhilePosted;
    bool m_dispatching = false;
    bool m_ending = false; // OnEndDispatch calls run: no further pass
    std::vector<std::vector<std::unique_ptr<Event>>> m_queues;
    std::vector<std::unique_ptr<Event>> m_spare; // empty; keeps its capacity for the next pass
    std::vector<Event*> m_batch;                 // the pass being delivered (dispatch never nests)
    std::vector<Entry> m_listeners;
    std::unordered_map<Listener*, std::uint64_t> m_index;
    std::uint64_t m_nextSerial = 1;
    std::uint64_t m_removals = 0; // listeners removed so far
};
