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
// or hear anybody. Each side keeps its set in a record made at its first attachment, so an
// object that never attaches costs one pointer per side.

#include "kernel/RTTIObject.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>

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

    bool HasListener(const CQNListener* listener) const;
    std::size_t GetListenerCount() const { return m_state ? m_state->listeners.size() : 0; }
    bool IsSending() const { return m_state && m_state->sending > 0; }

private:
    friend class CQNListener;
    struct ActiveCall; // one per sending in progress, innermost first
    // Made at the first attachment and kept: a sending in progress may still point into it.
    struct State {
        // Listener -> attachment serial. The serial tells a listener attached after a sending
        // began (possibly at the address of a destroyed one) from the one the sending copied.
        std::map<CQNListener*, std::uint64_t> listeners;
        std::uint64_t nextSerial = 1;
        int sending = 0;
        ActiveCall* activeCalls = nullptr;
    };
    bool Send(CQNNotification* notification, bool stopAtFirstHandled);
    void OnListenerDestroyed(CQNListener* listener);

    std::unique_ptr<State> m_state;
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
    const std::set<CQNBroadcaster*>& GetBroadcasters() const;

private:
    friend class CQNBroadcaster;
    void ForgetBroadcaster(CQNBroadcaster* broadcaster)
    {
        if (m_broadcasters)
            m_broadcasters->erase(broadcaster);
    }

    std::unique_ptr<std::set<CQNBroadcaster*>> m_broadcasters; // made at the first attachment
    int m_busy = 0;
    bool m_enabled = true;
};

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
