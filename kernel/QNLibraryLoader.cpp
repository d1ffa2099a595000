#include "kernel/QNLibraryLoader.h"

#include <dlfcn.h>

#include <cstring>

namespace {

// A name with a '/' is a path and must be absolute; a bare name goes to the search path.
bool IsAcceptableName(const char* name)
{
    if (!name || !*name)
        return false;
    return std::strchr(name, '/') == nullptr || name[0] == '/';
}

} // namespace

CQNDLLLoader::~CQNDLLLoader() { Free(); }

void CQNDLLLoader::Free()
{
    if (m_handle) {
        ::dlclose(m_handle);
        m_handle = nullptr;
    }
}

bool CQNDLLLoader::Load(const char* name)
{
    Free();
    if (!IsAcceptableName(name))
        return false;
    // RTLD_LOCAL: two optional libraries never see each other's symbols.
    m_handle = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
    return m_handle != nullptr;
}

void* CQNDLLLoader::GetProc(const char* name) const
{
    if (!m_handle || !name)
        return nullptr;
    return ::dlsym(m_handle, name);
}

CQNLibraryLoader::~CQNLibraryLoader() = default;

bool CQNLibraryLoader::Load(const char* name)
{
    m_loader.reset();
    if (!name)
        return false;
    auto loader = std::make_unique<CQNDLLLoader>();
    if (!loader->Load(name))
        return false;
    m_loader = std::move(loader);
    return true;
}

void* CQNLibraryLoader::GetProc(const char* name) const
{
    return m_loader ? m_loader->GetProc(name) : nullptr;
}
