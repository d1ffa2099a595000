#pragma once
// Lock holders of the file objects. Files are used by the user-interface thread only, so the
// sync object a file asks for is always none and taking its lock does nothing; the interface
// stays so that a file can be shared by threads later without changing its callers.

#include <cstdint>

class IQNSyncObject {
public:
    virtual ~IQNSyncObject() = default;
    // timeout in milliseconds; true when the lock is held afterwards.
    virtual bool Lock(uint32_t timeout) = 0;
    // count: how many times to release; previousCount (may be null) receives the count before.
    virtual bool Unlock(int32_t count, int32_t* previousCount) = 0;
};

class IQNSingleLock : public virtual IQNSyncObject {
public:
    virtual bool IsLocked() const = 0;
};

// A lock holder over an optional sync object (not owned). Without one every call succeeds.
class CQNSingleLock : public virtual IQNSingleLock {
public:
    explicit CQNSingleLock(IQNSyncObject* syncObject = nullptr) : m_syncObject(syncObject) {}

    bool Lock(uint32_t timeout) override;
    bool Unlock(int32_t count, int32_t* previousCount) override;
    bool IsLocked() const override { return m_locked; }

private:
    IQNSyncObject* m_syncObject = nullptr;
    bool m_locked = false;
};
