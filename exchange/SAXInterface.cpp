/*
 * Bridges libxml2's C callbacks to the virtual operations of a C++ object. The parser passes that
 * object back as user data; each callback casts its arguments to plain char types where needed and
 * calls the matching operation inside Guarded, which turns an exception into a call of
 * OnCallbackException. The message callbacks first expand their printf-style arguments into one
 * string. Init builds the table that points at these callbacks and has to run before a push parser
 * is created, because CreatePushParser answers null without a table.
 */
#include "exchange/SAXInterface.h"

#include <libxml/parser.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

// The cast back is valid because CreatePushParser passes the address of a CSAXInterface; the
// address of a derived object passed as void* could differ.
CSAXInterface* Self(void* userData) { return static_cast<CSAXInterface*>(userData); }

// Runs one event operation; nothing thrown escapes into the parser.
template <typename F>
void Guarded(void* userData, F&& call)
{
    CSAXInterface* self = Self(userData);
    if (!self)
        return;
    try {
        call(*self);
    } catch (...) {
        self->OnCallbackException(std::current_exception());
    }
}

// Formats in two passes, so no message is cut. For "line %d" with 12 the first pass answers 7, the
// buffer gets 8 bytes for the terminator, and the resize drops that byte again. A null format, an
// empty result or a formatting error gives an empty string.
std::string FormatMessage(const char* format, va_list args)
{
    if (!format)
        return {};
    va_list measure;
    // Measuring uses up an argument list, so it runs on a copy and args stays fresh for the second
    // pass.
    va_copy(measure, args);
    const int needed = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (needed <= 0)
        return {};
    std::string text(static_cast<size_t>(needed) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(needed));
    return text;
}

void OnSetDocumentLocator(void* ctx, xmlSAXLocatorPtr locator)
{
    Guarded(ctx, [&](CSAXInterface& s) { s.OnDocumentLocator(locator); });
}
void OnStartDocumentCb(void* ctx)
{
    Guarded(ctx, [](CSAXInterface& s) { s.OnStartDocument(); });
}
void OnEndDocumentCb(void* ctx)
{
    Guarded(ctx, [](CSAXInterface& s) { s.OnEndDocument(); });
}
void OnStartElementCb(void* ctx, const xmlChar* name, const xmlChar** atts)
{
    Guarded(ctx, [&](CSAXInterface& s) {
        s.OnStartElement(reinterpret_cast<const char*>(name), reinterpret_cast<const char**>(atts));
    });
}
void OnEndElementCb(void* ctx, const xmlChar* name)
{
    Guarded(ctx, [&](CSAXInterface& s) { s.OnEndElement(reinterpret_cast<const char*>(name)); });
}
void OnCharactersCb(void* ctx, const xmlChar* ch, int len)
{
    Guarded(ctx, [&](CSAXInterface& s) { s.OnCharacters(reinterpret_cast<const char*>(ch), len); });
}
void OnCdataBlockCb(void* ctx, const xmlChar* value, int len)
{
    Guarded(ctx, [&](CSAXInterface& s) { s.OnCdataBlock(reinterpret_cast<const char*>(value), len); });
}
void OnWarningCb(void* ctx, const char* msg, ...)
{
    // The variable arguments can only be reached in this function, so they are formatted before
    // the operation is called. The text dies on return: an operation that keeps the message must
    // copy it.
    va_list args;
    va_start(args, msg);
    const std::string text = FormatMessage(msg, args);
    va_end(args);
    Guarded(ctx, [&](CSAXInterface& s) { s.OnError(text.c_str()); });
}
void OnErrorCb(void* ctx, const char* msg, ...)
{
    va_list args;
    va_start(args, msg);
    const std::string text = FormatMessage(msg, args);
    va_end(args);
    Guarded(ctx, [&](CSAXInterface& s) { s.OnError(text.c_str()); });
}
void OnFatalErrorCb(void* ctx, const char* msg, ...)
{
    va_list args;
    va_start(args, msg);
    const std::string text = FormatMessage(msg, args);
    va_end(args);
    Guarded(ctx, [&](CSAXInterface& s) { s.OnFatalError(text.c_str()); });
}

} // namespace

// Defined here because the header only forward-declares the handler struct, and delete needs the
// complete type.
void CSAXInterface::BlockDeleter::operator()(_xmlSAXHandler* block) const { delete block; }

CSAXInterface::CSAXInterface() = default;
CSAXInterface::~CSAXInterface() = default;

void CSAXInterface::Init()
{
    // The braces zero the table, so each callback not assigned below is null. A repeated Init
    // frees the earlier table, and pointers from GetHandlerBlock to it become invalid.
    m_block.reset(new xmlSAXHandler{});
    xmlSAXHandler& b = *m_block;
    b.setDocumentLocator = OnSetDocumentLocator;
    b.startDocument = OnStartDocumentCb;
    b.endDocument = OnEndDocumentCb;
    b.startElement = OnStartElementCb;
    b.endElement = OnEndElementCb;
    b.characters = OnCharactersCb;
    // Blanks between elements are text like any other.
    b.ignorableWhitespace = OnCharactersCb;
    b.cdataBlock = OnCdataBlockCb;
    b.warning = OnWarningCb;
    b.error = OnErrorCb;
    b.fatalError = OnFatalErrorCb;
    // Not the SAX2 magic: the parser calls startElement with the attribute list.
    b.initialized = 1;
    m_initialised = true;
}

void CSAXInterface::OnDocumentLocator(const void*) {}
void CSAXInterface::OnStartDocument() {}
void CSAXInterface::OnEndDocument() {}
void CSAXInterface::OnStartElement(const char*, const char**) {}
void CSAXInterface::OnEndElement(const char*) {}
void CSAXInterface::OnCharacters(const char*, int) {}
void CSAXInterface::OnCdataBlock(const char*, int) {}
void CSAXInterface::OnError(const char*) {}
void CSAXInterface::OnFatalError(const char*) {}
void CSAXInterface::OnCallbackException(std::exception_ptr) {}
