#pragma once
// The document of one window: it owns the framework document and answers whether the
// workspace is modified. The application's own document class overrides CreateDocument to
// make its controller and workspace document; loading and saving files is that class's
// business too. There is no embedding server on Linux, so this is a plain document.

#include "framework/QNDocument.h"

#include <memory>
#include <string>

class CWQNDocument {
public:
    CWQNDocument() = default;
    virtual ~CWQNDocument();
    CWQNDocument(const CWQNDocument&) = delete;
    CWQNDocument& operator=(const CWQNDocument&) = delete;

    // Makes the framework document when there is none yet.
    virtual bool OnNewDocument();
    virtual bool OnOpenDocument(const std::u16string& path);
    // The window's own flag, or else the framework document's.
    virtual bool IsModified() const;
    void SetModifiedFlag(bool modified) { m_modified = modified; }
    const std::u16string& GetPathName() const { return m_pathName; }
    void SetPathName(std::u16string path) { m_pathName = std::move(path); }

    CQNDocument* GetFrameworkDocument() const { return m_document.get(); }

protected:
    // Makes the controller, the document with it, and the document's content. The base
    // makes a bare framework document without a controller.
    virtual std::unique_ptr<CQNDocument> CreateDocument();

private:
    std::unique_ptr<CQNDocument> m_document;
    std::u16string m_pathName;
    bool m_modified = false;
};
