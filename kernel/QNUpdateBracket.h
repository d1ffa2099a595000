#pragma once
// RAII update bracket over anything with BeginUpdate/EndUpdate/CancelUpdate (a kernel, a
// context, the state-undo manager, a grid, a draw manager): begins in the constructor and
// ends when the scope ends, also on an early return, unless Cancel (or End) closed it first.
// Made from a pointer it is nullable: a null target brackets nothing, for the views whose
// grid or drawing may not exist yet.

template <class T>
class CQNUpdateBracket {
public:
    explicit CQNUpdateBracket(T& target) : m_target(&target) { m_target->BeginUpdate(); }
    explicit CQNUpdateBracket(T* target) : m_target(target)
    {
        if (m_target)
            m_target->BeginUpdate();
    }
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
