#include "app/GTOnePaneFrames.h"

#include "app/GTCommandIds.h"
#include "app/VantrelProjectApp.h"
#include "app/VantrelProjectDoc.h"
#include "app/VantrelProjectView.h"
#include "appdata/GTApplicationData.h"
#include "appdata/GTTexts.h"
#include "drawing/kernel/QNDDrawView.h"
#include "framework/QNPreferencesArch.h"
#include "platform/WQNView.h"
#include "platform/WQNViewWin.h"
#include "views/GTNetDiagramController.h"
#include "views/NBGanttDrawManager.h"

#include <QAction>
#include <QCloseEvent>
#include <QDockWidget>
#include <QKeyEvent>

#include <vector>

namespace {

constexpr std::u16string_view kSettings = u"Settings";
constexpr size_t kMaxPlacementBytes = 4096;

QString FromU16(const std::u16string& text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

CGTOnePaneFrame::CGTOnePaneFrame(CVantrelProjectDoc& document, EViewKind kind, QWidget* parent)
    : QMdiSubWindow(parent), m_document(document), m_kind(kind)
{
    setAttribute(Qt::WA_DeleteOnClose);
    m_pane = new CVantrelProjectView;
    m_pane->SetFrameworkDocument(document.GetModelDocument());
    setWidget(m_pane);
    connect(this, &QMdiSubWindow::windowStateChanged, this, [](Qt::WindowStates before, Qt::WindowStates now) {
        if (!before.testFlag(Qt::WindowActive) && now.testFlag(Qt::WindowActive))
            if (CGTApplicationData* data = GetApplicationData())
                data->GetDialogFactory().ResetAll();
    });
    UpdateTitle();
}

CGTOnePaneFrame::~CGTOnePaneFrame() = default;

std::u16string CGTOnePaneFrame::PositionValue() const
{
    switch (m_kind) {
    case ViewNetworkDiagram: return u"Net Diagram Frame Position";
    case ViewProjects: return u"Project Frame Position";
    default: return u"Resource Frame Position";
    }
}

void CGTOnePaneFrame::UpdateTitle()
{
    const QNStringId& name = m_kind == ViewNetworkDiagram ? GTText::NetworkDiagramWindowName
                             : m_kind == ViewProjects     ? GTText::ProjectsWindowName
                                                          : GTText::ResourceSheetWindowName;
    setWindowTitle(m_document.GetTitle().left(515) + FromU16(name.Text()));
}

void CGTOnePaneFrame::ActivateFrame()
{
    CVantrelProjectApp* app = GetVantrelProjectApp();
    CMainFrame* main = app ? app->GetMainFrame() : nullptr;
    if (main && !m_placed) {
        QByteArray placement;
        CQNPreferencesArch arch(true);
        if (arch.OpenSection(kSettings)) {
            std::vector<char> buffer(kMaxPlacementBytes);
            const size_t size = arch.ReadBinary(PositionValue(), buffer.data(), buffer.size());
            arch.CloseSection();
            placement = QByteArray(buffer.data(), static_cast<qsizetype>(size));
        }
        main->PlaceChildFrame(*this, placement);
    }
    m_placed = true;
    const int paneId = m_kind == ViewProjects ? 1116 : m_kind == ViewResources ? 101 : 0;
    if (main && paneId)
        if (QDockWidget* pane = main->GetPane(paneId))
            pane->raise();
    m_pane->setFocus(Qt::ActiveWindowFocusReason);
}

void CGTOnePaneFrame::closeEvent(QCloseEvent* event)
{
    if (!m_document.MayCloseFrame(this)) {
        event->ignore();
        return;
    }
    const QByteArray placement = saveGeometry();
    CQNPreferencesArch arch(false);
    if (arch.OpenSection(kSettings)) {
        arch.WriteBinary(PositionValue(), placement.constData(), static_cast<size_t>(placement.size()));
        arch.CloseSection();
    }
    QMdiSubWindow::closeEvent(event);
}

void CGTOnePaneFrame::OnPrintCommand(int commandId)
{
    m_pane->OnPrintCommand(commandId);
}

// ---- network diagram -----------------------------------------------------------------------

CGTNetDiagramFrame::CGTNetDiagramFrame(CVantrelProjectDoc& document)
    : CGTOnePaneFrame(document, ViewNetworkDiagram), m_viewData(document.GetViews().GetNetDiagram())
{
    if (CGTNetDiagramController* controller = GetController())
        if (CNBGanttDrawManager* manager = controller->GetDrawManager())
            GetPane()->GetView()->AddListener(&manager->GetView());
    GetPane()->installEventFilter(this);
    connect(this, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
        const bool was = before.testFlag(Qt::WindowActive);
        const bool is = now.testFlag(Qt::WindowActive);
        if (was != is)
            if (CGTNetDiagramController* controller = GetController())
                CGTViewController::SetActive(controller, is);
    });
}

CGTNetDiagramFrame::~CGTNetDiagramFrame()
{
    CGTNetDiagramController* controller = GetController();
    if (!controller)
        return;
    if (CGTViewController::GetActive() == controller)
        CGTViewController::SetActive(controller, false);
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

int CGTNetDiagramFrame::ZoomKey(int key, Qt::KeyboardModifiers modifiers)
{
    if ((modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) != Qt::ControlModifier)
        return 0;
    return key == Qt::Key_Equal ? 1 : key == Qt::Key_Minus ? -1 : 0;
}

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
            return true;
        }
    }
    return CGTOnePaneFrame::eventFilter(watched, event);
}
