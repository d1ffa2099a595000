#pragma once
// The controller of Edit Calendar (dialog 7): SetData takes a workspace's kernel and copies
// the working time of its standard calendar and of every worker's calendar, in that order,
// into the data; Apply writes the data back as one kernel update, so one undo step.
//
// The default working week comes from the application's settings, read at each SetData.

#include "appdata/GTDialogControllers.h"
#include "appdata/GTEditCalendarDlgData.h"

#include <vector>

class IGTApplicationSettings;
class IGTCalendarMS;
class IQNKernel;

class CGTEditCalendarDlgController : public IGTEditCalendarDlgController, public CValueStateListener {
public:
    // settings is borrowed and outlives the controller.
    explicit CGTEditCalendarDlgController(const IGTApplicationSettings& settings);

    void SetData(IQNKernel* kernel) override;
    // The calendars in dialog order.
    std::vector<IGTCalendarMS*> GetCalendars() const { return m_calendars; }
    // The day the month calendar's weeks start on (0 = Sunday).
    int GetWeekStartOn() const;
    // The day the month calendar opens on: the current project's scheduled start; 0 (none)
    // without a project.
    double GetPlanDate() const;

    std::unique_ptr<CNBDlgData> CreateData() override;
    void Apply() override;
    void BeginApply() override;
    void EndApply() override;

    CGTEditCalendarDlgData* GetData() const { return dynamic_cast<CGTEditCalendarDlgData*>(GetDlgData()); }

private:
    const IGTApplicationSettings& m_settings;
    IQNKernel* m_kernel = nullptr; // borrowed for one showing
    std::vector<IGTCalendarMS*> m_calendars;
};
