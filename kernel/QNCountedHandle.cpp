/*
 * Keeps a plain, non-atomic count in step with the handles sharing an object, giving references up
 * through Release on assignment and destruction.
 */
#include "kernel/QNCountedHandle.h"

CQNCountedHandle::CQNCountedHandle(CQNCountedObject* owned)
{
    if (owned) {
        m_object = owned;
        m_count = new std::int32_t(1);
    }
}

CQNCountedHandle::CQNCountedHandle(const CQNCountedHandle& other)
    : m_object(other.m_object), m_count(other.m_count)
{
    if (m_count)
        ++*m_count;
}

CQNCountedHandle& CQNCountedHandle::operator=(const CQNCountedHandle& other)
{
    if (this == &other)
        return *this;
    // Take the new reference before dropping the old one: both may share one object.
    std::int32_t* count = other.m_count;
    CQNCountedObject* object = other.m_object;
    if (count)
        ++*count;
    Release();
    m_object = object;
    m_count = count;
    return *this;
}

CQNCountedHandle::~CQNCountedHandle()
{
    Release();
}

void CQNCountedHandle::Release()
{
    // With two handles the count goes from 2 to 1 and the object stays.
    if (m_object && m_count && --*m_count == 0) {
        delete m_object;
        delete m_count;
    }
    // Cleared so that the destructor, running after an explicit Release, does not count down
    // again.
    m_object = nullptr;
    m_count = nullptr;
}
