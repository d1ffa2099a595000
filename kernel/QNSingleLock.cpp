/*
 * Forwards to the optional sync object and changes the held flag only once that succeeds.
 */
#include "kernel/QNSingleLock.h"

bool CQNSingleLock::Lock(uint32_t timeout)
{
    if (m_syncObject && !m_syncObject->Lock(timeout))
        return false;
    m_locked = true;
    return true;
}

bool CQNSingleLock::Unlock(int32_t count, int32_t* previousCount)
{
    // Set even if the release then fails; two locks still give 1.
    if (previousCount)
        *previousCount = m_locked ? 1 : 0;
    if (m_syncObject && !m_syncObject->Unlock(count, nullptr))
        return false;
    m_locked = false;
    return true;
}
