#pragma once
// Edit Calendar (dialog 7): the working time of the workspace's calendars, one calendar at a
// time, in a month calendar where whole week days (by their column header) or dates are
// picked and set to follow the default, to work at their own times or not to work.
//
// What the radio buttons and the five rows of start and end times say is committed to the
// days selected so far whenever that selection is about to move: before the month calendar
// changes its selection, before another calendar is chosen, on Apply and on OK. A refused
// row keeps the selection, the calendar and the dialog as they are. Apply and OK write the
// whole data into the model as one kernel update; Cancel drops what was not applied.

#include "appdata/GTWorkingTimeText.h"
#include "controls/calendar/QNCalendarCtrl.h"
#include "dialogs/common/GTDialog.h"
#include "platform/WQNWndWin.h"

#include <QPointer>

#include <array>
#include <memory>

class CGTEditCalendarDlgController;
class CGTEditCalendarDlgData;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CGTDlgEditCalendar : public CGTDialog, public IQNCalendarCtrlListener {
public:
    static constexpr int kRows = 5;

    CGTDlgEditCalendar();
    ~CGTDlgEditCalendar() override;

    // Stores the dirty flag; a dirty dialog offers Apply.
    virtual void SetDirty(bool dirty);
    virtual void EnableTimeEdits(bool enable);
    // After the user left an edit: the text rewritten as HH:MM and "Nondefault times" chosen.
    virtual bool NormalizeTimeEdit(bool isStart, int row);

    // CNBDialog: the dialog fills itself in OnInitDialog.
    bool SaveData() override { return true; }
    void EnableControls(bool on) override;
    void FillControls(CNBDlgData*) override {}

    // IQNCalendarCtrlListener
    std::int32_t GetDayKind(CQNCalendarCtrl* control, double date) override;
    bool CanChangeSelection(CQNCalendarCtrl* control, const std::vector<std::int32_t>& weekdays,
                            const std::vector<double>& dates) override;
    void OnSelectionChanged(CQNCalendarCtrl* control) override;

    // While shown: the month calendar and its window.
    CQNCalendarCtrl* GetCalendarCtrl() const { return m_calendar.get(); }
    CWQNWndWin* GetCalendarWindow() const { return m_host; }

protected:
    void OnInitDialog(CGTDialogWindow& window, QBoxLayout& content) override;
    bool CheckControls() override;

private:
    CGTEditCalendarDlgController* Controller() const;
    CGTEditCalendarDlgData* Data() const;
    bool CommitSelection();
    void OnApply();
    void OnCalendarChosen(int index);
    void CheckRadio(QRadioButton* radio);
    std::vector<SGTShiftRowText> RowTexts() const;

    std::unique_ptr<CQNCalendarCtrl> m_calendar;
    // The controls of the current showing, owned by its window.
    QPointer<CWQNWndWin> m_host;
    QPointer<QComboBox> m_calendars;
    QPointer<QLabel> m_setAsLabel;
    QPointer<QRadioButton> m_default;
    QPointer<QRadioButton> m_nondefault;
    QPointer<QRadioButton> m_nonworking;
    std::array<QPointer<QLineEdit>, kRows> m_starts;
    std::array<QPointer<QLineEdit>, kRows> m_ends;
    QPointer<QPushButton> m_apply;
    bool m_dirty = false;
    bool m_timesTyped = false;
};
