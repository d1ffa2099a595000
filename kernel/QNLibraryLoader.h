#pragma once
// Loading an optional shared library while the program runs (the XML parser, the image
// service) and looking up its entry points by name.
//
// Names follow the dynamic loader's rules with one restriction: a name without '/' is a
// soname found on the system's search path ("libxml2.so.2"); a name with '/' must be an
// absolute path. Relative paths are refused so that nothing is ever picked up from the
// current folder.
//
// A library stays loaded from a successful Load until the next Load on the same loader or
// until the loader is destroyed; addresses from GetProc die with it.

#include <memory>

class IQNLibraryLoader {
public:
    virtual ~IQNLibraryLoader() = default;
    // Drops a held library, then loads the named one. A null name only unloads (false).
    virtual bool Load(const char* name) = 0;
    virtual bool IsLoaded() const = 0;
    // Entry point by name; null when not found or nothing is loaded.
    virtual void* GetProc(const char* name) const = 0;
};

// Holds the handle of one loaded library.
class CQNDLLLoader : public IQNLibraryLoader {
public:
    CQNDLLLoader() = default;
    ~CQNDLLLoader() override;
    CQNDLLLoader(const CQNDLLLoader&) = delete;
    CQNDLLLoader& operator=(const CQNDLLLoader&) = delete;

    bool Load(const char* name) override;
    bool IsLoaded() const override { return m_handle != nullptr; }
    void* GetProc(const char* name) const override;

private:
    void Free();

    void* m_handle = nullptr;
};

// Owns at most one CQNDLLLoader; the class that bindings derive from or hold.
class CQNLibraryLoader : public IQNLibraryLoader {
public:
    CQNLibraryLoader() = default;
    ~CQNLibraryLoader() override;
    CQNLibraryLoader(const CQNLibraryLoader&) = delete;
    CQNLibraryLoader& operator=(const CQNLibraryLoader&) = delete;

    bool Load(const char* name) override;
    bool IsLoaded() const override { return m_loader != nullptr; }
    void* GetProc(const char* name) const override;

private:
    std::unique_ptr<CQNDLLLoader> m_loader;
};
