/*
 * Collects the calendars to edit from the kernel's object managers, has the dialog's data copy
 * them, and later writes the copy back between BeginUpdate and EndUpdate. SetData must run before
 * Apply, which returns without writing while no kernel is set. The kernel and the calendar
 * pointers are kept between the two calls, so the model must stay alive until Apply is done.
 */
#include "appdata/GTEditCalendarDlgController.h"

#include "kernel/QNKernel.h"
#include "model/GTApplicationSettings.h"
#include "model/GTCalendarManagerMS.h"
#include "model/GTClassID.h"
#include "model/GTProject.h"
#include "model/GTProjectManager.h"
#include "model/GTResource.h"
#include "model/GTResourceManager.h"
#include "model/GTTask.h"

CGTEditCalendarDlgController::CGTEditCalendarDlgController(const IGTApplicationSettings& settings)
    : m_settings(settings)
{
}

std::unique_ptr<CNBDlgData> CGTEditCalendarDlgController::CreateData()
{
    auto data = std::make_unique<CGTEditCalendarDlgData>();
    data->SetListener(this);
    return data;
}

int CGTEditCalendarDlgController::GetWeekStartOn() const
{
    return int(m_settings.GetWeekStartOn());
}

double CGTEditCalendarDlgController::GetPlanDate() const
{
    // A missing link anywhere from the kernel to the summary task makes the pointers after it
    // null, and the result is then 0.
    CQNObjectManager_RTTITyped* objects = m_kernel ? m_kernel->GetObjectManager() : nullptr;
    auto* projects = objects ? dynamic_cast<CGTProjectManager*>(objects->GetManagerObject(kGTClassProjectManager))
                             : nullptr;
    IGTProject* project = projects ? projects->GetProjects().GetCurrent() : nullptr;
    IGTTask* summary = project ? project->GetSummaryTask() : nullptr;
    return summary ? summary->GetDesignStart() : 0.0;
}

void CGTEditCalendarDlgController::SetData(IQNKernel* kernel)
{
    SetActive(false);
    m_kernel = kernel;
    m_calendars.clear();
    CQNObjectManager_RTTITyped* objects = kernel ? kernel->GetObjectManager() : nullptr;
    if (objects) {
        if (auto* calendars = dynamic_cast<CGTCalendarManagerMS*>(objects->GetManagerObject(kGTClassCalendarManagerMS)))
            if (IGTCalendarMS* standard = calendars->GetStandardCalendar())
                m_calendars.push_back(standard);
        if (auto* resources = dynamic_cast<CGTResourceManager*>(objects->GetManagerObject(kGTClassResourceManager))) {
            for (IteratorT<IGTResource> it = resources->GetResources(); !it.IsEnd(); it.Next()) {
                const IGTResource* resource = it.GetCurrent();
                // Other resource types and workers without a calendar add nothing to the list.
                if (resource->GetType() == GTResourceWorker && resource->GetCalendarInterface())
                    m_calendars.push_back(resource->GetCalendarInterface());
            }
        }
    }
    // This also runs for a null kernel: the empty list then clears the entries of the previous
    // showing and marks the data invalid.
    if (CGTEditCalendarDlgData* data = GetData()) {
        data->Fill(m_calendars, m_settings.GetDefaultCalendar());
        data->SetValid(!m_calendars.empty());
    }
    SetActive(true);
}

void CGTEditCalendarDlgController::Apply()
{
    CGTEditCalendarDlgData* data = GetData();
    if (!data || !m_kernel)
        return;
    SetActive(false);
    BeginApply();
    data->ApplyToModel();
    EndApply();
    SetActive(true);
}

void CGTEditCalendarDlgController::BeginApply()
{
    // BeginApply and EndApply test the same kernel pointer, so a begun update gets its end as long
    // as SetData does not change the kernel in between.
    if (m_kernel)
        m_kernel->BeginUpdate();
}

void CGTEditCalendarDlgController::EndApply()
{
    if (m_kernel)
        m_kernel->EndUpdate();
}
