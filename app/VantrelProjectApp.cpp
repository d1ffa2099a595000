#include "app/VantrelProjectApp.h"

#include "app/GTCommandIcons.h"
#include "app/GTCommandRegistry.h"
#include "app/GTDdeServer.h"
#include "app/GTDlgSplash.h"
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
#include "model/GTDocument.h"
#include "platform/QNQtText.h"
#include "platform/WQNClipboardController.h"
#include "platform/WQNDialogRunner.h"
#include "platform/WQNPrintSetup.h"
#include "views/GTNetDiagramController.h"
#include "views/GTViewController.h"

#include "QNVersion.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QUrl>

#include <algorithm>
#include <cstdio>

namespace {

CVantrelProjectApp* g_application = nullptr;

// Message-box style bits of the framework (framework/QNMessageBox.h).
constexpr std::uint32_t kInformation = 0x100;
constexpr std::uint32_t kError = 0x400;

constexpr std::u16string_view kRecentSection = u"Recent File List";

// File-dialog filters of the string resources.
const char* const kFilterNative = "Vantrel Project (*.vnp *.gtr)";
const char* const kFilterOutline = "VN Sketchmap Text Outline (*.txt)";
const char* const kFilterXml = "MS Project XML (*.xml)";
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

struct CommandText {
    int id;
    const char* text;
    const char* tip;
};

// Menu texts with their shortcuts after the tab. "Preferences..." has no shortcut: Ctrl+S is
// Save's, and one key cannot serve both. Ins and Del stay bound to the task commands, listed
// first; the project and resource commands show them for the frames that route them.
const CommandText kCommandTexts[] = {
    {ID_FILE_NEW, "&New\tCtrl+N", "Create a new workspace"},
    {ID_FILE_OPEN, "&Open...\tCtrl+O", "Open an existing workspace"},
    {ID_FILE_CLOSE, "&Close", "Close the active workspace"},
    {ID_FILE_SAVE, "&Save\tCtrl+S", "Save the active workspace"},
    {ID_FILE_SAVE_AS, "Save &As...\tCtrl+Shift+S", "Save the active workspace with a new name"},
    {ID_FILE_PRINT_SETUP, "P&rint Setup...\tCtrl+Shift+P", "Change the printer and printing options"},
    {ID_FILE_PRINT, "&Print...\tCtrl+P", "Print the active view"},
    {ID_FILE_PRINT_PREVIEW, "Print Pre&view\tCtrl+Alt+P", "Show the pages as they will print"},
    {ID_PAGE_SETUP, "Page Set&up...", "Set up the printed pages"},
    {ID_FILE_MRU_FIRST, "", "Open this workspace"},
    {ID_FILE_MRU_FIRST + 1, "", "Open this workspace"},
    {ID_FILE_MRU_FIRST + 2, "", "Open this workspace"},
    {ID_FILE_MRU_FIRST + 3, "", "Open this workspace"},
    {ID_APP_EXIT, "E&xit", "Quit the application"},
    {ID_APP_ABOUT, "&About...\tCtrl+F1", "Display program information and version"},
    {ID_EDIT_UNDO, "&Undo\tCtrl+Z", "Undo the last action"},
    {ID_EDIT_REDO, "&Redo\tCtrl+Y", "Redo the undone action"},
    {ID_EDIT_CUT, "Cu&t\tCtrl+X", "Cut the selection to the clipboard"},
    {ID_EDIT_COPY, "&Copy\tCtrl+C", "Copy the selection to the clipboard"},
    {ID_EDIT_PASTE, "&Paste\tCtrl+V", "Insert the clipboard contents"},
    {ID_EDIT_SELECT_ALL, "Select All \tCtrl+A", "Select every row"},
    {ID_PREFERENCES, "Preferences...", "Change the preferences"},
    {ID_GANTT_VIEW_LIST, "Gantt Chart", "Open the Gantt chart of a project"},
    {ID_VIEW_RESOURCE_SHEET, "&Resource Sheet\tCtrl+Alt+R", "Show the resource sheet"},
    {ID_VIEW_PROJECTS, "Pro&jects\tCtrl+Alt+J", "Show the project list"},
    {ID_VIEW_NETWORK_DIAGRAM, "&Network Diagram\tCtrl+Alt+N", "Show the network diagram"},
    {ID_ZOOM_IN, "Zoom &In\tCtrl+=", "Zoom in"},
    {ID_ZOOM_OUT, "Zoom &Out\tCtrl+-", "Zoom out"},
    {ID_TIMESCALE, "Timescale...\tCtrl+Alt+T", "Change the time scale"},
    {ID_COLUMN_CUSTOMIZATION, "Column Customization...", "Choose the columns of the grid"},
    {ID_WORKSPACE_WORKING_TIME, "Change Working Time...\tCtrl+T", "Change the working time of the calendars"},
    {ID_WORKSPACE_PROPERTIES, "Properties...\tCtrl+Shift+W", "Change the workspace properties"},
    {ID_REPORTS, "Reports...\tCtrl+E", "Make a report"},
    {ID_TASK_LINK, "Link Tasks\tCtrl+L", "Link the selected tasks"},
    {ID_TASK_UNLINK, "Unlink Tasks\tCtrl+Shift+L", "Unlink the selected tasks"},
    {ID_INSERT_PROJECT_TO_PROJECT, "Insert Project To Project...\tCtrl+M", "Insert a project as a subproject"},
    {ID_IMPORT_XML_TO_WORKSPACE, "Import MSProject XML To Workspace...", "Import MS Project XML into this workspace"},
    {ID_TASK_INSERT, "Insert New Task\tIns", "Insert a new task"},
    {ID_TASK_ADD_TO_END, "Add Task to End\tCtrl+Alt+Ins", "Add a task at the end"},
    {ID_TASK_ADD_SUBTASK, "Add New Subtask\tAlt+Ins", "Add a subtask"},
    {ID_TASK_DELETE, "Delete Task(s)\tDel", "Delete the selected tasks"},
    {ID_TASK_MOVE_UP, "Move Up\tCtrl+Up", "Move the task up"},
    {ID_TASK_MOVE_DOWN, "Move Down\tCtrl+Down", "Move the task down"},
    {ID_TASK_INDENT, "Indent\tCtrl+Right", "Indent the task"},
    {ID_TASK_OUTDENT, "Outdent\tCtrl+Left", "Outdent the task"},
    {ID_TASK_SHOW_SUBTASKS, "Show Subtasks\tCtrl+H", "Show the subtasks"},
    {ID_TASK_HIDE_SUBTASKS, "Hide Subtasks\tCtrl+Shift+H", "Hide the subtasks"},
    {ID_TASK_SHOW_ALL_SUBTASKS, "Show All Subtasks", "Show every subtask"},
    {ID_TASK_HIDE_ALL_SUBTASKS, "Hide All Subtasks", "Hide every subtask"},
    {ID_TASK_GOTO, "Go To Selected Task\tCtrl+G", "Scroll to the selected task"},
    {ID_TASK_MILESTONE, "Milestone\tCtrl+Shift+M", "Make the task a milestone"},
    {ID_TASK_DEADLINE, "Deadline\tCtrl+B", "Set a deadline"},
    {ID_TASK_INFORMATION, "Task Information...\tCtrl+I", "Show the task information"},
    {ID_TASK_NOTES, "Task Notes...\tCtrl+K", "Show the task notes"},
    {ID_TASK_PREDECESSORS, "Predecessors...\tCtrl+U", "Show the predecessors"},
    {ID_TASK_ASSIGN_RESOURCES, "Assign Resources To Task...\tCtrl+Shift+A", "Assign resources"},
    {ID_PROJECT_INSERT, "Insert New Project To Workspace\tIns", "Insert a new project"},
    {ID_PROJECT_DELETE, "Delete Project\tDel", "Delete the selected projects"},
    {ID_RESOURCE_ADD, "Add Resource\tIns", "Add a resource"},
    {ID_RESOURCE_DELETE, "Delete Resource\tDel", "Delete the selected resources"},
    {ID_HELP_PRODUCT_WEB_SITE, "Product Web Site", "Open the product's web site"},
    {ID_HELP_LATEST_UPDATE, "Get Latest Update", "Open the update page"},
    {ID_VIEW_FORMAT_PANE, "Format", "Show format pane"},
    {ID_GANTT_VIEW_SELECTOR, "Gantt Chart", "Open the Gantt chart of a project"},
    {ID_FILTER_SELECTOR, "Filters", "Apply a filter"},
    {ID_FILTER_EDIT, "Edit Filters...", "Edit the saved filters"},
    {ID_FILTER_RESET, "Reset Filter", "Show every row again"},
    {ID_FILTER_LIST, "No Filters Available", ""},
    {ID_EXPORT_OUTLINE, "Vantrel Sketchmap Outline...", "Export as a text outline"},
    {ID_EXPORT_XML, "MS Project XML", "Export as MS Project XML"},
    {ID_HELP_MANUAL, "Manual", "Open the manual"},
    {ID_HELP_REFERENCE, "User Interface Reference\tF1", "Open the user interface reference"},
    {ID_RESASSIGN_ASSIGN, "Assign Resource", "Assign the resource"},
    {ID_RESASSIGN_UNASSIGN, "Unassign Resource\tDel", "Unassign the resource"},
    {ID_RESASSIGN_ADD_WORKER, "Add Recource (Worker)", "Add a worker"},
    {ID_RESASSIGN_ADD_MATERIAL, "Add Resource (Material)", "Add a material"},
    {ID_RESASSIGN_OPEN_SHEET, "Open Resource Sheet", "Show the resource sheet"},
    {ID_PROJECT_SHOW, "Show Project", "Show the project's Gantt chart"},
    {ID_SHOW_CRITICAL_PATH, "Show Critical Path", "Highlight the critical tasks"},
    {ID_FIT_ALL_COLUMNS, "Fit All Columns To Text", "Fit All Columns To Text"},
    {ID_IMPORT_OUTLINE, "Vantrel Sketchmap outline...", "Import a text outline"},
    {ID_IMPORT_XML, "MS Project XML...", "Import MS Project XML"},
    {ID_VIEW_GENERAL_PANE, "General", "Show general task info pane"},
    {ID_VIEW_RESOURCE_PANE, "Resource", "Show resources pane"},
    {ID_VIEW_NOTES_PANE, "Notes", "Show notes pane"},
    {ID_VIEW_PROJECT_PANE, "Project", "Show project pane"},
    {ID_VIEW_ASSIGN_PANE, "Assign Resources", "Show assign resources pane"},
    {ID_CUSTOMIZE, "Customize...", "Show or hide toolbars"},
};

// Commands the current window carries out (IGTChildFrame::OnFrameCommand).
const int kFrameCommands[] = {
    ID_EDIT_COPY, ID_EDIT_CUT, ID_EDIT_PASTE, ID_EDIT_SELECT_ALL, ID_ZOOM_IN, ID_ZOOM_OUT, ID_TIMESCALE,
    ID_COLUMN_CUSTOMIZATION, ID_TASK_LINK, ID_TASK_UNLINK, ID_INSERT_PROJECT_TO_PROJECT, ID_TASK_INSERT,
    ID_TASK_ADD_TO_END, ID_TASK_ADD_SUBTASK, ID_TASK_DELETE, ID_TASK_MOVE_UP, ID_TASK_MOVE_DOWN, ID_TASK_INDENT,
    ID_TASK_OUTDENT, ID_TASK_SHOW_SUBTASKS, ID_TASK_HIDE_SUBTASKS, ID_TASK_SHOW_ALL_SUBTASKS,
    ID_TASK_HIDE_ALL_SUBTASKS, ID_TASK_GOTO, ID_TASK_MILESTONE, ID_TASK_DEADLINE, ID_TASK_INFORMATION,
    ID_TASK_NOTES, ID_TASK_PREDECESSORS, ID_TASK_ASSIGN_RESOURCES, ID_SHOW_CRITICAL_PATH, ID_FIT_ALL_COLUMNS,
    ID_PROJECT_INSERT, ID_PROJECT_DELETE, ID_RESOURCE_ADD, ID_RESOURCE_DELETE, ID_PROJECT_SHOW,
};

} // namespace

CVantrelProjectApp* GetVantrelProjectApp()
{
    return g_application;
}

QString GetApplicationFolder()
{
    static const QString folder = QCoreApplication::applicationDirPath() + u'/';
    return folder;
}

CVantrelProjectApp::CVantrelProjectApp(QStringList arguments, QObject* parent)
    : QObject(parent), m_arguments(std::move(arguments)), m_splashMs(CGTDlgSplash::kCloseAfterMs),
      m_commands(std::make_unique<CGTCommandRegistry>())
{
    g_application = this;
    m_sinceStart.start();
}

CVantrelProjectApp::~CVantrelProjectApp()
{
    ExitInstance();
    if (g_application == this)
        g_application = nullptr;
}

bool CVantrelProjectApp::InitInstance()
{
    m_command = ParseCommandLine(m_arguments);
    // Commands that end the process at once touch no settings and show no window.
    switch (m_command.kind) {
    case GTShellCommand::Embedding:
        SayOnConsole(QStringLiteral("Vantrel Project cannot run embedded in another program on this system."));
        m_exitCode = 1;
        return false;
    case GTShellCommand::Register:
        m_exitCode = RegisterShellFileTypes(ShellDataHome(), QCoreApplication::applicationFilePath()) ? 0 : 1;
        return false;
    case GTShellCommand::Unregister: {
        const bool removed = UnregisterShellFileTypes(ShellDataHome());
        SayOnConsole(removed ? QStringLiteral("System registry entries have been removed and the INI file (if any) was deleted.")
                             : QStringLiteral("Not all of the system registry entries (or INI file) were removed."));
        m_exitCode = removed ? 0 : 1;
        return false;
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
        if (answer >= 0) {
            m_exitCode = answer == 1 ? 0 : 1;
            return false;
        }
        break;
    }
    default: break;
    }

    m_started = true;
    GetQNApplication()->Start();
    InstallClipboardController();
    SetAppPropertyKey(1, u"Vantrel Project 3");
    m_data = std::make_unique<CGTApplicationData>(true);
    SetApplicationData(m_data.get());
    m_data->SetAutosaveTimerHook([this](int minutes) {
        if (m_mainFrame)
            m_mainFrame->StartAutosaveTimer(minutes);
    });
    if (m_hooks.makeOperations)
        m_operations = m_hooks.makeOperations(*m_data);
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
    m_mainFrame->setAttribute(Qt::WA_DeleteOnClose);
    RegisterDialogControllers();
    if (!m_mainFrame->Create(m_hooks.makePane))
        return false;
    m_mainFrame->setWindowTitle(FromU16(GTText::ApplicationName.Text()));
    m_mainFrame->SetCloseDocuments(m_hooks.closeAllDocuments);
    m_mainFrame->SetAutosaveHandler([this] { AutosaveDocuments(); });
    m_mainFrame->SetDropHandler([this](const QString& path) { OpenDocument(path); });

    m_dde = std::make_unique<CGTDdeServer>([this](const QString& text) { return ExecuteShellCommand(text); });
    m_dde->Listen();

    // The splash shows for its time from start, not that time on top of the start-up's.
    const int splashLeft = std::max(0, m_splashMs - static_cast<int>(m_sinceStart.elapsed()));
    CGTDlgSplash::Show(m_mainFrame, m_command.showSplash, true, splashLeft);
    m_mainFrame->ShowInitialWindow();
    // Only the start-up screen waits for the splash; a file named on the command line opens at
    // once, and the splash closes on its own timer.
    if (m_command.kind == GTShellCommand::New)
        PumpMessages();
    else
        QCoreApplication::processEvents();
    if (!m_mainFrame)
        return false;
    if (m_command.kind == GTShellCommand::New)
        return ShowStartupScreen();
    const bool keepRunning = ProcessShellCommand(m_command);
    if (!keepRunning)
        m_exitCode = m_printedFromShell ? 0 : 1;
    return keepRunning;
}

int CVantrelProjectApp::ExitInstance()
{
    if (!m_started)
        return m_exitCode;
    m_started = false;
    m_dde.reset();
    ResetPopupMenuController();
    SetPopupMenuControllerMaker(nullptr);
    delete m_mainFrame.data();
    // The documents go before the application data they read.
    m_activeDocument = nullptr;
    m_documents.clear();
    SaveRecentFiles();
    SetApplicationData(nullptr);
    m_data.reset(); // writes the preferences
    GetQNApplication()->Finish();
    return m_exitCode;
}

void CVantrelProjectApp::RegisterCommands()
{
    CGTCommandRegistry& commands = *m_commands;
    for (const CommandText& command : kCommandTexts)
        commands.Add(command.id, QString::fromLatin1(command.text), QString::fromLatin1(command.tip));
    ApplyCommandIcons(commands);

    commands.SetHandler(ID_FILE_NEW, [this] {
        if (m_hooks.newDocument)
            m_hooks.newDocument();
    });
    commands.SetHandler(ID_FILE_OPEN, [this] { OnFileOpen(); });
    commands.SetHandler(ID_IMPORT_OUTLINE, [this] { OpenWithFilter(QString::fromLatin1(kFilterOutline)); });
    commands.SetHandler(ID_IMPORT_XML, [this] { OpenWithFilter(QString::fromLatin1(kFilterXml)); });
    commands.SetHandler(ID_PREFERENCES, [this] { OnPreferences(); });
    commands.SetHandler(ID_FILE_PRINT_SETUP, [this] {
        // The chosen page serves every later print, preview and command-line print.
        QPrinter printer(QPrinter::HighResolution);
        ApplyPrintSetup(printer);
        QPageSetupDialog dialog(&printer, m_mainFrame);
        if (RunDialog(dialog) != QDialog::Accepted)
            return;
        StorePrintSetup(printer);
        ReadPrinterDots(printer, GetQNApplication()->GetPrinterInfo());
    });
    commands.SetHandler(ID_APP_ABOUT, [this] {
        if (m_hooks.showAbout)
            m_hooks.showAbout();
        else
            Say(QStringLiteral("Vantrel Project " QN_VERSION_STRING));
    });
    commands.SetHandler(ID_APP_EXIT, [this] {
        if (m_mainFrame)
            m_mainFrame->close();
    });
    commands.SetHandler(ID_HELP_MANUAL, [this] { OpenHelpFile(QString::fromLatin1(kHelpManualFile)); });
    commands.SetHandler(ID_HELP_REFERENCE, [this] { OpenHelpFile(QString::fromLatin1(kHelpReferenceFile)); });
    commands.SetHandler(ID_HELP_PRODUCT_WEB_SITE, [this] { OpenWebPage(GTText::UrlMainWebsite.Text()); });
    commands.SetHandler(ID_HELP_LATEST_UPDATE, [this] { OpenWebPage(GTText::UrlLastUpdate.Text()); });
    commands.SetHandler(ID_CUSTOMIZE, [this] {
        if (m_mainFrame)
            m_mainFrame->Customize();
    });
    for (int i = 0; i < kRecentFiles; ++i) {
        commands.SetHandler(ID_FILE_MRU_FIRST + i, [this, i] {
            if (i < m_recentFiles.size())
                OpenRecentFile(m_recentFiles[i]);
        });
    }
    for (int id : {ID_IMPORT_OUTLINE, ID_IMPORT_XML})
        commands.SetUpdateHandler(id, [](QAction& action) { action.setEnabled(true); });
    RegisterDocumentCommands();
    UpdateRecentFileCommands();
}

void CVantrelProjectApp::RegisterDocumentCommands()
{
    CGTCommandRegistry& commands = *m_commands;
    // A command of the active workspace: disabled without one, and every command's state is
    // brought up to date after it ran.
    auto route = [this, &commands](int id, std::function<void(CVantrelProjectDoc&)> run,
                                   std::function<bool(CVantrelProjectDoc&)> enabled = {}) {
        commands.SetHandler(id, [this, run] {
            if (CVantrelProjectDoc* document = GetActiveDocument())
                run(*document);
            m_commands->UpdateAll();
        });
        commands.SetUpdateHandler(id, [this, enabled](QAction& action) {
            CVantrelProjectDoc* document = GetActiveDocument();
            action.setEnabled(document && (!enabled || enabled(*document)));
        });
    };
    auto editable = [](CVantrelProjectDoc& document) {
        return document.GetModelDocument() && document.GetModelDocument()->IsEditable();
    };
    // Undo and redo are not offered while the network diagram, which has no history of its
    // own, is the current window.
    auto undoable = [this](CVantrelProjectDoc& document, bool redo) {
        IGTChildFrame* frame = m_mainFrame ? m_mainFrame->GetActiveChildFrame() : nullptr;
        if (frame && frame->GetViewKind() == GTViewNetworkDiagram)
            return false;
        CGTDocument* model = document.GetModelDocument();
        return model && (redo ? model->CanRedo() : model->CanUndo());
    };

    route(ID_FILE_SAVE, [](CVantrelProjectDoc& d) { d.OnFileSave(); });
    route(ID_FILE_SAVE_AS, [](CVantrelProjectDoc& d) { d.OnFileSaveAs(); });
    route(ID_FILE_CLOSE, [this](CVantrelProjectDoc& d) { CloseDocument(&d); });
    route(ID_EDIT_UNDO, [](CVantrelProjectDoc& d) { d.GetModelDocument()->Undo(); },
          [undoable](CVantrelProjectDoc& d) { return undoable(d, false); });
    route(ID_EDIT_REDO, [](CVantrelProjectDoc& d) { d.GetModelDocument()->Redo(); },
          [undoable](CVantrelProjectDoc& d) { return undoable(d, true); });
    route(ID_VIEW_RESOURCE_SHEET, [](CVantrelProjectDoc& d) { d.ShowView(GTViewResources); });
    route(ID_VIEW_PROJECTS, [](CVantrelProjectDoc& d) { d.ShowView(GTViewProjects); });
    route(ID_VIEW_NETWORK_DIAGRAM, [](CVantrelProjectDoc& d) { d.ShowView(GTViewNetworkDiagram); },
          [](CVantrelProjectDoc& d) {
              return d.GetModelDocument() && CGTNetDiagramController::HasTasks(*d.GetModelDocument());
          });
    route(ID_WORKSPACE_WORKING_TIME, [](CVantrelProjectDoc& d) { d.OnChangeWorkingTime(); }, editable);
    route(ID_WORKSPACE_PROPERTIES, [](CVantrelProjectDoc& d) { d.OnWorkspaceProperties(); }, editable);
    route(ID_REPORTS, [](CVantrelProjectDoc& d) { d.GetModelDocument()->OnReports(); }, editable);
    route(ID_IMPORT_XML_TO_WORKSPACE, [](CVantrelProjectDoc& d) { d.OnImportMSProjectXMLToWorkspace(); }, editable);
    route(ID_EXPORT_OUTLINE, [](CVantrelProjectDoc& d) { d.OnExportOutline(); }, editable);
    route(ID_EXPORT_XML, [](CVantrelProjectDoc& d) { d.OnExportMSProjectXML(); }, editable);
    route(ID_PAGE_SETUP, [this](CVantrelProjectDoc& d) {
        // The sheet's Print, Preview and Options buttons close it; their command runs after.
        if (const int then = d.OnPageSetup()) {
            if (QAction* action = m_commands->Action(then))
                action->trigger();
        }
    });

    // Printing is the current window's: it knows its view and pages.
    for (int id : {ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW}) {
        commands.SetHandler(id, [this, id] {
            if (IGTChildFrame* frame = m_mainFrame ? m_mainFrame->GetActiveChildFrame() : nullptr)
                frame->OnPrintCommand(id);
        });
        // Not while the view prints (a preview's repaint, a job under way).
        commands.SetUpdateHandler(id, [this](QAction& action) {
            IGTChildFrame* frame = m_mainFrame ? m_mainFrame->GetActiveChildFrame() : nullptr;
            CGTViewController* controller = frame ? frame->GetViewController() : nullptr;
            action.setEnabled(frame && (!controller || controller->IsIdle()));
        });
    }

    // The filter commands need a window whose rows filters apply to.
    auto filterable = [this, editable](CVantrelProjectDoc& d) {
        IGTChildFrame* frame = m_mainFrame ? m_mainFrame->GetActiveChildFrame() : nullptr;
        return frame && frame->GetViewKind() != GTViewNetworkDiagram && editable(d);
    };
    route(ID_FILTER_EDIT, [this](CVantrelProjectDoc& d) { d.OnEditFilters(GetActiveViewController()); }, filterable);
    route(
        ID_FILTER_RESET,
        [this](CVantrelProjectDoc&) {
            if (CGTViewController* view = GetActiveViewController())
                view->SetFilter(-1);
        },
        [this, editable](CVantrelProjectDoc& d) {
            CGTViewController* view = GetActiveViewController();
            return editable(d) && view && view->GetFilter() >= 0;
        });

    // The Gantt views of the active workspace's projects and the filters of the current
    // window's kind, numbered afresh each time their list opens.
    commands.SetList(
        ID_GANTT_VIEW_LIST, ID_PROJECT_VIEW_FIRST,
        [this] {
            CVantrelProjectDoc* document = GetActiveDocument();
            return document ? document->ListProjectCommands() : std::vector<QString>{};
        },
        [this](int index) {
            if (CVantrelProjectDoc* document = GetActiveDocument())
                document->OnOpenProjectView(ID_PROJECT_VIEW_FIRST + index);
        });
    commands.SetList(
        ID_FILTER_LIST, ID_FILTER_FIRST,
        [this] {
            IGTChildFrame* frame = m_mainFrame ? m_mainFrame->GetActiveChildFrame() : nullptr;
            if (!frame || !frame->GetDocument() || frame->GetViewKind() == GTViewNetworkDiagram)
                return std::vector<QString>{};
            return frame->GetDocument()->ListFilterCommands(frame->GetViewKind());
        },
        [this](int index) {
            IGTChildFrame* frame = m_mainFrame ? m_mainFrame->GetActiveChildFrame() : nullptr;
            if (frame && frame->GetDocument())
                frame->GetDocument()->OnApplyFilter(ID_FILTER_FIRST + index, frame->GetViewController());
            m_commands->UpdateAll();
        });
    // The placeholder entry "No Filters Available" only stands in for an empty list.
    commands.SetUpdateHandler(ID_FILTER_LIST, [](QAction& action) { action.setEnabled(false); });

    // The commands of the current window's view.
    for (int id : kFrameCommands) {
        commands.SetHandler(id, [this, id] {
            if (IGTChildFrame* frame = m_mainFrame ? m_mainFrame->GetActiveChildFrame() : nullptr)
                frame->OnFrameCommand(id);
            m_commands->UpdateAll();
        });
        commands.SetUpdateHandler(id, [this, id](QAction& action) {
            IGTChildFrame* frame = m_mainFrame ? m_mainFrame->GetActiveChildFrame() : nullptr;
            if (!frame || !frame->UpdateFrameCommand(id, action)) {
                action.setEnabled(false);
                action.setChecked(false);
            }
        });
    }
    for (int id : {ID_TASK_MILESTONE, ID_TASK_DEADLINE, ID_SHOW_CRITICAL_PATH})
        if (QAction* action = commands.Action(id))
            action->setCheckable(true);
}

CGTViewController* CVantrelProjectApp::GetActiveViewController() const
{
    IGTChildFrame* frame = m_mainFrame ? m_mainFrame->GetActiveChildFrame() : nullptr;
    return frame ? frame->GetViewController() : nullptr;
}

CVantrelProjectDoc* CVantrelProjectApp::GetActiveDocument() const
{
    if (IGTChildFrame* frame = m_mainFrame ? m_mainFrame->GetActiveChildFrame() : nullptr)
        if (frame->GetDocument())
            return frame->GetDocument();
    return m_activeDocument;
}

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
    document->SetTitle(QStringLiteral("VantrelProject%1").arg(++m_untitledCount));
    if (!document->OnNewDocument())
        return nullptr;
    m_documents.push_back(std::move(document));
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

bool CVantrelProjectApp::CloseDocument(CVantrelProjectDoc* document)
{
    if (!document || !document->SaveModified())
        return false;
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
    for (const auto& document : m_documents)
        if (!document->SaveModified())
            return false;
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
    for (int id = 0; id < kGTDialogIdCount; ++id)
        if (std::unique_ptr<CNBDialogController> controller = m_hooks.makeController(id))
            factory.Register(id, std::move(controller));
}

void CVantrelProjectApp::PumpMessages()
{
    // Start-up goes on only when the splash has closed.
    while (CGTDlgSplash::Current())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

bool CVantrelProjectApp::ShowStartupScreen()
{
    if (!m_data->GetShowStartupDialog())
        return true;
    const QString last = m_recentFiles.value(0);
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

bool CVantrelProjectApp::ExecuteShellCommand(const QString& text)
{
    // A window busy with a modal dialog takes no command, and says so to the sender.
    if (!m_mainFrame || !m_mainFrame->isEnabled() || QApplication::activeModalWidget())
        return false;
    const GTShellCommand command = ParseShellCommandText(text);
    switch (command.kind) {
    case GTShellCommand::Open: return OpenDocument(command.file);
    case GTShellCommand::Print:
    case GTShellCommand::PrintTo:
        return PrintDocumentFile(command.file, command.kind == GTShellCommand::PrintTo ? command.printer : QString());
    default: return false;
    }
}

bool CVantrelProjectApp::OpenDocument(const QString& path)
{
    if (!IsSupportedDocumentPath(path) || !m_hooks.openDocument)
        return false;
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
    if (QFileInfo::exists(path) && OpenDocument(path))
        return;
    m_recentFiles.removeAll(path);
    UpdateRecentFileCommands();
}

bool CVantrelProjectApp::PrintDocumentFile(const QString& path, const QString& printerName)
{
    if (!OpenDocument(path) || !m_mainFrame)
        return false;
    CVantrelProjectDoc* document = GetActiveDocument();
    CVantrelProjectView* view = nullptr;
    for (QMdiSubWindow* window : m_mainFrame->GetMdiArea()->subWindowList()) {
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
    SetDirectPrinterName(QString());
    return printed;
}

void CVantrelProjectApp::OnFileOpen()
{
    OpenWithFilter(QStringList{QString::fromLatin1(kFilterNative), QString::fromLatin1(kFilterOutline),
                               QString::fromLatin1(kFilterXml), QString::fromLatin1(kFilterAll)}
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
    if (m_hooks.autosave)
        m_hooks.autosave(m_data->GetAutosaveAllProjects(), m_data->GetAutosaveRename());
}

QString CVantrelProjectApp::FindHelpFile(const QString& name, const QString& applicationFolder)
{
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
    if (!OpenUrl(QUrl::fromLocalFile(path)))
        Say(QStringLiteral("No web browser is set up on this system to show the help. Open \"%1\" in a browser.")
                .arg(QDir::toNativeSeparators(path)));
}

void CVantrelProjectApp::OpenWebPage(const std::u16string& address)
{
    const QUrl url(FromU16(address), QUrl::StrictMode);
    if (url.isValid() && url.scheme() == u"https")
        OpenUrl(url);
}

bool CVantrelProjectApp::OpenUrl(const QUrl& url)
{
    return m_hooks.openUrl ? m_hooks.openUrl(url) : QDesktopServices::openUrl(url);
}

void CVantrelProjectApp::AddRecentFile(const QString& path)
{
    m_recentFiles.removeAll(path);
    m_recentFiles.prepend(path);
    while (m_recentFiles.size() > kRecentFiles)
        m_recentFiles.removeLast();
    UpdateRecentFileCommands();
}

void CVantrelProjectApp::UpdateRecentFileCommands()
{
    for (int i = 0; i < kRecentFiles; ++i) {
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
    for (int i = 1; i <= kRecentFiles; ++i)
        arch.WriteString(u"File" + ToU16(QString::number(i)), ToU16(m_recentFiles.value(i - 1)));
    arch.CloseSection();
}
