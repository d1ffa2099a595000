/*
 * Runs the workspace windows that hold a single pane: the network diagram, the project list and
 * the resource sheet. The base frame sets up the pane, title, saved placement and closing; the
 * derived frames attach a controller's view to the pane and detach it in their destructors. Keys
 * and menu commands meet in one place: event holds back the menu's shortcut, eventFilter catches
 * the key on the pane, and the list frames turn it into a command id for OnFrameCommand, while the
 * diagram frame calls Zoom. The controllers come from the document's views and may be null, which
 * leaves an empty pane.
 */
#include "app/GTOnePaneFrames.h"

#include "app/GTFramePlacement.h"
#include "app/VantrelProjectApp.h"
#include "app/VantrelProjectDoc.h"
#include "app/VantrelProjectView.h"
#include "appdata/GTApplicationData.h"
#include "appdata/GTCommandIds.h"
#include "appdata/GTTexts.h"
#include "controls/grid/QNGridControl.h"
#include "drawing/kernel/QNDDrawView.h"
#include "platform/QNQtText.h"
#include "platform/WQNView.h"
#include "platform/WQNViewWin.h"
#include "views/netdiagram/GTNetDiagramController.h"
#include "views/lists/GTProjectController.h"
#include "views/lists/GTResourceController.h"
#include "views/drawings/NBGanttDrawManager.h"

#include <QAction>
#include <QCloseEvent>
#include <QDockWidget>
#include <QKeyEvent>

// PositionValue and UpdateTitle both choose by m_kind, so it has to be set before the body runs.
CGTOnePaneFrame::CGTOnePaneFrame(CVantrelProjectDoc& document, EGTViewKind kind, QWidget* parent)
    : QMdiSubWindow(parent), m_document(document), m_kind(kind)
{
    setAttribute(Qt::WA_DeleteOnClose);
    m_pane = new CVantrelProjectView;
    m_pane->SetFrameworkDocument(document.GetModelDocument());
    setWidget(m_pane);
    m_placement = new CGTFramePlacement(*this, PositionValue());
    // Acts only on the change from inactive to active. The derived frames connect a second handler
    // to the same signal; Qt calls handlers in the order they were connected, so the dialogs are
    // reset before the controller is told.
    connect(this, &QMdiSubWindow::windowStateChanged, this, [](Qt::WindowStates before, Qt::WindowStates now) {
        if (!before.testFlag(Qt::WindowActive) && now.testFlag(Qt::WindowActive))
            if (CGTApplicationData* data = GetApplicationData())
                data->GetDialogFactory().ResetAll();
    });
    UpdateTitle();
}

CGTOnePaneFrame::~CGTOnePaneFrame() = default;

// Each kind has its own value name, so moving one kind of window does not change where the others
// open. Any kind other than the two named falls to the resource name.
std::u16string CGTOnePaneFrame::PositionValue() const
{
    switch (m_kind) {
    case GTViewNetworkDiagram: return u"Net Diagram Frame Position";
    case GTViewProjects: return u"Project Frame Position";
    default: return u"Resource Frame Position";
    }
}

void CGTOnePaneFrame::UpdateTitle()
{
    const QNStringId& name = m_kind == GTViewNetworkDiagram ? GTText::NetworkDiagramWindowName
                             : m_kind == GTViewProjects     ? GTText::ProjectsWindowName
                                                          : GTText::ResourceSheetWindowName;
    // The same limit for the document's title as in the Gantt frame, 515 characters; the window
    // name is added after the cut and stays whole.
    setWindowTitle(m_document.GetTitle().left(515) + FromU16(name.Text()));
}

void CGTOnePaneFrame::ActivateFrame()
{
    m_placement->Apply();
    CVantrelProjectApp* app = GetVantrelProjectApp();
    CMainFrame* main = app ? app->GetMainFrame() : nullptr;
    // 0 means there is no pane to bring forward, which is the case for the network diagram.
    const int paneId = m_kind == GTViewProjects    ? CMainFrame::PaneProject
                       : m_kind == GTViewResources ? CMainFrame::PaneResource
                                                   : 0;
    if (main && paneId)
        if (QDockWidget* pane = main->GetPane(paneId))
            pane->raise();
    // The derived frames filter keys on the pane only, so it has to have the focus for them to
    // work.
    m_pane->setFocus(Qt::ActiveWindowFocusReason);
}

void CGTOnePaneFrame::closeEvent(QCloseEvent* event)
{
    // The document may refuse; ignoring the event then keeps the window open.
    if (!m_document.MayCloseFrame(this)) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
}

void CGTOnePaneFrame::OnPrintCommand(int commandId)
{
    m_pane->OnPrintCommand(commandId);
}

// ---- network diagram -----------------------------------------------------------------------

CGTNetDiagramFrame::CGTNetDiagramFrame(CVantrelProjectDoc& document)
    : CGTOnePaneFrame(document, GTViewNetworkDiagram), m_viewData(document.GetViews().GetNetDiagram())
{
    // Without a controller or a drawing manager nothing is attached and the pane stays empty.
    if (CGTNetDiagramController* controller = GetController())
        if (CNBGanttDrawManager* manager = controller->GetDrawManager())
            GetPane()->GetView()->AddListener(&manager->GetView());
    GetPane()->installEventFilter(this);
    connect(this, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
        const bool was = before.testFlag(Qt::WindowActive);
        const bool is = now.testFlag(Qt::WindowActive);
        // Reports both gaining and losing activation; maximising or restoring leaves the active
        // flag equal on both sides and is passed over.
        if (was != is)
            if (CGTNetDiagramController* controller = GetController())
                GTReportFrameActivation(controller, is);
    });
}

CGTNetDiagramFrame::~CGTNetDiagramFrame()
{
    // Removes the base frame's handler too, since it was connected with the same receiver.
    disconnect(this, &QMdiSubWindow::windowStateChanged, this, nullptr); // the base reports while it goes
    CGTNetDiagramController* controller = GetController();
    if (!controller)
        return;
    // Deactivated and detached here, while the pane still exists: it is deleted only later, by the
    // base classes.
    controller->Deactivate();
    if (CNBGanttDrawManager* manager = controller->GetDrawManager())
        GetPane()->GetView()->RemoveListener(&manager->GetView());
}

CGTNetDiagramController* CGTNetDiagramFrame::GetController() const
{
    return m_viewData ? m_viewData->GetController() : nullptr;
}

CGTViewController* CGTNetDiagramFrame::GetViewController() const
{
    return GetController();
}

// Answers 1 for zooming in, -1 for zooming out and 0 for any other key. Ctrl+= gives 1 and Ctrl+-
// gives -1, but Ctrl+Shift+= gives 0, because Ctrl must be the only one of the three modifiers.
// The keypad flag is masked out and does not matter.
int CGTNetDiagramFrame::ZoomKey(int key, Qt::KeyboardModifiers modifiers)
{
    if ((modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) != Qt::ControlModifier)
        return 0;
    return key == Qt::Key_Equal ? 1 : key == Qt::Key_Minus ? -1 : 0;
}

// Any direction not above 0 zooms out, so callers must sort out ZoomKey's 0 first, as eventFilter
// does. A busy document makes the call do nothing.
void CGTNetDiagramFrame::Zoom(int direction)
{
    CGTNetDiagramController* controller = GetController();
    if (!controller || controller->IsDocumentBusy())
        return;
    if (direction > 0)
        controller->ZoomIn();
    else
        controller->ZoomOut();
}

bool CGTNetDiagramFrame::OnFrameCommand(int commandId)
{
    if (commandId != ID_ZOOM_IN && commandId != ID_ZOOM_OUT)
        return false;
    Zoom(commandId == ID_ZOOM_IN ? 1 : -1);
    // The id counts as handled even when Zoom had to leave the view as it was.
    return true;
}

bool CGTNetDiagramFrame::UpdateFrameCommand(int commandId, QAction& action)
{
    if (commandId != ID_ZOOM_IN && commandId != ID_ZOOM_OUT)
        return false;
    CGTNetDiagramController* controller = GetController();
    action.setEnabled(controller && controller->IsIdle());
    action.setChecked(false);
    return true;
}

bool CGTNetDiagramFrame::event(QEvent* event)
{
    // The menu's shortcuts for the zoom keys wait while this frame has the keyboard.
    if (event->type() == QEvent::ShortcutOverride && GetController()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (ZoomKey(key->key(), key->modifiers()) != 0) {
            // Qt then delivers the key as a key press, which eventFilter picks up on the pane.
            event->accept();
            return true;
        }
    }
    return CGTOnePaneFrame::event(event);
}

bool CGTNetDiagramFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == GetPane() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        CGTNetDiagramController* controller = GetController();
        const int zoom = ZoomKey(key->key(), key->modifiers());
        if (controller && zoom != 0) {
            Zoom(zoom);
            // The key is used up even if the document was busy and nothing zoomed.
            return true;
        }
    }
    return CGTOnePaneFrame::eventFilter(watched, event);
}

// ---- project list and resource sheet ---------------------------------------------------------

CGTListFrame::CGTListFrame(CVantrelProjectDoc& document, EGTViewKind kind, CGTListController* controller)
    : CGTOnePaneFrame(document, kind), m_controller(controller)
{
    // The grid's view is attached only when there is a controller and it has a grid; the
    // destructor makes the same tests before removing it.
    if (CQNGridControl* grid = m_controller ? m_controller->GetGridControl() : nullptr)
        GetPane()->GetView()->AddListener(&grid->GetFrameworkView());
    // Lets eventFilter have the pane's key presses before the pane itself.
    GetPane()->installEventFilter(this);
    connect(this, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
        const bool was = before.testFlag(Qt::WindowActive);
        const bool is = now.testFlag(Qt::WindowActive);
        if (was != is && m_controller)
            GTReportFrameActivation(m_controller, is);
    });
}

CGTListFrame::~CGTListFrame()
{
    disconnect(this, &QMdiSubWindow::windowStateChanged, this, nullptr); // the base reports while it goes
    if (!m_controller)
        return;
    // The order matters: the controller stops being active, the open cell editor is cancelled, and
    // only then does the grid's view leave the pane.
    m_controller->Deactivate();
    if (CQNGridControl* grid = m_controller->GetGridControl()) {
        grid->CancelInplaceEdit();
        GetPane()->GetView()->RemoveListener(&grid->GetFrameworkView());
    }
}

CGTViewController* CGTListFrame::GetViewController() const
{
    return m_controller;
}

namespace {

// One command of the lists: what it runs and when it is enabled.
struct ListCommand {
    int id;
    // Null for Paste, which OnFrameCommand calls by name instead.
    void (CGTListController::*run)();
    bool (CGTListController::*enabled)() const;
};

// The frame's own insert and delete ids stand in for these two.
constexpr int kInsertCommand = -1;
// The table is shared by both list frames, whose insert and delete ids differ, so it holds these
// two numbers in their place.
constexpr int kDeleteCommand = -2;

const ListCommand* FindListCommand(int id, int insertId, int deleteId)
{
    using C = CGTListController;
    // Copy and Cut are both enabled by CanDelete.
    static const ListCommand commands[] = {
        {ID_EDIT_SELECT_ALL, &C::SelectAll, &C::CanSelectAll},
        {ID_EDIT_COPY, &C::Copy, &C::CanDelete},
        {ID_EDIT_CUT, &C::Cut, &C::CanDelete},
        {ID_EDIT_PASTE, nullptr, &C::CanPaste},
        {ID_COLUMN_CUSTOMIZATION, &C::CustomizeColumns, &C::CanCustomizeColumns},
        {ID_FIT_ALL_COLUMNS, &C::FitColumnsToText, &C::CanFitColumns},
        {kInsertCommand, &C::AddNew, &C::IsIdle},
        {kDeleteCommand, &C::DeleteSelected, &C::CanDelete},
    };
    const int wanted = id == insertId ? kInsertCommand : id == deleteId ? kDeleteCommand : id;
    for (const ListCommand& command : commands)
        if (command.id == wanted)
            return &command;
    return nullptr;
}

} // namespace

bool CGTListFrame::OnFrameCommand(int commandId)
{
    const ListCommand* command = FindListCommand(commandId, InsertCommand(), DeleteCommand());
    if (!command)
        return false;
    // The test is repeated here because a key comes straight from eventFilter, without an action
    // that could have been disabled beforehand.
    if (m_controller && (m_controller->*command->enabled)()) {
        if (command->run)
            (m_controller->*command->run)();
        else
            m_controller->Paste();
    }
    // True for a known id even when it was not enabled or there is no controller: the command is
    // still this frame's.
    return true;
}

bool CGTListFrame::UpdateFrameCommand(int commandId, QAction& action)
{
    const ListCommand* command = FindListCommand(commandId, InsertCommand(), DeleteCommand());
    if (!command)
        return false;
    action.setEnabled(m_controller && (m_controller->*command->enabled)());
    return true;
}

// Used twice for each key, by event to hold back the shortcut and by eventFilter to act, so both
// agree on which keys are taken.
bool CGTListFrame::IsOneOfOurKeys(int key, Qt::KeyboardModifiers modifiers) const
{
    const Qt::KeyboardModifiers mods = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    switch (key) {
    case Qt::Key_C:
    case Qt::Key_V:
    case Qt::Key_X: return mods == Qt::ControlModifier;
    // Ctrl+Insert copies and Shift+Insert pastes, as in the Gantt chart.
    case Qt::Key_Insert: return mods == Qt::NoModifier || mods == Qt::ControlModifier || mods == Qt::ShiftModifier;
    case Qt::Key_Delete: return mods == Qt::NoModifier;
    default: return false;
    }
}

bool CGTListFrame::event(QEvent* event)
{
    // While the pane has the keyboard, the menu's shortcuts for these keys wait: the pane's
    // own handling (or an open cell editor) gets the key.
    if (event->type() == QEvent::ShortcutOverride && m_controller) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (IsOneOfOurKeys(key->key(), key->modifiers())) {
            // Makes Qt send the key on as a key press instead of running the menu's shortcut.
            event->accept();
            return true;
        }
    }
    return CGTOnePaneFrame::event(event);
}

bool CGTListFrame::eventFilter(QObject* watched, QEvent* event)
{
    // While a cell is being edited the key passes on untouched, so Delete or Ctrl+V works on the
    // cell's text and not on the rows.
    if (watched == GetPane() && event->type() == QEvent::KeyPress && m_controller && !m_controller->IsGridEditing()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (IsOneOfOurKeys(key->key(), key->modifiers())) {
            // Alt can be left out, since IsOneOfOurKeys has already turned away combinations with
            // it.
            const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
            const bool insert = key->key() == Qt::Key_Insert;
            // The Insert cases come first, with the modified ones before the plain one:
            // Ctrl+Insert copies, Shift+Insert pastes, and Insert alone gives the frame's own
            // insert id. Only Ctrl+V is left for the last branch.
            const int command = insert && mods == Qt::ControlModifier ? int(ID_EDIT_COPY)
                                : insert && mods == Qt::ShiftModifier ? int(ID_EDIT_PASTE)
                                : insert                              ? InsertCommand()
                                : key->key() == Qt::Key_Delete        ? DeleteCommand()
                                : key->key() == Qt::Key_C             ? int(ID_EDIT_COPY)
                                : key->key() == Qt::Key_X             ? int(ID_EDIT_CUT)
                                                                      : int(ID_EDIT_PASTE);
            // The call is virtual, so a derived frame's handling comes first; the project frame
            // passes all these ids on to the list frame.
            OnFrameCommand(command);
            return true;
        }
    }
    return CGTOnePaneFrame::eventFilter(watched, event);
}

// Each step to the controller may be missing. Without a project list the base gets null, and the
// frame opens with an empty pane and its commands disabled.
CGTProjectFrame::CGTProjectFrame(CVantrelProjectDoc& document)
    : CGTListFrame(document, GTViewProjects,
                   document.GetViews().GetProjectList() ? document.GetViews().GetProjectList()->GetController() : nullptr)
{
}

// The cast relies on the constructor, which hands over the project list's controller and no other.
CGTProjectController* CGTProjectFrame::GetController() const
{
    return static_cast<CGTProjectController*>(GetListController());
}

// This id and the delete id serve both the menu commands and the Insert and Delete keys.
int CGTProjectFrame::InsertCommand() const
{
    return ID_PROJECT_INSERT;
}

int CGTProjectFrame::DeleteCommand() const
{
    return ID_PROJECT_DELETE;
}

// Opening the selected project's view is the one command that the shared table lacks; the others
// go to the list frame.
bool CGTProjectFrame::OnFrameCommand(int commandId)
{
    if (commandId != ID_PROJECT_SHOW)
        return CGTListFrame::OnFrameCommand(commandId);
    CGTProjectController* controller = GetController();
    // -1 stands for no project, used when the controller is missing or not idle; 0 and above count
    // as a selection. The id is then turned into the document's command for that project, and a
    // command of 0 opens nothing.
    const std::int32_t projectId = controller && controller->IsIdle() ? controller->GetSelectedProjectID() : -1;
    if (projectId >= 0)
        if (const int command = GetDocument()->GetProjectCommandId(projectId))
            GetDocument()->OnOpenProjectView(command);
    return true;
}

bool CGTProjectFrame::UpdateFrameCommand(int commandId, QAction& action)
{
    if (commandId != ID_PROJECT_SHOW)
        return CGTListFrame::UpdateFrameCommand(commandId, action);
    CGTProjectController* controller = GetController();
    // Asks for more than an idle controller: the selected project must also be one that can be
    // shown.
    action.setEnabled(controller && controller->IsIdle() && controller->CanShowProject());
    return true;
}

// Built like the project frame, on the resource sheet; a missing sheet gives a null controller.
CGTResourceFrame::CGTResourceFrame(CVantrelProjectDoc& document)
    : CGTListFrame(document, GTViewResources,
                   document.GetViews().GetResourceSheet() ? document.GetViews().GetResourceSheet()->GetController()
                                                          : nullptr)
{
}

CGTResourceController* CGTResourceFrame::GetController() const
{
    // Holds because the constructor passes only the resource sheet's controller.
    return static_cast<CGTResourceController*>(GetListController());
}

int CGTResourceFrame::InsertCommand() const
{
    // Takes the place of -1 in the shared table, so Insert and the menu's add command both end in
    // AddNew.
    return ID_RESOURCE_ADD;
}

int CGTResourceFrame::DeleteCommand() const
{
    return ID_RESOURCE_DELETE;
}
