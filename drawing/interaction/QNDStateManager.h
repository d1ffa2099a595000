#pragma once
// The interaction machine of one draw manager: the states by number, the current one, and
// the hot zone (the zone under the pointer, whose owner drawing the manager listens to, so
// that deleting that drawing returns the machine to idle).
//
// The draw manager owns it (created on first need) and calls GetState() for every mouse
// event. States 0-7, 14 and 15 come with the kernel; a state number with a registered
// factory (the shape tool states 8-13) is made by it; any other number is idle.

#include "drawing/interaction/QNDState.h"
#include "kernel/QNBroadcaster.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class CQNDActiveZone;
class CQNDDrawManager;

class CQNDStateManager : public CQNListener {
public:
    using StateFactory = std::function<std::unique_ptr<CQNDState>(CQNDStateManager&)>;

    explicit CQNDStateManager(CQNDDrawManager& drawManager);
    ~CQNDStateManager() override;

    // Process-wide: the factory of a state number (replaces an earlier one). Register before
    // a machine first enters that number; states already made stay.
    static void RegisterStateFactory(std::int32_t number, StateFactory factory);

    // A deleting hot drawing sets the hot zone to none and the state to idle (true).
    bool OnNotify(CQNBroadcaster* broadcaster, CQNNotification* notification) override;
    // The current state, made when missing.
    virtual CQNDState* GetState();
    // Nothing for the current number; else Leave on the current state, then Enter on the new.
    virtual void SetState(std::int32_t number);
    // Nothing when unchanged; else the old drawing stops being listened to and repaints, and
    // the new one is listened to and repaints.
    virtual void SetHotZone(CQNDActiveZone* zone);
    CQNDActiveZone* GetHotZone() const { return m_hotZone; }
    std::int32_t GetStateNumber() const { return m_current; }
    // The state of a number, made when missing.
    CQNDState* GetStateObject(std::int32_t number);

    CQNDDrawManager& GetDrawManager() const { return m_drawManager; }
    // The idle press's Ctrl bit; the rubber band reads it.
    bool GetAddToSelection() const { return m_addToSelection; }
    void SetAddToSelection(bool on) { m_addToSelection = on; }

private:
    std::unique_ptr<CQNDState> MakeState(std::int32_t number);
    static std::map<std::int32_t, StateFactory>& Factories();

    CQNDDrawManager& m_drawManager;
    std::map<std::int32_t, std::unique_ptr<CQNDState>> m_states;
    CQNDActiveZone* m_hotZone = nullptr;
    CQNDDrawing* m_hotDrawing = nullptr; // listened to
    bool m_addToSelection = false;
    std::int32_t m_current = kQNDStateNothing;
};
