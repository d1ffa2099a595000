/*
 * Holds a document's path, save object, modified flag and page size, and passes undo calls to a
 * manager that exists only after CreateContent has got one from the controller. Opening, saving
 * and serializing fail here, so a derived class has to supply them; SaveAs builds on that class's
 * Save.
 */
#include "framework/QNDocument.h"

CQNDocument::CQNDocument(std::unique_ptr<IQNDocumentController> controller)
    : m_controller(std::move(controller))
{
}

CQNDocument::~CQNDocument() = default;

bool CQNDocument::Undo() { return m_undo ? m_undo->Undo() : false; }
bool CQNDocument::Redo() { return m_undo ? m_undo->Redo() : false; }

IQNUndoManager* CQNDocument::CreateContent()
{
    // The old manager is emptied and destroyed before the controller makes its successor, so the
    // two never coexist. Pointers from an earlier call dangle from here on.
    ResetUndo();
    m_undo.reset();
    if (!m_controller)
        return nullptr;
    m_undo = m_controller->CreateUndoManager();
    return m_undo.get();
}

void CQNDocument::ResetUndo()
{
    m_modified = false;
    if (m_undo)
        m_undo->ClearAll();
}

bool CQNDocument::Open(const char16_t*, void*) { return false; }

bool CQNDocument::SaveAs(const char16_t* path, void* saveObject)
{
    // Without a new path Save would have nowhere to write: refused before anything changes.
    if (!m_path || !m_saveObject || !path || !*path)
        return false;
    // Save takes no arguments, so the new origin must be in place before it runs. The old one is
    // kept aside and put back when Save fails, leaving the document tied to its former file.
    std::optional<std::u16string> oldPath = std::move(m_path);
    void* oldSaveObject = m_saveObject;
    m_path = std::u16string(path);
    m_saveObject = saveObject;
    if (Save())
        return true;
    m_path = std::move(oldPath);
    m_saveObject = oldSaveObject;
    return false;
}

void CQNDocument::SetOrigin(const char16_t* path, void* saveObject)
{
    // Only null clears the path; an empty string is kept as a path, so GetPath then answers a
    // non-null pointer.
    m_path = path ? std::optional<std::u16string>(path) : std::nullopt;
    m_saveObject = saveObject;
}

bool CQNDocument::Serialize(CQNArch&) { return false; }

void CQNDocument::Enable()
{
    if (m_undo)
        m_undo->Enable();
}
void CQNDocument::Disable()
{
    if (m_undo)
        m_undo->Disable();
}
bool CQNDocument::IsEnabled() const { return m_undo ? m_undo->IsEnabled() : false; }
bool CQNDocument::SetLimit(std::int32_t limit) { return m_undo ? m_undo->SetLimit(limit) : false; }
std::int32_t CQNDocument::GetLimit() const { return m_undo ? m_undo->GetLimit() : 0; }
std::int32_t CQNDocument::GetRedoCount() const { return m_undo ? m_undo->GetRedoCount() : 0; }
void CQNDocument::BeginMacro()
{
    if (m_undo)
        m_undo->BeginMacro(nullptr);
}
void CQNDocument::EndMacro()
{
    if (m_undo)
        m_undo->EndMacro();
}
bool CQNDocument::CancelMacro() { return m_undo ? m_undo->CancelMacro() : false; }
bool CQNDocument::IsMacroOpen() const { return m_undo ? m_undo->IsMacroOpen() : false; }
bool CQNDocument::HasUndo() const { return m_undo ? m_undo->HasUndo() : false; }
bool CQNDocument::HasRedo() const { return m_undo ? m_undo->HasRedo() : false; }
// Unlike ResetUndo, this leaves the modified flag alone.
void CQNDocument::ClearUndo()
{
    if (m_undo)
        m_undo->ClearUndo();
}

void CQNDocument::GetPageSize(double& width, double& height) const
{
    width = m_pageWidth;
    height = m_pageHeight;
}

void CQNDocument::SetPageSize(double width, double height)
{
    m_pageWidth = width;
    m_pageHeight = height;
}
