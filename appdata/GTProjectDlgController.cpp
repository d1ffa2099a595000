/*
 * Fills the project pane from the selected projects and writes an edited field back to all of
 * them. SetSelection fills the data through RefillPane while the listener is inactive, and
 * OnValueChanged later picks the project setter by field id. The ids 0 to 3 used in both must
 * match the numbers given to the value states in the data class.
 */
#include "appdata/GTProjectDlgController.h"

#include "appdata/GTPaneRefill.h"
#include "kernel/QNKernel.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTProject.h"

std::unique_ptr<CNBDlgData> CGTProjectDlgController::CreateData()
{
    auto data = std::make_unique<CGTProjectDlgData>();
    data->SetListener(this);
    return data;
}

void CGTProjectDlgController::SetSelection(const std::vector<IGTProject*>& projects, IQNKernel* kernel)
{
    // The selection and kernel are replaced inside the fill, not before it, because RefillPane
    // first saves pending edits and those must still reach the old projects.
    RefillPane(*this, *this, [&] {
        m_projects.clear();
        for (IGTProject* project : projects)
            if (project && !project->IsDeleted())
                m_projects.push_back(project);
        m_kernel = kernel;
        CGTProjectDlgData* data = GetData();
        if (!data)
            return;
        // With nothing selected the data is only marked invalid; the field values stay as they
        // were.
        data->SetValid(!m_projects.empty());
        if (m_projects.empty())
            return;
        const IGTProject& first = *m_projects.front();
        data->name.Fill(first.GetName());
        data->start.Fill(first.GetStart());
        data->company.Fill(first.GetCompany());
        data->author.Fill(first.GetAuthor());
        // Each project is compared with the first one's values. For starts of 10, 10 and 12 the
        // third marks the field, and a later match does not clear the mark.
        for (std::size_t i = 1; i < m_projects.size(); ++i) {
            const IGTProject& other = *m_projects[i];
            auto differ = [data](int id, bool differs) {
                if (differs)
                    data->SetState(id, ValueStateSelectionDiffers);
            };
            differ(0, other.GetName() != data->name.Get());
            differ(1, other.GetStart() != data->start.Get());
            differ(2, other.GetCompany() != data->company.Get());
            differ(3, other.GetAuthor() != data->author.Get());
        }
    });
}

void CGTProjectDlgController::OnValueChanged(CBaseValueState*, int id)
{
    CGTProjectDlgData* data = GetData();
    if (!m_kernel || !data)
        return;
    // The end of the update refills the pane: work on a copy of the selection.
    const std::vector<IGTProject*> projects = m_projects;
    CQNUpdateBracket<IQNKernel> update(*m_kernel);
    for (IGTProject* project : projects) {
        // The pointers were checked when the selection was pushed, but a project may have been
        // marked deleted since.
        if (project->IsDeleted())
            continue;
        switch (id) {
        case 0: project->SetName(data->name.Get()); break;
        case 1: project->SetStart(data->start.Get()); break;
        case 2: project->SetCompany(data->company.Get()); break;
        case 3: project->SetAuthor(data->author.Get()); break;
        default: break;
        }
    }
}
