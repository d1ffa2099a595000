#include "app/VantrelProjectDoc.h"

#include "app/GTCommandRegistry.h"
#include "app/GTFileFilters.h"
#include "app/GTGanttFrame.h"
#include "app/GTLoadProgress.h"
#include "app/GTOnePaneFrames.h"
#include "app/GTWorkspaceLock.h"
#include "app/VantrelProjectApp.h"
#include "appdata/GTApplicationData.h"
#include "appdata/GTDialogControllers.h"
#include "appdata/GTDocumentOperations.h"
#include "appdata/GTTexts.h"
#include "appdata/QNFilterManager.h"
#include "format/NBFormatManager.h"
#include "framework/QNMessageBox.h"
#include "kernel/QNFileSaver.h"
#include "kernel/QNKernel.h"
#include "kernel/QNStateUndoManager.h"
#include "kernel/QNText.h"
#include "model/GTClassID.h"
#include "model/GTDocument.h"
#include "model/GTNotificationDocumentMessage.h"
#include "model/GTProjectManager.h"
#include "platform/QNQtText.h"
#include "platform/WQNDialogRunner.h"
#include "views/gantt/GTGanttViewManager.h"
#include "views/GTViewController.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLockFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QStatusBar>
#include <QtDebug>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr std::uint32_t kError = 0x400; // framework message-box icon field
constexpr std::uint32_t kInformation = 0x100;

// File-dialog filters of the string resources 103, 106 and 224.
const char* const kFilterNative = "Vantrel Project (*.vnp)";


void Say(const QString& text)
{
    ShowMessageBox(ToU16(text), GTText::ApplicationName.Text(), kError);
}

// What the user should know of an import that went through.
void Tell(const QString& text)
{
    ShowMessageBox(ToU16(text), GTText::ApplicationName.Text(), kInformation);
}

QWidget* MainWindow()
{
    CVantrelProjectApp* app = GetVantrelProjectApp();
    return app ? app->GetMainFrame() : nullptr;
}

QStatusBar* StatusBarOf(QWidget* window)
{
    auto* main = qobject_cast<QMainWindow*>(window);
    return main ? main->statusBar() : nullptr;
}

void SayFailure(const qn::Error& error)
{
    if (!qn::IsCancelled(error))
        Say(QString::fromStdString(error.message));
}

// A Yes/No question; true for Yes. name lets scripts tell the questions apart.
bool Ask(const char* name, const QString& text)
{
    QMessageBox box(MainWindow());
    box.setObjectName(QString::fromLatin1(name));
    box.setWindowTitle(FromU16(GTText::ApplicationName.Text()));
    box.setIcon(QMessageBox::Warning);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    return RunDialog(box) == QMessageBox::Yes;
}

// Takes the lock at lockPath, over a stale one of any user; answers the lock, locked or not.
std::unique_ptr<QLockFile> TakeLock(const QString& lockPath)
{
    auto lock = std::make_unique<QLockFile>(lockPath);
    // Only the lock of a program that no longer runs is stale, however old.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0) && lock->error() == QLockFile::LockFailedError && GTTakeOverStaleLock(lockPath))
        lock->tryLock(0);
    return lock;
}

// The wait cursor while a file is read or written.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

std::u16string GetLowerExtension(const std::u16string& path)
{
    const std::u16string::size_type dot = path.rfind(u'.');
    const QString extension = FromU16(dot == std::u16string::npos ? path : path.substr(dot + 1));
    return ToU16(extension.toLower());
}

CVantrelProjectDoc::CVantrelProjectDoc(CGTApplicationData& data, CGTDocumentOperations* operations)
    : m_data(data), m_operations(operations)
{
}

CVantrelProjectDoc::~CVantrelProjectDoc()
{
    // The windows borrow the workspace's views: they go first.
    CloseFrames();
    m_projectCommands.clear();
    m_filterCommands.clear();
    if (CGTDocument* model = GetModelDocument(); model && m_operations)
        m_operations->ReleaseDocument(*model);
}

std::unique_ptr<CQNDocument> CVantrelProjectDoc::CreateDocument()
{
    auto controller = std::make_unique<CGTDocumentController>();
    CGTDocumentController& observed = *controller;
    auto model = std::make_unique<CGTDocument>(std::move(controller), m_data);
    observed.SetDocument(model.get());
    model->SetViews(&m_views);
    model->SetOperations(m_operations);
    model->CreateContent();
    if (CQNKernel* kernel = model->GetKernel())
        kernel->GetSecondEventManager()->AddListener(&m_commandStates);
    return model;
}

int CVantrelProjectDoc::CommandStateFollower::OnAfterDispatch()
{
    if (CVantrelProjectApp* app = GetVantrelProjectApp())
        app->GetCommands().ScheduleUpdate();
    return 0;
}

CGTDocument* CVantrelProjectDoc::GetModelDocument() const
{
    return dynamic_cast<CGTDocument*>(GetFrameworkDocument());
}

CGTProjectManager* CVantrelProjectDoc::GetProjectManager() const
{
    CGTDocument* model = GetModelDocument();
    CQNKernel* kernel = model ? model->GetKernel() : nullptr;
    auto* objects = kernel ? kernel->GetObjectManager() : nullptr;
    return objects ? dynamic_cast<CGTProjectManager*>(objects->GetManagerObject(kGTClassProjectManager)) : nullptr;
}

bool CVantrelProjectDoc::IsBusy() const
{
    const CGTDocument* model = GetModelDocument();
    return !model || !model->IsEditable();
}

bool CVantrelProjectDoc::OnNewDocument()
{
    if (!CWQNDocument::OnNewDocument())
        return false;
    CGTDocument* model = GetModelDocument();
    if (!model)
        return false;
    // The first project is part of the new workspace, not an undoable step.
    CGTProject* project = model->CreateFirstProject();
    if (CQNStateUndoManager* undo = model->GetStateUndoManager())
        undo->ClearAll();
    if (m_data.GetStartView())
        ShowView(GTViewProjects);
    else
        ShowView(GTViewTasks, project ? project->GetID() : 0);
    SetModifiedFlag(false);
    model->SetModified(false);
    return true;
}

bool CVantrelProjectDoc::OnOpenDocument(const std::u16string& path)
{
    if (path.empty())
        return false;
    const QString shown = QDir::toNativeSeparators(FromU16(path));
    const QFileInfo info(FromU16(path));
    // What cannot even be read is refused before a workspace is made for it.
    if (!info.exists()) {
        Say(QStringLiteral("The file \"%1\" does not exist.").arg(shown));
        return false;
    }
    if (!info.isFile()) {
        Say(QStringLiteral("The file \"%1\" could not be opened: it is not a file.").arg(shown));
        return false;
    }
    if (QFile readable(info.filePath()); !readable.open(QIODevice::ReadOnly)) {
        Say(QStringLiteral("The file \"%1\" could not be opened: %2.").arg(shown, readable.errorString()));
        return false;
    }
    if (!CWQNDocument::OnOpenDocument(path) || !GetModelDocument())
        return false;
    // The file name's suffix, so that a "." in a folder name is never taken for one.
    const std::u16string extension = GetLowerExtension(ToU16(info.fileName()));
    const bool native = extension == u"vnp" || extension == u"gtr";
    if (native && !LockFile(path))
        return false;
    // Both stay until the window shows the workspace.
    WaitCursor wait;
    CGTLoadProgress progress(*GetModelDocument(), StatusBarOf(MainWindow()), info.fileName());
    if (!OpenFile(path, extension))
        return false;
    m_title = info.fileName();
    m_disk = DiskStateOf(path);
    // The rename of a save would replace a write-protected file without asking.
    if (native && IsWriteProtected(path))
        m_readOnly = true;
    SetReadOnly(m_readOnly);

    ShowFirstView();
    // A workspace read from a foreign or older format counts as changed.
    SetModifiedFlag(m_saveAsFlag);
    if (CQNStateUndoManager* undo = GetModelDocument()->GetStateUndoManager())
        undo->ClearAll();
    return true;
}

void CVantrelProjectDoc::ShowFirstView()
{
    CGTProjectManager* projects = GetProjectManager();
    IteratorT<IGTProject> first = projects ? projects->GetProjects() : IteratorT<IGTProject>();
    if (!first.IsEnd())
        ShowView(GTViewTasks, first.GetCurrent()->GetID());
    else
        ShowView(GTViewProjects);
}

bool CVantrelProjectDoc::OnOpenRecoveryCopy(const GTRecoveryEntry& entry)
{
    const std::u16string copy = ToU16(entry.copy);
    if (!CWQNDocument::OnOpenDocument(copy) || !GetModelDocument())
        return false;
    const std::u16string workspace = ToU16(entry.workspace);
    const bool native = !workspace.empty() && GetLowerExtension(ToU16(QFileInfo(entry.workspace).fileName())) == u"vnp";
    // The workspace file is the one Save writes: it is locked as when it is opened.
    if (native && !LockFile(workspace))
        return false;
    {
        WaitCursor wait;
        CGTLoadProgress progress(*GetModelDocument(), StatusBarOf(MainWindow()), QFileInfo(entry.copy).fileName());
        const qn::Result<void> loaded = GetModelDocument()->OpenNative(copy);
        m_lastResult = loaded.ok();
        if (!loaded.ok()) {
            Say(QStringLiteral("The recovery copy \"%1\" could not be opened.\n")
                    .arg(QDir::toNativeSeparators(entry.copy)) +
                QString::fromStdString(loaded.error().message));
            return false;
        }
    }
    m_origin = OriginNative;
    SetPathName(workspace);
    if (workspace.empty()) {
        m_title = entry.title;
    } else {
        m_title = QFileInfo(entry.workspace).fileName();
        m_disk = DiskStateOf(workspace);
        // A workspace read from another format is saved under a native name first.
        SetSaveAsFlag(!native);
        if (native && IsWriteProtected(workspace))
            m_readOnly = true;
    }
    SetReadOnly(m_readOnly);
    m_recovery.Adopt(entry);
    ShowFirstView();
    SetModifiedFlag(true);
    GetModelDocument()->SetModified(true);
    if (CQNStateUndoManager* undo = GetModelDocument()->GetStateUndoManager())
        undo->ClearAll();
    return true;
}

bool CVantrelProjectDoc::OpenFile(const std::u16string& path, const std::u16string& extension)
{
    CGTDocument& model = *GetModelDocument();
    const QString shown = QDir::toNativeSeparators(FromU16(path));
    const QString failed = QStringLiteral("The workspace \"%1\" could not be opened.").arg(shown);
    if (extension == u"vnp" || extension == u"gtr") {
        const qn::Result<void> loaded = model.OpenNative(path);
        m_lastResult = loaded.ok();
        if (!loaded.ok()) {
            // A damaged file is refused whole: nothing of it opens.
            Say(failed + u'\n' + QString::fromStdString(loaded.error().message));
            return false;
        }
        m_origin = OriginNative;
        SetSaveAsFlag(extension == u"gtr");
        return true;
    }
    if (extension == u"txt") {
        const GTImportResult imported = model.ImportOutline(path, 0);
        if (!imported) {
            Say(failed + u'\n' + QString::fromStdString(imported.error().message));
            return false;
        }
        m_origin = OriginOutline;
        SetSaveAsFlag(true);
        return true;
    }
    if (extension == u"xml") {
        const GTImportResult imported = model.ImportMSProjectXML(path);
        if (!imported) {
            Say(failed + u'\n' + QString::fromStdString(imported.error().message));
            return false;
        }
        if (!imported->empty())
            Tell(QString::fromStdString(*imported));
        m_origin = OriginXml;
        SetSaveAsFlag(true);
        return true;
    }
    if (extension == u"rtf") {
        // Nothing is read from it: an empty workspace that must be saved under a new name.
        m_origin = OriginRtf;
        SetSaveAsFlag(true);
        return true;
    }
    Say(QStringLiteral("\"%1\" is not a workspace file that can be opened.").arg(shown));
    return false;
}

bool CVantrelProjectDoc::LockFile(const std::u16string& path)
{
    const QString lockPath = GTLockPathOf(FromU16(path));
    std::unique_ptr<QLockFile> lock = TakeLock(lockPath);
    if (lock->isLocked()) {
        m_lock = std::move(lock);
        return true;
    }
    if (lock->error() != QLockFile::LockFailedError) {
        // A folder we may not write: no lock, and no save there either.
        m_readOnly = true;
        return true;
    }
    const QString name = QFileInfo(FromU16(path)).fileName();
    if (!Ask("LockedPrompt", QStringLiteral("\"%1\" is open in another program (%2).\nOpen it read only?")
                                 .arg(name, GTDescribeLockHolder(lockPath))))
        return false;
    m_readOnly = true;
    return true;
}

void CVantrelProjectDoc::SetReadOnly(bool readOnly)
{
    static const QString kMark = QStringLiteral(" (Read Only)");
    m_readOnly = readOnly;
    if (m_title.endsWith(kMark))
        m_title.chop(kMark.size());
    if (readOnly)
        m_title += kMark;
}

CVantrelProjectDoc::DiskState CVantrelProjectDoc::DiskStateOf(const std::u16string& path)
{
    struct stat info {};
    DiskState state;
    if (::stat(qn::Utf16ToUtf8(path).c_str(), &info) != 0)
        return state;
    state.known = true;
    state.device = info.st_dev;
    state.inode = info.st_ino;
    state.size = info.st_size;
    state.modifiedNs = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    return state;
}

bool CVantrelProjectDoc::MayOverwrite(const std::u16string& target)
{
    const QString name = QFileInfo(FromU16(target)).fileName();
    if (target == GetPathName() && m_disk.known) {
        if (!(DiskStateOf(target) == m_disk) &&
            !Ask("ChangedOnDiskPrompt",
                 QStringLiteral("\"%1\" was changed on disk since it was opened or saved here.\n"
                                "Replace it with this workspace and lose those changes?")
                     .arg(name)))
            return false;
    }
    if (BreaksHardLinks(target) &&
        !Ask("HardLinkPrompt", QStringLiteral("\"%1\" has other names (hard links). After saving, they keep the "
                                              "old content and only this name holds the new one.\nSave anyway?")
                                   .arg(name)))
        return false;
    return true;
}

bool CVantrelProjectDoc::SaveModified()
{
    if (!IsModified())
        return true;
    QMessageBox box(MainWindow());
    box.setObjectName("SavePrompt");
    box.setWindowTitle(FromU16(GTText::ApplicationName.Text()));
    box.setIcon(QMessageBox::Warning);
    box.setText(QStringLiteral("Save changes to %1?").arg(m_title));
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Yes);
    switch (RunDialog(box)) {
    case QMessageBox::No: return true;
    case QMessageBox::Yes:
        OnFileSave();
        // A cancelled Save As or a save to a foreign format leaves the workspace unsaved:
        // closing then would lose the edits.
        return !IsModified() && m_lastResult;
    default: return false;
    }
}

void CVantrelProjectDoc::OnFileSave()
{
    if (!IsModified())
        return;
    if (GetPathName().empty() || m_saveAsFlag || m_readOnly)
        OnFileSaveAs();
    else
        SaveToPath({});
}

void CVantrelProjectDoc::OnFileSaveAs()
{
    const qsizetype dot = m_title.lastIndexOf(u'.');
    const QString proposed = dot < 0 ? m_title : m_title.left(dot);
    const QString filter = QStringList{kFilterNative, kGTFilterOutline, kGTFilterXml}.join(QStringLiteral(";;"));
    QString chosen = AskSavePath(proposed, filter, QStringLiteral("vnp"));
    if (chosen.isEmpty())
        return;
    const std::u16string extension = GetLowerExtension(ToU16(QFileInfo(chosen).fileName()));
    if (extension == u"txt") {
        m_origin = OriginOutline;
    } else if (extension == u"xml") {
        m_origin = OriginXml;
    } else {
        m_origin = OriginNative;
        // "x.gtr" becomes "x.gtr.vnp": the native format is never written under another name.
        if (extension != u"vnp")
            chosen += QStringLiteral(".vnp");
    }
    SaveToPath(ToU16(chosen));
}

QString CVantrelProjectDoc::AskSavePath(const QString& proposed, const QString& filter, const QString& suffix) const
{
    QFileDialog dialog(MainWindow());
    dialog.setObjectName("SaveFileDialog");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(suffix);
    if (!GetPathName().empty())
        dialog.setDirectory(QFileInfo(FromU16(GetPathName())).absolutePath());
    dialog.selectFile(proposed);
    if (RunDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

void CVantrelProjectDoc::SaveToPath(const std::u16string& path)
{
    CGTDocument* model = GetModelDocument();
    if (!model)
        return;
    const std::u16string target = path.empty() ? GetPathName() : path;
    switch (m_origin) {
    case OriginOutline:
    case OriginXml:
        // An export: the workspace keeps its path and stays modified.
        Export(m_origin, target);
        m_origin = OriginNative;
        return;
    case OriginRtf: return;
    default: break;
    }
    m_lastResult = false;
    if (!MayOverwrite(target))
        return;
    // A workspace held by another program of the user is not written over from here.
    const bool lockHeld = m_lock && target == GetPathName();
    auto lock = lockHeld ? nullptr : TakeLock(GTLockPathOf(FromU16(target)));
    if (lock) {
        if (!lock->isLocked() && lock->error() == QLockFile::LockFailedError) {
            Say(QStringLiteral("The file \"%1\" could not be saved: it is open in another program.")
                    .arg(QDir::toNativeSeparators(FromU16(target))));
            return;
        }
    }
    qn::Result<void> saved;
    {
        WaitCursor wait;
        m_storing = true;
        saved = model->SaveNative(target);
        m_storing = false;
    }
    m_lastResult = saved.ok();
    if (!saved.ok()) {
        SayFailure(saved.error());
        return;
    }
    if (lock && lock->isLocked())
        m_lock = std::move(lock);
    m_recovery.Discard();
    SetReadOnly(false);
    SetPath(target);
    m_disk = DiskStateOf(target);
    SetModifiedFlag(false);
}

void CVantrelProjectDoc::SetPath(const std::u16string& path)
{
    SetPathName(path);
    m_title = QFileInfo(FromU16(path)).fileName();
    SetReadOnly(m_readOnly);
    CVantrelProjectApp* app = GetVantrelProjectApp();
    if (app)
        app->AddRecentFile(FromU16(path));
    // Every window of the workspace shows the new name at once, not when next activated.
    if (QMdiArea* area = app && app->GetMainFrame() ? app->GetMainFrame()->GetMdiArea() : nullptr)
        for (QMdiSubWindow* window : area->subWindowList())
            if (auto* frame = dynamic_cast<IGTChildFrame*>(window); frame && frame->GetDocument() == this)
                frame->UpdateTitle();
}

bool CVantrelProjectDoc::Export(int origin, const std::u16string& target)
{
    CGTDocument* model = GetModelDocument();
    if (!model)
        return false;
    const qn::Result<void> written =
        origin == OriginOutline ? model->ExportOutline(target) : model->ExportMSProjectXML(target);
    if (!written.ok())
        SayFailure(written.error());
    return written.ok();
}

bool CVantrelProjectDoc::IsNativeWorkspaceFile() const
{
    const std::u16string& path = GetPathName();
    return !path.empty() && m_origin == OriginNative && !m_saveAsFlag &&
           GetLowerExtension(ToU16(QFileInfo(FromU16(path)).fileName())) == u"vnp";
}

void CVantrelProjectDoc::AutoSave(bool copy)
{
    CGTDocument* model = GetModelDocument();
    // A workspace unchanged since its last save has nothing to write.
    if (!model || !IsModified() || m_storing)
        return;
    // Only a native workspace file is written over: an imported ".xml" or ".txt", or an older
    // ".gtr", must never be overwritten with the native format.
    if (!copy && IsNativeWorkspaceFile() && !m_readOnly) {
        SaveToPath({});
        return;
    }
    // The copy is a safety net: the workspace's own file, path, recent list and modified flag
    // stay as they are.
    const qn::Result<void> kept = [this] {
        WaitCursor wait;
        return KeepRecoveryCopy();
    }();
    if (!kept.ok())
        SayFailure(kept.error());
}

qn::Result<void> CVantrelProjectDoc::KeepRecoveryCopy()
{
    CGTDocument* model = GetModelDocument();
    // Only edits: a workspace read from another format counts as changed without any.
    if (!model || !model->IsModified() || m_storing)
        return {};
    const QString path = FromU16(GetPathName());
    // Beside the workspace file where its own saves would go; anywhere else (a new workspace,
    // another format, a folder or file read only here) in the recovery folder.
    const bool beside = IsNativeWorkspaceFile() && !m_readOnly &&
                        QNIsWritableFolder(QFileInfo(path).absoluteDir().filesystemAbsolutePath());
    m_storing = true;
    const qn::Result<void> kept = m_recovery.Write(path, beside, m_title, [model](CQNArch& archive) {
        return model->SerializeDocument(archive);
    });
    m_storing = false;
    // Storing marks the workspace saved; the copy is no save of it.
    model->SetModified(true);
    return kept;
}

void CVantrelProjectDoc::OnExportOutline()
{
    RunExportCommand(OriginOutline);
}

void CVantrelProjectDoc::OnExportMSProjectXML()
{
    RunExportCommand(OriginXml);
}

void CVantrelProjectDoc::RunExportCommand(int origin)
{
    if (IsBusy())
        return;
    // The title up to its first ".", unless that is its first character.
    const qsizetype dot = m_title.indexOf(u'.');
    const QString proposed = dot <= 0 ? m_title : m_title.left(dot);
    const bool outline = origin == OriginOutline;
    const QString chosen = AskSavePath(proposed, QString::fromLatin1(outline ? kGTFilterOutline : kGTFilterXml),
                                       outline ? QStringLiteral("txt") : QStringLiteral("xml"));
    if (!chosen.isEmpty())
        Export(origin, ToU16(chosen));
}

void CVantrelProjectDoc::OnImportMSProjectXMLToWorkspace()
{
    CGTDocument* model = GetModelDocument();
    if (!model || IsBusy())
        return;
    QFileDialog dialog(MainWindow());
    dialog.setObjectName("ImportFileDialog");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilter(QString::fromLatin1(kGTFilterXml));
    if (RunDialog(dialog) != QDialog::Accepted)
        return;
    for (const QString& path : dialog.selectedFiles()) {
        const GTImportResult imported = [&] {
            WaitCursor wait;
            CGTLoadProgress progress(*model, StatusBarOf(MainWindow()), QFileInfo(path).fileName());
            return model->ImportMSProjectXMLToWorkspace(ToU16(path));
        }();
        const QString shown = QDir::toNativeSeparators(path);
        if (!imported)
            Say(QStringLiteral("The file \"%1\" could not be imported.\n").arg(shown) +
                QString::fromStdString(imported.error().message));
        else if (!imported->empty())
            Tell(QStringLiteral("\"%1\": ").arg(shown) + QString::fromStdString(*imported));
    }
}
