/*
 * Holds one framework document, made on first use through the virtual CreateDocument and kept by
 * later new and open calls. Those set the path and clear the window's own flag, leaving the
 * framework document's flag alone.
 */
#include "platform/WQNDocument.h"

CWQNDocument::~CWQNDocument() = default;

std::unique_ptr<CQNDocument> CWQNDocument::CreateDocument()
{
    auto document = std::make_unique<CQNDocument>(nullptr);
    document->CreateContent();
    return document;
}

bool CWQNDocument::OnNewDocument()
{
    m_pathName.clear();
    m_modified = false;
    if (!m_document)
        m_document = CreateDocument();
    return true;
}

bool CWQNDocument::OnOpenDocument(const std::u16string& path)
{
    m_pathName = path;
    if (!m_document)
        m_document = CreateDocument();
    m_modified = false;
    return true;
}

bool CWQNDocument::IsModified() const
{
    if (m_modified)
        return true;
    return m_document ? m_document->IsModified() : false;
}
