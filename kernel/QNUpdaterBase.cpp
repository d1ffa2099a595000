/*
 * Counts nested brackets and runs a hook only at the outermost open and close. The public calls
 * just forward to the counting steps, which a derived class can call from its own overrides.
 */
#include "kernel/QNUpdaterBase.h"

#include "kernel/QNAssert.h"

void CQNUpdaterBase::BeginUpdate()
{
    UpdaterBegin();
}

void CQNUpdaterBase::EndUpdate()
{
    UpdaterEnd();
}

void CQNUpdaterBase::CancelUpdate()
{
    UpdaterCancel();
}

void CQNUpdaterBase::UpdaterBegin()
{
    if (m_busy)
        return;
    if (m_count++ == 0)
        OnBeginUpdate();
}

void CQNUpdaterBase::UpdaterEnd()
{
    if (m_busy)
        return;
    if (!QN_ASSERT(m_count > 0))
        return;
    if (--m_count == 0)
        Close();
}

void CQNUpdaterBase::UpdaterCancel()
{
    if (m_busy) {
        m_cancelled = true; // cleared when the closing hook returns
        return;
    }
    if (!QN_ASSERT(m_count > 0))
        return;
    // The mark outlives this level: begin, begin, cancel, end goes 1, 2, 1, 0 and closes through
    // the cancel hook, although the last call was an end.
    m_cancelled = true;
    if (--m_count == 0)
        Close();
}

void CQNUpdaterBase::Close()
{
    // Set before the hook runs, so a bracket opened and closed inside it cannot reach Close again.
    m_busy = true;
    if (m_cancelled)
        OnCancelUpdate();
    else
        OnEndUpdate();
    m_cancelled = false;
    m_busy = false;
}
