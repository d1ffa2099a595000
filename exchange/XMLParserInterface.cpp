#include "exchange/XMLParserInterface.h"

#include "exchange/SAXInterface.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <type_traits>

struct CXMLParserInterface::EntryPoints {
    void (*initParser)() = nullptr;
    xmlParserCtxtPtr (*createPushParserCtxt)(xmlSAXHandlerPtr, void*, const char*, int, const char*) = nullptr;
    int (*parseChunk)(xmlParserCtxtPtr, const char*, int, int) = nullptr;
    void (*freeParserCtxt)(xmlParserCtxtPtr) = nullptr;
    void (*freeDoc)(xmlDocPtr) = nullptr;
    void (*stopParser)(xmlParserCtxtPtr) = nullptr;
    int (*ctxtUseOptions)(xmlParserCtxtPtr, int) = nullptr;
    xmlExternalEntityLoader (*getExternalEntityLoader)() = nullptr;
    void (*setExternalEntityLoader)(xmlExternalEntityLoader) = nullptr;
};

namespace {

xmlParserInputPtr RefuseEntity(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }

} // namespace

CXMLParserInterface& CXMLParserInterface::Shared()
{
    // Deliberately never destroyed: the library must stay loaded (see the header).
    static CXMLParserInterface* shared = new CXMLParserInterface(kLibraryName);
    return *shared;
}

CXMLParserInterface::CXMLParserInterface(const char* libraryName) : m_entry(std::make_unique<EntryPoints>())
{
    Load(libraryName);
}

// Defined here, where EntryPoints is complete.
CXMLParserInterface::~CXMLParserInterface() = default;

bool CXMLParserInterface::ResolveEntryPoints()
{
    if (m_resolved)
        return m_ready;
    m_resolved = true;
    EntryPoints& e = *m_entry;
    auto resolve = [this](auto& slot, const char* name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(GetProc(name));
        if (!slot) {
            if (!m_missing.empty())
                m_missing += ", ";
            m_missing += name;
        }
    };
    resolve(e.initParser, "xmlInitParser");
    resolve(e.createPushParserCtxt, "xmlCreatePushParserCtxt");
    resolve(e.parseChunk, "xmlParseChunk");
    resolve(e.freeParserCtxt, "xmlFreeParserCtxt");
    resolve(e.freeDoc, "xmlFreeDoc");
    resolve(e.stopParser, "xmlStopParser");
    resolve(e.ctxtUseOptions, "xmlCtxtUseOptions");
    resolve(e.getExternalEntityLoader, "xmlGetExternalEntityLoader");
    resolve(e.setExternalEntityLoader, "xmlSetExternalEntityLoader");
    if (!IsLoaded() && m_missing.empty())
        m_missing = "the library";
    m_ready = IsLoaded() && m_missing.empty();
    if (m_ready)
        e.initParser();
    return m_ready;
}

_xmlParserCtxt* CXMLParserInterface::CreatePushParser(CSAXInterface& sax, const char* bytes, int count)
{
    if (!m_ready || !sax.GetHandlerBlock())
        return nullptr;
    xmlParserCtxtPtr context =
        m_entry->createPushParserCtxt(sax.GetHandlerBlock(), &sax, bytes, count, nullptr);
    if (!context)
        return nullptr;
    // Entity references are replaced by their text (else "&amp;" in an attribute arrives as
    // "&#38;"). Only the predefined ones can resolve: the SAX block records no declarations,
    // the entity loader refuses everything while the parse runs, and the DTD is not loaded.
    // No network; the expansion limits stay on (no XML_PARSE_HUGE).
    m_entry->ctxtUseOptions(context, XML_PARSE_NOENT | XML_PARSE_NONET);
    return context;
}

int CXMLParserInterface::ParseChunk(_xmlParserCtxt* context, const char* bytes, int count, bool terminate)
{
    if (!m_ready || !context)
        return -1;
    return m_entry->parseChunk(context, bytes, count, terminate ? 1 : 0);
}

void CXMLParserInterface::StopParser(_xmlParserCtxt* context)
{
    if (m_ready && context)
        m_entry->stopParser(context);
}

void CXMLParserInterface::FreeParser(_xmlParserCtxt* context)
{
    if (!m_ready || !context)
        return;
    // A DOCTYPE that declares entities makes the parser keep a document of its own even in
    // SAX mode; freeing the context leaves that to the caller.
    if (context->myDoc) {
        m_entry->freeDoc(context->myDoc);
        context->myDoc = nullptr;
    }
    m_entry->freeParserCtxt(context);
}

int CXMLParserInterface::GetLineNumber(const _xmlParserCtxt* context) const
{
    if (!context || !context->input)
        return -1;
    return context->input->line;
}

int CXMLParserInterface::GetColumnNumber(const _xmlParserCtxt* context) const
{
    if (!context || !context->input)
        return -1;
    return context->input->col;
}

CXMLParserInterface::EntityLoaderGuard::EntityLoaderGuard(CXMLParserInterface& binding) : m_binding(binding)
{
    if (!m_binding.m_ready)
        return;
    m_previous = reinterpret_cast<void*>(m_binding.m_entry->getExternalEntityLoader());
    m_binding.m_entry->setExternalEntityLoader(RefuseEntity);
}

CXMLParserInterface::EntityLoaderGuard::~EntityLoaderGuard()
{
    if (m_binding.m_ready && m_previous)
        m_binding.m_entry->setExternalEntityLoader(reinterpret_cast<xmlExternalEntityLoader>(m_previous));
}
