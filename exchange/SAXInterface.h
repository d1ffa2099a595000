#pragma once
// The SAX callback block that the XML push parser drives, as virtual operations.
//
// Init fills a callback table of the parser library (libxml2's SAX handler, in its first,
// name-and-attribute-list form). Each callback is a plain function that receives this object
// as the parser's user data and calls the operation of the same event. Parser warnings and
// errors are formatted and handed to OnError, fatal errors to OnFatalError. Every other
// callback of the table stays null: in particular the block declares and resolves no
// entities, so a document's DTD never defines anything the parser would expand or load.
//
// Exceptions never cross the parser library (C code): a callback catches whatever its
// operation throws and passes it to OnCallbackException, which must stop the parser.

#include <exception>
#include <memory>

struct _xmlSAXHandler;

class CSAXInterface {
public:
    CSAXInterface();
    virtual ~CSAXInterface();
    CSAXInterface(const CSAXInterface&) = delete;
    CSAXInterface& operator=(const CSAXInterface&) = delete;

    virtual void Init();
    bool IsInitialised() const { return m_initialised; }
    // The filled table (a libxml2 xmlSAXHandler); null before Init.
    _xmlSAXHandler* GetHandlerBlock() const { return m_block.get(); }

    // The locator is libxml2's xmlSAXLocator, borrowed for the parse.
    virtual void OnDocumentLocator(const void* locator);
    virtual void OnStartDocument();
    virtual void OnEndDocument();
    // attributes: UTF-8 name, value, name, value, ..., ended by a null name; may be null.
    virtual void OnStartElement(const char* name, const char** attributes);
    virtual void OnEndElement(const char* name);
    // UTF-8 bytes, not terminated.
    virtual void OnCharacters(const char* text, int length);
    virtual void OnCdataBlock(const char* text, int length);
    virtual void OnError(const char* message);
    virtual void OnFatalError(const char* message);

    // A callback's operation threw; the exception is handed over for classification. The
    // implementation must stop the parser. The base ignores it.
    virtual void OnCallbackException(std::exception_ptr exception);

private:
    bool m_initialised = false;
    struct BlockDeleter {
        void operator()(_xmlSAXHandler* block) const;
    };
    std::unique_ptr<_xmlSAXHandler, BlockDeleter> m_block;
};
