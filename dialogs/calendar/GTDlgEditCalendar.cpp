/*
 * Moves working days between the month calendar, the controls and the controller's data. The month
 * calendar asks this dialog, as its listener, what kind a day is and whether its selection may
 * move. OnSelectionChanged loads the focused day into the radio buttons and time rows and clears
 * the flags m_dirty and m_timesTyped. CanChangeSelection goes the other way and turns the controls
 * into day records; Apply, OK and the calendar list reach it through CommitSelection. Records then
 * wait in the data until the controller's Apply runs.
 */
#include "dialogs/calendar/GTDlgEditCalendar.h"

#include "appdata/GTEditCalendarDlgController.h"
#include "appdata/GTTexts.h"
#include "framework/QNMessageBox.h"
#include "kernel/QNDateTime.h"
#include "model/GTCalendarMS.h"
#include "platform/WQNView.h"
#include "platform/WQNWndWin.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

namespace {

// A time edit that says when the user leaves it.
class CTimeLineEdit : public QLineEdit {
public:
    CTimeLineEdit(QWidget* parent, std::function<void()> left) : QLineEdit(parent), m_left(std::move(left)) {}

protected:
    void focusOutEvent(QFocusEvent* event) override
    {
        // The base finishes its own focus handling first, because the callback may rewrite the
        // text of this edit.
        QLineEdit::focusOutEvent(event);
        if (m_left)
            m_left();
    }

private:
    std::function<void()> m_left;
};

void Say(const QNStringId& text)
{
    ShowMessageBox(text.Text(), GTText::ApplicationName.Text(), 0);
}

} // namespace

CGTDlgEditCalendar::CGTDlgEditCalendar() : CGTDialog(QStringLiteral("Edit Calendar"), EGTModalResultKind::PlatformResult)
{
}

CGTDlgEditCalendar::~CGTDlgEditCalendar() = default;

CGTEditCalendarDlgController* CGTDlgEditCalendar::Controller() const
{
    return dynamic_cast<CGTEditCalendarDlgController*>(GetController());
}

CGTEditCalendarDlgData* CGTDlgEditCalendar::Data() const
{
    CGTEditCalendarDlgController* controller = Controller();
    return controller ? controller->GetData() : nullptr;
}

void CGTDlgEditCalendar::OnInitDialog(CGTDialogWindow& window, QBoxLayout& content)
{
    // The view object serves one showing after another, so flags left by a cancelled one must not
    // cause a commit here.
    m_dirty = false;
    m_timesTyped = false;

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("For:"), &window));
    m_calendars = new QComboBox(&window);
    m_calendars->setObjectName(QStringLiteral("calendar"));
    m_calendars->setMinimumWidth(200);
    top->addWidget(m_calendars, 1);
    content.addLayout(top);

    auto* body = new QHBoxLayout;
    auto* setAs = new QVBoxLayout;
    m_setAsLabel = new QLabel(QStringLiteral("Set selected day(s) as:"), &window);
    setAs->addWidget(m_setAsLabel);
    m_default = new QRadioButton(QStringLiteral("Default"), &window);
    m_nondefault = new QRadioButton(QStringLiteral("Nondefault times"), &window);
    m_nonworking = new QRadioButton(QStringLiteral("Nonworking day"), &window);
    for (QRadioButton* radio : {m_default.data(), m_nondefault.data(), m_nonworking.data()})
        setAs->addWidget(radio);
    setAs->addStretch(1);
    body->addLayout(setAs);

    m_host = new CWQNWndWin(&window);
    m_host->setObjectName(QStringLiteral("month"));
    m_host->setFixedSize(231, 175);
    body->addWidget(m_host);

    auto* times = new QGridLayout;
    times->addWidget(new QLabel(QStringLiteral("From:"), &window), 0, 0);
    times->addWidget(new QLabel(QStringLiteral("To:"), &window), 0, 1);
    for (int row = 0; row < kRows; ++row) {
        for (bool isStart : {true, false}) {
            // Tabbing through untouched rows must not make the dialog dirty or move the radio
            // mark, hence the test. The flag is shared by all the edits: once one was typed in,
            // leaving another normalizes that one too.
            auto* edit = new CTimeLineEdit(&window, [this, isStart, row] {
                if (m_timesTyped)
                    NormalizeTimeEdit(isStart, row);
            });
            edit->setObjectName(QStringLiteral("%1%2").arg(isStart ? "start" : "end").arg(row));
            edit->setMaximumWidth(70);
            // textEdited comes from the user's typing and not from setText, so filling the rows in
            // OnSelectionChanged does not count as typing.
            QObject::connect(edit, &QLineEdit::textEdited, edit, [this] { m_timesTyped = true; });
            (isStart ? m_starts : m_ends)[size_t(row)] = edit;
            times->addWidget(edit, row + 1, isStart ? 0 : 1);
        }
    }
    times->setRowStretch(kRows + 1, 1);
    body->addLayout(times);
    content.addLayout(body);

    // clicked comes from the user and not from setChecked, so CheckRadio can move the mark without
    // making the dialog dirty.
    QObject::connect(m_default, &QRadioButton::clicked, m_default, [this] { SetDirty(true), EnableTimeEdits(true); });
    QObject::connect(m_nondefault, &QRadioButton::clicked, m_nondefault, [this] { SetDirty(true), EnableTimeEdits(true); });
    QObject::connect(m_nonworking, &QRadioButton::clicked, m_nonworking, [this] { SetDirty(true), EnableTimeEdits(false); });

    m_apply = GetButtons()->addButton(QStringLiteral("Apply"), QDialogButtonBox::ApplyRole);
    m_apply->setEnabled(false);
    QObject::connect(m_apply, &QPushButton::clicked, m_apply, [this] { OnApply(); });

    // The month calendar lays itself out from its window's client size when it is attached,
    // which is before the dialog is shown and the scroll area places its viewport.
    m_host->ensurePolished();
    m_host->viewport()->setGeometry(m_host->contentsRect());
    m_calendar = std::make_unique<CQNCalendarCtrl>();
    m_calendar->SetListener(this);
    m_host->GetView()->AddListener(m_calendar.get());

    CGTEditCalendarDlgController* controller = Controller();
    const std::vector<IGTCalendarMS*> calendars = controller ? controller->GetCalendars() : std::vector<IGTCalendarMS*>{};
    for (IGTCalendarMS* calendar : calendars)
        m_calendars->addItem(QString::fromStdU16String(calendar->GetName()));
    // activated is not emitted by setCurrentIndex, so the first calendar has to be selected in the
    // data by hand below.
    QObject::connect(m_calendars, &QComboBox::activated, m_calendars, [this](int index) { OnCalendarChosen(index); });
    if (CGTEditCalendarDlgData* data = Data(); data && !calendars.empty()) {
        m_calendars->setCurrentIndex(0);
        data->SelectCalendar(calendars.front());
    }
    m_calendar->ClearSelection();
    m_calendar->SetFirstDayOfWeek(controller ? controller->GetWeekStartOn() : 0);
    // The plan's month, where its working time matters; today's without a plan.
    double shown = controller ? controller->GetPlanDate() : 0.0;
    // Written as a negation so that a NaN falls back to today just as 0 does.
    if (!(shown > 0.0)) {
        CQNDateTime today;
        today.SetToday();
        shown = today.GetDayNumber();
    }
    m_calendar->ShowMonthOf(shown);
    // Brings the radios and rows into line with the calendar before the user's first action.
    OnSelectionChanged(m_calendar.get());
}

void CGTDlgEditCalendar::SetDirty(bool dirty)
{
    m_dirty = dirty;
    // Clearing the flag leaves the button alone. Days already committed to the data may still wait
    // to be applied after the selection has moved on, so Apply must stay available for them.
    if (dirty && m_apply)
        m_apply->setEnabled(true);
}

void CGTDlgEditCalendar::EnableTimeEdits(bool enable)
{
    for (int row = 0; row < kRows; ++row) {
        if (m_starts[size_t(row)])
            m_starts[size_t(row)]->setEnabled(enable);
        if (m_ends[size_t(row)])
            m_ends[size_t(row)]->setEnabled(enable);
    }
}

void CGTDlgEditCalendar::EnableControls(bool on)
{
    // Without a window the control pointers are null, and the lines below use them unchecked.
    if (!GetWindow())
        return;
    m_calendars->setEnabled(on);
    m_setAsLabel->setEnabled(on);
    for (QRadioButton* radio : {m_default.data(), m_nondefault.data(), m_nonworking.data()})
        radio->setEnabled(on);
    EnableTimeEdits(on);
}

bool CGTDlgEditCalendar::NormalizeTimeEdit(bool isStart, int row)
{
    QLineEdit* edit = (isStart ? m_starts : m_ends)[size_t(row)];
    if (!edit)
        return false;
    // Set before the parse, so a text that does not read turns Apply on as well. That text stays
    // as typed and the radio stays put; CanChangeSelection judges it at the next commit.
    SetDirty(true);
    const std::optional<double> time = GTParseTimeOfDay(edit->text().toStdU16String());
    if (!time)
        return false;
    edit->setText(QString::fromStdU16String(GTFormatTimeOfDay(*time)));
    CheckRadio(m_nondefault);
    return true;
}

// Checks the given button and clears the others. Null clears all three, which OnSelectionChanged
// uses when no day has the focus.
void CGTDlgEditCalendar::CheckRadio(QRadioButton* radio)
{
    for (QRadioButton* r : {m_default.data(), m_nondefault.data(), m_nonworking.data()}) {
        if (!r)
            continue;
        // Exclusive buttons cannot all be cleared.
        r->setAutoExclusive(false);
        r->setChecked(r == radio);
        r->setAutoExclusive(true);
    }
}

std::int32_t CGTDlgEditCalendar::GetDayKind(CQNCalendarCtrl*, double date)
{
    CGTEditCalendarDlgData* data = Data();
    return data ? data->GetDayKind(date) : GTDayWorking;
}

std::vector<SGTShiftRowText> CGTDlgEditCalendar::RowTexts() const
{
    // Blank rows are kept, so an index in the result is also the row of the edit.
    // CanChangeSelection needs that to focus the refused one.
    std::vector<SGTShiftRowText> rows;
    for (int row = 0; row < kRows; ++row)
        rows.push_back({m_starts[size_t(row)]->text().toStdU16String(), m_ends[size_t(row)]->text().toStdU16String()});
    return rows;
}

// Commits the controls to the given days and answers whether the selection may move. The rows are
// checked first, then one record is built for all days, so a refusal happens before anything is
// written.
bool CGTDlgEditCalendar::CanChangeSelection(CQNCalendarCtrl*, const std::vector<std::int32_t>& weekdays,
                                            const std::vector<double>& dates)
{
    CGTEditCalendarDlgData* data = Data();
    // Without an edit nothing is written, so just clicking through the days does not give them
    // records of their own.
    if ((!m_dirty && !m_timesTyped) || !data || !GetWindow())
        return true;
    const SGTShiftCheck check = GTCheckShiftRows(RowTexts(), EGTShiftRule::Rising);
    auto refuse = [&](const QNStringId& message) {
        Say(message);
        // The check names the row and the side: atEnd with row 2 puts the focus into the third
        // "To" edit.
        QLineEdit* edit = (check.atEnd ? m_ends : m_starts)[size_t(check.row)];
        edit->setFocus();
        return false;
    };
    // A format error refuses under any radio button, even "Nonworking day". The period and start
    // errors below matter only when the rows are going to be stored.
    if (check.error == EGTShiftError::Format)
        return refuse(GTText::MessageCalendarInvalidFormat);

    SGTCalendarDayRecord record;
    if (!m_nonworking->isChecked()) {
        record.working = true;
        // Typed times win over a checked "Default": the radio moves only when the edit is left,
        // and the commit can come before that.
        if (m_nondefault->isChecked() || m_timesTyped) {
            if (check.error == EGTShiftError::Period)
                return refuse(GTText::MessageCalendarInvalidPeriod);
            if (check.error == EGTShiftError::Start)
                return refuse(GTText::MessageCalendarInvalidStart);
            record.shifts = check.shifts;
        }
    }
    // The default is meant either by "Default" with no typed times, or by "Nondefault times" whose
    // rows equal the default shifts of weekday 0. Null then replaces the record, but only where
    // the default of the day in question is working; otherwise the record itself is stored.
    const bool useDefault = (m_default->isChecked() && !m_timesTyped)
                            || (m_nondefault->isChecked() && GTSameShifts(record.shifts, data->GetDefaultDay(0).shifts));
    for (std::int32_t weekday : weekdays) {
        if (weekday < 0 || weekday > 6)
            continue;
        data->SetWeekdayRecord(weekday, useDefault && data->GetDefaultDay(weekday).working ? nullptr : &record);
    }
    for (double date : dates) {
        // A date without a day number is passed over; the other dates are still written.
        const std::optional<std::int32_t> day = GTDayNumberOf(date);
        if (!day)
            continue;
        // Each date is held against the default of its own weekday, so one selection can store
        // null for some dates and the record for others.
        const int weekday = GTWeekDayOf(*day);
        data->SetDateRecord(date, useDefault && data->GetDefaultDay(weekday).working ? nullptr : &record);
    }
    return true;
}

// Shows the focus item alone, even when several days are selected; a later commit writes these
// controls to the whole selection.
void CGTDlgEditCalendar::OnSelectionChanged(CQNCalendarCtrl*)
{
    CGTEditCalendarDlgData* data = Data();
    if (!GetWindow() || !m_calendar)
        return;
    std::int32_t weekday = -1;
    double date = 0.0;
    std::optional<SGTResolvedDay> day;
    // A weekday of 0 or more means a column header has the focus; with -1 the date counts.
    if (data && m_calendar->GetFocusItem(weekday, date))
        day = weekday >= 0 ? data->GetWeekdayRecord(weekday) : data->GetDateRecord(date);
    const bool radiosOn = day.has_value();
    for (QRadioButton* radio : {m_default.data(), m_nondefault.data(), m_nonworking.data()})
        radio->setEnabled(radiosOn);
    // Inheritance is tested before the working state, so a day off that follows the default shows
    // "Default" and not "Nonworking day". A working day with its own record that does not differ
    // shows "Default" too.
    if (!day) {
        EnableTimeEdits(false);
        CheckRadio(nullptr);
    } else if (day->inherited) {
        CheckRadio(m_default);
    } else if (day->record.working && day->differs) {
        CheckRadio(m_nondefault);
    } else if (day->record.working) {
        CheckRadio(m_default);
    } else {
        CheckRadio(m_nonworking);
    }
    EnableTimeEdits(day && day->record.working);
    for (int row = 0; row < kRows; ++row) {
        // With two shifts, rows 0 and 1 are filled and rows 2 to 4 are blanked, so no times of the
        // previous day remain.
        const bool shown = day && row < int(day->record.shifts.size());
        const SGTShift shift = shown ? day->record.shifts[size_t(row)] : SGTShift{};
        m_starts[size_t(row)]->setText(shown ? QString::fromStdU16String(GTFormatTimeOfDay(shift.from)) : QString());
        m_ends[size_t(row)]->setText(shown ? QString::fromStdU16String(GTFormatTimeOfDay(shift.to)) : QString());
    }
    m_dirty = false;
    m_timesTyped = false;
}

// Treats the current selection as if it were about to move. Success does not clear the flags, so
// OK after Apply writes the same records once more.
bool CGTDlgEditCalendar::CommitSelection()
{
    if (!m_calendar)
        return true;
    std::vector<std::int32_t> weekdays;
    std::vector<double> dates;
    m_calendar->GetSelectedWeekdays(weekdays);
    m_calendar->GetSelectedDates(dates);
    return CanChangeSelection(m_calendar.get(), weekdays, dates);
}

// OK commits here and not in SaveData, because only this step can refuse and keep the dialog open.
bool CGTDlgEditCalendar::CheckControls()
{
    if (!CommitSelection())
        return false;
    if (m_apply)
        m_apply->setEnabled(false);
    return true;
}

void CGTDlgEditCalendar::OnApply()
{
    if (!CommitSelection())
        return;
    if (CGTEditCalendarDlgController* controller = Controller())
        controller->Apply();
    m_apply->setEnabled(false);
}

void CGTDlgEditCalendar::OnCalendarChosen(int index)
{
    CGTEditCalendarDlgController* controller = Controller();
    CGTEditCalendarDlgData* data = Data();
    if (!controller || !data)
        return;
    const std::vector<IGTCalendarMS*> calendars = controller->GetCalendars();
    // The commit comes first, while the data still points to the old calendar, so the edits land
    // where they were made. The list already shows the new name by then, so a refusal has to set
    // it back.
    if (!CommitSelection() || index < 0 || index >= int(calendars.size())) {
        // Back to the calendar still being edited.
        const auto current = data->GetCurrentEntry();
        for (size_t i = 0; i < calendars.size(); ++i) {
            if (current && calendars[i] == current->calendar)
                m_calendars->setCurrentIndex(int(i));
        }
        return;
    }
    data->SelectCalendar(calendars[size_t(index)]);
    m_calendar->Refresh();
    // Loads the new calendar's day and clears the flags; otherwise the old calendar's edits could
    // be committed to the new one.
    OnSelectionChanged(m_calendar.get());
}
