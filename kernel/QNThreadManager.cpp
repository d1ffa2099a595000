/*
 * Pairs a counted re-entrant lock with the process-wide object that creates such locks and starts
 * threads. The hold count is touched only while the mutex is held, so it needs no atomic.
 */
#include "kernel/QNThreadManager.h"

bool CWQNCriticalSection::Lock(uint32_t /*timeout*/)
{
    m_mutex.lock();
    ++m_holds;
    return true;
}

bool CWQNCriticalSection::Unlock(int32_t count, int32_t* previousCount)
{
    // Only the holding thread may read the count; anyone else fails without touching it.
    if (!m_mutex.try_lock())
        return false;
    // The try_lock above added a mutex level that m_holds does not count, so it is given back at
    // once. A free lock gets this far too, with 0 holds, and fails below.
    const int32_t holds = m_holds;
    m_mutex.unlock();
    if (previousCount)
        *previousCount = holds;
    if (count <= 0 || holds == 0)
        return false;
    const int32_t release = count < holds ? count : holds;
    for (int32_t i = 0; i < release; ++i) {
        // Counted down before unlocking, since after the last unlock another thread may own the
        // count.
        --m_holds;
        m_mutex.unlock();
    }
    return true;
}

CQNThreadManager& CQNThreadManager::Instance()
{
    static CQNThreadManager manager;
    return manager;
}

std::unique_ptr<IQNSyncObject> CQNThreadManager::CreateCriticalSection()
{
    return std::make_unique<CWQNCriticalSection>();
}

std::thread CQNThreadManager::StartThread(std::function<void()> body)
{
    return std::thread(std::move(body));
}
