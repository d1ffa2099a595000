/*
 * Joins a splitter's two panes to the grid and drawing of a borrowed view data, and undoes this
 * when the view data changes, goes away or the window is destroyed. Methods that need the chart
 * reach it through GetController, so a null m_viewData turns them into no-ops. A key press first
 * passes event, which holds back the menu's shortcut, then eventFilter on the pane, and
 * TranslateKey picks insert, delete or a clipboard action. A close by the user asks the document
 * first; a close from OnGanttViewDataReleased drops the view data beforehand and so skips that
 * question.
 */
#include "app/GTGanttFrame.h"

#include "app/GTFramePlacement.h"
#include "app/NBSplitterWnd.h"
#include "app/VantrelProjectApp.h"
#include "app/VantrelProjectDoc.h"
#include "app/VantrelProjectView.h"
#include "appdata/GTApplicationData.h"
#include "appdata/GTCommandIds.h"
#include "appdata/GTDialogControllers.h"
#include "appdata/GTTexts.h"
#include "appdata/NBDialogFactory.h"
#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridKernel.h"
#include "drawing/kernel/QNDDrawView.h"
#include "framework/QNPreferencesArch.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTDocument.h"
#include "model/GTProject.h"
#include "model/GTTask.h"
#include "model/GTTreeItem.h"
#include "model/GTTreeItemManager.h"
#include "platform/QNQtText.h"
#include "platform/WQNView.h"
#include "platform/WQNViewWin.h"
#include "views/gantt/GTGanttController.h"
#include "views/drawings/NBDrawKernel.h"
#include "views/drawings/NBGanttDrawManager.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QKeyEvent>
#include <QMdiArea>

#include <vector>

namespace {

constexpr std::u16string_view kSettings = u"Settings";
constexpr std::u16string_view kRatioValue = u"SplitKoefMain";
constexpr std::u16string_view kPositionValue = u"Gantt Frame Position";
constexpr int kTaskPane = CMainFrame::PaneGeneral;
// Size of the buffer ReadSetting offers for a value; a stored ratio has to fit in it.
constexpr size_t kMaxRatioBytes = 64;

// Opens the section for writing (the archive takes false here and true in ReadSetting). When the
// section does not open, nothing is written and the caller is not told.
void WriteSetting(std::u16string_view name, const QByteArray& bytes)
{
    CQNPreferencesArch arch(false);
    if (arch.OpenSection(kSettings)) {
        arch.WriteBinary(name, bytes.constData(), static_cast<size_t>(bytes.size()));
        arch.CloseSection();
    }
}

// Missing: empty.
QByteArray ReadSetting(std::u16string_view name)
{
    CQNPreferencesArch arch(true);
    if (!arch.OpenSection(kSettings))
        return {};
    std::vector<char> buffer(kMaxRatioBytes);
    const size_t size = arch.ReadBinary(name, buffer.data(), buffer.size());
    arch.CloseSection();
    // Only the bytes actually read are returned, not the whole 64-byte buffer, so a stored value
    // of 8 bytes gives an array of 8.
    return QByteArray(buffer.data(), static_cast<qsizetype>(size));
}

} // namespace

// Builds an empty frame: the panes have the document but no views until SetGanttViewData. The
// splitter and panes must exist before the ratio is restored and the filters are installed.
CGTGanttFrame::CGTGanttFrame(CVantrelProjectDoc& document, QWidget* parent)
    : QMdiSubWindow(parent), m_document(document)
{
    // The frame deletes itself after an accepted close, so a pointer to it must not be kept past
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("GanttFrame"));
    m_splitter = new CNBSplitterWnd(this);
    m_left = new CVantrelProjectView;
    m_right = new CVantrelProjectView;
    m_left->setObjectName(QStringLiteral("GanttGridPane"));
    m_right->setObjectName(QStringLiteral("GanttDrawingPane"));
    // The order of adding decides the sides: the first widget is the left one.
    m_splitter->addWidget(m_left);
    m_splitter->addWidget(m_right);
    setWidget(m_splitter);
    m_placement = new CGTFramePlacement(*this, std::u16string(kPositionValue));
    if (const QByteArray stored = ReadSetting(kRatioValue); !stored.isEmpty())
        m_splitter->SetRatio(CNBSplitterWnd::RatioFromStored(stored));
    // The filter lets eventFilter see key presses before the pane does; without it Insert, Delete
    // and the clipboard keys would go straight to the pane.
    for (CWQNViewWin* pane : {m_left, m_right}) {
        pane->SetFrameworkDocument(document.GetModelDocument());
        pane->installEventFilter(this);
    }
    // The signal also fires for maximising, minimising and restoring. Comparing the active flag
    // before and after lets only real activation changes through.
    connect(this, &QMdiSubWindow::windowStateChanged, this,
            [this](Qt::WindowStates before, Qt::WindowStates now) {
                const bool was = before.testFlag(Qt::WindowActive);
                const bool is = now.testFlag(Qt::WindowActive);
                if (was != is)
                    OnActivation(is);
            });
    UpdateTitle();
}

CGTGanttFrame::~CGTGanttFrame()
{
    // The sub-window base still reports state changes while it goes; this part is gone by then.
    disconnect(this, &QMdiSubWindow::windowStateChanged, this, nullptr);
    // Does nothing when closeEvent has already saved; it covers a frame destroyed without being
    // closed.
    SaveRatio();
    if (CGTGanttController* controller = GetController())
        controller->Deactivate();
    // Must run while m_viewData is still set, because Detach finds the grid and the drawing
    // manager through it.
    Detach();
    if (m_viewData && m_viewData->GetListener() == this)
        m_viewData->SetListener(nullptr);
    m_viewData = nullptr;
}

CGTGanttController* CGTGanttFrame::GetController() const
{
    return m_viewData ? m_viewData->GetController() : nullptr;
}

CGTViewController* CGTGanttFrame::GetViewController() const
{
    return GetController();
}

// Falls back to 0 at each missing link: no view data, no controller or no project.
std::int32_t CGTGanttFrame::GetProjectId() const
{
    CGTGanttController* controller = GetController();
    IGTProject* project = controller ? controller->GetProject() : nullptr;
    return project ? project->GetID() : 0;
}

void CGTGanttFrame::SetGanttViewData(CGTGanttViewData* viewData)
{
    // Setting the same view data again would detach and reattach for nothing, and would scroll the
    // grid back to its root.
    if (m_viewData == viewData)
        return;
    // Detach works on the old view data and Attach on the new, so the assignment has to stand
    // between them.
    Detach();
    // Attach puts the frame in the listener's place, so another frame showing the same view data
    // may have taken it since. Only this frame's own registration is cleared.
    if (m_viewData && m_viewData->GetListener() == this)
        m_viewData->SetListener(nullptr);
    m_viewData = viewData;
    Attach();
    UpdateTitle();
}

// Connects all or nothing: without both the grid and the drawing manager no listener is added.
// Detach makes the same test, so the two stay in step.
void CGTGanttFrame::Attach()
{
    CGTGanttController* controller = GetController();
    CQNGridControl* grid = controller ? controller->GetGridControl() : nullptr;
    CNBGanttDrawManager* manager = controller ? controller->GetDrawManager() : nullptr;
    if (!grid || !manager)
        return;
    m_left->GetView()->AddListener(&grid->GetFrameworkView());
    m_right->GetView()->AddListener(&manager->GetView());
    // The splitter listens to the drawing manager as well, and Detach has to take it off again.
    manager->AddListener(m_splitter);
    m_viewData->SetListener(this);
    // Brings the grid to the root item, so a newly attached chart starts at its top.
    if (IGTProject* project = controller->GetProject())
        if (IGTTreeItemManager* tree = project->GetTreeItemManager())
            controller->TaskGrid().ScrollToItem(tree->GetRootItem());
    m_splitter->RecalcLayout();
}

void CGTGanttFrame::Detach()
{
    CGTGanttController* controller = GetController();
    CQNGridControl* grid = controller ? controller->GetGridControl() : nullptr;
    CNBGanttDrawManager* manager = controller ? controller->GetDrawManager() : nullptr;
    if (!grid || !manager)
        return;
    // An open cell editor is cancelled while the grid's view is still attached to the pane.
    grid->CancelInplaceEdit();
    m_left->GetView()->RemoveListener(&grid->GetFrameworkView());
    m_right->GetView()->RemoveListener(&manager->GetView());
    manager->RemoveListener(m_splitter);
}

void CGTGanttFrame::OnGanttViewDataReleased()
{
    if (CGTGanttController* controller = GetController())
        controller->Deactivate();
    // Must come before close: closeEvent asks the document only while m_viewData is set, and this
    // close must not be refused.
    SetGanttViewData(nullptr);
    close();
}

QString CGTGanttFrame::MakeTitle(const QString& documentTitle, const std::u16string& projectName)
{
    QString title = documentTitle.left(kMaxDocumentTitle) + FromU16(GTText::GanttChartWindowName.Text());
    const QString name = FromU16(projectName);
    // A name of exactly 70 characters stays whole; one of 71 becomes its first 70 and "...", 73 in
    // all.
    title += name.size() > kMaxProjectNameInTitle ? name.left(kMaxProjectNameInTitle) + QStringLiteral("...") : name;
    return title;
}

void CGTGanttFrame::UpdateTitle()
{
    CGTGanttController* controller = GetController();
    // A deleted controller or project counts as none, and the title then ends after the window
    // name. The deleted flag belongs to the kernel object, not to the project interface, hence the
    // cast; casting a null project gives null.
    IGTProject* project = controller && !controller->IsDeleted() ? controller->GetProject() : nullptr;
    auto* object = dynamic_cast<CQNKernelObject*>(project);
    const std::u16string name = project && object && !object->IsDeleted() ? project->GetName() : std::u16string();
    setWindowTitle(MakeTitle(m_document.GetTitle(), name));
}

void CGTGanttFrame::ActivateFrame()
{
    m_placement->Apply();
    CVantrelProjectApp* app = GetVantrelProjectApp();
    if (CMainFrame* main = app ? app->GetMainFrame() : nullptr)
        if (QDockWidget* pane = main->GetPane(kTaskPane))
            pane->raise();
    if (CGTGanttController* controller = GetController())
        controller->OnActivate();
    // Focus goes to a pane because the frame's keys are caught only there.
    m_left->setFocus(Qt::ActiveWindowFocusReason);
}

void CGTGanttFrame::OnActivation(bool active)
{
    // The dialogs are reset before the controller hears of the activation, and only when the frame
    // becomes active; the controller hears of both directions.
    if (active)
        if (CGTApplicationData* data = GetApplicationData())
            data->GetDialogFactory().ResetAll();
    if (CGTGanttController* controller = GetController())
        GTReportFrameActivation(controller, active);
    if (active)
        UpdateTitle();
}

// Covers both halves: a cell editor open in the grid, or a zone being edited in the drawing.
bool CGTGanttFrame::IsEditing() const
{
    CGTGanttController* controller = GetController();
    CQNGridControl* grid = controller ? controller->GetGridControl() : nullptr;
    CNBGanttDrawManager* manager = controller ? controller->GetDrawManager() : nullptr;
    return (grid && grid->IsInplaceEditOpen()) || (manager && manager->GetEditedZone());
}

bool CGTGanttFrame::IsOneOfOurKeys(int key, Qt::KeyboardModifiers modifiers) const
{
    // Drops the other flags, such as the keypad one, so Delete on the keypad counts too. The
    // comparisons are exact: Ctrl+C is taken, Ctrl+Shift+C is not.
    const Qt::KeyboardModifiers mods = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    switch (key) {
    case Qt::Key_C:
    case Qt::Key_V:
    case Qt::Key_X:
        return mods == Qt::ControlModifier;
    case Qt::Key_Insert:
        return mods == Qt::NoModifier || mods == Qt::ControlModifier || mods == Qt::ShiftModifier;
    case Qt::Key_Delete:
        return mods == Qt::NoModifier;
    default:
        return false;
    }
}

bool CGTGanttFrame::TranslateKey(int key, Qt::KeyboardModifiers modifiers)
{
    CGTGanttController* controller = GetController();
    // Leaves the key to the pane while another controller is the active one or something is being
    // edited.
    if (!controller || controller->GetActive() != controller || IsEditing() ||
        !IsOneOfOurKeys(key, modifiers))
        return false;
    const Qt::KeyboardModifiers mods = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (key == Qt::Key_Insert && mods == Qt::NoModifier) {
        OnInsertTask();
        return true;
    }
    // Needs no test of the modifiers, since IsOneOfOurKeys lets Delete through only without them.
    if (key == Qt::Key_Delete) {
        OnDeleteTasks();
        return true;
    }
    TranslateClipboardKey(key, mods);
    // The key counts as handled even if the clipboard had nothing to do, so the pane never sees
    // it.
    return true;
}

bool CGTGanttFrame::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_left || watched == m_right) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (TranslateKey(key->key(), key->modifiers()))
            return true;
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

bool CGTGanttFrame::event(QEvent* event)
{
    // An open cell editor or a pane of this frame has the keyboard: the menu's shortcuts for
    // these keys wait, so the editor or the frame gets the key.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (IsOneOfOurKeys(key->key(), key->modifiers()) && GetController()) {
            // Accepting the override makes Qt send the key as an ordinary key press to the focused
            // widget instead of triggering the shortcut. For a pane, that press then reaches
            // eventFilter.
            event->accept();
            return true;
        }
    }
    return QMdiSubWindow::event(event);
}

void CGTGanttFrame::OnInsertTask()
{
    if (CGTGanttController* controller = GetController())
        controller->Commands().InsertTask();
}

void CGTGanttFrame::OnDeleteTasks()
{
    // Del typed in the resource assignment pane belongs to that pane.
    CGTApplicationData* data = GetApplicationData();
    auto* assignments = data ? data->GetDialogFactory().Get<IGTResourceAssignmentDlgController>(GTDlgResourceAssignment)
                             : nullptr;
    if (assignments && assignments->HasFocus())
        return;
    if (CGTGanttController* controller = GetController())
        controller->Commands().DeleteSelectedTasks();
}

void CGTGanttFrame::SaveRatio()
{
    if (m_saved)
        return;
    // closeEvent and the destructor both call this; the flag lets only the first write.
    m_saved = true;
    WriteSetting(kRatioValue, CNBSplitterWnd::StoreRatio(m_splitter->GetRatio()));
}

void CGTGanttFrame::closeEvent(QCloseEvent* event)
{
    // Closed by hand, not because its project went: the last window takes the workspace.
    if (m_viewData && !m_document.MayCloseFrame(this)) {
        // An ignored close leaves the window open, with the ratio still unsaved.
        event->ignore();
        return;
    }
    SaveRatio();
    QMdiSubWindow::closeEvent(event);
}

CVantrelProjectView* CGTGanttFrame::GetPrintView() const
{
    // Null without a controller, which makes OnPrintCommand do nothing.
    return GetController() ? m_left : nullptr;
}

void CGTGanttFrame::OnPrintCommand(int commandId)
{
    if (CVantrelProjectView* view = GetPrintView())
        view->OnPrintCommand(commandId);
}
