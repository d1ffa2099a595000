/*
 * Implements the Preferences sheet, whose three pages edit one shared CGTSettingsDlgData. In each
 * page OnInitDialog builds the widgets and connects edit signals to SetModified, FillPage loads
 * the data, and SavePage writes it back or returns false to refuse. The calendar and save pages
 * mark themselves invalid before checking their input and valid only after it passes, and they
 * write nothing to the data until then. The default calendar is changed directly through the
 * pointer in the data. The sheet holds the pages as members and registers them by address.
 */
#include "dialogs/workspace/GTSettingsSheet.h"

#include "appdata/GTSettingsDlgController.h"
#include "appdata/GTTexts.h"
#include "appdata/GTWorkingTimeText.h"
#include "dialogs/reports/GTReportShellOpener.h"
#include "framework/QNMessageBox.h"
#include "kernel/QNFileSaver.h"
#include "model/GTDefaultCalendar.h"
#include "platform/WQNDialogRunner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr std::uint32_t kErrorIcon = 0x400;
// The index is the day number on the whole calendar page: the weekday boxes pass it to
// IsWorkingDay and SetWorkingDay, and the week-start list stores it as weekStartOn. Sunday is 0,
// so a stored 1 selects Monday.
const char* const kWeekdayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

void Say(const std::u16string& text, std::uint32_t style = 0)
{
    ShowMessageBox(text, GTText::ApplicationName.Text(), style);
}

} // namespace

// Null when the sheet has no data or data of another type, so callers test it before reading.
CGTSettingsDlgData* CGTSettingsPageBase::Data() const
{
    return dynamic_cast<CGTSettingsDlgData*>(GetSheetDlgData());
}

// --- General ---

CGTSettingsGeneralPage::CGTSettingsGeneralPage() : CGTSettingsPageBase(QStringLiteral("General")) {}
CGTSettingsGeneralPage::~CGTSettingsGeneralPage() = default;

void CGTSettingsGeneralPage::OnInitDialog(QWidget& window)
{
    auto* form = new QFormLayout(&window);
    m_startView = new QComboBox(&window);
    m_startView->addItems({QStringLiteral("Gantt View"), QStringLiteral("Projects View")});
    form->addRow(QStringLiteral("Display at program start:"), m_startView);
    m_showStartup = new QCheckBox(QStringLiteral("Show startup dialog"), &window);
    form->addRow(m_showStartup);
    m_symbol = new QLineEdit(&window);
    m_symbol->setObjectName(QStringLiteral("symbol"));
    form->addRow(QStringLiteral("Currency symbol:"), m_symbol);
    m_placement = new QComboBox(&window);
    m_placement->setObjectName(QStringLiteral("placement"));
    form->addRow(QStringLiteral("Currency position:"), m_placement);
    m_digits = std::make_unique<CGTSpinCount>(0, CNBFormatManager::kMaxCurrencyDigits);
    form->addRow(QStringLiteral("Decimal digits:"), m_digits->Build(window, 1339));

    // Finishing either edit rebuilds the sample rows. m_symbol is the context of both connections,
    // so both end when that widget is destroyed.
    QObject::connect(m_symbol, &QLineEdit::editingFinished, m_symbol, [this] { RebuildPlacements(); });
    QObject::connect(m_digits->GetWidget(), &QLineEdit::editingFinished, m_symbol, [this] { RebuildPlacements(); });
    // activated and textEdited fire for user input only, not for setCurrentIndex or setText, so
    // FillPage can load these widgets without marking the page as modified.
    for (QComboBox* combo : {m_startView.data(), m_placement.data()})
        QObject::connect(combo, &QComboBox::activated, combo, [this] { SetModified(); });
    for (QLineEdit* edit : {m_symbol.data(), static_cast<QLineEdit*>(m_digits->GetWidget())})
        QObject::connect(edit, &QLineEdit::textEdited, edit, [this] { SetModified(); });
}

void CGTSettingsGeneralPage::RebuildPlacements()
{
    if (!m_placement)
        return;
    FillCostPlacements(*m_placement, m_symbol->text(), m_digits->ReadCount());
}

void CGTSettingsGeneralPage::FillPage()
{
    CGTSettingsDlgData* data = Data();
    if (!GetWindow() || !data)
        return;
    m_showStartup->setChecked(data->showStartupDialog);
    m_symbol->setText(QString::fromStdU16String(data->currencySymbol.Get()));
    m_digits->SetValue(data->currencyDigits.Get());
    // Built after the symbol and digits are in their edits, because it reads them there, and
    // before a row is chosen, because an empty list cannot hold a selection.
    RebuildPlacements();
    m_placement->setCurrentIndex(int(data->costFormat.Get()));
    m_startView->setCurrentIndex(int(data->startView.Get()));
}

bool CGTSettingsGeneralPage::SavePage(CNBDlgData* base)
{
    auto* data = dynamic_cast<CGTSettingsDlgData*>(base);
    if (!data || !GetWindow())
        return false;
    data->showStartupDialog = m_showStartup->isChecked();
    data->currencySymbol.Set(m_symbol->text().toStdU16String());
    // The row number is the ENBCostFormat value, as in FillPage; no selection gives -1, raised to
    // 0.
    data->costFormat.Set(static_cast<ENBCostFormat>(std::max(0, m_placement->currentIndex())));
    data->currencyDigits.Set(m_digits->ReadCount());
    // Row 1 is the projects view; row 0 and no selection both store the Gantt view.
    data->startView.Set(m_startView->currentIndex() == 1 ? GTStartViewProjects : GTStartViewGantt);
    return true;
}

// --- Default calendar ---

CGTSettingsCalendarPage::CGTSettingsCalendarPage() : CGTSettingsPageBase(QStringLiteral("Default calendar")) {}
CGTSettingsCalendarPage::~CGTSettingsCalendarPage() = default;

void CGTSettingsCalendarPage::OnInitDialog(QWidget& window)
{
    auto* columns = new QHBoxLayout(&window);
    auto* days = new QGroupBox(QStringLiteral("Working weekdays"), &window);
    auto* dayList = new QVBoxLayout(days);
    for (int day = 0; day < 7; ++day) {
        m_weekdays[size_t(day)] = new QCheckBox(QString::fromLatin1(kWeekdayNames[day]), days);
        dayList->addWidget(m_weekdays[size_t(day)]);
        QObject::connect(m_weekdays[size_t(day)], &QCheckBox::clicked, days, [this] { SetModified(); });
    }
    columns->addWidget(days);

    auto* times = new QGroupBox(QStringLiteral("Default working time"), &window);
    auto* grid = new QGridLayout(times);
    grid->addWidget(new QLabel(QStringLiteral("From:"), times), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("To:"), times), 0, 1);
    for (int row = 0; row < kRows; ++row) {
        // Each pass adds a start edit in column 0, then an end edit in column 1. Grid row 0 holds
        // the labels, so interval 0 sits in grid row 1, with its edits named start0 and end0.
        for (bool isStart : {true, false}) {
            auto* edit = new CGTTimeEdit(times);
            edit->setObjectName(QStringLiteral("%1%2").arg(isStart ? "start" : "end").arg(row));
            edit->setMaximumWidth(70);
            QObject::connect(edit, &QLineEdit::textEdited, edit, [this] { SetModified(); });
            (isStart ? m_starts : m_ends)[size_t(row)] = edit;
            grid->addWidget(edit, row + 1, isStart ? 0 : 1);
        }
    }
    // Row 6, just below the last edits in row 5, takes the spare height and keeps the edits
    // together at the top.
    grid->setRowStretch(kRows + 1, 1);
    columns->addWidget(times);

    auto* other = new QFormLayout;
    m_weekStart = new QComboBox(&window);
    m_weekStart->setObjectName(QStringLiteral("weekStart"));
    for (const char* name : kWeekdayNames)
        m_weekStart->addItem(QString::fromLatin1(name));
    QObject::connect(m_weekStart, &QComboBox::activated, m_weekStart, [this] { SetModified(); });
    other->addRow(QStringLiteral("Week start on:"), m_weekStart);
    m_hoursPerDay = std::make_unique<CGTSpinCount>(1, 24);
    m_hoursPerWeek = std::make_unique<CGTSpinCount>(1, 168);
    m_daysPerMonth = std::make_unique<CGTSpinCount>(1, 31);
    other->addRow(QStringLiteral("Hours per day:"), m_hoursPerDay->Build(window, 1380));
    other->addRow(QStringLiteral("Hours per week:"), m_hoursPerWeek->Build(window, 1381));
    other->addRow(QStringLiteral("Days per month:"), m_daysPerMonth->Build(window, 1382));
    for (CGTSpinCount* count : {m_hoursPerDay.get(), m_hoursPerWeek.get(), m_daysPerMonth.get()})
        QObject::connect(count->GetWidget(), &QLineEdit::textEdited, count->GetWidget(), [this] { SetModified(); });
    columns->addLayout(other);
}

void CGTSettingsCalendarPage::FillPage()
{
    CGTSettingsDlgData* data = Data();
    if (!GetWindow() || !data)
        return;
    m_hoursPerDay->SetValue(data->hoursPerDay.Get());
    m_hoursPerWeek->SetValue(data->hoursPerWeek.Get());
    m_daysPerMonth->SetValue(data->daysPerMonth.Get());
    m_weekStart->setCurrentIndex(data->weekStartOn.Get());
    const CGTDefaultCalendar* calendar = data->defaultCalendar;
    for (int day = 0; day < 7; ++day)
        m_weekdays[size_t(day)]->setChecked(calendar && calendar->IsWorkingDay(day));
    for (int row = 0; row < kRows; ++row) {
        // Rows past the interval count are cleared, so a refill leaves no earlier times behind:
        // with 2 intervals, rows 0 and 1 are set and rows 2 to 4 are blanked. Without a calendar
        // all five are blank.
        if (calendar && row < calendar->GetIntervalCount()) {
            m_starts[size_t(row)]->SetTime(calendar->GetInterval(row).from);
            m_ends[size_t(row)]->SetTime(calendar->GetInterval(row).to);
        } else {
            m_starts[size_t(row)]->Clear();
            m_ends[size_t(row)]->Clear();
        }
    }
}

bool CGTSettingsCalendarPage::SavePage(CNBDlgData* base)
{
    auto* data = dynamic_cast<CGTSettingsDlgData*>(base);
    if (!data || !GetWindow())
        return false;
    // Set before the check, so that each refusal below leaves the page invalid with the data
    // untouched.
    SetPageValid(false);
    std::vector<SGTShiftRowText> rows;
    for (int row = 0; row < kRows; ++row)
        rows.push_back({m_starts[size_t(row)]->text().toStdU16String(), m_ends[size_t(row)]->text().toStdU16String()});
    // Takes the typed text of all five rows, blank ones included, and gives back either an error
    // or the shifts to store. For a format error, check.text is added to the message.
    const SGTShiftCheck check = GTCheckShiftRows(rows, EGTShiftRule::Disjoint);
    switch (check.error) {
    case EGTShiftError::Format: Say(GTText::MessageCalendarInvalidFormat.Text() + u": " + check.text); return false;
    case EGTShiftError::Period: Say(GTText::MessageCalendarInvalidPeriod.Text()); return false;
    case EGTShiftError::Start: Say(GTText::MessageCalendarInvalidStart.Text()); return false;
    case EGTShiftError::None: break;
    }
    SetPageValid(true);
    if (CGTDefaultCalendar* calendar = data->defaultCalendar) {
        // The calendar keeps its intervals when the rows hold exactly the same ones.
        if (calendar->GetProp().m_intervals != check.shifts) {
            // The checked shifts replace the whole list, so the old intervals go before the new
            // ones are added.
            calendar->GetProp().m_intervals.clear();
            for (const SGTShift& shift : check.shifts)
                calendar->AddInterval(shift.from, shift.to);
        }
    }
    data->hoursPerDay.Set(m_hoursPerDay->ReadCount());
    data->hoursPerWeek.Set(m_hoursPerWeek->ReadCount());
    data->daysPerMonth.Set(m_daysPerMonth->ReadCount());
    data->weekStartOn.Set(std::max(0, m_weekStart->currentIndex()));
    // The weekday ticks go straight into the calendar object the data points to, not into a value
    // of the data. Without a calendar the ticks and intervals are not stored, while the unit rates
    // and week start above still are.
    if (CGTDefaultCalendar* calendar = data->defaultCalendar) {
        for (int day = 0; day < 7; ++day)
            calendar->SetWorkingDay(day, m_weekdays[size_t(day)]->isChecked());
    }
    return true;
}

// --- Save ---

CGTSettingsSavePage::CGTSettingsSavePage() : CGTSettingsPageBase(QStringLiteral("Save")) {}
CGTSettingsSavePage::~CGTSettingsSavePage() = default;

void CGTSettingsSavePage::OnInitDialog(QWidget& window)
{
    auto* column = new QVBoxLayout(&window);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(QStringLiteral("Reports Folder:"), &window));
    m_folder = new QLineEdit(&window);
    m_folder->setObjectName(QStringLiteral("folder"));
    folderRow->addWidget(m_folder, 1);
    m_browse = new QPushButton(QStringLiteral(">>"), &window);
    m_browse->setFixedWidth(36);
    folderRow->addWidget(m_browse);
    column->addLayout(folderRow);

    auto* autosaveRow = new QHBoxLayout;
    m_autosave = new QCheckBox(QStringLiteral("Autosave every"), &window);
    autosaveRow->addWidget(m_autosave);
    m_minutes = std::make_unique<CGTSpinCount>(0, 120);
    autosaveRow->addWidget(m_minutes->Build(window, 1372));
    autosaveRow->addWidget(new QLabel(QStringLiteral("minutes"), &window));
    autosaveRow->addStretch(1);
    column->addLayout(autosaveRow);

    // Radio buttons exclude each other within one parent, so each pair gets its own group box; in
    // a shared box, choosing how to save would unset the choice of which projects to save.
    auto* which = new QGroupBox(&window);
    auto* whichRow = new QHBoxLayout(which);
    m_activeOnly = new QRadioButton(QStringLiteral("Active only"), which);
    m_allUnsaved = new QRadioButton(QStringLiteral("All unsaved"), which);
    whichRow->addWidget(m_activeOnly);
    whichRow->addWidget(m_allUnsaved);
    column->addWidget(which);
    auto* how = new QGroupBox(&window);
    auto* howRow = new QHBoxLayout(how);
    m_existingName = new QRadioButton(QStringLiteral("Save with existing name"), how);
    m_asCopy = new QRadioButton(QStringLiteral("Save as a copy"), how);
    howRow->addWidget(m_existingName);
    howRow->addWidget(m_asCopy);
    column->addWidget(how);
    column->addStretch(1);

    // clicked comes from the user and not from setChecked, so FillPage has to call EnableAutosave
    // itself.
    QObject::connect(m_autosave, &QCheckBox::clicked, m_autosave, [this](bool on) {
        EnableAutosave(on);
        SetModified();
    });
    QObject::connect(m_browse, &QPushButton::clicked, m_browse, [this] { PickFolder(); });
    QObject::connect(m_folder, &QLineEdit::textEdited, m_folder, [this] { SetModified(); });
    QObject::connect(m_minutes->GetWidget(), &QLineEdit::textEdited, m_folder, [this] { SetModified(); });
    // A radio button marks the page only when it changes the stored choice.
    auto markIf = [this](QRadioButton* radio, auto which, int value) {
        // which points to the data member holding the choice, and value is what this button stands
        // for; both are copied because markIf has returned long before a click. With 1 stored, a
        // click on "Active only" compares 1 with 0 and marks the page; with 0 stored it does not.
        // The data is read at click time, not when the page is built.
        QObject::connect(radio, &QRadioButton::clicked, radio, [this, which, value] {
            if (CGTSettingsDlgData* data = Data(); data && int((data->*which).Get()) != value)
                SetModified();
        });
    };
    // The numbers are compared as plain ints, so they have to agree with the enumerators that
    // FillPage and SavePage use for the same buttons.
    markIf(m_activeOnly, &CGTSettingsDlgData::autosaveProjects, 0);
    markIf(m_allUnsaved, &CGTSettingsDlgData::autosaveProjects, 1);
    markIf(m_existingName, &CGTSettingsDlgData::autosaveRename, 0);
    markIf(m_asCopy, &CGTSettingsDlgData::autosaveRename, 1);
}

// Only switches the widgets on or off; the minutes and radio choices keep their values, so ticking
// the box again brings them back.
void CGTSettingsSavePage::EnableAutosave(bool on)
{
    m_minutes->Enable(on);
    for (QRadioButton* radio : {m_activeOnly.data(), m_allUnsaved.data(), m_existingName.data(), m_asCopy.data()})
        radio->setEnabled(on);
}

void CGTSettingsSavePage::PickFolder()
{
    QFileDialog dialog(GetWindow(), QStringLiteral("Pick a Directory"), m_folder->text());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // Cancelling, or accepting with no folder, leaves the edit and the modified state as they
    // were.
    if (RunDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString folder = dialog.selectedFiles().front();
    if (folder.isEmpty())
        return;
    // setText does not emit textEdited, so the page is marked by hand.
    m_folder->setText(folder);
    SetModified();
}

void CGTSettingsSavePage::FillPage()
{
    CGTSettingsDlgData* data = Data();
    if (!GetWindow() || !data)
        return;
    // A fresh account has chosen no folder yet: the reports go where the program writes them
    // then, so OK keeps that folder instead of refusing an empty one.
    const std::u16string folder = data->reportFolder.Get();
    // The default folder is only shown here; it reaches the data when SavePage stores the edit's
    // text.
    m_folder->setText(folder.empty() ? QString::fromStdU16String(GTDefaultReportFolder().u16string())
                                     : QString::fromStdU16String(folder));
    // Zero minutes is how the data says that autosave is off; there is no separate flag.
    const bool on = data->autosaveMinutes.Get() != 0;
    m_autosave->setChecked(on);
    EnableAutosave(on);
    m_minutes->SetValue(data->autosaveMinutes.Get());
    (data->autosaveProjects.Get() == GTSaveAllProjects ? m_allUnsaved : m_activeOnly)->setChecked(true);
    (data->autosaveRename.Get() == GTSaveAsCopy ? m_asCopy : m_existingName)->setChecked(true);
}

bool CGTSettingsSavePage::SavePage(CNBDlgData* base)
{
    auto* data = dynamic_cast<CGTSettingsDlgData*>(base);
    if (!data || !GetWindow())
        return false;
    SetPageValid(false);
    const QString folder = m_folder->text();
    // Reports are written into the folder: a file of that name, or a folder that takes no
    // files, will not do; each is refused for what it is.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        Say(GTText::MessageInvalidReportFolder.Text(), kErrorIcon);
        return false;
    }
    if (!QNIsWritableFolder(std::filesystem::path(folder.toStdU16String()))) {
        Say(QString::fromStdU16String(GTText::MessageReportFolderNotWritable.Text()).arg(folder).toStdU16String(),
            kErrorIcon);
        return false;
    }
    data->reportFolder.Set(folder.toStdU16String());
    if (m_autosave->isChecked()) {
        data->autosaveMinutes.Set(m_minutes->ReadCount());
        data->autosaveProjects.Set(m_allUnsaved->isChecked() ? GTSaveAllProjects : GTSaveActiveProject);
        data->autosaveRename.Set(m_asCopy->isChecked() ? GTSaveAsCopy : GTSaveExistingName);
    } else {
        // Only the minutes change when autosave is off. The project and naming choices stay as
        // stored, so the next FillPage shows them again, disabled.
        data->autosaveMinutes.Set(0);
    }
    SetPageValid(true);
    return true;
}

// --- The sheet ---

CGTSettingsSheet::CGTSettingsSheet() : CGTPropertySheet(QStringLiteral("Preferences"), 0)
{
    // The order of these calls fixes the page index that PreparePages uses: 0 is General, 1
    // Default calendar, 2 Save.
    AddPage(&m_general);
    AddPage(&m_calendar);
    AddPage(&m_save);
}

CGTSettingsSheet::~CGTSettingsSheet()
{
    // The page members are destroyed after this body but before the base class. Taking them out
    // here keeps the base sheet from being left with pointers to destroyed pages.
    RemovePage(&m_save);
    RemovePage(&m_calendar);
    RemovePage(&m_general);
}

void CGTSettingsSheet::PreparePages()
{
    auto* controller = dynamic_cast<CGTSettingsDlgController*>(GetController());
    // Without a settings controller the sheet opens on General.
    SetActivePage(controller ? controller->GetStartPage() : 0);
}
