#include "app/GTOnePaneFrames.h"

#include "app/GTCommandIds.h"
#include "app/VantrelProjectApp.h"
#include "app/VantrelProjectDoc.h"
#include "appdata/GTApplicationData.h"
#include "appdata/GTTexts.h"
#include "framework/QNPreferencesArch.h"
#include "platform/WQNViewWin.h"

#include <QCloseEvent>
#include <QDockWidget>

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
    m_pane = new CWQNViewWin;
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
    if (commandId == ID_FILE_PRINT_PREVIEW)
        m_pane->PrintPreview();
    else if (commandId == ID_FILE_PRINT)
        m_pane->PrintWithDialog();
}
