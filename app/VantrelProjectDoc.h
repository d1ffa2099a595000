#pragma once
// The window-side document of one open workspace. It owns the workspace document (CGTDocument,
// made by CreateDocument with its controller, the view items and the application's import and
// export operations), opens a file by its extension, saves by the workspace's origin, runs the
// auto-save of this workspace, asks before a changed workspace closes, and carries the
// workspace commands that the application routes to the active document.
//
//     CVantrelProjectDoc doc(applicationData, operations);
//     doc.OnOpenDocument(u"/home/ann/plan.vnp");   // false: the message was shown, drop doc
//     ...
//     if (doc.SaveModified())                      // may ask, may save
//         /* destroy it */;
//
// Origins: 0 native file, 1 text outline, 2 RTF, 3 MS Project XML. A workspace read from a
// foreign or older format (".txt", ".rtf", ".xml", ".gtr") keeps its save-as flag for good, so
// Save always asks for a native file name; Save As to ".txt" or ".xml" exports and leaves path
// and modified flag alone.
//
// Guarding the file: a workspace file the user may not write, or one another program holds
// (its lock file ".<name>.lock" beside it, with that program's pid and host; the lock of a
// program that died is taken over), opens read only: its title says "(Read Only)" and Save
// goes to Save As. A save over the file it was read from asks first when the file changed on
// disk since (size, modification time or identity) and when it has other hard links.
//
// Views: ShowView opens a view's window in the main window's MDI area or brings it forward;
// the windows go before the workspace does.

#include "app/GTRecovery.h"
#include "app/MainFrm.h"
#include "kernel/QNKernelEventManager.h"
#include "platform/WQNDocument.h"
#include "views/GTDocumentViews.h"

#include <QString>

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CGTApplicationData;
class CGTDocument;
class CGTDocumentOperations;
class CGTProjectManager;
class CGTViewController;
class QLockFile;
class QMdiSubWindow;
class QWidget;

// Holds the view items so that they outlive the workspace document, which the platform base
// destroys after the members of the derived class.
struct GTDocumentViewsHolder {
    CGTDocumentViews m_views;
};

class CVantrelProjectDoc : private GTDocumentViewsHolder, public CWQNDocument {
public:
    enum EOrigin : int { OriginNative = 0, OriginOutline = 1, OriginRtf = 2, OriginXml = 3 };

    // The first ids of the per-opening command lists.
    static constexpr int kFirstProjectCommand = 40000;
    static constexpr int kFirstFilterCommand = 41000;

    // operations (observed, may be null: then imports and exports fail) must outlive the
    // document; the document releases itself from them when it goes.
    CVantrelProjectDoc(CGTApplicationData& data, CGTDocumentOperations* operations);
    ~CVantrelProjectDoc() override;

    bool OnNewDocument() override;
    bool OnOpenDocument(const std::u16string& path) override;
    // True when the document may close: unchanged, or the user said No, or Yes saved it.
    bool SaveModified();

    virtual void SetSaveAsFlag(bool flag) { m_saveAsFlag = m_saveAsFlag || flag; }
    virtual bool GetSaveAsFlag() const { return m_saveAsFlag; }
    int GetOrigin() const { return m_origin; }
    bool GetLastSerializationResult() const { return m_lastResult; }
    // Opened from a file the user may not write or that another program holds.
    bool IsReadOnly() const { return m_readOnly; }

    // The name shown in prompts: the file name, or "VantrelProject<n>" for a new workspace.
    const QString& GetTitle() const { return m_title; }
    void SetTitle(QString title) { m_title = std::move(title); }

    CGTDocument* GetModelDocument() const;
    CGTDocumentViews& GetViews() { return m_views; }

    void OnFileSave();
    void OnFileSaveAs();
    // Writes the workspace by its origin to path (empty: the document's path).
    void SaveToPath(const std::u16string& path);
    // Timer save of a native workspace file over the file; with copy, and for every other
    // changed workspace (new, read from another format, read only), its recovery copy.
    void AutoSave(bool copy);
    // Writes the recovery copy of edits that no file holds (GTRecovery.h); fine when there was
    // nothing to keep or it was kept.
    qn::Result<void> KeepRecoveryCopy();
    // The workspace was saved, or the user closed it: its recovery copy goes.
    void DropRecoveryCopy() { m_recovery.Discard(); }
    // Opens a recovery copy as the workspace it belongs to (path, title, lock), with its edits
    // unsaved; false when it did not open (the message was shown).
    bool OnOpenRecoveryCopy(const GTRecoveryEntry& entry);

    // The workspace commands the application routes here.
    void OnExportOutline();
    void OnExportMSProjectXML();
    void OnImportMSProjectXMLToWorkspace();
    void OnWorkspaceProperties();
    void OnChangeWorkingTime();
    // Answers the command to run now that the sheet is closed (a print button's), else 0.
    int OnPageSetup();
    // The filter dialog over the view's filters; view may be null.
    void OnEditFilters(CGTViewController* view);

    // Command lists numbered afresh at each opening of their menu.
    void ResetProjectCommands();
    int AddProjectCommand(std::int32_t projectId);
    // Rebuilds the project list and answers the command of the project, or 0.
    int GetProjectCommandId(std::int32_t projectId);
    // Rebuilds the project list and answers the projects' names in the list's order.
    std::vector<QString> ListProjectCommands();
    void OnOpenProjectView(int commandId);
    void ResetFilterCommands();
    int AddFilterCommand(std::int32_t filterId);
    // Rebuilds the filter list with the filters of a view kind (EGTViewKind) and answers their
    // names; empty while the workspace is busy.
    std::vector<QString> ListFilterCommands(int viewKind);
    // Applies the listed filter (an id not in the list is filter 0) to the view and announces it.
    void OnApplyFilter(int commandId, CGTViewController* view);

    // Opens the view's window, or brings the one open already to the front (the Gantt chart
    // of a project: the window showing that project).
    void ShowView(EGTViewKind view, std::int32_t projectId = 0);
    // Closes every window of this workspace at once.
    void CloseFrames();
    // A window of this workspace is being closed by hand. Closing the last one closes the
    // workspace through the application's Close (which asks to save a changed one): the
    // answer is then false, and the window stays until the workspace goes with it.
    bool MayCloseFrame(const QMdiSubWindow* frame);

protected:
    std::unique_ptr<CQNDocument> CreateDocument() override;

private:
    // The commands' states follow each batch of the workspace's events: an edit makes Undo
    // available, so Ctrl+Z works at once.
    class CommandStateFollower : public CQNEventListener {
        int OnAfterDispatch() override;
    };

    bool OpenFile(const std::u16string& path, const std::u16string& extension);
    // Shows the first project's Gantt chart, or the project list when there is none.
    void ShowFirstView();
    // A native workspace file that Save writes over: its recovery copy lies beside it.
    bool IsNativeWorkspaceFile() const;
    // Takes the lock of the workspace file at path; false when another program holds it and the
    // user does not open it read only.
    bool LockFile(const std::u16string& path);
    // Whether the file still is the one read or written last (asks when it is not), and whether
    // the user accepts that its hard links keep the old content.
    bool MayOverwrite(const std::u16string& target);
    void SetReadOnly(bool readOnly);
    // Asks for a file name with the save dialog; empty when cancelled.
    QString AskSavePath(const QString& proposed, const QString& filter, const QString& suffix) const;
    // Exports to target; a failure the user did not choose is reported.
    bool Export(int origin, const std::u16string& target);
    void RunExportCommand(int origin);
    void SetPath(const std::u16string& path);
    bool IsBusy() const;
    // The workspace's projects; null without a workspace.
    CGTProjectManager* GetProjectManager() const;

    CGTApplicationData& m_data;
    CGTDocumentOperations* m_operations; // observed
    int m_origin = OriginNative;
    bool m_saveAsFlag = false;
    bool m_lastResult = false;
    QString m_title;
    std::map<int, std::int32_t> m_projectCommands; // command id -> project id
    int m_nextProjectCommand = kFirstProjectCommand;
    std::map<int, std::int32_t> m_filterCommands; // command id -> filter id
    int m_nextFilterCommand = kFirstFilterCommand;
    CommandStateFollower m_commandStates;
    bool m_closeAsked = false; // closing the last window queued the workspace's close
    // What the file is on disk: a save over a file changed since it was read asks first.
    struct DiskState {
        bool known = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        long long modifiedNs = 0;
        bool operator==(const DiskState&) const = default;
    };
    static DiskState DiskStateOf(const std::u16string& path);

    bool m_readOnly = false;
    std::unique_ptr<QLockFile> m_lock; // held while the workspace file is open here
    DiskState m_disk;                   // as read or written last
    CGTRecoveryCopy m_recovery;
    bool m_storing = false; // a save runs: a recovery copy now would read a model being written
};

// The text after the last "." of path in lower case (the whole path when it has none).
std::u16string GetLowerExtension(const std::u16string& path);
