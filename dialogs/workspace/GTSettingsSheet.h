#pragma once
// The Preferences sheet (dialog 15) and its pages, in tab order: General (start view, start-up
// dialog, currency), Default calendar (the default working week, the first day of the week and
// the unit rates) and Save (report folder, auto-save). Each page saves into the controller's
// CGTSettingsDlgData only when it was opened in the showing; the controller applies what
// changed.

#include "dialogs/common/GTPropertyPage.h"
#include "dialogs/common/GTPropertySheet.h"
#include "dialogs/common/GTSpinCount.h"
#include "dialogs/common/GTTimeEdit.h"

#include <QPointer>

#include <array>
#include <memory>

class CGTSettingsDlgData;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CGTSettingsPageBase : public CGTPropertyPage {
public:
    using CGTPropertyPage::CGTPropertyPage;

protected:
    CGTSettingsDlgData* Data() const;
};

class CGTSettingsGeneralPage : public CGTSettingsPageBase {
public:
    CGTSettingsGeneralPage();
    ~CGTSettingsGeneralPage() override;
    bool SavePage(CNBDlgData* data) override;
    void FillPage() override;

protected:
    void OnInitDialog(QWidget& window) override;

private:
    // The placement list shows the sample amount with the symbol and digits typed so far.
    void RebuildPlacements();

    QPointer<QComboBox> m_startView;
    QPointer<QCheckBox> m_showStartup;
    QPointer<QLineEdit> m_symbol;
    QPointer<QComboBox> m_placement;
    std::unique_ptr<CGTSpinCount> m_digits;
};

class CGTSettingsCalendarPage : public CGTSettingsPageBase {
public:
    static constexpr int kRows = 5;
    CGTSettingsCalendarPage();
    ~CGTSettingsCalendarPage() override;
    bool SavePage(CNBDlgData* data) override;
    void FillPage() override;

protected:
    void OnInitDialog(QWidget& window) override;

private:
    std::array<QPointer<QCheckBox>, 7> m_weekdays;
    std::array<QPointer<CGTTimeEdit>, kRows> m_starts;
    std::array<QPointer<CGTTimeEdit>, kRows> m_ends;
    QPointer<QComboBox> m_weekStart;
    std::unique_ptr<CGTSpinCount> m_hoursPerDay;
    std::unique_ptr<CGTSpinCount> m_hoursPerWeek;
    std::unique_ptr<CGTSpinCount> m_daysPerMonth;
};

class CGTSettingsSavePage : public CGTSettingsPageBase {
public:
    CGTSettingsSavePage();
    ~CGTSettingsSavePage() override;
    bool SavePage(CNBDlgData* data) override;
    void FillPage() override;

protected:
    void OnInitDialog(QWidget& window) override;

private:
    void EnableAutosave(bool on);
    void PickFolder();

    QPointer<QLineEdit> m_folder;
    QPointer<QPushButton> m_browse;
    QPointer<QCheckBox> m_autosave;
    std::unique_ptr<CGTSpinCount> m_minutes;
    QPointer<QRadioButton> m_activeOnly;
    QPointer<QRadioButton> m_allUnsaved;
    QPointer<QRadioButton> m_existingName;
    QPointer<QRadioButton> m_asCopy;
};

class CGTSettingsSheet : public CGTPropertySheet {
public:
    CGTSettingsSheet();
    ~CGTSettingsSheet() override;
    // Opens on the page the controller was asked for.
    void PreparePages() override;

private:
    CGTSettingsGeneralPage m_general;
    CGTSettingsCalendarPage m_calendar;
    CGTSettingsSavePage m_save;
};
