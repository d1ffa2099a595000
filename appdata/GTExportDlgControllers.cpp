/*
 * Runs the two export option dialogs and turns their outcome into export options. In both,
 * AskOptions calls ShowModal, which resets the data before the dialog opens; Apply then marks the
 * data confirmed, and AskOptions copies the choices out. The caller's options are written only
 * after a confirmed showing, so a cancelled one leaves them as they were.
 */
#include "appdata/GTExportDlgControllers.h"

#include "appdata/GTDocumentOperations.h"
#include "kernel/QNKernel.h"
#include "model/GTDocument.h"
#include "model/GTProjectManager.h"

CGTExportOutlineDlgData* CGTExportOutlineDlgController::Data() const
{
    // Null when there is no data or it is of another type; callers test for it, and the getters
    // then answer false.
    return dynamic_cast<CGTExportOutlineDlgData*>(GetDlgData());
}

int CGTExportOutlineDlgController::ShowModal()
{
    // The data can still hold the answers of an earlier showing. The starting values come from
    // here, not from the struct, whose includeSubprojects begins as false.
    if (CGTExportOutlineDlgData* data = Data()) {
        data->useBlanks = false;
        data->includeSubprojects = true;
        // Only an OK of this showing confirms.
        data->confirmed = false;
    }
    return CNBDialogController::ShowModal();
}

void CGTExportOutlineDlgController::Apply()
{
    if (CGTExportOutlineDlgData* data = Data())
        data->confirmed = true;
}

std::unique_ptr<CNBDlgData> CGTExportOutlineDlgController::CreateData()
{
    return std::make_unique<CGTExportOutlineDlgData>();
}

bool CGTExportOutlineDlgController::UseBlanks() const
{
    return Data() && Data()->useBlanks;
}

bool CGTExportOutlineDlgController::IncludeSubprojects() const
{
    return Data() && Data()->includeSubprojects;
}

bool CGTExportOutlineDlgController::IsConfirmed() const
{
    return Data() && Data()->confirmed;
}

bool CGTExportOutlineDlgController::AskOptions(GTOutlineExportOptions& options)
{
    // ShowModal has to be called before IsConfirmed is read, since it clears the confirmation of
    // the previous showing.
    if (ShowModal() == 0 || !IsConfirmed())
        return false;
    options.indentChar = UseBlanks() ? 1 : 0;
    options.includeSubprojects = IncludeSubprojects();
    return true;
}

CGTExportMSProjectXMLDlgData* CGTExportMSProjectXMLDlgController::Data() const
{
    return dynamic_cast<CGTExportMSProjectXMLDlgData*>(GetDlgData());
}

int CGTExportMSProjectXMLDlgController::ShowModal()
{
    // The project list is left alone here, because AskOptions sets it just before the showing.
    if (CGTExportMSProjectXMLDlgData* data = Data()) {
        data->includeSubprojects = true;
        data->projectId = 0;
        data->confirmed = false;
    }
    return CNBDialogController::ShowModal();
}

void CGTExportMSProjectXMLDlgController::Apply()
{
    if (CGTExportMSProjectXMLDlgData* data = Data())
        data->confirmed = true;
}

std::unique_ptr<CNBDlgData> CGTExportMSProjectXMLDlgController::CreateData()
{
    return std::make_unique<CGTExportMSProjectXMLDlgData>();
}

void CGTExportMSProjectXMLDlgController::SetProjects(const std::map<std::int32_t, std::u16string>& projects)
{
    CGTExportMSProjectXMLDlgData* data = Data();
    // Handing in the data's own map is allowed; there is then nothing to copy.
    if (data && &data->projects != &projects)
        data->projects = projects;
}

bool CGTExportMSProjectXMLDlgController::IsConfirmed() const
{
    return Data() && Data()->confirmed;
}

bool CGTExportMSProjectXMLDlgController::IncludeSubprojects() const
{
    return Data() && Data()->includeSubprojects;
}

std::int32_t CGTExportMSProjectXMLDlgController::GetSelectedProject() const
{
    return Data() ? Data()->projectId : 0;
}

bool CGTExportMSProjectXMLDlgController::AskOptions(CGTDocument& document, MSProjectXmlExportOptions& options)
{
    // Without a kernel or project manager the map stays empty and the dialog is still shown. The
    // empty map also replaces the names left from another document.
    std::map<std::int32_t, std::u16string> projects;
    CQNKernel* kernel = document.GetKernel();
    auto* objects = kernel ? kernel->GetObjectManager() : nullptr;
    if (auto* manager = objects ? dynamic_cast<IGTProjectManager*>(objects->GetManagerObject(kGTClassProjectManager)) : nullptr) {
        for (auto it = manager->GetProjects(); !it.IsEnd(); it.Next())
            projects.emplace(it.GetCurrent()->GetID(), it.GetCurrent()->GetName());
    }
    SetProjects(projects);
    if (ShowModal() == 0 || !IsConfirmed())
        return false;
    // An id of 0 stands for all projects, which is also what an untouched dialog yields.
    options.projectId = GetSelectedProject();
    options.includeSubprojects = IncludeSubprojects();
    return true;
}
