#pragma once
// A plain observer list: the list keeps observer pointers, each observer a back pointer to
// the one list it is on. Destroying the list clears every observer's back pointer;
// destroying an observer takes it off its list. Tag keeps unrelated lists apart.

#include <algorithm>
#include <vector>

template <class Tag>
class CObserverBroadcaster;

template <class Tag>
class CObserverListener {
public:
    CObserverListener() = default;
    CObserverListener(const CObserverListener&) = delete;
    CObserverListener& operator=(const CObserverListener&) = delete;
    virtual ~CObserverListener()
    {
        if (m_list)
            m_list->Remove(this);
    }
    CObserverBroadcaster<Tag>* GetObserverList() const { return m_list; }

private:
    friend class CObserverBroadcaster<Tag>;
    CObserverBroadcaster<Tag>* m_list = nullptr;
};

template <class Tag>
class CObserverBroadcaster {
public:
    CObserverBroadcaster() = default;
    CObserverBroadcaster(const CObserverBroadcaster&) = delete;
    CObserverBroadcaster& operator=(const CObserverBroadcaster&) = delete;
    ~CObserverBroadcaster()
    {
        for (CObserverListener<Tag>* observer : m_observers)
            observer->m_list = nullptr;
    }

    // An observer is on at most one list: adding it here takes it off its old one.
    void Add(CObserverListener<Tag>* observer)
    {
        if (!observer || observer->m_list == this)
            return;
        if (observer->m_list)
            observer->m_list->Remove(observer);
        observer->m_list = this;
        m_observers.push_back(observer);
    }
    void Remove(CObserverListener<Tag>* observer)
    {
        const auto it = std::find(m_observers.begin(), m_observers.end(), observer);
        if (it == m_observers.end())
            return;
        (*it)->m_list = nullptr;
        m_observers.erase(it);
    }
    const std::vector<CObserverListener<Tag>*>& GetObservers() const { return m_observers; }

private:
    std::vector<CObserverListener<Tag>*> m_observers;
};
