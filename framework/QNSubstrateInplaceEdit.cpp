/*
 * Keeps editors and hosts linked both ways and drives an edit from opening to closing. An editor's
 * m_host and the host's m_editors change together in SetHost, and either destructor clears the
 * other side, so the survivor holds no pointer to the one that is gone. Opening goes through
 * OpenEditor, which ends a running edit first; Enter and Escape reach EndEdit and CancelEdit
 * through the editor.
 */
#include "framework/QNSubstrateInplaceEdit.h"

#include "framework/QNView.h"
#include "kernel/QNAssert.h"

CQNCustomInplaceEdit::~CQNCustomInplaceEdit()
{
    // An editor that goes while it is open must not leave its host pointing at it.
    if (m_host)
        m_host->ForgetEditor(this);
}

bool CQNCustomInplaceEdit::OnEditKey(std::int32_t, std::int32_t key)
{
    if (!m_host)
        return false;
    if (key == 13) {
        Commit();
        return true;
    }
    if (key == 27) {
        Cancel();
        return true;
    }
    return false;
}

void CQNCustomInplaceEdit::Commit()
{
    if (!QN_ASSERT(m_host))
        return;
    // Kept in a local because a hook such as AfterEndEdit may detach or destroy this editor; after
    // EndEdit no member of it is read.
    CQNSubstrateInplaceEdit* host = m_host;
    host->EndEdit();
    host->RestoreFocus();
}

void CQNCustomInplaceEdit::Cancel()
{
    if (!QN_ASSERT(m_host))
        return;
    CQNSubstrateInplaceEdit* host = m_host;
    host->CancelEdit();
    host->RestoreFocus();
}

void CQNCustomInplaceEdit::SetHost(CQNSubstrateInplaceEdit* host)
{
    if (m_host == host)
        return;
    // The old host lets go first, which also clears its m_edit if this editor was open there. A
    // null host just detaches.
    if (m_host)
        m_host->ForgetEditor(this);
    m_host = host;
    if (host)
        host->m_editors.push_back(this);
}

CQNSubstrateInplaceEdit::~CQNSubstrateInplaceEdit()
{
    // Set directly, since SetHost would erase from the vector being walked.
    for (CQNCustomInplaceEdit* editor : m_editors)
        editor->m_host = nullptr;
}

void CQNSubstrateInplaceEdit::ForgetEditor(CQNCustomInplaceEdit* editor)
{
    if (m_edit == editor)
        m_edit = nullptr;
    std::erase(m_editors, editor);
}

CQNView* CQNSubstrateInplaceEdit::GetEditView() { return dynamic_cast<CQNView*>(this); }

CQNCustomInplaceEdit* CQNSubstrateInplaceEdit::RegisterEditor(CQNCustomInplaceEdit* editor)
{
    if (editor)
        editor->SetHost(this);
    return editor;
}

void CQNSubstrateInplaceEdit::SetEdit(CQNCustomInplaceEdit* editor)
{
    CQNCustomInplaceEdit* previous = m_edit;
    // Switched before HideEditor, so anything that hiding sets off already sees the new editor as
    // current.
    m_edit = editor;
    if (previous)
        previous->HideEditor();
}

bool CQNSubstrateInplaceEdit::OpenEditor(CQNCustomInplaceEdit* editor, CQNInplaceEditBaseData* object)
{
    if (!QN_ASSERT(editor))
        return false;
    if (m_edit)
        EndEdit();
    SetEdit(editor);
    editor->SetEditedObject(object);
    editor->LoadValue();
    return true;
}

void CQNSubstrateInplaceEdit::BeginEditAt(CQNCustomInplaceEdit* editor, CQNInplaceEditBaseData* object,
                                          const CQNRect& cell, const CQNPoint& click)
{
    if (OpenEditor(editor, object))
        editor->ShowAtPoint(cell, click);
}

void CQNSubstrateInplaceEdit::BeginEdit(CQNCustomInplaceEdit* editor, CQNInplaceEditBaseData* object,
                                        const CQNRect& cell, std::int32_t key)
{
    if (OpenEditor(editor, object))
        editor->ShowWithKey(cell, key);
}

void CQNSubstrateInplaceEdit::EndEdit()
{
    CQNCustomInplaceEdit* editor = m_edit;
    if (!editor)
        return;
    BeforeEndEdit();
    OnCommitting(editor);
    editor->StoreValue();
    OnCommitted(editor);
    // The object is dropped only after OnCommitted, so both hooks and StoreValue run while the
    // editor still has it.
    editor->SetEditedObject(nullptr);
    SetEdit(nullptr);
    AfterEndEdit();
}

void CQNSubstrateInplaceEdit::CancelEdit()
{
    CQNCustomInplaceEdit* editor = m_edit;
    if (!editor)
        return;
    editor->SetEditedObject(nullptr);
    SetEdit(nullptr);
}
