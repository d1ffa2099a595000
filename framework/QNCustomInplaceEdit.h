#pragma once
// Base of every typed in-place editor (names, durations, numbers, costs, ...). The editor
// shows itself over a cell, loads the edited object's value, and stores it back when its
// host commits. See CQNSubstrateInplaceEdit for the order of a commit.

#include "graphics/TMFont.h"
#include "kernel/QNGeometry.h"

#include <cstdint>

class CQNSubstrateInplaceEdit;

// The row object an editor edits (defined with the grid's row data); the protocol only
// passes it from the host to the editor.
class CQNInplaceEditBaseData;

class CQNCustomInplaceEdit {
public:
    CQNCustomInplaceEdit() = default;
    virtual ~CQNCustomInplaceEdit();
    CQNCustomInplaceEdit(const CQNCustomInplaceEdit&) = delete;
    CQNCustomInplaceEdit& operator=(const CQNCustomInplaceEdit&) = delete;

    // The host's font for the editor's window; editors without a window ignore it.
    virtual void SetFont(const CTMFont& /*font*/) {}
    virtual void ShowAtPoint(const CQNRect& cell, const CQNPoint& click) = 0;
    virtual void ShowWithKey(const CQNRect& cell, std::int32_t key) = 0;
    virtual void HideEditor() = 0;
    virtual void LoadValue() = 0;
    virtual void StoreValue() = 0;

    // Enter (13) commits and Escape (27) cancels, when the editor has a host; answers
    // whether the key was handled.
    virtual bool OnEditKey(std::int32_t unused, std::int32_t key);
    virtual void Commit();
    virtual void Cancel();

    CQNSubstrateInplaceEdit* GetHost() const { return m_host; }
    // A host that goes first leaves its editors without a host.
    void SetHost(CQNSubstrateInplaceEdit* host);
    CQNInplaceEditBaseData* GetEditedObject() const { return m_object; }
    void SetEditedObject(CQNInplaceEditBaseData* object) { m_object = object; }

private:
    friend class CQNSubstrateInplaceEdit;
    CQNSubstrateInplaceEdit* m_host = nullptr;    // not owned
    CQNInplaceEditBaseData* m_object = nullptr;   // not owned; set while an edit is open
};
