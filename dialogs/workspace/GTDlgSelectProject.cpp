/*
 * Asks which candidate project an insert goes to and whether it goes in as a subtask. OnInitDialog
 * builds the widgets and fills the list from the controller, and SaveData turns the selected item
 * back into a project pointer for the controller. Each item carries its candidate's index, not a
 * pointer, so the candidate list must keep its order while the window is open.
 */
#include "dialogs/workspace/GTDlgSelectProject.h"

#include "appdata/GTSelectProjectDlgController.h"
#include "model/GTProject.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

CGTDlgSelectProject::CGTDlgSelectProject()
    : CGTDialog(QStringLiteral("Select Project"), EGTModalResultKind::AcceptedFlag)
{
}

CGTSelectProjectDlgController* CGTDlgSelectProject::Controller() const
{
    // Null when no controller is set or it is of another type, so callers test the result.
    return dynamic_cast<CGTSelectProjectDlgController*>(GetController());
}

void CGTDlgSelectProject::OnInitDialog(CGTDialogWindow& window, QBoxLayout& content)
{
    content.addWidget(new QLabel(QStringLiteral("Select project for insert:"), &window));
    m_projects = new QComboBox(&window);
    m_projects->setObjectName(QStringLiteral("combo1041"));
    m_projects->setMinimumWidth(240);
    content.addWidget(m_projects);
    m_asSubtask = new QCheckBox(QStringLiteral("Insert As SubTask"), &window);
    content.addWidget(m_asSubtask);

    const CGTSelectProjectDlgController* controller = Controller();
    if (controller) {
        const std::vector<IGTProject*>& candidates = controller->GetCandidates();
        for (int i = 0; i < int(candidates.size()); ++i)
            m_projects->addItem(QString::fromStdU16String(candidates[size_t(i)]->GetName()), i);
        m_projects->setCurrentIndex(0);
    }
    m_asSubtask->setEnabled(controller && controller->IsSubtaskAllowed());
    m_asSubtask->setChecked(false);
}

bool CGTDlgSelectProject::SaveData()
{
    CGTSelectProjectDlgController* controller = Controller();
    if (!controller || !m_projects)
        return false;
    const std::vector<IGTProject*>& candidates = controller->GetCandidates();
    // With nothing selected, currentData() is invalid and toInt() would give 0, the first
    // candidate; hence the explicit -1. A -1 or an index past the list hands over a null project,
    // and the method still returns true.
    const int index = m_projects->currentIndex() >= 0 ? m_projects->currentData().toInt() : -1;
    IGTProject* project = index >= 0 && index < int(candidates.size()) ? candidates[size_t(index)] : nullptr;
    controller->SetResult(project, m_asSubtask->isChecked(), true);
    return true;
}

void CGTDlgSelectProject::EnableControls(bool on)
{
    if (!m_projects)
        return;
    m_projects->setEnabled(true);
    const CGTSelectProjectDlgController* controller = Controller();
    m_asSubtask->setEnabled(on && controller && controller->IsSubtaskAllowed());
    if (!on)
        m_projects->clear();
}
