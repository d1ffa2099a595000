#pragma once
// The application object: starts everything in a fixed order, owns the application data, the
// command registry and the main window, handles the application's own commands (new, open,
// import, preferences, help, web pages, about), the command line and the shell's command
// channel, and takes everything down at exit.
//
//     CVantrelProjectApp application(QCoreApplication::arguments().mid(1));
//     application.SetHooks(...);           // what the layers above supply
//     if (!application.InitInstance())
//         return application.ExitInstance();
//     QApplication::exec();
//     return application.ExitInstance();

#include "app/GTShellCommand.h"
#include "app/MainFrm.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class CGTApplicationData;
class CGTCommandRegistry;
class CGTDdeServer;
class CGTSessionEnd;
struct GTRecoveryEntry;
class CGTDocumentOperations;
class CNBDialogFactory;
class CVantrelProjectDoc;

// The folder of the running executable, ending in "/".
QString GetApplicationFolder();

class CVantrelProjectApp : public QObject {
public:
    // What the document and dialog layers wire in (app/main/main.cpp). Every hook may be empty;
    // the four document hooks then fall to the application's own documents.
    struct Hooks {
        // The imports, exports and reports of every document, made once the application data
        // exists (before any document); the maker keeps it alive past ExitInstance. A null
        // maker or result leaves the documents without them.
        std::function<CGTDocumentOperations*(CGTApplicationData& data)> makeOperations;
        // Every dialog id's controller, asked once per id just after the main window is made
        // and before its panes; a null result leaves the id without a dialog.
        CMainFrame::ControllerMaker makeController;
        CMainFrame::PaneMaker makePane; // null result: an empty pane
        // Wires the commands and the documents' operations (null without them) to the
        // registered dialogs and panes: runs once the main frame and its panes are made, before
        // the main window shows, so that no command it offers is ever without its dialog.
        std::function<void(CGTCommandRegistry& commands, const CNBDialogFactory& factory,
                           CGTDocumentOperations* operations)>
            connectDialogs;
        std::function<void()> newDocument;
        // Opens a file through the documents; false when it failed (the documents say why).
        std::function<bool(const QString& path)> openDocument;
        // Closes every document; false when a save prompt was cancelled.
        std::function<bool()> closeAllDocuments;
        // Saves the open documents (all, or only the active one) as auto-save does.
        std::function<void(bool all, bool rename)> autosave;
        // Runs the About dialog.
        std::function<void()> showAbout;
        // Shows a help page or web page in the desktop's browser; false when nothing could
        // show it. Null: the desktop's opener, watched until it ends (QNOpenWithDesktop).
        std::function<bool(const QUrl& url)> openUrl;
    };

    // The recent-file list holds four entries.
    static constexpr int kRecentFiles = 4;

    explicit CVantrelProjectApp(QStringList arguments, QObject* parent = nullptr);
    ~CVantrelProjectApp() override;

    void SetHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    // The splash closes this many milliseconds after start (2500 unless changed), once the
    // main window is shown.
    void SetSplashTime(int ms) { m_splashMs = ms; }

    // True to run the event loop; false ends the process with ExitCode().
    bool InitInstance();
    int ExitInstance();
    int ExitCode() const { return m_exitCode; }

    CGTApplicationData* GetData() const { return m_data.get(); }
    CGTCommandRegistry& GetCommands() const { return *m_commands; }
    CMainFrame* GetMainFrame() const { return m_mainFrame; }

    void OnFileOpen();
    // Opens the chosen files of a file dialog with one filter (the two import commands).
    void OpenWithFilter(const QString& filter);
    void OnPreferences();
    void AutosaveDocuments();
    bool ShowStartupScreen();
    bool ProcessShellCommand(const GTShellCommand& command);
    // Runs a command text of the shell's channel; false when refused or failed.
    bool ExecuteShellCommand(const QString& text);
    // Opens a file named from outside (command line, channel, drop, recent list).
    bool OpenDocument(const QString& path);
    // The recent-file command: an entry whose file is gone says so, and one that does not
    // open leaves the list.
    void OpenRecentFile(const QString& path);
    // Opens the file and prints its first Gantt chart without a dialog, on the named printer
    // (empty: the default one); false when it opened no chart or printed nothing.
    bool PrintDocumentFile(const QString& path, const QString& printerName);
    void AddRecentFile(const QString& path);
    QStringList GetRecentFiles() const { return m_recentFiles; }

    // The open workspaces. A new or opened one becomes the active document until a window of
    // another one is activated.
    CVantrelProjectDoc* NewDocument();
    // An open workspace of the same file is made active instead; null when the open failed.
    CVantrelProjectDoc* OpenDocumentFile(const QString& path);
    // Asks to save a changed document; false when the user keeps it open.
    bool CloseDocument(CVantrelProjectDoc* document);
    // Asks for every changed document first, then closes them all; false when one was kept.
    bool CloseAllDocuments();
    // The document of the current workspace window, else the one made or opened last.
    CVantrelProjectDoc* GetActiveDocument() const;
    std::vector<CVantrelProjectDoc*> GetDocuments() const;
    // The end of the program from outside (a signal): every workspace's edits are kept as its
    // recovery copy, the preferences and the recent list written, and the program ends as an
    // orderly exit without questions does (ExitInstance releases the locks).
    void EndSession();
    // Keeps the edits of every workspace as recovery copies and writes the preferences and the
    // recent list, asking nothing (the session manager's logout, and EndSession).
    void KeepWork();
    // Offers each recovery copy that an ended program left: open it or discard it (Cancel keeps
    // it for the next start). True when one was opened.
    bool OfferRecoveryCopies();
    CVantrelProjectDoc* OpenRecoveryCopy(const GTRecoveryEntry& entry);
    // Opens an https address in the desktop's browser; any other address is ignored.
    void OpenWebPage(const std::u16string& address);
    // The shipped help page of that file name for an executable in that folder (ending in
    // "/"): in Help/ beside it (the build folder), else in the installed
    // share/vantrel-project/Help/; empty when in neither.
    static QString FindHelpFile(const QString& name, const QString& applicationFolder = GetApplicationFolder());

private:
    // Commands that end the process at once touch no settings and show no window: true for
    // one of them, with the exit code set.
    bool RunCommandThatEnds();
    // The command table (app/VantrelProjectAppCommands.cpp).
    void RegisterCommands();
    void RegisterDocumentCommands();
    // id runs run on the active document; disabled without one, or when enabled says no.
    // Every command's state is brought up to date after it ran.
    void RouteToDocument(int id, std::function<void(CVantrelProjectDoc&)> run,
                         std::function<bool(CVantrelProjectDoc&)> enabled = {});
    void RegisterWorkspaceCommands();
    void RegisterPrintCommands();
    void RegisterFilterCommands();
    void RegisterFrameCommands();
    CGTViewController* GetActiveViewController() const;
    void RegisterDialogControllers();
    void PumpMessages();
    void OpenHelpFile(const QString& name);
    // Prints the document's first Gantt chart without a dialog; false when it has none.
    bool PrintFirstChart(CVantrelProjectDoc* document, const QString& path, const QString& printerName);
    // failed runs when nothing could show the page, now or once the opener has tried.
    void OpenUrl(const QUrl& url, std::function<void()> failed);
    void LoadRecentFiles();
    void SaveRecentFiles() const;
    void UpdateRecentFileCommands();
    // Opens the files the shell sent while a modal dialog ran, once none runs.
    void OpenPendingFiles();

    QStringList m_arguments;
    GTShellCommand m_command;
    Hooks m_hooks;
    int m_splashMs;
    QElapsedTimer m_sinceStart; // the splash's minimum showing time counts from here
    int m_exitCode = 0;
    bool m_printedFromShell = false;
    bool m_started = false;
    std::unique_ptr<CGTApplicationData> m_data;
    std::unique_ptr<CGTCommandRegistry> m_commands;
    QPointer<CMainFrame> m_mainFrame; // deletes itself when closed
    std::unique_ptr<CGTDdeServer> m_dde;
    std::unique_ptr<CGTSessionEnd> m_sessionEnd;
    bool m_ending = false; // EndSession ran: start-up stops, the loops end
    CGTDocumentOperations* m_operations = nullptr; // observed
    QStringList m_recentFiles;
    QStringList m_pendingOpens;
    QTimer* m_pendingTimer = nullptr; // a child; polls while opens wait for a dialog
    std::vector<std::unique_ptr<CVantrelProjectDoc>> m_documents;
    CVantrelProjectDoc* m_activeDocument = nullptr; // one of m_documents, or null
    int m_untitledCount = 0;
};

// The application object of the process while it exists, else null.
CVantrelProjectApp* GetVantrelProjectApp();
// The file names of the manual (Help > Manual) and the interface reference (F1).
inline constexpr char kHelpManualFile[] = "Vantrel Project 3 Manual.html";
inline constexpr char kHelpReferenceFile[] = "Vantrel Project 3 Reference.html";
