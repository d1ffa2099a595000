#pragma once
// A reference-counted owning handle of two words: the object and a count shared by every
// handle that owns it. The last release deletes the object and frees the count.
// Used by the preferences store; copying a handle shares ownership.

#include <cstdint>

class CQNCountedObject {
public:
    virtual ~CQNCountedObject() = default;
};

class CQNCountedHandle {
public:
    CQNCountedHandle() = default;
    // Takes sole ownership of a new object (count 1); null gives an empty handle.
    explicit CQNCountedHandle(CQNCountedObject* owned);
    CQNCountedHandle(const CQNCountedHandle& other);
    CQNCountedHandle& operator=(const CQNCountedHandle& other);
    ~CQNCountedHandle();

    void Release();
    CQNCountedObject* Get() const { return m_object; }
    // Number of handles sharing the object; 0 for an empty handle.
    std::int32_t GetCount() const { return m_count ? *m_count : 0; }

private:
    CQNCountedObject* m_object = nullptr;
    std::int32_t* m_count = nullptr;
};
