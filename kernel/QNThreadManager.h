#pragma once
// The process-wide source of sync objects and threads, created on first use.
//
// Files ask it for their sync object and always get none: every file is used by the
// user-interface thread only, so their locks do nothing. A caller that shares something
// between threads makes its own critical section.

#include "kernel/QNSingleLock.h"

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// A re-entrant lock. Lock waits until the lock is free, whatever the timeout says.
class CWQNCriticalSection : public IQNSyncObject {
public:
    bool Lock(uint32_t timeout) override;
    // Releases count holds (at most those taken); previousCount gets the holds before.
    bool Unlock(int32_t count, int32_t* previousCount) override;

private:
    std::recursive_mutex m_mutex;
    int32_t m_holds = 0; // changed only by the holding thread
};

class CQNThreadManager {
public:
    static CQNThreadManager& Instance();

    // The sync object of a disk or memory file: none.
    IQNSyncObject* GetFileSyncObject() { return nullptr; }
    std::unique_ptr<IQNSyncObject> CreateCriticalSection();
    // Starts body on a new thread; the caller joins it.
    std::thread StartThread(std::function<void()> body);

private:
    CQNThreadManager() = default;
};
