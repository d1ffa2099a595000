#pragma once
// Base of the framework's process-wide singletons. Each lives from its first use (its
// accessor creates it) until process exit, when the auto-release list deletes the live
// ones oldest first. An owner may delete one earlier; it then simply leaves the list.

#include <cstddef>

class CQNAutoReleaseObject {
public:
    CQNAutoReleaseObject();
    virtual ~CQNAutoReleaseObject();
    CQNAutoReleaseObject(const CQNAutoReleaseObject&) = delete;
    CQNAutoReleaseObject& operator=(const CQNAutoReleaseObject&) = delete;

    // Deletes every live object in order of construction; runs at process exit and may
    // be called earlier (tests).
    static void ReleaseAll();
    static std::size_t GetLiveCount();
};
