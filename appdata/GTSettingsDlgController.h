#pragma once
// Preferences (dialog 15): the program-wide settings of the application data. SetData copies
// them into the data; the sheet's pages edit the data (the default-calendar page writes the
// working days and intervals straight into the application's default calendar); Apply writes
// back every value the user changed and writes the preferences to the store at once (OK and
// Apply Now both apply).

#include "appdata/GTDialogControllers.h"
#include "appdata/NBDialogData.h"
#include "format/NBFormatManager.h"

#include <string>

class CGTApplicationData;
class CGTDefaultCalendar;

enum EGTStartView : int { GTStartViewGantt = 0, GTStartViewProjects = 1 };
enum EGTSaveProj : int { GTSaveActiveProject = 0, GTSaveAllProjects = 1 };
enum EGTSaveRename : int { GTSaveExistingName = 0, GTSaveAsCopy = 1 };

class CGTSettingsDlgData : public CNBDlgData {
public:
    CGTSettingsDlgData();

    // Not a value state: written back on every apply.
    bool showStartupDialog = true;
    CValueStateT<std::u16string, 0> currencySymbol{this};
    CValueStateT<ENBCostFormat, 1> costFormat{this};
    CValueStateT<int, 2> currencyDigits{this};
    CValueStateT<EGTStartView, 3> startView{this};
    CValueStateT<int, 4> hoursPerDay{this};
    CValueStateT<int, 5> hoursPerWeek{this};
    CValueStateT<int, 6> daysPerMonth{this};
    CValueStateT<int, 7> weekStartOn{this}; // 0 = Sunday
    CValueStateT<int, 8> autosaveMinutes{this}; // 0 = off
    CValueStateT<EGTSaveProj, 9> autosaveProjects{this};
    CValueStateT<EGTSaveRename, 10> autosaveRename{this};
    CValueStateT<std::u16string, 11> reportFolder{this};
    // The application's; not owned. The default-calendar page edits it in place.
    CGTDefaultCalendar* defaultCalendar = nullptr;
};

class CGTSettingsDlgController : public IGTSettingsDlgController, public CValueStateListener {
public:
    void SetData(CGTApplicationData* application) override;
    // Shows the sheet on a page; non-zero unless cancelled.
    int ShowPage(int page) override;
    int GetStartPage() const { return m_startPage; }

    std::unique_ptr<CNBDlgData> CreateData() override;
    void Apply() override;

    CGTSettingsDlgData* GetData() const { return dynamic_cast<CGTSettingsDlgData*>(GetDlgData()); }

private:
    CGTApplicationData* m_application = nullptr; // borrowed
    bool m_filled = false;
    int m_startPage = 0;
};
