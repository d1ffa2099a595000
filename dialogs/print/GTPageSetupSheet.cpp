/*
 * Shows the page setup in three pages (page, margins, legend) and writes it back into the one
 * SGTPageSetup held by the sheet's data. Each page builds its controls in OnInitDialog, copies the
 * settings in with FillPage and out with SavePage. Choices that switch other controls on or off
 * are followed both on a click and after a fill. The sheet adds print buttons that apply the
 * pages, leave a follow-up command with the controller and close the sheet.
 */
#include "dialogs/print/GTPageSetupSheet.h"

#include "appdata/GTCommandIds.h"
#include "appdata/GTPageSetupDlgController.h"
#include "appdata/GTTexts.h"
#include "framework/QNApplication.h"
#include "framework/QNMessageBox.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

using Printing = CGTPrintingProperties;

// The placement whose button is checked; the buttons are in the placements' order.
int CheckedPlacement(const std::array<QPointer<QRadioButton>, 3>& buttons)
{
    // The array is indexed by the placement constants themselves. With no button checked the
    // answer is PartNone.
    if (buttons[Printing::PartEveryPage]->isChecked())
        return Printing::PartEveryPage;
    return buttons[Printing::PartOwnPage]->isChecked() ? Printing::PartOwnPage : Printing::PartNone;
}

constexpr std::uint32_t kErrorIcon = 0x400;
constexpr int kPrintCommand = ID_FILE_PRINT;
constexpr int kPreviewCommand = ID_FILE_PRINT_PREVIEW;
constexpr int kPrintSetupCommand = ID_FILE_PRINT_SETUP;

// Radio buttons with the same parent exclude each other in Qt, so the group box passed as parent
// defines the set of choices. Without a layout the caller places the button itself.
QRadioButton* MakeRadio(QWidget& parent, const QString& text, int controlId, QLayout* layout = nullptr)
{
    auto* radio = new QRadioButton(text, &parent);
    radio->setObjectName(QStringLiteral("radio%1").arg(controlId));
    if (layout)
        layout->addWidget(radio);
    return radio;
}

// A date shown for one not set (0) is today's.
double ShownDate(double date)
{
    // Compared with a small tolerance, since the date is a floating-point number.
    return std::fabs(date) < 1e-6 ? GTTodayUtc() : date;
}

} // namespace

// Makes the control on the first call and hands back the same one afterwards, so a later call's
// parent and id have no effect.
QDateEdit* CGTDateEdit::Build(QWidget& parent, int controlId)
{
    if (!m_wnd) {
        m_wnd = new CNBReportingControl<CNBDateEdit>(this, &parent);
        m_wnd->setCalendarPopup(true);
        m_wnd->setObjectName(QStringLiteral("date%1").arg(controlId));
    }
    return m_wnd;
}

// Null when the sheet has no data or data of another type; the FillPage methods then leave the
// controls as they are.
CGTPageSetupDlgData* CGTPageSetupPageBase::Data() const
{
    return dynamic_cast<CGTPageSetupDlgData*>(GetSheetDlgData());
}

// --- Page ---

CGTPageSetupPage::CGTPageSetupPage() : CGTPageSetupPageBase(QStringLiteral("Page")) {}
CGTPageSetupPage::~CGTPageSetupPage() = default;

void CGTPageSetupPage::OnInitDialog(QWidget& window)
{
    auto* column = new QVBoxLayout(&window);
    auto* range = new QGroupBox(QStringLiteral("Time scale"), &window);
    auto* rangeGrid = new QGridLayout(range);
    // The range choices have the first group box as parent and the scaling choices the second,
    // which lets one of each be checked at the same time.
    m_all = MakeRadio(*range, QStringLiteral("All"), 1220);
    m_dates = MakeRadio(*range, QStringLiteral("Dates From:"), 1434);
    m_columnsOnly = MakeRadio(*range, QStringLiteral("Print Columns Only"), 1435);
    rangeGrid->addWidget(m_all, 0, 0);
    rangeGrid->addWidget(m_dates, 1, 0);
    rangeGrid->addWidget(m_columnsOnly, 2, 0);
    // New edit objects for each window: the controls belong to the window's widgets, and the
    // unique_ptrs replace what an earlier window used.
    m_from = std::make_unique<CGTDateEdit>();
    m_to = std::make_unique<CGTDateEdit>();
    rangeGrid->addWidget(m_from->Build(*range, 1436), 1, 1);
    rangeGrid->addWidget(new QLabel(QStringLiteral("To:"), range), 1, 2, Qt::AlignRight);
    rangeGrid->addWidget(m_to->Build(*range, 1437), 1, 3);
    column->addWidget(range);

    auto* scaling = new QGroupBox(QStringLiteral("Scaling"), &window);
    auto* scalingGrid = new QGridLayout(scaling);
    auto* actual = new QVBoxLayout;
    m_actualSize = MakeRadio(*scaling, QStringLiteral("Actual (100%)"), 1438, actual);
    m_fitTo = MakeRadio(*scaling, QStringLiteral("Fit To:"), 1439, actual);
    scalingGrid->addLayout(actual, 0, 0);
    auto* counts = new QHBoxLayout;
    m_pagesWide = std::make_unique<CGTSpinCount>(1, 1000);
    m_pagesTall = std::make_unique<CGTSpinCount>(1, 1000);
    counts->addWidget(m_pagesWide->Build(*scaling, 1440));
    counts->addWidget(new QLabel(QStringLiteral("pages wide by"), scaling));
    counts->addWidget(m_pagesTall->Build(*scaling, 1441));
    counts->addWidget(new QLabel(QStringLiteral("tall"), scaling));
    scalingGrid->addLayout(counts, 1, 0);
    column->addWidget(scaling);
    column->addStretch(1);

    // clicked does not fire for setChecked, so FillPage has to call FollowChoices itself. The
    // radio as context object ends the connection when it is destroyed.
    for (QRadioButton* radio : {m_all.data(), m_dates.data(), m_columnsOnly.data(), m_actualSize.data(), m_fitTo.data()})
        QObject::connect(radio, &QRadioButton::clicked, radio, [this] { FollowChoices(); });
}

// The dates can be edited only for a date range and the page counts only for "Fit To".
// Switched-off controls keep their values, and SavePage still reads them.
void CGTPageSetupPage::FollowChoices()
{
    const bool dates = m_dates->isChecked();
    m_from->GetWidget()->setEnabled(dates);
    m_to->GetWidget()->setEnabled(dates);
    m_pagesWide->Enable(m_fitTo->isChecked());
    m_pagesTall->Enable(m_fitTo->isChecked());
}

void CGTPageSetupPage::FillPage()
{
    CGTPageSetupDlgData* data = Data();
    if (!GetWindow() || !data)
        return;
    // A time range other than dates or columns falls back to "All", and a scaling other than
    // FitToPages to the actual size, so one button in each group ends up checked.
    const SGTPageSetup& page = data->page;
    (page.timeRange == Printing::RangeDates     ? m_dates
     : page.timeRange == Printing::RangeColumns ? m_columnsOnly
                                                : m_all)
        ->setChecked(true);
    (page.scaling == SGTPageSetup::FitToPages ? m_fitTo : m_actualSize)->setChecked(true);
    m_from->SetDate(ShownDate(page.fromDate));
    m_to->SetDate(ShownDate(page.toDate));
    m_pagesWide->SetValue(page.pagesWide);
    m_pagesTall->SetValue(page.pagesTall);
    // Last, because it reads the buttons checked above.
    FollowChoices();
}

bool CGTPageSetupPage::SavePage(CNBDlgData* base)
{
    auto* data = dynamic_cast<CGTPageSetupDlgData*>(base);
    if (!data || !GetWindow())
        return false;
    // The page counts as invalid until the end is reached, so an early return leaves it marked
    // that way.
    SetPageValid(false);
    const double from = m_from->GetDate();
    const double to = m_to->GetDate();
    // Tested before anything is written, so a refused page leaves the settings untouched. Equal
    // dates pass, which allows a range of a single day. The test applies whichever time range is
    // chosen.
    if (to < from) {
        ShowMessageBox(GTText::MessageStartFinishDateError.Text(), GTText::ApplicationName.Text(), kErrorIcon);
        return false;
    }
    SGTPageSetup& page = data->page;
    page.timeRange = m_dates->isChecked()         ? Printing::RangeDates
                     : m_columnsOnly->isChecked() ? Printing::RangeColumns
                                                  : Printing::RangeAll;
    page.fromDate = from;
    page.toDate = to;
    page.scaling = m_fitTo->isChecked() ? SGTPageSetup::FitToPages : SGTPageSetup::ActualSize;
    // A count that GTIsPageCount refuses is dropped and the earlier one stays; the save goes on
    // and still succeeds.
    if (const int wide = m_pagesWide->ReadCount(); GTIsPageCount(wide))
        page.pagesWide = wide;
    if (const int tall = m_pagesTall->ReadCount(); GTIsPageCount(tall))
        page.pagesTall = tall;
    SetPageValid(true);
    return true;
}

// --- Margins ---

CGTPageSetupMarginsPage::CGTPageSetupMarginsPage() : CGTPageSetupPageBase(QStringLiteral("Margins")) {}
CGTPageSetupMarginsPage::~CGTPageSetupMarginsPage() = default;

void CGTPageSetupMarginsPage::OnInitDialog(QWidget& window)
{
    auto* column = new QVBoxLayout(&window);
    auto* margins = new QGroupBox(QStringLiteral("Margins (cm)"), &window);
    auto* form = new QFormLayout(margins);
    // The rows appear in this table's order, but each edit is kept under its Side, so the rows can
    // be rearranged without touching the code that reads the margins.
    const struct {
        Side side;
        const char* label;
        int controlId;
    } edits[] = {{Top, "Top:", 1442}, {Left, "Left:", 1443}, {Right, "Right:", 1444}, {Bottom, "Bottom:", 1445}};
    for (const auto& edit : edits) {
        auto& margin = m_margins[size_t(edit.side)];
        // The upper limit of 0 is only a start value; LimitMargins sets the real one from the
        // paper size and the opposite margin.
        margin = std::make_unique<CGTSpinNumber>(0.0, 0.0);
        margin->SetStep(1.0);
        form->addRow(QString::fromLatin1(edit.label), margin->Build(*margins, edit.controlId));
        // Leaving one margin reads all four, because a new left margin also changes how far the
        // right one may go.
        QObject::connect(margin->GetWidget(), &QLineEdit::editingFinished, margins, [this] { ReadMargins(); });
    }
    column->addWidget(margins);

    auto* borders = new QGroupBox(QStringLiteral("Borders"), &window);
    auto* borderColumn = new QVBoxLayout(borders);
    m_everyPage = MakeRadio(*borders, QStringLiteral("Every page"), 1446, borderColumn);
    m_outerPages = MakeRadio(*borders, QStringLiteral("Outer pages"), 1447, borderColumn);
    m_noBorders = MakeRadio(*borders, QStringLiteral("None"), 1448, borderColumn);
    auto* width = new QFormLayout;
    m_borderWidth = std::make_unique<CGTSpinNumber>(0.0, CNBNumberEdit::kDefaultMaximum);
    width->addRow(QStringLiteral("Width (mm):"), m_borderWidth->Build(*borders, 1449));
    borderColumn->addLayout(width);
    column->addWidget(borders);
    column->addStretch(1);

    // The width means something only when borders are printed, so "None" switches it off. FillPage
    // sets the same state itself, since checking a button in code raises no click.
    for (QRadioButton* radio : {m_everyPage.data(), m_outerPages.data(), m_noBorders.data()})
        QObject::connect(radio, &QRadioButton::clicked, radio,
                         [this] { m_borderWidth->Enable(!m_noBorders->isChecked()); });
}

// All four are read before any limit is computed; otherwise a limit could rest on the old value of
// the opposite margin.
void CGTPageSetupMarginsPage::ReadMargins()
{
    for (const auto& margin : m_margins)
        margin->ReadValue();
    LimitMargins();
}

// Each margin may take what its opposite leaves of the page, whose size in centimetres comes from
// the current printer's dots and resolution. Another printer or paper can therefore give other
// limits for the same margins.
void CGTPageSetupMarginsPage::LimitMargins()
{
    const CQNPrinterInfo& printer = GetQNApplication()->GetPrinterInfo();
    const double widthCm = GTPageLengthCm(printer.widthDots, printer.printerDpiX);
    const double heightCm = GTPageLengthCm(printer.heightDots, printer.printerDpiY);
    const auto limit = [this](Side side, Side opposite, double pageCm) {
        m_margins[size_t(side)]->SetRange(0.0, GTMaxMarginCm(pageCm, m_margins[size_t(opposite)]->GetValue()));
    };
    // The order matters within a pair: Right is limited by the value Left holds after its own
    // range was set, and Bottom likewise by Top.
    limit(Left, Right, widthCm);
    limit(Right, Left, widthCm);
    limit(Top, Bottom, heightCm);
    limit(Bottom, Top, heightCm);
}

void CGTPageSetupMarginsPage::FillPage()
{
    CGTPageSetupDlgData* data = Data();
    if (!GetWindow() || !data)
        return;
    const SGTPageSetup& page = data->page;
    // Margins are stored in hundredths of a centimetre, so 250 is shown as 2.5; SavePage
    // multiplies by 100 to get back.
    m_margins[Top]->SetValue(page.topMargin / 100.0);
    m_margins[Left]->SetValue(page.leftMargin / 100.0);
    m_margins[Right]->SetValue(page.rightMargin / 100.0);
    m_margins[Bottom]->SetValue(page.bottomMargin / 100.0);
    // Called once all four values are in, as each limit is taken from the opposite value.
    LimitMargins();
    // The border width is stored in tenths of a millimetre: 5 is shown as 0.5.
    m_borderWidth->SetValue(page.borderWidth / 10.0);
    (page.borders == Printing::PartNone      ? m_noBorders
     : page.borders == Printing::PartOwnPage ? m_outerPages
                                             : m_everyPage)
        ->setChecked(true);
    m_borderWidth->Enable(page.borders != Printing::PartNone);
}

bool CGTPageSetupMarginsPage::SavePage(CNBDlgData* base)
{
    auto* data = dynamic_cast<CGTPageSetupDlgData*>(base);
    if (!data || !GetWindow())
        return false;
    SGTPageSetup& page = data->page;
    // A margin typed past what the other one leaves is brought back onto the page.
    ReadMargins();
    // Read again after ReadMargins, so that what is stored are the values after limiting and not
    // the texts first typed.
    page.topMargin = m_margins[Top]->ReadValue() * 100.0;
    page.leftMargin = m_margins[Left]->ReadValue() * 100.0;
    page.rightMargin = m_margins[Right]->ReadValue() * 100.0;
    page.bottomMargin = m_margins[Bottom]->ReadValue() * 100.0;
    page.borderWidth = m_borderWidth->ReadValue() * 10.0;
    page.borders = m_noBorders->isChecked()    ? Printing::PartNone
                   : m_outerPages->isChecked() ? Printing::PartOwnPage
                                               : Printing::PartEveryPage;
    return true;
}

// --- Legend ---

CGTPageSetupLegendPage::CGTPageSetupLegendPage() : CGTPageSetupPageBase(QStringLiteral("Legend")) {}
CGTPageSetupLegendPage::~CGTPageSetupLegendPage() = default;

void CGTPageSetupLegendPage::OnInitDialog(QWidget& window)
{
    auto* column = new QVBoxLayout(&window);
    auto* title = new QGroupBox(QStringLiteral("Title"), &window);
    auto* titleColumn = new QVBoxLayout(title);
    // The index is the placement (0 none, 1 every page, 2 own page) while the order of creation is
    // the order on screen. CheckedPlacement and FillPage rely on the index, so keep it when moving
    // a button.
    m_title[1] = MakeRadio(*title, QStringLiteral("Every page"), 1450, titleColumn);
    m_title[2] = MakeRadio(*title, QStringLiteral("Title page"), 1451, titleColumn);
    m_title[0] = MakeRadio(*title, QStringLiteral("None"), 1452, titleColumn);
    titleColumn->addWidget(new QLabel(QStringLiteral("Title text:"), title));
    m_titleText = new QLineEdit(title);
    m_titleText->setObjectName(QStringLiteral("edit1453"));
    titleColumn->addWidget(m_titleText);
    column->addWidget(title);

    auto* legend = new QGroupBox(QStringLiteral("Legend"), &window);
    auto* legendColumn = new QVBoxLayout(legend);
    m_legend[1] = MakeRadio(*legend, QStringLiteral("Every page"), 1454, legendColumn);
    m_legend[2] = MakeRadio(*legend, QStringLiteral("Legend page"), 1455, legendColumn);
    m_legend[0] = MakeRadio(*legend, QStringLiteral("None"), 1456, legendColumn);
    column->addWidget(legend);

    auto* numbers = new QHBoxLayout;
    m_pageNumbers = new QCheckBox(QStringLiteral("Print page numbers"), &window);
    m_firstPageNumber = new QLineEdit(&window);
    m_firstPageNumber->setObjectName(QStringLiteral("edit1458"));
    m_firstPageNumber->setMaximumWidth(60);
    numbers->addWidget(m_pageNumbers);
    numbers->addWidget(new QLabel(QStringLiteral("First page number:"), &window));
    numbers->addWidget(m_firstPageNumber);
    numbers->addStretch(1);
    column->addLayout(numbers);
    column->addStretch(1);

    // Only the title buttons need following, because no other control depends on the legend's
    // placement.
    for (const auto& radio : m_title)
        QObject::connect(radio, &QRadioButton::clicked, radio, [this] { FollowChoices(); });
    QObject::connect(m_pageNumbers, &QCheckBox::clicked, m_pageNumbers, [this] { FollowChoices(); });
}

// The title text is open unless the title is "None", and the first page number only while numbers
// are printed.
void CGTPageSetupLegendPage::FollowChoices()
{
    m_titleText->setEnabled(!m_title[0]->isChecked());
    m_firstPageNumber->setEnabled(m_pageNumbers->isChecked());
}

void CGTPageSetupLegendPage::FillPage()
{
    CGTPageSetupDlgData* data = Data();
    if (!GetWindow() || !data)
        return;
    const SGTPageSetup& page = data->page;
    m_titleText->setText(QString::fromStdU16String(page.titleText));
    // The buttons are in the placements' order: none, every page, own page.
    const auto button = [](int placement) {
        // Clamped so that an odd stored value cannot index outside the array: -1 checks "None" and
        // 5 the last button.
        return size_t(std::clamp<int>(placement, Printing::PartNone, Printing::PartOwnPage));
    };
    m_title[button(page.titlePlacement)]->setChecked(true);
    m_legend[button(page.legendPlacement)]->setChecked(true);
    m_pageNumbers->setChecked(page.pageNumbers);
    m_firstPageNumber->setText(QString::number(page.firstPageNumber));
    FollowChoices();
}

bool CGTPageSetupLegendPage::SavePage(CNBDlgData* base)
{
    auto* data = dynamic_cast<CGTPageSetupDlgData*>(base);
    if (!data || !GetWindow())
        return false;
    SGTPageSetup& page = data->page;
    // The text is stored even when the title is set to "None", so it is there again when a title
    // is switched back on.
    page.titleText = m_titleText->text().toStdU16String();
    page.titlePlacement = CheckedPlacement(m_title);
    page.legendPlacement = CheckedPlacement(m_legend);
    page.pageNumbers = m_pageNumbers->isChecked();
    // A text that does not read as a page number leaves the earlier number in place, and the page
    // still saves.
    if (const std::optional<int> first = GTReadFirstPageNumber(m_firstPageNumber->text().toStdU16String()))
        page.firstPageNumber = *first;
    return true;
}

// --- The sheet ---

CGTPageSetupSheet::CGTPageSetupSheet() : CGTPropertySheet(QStringLiteral("Page Setup"), 0)
{
    SetHasApplyNow(false);
    // The pages are members of the sheet and are added by address, so the sheet must not outlive
    // their registration; the destructor takes them out again.
    AddPage(&m_page);
    AddPage(&m_margins);
    AddPage(&m_legend);
}

// Members are destroyed before the base class destructor runs. Removing the pages here keeps the
// base from holding pointers to pages that are already gone.
CGTPageSetupSheet::~CGTPageSetupSheet()
{
    RemovePage(&m_legend);
    RemovePage(&m_margins);
    RemovePage(&m_page);
}

void CGTPageSetupSheet::OnInitSheet(QDialog& window, QDialogButtonBox& buttons)
{
    const struct {
        const QNStringId& caption;
        int command;
    } extra[] = {{GTText::CaptionForPrint, kPrintCommand},
                 {GTText::CaptionForPreview, kPreviewCommand},
                 {GTText::CaptionForOptions, kPrintSetupCommand}};
    // On the left of the row, in this order, apart from OK and Cancel.
    for (const auto& button : extra) {
        QPushButton* push = buttons.addButton(QString::fromStdU16String(button.caption.Text()), QDialogButtonBox::ResetRole);
        // Keeps Enter from pressing one of these buttons just because it has the focus.
        push->setAutoDefault(false);
        // Copied into a local because the lambda outlives both the loop variable and the table.
        const int command = button.command;
        QObject::connect(push, &QPushButton::clicked, &window, [this, command] { OnPrintButton(command); });
    }
}

// The settings are applied first so that the follow-up command finds them stored. The command is
// handed over before EndDialog, since the caller looks for it once the sheet has closed. With a
// controller of another type the sheet just closes.
void CGTPageSetupSheet::OnPrintButton(int command)
{
    ApplyPages();
    if (auto* controller = dynamic_cast<CGTPageSetupDlgController*>(GetController()))
        controller->SetFollowUpCommand(command);
    // Code 0 counts as accepted; the caller prints once the sheet is gone.
    EndDialog(0);
}
