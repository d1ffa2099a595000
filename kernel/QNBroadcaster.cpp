#include "kernel/QNBroadcaster.h"

#include <utility>
#include <vector>

CQNBroadcaster::~CQNBroadcaster()
{
    if (!m_state)
        return;
    auto& listeners = m_state->listeners;
    while (!listeners.empty()) {
        CQNListener* listener = listeners.begin()->first;
        listeners.erase(listeners.begin());
        listener->ForgetBroadcaster(this);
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
    if (!listener || HasListener(listener) || IsSameObject(this, listener))
        return;
    if (!m_state)
        m_state = std::make_unique<State>();
    m_state->listeners.emplace(listener, m_state->nextSerial++);
    listener->AddBroadcaster(this);
}

void CQNBroadcaster::RemoveListener(CQNListener* listener)
{
    if (!listener)
        return;
    if (m_state)
        m_state->listeners.erase(listener);
    listener->ForgetBroadcaster(this);
}

bool CQNBroadcaster::HasListener(const CQNListener* listener) const
{
    return m_state && m_state->listeners.count(const_cast<CQNListener*>(listener)) != 0;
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
    for (ActiveCall* call = m_state ? m_state->activeCalls : nullptr; call; call = call->outer)
        if (call->listener == listener)
            call->listenerDestroyed = true;
    RemoveListener(listener);
}

bool CQNBroadcaster::Send(CQNNotification* notification, bool stopAtFirstHandled)
{
    // Nobody to tell: nobody can see the sending either.
    if (!m_state || m_state->listeners.empty())
        return false;
    State& state = *m_state;
    ++state.sending;
    const std::vector<std::pair<CQNListener*, std::uint64_t>> snapshot(state.listeners.begin(),
                                                                        state.listeners.end());
    bool answer = false;
    for (const auto& [listener, serial] : snapshot) {
        // A listener removed or destroyed by an earlier call of this sending is skipped:
        // its pointer may no longer name a live object.
        const auto it = state.listeners.find(listener);
        if (it == state.listeners.end() || it->second != serial)
            continue;
        if (!listener->m_enabled)
            continue;
        ActiveCall call{listener, false, state.activeCalls};
        state.activeCalls = &call;
        ++listener->m_busy;
        answer = listener->OnNotify(this, notification);
        state.activeCalls = call.outer;
        // The listener may have destroyed itself inside the call.
        if (!call.listenerDestroyed)
            --listener->m_busy;
        if (stopAtFirstHandled && answer)
            break;
    }
    --state.sending;
    return stopAtFirstHandled ? answer : false;
}

CQNListener::~CQNListener()
{
    if (!m_broadcasters)
        return;
    while (!m_broadcasters->empty()) {
        CQNBroadcaster* broadcaster = *m_broadcasters->begin();
        m_broadcasters->erase(m_broadcasters->begin());
        broadcaster->OnListenerDestroyed(this);
    }
}

const std::set<CQNBroadcaster*>& CQNListener::GetBroadcasters() const
{
    // Never destroyed: a listener that outlives static destruction may still ask.
    static const auto* const none = new std::set<CQNBroadcaster*>();
    return m_broadcasters ? *m_broadcasters : *none;
}

void CQNListener::AddBroadcaster(CQNBroadcaster* broadcaster)
{
    if (!broadcaster || (m_broadcasters && m_broadcasters->count(broadcaster)) || IsSameObject(broadcaster, this))
        return;
    if (!m_broadcasters)
        m_broadcasters = std::make_unique<std::set<CQNBroadcaster*>>();
    m_broadcasters->insert(broadcaster);
    broadcaster->AddListener(this);
}
