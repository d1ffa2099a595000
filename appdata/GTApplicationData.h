#pragma once
// The program-wide settings: the user's preferences, the default working week new workspaces
// copy, the format manager, the font source and the dialog factory with every dialog
// controller. The application object makes the one instance after the preferences store has
// its application key, installs it (SetApplicationData) and deletes it at exit; everything else
// reaches it through GetApplicationData.
//
// Construction reads section "Preferences" and destruction writes it back, except
// "ShowStartupDialog", which its editors write at once (SaveShowStartupDialog). A missing value
// or one outside its range keeps the default; nothing is reported. Listeners hear a
// CGTNotificationApplicationMessage of kind 0 whenever the first day of the week is set.

#include "appdata/NBDialogFactory.h"
#include "appdata/QNFilterManager.h"
#include "format/NBFormatManager.h"
#include "framework/QNFontDataSrc.h"
#include "kernel/QNBroadcaster.h"
#include "kernel/QNNotification.h"
#include "model/GTApplicationSettings.h"
#include "model/GTDefaultCalendar.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

QN_DECLARE_CLASS_RECORD(CGTNotificationApplicationMessage);
QN_DECLARE_CLASS_RECORD(CGTApplicationData);

// Kind 0: the first day of the week was set; the value is the day (0 = Sunday).
class CGTNotificationApplicationMessage : public CQNNotificationMessage {
public:
    QN_RTTI_CLASS(CGTNotificationApplicationMessage)
    CGTNotificationApplicationMessage(std::int32_t kind, std::int32_t value) : CQNNotificationMessage(kind, value, 0) {}
    std::int32_t GetValue() const { return static_cast<std::int32_t>(GetFirst()); }
};

class CGTApplicationData : public CQNBroadcaster, public IGTApplicationSettings {
public:
    QN_RTTI_CLASS(CGTApplicationData)

    // What the auto-save interval drives: the main frame's timer (minutes, 0 stops it).
    using AutosaveTimerHook = std::function<void(int minutes)>;

    // load: read section "Preferences" (and write it back at destruction).
    explicit CGTApplicationData(bool load = true);
    ~CGTApplicationData() override;

    CNBDialogFactory& GetDialogFactory() { return m_dialogFactory; }
    // The saved filters of section "Filters", loaded after the preferences.
    CQNFilterManager& GetFilterManager() { return m_filterManager; }
    CGTDefaultCalendar& GetDefaultCalendarObject() { return m_defaultCalendar; }
    CNBFormatManager& GetFormatManager() { return *m_formatManager; }
    CQNFontDataSrc& GetFontSource() { return m_fontSource; }

    // IGTApplicationSettings
    std::unique_ptr<IQNSerializationItem> CreateFormatManager() override;
    std::int32_t GetHoursPerDay() const override { return m_hoursPerDay; }
    std::int32_t GetHoursPerWeek() const override { return m_hoursPerWeek; }
    std::int32_t GetDaysPerMonth() const override { return m_daysPerMonth; }
    std::uint32_t GetWeekStartOn() const override { return static_cast<std::uint32_t>(m_weekStartOn); }
    // Stores the day and tells the listeners, also when it did not change.
    void SetWeekStartOn(std::uint32_t day) override;
    const CGTDefaultCalendar& GetDefaultCalendar() const override { return m_defaultCalendar; }
    void SetDefaultCalendar(const CGTDefaultCalendar& calendar) override { m_defaultCalendar = calendar; }

    // The preferences the dialogs and the start-up screen edit.
    bool GetStartView() const { return m_startView != 0; }
    void SetStartView(bool projectList) { m_startView = projectList ? 1 : 0; }
    void SetHoursPerDay(std::int32_t hours) { m_hoursPerDay = hours; }
    void SetHoursPerWeek(std::int32_t hours) { m_hoursPerWeek = hours; }
    void SetDaysPerMonth(std::int32_t days) { m_daysPerMonth = days; }
    bool GetAutosaveAllProjects() const { return m_autosaveAllProjects != 0; }
    void SetAutosaveAllProjects(bool all) { m_autosaveAllProjects = all ? 1 : 0; }
    bool GetAutosaveRename() const { return m_autosaveRename != 0; }
    void SetAutosaveRename(bool rename) { m_autosaveRename = rename ? 1 : 0; }
    std::u16string GetReportPath() const { return m_reportPath; }
    // Tells the hook (where reports are written) of the new folder.
    void SetReportPath(std::u16string path);
    using ReportPathHook = std::function<void(const std::u16string& path)>;
    void SetReportPathHook(ReportPathHook hook) { m_reportPathHook = std::move(hook); }
    int GetAutosaveTime() const { return m_autosaveTime; }
    // Does nothing for the current value; otherwise stores it and restarts (or, for 0, stops)
    // the auto-save timer through the hook.
    void SetAutosaveTime(int minutes);
    void SetAutosaveTimerHook(AutosaveTimerHook hook) { m_autosaveTimerHook = std::move(hook); }
    bool GetShowStartupDialog() const { return m_showStartupDialog; }
    void SetShowStartupDialog(bool show) { m_showStartupDialog = show; }
    // Writes "ShowStartupDialog" now (1 shown, 0 not).
    void SaveShowStartupDialog() const;

    // Section "Preferences": what construction and destruction run.
    void LoadPreferences();
    void SavePreferences() const;

private:
    void LoadWorkingTime(const std::uint8_t* bytes, size_t size);

    CNBDialogFactory m_dialogFactory;
    CQNFilterManager m_filterManager;
    CGTDefaultCalendar m_defaultCalendar;
    std::unique_ptr<CNBFormatManager> m_formatManager;
    int m_startView = 0;
    std::int32_t m_hoursPerDay = 8;
    std::int32_t m_hoursPerWeek = 40;
    std::int32_t m_daysPerMonth = 20;
    int m_autosaveAllProjects = 0;
    int m_autosaveRename = 0;
    std::u16string m_reportPath;
    int m_weekStartOn = 0;
    int m_autosaveTime = 0;
    CQNFontDataSrc m_fontSource;
    bool m_showStartupDialog = true;
    bool m_saveAtExit;
    AutosaveTimerHook m_autosaveTimerHook;
    ReportPathHook m_reportPathHook;
};

// The application's one instance; null before the application installs it.
CGTApplicationData* GetApplicationData();
void SetApplicationData(CGTApplicationData* data);
