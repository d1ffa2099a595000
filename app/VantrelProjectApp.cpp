/*
 * Carries the program from its command line to its exit. InitInstance first tries the commands
 * that need no window, among them handing a file to a running instance, then builds the data, the
 * commands, the main frame and the shell server before it opens or prints a file or shows the
 * start-up screen. Files from the open dialog, drops, the recent list and shell commands meet in
 * OpenDocument, which works through a replaceable hook. The application owns the documents in
 * m_documents, while m_activeDocument merely points into that list. ExitInstance takes everything
 * down in an order that respects these dependencies.
 */
#include "app/VantrelProjectApp.h"

#include "app/GTCommandRegistry.h"
#include "app/GTDdeServer.h"
#include "app/GTDlgSplash.h"
#include "app/GTFileFilters.h"
#include "app/GTSessionEnd.h"
#include "app/GTShellRegistration.h"
#include "app/StartupScreenDlg.h"
#include "app/VantrelProjectDoc.h"
#include "app/VantrelProjectView.h"
#include "app/WGTPopupMenuController.h"
#include "appdata/GTApplicationData.h"
#include "appdata/GTCommandIds.h"
#include "appdata/GTDialogControllers.h"
#include "appdata/GTTexts.h"
#include "framework/QNAppProperty.h"
#include "framework/QNApplication.h"
#include "framework/QNMessageBox.h"
#include "framework/QNPreferencesArch.h"
#include "platform/QNQtText.h"
#include "platform/WQNClipboardController.h"
#include "platform/WQNDesktopOpener.h"
#include "platform/WQNDialogRunner.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// Set by the constructor and cleared by the destructor, so GetVantrelProjectApp gives null outside
// the application object's lifetime.
CVantrelProjectApp* g_application = nullptr;

// Message-box style bits of the framework (framework/QNMessageBox.h).
constexpr std::uint32_t kInformation = 0x100;
constexpr std::uint32_t kError = 0x400;

constexpr std::u16string_view kRecentSection = u"Recent File List";

// File-dialog filters of the string resources.
const char* const kFilterNative = "Vantrel Project (*.vnp *.gtr)";
const char* const kFilterAll = "All supported formats (*.vnp *.gtr *.txt *.xml)";

void Say(const QString& text, std::uint32_t style = kInformation)
{
    ShowMessageBox(ToU16(text), GTText::ApplicationName.Text(), style);
}

// Before any window exists a box has nothing to stand over: the text goes to the console.
void SayOnConsole(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

} // namespace

CVantrelProjectApp* GetVantrelProjectApp()
{
    return g_application;
}

QString GetApplicationFolder()
{
    // Worked out once, on the first call, so the QCoreApplication must exist by then. The trailing
    // slash lets callers append a relative name directly.
    static const QString folder = QCoreApplication::applicationDirPath() + u'/';
    return folder;
}

CVantrelProjectApp::CVantrelProjectApp(QStringList arguments, QObject* parent)
    : QObject(parent), m_arguments(std::move(arguments)), m_splashMs(CGTDlgSplash::kCloseAfterMs),
      m_commands(std::make_unique<CGTCommandRegistry>())
{
    g_application = this;
    // Counted from construction, so that InitInstance can take the time already spent off the
    // splash's showing time.
    m_sinceStart.start();
}

CVantrelProjectApp::~CVantrelProjectApp()
{
    // Does nothing more if ExitInstance has run before, because m_started is then false.
    ExitInstance();
    if (g_application == this)
        g_application = nullptr;
}

// Returns false when the program is to end instead of running on. The order matters: the frame
// takes the data and the commands by reference, and the server's requests need the frame.
bool CVantrelProjectApp::InitInstance()
{
    m_command = ParseCommandLine(m_arguments);
    if (RunCommandThatEnds())
        return false;

    // From here on ExitInstance has something to undo. A command that ended above leaves the flag
    // false, and so starts neither the framework nor the application data and has nothing to tear
    // down.
    m_started = true;
    m_sessionEnd = std::make_unique<CGTSessionEnd>([this] { EndSession(); }, [this] { KeepWork(); });
    GetQNApplication()->Start();
    InstallClipboardController();
    SetAppPropertyKey(1, u"Vantrel Project 3");
    m_data = std::make_unique<CGTApplicationData>(true);
    SetApplicationData(m_data.get());
    m_data->SetAutosaveTimerHook([this](int minutes) {
        // The hook is installed before the frame exists and may outlive it, hence the check. The
        // pointer turns null by itself when the window is deleted.
        if (m_mainFrame)
            m_mainFrame->StartAutosaveTimer(minutes);
    });
    if (m_hooks.makeOperations)
        m_operations = m_hooks.makeOperations(*m_data);
    // Only hooks left empty get a default, so those set beforehand stay in force. The rest of the
    // class then calls the hooks without caring which kind it has.
    if (!m_hooks.newDocument)
        m_hooks.newDocument = [this] { NewDocument(); };
    if (!m_hooks.openDocument)
        m_hooks.openDocument = [this](const QString& path) { return OpenDocumentFile(path) != nullptr; };
    if (!m_hooks.closeAllDocuments)
        m_hooks.closeAllDocuments = [this] { return CloseAllDocuments(); };
    if (!m_hooks.autosave) {
        m_hooks.autosave = [this](bool all, bool copy) {
            const std::vector<CVantrelProjectDoc*> documents =
                all ? GetDocuments() : std::vector<CVantrelProjectDoc*>{GetActiveDocument()};
            // Without a current document the list holds a single null, which the loop passes over.
            for (CVantrelProjectDoc* document : documents)
                if (document)
                    document->AutoSave(copy);
        };
    }
    LoadRecentFiles();
    RegisterCommands();
    m_commands->WatchShortcuts();
    InstallPopupMenuController(*m_commands);

    m_mainFrame = new CMainFrame(*m_data, *m_commands);
    // Closing the window deletes it, which makes m_mainFrame null; code that runs after events
    // have been processed has to check it again.
    m_mainFrame->setAttribute(Qt::WA_DeleteOnClose);
    // Must come before Create, whose panes show controllers taken from the dialog factory.
    RegisterDialogControllers();
    if (!m_mainFrame->Create(m_hooks.makePane))
        return false;
    m_mainFrame->setWindowTitle(FromU16(GTText::ApplicationName.Text()));
    m_mainFrame->SetCloseDocuments(m_hooks.closeAllDocuments);
    m_mainFrame->SetAutosaveHandler([this] { AutosaveDocuments(); });
    m_mainFrame->SetDropHandler([this](const QString& path) { OpenDocument(path); });
    // The splash's pump below already takes the user's keys and clicks.
    if (m_hooks.connectDialogs)
        m_hooks.connectDialogs(*m_commands, m_data->GetDialogFactory(), m_operations);

    // Requests are accepted only once the frame stands, since ExecuteShellCommand refuses them
    // without one.
    m_dde = std::make_unique<CGTDdeServer>([this](const QString& text) { return ExecuteShellCommand(text); });
    m_dde->Listen();

    // The splash shows for its time from start, not that time on top of the start-up's.
    const int splashLeft = std::max(0, m_splashMs - static_cast<int>(m_sinceStart.elapsed()));
    // If m_splashMs were 3000 and start-up had taken 1200 ms, 1800 would be left; after 5000 ms
    // the remainder is held at 0 instead of going negative.
    CGTDlgSplash::Show(m_mainFrame, m_command.showSplash, true, splashLeft);
    m_mainFrame->ShowInitialWindow();
    // Only the start-up screen waits for the splash; a file named on the command line opens at
    // once, and the splash closes on its own timer.
    if (m_command.kind == GTShellCommand::New)
        PumpMessages();
    else
        QCoreApplication::processEvents();
    // The events handled just above may have closed the window or ended the session, so nothing
    // below may assume that the frame is still there.
    if (!m_mainFrame || m_ending)
        return false;
    // What an ended program left is offered first; a print from the shell asks nothing.
    const bool asks = m_command.kind == GTShellCommand::New || m_command.kind == GTShellCommand::Open ||
                      m_command.kind == GTShellCommand::Dde;
    // A recovered workspace takes the place of the start-up screen, but a file named on the
    // command line is still opened after it.
    const bool recovered = asks && OfferRecoveryCopies();
    bool keepRunning = true;
    if (m_command.kind != GTShellCommand::New) {
        keepRunning = ProcessShellCommand(m_command);
        // ProcessShellCommand returns false both after a print and after a failed open. The print
        // flag tells them apart: a finished print exits with 0, a failed print or open with 1.
        if (!keepRunning)
            m_exitCode = m_printedFromShell ? 0 : 1;
    } else if (!recovered && !m_ending) {
        ShowStartupScreen();
    }
    // Ended from outside while a dialog of the start-up ran.
    return keepRunning && !m_ending;
}

// Handles the commands that can finish without a window and sets their exit code. True tells
// InitInstance to stop; false lets the normal start-up go on, for instance when no running program
// answered an open or print request.
bool CVantrelProjectApp::RunCommandThatEnds()
{
    switch (m_command.kind) {
    case GTShellCommand::Embedding:
        SayOnConsole(QStringLiteral("Vantrel Project cannot run embedded in another program on this system."));
        m_exitCode = 1;
        return true;
    case GTShellCommand::Register:
        m_exitCode = RegisterShellFileTypes(ShellDataHome(), QCoreApplication::applicationFilePath()) ? 0 : 1;
        return true;
    case GTShellCommand::Unregister: {
        const bool removed = UnregisterShellFileTypes(ShellDataHome());
        SayOnConsole(removed ? QStringLiteral("System registry entries have been removed and the INI file (if any) was deleted.")
                             : QStringLiteral("Not all of the system registry entries (or INI file) were removed."));
        m_exitCode = removed ? 0 : 1;
        return true;
    }
    case GTShellCommand::Open:
    case GTShellCommand::Print:
    case GTShellCommand::PrintTo: {
        // A running program takes the file; this one ends with its answer.
        QString text = MakeOpenCommandText(m_command.file);
        if (m_command.kind == GTShellCommand::Print)
            text = QStringLiteral("[print(\"%1\")]").arg(m_command.file);
        else if (m_command.kind == GTShellCommand::PrintTo)
            text = QStringLiteral("[printto(\"%1\",\"%2\",\"%3\",\"%4\")]")
                       .arg(m_command.file, m_command.printer, m_command.driver, m_command.port);
        const int answer = CGTDdeServer::Send(text);
        // A negative answer falls through, and this program does the work itself. An answer of 1
        // means the file was taken and gives exit code 0; any other answer of 0 or more is a
        // refusal and gives 1.
        if (answer >= 0) {
            m_exitCode = answer == 1 ? 0 : 1;
            if (answer != 1)
                SayOnConsole(QStringLiteral("The running Vantrel Project did not take \"%1\": the file is not a "
                                            "workspace it can open, or its window says why.")
                                 .arg(m_command.file));
            return true;
        }
        break;
    }
    default: break;
    }
    return false;
}

// Takes the program down once; a second call only returns the exit code again. The session-end
// handler and the server go first, so their callbacks can no longer reach objects that are being
// destroyed.
int CVantrelProjectApp::ExitInstance()
{
    if (!m_started)
        return m_exitCode;
    m_started = false;
    m_sessionEnd.reset();
    m_dde.reset();
    ResetPopupMenuController();
    SetPopupMenuControllerMaker(nullptr);
    // The frame goes before the documents, which its child windows refer to. If the window has
    // already deleted itself the pointer is null and the delete has no effect.
    delete m_mainFrame.data();
    // The documents go before the application data they read.
    m_activeDocument = nullptr;
    m_documents.clear();
    // Saved while the framework is still running; Finish comes last.
    SaveRecentFiles();
    SetApplicationData(nullptr);
    m_data.reset(); // writes the preferences
    GetQNApplication()->Finish();
    return m_exitCode;
}

// The document of the current workspace window wins. The remembered one serves when no such window
// is current or its frame has no document.
CVantrelProjectDoc* CVantrelProjectApp::GetActiveDocument() const
{
    if (IGTChildFrame* frame = m_mainFrame ? m_mainFrame->GetActiveChildFrame() : nullptr)
        if (frame->GetDocument())
            return frame->GetDocument();
    return m_activeDocument;
}

// Returns a snapshot of plain pointers. The list stays unchanged while documents are opened or
// closed, but an entry dangles once its document is closed.
std::vector<CVantrelProjectDoc*> CVantrelProjectApp::GetDocuments() const
{
    std::vector<CVantrelProjectDoc*> documents;
    for (const auto& document : m_documents)
        documents.push_back(document.get());
    return documents;
}

CVantrelProjectDoc* CVantrelProjectApp::NewDocument()
{
    if (!m_data)
        return nullptr;
    auto document = std::make_unique<CVantrelProjectDoc>(*m_data, m_operations);
    // The count goes up before OnNewDocument can fail, so a number is never used twice in a run:
    // the first title is VantrelProject1, and after a failed second attempt the next is
    // VantrelProject3.
    document->SetTitle(QStringLiteral("VantrelProject%1").arg(++m_untitledCount));
    if (!document->OnNewDocument())
        return nullptr;
    m_documents.push_back(std::move(document));
    // Read back from the list, because the move has left the local pointer empty.
    m_activeDocument = m_documents.back().get();
    m_commands->UpdateAll();
    return m_activeDocument;
}

CVantrelProjectDoc* CVantrelProjectApp::OpenDocumentFile(const QString& path)
{
    if (!m_data)
        return nullptr;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    for (const auto& open : m_documents) {
        // Compares files rather than strings, so a file that is already open becomes the active
        // document instead of being loaded a second time.
        if (QFileInfo(FromU16(open->GetPathName())) == QFileInfo(absolute)) {
            m_activeDocument = open.get();
            return m_activeDocument;
        }
    }
    auto document = std::make_unique<CVantrelProjectDoc>(*m_data, m_operations);
    // A failed open has shown why; the half-made workspace goes with the document.
    if (!document->OnOpenDocument(ToU16(absolute)))
        return nullptr;
    m_documents.push_back(std::move(document));
    m_activeDocument = m_documents.back().get();
    m_commands->UpdateAll();
    return m_activeDocument;
}

// Returns false and changes nothing in the list when the document is null or SaveModified refuses.
// On success the document is destroyed, so the caller's pointer must not be used afterwards.
bool CVantrelProjectApp::CloseDocument(CVantrelProjectDoc* document)
{
    if (!document || !document->SaveModified())
        return false;
    document->DropRecoveryCopy();
    // Cleared before the erase destroys the document. The last one left in the list then takes
    // over, or none if the list is empty.
    if (m_activeDocument == document)
        m_activeDocument = nullptr;
    std::erase_if(m_documents, [document](const auto& open) { return open.get() == document; });
    if (!m_activeDocument && !m_documents.empty())
        m_activeDocument = m_documents.back().get();
    m_commands->UpdateAll();
    return true;
}

bool CVantrelProjectApp::CloseAllDocuments()
{
    // Asks about all the documents before touching any of them. If the third prompt is cancelled,
    // the first two documents are still open and still have their recovery copies.
    for (const auto& document : m_documents)
        if (!document->SaveModified())
            return false;
    for (const auto& document : m_documents)
        document->DropRecoveryCopy();
    m_activeDocument = nullptr;
    m_documents.clear();
    m_commands->UpdateAll();
    return true;
}

void CVantrelProjectApp::RegisterDialogControllers()
{
    if (!m_hooks.makeController)
        return;
    CNBDialogFactory& factory = m_data->GetDialogFactory();
    // Ids for which the hook makes no controller are left unregistered; the factory receives
    // ownership of the others.
    for (int id = 0; id < kGTDialogIdCount; ++id)
        if (std::unique_ptr<CNBDialogController> controller = m_hooks.makeController(id))
            factory.Register(id, std::move(controller));
}

// WaitForMoreEvents sleeps until something happens instead of spinning. The m_ending test lets a
// session end break the wait while the splash is still up.
void CVantrelProjectApp::PumpMessages()
{
    // Start-up goes on only when the splash has closed.
    while (CGTDlgSplash::Current() && !m_ending)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

bool CVantrelProjectApp::ShowStartupScreen()
{
    if (!m_data->GetShowStartupDialog())
        return true;
    const QString last = m_recentFiles.value(0);
    // An empty recent list yields an empty string here, which disables the button, as does a file
    // that is unreadable or of an unsupported type.
    const bool lastAvailable = !last.isEmpty() && QFileInfo(last).isReadable() && IsSupportedDocumentPath(last);
    CStartupScreenDlg dialog(lastAvailable, m_mainFrame);
    RunDialog(dialog);
    switch (dialog.GetChoice()) {
    case CStartupScreenDlg::kNew:
        if (m_hooks.newDocument)
            m_hooks.newDocument();
        break;
    case CStartupScreenDlg::kOpen: OnFileOpen(); break;
    case CStartupScreenDlg::kLastDocument: OpenDocument(last); break;
    default: break;
    }
    // Written now: a crash before exit must not bring the screen back against the user's choice.
    m_data->SetShowStartupDialog(dialog.GetShowNextTime());
    m_data->SaveShowStartupDialog();
    return true;
}

// The result says whether the program keeps running, not whether the command succeeded: a print
// returns false even when it worked, and leaves its outcome in m_printedFromShell.
bool CVantrelProjectApp::ProcessShellCommand(const GTShellCommand& command)
{
    switch (command.kind) {
    case GTShellCommand::New:
        if (m_hooks.newDocument)
            m_hooks.newDocument();
        return !m_mainFrame.isNull();
    case GTShellCommand::Open:
        if (!QFileInfo::exists(command.file)) {
            Say(QStringLiteral("The file \"%1\" does not exist.").arg(command.file), kError);
            return false;
        }
        if (!IsSupportedDocumentPath(command.file)) {
            Say(QStringLiteral("\"%1\" is not a workspace file that can be opened.").arg(command.file), kError);
            return false;
        }
        return OpenDocument(command.file);
    case GTShellCommand::Print:
    case GTShellCommand::PrintTo:
        // The file is printed and the program ends; the exit code says whether it printed.
        m_printedFromShell = PrintDocumentFile(command.file, command.kind == GTShellCommand::PrintTo ? command.printer
                                                                                                    : QString());
        return false;
    case GTShellCommand::Dde: return true;
    default: return false;
    }
}

// Runs a command text that reached the server of this running program. True means the command was
// taken, which for a file queued behind a modal dialog does not yet mean that it opened.
bool CVantrelProjectApp::ExecuteShellCommand(const QString& text)
{
    if (!m_mainFrame)
        return false;
    const GTShellCommand command = ParseShellCommandText(text);
    // A window busy with a modal dialog (the start-up screen, a question) opens the file as
    // soon as the dialog has closed; it takes no other command then, and says so to the sender.
    if (!m_mainFrame->isEnabled() || QApplication::activeModalWidget()) {
        if (command.kind != GTShellCommand::Open || !IsSupportedDocumentPath(command.file))
            return false;
        m_pendingOpens << command.file;
        // One timer serves the whole queue. Two files sent during the same dialog both wait in
        // m_pendingOpens and open in the order they came.
        if (!m_pendingTimer) {
            m_pendingTimer = new QTimer(this);
            m_pendingTimer->setInterval(200);
            connect(m_pendingTimer, &QTimer::timeout, this, [this] { OpenPendingFiles(); });
        }
        m_pendingTimer->start();
        return true;
    }
    switch (command.kind) {
    case GTShellCommand::Open: return OpenDocument(command.file);
    case GTShellCommand::Print:
    case GTShellCommand::PrintTo:
        return PrintDocumentFile(command.file, command.kind == GTShellCommand::PrintTo ? command.printer : QString());
    default: return false;
    }
}

void CVantrelProjectApp::OpenPendingFiles()
{
    // Still busy: the timer keeps running and tries again 200 ms later.
    if (!m_mainFrame || !m_mainFrame->isEnabled() || QApplication::activeModalWidget())
        return;
    m_pendingTimer->stop();
    // The queue is emptied before the first file opens. Opening may show a dialog, during which
    // new requests can arrive; they go into the fresh list and restart the timer without
    // disturbing this loop.
    const QStringList paths = std::exchange(m_pendingOpens, {});
    for (const QString& path : paths)
        OpenDocument(path);
}

bool CVantrelProjectApp::OpenDocument(const QString& path)
{
    if (!IsSupportedDocumentPath(path) || !m_hooks.openDocument)
        return false;
    // Made absolute so that one file reached through different relative paths gets a single entry
    // in the recent list, which compares plain strings. The entry is added only after the open has
    // succeeded.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (!m_hooks.openDocument(absolute))
        return false;
    AddRecentFile(absolute);
    return true;
}

void CVantrelProjectApp::OpenRecentFile(const QString& path)
{
    // A file gone since it was listed is said so; any entry that does not open leaves the list.
    if (!QFileInfo::exists(path))
        Say(QStringLiteral("The file \"%1\" does not exist. It is taken off the list of recent files.")
                .arg(QDir::toNativeSeparators(path)),
            kError);
    // Checked again so that a missing file, already reported above, goes straight to its removal
    // from the list.
    if (QFileInfo::exists(path) && OpenDocument(path))
        return;
    m_recentFiles.removeAll(path);
    UpdateRecentFileCommands();
}

bool CVantrelProjectApp::PrintDocumentFile(const QString& path, const QString& printerName)
{
    if (!IsSupportedDocumentPath(path) || !m_hooks.openDocument || !m_mainFrame)
        return false;
    // A file opened only to be printed is closed afterwards and not listed as recent; one the
    // user had open stays as it was.
    const std::vector<CVantrelProjectDoc*> before = GetDocuments();
    CVantrelProjectDoc* previous = GetActiveDocument();
    if (!m_hooks.openDocument(QFileInfo(path).absoluteFilePath()))
        return false;
    CVantrelProjectDoc* document = m_activeDocument; // the one just opened, or the one open already
    const bool printed = PrintFirstChart(document, path, printerName);
    if (document && std::find(before.begin(), before.end(), document) == before.end()) {
        // Nothing of the user's is in it: closed without asking.
        std::erase_if(m_documents, [document](const auto& open) { return open.get() == document; });
        // The earlier document becomes active again only if it was in the snapshot; otherwise none
        // is active.
        m_activeDocument = std::find(before.begin(), before.end(), previous) != before.end() ? previous : nullptr;
        m_commands->UpdateAll();
    }
    return printed;
}

// Prints through the first window that shows this document's tasks and has a print view. Without
// such a window it reports the lack and returns false.
bool CVantrelProjectApp::PrintFirstChart(CVantrelProjectDoc* document, const QString& path,
                                         const QString& printerName)
{
    CVantrelProjectView* view = nullptr;
    for (QMdiSubWindow* window : m_mainFrame->GetMdiArea()->subWindowList()) {
        // Windows in the area that do not implement the child-frame interface give null here and
        // are skipped.
        auto* frame = dynamic_cast<IGTChildFrame*>(window);
        if (frame && frame->GetDocument() == document && frame->GetViewKind() == GTViewTasks &&
            frame->GetPrintView()) {
            view = frame->GetPrintView();
            break;
        }
    }
    if (!view) {
        Say(QStringLiteral("\"%1\" has no Gantt chart to print.").arg(path), kError);
        return false;
    }
    // The printer goes with the command, as the command line's record of it.
    SetDirectPrinterName(printerName);
    const bool printed = view->OnPrintCommand(ID_FILE_PRINT_DIRECT);
    // Cleared again so that a later direct print does not inherit this printer.
    SetDirectPrinterName(QString());
    return printed;
}

void CVantrelProjectApp::OnFileOpen()
{
    // Two semicolons separate the filters in the form QFileDialog expects, and the native formats
    // come first, which makes them the initial choice.
    OpenWithFilter(QStringList{QString::fromLatin1(kFilterNative), QString::fromLatin1(kGTFilterOutline),
                               QString::fromLatin1(kGTFilterXml), QString::fromLatin1(kFilterAll)}
                       .join(QStringLiteral(";;")));
}

void CVantrelProjectApp::OpenWithFilter(const QString& filter)
{
    QFileDialog dialog(m_mainFrame);
    dialog.setObjectName("OpenFileDialog");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilter(filter);
    if (RunDialog(dialog) != QDialog::Accepted)
        return;
    // Several files can be selected; one that fails to open does not stop those after it.
    for (const QString& path : dialog.selectedFiles())
        OpenDocument(path);
}

void CVantrelProjectApp::OnPreferences()
{
    auto* settings = m_data->GetDialogFactory().Get<IGTSettingsDlgController>(GTDlgSettings);
    if (!settings)
        return;
    settings->SetData(m_data.get());
    settings->ShowPage(0);
}

void CVantrelProjectApp::AutosaveDocuments()
{
    // In the default hook the first flag chooses between all documents and the active one, and the
    // second is passed on to AutoSave.
    if (m_hooks.autosave)
        m_hooks.autosave(m_data->GetAutosaveAllProjects(), m_data->GetAutosaveRename());
}

QString CVantrelProjectApp::FindHelpFile(const QString& name, const QString& applicationFolder)
{
    // Looks beside the program first, then in the shared folder next to its own. From
    // /opt/app/bin/ the second try is /opt/app/share/vantrel-project/Help/, once cleanPath has
    // resolved the two dots. The folder passed in must end with a slash.
    for (const char* folder : {"Help/", "../share/vantrel-project/Help/"}) {
        const QString path = QDir::cleanPath(applicationFolder + QLatin1String(folder) + name);
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

void CVantrelProjectApp::OpenHelpFile(const QString& name)
{
    const QString path = FindHelpFile(name);
    if (path.isEmpty()) {
        const QString expected = GetApplicationFolder() + QStringLiteral("Help/") + name;
        Say(QStringLiteral("The help file \"%1\" was not found.").arg(QDir::toNativeSeparators(expected)), kError);
        return;
    }
    // The path is captured by value because the failure callback may run after this method has
    // returned.
    OpenUrl(QUrl::fromLocalFile(path), [path] {
        Say(QStringLiteral("No web browser is set up on this system to show the help. Open \"%1\" in a browser.")
                .arg(QDir::toNativeSeparators(path)));
    });
}

void CVantrelProjectApp::OpenWebPage(const std::u16string& address)
{
    const QUrl url(FromU16(address), QUrl::StrictMode);
    // An address that fails strict parsing or uses another scheme, plain http included, is passed
    // over without a message.
    if (url.isValid() && url.scheme() == u"https")
        OpenUrl(url, [address = FromU16(address)] {
            Say(QStringLiteral("No web browser is set up on this system to show \"%1\".").arg(address));
        });
}

void CVantrelProjectApp::OpenUrl(const QUrl& url, std::function<void()> failed)
{
    // Without a hook the callback is handed on to the desktop opener. A hook reports failure
    // through its result, and the callback then runs right here.
    if (!m_hooks.openUrl)
        return QNOpenWithDesktop(url, std::move(failed));
    if (!m_hooks.openUrl(url) && failed)
        failed();
}

void CVantrelProjectApp::AddRecentFile(const QString& path)
{
    // Removing the path first moves a known file to the front instead of listing it twice: opening
    // C with A, B, C in the list gives C, A, B.
    m_recentFiles.removeAll(path);
    m_recentFiles.prepend(path);
    while (m_recentFiles.size() > kRecentFiles)
        m_recentFiles.removeLast();
    UpdateRecentFileCommands();
}

void CVantrelProjectApp::UpdateRecentFileCommands()
{
    for (int i = 0; i < kRecentFiles; ++i) {
        // The recent-file commands have consecutive ids, so the slot is the offset. Slots beyond
        // the list's end are hidden, and a second entry of /work/plan.vnp reads "&2 plan.vnp",
        // with 2 as its access key.
        QAction* action = m_commands->Action(ID_FILE_MRU_FIRST + i);
        if (!action)
            continue;
        const bool used = i < m_recentFiles.size();
        action->setVisible(used);
        if (used)
            action->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(m_recentFiles[i]).fileName()));
    }
}

void CVantrelProjectApp::LoadRecentFiles()
{
    m_recentFiles.clear();
    CQNPreferencesArch arch(true);
    if (!arch.OpenSection(kRecentSection))
        return;
    for (int i = 1; i <= kRecentFiles; ++i) {
        std::u16string path;
        // Missing and empty entries are skipped and the list closes up: with only File1 and File3
        // stored, the latter becomes the second entry.
        if (arch.ReadString(u"File" + ToU16(QString::number(i)), path) && !path.empty())
            m_recentFiles << FromU16(path);
    }
    arch.CloseSection();
}

void CVantrelProjectApp::SaveRecentFiles() const
{
    CQNPreferencesArch arch(false);
    if (!arch.OpenSection(kRecentSection))
        return;
    // Writes all the slots, using an empty string past the end of the list, so that entries from a
    // longer earlier list do not survive.
    for (int i = 1; i <= kRecentFiles; ++i)
        arch.WriteString(u"File" + ToU16(QString::number(i)), ToU16(m_recentFiles.value(i - 1)));
    arch.CloseSection();
}
