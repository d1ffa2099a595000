#pragma once
// Synchronous notification between framework objects. A broadcaster keeps the set of its
// listeners (ordered by address, not by attachment; no caller may rely on the order) and
// hands each a notification by pointer, on the caller's stack. Attachment is two-way: either
// side may start it, and destroying either side detaches both ways, so no set ever holds a
// destroyed object.
//
// Re-entrancy: a listener may send, add or remove listeners from inside OnNotify. A sending
// walks a copy of the set taken at its start, so a listener added meanwhile waits for the next
// sending; a listener removed (or destroyed) meanwhile is not called again.
//
// Memory: most objects of the grid and draw kernels are both, and most never have a listener
// or hear anybody. Each side keeps its set in one block made at its first attachment
// (QNBroadcasterPeers.h), so an object that never attaches costs one pointer per side, and a
// listener that hears one broadcaster (a drawing its style) keeps it in that pointer.

#include "kernel/QNBroadcasterPeers.h"
#include "kernel/RTTIObject.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class CQNListener;
class CQNNotification;

class CQNBroadcaster : public virtual RTTIObject {
public:
    QN_RTTI_CLASS(CQNBroadcaster)
    CQNBroadcaster() = default;
    CQNBroadcaster(const CQNBroadcaster&) = delete;
    CQNBroadcaster& operator=(const CQNBroadcaster&) = delete;
    ~CQNBroadcaster() override;

    // Null, an already attached listener and the broadcaster itself are ignored.
    virtual void AddListener(CQNListener* listener);
    virtual void RemoveListener(CQNListener* listener);
    // Asks the enabled listeners one by one until one answers true; answers that answer.
    virtual bool SendNotification(CQNNotification* notification);
    // Hands the notification to every enabled listener.
    virtual void BroadcastNotification(CQNNotification* notification);

    bool HasListener(const CQNListener* listener) const { return m_listeners.Find(listener) != nullptr; }
    std::size_t GetListenerCount() const { return m_listeners.size(); }
    // f on each listener in the order they joined (the set itself keeps none): for stored
    // forms that must not depend on addresses. f must not add or remove listeners.
    template <class F>
    void ForEachListenerInJoinOrder(F&& f) const;
    // Asks the memory for the listener set, for moves of thousands of objects in one pass.
    void PrefetchListeners() const { m_listeners.Prefetch(); }
    // Room for count listeners in all, before a pass that attaches them (counted first).
    void ReserveListeners(std::size_t count) { m_listeners.Reserve(count); }
    // Each listener in no particular order, without sending anything; f must neither add nor
    // remove listeners of this broadcaster.
    template <class F>
    void ForEachListenerUnordered(F&& f) const
    {
        for (const Attached& attached : m_listeners)
            f(attached.peer);
    }
    bool IsSending() const
    {
        const State* state = m_listeners.Header();
        return state && state->sending > 0;
    }

protected:
    // A broadcaster left without listeners and not sending gives its set's block back.
    void ReleaseEmptyListenerSet()
    {
        if (!IsSending())
            m_listeners.ReleaseIfEmpty();
    }

private:
    friend class CQNListener;
    struct ActiveCall; // one per sending in progress, innermost first
    // The serial tells a listener attached after a sending began (possibly at the address of
    // a destroyed one) from the one the sending copied.
    struct Attached {
        CQNListener* peer;
        std::uint64_t serial;
    };
    struct State {
        std::uint64_t lastSerial;
        ActiveCall* activeCalls;
        int sending;
    };
    bool Send(CQNNotification* notification, bool stopAtFirstHandled);
    void OnListenerDestroyed(CQNListener* listener);

    CQNBroadcasterPeersT<Attached, State> m_listeners;
};

class CQNListener : public virtual RTTIObject {
public:
    QN_RTTI_CLASS(CQNListener)
    CQNListener() = default;
    CQNListener(const CQNListener&) = delete;
    CQNListener& operator=(const CQNListener&) = delete;
    ~CQNListener() override;

    // True means handled: it stops SendNotification; BroadcastNotification ignores it.
    virtual bool OnNotify(CQNBroadcaster* sender, CQNNotification* notification) = 0;
    // True only while a broadcaster is inside this listener's OnNotify.
    virtual bool IsNotifying() const { return m_busy > 0; }

    void AddBroadcaster(CQNBroadcaster* broadcaster);
    void Enable(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }
    // The broadcasters heard, ordered by address.
    std::vector<CQNBroadcaster*> GetBroadcasters() const;
    std::size_t GetBroadcasterCount() const { return m_broadcasters.size(); }
    // Room for count broadcasters heard in all, before a pass that attaches them.
    void ReserveBroadcasters(std::size_t count) { m_broadcasters.Reserve(count); }
    // After most of what it heard left: the set of broadcasters heard takes no more room
    // than it needs. Not while this listener is being told something.
    void CompactBroadcasters()
    {
        if (m_busy == 0)
            m_broadcasters.Compact();
    }

private:
    friend class CQNBroadcaster;
    void ForgetBroadcaster(CQNBroadcaster* broadcaster) { m_broadcasters.Remove(broadcaster); }

    struct Heard {
        CQNBroadcaster* peer;
    };
    struct NoState {};
    CQNBroadcasterPeersT<Heard, NoState> m_broadcasters;
    int m_busy = 0;
    bool m_enabled = true;
};

template <class F>
void CQNBroadcaster::ForEachListenerInJoinOrder(F&& f) const
{
    // Serials grow with every attachment. Most sets hold one to three listeners: sorted on
    // the stack.
    constexpr std::size_t kOnStack = 8;
    const std::size_t count = m_listeners.size();
    Attached few[kOnStack];
    std::vector<Attached> many;
    Attached* sorted = few;
    if (count > kOnStack) {
        many.assign(m_listeners.begin(), m_listeners.end());
        sorted = many.data();
    } else {
        std::copy(m_listeners.begin(), m_listeners.end(), few);
    }
    std::sort(sorted, sorted + count, [](const Attached& a, const Attached& b) { return a.serial < b.serial; });
    for (std::size_t i = 0; i < count; ++i)
        f(sorted[i].peer);
}

// Both a broadcaster and a listener over one RTTIObject: the base of every framework view,
// which hears its host and tells its own listeners.
class CQNResponder : public CQNBroadcaster, public CQNListener {
public:
    QN_RTTI_CLASS(CQNResponder)
    bool SendNotification(CQNNotification* notification) override
    {
        return CQNBroadcaster::SendNotification(notification);
    }
    void BroadcastNotification(CQNNotification* notification) override
    {
        CQNBroadcaster::BroadcastNotification(notification);
    }
};
