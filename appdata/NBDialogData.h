#pragma once
// The data half of a dialog: one value state per edited value, each remembering the value the
// controller filled in and whether the user changed it since.
//
//     class CGTTimeScaleDlgData : public CNBDlgData {
//     public:
//         CValueStateT<int, 0> majorUnit{this};   // registers with this data object
//         CValueStateT<double, 1> origin{this};
//     };
//
// The controller fills the states (Fill) and marks the values on which a multiple selection
// differs (SetState(id, 2)); the view writes the user's values (Set); the controller applies
// every value whose state is 1. A listening controller (a pane) hears every Set while its
// active flag is up, and lowers the flag while it fills or applies so that its own writes do
// not come back to it.
//
// A state registers with the data object it is given, never with whichever data object was
// built last: a state built with no data object is not registered and reports to no one.

#include <vector>

class CBaseValueState;

class CValueStateListener {
public:
    virtual ~CValueStateListener() = default;
    virtual void OnValueChanged(CBaseValueState* state, int id);

    bool IsActive() const { return m_active; }
    void SetActive(bool active) { m_active = active; }

private:
    bool m_active = false;
};

// State codes of a value.
enum EValueStateCode : int {
    ValueStateUnchanged = 0,
    ValueStateModified = 1,
    ValueStateSelectionDiffers = 2,
    ValueStateUnknownId = 3, // answered by GetState for an id no state has
};

class CValueStateManager {
public:
    CValueStateManager() = default;
    // States keep a pointer to their manager: a copy would leave them reporting to the original.
    CValueStateManager(const CValueStateManager&) = delete;
    CValueStateManager& operator=(const CValueStateManager&) = delete;

    CValueStateListener* GetListener() const { return m_listener; }
    void SetListener(CValueStateListener* listener) { m_listener = listener; }

    // The first registered state with the id; nothing happens for an unknown id.
    void SetState(int id, int code);
    // ValueStateUnknownId for an id no state has.
    int GetState(int id) const;

private:
    friend class CBaseValueState;
    void Register(CBaseValueState* state) { m_states.push_back(state); }

    CValueStateListener* m_listener = nullptr; // borrowed
    std::vector<CBaseValueState*> m_states;    // members of the same data object, in construction order
};

class CBaseValueState {
public:
    CBaseValueState(CValueStateManager* manager, int id);
    virtual ~CBaseValueState() = default;
    CBaseValueState(const CBaseValueState&) = delete;
    CBaseValueState& operator=(const CBaseValueState&) = delete;

    int GetId() const { return m_id; }
    int GetState() const { return m_state; }
    void SetState(int code) { m_state = code; }
    CValueStateManager* GetManager() const { return m_manager; }

protected:
    // Tells the manager's listener, when it is active, that the value changed.
    void Notify();

private:
    CValueStateManager* m_manager; // may be null: then the state reports to no one
    int m_state = ValueStateUnchanged;
    int m_id;
};

template <class T, int Id>
class CValueStateT : public CBaseValueState {
public:
    explicit CValueStateT(CValueStateManager* manager) : CBaseValueState(manager, Id) {}

    const T& Get() const { return m_value; }
    const T& GetFilled() const { return m_filled; }

    // Takes a value from the model: unchanged, and nobody is told.
    void Fill(const T& value)
    {
        m_value = value;
        m_filled = value;
        SetState(ValueStateUnchanged);
    }

    // Takes the user's value. Setting the current value again changes nothing; setting the
    // filled value again makes the state unchanged once more.
    void Set(const T& value)
    {
        if (value == m_value)
            return;
        m_value = value;
        SetState(value == m_filled ? ValueStateUnchanged : ValueStateModified);
        Notify();
    }

private:
    T m_value{};
    T m_filled{};
};

// The base of every dialog's data. The valid flag is up while the data holds the values of
// something that can be edited; a view shows data only then and otherwise disables itself.
class CNBDlgData : public CValueStateManager {
public:
    CNBDlgData() = default;
    virtual ~CNBDlgData() = default;

    bool IsValid() const { return m_valid; }
    void SetValid(bool valid) { m_valid = valid; }

private:
    bool m_valid = false;
};
