/*
 * Finds value states by id and reports a changed value through the state's manager to its
 * listener, if that is active.
 */
#include "appdata/NBDialogData.h"

void CValueStateListener::OnValueChanged(CBaseValueState*, int) {}

void CValueStateManager::SetState(int id, int code)
{
    for (CBaseValueState* state : m_states) {
        if (state->GetId() == id) {
            // Only the code changes: the value stays and the listener is not told.
            state->SetState(code);
            return;
        }
    }
}

int CValueStateManager::GetState(int id) const
{
    for (const CBaseValueState* state : m_states) {
        if (state->GetId() == id)
            return state->GetState();
    }
    return ValueStateUnknownId;
}

CBaseValueState::CBaseValueState(CValueStateManager* manager, int id) : m_manager(manager), m_id(id)
{
    // The manager is a base of the data object, so its list already exists when the member states
    // are built.
    if (m_manager)
        m_manager->Register(this);
}

void CBaseValueState::Notify()
{
    if (!m_manager)
        return;
    CValueStateListener* listener = m_manager->GetListener();
    if (listener && listener->IsActive())
        listener->OnValueChanged(this, m_id);
}
