#pragma once
// The XML parser library (libxml2), loaded while the program runs and reached only through
// the entry points resolved here; nothing links against it.
//
// One shared binding serves every archive of the process (Shared). It is made on the first
// parse and never unloaded: libxml2 keeps per-process state (its initialisation, thread-local
// keys with destructors inside the library) that does not survive an unload, and other
// libraries of the process (libgsf) use the same copy. For the same reason the binding never
// calls xmlCleanupParser and changes no allocator.
//
// Entry points: an archive parses only when every one of them was found (IsReady); a library
// that lacks any is reported, never half used.
//
// External entities and DTDs are never loaded: while a parse runs, EntityLoaderGuard installs
// a loader that refuses everything, and the parser is told not to use the network. The
// library's own limits on entity expansion stay as they are (no XML_PARSE_HUGE).

#include "kernel/QNLibraryLoader.h"

#include <memory>
#include <string>

struct _xmlParserCtxt;
class CSAXInterface;

class CXMLParserInterface : public CQNLibraryLoader {
public:
    static constexpr const char* kLibraryName = "libxml2.so.2";

    // The process-wide binding over libxml2.so.2.
    static CXMLParserInterface& Shared();

    // Loads the named library (for tests: another one, to see missing entry points).
    explicit CXMLParserInterface(const char* libraryName = kLibraryName);
    ~CXMLParserInterface() override;

    // Resolves the entry points and initialises the library once; answers IsReady.
    bool ResolveEntryPoints();
    bool IsReady() const { return m_ready; }
    // The entry points that were not found, comma-separated (empty when all were).
    const std::string& GetMissingEntryPoints() const { return m_missing; }

    // A push parser that reports to sax (whose block must be initialised), over the first
    // bytes of the document; null when not ready or when the library refuses.
    _xmlParserCtxt* CreatePushParser(CSAXInterface& sax, const char* bytes, int count);
    // Feeds bytes; answers the library's code (0 for well-formed so far). -1 when not ready
    // or without a context.
    int ParseChunk(_xmlParserCtxt* context, const char* bytes, int count, bool terminate);
    void StopParser(_xmlParserCtxt* context);
    void FreeParser(_xmlParserCtxt* context);
    // The line the parser is at; -1 without context.
    int GetLineNumber(const _xmlParserCtxt* context) const;
    // The column the parser is at (1-based); -1 without context.
    int GetColumnNumber(const _xmlParserCtxt* context) const;

    // Refuses every external entity and DTD while alive, then puts the previous loader back.
    class EntityLoaderGuard {
    public:
        explicit EntityLoaderGuard(CXMLParserInterface& binding);
        ~EntityLoaderGuard();
        EntityLoaderGuard(const EntityLoaderGuard&) = delete;
        EntityLoaderGuard& operator=(const EntityLoaderGuard&) = delete;

    private:
        CXMLParserInterface& m_binding;
        void* m_previous = nullptr;
    };

private:
    struct EntryPoints;
    bool m_resolved = false;
    bool m_ready = false;
    std::string m_missing;
    std::unique_ptr<EntryPoints> m_entry;
};
