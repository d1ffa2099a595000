#include "kernel/QNBroadcaster.h"

#include <utility>
#include <vector>

CQNBroadcaster::~CQNBroadcaster()
{
    while (!m_listeners.empty()) {
        CQNListener* listener = m_listeners.begin()->first;
        m_listeners.erase(m_listeners.begin());
        listener->m_broadcasters.erase(this);
    }
}

namespace {

// An object that is both (a responder, a draw object) would, listening to itself, be told of
// its own destruction by a half-destroyed broadcaster.
bool IsSameObject(const CQNBroadcaster* broadcaster, const CQNListener* listener)
{
    return dynamic_cast<const void*>(broadcaster) == dynamic_cast<const void*>(listener);
}

} // namespace

void CQNBroadcaster::AddListener(CQNListener* listener)
{
    if (!listener || m_listeners.count(listener) || IsSameObject(this, listener))
        return;
    m_listeners.emplace(listener, m_nextSerial++);
    listener->AddBroadcaster(this);
}

void CQNBroadcaster::RemoveListener(CQNListener* listener)
{
    if (!listener)
        return;
    m_listeners.erase(listener);
    listener->m_broadcasters.erase(this);
}

bool CQNBroadcaster::HasListener(const CQNListener* listener) const
{
    return m_listeners.count(const_cast<CQNListener*>(listener)) != 0;
}

bool CQNBroadcaster::SendNotification(CQNNotification* notification)
{
    return Send(notification, true);
}

void CQNBroadcaster::BroadcastNotification(CQNNotification* notification)
{
    Send(notification, false);
}

struct CQNBroadcaster::ActiveCall {
    CQNListener* listener = nullptr;
    bool listenerDestroyed = false;
    ActiveCall* outer = nullptr;
};

void CQNBroadcaster::OnListenerDestroyed(CQNListener* listener)
{
    for (ActiveCall* call = m_activeCalls; call; call = call->outer)
        if (call->listener == listener)
            call->listenerDestroyed = true;
    RemoveListener(listener);
}

bool CQNBroadcaster::Send(CQNNotification* notification, bool stopAtFirstHandled)
{
    ++m_sending;
    const std::vector<std::pair<CQNListener*, std::uint64_t>> snapshot(m_listeners.begin(),
                                                                        m_listeners.end());
    bool answer = false;
    for (const auto& [listener, serial] : snapshot) {
        // A listener removed or destroyed by an earlier call of this sending is skipped:
        // its pointer may no longer name a live object.
        const auto it = m_listeners.find(listener);
        if (it == m_listeners.end() || it->second != serial)
            continue;
        if (!listener->m_enabled)
            continue;
        ActiveCall call{listener, false, m_activeCalls};
        m_activeCalls = &call;
        ++listener->m_busy;
        answer = listener->OnNotify(this, notification);
        m_activeCalls = call.outer;
        // The listener may have destroyed itself inside the call.
        if (!call.listenerDestroyed)
            --listener->m_busy;
        if (stopAtFirstHandled && answer)
            break;
    }
    --m_sending;
    return stopAtFirstHandled ? answer : false;
}

CQNListener::~CQNListener()
{
    while (!m_broadcasters.empty()) {
        CQNBroadcaster* broadcaster = *m_broadcasters.begin();
        m_broadcasters.erase(m_broadcasters.begin());
        broadcaster->OnListenerDestroyed(this);
    }
}

void CQNListener::AddBroadcaster(CQNBroadcaster* broadcaster)
{
    if (!broadcaster || m_broadcasters.count(broadcaster) || IsSameObject(broadcaster, this))
        return;
    m_broadcasters.insert(broadcaster);
    broadcaster->AddListener(this);
}
