#include "kernel/QNBroadcaster.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>

CQNBroadcaster::~CQNBroadcaster()
{
    while (!m_listeners.empty()) {
        CQNListener* listener = m_listeners.begin()->peer;
        m_listeners.Remove(listener);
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
    State& state = m_listeners.MakeHeader();
    m_listeners.Add(Attached{listener, ++state.lastSerial});
    // The two sides hold a pairing together or not at all, so the listener's side lacks this
    // one too: no search of it (a draw manager hears hundreds of thousands after a load).
    listener->m_broadcasters.Add(CQNListener::Heard{this});
}

void CQNBroadcaster::RemoveListener(CQNListener* listener)
{
    if (!listener)
        return;
    m_listeners.Remove(listener);
    listener->ForgetBroadcaster(this);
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
    for (ActiveCall* call = IsSending() ? m_listeners.Header()->activeCalls : nullptr; call; call = call->outer)
        if (call->listener == listener)
            call->listenerDestroyed = true;
    RemoveListener(listener);
}

bool CQNBroadcaster::Send(CQNNotification* notification, bool stopAtFirstHandled)
{
    // Nobody to tell: nobody can see the sending either.
    if (m_listeners.empty())
        return false;
    // The set is unordered and may move while listeners add others: the sending walks a copy,
    // in address order as listeners have always been told. Most sendings reach a few (a
    // Gantt bar: its draw manager and the connectors at both its ends).
    constexpr std::size_t kOnStack = 8;
    const std::size_t count = m_listeners.size();
    std::array<Attached, kOnStack> few;
    std::unique_ptr<Attached[]> many;
    Attached* snapshot = count <= kOnStack ? few.data() : (many = std::make_unique<Attached[]>(count)).get();
    std::copy(m_listeners.begin(), m_listeners.end(), snapshot);
    std::sort(snapshot, snapshot + count,
              [](const Attached& a, const Attached& b) { return std::less<CQNListener*>()(a.peer, b.peer); });

    ++m_listeners.Header()->sending;
    bool answer = false;
    for (std::size_t i = 0; i < count; ++i) {
        CQNListener* listener = snapshot[i].peer;
        // A listener removed or destroyed by an earlier call of this sending is skipped:
        // its pointer may no longer name a live object.
        const Attached* held = m_listeners.Find(listener);
        if (!held || held->serial != snapshot[i].serial)
            continue;
        if (!listener->m_enabled)
            continue;
        ActiveCall call{listener, false, m_listeners.Header()->activeCalls};
        m_listeners.Header()->activeCalls = &call;
        ++listener->m_busy;
        answer = listener->OnNotify(this, notification);
        m_listeners.Header()->activeCalls = call.outer;
        // The listener may have destroyed itself inside the call.
        if (!call.listenerDestroyed)
            --listener->m_busy;
        if (stopAtFirstHandled && answer)
            break;
    }
    --m_listeners.Header()->sending;
    return stopAtFirstHandled ? answer : false;
}

CQNListener::~CQNListener()
{
    while (!m_broadcasters.empty()) {
        CQNBroadcaster* broadcaster = m_broadcasters.Front().peer;
        m_broadcasters.Remove(broadcaster);
        broadcaster->OnListenerDestroyed(this);
    }
}

std::vector<CQNBroadcaster*> CQNListener::GetBroadcasters() const
{
    std::vector<CQNBroadcaster*> heard;
    heard.reserve(m_broadcasters.size());
    m_broadcasters.ForEach([&heard](const Heard& entry) { heard.push_back(entry.peer); });
    std::sort(heard.begin(), heard.end(), std::less<CQNBroadcaster*>());
    return heard;
}

void CQNListener::AddBroadcaster(CQNBroadcaster* broadcaster)
{
    // The broadcaster's side files both (and may refuse, as a zone does for an owner that
    // hears it directly).
    if (broadcaster && !m_broadcasters.Contains(broadcaster))
        broadcaster->AddListener(this);
}
