#pragma once
// The workspace: the framework document that owns the model kernel and the items of the
// native file, reads and writes that file inside one update, runs undo and redo for the whole
// workspace and tells the project views which projects came and went.
//
// Life: the shell makes a CGTDocumentController, makes the document with it and with the
// application's settings, calls SetDocument on the controller, then CreateContent. A new
// workspace then gets CreateFirstProject; an opened one OpenNative (or SerializeDocument over
// a loading archive) into that fresh content. Destroy the document to close the workspace,
// also after a failed open.
//
// Seams: the import, export and report operations sit above the model (reports, exchange,
// dialogs) and arrive through IGTDocumentOperations; the project views (Gantt views per
// project, resource sheet, project list) through IGTDocumentViews. Both are installed by the
// application, observed, and may be absent: the operations then answer false and the view
// steps are skipped.

#include "framework/QNDocument.h"
#include "kernel/QNBroadcaster.h"
#include "kernel/QNKernelEventManager.h"
#include "kernel/QNResult.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

class CGTDocument;
class CGTDocumentProperty;
class CGTDskStore;
class CGTGanttListManager;
class CGTKernelClassIDDecoder;
class CGTProject;
class CQNKernel;
class CQNSerializationKernelItem;
class CQNSerializationManager;
class CQNStateUndoManager;
class IGTApplicationSettings;
class IQNProgress;
class IQNSerializationItem;

QN_DECLARE_CLASS_RECORD(CGTDocument);

// Clipboard formats of model objects (object-store records), registered with the
// framework's format table before start-up; the ids are valid for this run only.
std::uint32_t RegisterTaskClipboardFormat();     // "CBF_GT_TASK"
std::uint32_t RegisterProjectClipboardFormat();  // "CBF_GT_PROJECT"
std::uint32_t RegisterResourceClipboardFormat(); // "CBF_GT_RESOURCE"

// What an import answers, in words a user reads (UTF-8): on success what to tell once about
// the file (what it left out, where the log is), empty when the file came in whole; on
// failure why the file was refused.
using GTImportResult = qn::Result<std::string>;

// Foreign formats and reports. The document wraps each call as its operation requires
// (update bracket, view rebuild, history cleared); the implementation only reads or writes.
class IGTDocumentOperations {
public:
    virtual ~IGTDocumentOperations() = default;
    // depthMode: 0 by leading indent characters, 1 by leading outline numbers.
    virtual GTImportResult ImportOutline(CGTDocument& document, std::u16string_view path, int depthMode) = 0;
    // Called outside any update: the import is one update of its own and cancels it whole
    // when the file is refused.
    virtual GTImportResult ImportMSProjectXML(CGTDocument& document, std::u16string_view path) = 0;
    // Both run their export dialog first: qn::Cancelled when the user cancelled it, else a
    // failure names the file and the reason.
    virtual qn::Result<void> ExportOutline(CGTDocument& document, std::u16string_view path) = 0;
    virtual qn::Result<void> ExportMSProjectXML(CGTDocument& document, std::u16string_view path) = 0;
    // The report list with the document's report manager (made on first use by the
    // implementation, kept until the document goes).
    virtual void ShowReports(CGTDocument& document) = 0;
};

// The view side of a workspace. Its items of the native file (time scales 90, page settings
// 150, task/resource/project rows 240/270/300, Gantt views 330, resource sheet 360, project
// list 390) are registered by RegisterItems in that order of making; the network diagram's
// data (510) is made there too but not registered.
class IGTDocumentViews {
public:
    virtual ~IGTDocumentViews() = default;
    virtual void RegisterItems(CGTDocument& document, CQNSerializationManager& manager) = 0;
    // Before undo and redo: the resource sheet's grid, each project's Gantt grid in project
    // order, then the project list's grid.
    virtual void CancelInplaceEdits() = 0;
    // After an outline import: the resource sheet and project list rows, every project's Gantt
    // items.
    virtual void RebuildAll() = 0;
    virtual void CreateProjectViews(std::int32_t projectId) = 0;
    virtual bool DropProjectViews(std::int32_t projectId) = 0;
    // The document is closing: the views go before the model they show.
    virtual void ReleaseViews() {}
    // The workspace's page settings (a file item of the views); null leaves the framework's.
    virtual CQNPrintingProperties* GetPrintingProperties() { return nullptr; }
    // Fresh views with items of the same kinds, for a second workspace that reads a written
    // file back as a reopen would.
    virtual std::unique_ptr<IGTDocumentViews> CreateReaderViews() const = 0;
};

// Makes the document's state-undo manager (once) and answers the document it was given.
class CGTDocumentController : public IQNDocumentController {
public:
    IQNDocument* GetDocument() override { return m_document; }
    std::unique_ptr<IQNUndoManager> CreateUndoManager() override;
    void SetDocument(IQNDocument* document) { m_document = document; }

private:
    IQNDocument* m_document = nullptr; // observed
};

class CGTDocument : public CQNDocument, public CQNEventListener, public CQNBroadcaster {
public:
    QN_RTTI_CLASS(CGTDocument)

    static constexpr std::int32_t kFileSignature = 0x52504E56; // the bytes "VNPR" in a little-endian file
    static constexpr std::uint32_t kFileVersion = 10;

    // settings (observed) must outlive the document.
    CGTDocument(std::unique_ptr<IQNDocumentController> controller, IGTApplicationSettings& settings);
    ~CGTDocument() override;

    // Views come and go before content creation and before destruction.
    void SetViews(IGTDocumentViews* views) { m_views = views; }
    void SetOperations(IGTDocumentOperations* operations) { m_operations = operations; }

    // Builds the kernel and the file items; the workspace is empty, unmodified, without
    // history. Runs once.
    IQNUndoManager* CreateContent() override;
    // A new workspace's first project with its summary task and one task, named from the
    // kernel's default names ("Project 1", "Task 1"); not undoable.
    CGTProject* CreateFirstProject();

    // Stores or loads the native file. A load runs inside one kernel update, which is
    // cancelled when any item fails (the objects read so far go with it); only a load that
    // succeeded applies the file's week start and default working week to the application,
    // clears the history and the modified flag, and marks the network diagram out of date.
    // A store clears the modified flag only when it succeeded.
    bool SerializeDocument(CQNArch& archive);
    bool Serialize(CQNArch& archive) override { return SerializeDocument(archive); }

    // Reads a native file into fresh content. On failure the caller discards the document.
    // Then the critical path takes the stored results as its last run where they stand
    // (CGTTaskManager::AdoptCriticalPath), so that the first edit does not pay a run over the
    // whole plan.
    qn::Result<void> OpenNative(std::u16string_view path);
    // Writes a temporary file beside path and renames it over path only when every byte was
    // written and the file reads back whole, keeping the file it replaces as "<name>.bak"; on
    // failure the file at path and the modified flag are as they were, and the error names the
    // file and the reason.
    qn::Result<void> SaveNative(std::u16string_view path);
    // Reads the native file at path into a second, throwaway workspace made like this one (the
    // same kinds of view items; the application's settings untouched): the answer a reopen of
    // the file would give, the reason when it fails.
    qn::Result<void> ReadBackNative(std::u16string_view path) const;

    // Told how much of the file is read by the opens and imports that follow (not owned;
    // null for none).
    void SetLoadProgress(IQNProgress* progress) { m_loadProgress = progress; }
    IQNProgress* GetLoadProgress() const { return m_loadProgress; }

    GTImportResult ImportOutline(std::u16string_view path, int depthMode);
    GTImportResult ImportMSProjectXML(std::u16string_view path);
    GTImportResult ImportMSProjectXMLToWorkspace(std::u16string_view path);
    qn::Result<void> ExportOutline(std::u16string_view path);
    qn::Result<void> ExportMSProjectXML(std::u16string_view path);
    void OnReports();

    bool Undo() override;
    bool Redo() override;
    // Undo is offered only while nothing waits to be redone.
    bool CanUndo() const;
    bool CanRedo() const;
    bool IsEditable() const { return !m_printing; }
    // The views' page settings, which travel in the file; the framework's without views.
    CQNPrintingProperties* GetPrintingProperties() override;
    // Set by the views' printing delegates while they print.
    void SetPrinting(bool printing) { m_printing = printing; }
    bool IsPrinting() const { return m_printing; }

    bool IsNetDiagramOutOfDate() const { return m_netDiagramOutOfDate; }
    void SetNetDiagramOutOfDate(bool outOfDate) { m_netDiagramOutOfDate = outOfDate; }

    CQNKernel* GetKernel() const { return m_kernel.get(); }
    CQNStateUndoManager* GetStateUndoManager() const;
    CQNSerializationManager* GetSerializationManager() const { return m_serialization.get(); }
    // The format manager (item 60) as the settings made it; the format layer casts it.
    IQNSerializationItem* GetFormatManager() const { return m_formatManager.get(); }
    IGTApplicationSettings& GetSettings() const { return m_settings; }
    // The project added by the latest event batch that added one, or 0.
    std::int32_t GetLastAddedProjectID() const { return m_lastAddedProject; }

    // A dispatch's added and deleted projects are noted per event; their views are made and
    // dropped once the dispatch has delivered (and deleted) its events.
    int OnBeginDispatch() override;
    int OnEvent(Event* event) override;
    int OnEndDispatch() override;

private:
    using Handler = void (CGTDocument::*)(Event&);
    void OnEvents();
    void OnProjectAdded(Event& event);
    void OnProjectDeleted(Event& event);
    void OnNetworkChanged(Event& event);
    void PrepareUndoRedo();
    void ApplyStandardCalendar();
    void AddMissingResourceCalendars();
    // OpenNative without what only an edited workspace needs (a read back is never edited).
    qn::Result<void> ReadNative(std::u16string_view path);
    void FinishImport();
    void GiveBackImportGrowth();

    IGTApplicationSettings& m_settings;
    IGTDocumentOperations* m_operations = nullptr; // observed
    IGTDocumentViews* m_views = nullptr;           // observed

    // Destroyed bottom-up: the file items and the serialization manager before the kernel
    // whose objects they read, the kernel before the undo history in the base.
    std::unique_ptr<CQNKernel> m_kernel;
    std::unique_ptr<IQNSerializationItem> m_formatManager;
    std::unique_ptr<CQNSerializationManager> m_serialization;
    std::unique_ptr<CQNSerializationKernelItem> m_kernelItem;
    std::unique_ptr<CGTDocumentProperty> m_documentProperty;
    std::unique_ptr<CGTGanttListManager> m_ganttList;
    std::unique_ptr<CGTDskStore> m_dskStore;
    std::unique_ptr<CGTKernelClassIDDecoder> m_decoder;

    std::unordered_map<std::int32_t, Handler> m_handlers;
    std::map<std::int32_t, int> m_projectMarks; // project id -> 1 added, 2 deleted
    std::int32_t m_lastAddedProject = 0;
    IQNProgress* m_loadProgress = nullptr;
    bool m_printing = false;
    bool m_importing = false; // an XML import's update is open
    bool m_netDiagramOutOfDate = false;
    bool m_contentCreated = false;
};
