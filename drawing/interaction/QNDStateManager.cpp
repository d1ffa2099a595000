/*
 * Runs the state machine: states are made lazily by number and cached, and SetState moves between
 * them. The hot zone is tracked together with its owner drawing, and listening to that drawing
 * lets a delete message clear both before the pointers dangle.
 */
#include "drawing/interaction/QNDStateManager.h"

#include "drawing/interaction/QNDActiveZone.h"
#include "drawing/interaction/QNDInnerMessage.h"
#include "drawing/interaction/QNDKernelStates.h"
#include "drawing/kernel/QNDDrawManager.h"
#include "drawing/kernel/QNDDrawing.h"

std::map<std::int32_t, CQNDStateManager::StateFactory>& CQNDStateManager::Factories()
{
    // A function-local static is built on first call, so registration during static initialisation
    // in another source file finds a ready map.
    static std::map<std::int32_t, StateFactory> factories;
    return factories;
}

void CQNDStateManager::RegisterStateFactory(std::int32_t number, StateFactory factory)
{
    Factories()[number] = std::move(factory);
}

CQNDStateManager::CQNDStateManager(CQNDDrawManager& drawManager) : m_drawManager(drawManager) {}

CQNDStateManager::~CQNDStateManager()
{
    // The states go first: none may reach the machine while it is half gone.
    m_states.clear();
    if (m_hotDrawing)
        m_hotDrawing->RemoveListener(this);
}

std::unique_ptr<CQNDState> CQNDStateManager::MakeState(std::int32_t number)
{
    // Kernel numbers win: a factory registered for 3 is never asked.
    if (std::unique_ptr<CQNDState> state = QNDMakeKernelState(number, *this))
        return state;
    const auto it = Factories().find(number);
    if (it != Factories().end() && it->second)
        if (std::unique_ptr<CQNDState> state = it->second(*this))
            return state;
    // The idle object is cached under the requested number, so GetStateNumber still reports that
    // number and a factory registered later is not consulted for it.
    return QNDMakeKernelState(kQNDStateNothing, *this);
}

CQNDState* CQNDStateManager::GetStateObject(std::int32_t number)
{
    auto it = m_states.find(number);
    if (it == m_states.end())
        it = m_states.emplace(number, MakeState(number)).first;
    return it->second.get();
}

CQNDState* CQNDStateManager::GetState() { return GetStateObject(m_current); }

void CQNDStateManager::SetState(std::int32_t number)
{
    if (number == m_current)
        return;
    // Leave runs while m_current is still the old number; Enter already sees the new one.
    GetState()->Leave();
    m_current = number;
    GetState()->Enter();
}

void CQNDStateManager::SetHotZone(CQNDActiveZone* zone)
{
    if (zone == m_hotZone)
        return;
    auto* newDrawing = zone ? dynamic_cast<CQNDDrawing*>(zone->GetOwnerDrawing()) : nullptr;
    CQNDDrawing* oldDrawing = m_hotDrawing;
    // Set even when both zones belong to one drawing; then listening and repainting are left as
    // they are.
    m_hotZone = zone;
    if (oldDrawing != newDrawing) {
        if (oldDrawing) {
            oldDrawing->RemoveListener(this);
            oldDrawing->InvalidateOwnArea();
        }
        m_hotDrawing = newDrawing;
        if (newDrawing) {
            newDrawing->AddListener(this);
            newDrawing->InvalidateOwnArea();
        }
    }
}

bool CQNDStateManager::OnNotify(CQNBroadcaster* broadcaster, CQNNotification* notification)
{
    auto* deleting = dynamic_cast<CQNDInnerMessageDeleteDrawing*>(notification);
    if (!deleting || !m_hotDrawing)
        return false;
    // A match on either the sender or the broadcaster is enough.
    if (deleting->GetSender() != m_hotDrawing && broadcaster != static_cast<CQNBroadcaster*>(m_hotDrawing))
        return false;
    // The drawing is going: forget it without repainting it.
    m_hotDrawing->RemoveListener(this);
    // Both pointers are cleared before SetState, because the old state's Leave runs inside it and
    // must find no hot zone on the dying drawing.
    m_hotDrawing = nullptr;
    m_hotZone = nullptr;
    SetState(kQNDStateNothing);
    return true;
}
