#pragma once
// The framework document: what every document holds apart from the windowing platform's
// document class. Its controller (owned, given at construction) fills it and makes its
// undo manager; the document forwards the undo operations to that manager and answers
// false or 0 while it has none.
//
// Life: construct with a controller, then CreateContent (which derived documents extend to
// build their kernel). The platform document (CWQNDocument) owns one of these.

#include "framework/QNPrintingProperties.h"
#include "kernel/QNRecordPool.h"
#include "kernel/QNUndoManager.h"
#include "kernel/RTTIObject.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class CQNArch;
class IQNDocument;

// The object that fills a document and makes its undo manager.
class IQNDocumentController : public virtual RTTIObject {
public:
    QN_RTTI_CLASS(IQNDocumentController)
    virtual IQNDocument* GetDocument() { return nullptr; }
    virtual std::unique_ptr<IQNUndoManager> CreateUndoManager() = 0;
};

// The document operations that windows and commands call.
class IQNDocumentDelegate : public IQNUndoDelegate, public virtual RTTIObject {
public:
    QN_RTTI_CLASS(IQNDocumentDelegate)
    bool Undo() override = 0;
    bool Redo() override = 0;
    virtual IQNDocument* GetDocument() { return nullptr; }
    virtual IQNUndoManager* CreateContent() = 0;
    virtual void ResetUndo() = 0;
    virtual bool IsModified() const = 0;
    // The save object is opaque to the framework: it is only kept beside the path.
    virtual bool Open(const char16_t* path, void* saveObject) = 0;
    virtual bool SaveAs(const char16_t* path, void* saveObject) = 0;
};

class IQNDocument : public IQNDocumentDelegate, public IQNDocumentController {
public:
    QN_RTTI_CLASS(IQNDocument)
    // One answer for both faces.
    IQNDocument* GetDocument() override = 0;
    // Answers the new undo manager, or null when there is no controller.
    IQNUndoManager* CreateContent() override = 0;
    virtual bool Save() = 0;
    // Null when the document has no path.
    virtual const char16_t* GetPath() const = 0;
    virtual void* GetSaveObject() const = 0;
    virtual bool Serialize(CQNArch& archive) = 0;
    virtual void SetModified(bool modified) = 0;

    // Forwarded to the undo manager; without one they do nothing and answer false or 0.
    virtual void Enable() = 0;
    virtual void Disable() = 0;
    virtual bool IsEnabled() const = 0;
    virtual bool SetLimit(std::int32_t limit) = 0;
    virtual std::int32_t GetLimit() const = 0;
    virtual std::int32_t GetRedoCount() const = 0;
    virtual void BeginMacro() = 0;
    virtual void EndMacro() = 0;
    virtual bool CancelMacro() = 0;
    virtual bool IsMacroOpen() const = 0;
    virtual bool HasUndo() const = 0;
    virtual bool HasRedo() const = 0;
    virtual void ClearUndo() = 0;

    virtual CQNPrintingProperties* GetPrintingProperties() = 0;
    // Width and height in tenths of a millimetre.
    virtual void GetPageSize(double& width, double& height) const = 0;
    virtual void SetPageSize(double width, double height) = 0;
};

class CQNDocument : public IQNDocument {
public:
    QN_RTTI_CLASS(CQNDocument)
    explicit CQNDocument(std::unique_ptr<IQNDocumentController> controller);
    ~CQNDocument() override;
    CQNDocument(const CQNDocument&) = delete;
    CQNDocument& operator=(const CQNDocument&) = delete;

    bool Undo() override;
    bool Redo() override;
    // The document's own controller face answers the document and makes no undo manager.
    IQNDocument* GetDocument() override { return this; }
    std::unique_ptr<IQNUndoManager> CreateUndoManager() override { return nullptr; }

    IQNUndoManager* CreateContent() override;
    void ResetUndo() override;
    bool IsModified() const override { return m_modified; }
    bool Open(const char16_t* path, void* saveObject) override;
    bool SaveAs(const char16_t* path, void* saveObject) override;
    bool Save() override { return false; }
    const char16_t* GetPath() const override { return m_path ? m_path->c_str() : nullptr; }
    void* GetSaveObject() const override { return m_saveObject; }
    bool Serialize(CQNArch& archive) override;
    void SetModified(bool modified) override { m_modified = modified; }

    void Enable() override;
    void Disable() override;
    bool IsEnabled() const override;
    bool SetLimit(std::int32_t limit) override;
    std::int32_t GetLimit() const override;
    std::int32_t GetRedoCount() const override;
    void BeginMacro() override;
    void EndMacro() override;
    bool CancelMacro() override;
    bool IsMacroOpen() const override;
    bool HasUndo() const override;
    bool HasRedo() const override;
    void ClearUndo() override;

    CQNPrintingProperties* GetPrintingProperties() override { return &m_printing; }
    void GetPageSize(double& width, double& height) const override;
    void SetPageSize(double width, double height) override;

    IQNDocumentController* GetController() const { return m_controller.get(); }
    IQNUndoManager* GetUndoManager() const { return m_undo.get(); }

protected:
    // Where a derived document that opened or saved a file records it (null clears).
    void SetOrigin(const char16_t* path, void* saveObject);

private:
    // Declared so that destruction frees the path, then the undo manager, then the
    // controller, then the printing settings, and last lets the record pool go.
    CQNRecordPoolUser m_poolUser;
    CQNPrintingProperties m_printing;
    std::unique_ptr<IQNDocumentController> m_controller;
    std::unique_ptr<IQNUndoManager> m_undo;
    std::optional<std::u16string> m_path;
    void* m_saveObject = nullptr; // not owned
    bool m_modified = false;
    double m_pageWidth = 2100.0; // A4 in tenths of a millimetre
    double m_pageHeight = 2970.0;
};
