#pragma once
// The in-place edit protocol between a view that lets the user edit a value where it is
// shown (the host, CQNSubstrateInplaceEdit) and the small editor shown over the value
// (CQNCustomInplaceEdit). At most one editor is open per host. Beginning an edit while one
// is open commits the open one; Enter commits, Escape cancels.
//
// Committing runs, in this order: BeforeEndEdit, OnCommitting, the editor's StoreValue,
// OnCommitted, the editor forgets its object, the editor is hidden, AfterEndEdit.
// Cancelling only forgets and hides. Editors belong to whoever registered them; the host
// points at the open one and knows the others only to detach them when it goes first.

#include "framework/QNCustomInplaceEdit.h"

#include <cstdint>
#include <vector>

class CQNView;

class CQNSubstrateInplaceEdit {
public:
    CQNSubstrateInplaceEdit() = default;
    virtual ~CQNSubstrateInplaceEdit();
    CQNSubstrateInplaceEdit(const CQNSubstrateInplaceEdit&) = delete;
    CQNSubstrateInplaceEdit& operator=(const CQNSubstrateInplaceEdit&) = delete;

    // Makes this the editor's host; answers the editor.
    virtual CQNCustomInplaceEdit* RegisterEditor(CQNCustomInplaceEdit* editor);
    // Makes the editor current; the previous one is hidden.
    virtual void SetEdit(CQNCustomInplaceEdit* editor);
    virtual CQNCustomInplaceEdit* GetEdit() const { return m_edit; }

    // The view whose window the editors' windows live in; null for a host without one. The
    // default is the host itself when it is a view.
    virtual CQNView* GetEditView();

    virtual void BeforeEndEdit() {}
    virtual void AfterEndEdit() {}
    // Gives the keyboard focus back to the hosting view after a commit or cancel.
    virtual void RestoreFocus() = 0;
    virtual void OnCommitting(CQNCustomInplaceEdit* /*editor*/) {}
    virtual void OnCommitted(CQNCustomInplaceEdit* /*editor*/) {}

    // Opens the editor over the cell rectangle; the caret goes where the user clicked.
    virtual void BeginEditAt(CQNCustomInplaceEdit* editor, CQNInplaceEditBaseData* object, const CQNRect& cell,
                             const CQNPoint& click);
    // Opens the editor over the cell rectangle with the typed key as its first input.
    virtual void BeginEdit(CQNCustomInplaceEdit* editor, CQNInplaceEditBaseData* object, const CQNRect& cell,
                           std::int32_t key);
    // Commits the open edit; nothing when none is open.
    virtual void EndEdit();
    // Closes the open edit without storing; nothing when none is open.
    virtual void CancelEdit();

private:
    friend class CQNCustomInplaceEdit;
    // An editor being destroyed or moving to another host: forget it without calling it.
    void ForgetEditor(CQNCustomInplaceEdit* editor);
    // Commits an open edit and makes the new editor current with its object loaded.
    bool OpenEditor(CQNCustomInplaceEdit* editor, CQNInplaceEditBaseData* object);

    CQNCustomInplaceEdit* m_edit = nullptr; // not owned
    std::vector<CQNCustomInplaceEdit*> m_editors; // not owned; every editor whose host this is
};
