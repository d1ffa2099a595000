// The application's commands: their menu texts, pictures and handlers. The application's own
// commands run here; a workspace command goes to the active document, and a view's command
// to the current window (IGTChildFrame::OnFrameCommand).
#include "app/VantrelProjectApp.h"

#include "app/GTCommandIcons.h"
#include "app/GTCommandRegistry.h"
#include "app/GTFileFilters.h"
#include "app/VantrelProjectDoc.h"
#include "appdata/GTCommandIds.h"
#include "appdata/GTTexts.h"
#include "framework/QNApplication.h"
#include "framework/QNMessageBox.h"
#include "model/GTDocument.h"
#include "platform/QNQtText.h"
#include "platform/WQNDialogRunner.h"
#include "platform/WQNPrintSetup.h"
#include "views/netdiagram/GTNetDiagramController.h"
#include "views/GTViewController.h"

#include "QNVersion.h"

#include <QAction>
#include <QPageSetupDialog>
#include <QPrinter>

namespace {

constexpr std::uint32_t kInformation = 0x100; // framework message-box icon field

// One row of the command table. The text holds the menu label, with & before its access key, and
// after a tab the shortcut; RegisterCommands reads both strings as Latin-1, so a character outside
// that set cannot be written here. The recent-file rows start with an empty text because their
// labels depend on the list.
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
    {ID_CUSTOMIZE, "Customize...", "Customize the toolbars and their commands"},
    {ID_MOVE_TO_PREVIOUS_TAB_GROUP, "Move to P&revious Tab Group", ""},
    {ID_MOVE_TO_NEXT_TAB_GROUP, "Move to Ne&xt Tab Group", ""},
    {ID_NEW_HORIZONTAL_TAB_GROUP, "New Hori&zontal Tab Group", ""},
    {ID_NEW_VERTICAL_TAB_GROUP, "New &Vertical Tab Group", ""},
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

// The usual enabled test of a routed command. The model is tested before it is asked, so a
// document that has none yet counts as not editable and its command is greyed.
bool IsEditable(CVantrelProjectDoc& document)
{
    return document.GetModelDocument() && document.GetModelDocument()->IsEditable();
}

} // namespace

// Fills the registry in steps: first the table's texts, then the pictures, then a handler for each
// command, and at the end the states of the recent-file entries. The handlers capture this and
// look up the window, the document and the hooks when they run, so nothing of the moment of
// registration is kept. The registry holding them must not outlive the application, which owns it.
void CVantrelProjectApp::RegisterCommands()
{
    CGTCommandRegistry& commands = *m_commands;
    // The rows go in first because all that follows names a command by its id. A new command needs
    // its row in the table as well as a handler.
    for (const CommandText& command : kCommandTexts)
        commands.Add(command.id, QString::fromLatin1(command.text), QString::fromLatin1(command.tip));
    ApplyCommandIcons(commands);

    // The hook is tested when the command runs, not copied here, so the hooks in force at that
    // moment count.
    commands.SetHandler(ID_FILE_NEW, [this] {
        if (m_hooks.newDocument)
            m_hooks.newDocument();
    });
    commands.SetHandler(ID_FILE_OPEN, [this] { OnFileOpen(); });
    // Both imports share one path and differ only in the filter of the file dialog.
    commands.SetHandler(ID_IMPORT_OUTLINE, [this] { OpenWithFilter(QString::fromLatin1(kGTFilterOutline)); });
    commands.SetHandler(ID_IMPORT_XML, [this] { OpenWithFilter(QString::fromLatin1(kGTFilterXml)); });
    commands.SetHandler(ID_PREFERENCES, [this] { OnPreferences(); });
    // The local printer only carries the settings: the stored setup is put on it before the dialog
    // is made, the dialog edits it, and it is read back on acceptance. A cancelled dialog returns
    // before both store steps, so the earlier setup stays in force.
    commands.SetHandler(ID_FILE_PRINT_SETUP, [this] {
        // The chosen page serves every later print, preview and command-line print.
        QPrinter printer(QPrinter::HighResolution);
        ApplyPrintSetup(printer);
        QPageSetupDialog dialog(&printer, m_mainFrame);
        if (RunDialog(dialog) != QDialog::Accepted)
            return;
        StorePrintSetup(printer);
        // The process-wide printer information is refreshed from the accepted printer as well;
        // with the stored setup alone changed, the two would describe different printers or pages.
        ReadPrinterDots(printer, GetQNApplication()->GetPrinterInfo());
    });
    commands.SetHandler(ID_APP_ABOUT, [this] {
        // Without the hook a plain message box gives the name and version. The version is joined
        // to the text by the compiler, so QN_VERSION_STRING has to remain a string literal.
        if (m_hooks.showAbout)
            m_hooks.showAbout();
        else
            ShowMessageBox(ToU16(QStringLiteral("Vantrel Project " QN_VERSION_STRING)), GTText::ApplicationName.Text(),
                           kInformation);
    });
    // Exit closes the window instead of quitting the event loop, so it passes through the same
    // close event as the window's own button, and a window that ignores that event also stops
    // Exit. m_mainFrame turns null by itself once the window is deleted, hence the test.
    commands.SetHandler(ID_APP_EXIT, [this] {
        if (m_mainFrame)
            m_mainFrame->close();
    });
    commands.SetHandler(ID_HELP_MANUAL, [this] { OpenHelpFile(QString::fromLatin1(kHelpManualFile)); });
    commands.SetHandler(ID_HELP_REFERENCE, [this] { OpenHelpFile(QString::fromLatin1(kHelpReferenceFile)); });
    // The addresses come from the application's texts and have to be https ones, since OpenWebPage
    // ignores any other.
    commands.SetHandler(ID_HELP_PRODUCT_WEB_SITE, [this] { OpenWebPage(GTText::UrlMainWebsite.Text()); });
    commands.SetHandler(ID_HELP_LATEST_UPDATE, [this] { OpenWebPage(GTText::UrlLastUpdate.Text()); });
    commands.SetHandler(ID_CUSTOMIZE, [this] {
        if (m_mainFrame)
            m_mainFrame->Customize();
    });
    // Each handler keeps its own copy of i and compares it with the list when it runs, because the
    // list may be shorter than the menu: with two files, the handler of ID_FILE_MRU_FIRST + 2
    // finds 2 < 2 false and does nothing. A larger kRecentFiles also needs further rows in
    // kCommandTexts and free ids after ID_FILE_MRU_FIRST + 3.
    for (int i = 0; i < kRecentFiles; ++i) {
        commands.SetHandler(ID_FILE_MRU_FIRST + i, [this, i] {
            if (i < m_recentFiles.size())
                OpenRecentFile(m_recentFiles[i]);
        });
    }
    // These two are enabled whether or not a workspace is open, unlike ID_IMPORT_XML_TO_WORKSPACE,
    // which needs an editable active document to import into.
    for (int id : {ID_IMPORT_OUTLINE, ID_IMPORT_XML})
        commands.SetUpdateHandler(id, [](QAction& action) { action.setEnabled(true); });
    RegisterDocumentCommands();
    UpdateRecentFileCommands();
}

// The print commands must come after the workspace commands. Both set an update handler for
// ID_PAGE_SETUP, and the one that follows the current window's ability to print has to be set
// last.
void CVantrelProjectApp::RegisterDocumentCommands()
{
    RegisterWorkspaceCommands();
    RegisterPrintCommands();
    RegisterFilterCommands();
    RegisterFrameCommands();
}

// Stores two closures for the id, one that runs the command and one that sets its state. Each asks
// for the active document anew on every call, so the command follows the user from workspace to
// workspace without being registered again.
void CVantrelProjectApp::RouteToDocument(int id, std::function<void(CVantrelProjectDoc&)> run,
                                         std::function<bool(CVantrelProjectDoc&)> enabled)
{
    m_commands->SetHandler(id, [this, run = std::move(run)] {
        if (CVantrelProjectDoc* document = GetActiveDocument())
            run(*document);
        // run may have closed the document, as ID_FILE_CLOSE does, so only the registry is used
        // from here on. The update covers all commands because one command can change the state of
        // others: an undo, for example, makes Redo available.
        m_commands->UpdateAll();
    });
    m_commands->SetUpdateHandler(id, [this, enabled = std::move(enabled)](QAction& action) {
        CVantrelProjectDoc* document = GetActiveDocument();
        // The order of the tests matters: enabled receives a reference, so the document must exist
        // first, and calling an empty std::function would throw. Save passes no test of its own
        // and is therefore enabled whenever a document is active.
        action.setEnabled(document && (!enabled || enabled(*document)));
    });
}

void CVantrelProjectApp::RegisterWorkspaceCommands()
{
    // Undo and redo are not offered while the network diagram, which has no history of its
    // own, is the current window.
    auto undoable = [this](CVantrelProjectDoc& document, bool redo) {
        // Without a main window or a current child window the frame is null and the test below is
        // skipped, so the model's history alone decides.
        IGTChildFrame* frame = m_mainFrame ? m_mainFrame->GetActiveChildFrame() : nullptr;
        if (frame && frame->GetViewKind() == GTViewNetworkDiagram)
            return false;
        CGTDocument* model = document.GetModelDocument();
        // False for a document without a model. The Undo and Redo handlers use the model without a
        // test of their own and count on the command being disabled then.
        return model && (redo ? model->CanRedo() : model->CanUndo());
    };

    RouteToDocument(ID_FILE_SAVE, [](CVantrelProjectDoc& d) { d.OnFileSave(); });
    RouteToDocument(ID_FILE_SAVE_AS, [](CVantrelProjectDoc& d) { d.OnFileSaveAs(); });
    RouteToDocument(ID_FILE_CLOSE, [this](CVantrelProjectDoc& d) { CloseDocument(&d); });
    // undoable is a local, so each update handler takes a copy of it; a reference would dangle as
    // soon as this method returns. The copy holds nothing but this.
    RouteToDocument(ID_EDIT_UNDO, [](CVantrelProjectDoc& d) { d.GetModelDocument()->Undo(); },
                    [undoable](CVantrelProjectDoc& d) { return undoable(d, false); });
    RouteToDocument(ID_EDIT_REDO, [](CVantrelProjectDoc& d) { d.GetModelDocument()->Redo(); },
                    [undoable](CVantrelProjectDoc& d) { return undoable(d, true); });
    RouteToDocument(ID_VIEW_RESOURCE_SHEET, [](CVantrelProjectDoc& d) { d.ShowView(GTViewResources); });
    RouteToDocument(ID_VIEW_PROJECTS, [](CVantrelProjectDoc& d) { d.ShowView(GTViewProjects); });
    RouteToDocument(ID_VIEW_NETWORK_DIAGRAM, [](CVantrelProjectDoc& d) { d.ShowView(GTViewNetworkDiagram); },
                    [](CVantrelProjectDoc& d) {
                        // The diagram is offered only when the model has tasks to draw; the model
                        // is tested first because HasTasks takes a reference.
                        return d.GetModelDocument() && CGTNetDiagramController::HasTasks(*d.GetModelDocument());
                    });
    RouteToDocument(ID_WORKSPACE_WORKING_TIME, [](CVantrelProjectDoc& d) { d.OnChangeWorkingTime(); }, IsEditable);
    RouteToDocument(ID_WORKSPACE_PROPERTIES, [](CVantrelProjectDoc& d) { d.OnWorkspaceProperties(); }, IsEditable);
    RouteToDocument(ID_REPORTS, [](CVantrelProjectDoc& d) { d.GetModelDocument()->OnReports(); }, IsEditable);
    RouteToDocument(ID_IMPORT_XML_TO_WORKSPACE, [](CVantrelProjectDoc& d) { d.OnImportMSProjectXMLToWorkspace(); },
                    IsEditable);
    // The exports use the same test as the commands that change the workspace, so a document that
    // is not editable cannot be exported from the menu either.
    RouteToDocument(ID_EXPORT_OUTLINE, [](CVantrelProjectDoc& d) { d.OnExportOutline(); }, IsEditable);
    RouteToDocument(ID_EXPORT_XML, [](CVantrelProjectDoc& d) { d.OnExportMSProjectXML(); }, IsEditable);
    // OnPageSetup returns 0 when nothing is to follow, else the id of the command to run. If it
    // returns ID_FILE_PRINT, that action is triggered and its handler passes the id to the current
    // window. Going through the action instead of calling the window directly respects its state,
    // as Qt does not trigger a disabled action.
    RouteToDocument(ID_PAGE_SETUP, [this](CVantrelProjectDoc& d) {
        // The sheet's Print, Preview and Options buttons close it; their command runs after.
        if (const int then = d.OnPageSetup()) {
            if (QAction* action = m_commands->Action(then))
                action->trigger();
        }
    });

    // The Gantt views of the active workspace's projects, numbered afresh each time their
    // list opens.
    m_commands->SetList(
        ID_GANTT_VIEW_LIST, ID_PROJECT_VIEW_FIRST,
        [this] {
            // With no active workspace the list is empty. The position of a name in this list is
            // the index that the second function receives, so ListProjectCommands and
            // OnOpenProjectView must agree on the order.
            CVantrelProjectDoc* document = GetActiveDocument();
            return document ? document->ListProjectCommands() : std::vector<QString>{};
        },
        [this](int index) {
            // The index is turned back into a command id, which is what the document expects:
            // index 0 gives ID_PROJECT_VIEW_FIRST, index 2 gives ID_PROJECT_VIEW_FIRST + 2.
            if (CVantrelProjectDoc* document = GetActiveDocument())
                document->OnOpenProjectView(ID_PROJECT_VIEW_FIRST + index);
        });
}

// Sets what Print and Print Preview do, and the state of these two and both setup commands. The
// handlers of the setup commands are set elsewhere: Print Setup in RegisterCommands, Page Setup in
// RegisterWorkspaceCommands.
void CVantrelProjectApp::RegisterPrintCommands()
{
    // Printing is the current window's: it knows its view and pages.
    for (int id : {ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW}) {
        // The id is captured by value and passed on, so the window can tell printing from
        // previewing. With no current window the command does nothing.
        m_commands->SetHandler(id, [this, id] {
            if (IGTChildFrame* frame = m_mainFrame ? m_mainFrame->GetActiveChildFrame() : nullptr)
                frame->OnPrintCommand(id);
        });
    }
    // The current window's view says whether it has anything to print, and never while it
    // prints (a preview's repaint, a job under way). With no window, Print Setup is the
    // application's own and Page Setup the workspace's.
    for (int id : {ID_FILE_PRINT_SETUP, ID_PAGE_SETUP, ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW}) {
        m_commands->SetUpdateHandler(id, [this, id](QAction& action) {
            // When there is a window it decides for all four commands alike, the setups included:
            // a missing controller, or one that cannot print at the moment, greys them all.
            if (IGTChildFrame* frame = m_mainFrame ? m_mainFrame->GetActiveChildFrame() : nullptr) {
                const CGTViewController* controller = frame->GetViewController();
                action.setEnabled(controller && controller->CanPrint());
                return;
            }
            // Reached only without a current window. Print Setup is then enabled, Page Setup
            // follows the active document, and Print and Print Preview match neither test and are
            // disabled.
            action.setEnabled(id == ID_FILE_PRINT_SETUP || (id == ID_PAGE_SETUP && GetActiveDocument()));
        });
    }
}

void CVantrelProjectApp::RegisterFilterCommands()
{
    // The filter commands need a window whose rows filters apply to.
    auto filterable = [this](CVantrelProjectDoc& d) {
        // Two conditions from two sources: the window must show a view with filterable rows, which
        // rules out the network diagram, and the active document must be editable.
        IGTChildFrame* frame = m_mainFrame ? m_mainFrame->GetActiveChildFrame() : nullptr;
        return frame && frame->GetViewKind() != GTViewNetworkDiagram && IsEditable(d);
    };
    RouteToDocument(ID_FILTER_EDIT, [this](CVantrelProjectDoc& d) { d.OnEditFilters(GetActiveViewController()); },
                    filterable);
    RouteToDocument(
        ID_FILTER_RESET,
        [this](CVantrelProjectDoc&) {
            // -1 stands for no filter; the indexes of filters start at 0. RouteToDocument updates
            // the states afterwards, which greys Reset Filter again.
            if (CGTViewController* view = GetActiveViewController())
                view->SetFilter(-1);
        },
        [this](CVantrelProjectDoc& d) {
            CGTViewController* view = GetActiveViewController();
            // Available only while a filter is applied, that is while the view's filter index is 0
            // or more. The view is tested for null before it is asked.
            return IsEditable(d) && view && view->GetFilter() >= 0;
        });

    // The filters of the current window's kind, numbered afresh each time their list opens.
    m_commands->SetList(
        ID_FILTER_LIST, ID_FILTER_FIRST,
        [this] {
            // The list is taken from the window's own document and view kind, not from
            // GetActiveDocument, because the filters offered depend on the kind of view they apply
            // to. No window, a window without a document and the network diagram all give an empty
            // list.
            IGTChildFrame* frame = m_mainFrame ? m_mainFrame->GetActiveChildFrame() : nullptr;
            if (!frame || !frame->GetDocument() || frame->GetViewKind() == GTViewNetworkDiagram)
                return std::vector<QString>{};
            return frame->GetDocument()->ListFilterCommands(frame->GetViewKind());
        },
        [this](int index) {
            // The chosen index becomes an id counted from ID_FILTER_FIRST, so the first filter is
            // ID_FILTER_FIRST itself. The window's controller goes with it, so that the filter is
            // applied to that view and not to the document's other windows.
            IGTChildFrame* frame = m_mainFrame ? m_mainFrame->GetActiveChildFrame() : nullptr;
            if (frame && frame->GetDocument())
                frame->GetDocument()->OnApplyFilter(ID_FILTER_FIRST + index, frame->GetViewController());
            // A list's choice does not pass through RouteToDocument, so the states are updated
            // here; Reset Filter depends on it to become available after a filter is chosen.
            m_commands->UpdateAll();
        });
    // The placeholder entry "No Filters Available" only stands in for an empty list.
    m_commands->SetUpdateHandler(ID_FILTER_LIST, [](QAction& action) { action.setEnabled(false); });
}

// Gives every id of kFrameCommands the same pair of handlers, which hand the id to the current
// window. Adding a command of this kind takes a row in kCommandTexts, an entry in kFrameCommands
// and its handling in the windows' OnFrameCommand and UpdateFrameCommand.
void CVantrelProjectApp::RegisterFrameCommands()
{
    // The commands of the current window's view.
    for (int id : kFrameCommands) {
        m_commands->SetHandler(id, [this, id] {
            if (IGTChildFrame* frame = m_mainFrame ? m_mainFrame->GetActiveChildFrame() : nullptr)
                frame->OnFrameCommand(id);
            // Runs even when no window took the command. Qt flips the check mark of a checkable
            // action before its handler is called, so the mark has to be set again from the real
            // state of the selection.
            m_commands->UpdateAll();
        });
        m_commands->SetUpdateHandler(id, [this, id](QAction& action) {
            IGTChildFrame* frame = m_mainFrame ? m_mainFrame->GetActiveChildFrame() : nullptr;
            // A window that answers true has set the action's state itself. If it answers false,
            // or there is no window, the command is disabled and its check mark removed, so that a
            // mark left by the previous window does not stay visible.
            if (!frame || !frame->UpdateFrameCommand(id, action)) {
                action.setEnabled(false);
                action.setChecked(false);
            }
        });
    }
    // These three show an on or off state. A QAction is not checkable by default, and without this
    // the marks set by the update handlers would not be shown.
    for (int id : {ID_TASK_MILESTONE, ID_TASK_DEADLINE, ID_SHOW_CRITICAL_PATH})
        if (QAction* action = m_commands->Action(id))
            action->setCheckable(true);
}

// Null without a main window, without a current child window, or when that window has no
// controller. The pointer is only observed and belongs to the current window, so callers ask again
// for each command instead of keeping it.
CGTViewController* CVantrelProjectApp::GetActiveViewController() const
{
    IGTChildFrame* frame = m_mainFrame ? m_mainFrame->GetActiveChildFrame() : nullptr;
    return frame ? frame->GetViewController() : nullptr;
}
