#pragma once
// RAII update bracket over anything with BeginUpdate/EndUpdate/CancelUpdate (a kernel, a
// context, the state-undo manager): begins in the constructor and ends when the scope ends,
// also on an early return, unless Cancel (or End) closed it first.

template <class T>
class CQNUpdateBracket {
public:
    explicit CQNUpdateBracket(T& target) : m_target(&target) { m_target->BeginUpdate(); }
    CQNUpdateBracket(const CQNUpdateBracket&) = delete;
    CQNUpdateBracket& operator=(const CQNUpdateBracket&) = delete;
    ~CQNUpdateBracket() { End(); }

    void End()
    {
        if (m_target)
            m_target->EndUpdate();
        m_target = nullptr;
    }
    void Cancel()
    {
        if (m_target)
            m_target->CancelUpdate();
        m_target = nullptr;
    }

private:
    T* m_target;
};
