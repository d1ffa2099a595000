/*
 * Runs one modal showing from building the window to its result code. DoModal creates the window,
 * lets the derived view add its controls, fills them from the controller's data and blocks in
 * RunDialog until EndDialog closes the window. OnOK goes through check, save and apply in that
 * order before it ends the showing.
 */
#include "dialogs/common/GTDialog.h"

#include "appdata/NBDialogController.h"
#include "platform/WQNDialogRunner.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

#include <memory>

CGTDialog::CGTDialog(QString caption, EGTModalResultKind resultKind)
    : m_caption(std::move(caption)), m_resultKind(resultKind)
{
}

CGTDialog::~CGTDialog() = default;

int CGTDialog::DoModal()
{
    CNBDialogController* controller = GetController();
    // This kind fills once before any control exists and again after OnInitDialog, so its
    // FillControls must cope with missing controls.
    if (m_resultKind == EGTModalResultKind::FillThenPlatformResult && controller)
        FillControls(controller->GetDlgData());

    // The window lives for this showing only; a nested run cannot reach a dead one.
    const auto window = std::make_unique<CGTDialogWindow>(CGTDialogWindow::ParentForNewDialog());
    window->setWindowTitle(m_caption);
    auto* layout = new QVBoxLayout(window.get());
    auto* content = new QVBoxLayout;
    layout->addLayout(content);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, window.get());
    layout->addWidget(m_buttons);
    QObject::connect(m_buttons, &QDialogButtonBox::accepted, window.get(), [this] { OnOK(); });
    QObject::connect(m_buttons, &QDialogButtonBox::rejected, window.get(), [this] { EndDialog(GTIdCancel); });
    m_window = window.get();
    OnInitDialog(*window, *content);
    if (controller)
        FillControls(controller->GetDlgData());

    const int code = RunDialog(*window);
    // Cleared before the window is destroyed on return; m_buttons is a plain pointer and would
    // otherwise dangle.
    m_window = nullptr;
    m_buttons = nullptr;
    switch (m_resultKind) {
    case EGTModalResultKind::AcceptedFlag: return code == GTIdOk ? 1 : 0;
    case EGTModalResultKind::PlatformResult:
    case EGTModalResultKind::FillThenPlatformResult: break;
    }
    return code;
}

void CGTDialog::EndDialog(int code)
{
    if (m_window)
        m_window->done(code);
}

void CGTDialog::OnOK()
{
    if (!m_window || !CheckControls())
        return;
    SaveData();
    if (CNBDialogController* controller = GetController())
        controller->Apply();
    EndDialog(GTIdOk);
}
