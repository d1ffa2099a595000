#include "kernel/QNAutoReleaseObject.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

std::vector<CQNAutoReleaseObject*>*& List()
{
    static std::vector<CQNAutoReleaseObject*>* list = nullptr;
    return list;
}

void ReleaseAtExit()
{
    CQNAutoReleaseObject::ReleaseAll();
    delete List();
    List() = nullptr;
}

} // namespace

CQNAutoReleaseObject::CQNAutoReleaseObject()
{
    if (!List()) {
        List() = new std::vector<CQNAutoReleaseObject*>();
        std::atexit(ReleaseAtExit);
    }
    List()->push_back(this);
}

CQNAutoReleaseObject::~CQNAutoReleaseObject()
{
    if (auto* list = List()) {
        const auto it = std::find(list->begin(), list->end(), this);
        if (it != list->end())
            list->erase(it); // keeps the order of the rest
    }
}

void CQNAutoReleaseObject::ReleaseAll()
{
    // Each destructor removes its own entry, so the first entry is always the next one.
    while (List() && !List()->empty())
        delete List()->front();
}

std::size_t CQNAutoReleaseObject::GetLiveCount()
{
    return List() ? List()->size() : 0;
}
