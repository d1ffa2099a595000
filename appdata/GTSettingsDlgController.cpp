/*
 * Moves the preferences between the application data and the dialog's value states. SetData loads
 * the fields and remembers the application; Apply goes back field by field, writing the value
 * states that are ValueStateModified, and then saves. m_application ties the two together: until
 * SetData has supplied one, Apply returns without touching anything. Choices that the application
 * keeps as a bool are turned into two-valued enums on the way in and compared back to a bool on
 * the way out.
 */
#include "appdata/GTSettingsDlgController.h"

#include "appdata/GTApplicationData.h"

// These numbers stand only until SetData fills the fields from the application.
CGTSettingsDlgData::CGTSettingsDlgData()
{
    currencyDigits.Fill(2);
    hoursPerDay.Fill(8);
    hoursPerWeek.Fill(40);
    daysPerMonth.Fill(20);
}

std::unique_ptr<CNBDlgData> CGTSettingsDlgController::CreateData()
{
    // Fresh data holds constructor defaults, so the old application is forgotten until SetData
    // runs again. Otherwise Apply could write the default showStartupDialog, which has no modified
    // state to hold it back, over the user's choice.
    m_application = nullptr;
    auto data = std::make_unique<CGTSettingsDlgData>();
    data->SetListener(this);
    return data;
}

void CGTSettingsDlgController::SetData(CGTApplicationData* application)
{
    m_filled = false;
    SetActive(false);
    m_application = application;
    CGTSettingsDlgData* data = GetData();
    // With a null application the fields keep what they had, and Apply stays without effect.
    if (data && application) {
        const CNBFormatManager& formats = application->GetFormatManager();
        data->showStartupDialog = application->GetShowStartupDialog();
        data->currencySymbol.Fill(formats.GetCurrencySymbol());
        data->costFormat.Fill(static_cast<ENBCostFormat>(formats.GetCostFormat()));
        data->currencyDigits.Fill(formats.GetCurrencyDigits());
        data->startView.Fill(application->GetStartView() ? GTStartViewProjects : GTStartViewGantt);
        data->hoursPerDay.Fill(application->GetHoursPerDay());
        data->hoursPerWeek.Fill(application->GetHoursPerWeek());
        data->daysPerMonth.Fill(application->GetDaysPerMonth());
        data->weekStartOn.Fill(int(application->GetWeekStartOn()));
        data->autosaveMinutes.Fill(application->GetAutosaveTime());
        data->autosaveProjects.Fill(application->GetAutosaveAllProjects() ? GTSaveAllProjects : GTSaveActiveProject);
        data->autosaveRename.Fill(application->GetAutosaveRename() ? GTSaveAsCopy : GTSaveExistingName);
        data->reportFolder.Fill(application->GetReportPath());
        data->defaultCalendar = &application->GetDefaultCalendarObject();
        data->SetValid(true);
    }
    SetActive(true);
    m_filled = true;
}

int CGTSettingsDlgController::ShowPage(int page)
{
    // Stored first, so GetStartPage already gives this page while the sheet is being opened.
    m_startPage = page;
    return ShowModal();
}

void CGTSettingsDlgController::Apply()
{
    CGTSettingsDlgData* data = GetData();
    CGTApplicationData* application = m_application;
    if (!data || !application)
        return;
    SetActive(false);
    application->SetShowStartupDialog(data->showStartupDialog);
    application->SaveShowStartupDialog();
    {
        // The change object spans the three format setters and ends with this block, before the
        // other settings are written and saved.
        CNBFormatManagerChange change(application->GetFormatManager());
        CNBFormatManager& formats = application->GetFormatManager();
        if (data->currencySymbol.GetState() == ValueStateModified)
            formats.SetCurrencySymbol(data->currencySymbol.Get());
        if (data->costFormat.GetState() == ValueStateModified)
            formats.SetCostFormat(data->costFormat.Get());
        if (data->currencyDigits.GetState() == ValueStateModified)
            formats.SetCurrencyDigits(data->currencyDigits.Get());
    }
    // GTStartViewProjects is written as true and GTStartViewGantt as false, the reverse of the
    // mapping in SetData; the two must be changed together.
    if (data->startView.GetState() == ValueStateModified)
        application->SetStartView(data->startView.Get() == GTStartViewProjects);
    if (data->hoursPerDay.GetState() == ValueStateModified)
        application->SetHoursPerDay(data->hoursPerDay.Get());
    if (data->hoursPerWeek.GetState() == ValueStateModified)
        application->SetHoursPerWeek(data->hoursPerWeek.Get());
    if (data->daysPerMonth.GetState() == ValueStateModified)
        application->SetDaysPerMonth(data->daysPerMonth.Get());
    if (data->weekStartOn.GetState() == ValueStateModified)
        application->SetWeekStartOn(std::uint32_t(data->weekStartOn.Get()));
    if (data->autosaveMinutes.GetState() == ValueStateModified)
        application->SetAutosaveTime(data->autosaveMinutes.Get());
    if (data->autosaveProjects.GetState() == ValueStateModified)
        application->SetAutosaveAllProjects(data->autosaveProjects.Get() == GTSaveAllProjects);
    if (data->autosaveRename.GetState() == ValueStateModified)
        application->SetAutosaveRename(data->autosaveRename.Get() == GTSaveAsCopy);
    if (data->reportFolder.GetState() == ValueStateModified)
        application->SetReportPath(data->reportFolder.Get());
    // Stored at once: a program killed later keeps what the user applied.
    application->SavePreferences();
    SetActive(true);
}
