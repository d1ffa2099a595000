/*
 * Edits the currency format and working-time factors held in CGTWorkspasePropDlgData. OnInitDialog
 * builds the widgets, FillControls copies the data into them, and SaveData copies them back. The
 * placement list is derived from the symbol and digits edits, so RebuildPlacements runs on filling
 * and again when either edit is finished. A placement's row number doubles as its ENBCostFormat
 * value in both directions, so the rows and the enum must keep the same order.
 */
#include "dialogs/workspace/GTDlgWorkspaseProp.h"

#include "appdata/GTWorkspasePropDlgController.h"
#include "dialogs/common/GTSpinCount.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>

CGTDlgWorkspaseProp::CGTDlgWorkspaseProp()
    : CGTDialog(QStringLiteral("Workspace properties"), EGTModalResultKind::AcceptedFlag)
{
}

// Defined here, where CGTSpinCount is a complete type: the header only forward-declares it, and
// the unique_ptr members need the full type to delete it.
CGTDlgWorkspaseProp::~CGTDlgWorkspaseProp() = default;

void CGTDlgWorkspaseProp::OnInitDialog(CGTDialogWindow& window, QBoxLayout& content)
{
    auto* currency = new QGroupBox(QStringLiteral("Currency"), &window);
    auto* currencyForm = new QFormLayout(currency);
    m_symbol = new QLineEdit(currency);
    m_symbol->setObjectName(QStringLiteral("edit1332"));
    m_placement = new QComboBox(currency);
    m_placement->setObjectName(QStringLiteral("combo1333"));
    m_digits = std::make_unique<CGTSpinCount>(0, CNBFormatManager::kMaxCurrencyDigits);
    currencyForm->addRow(QStringLiteral("Currency symbol:"), m_symbol);
    currencyForm->addRow(QStringLiteral("Currency position:"), m_placement);
    currencyForm->addRow(QStringLiteral("Decimal digits:"), m_digits->Build(*currency, 1334));
    content.addWidget(currency);

    auto* time = new QGroupBox(QStringLiteral("Working time"), &window);
    auto* timeForm = new QFormLayout(time);
    m_hoursPerDay = std::make_unique<CGTSpinCount>(1, 24);
    m_hoursPerWeek = std::make_unique<CGTSpinCount>(1, 168);
    m_daysPerMonth = std::make_unique<CGTSpinCount>(1, 31);
    timeForm->addRow(QStringLiteral("Hours per day:"), m_hoursPerDay->Build(*time, 1360));
    timeForm->addRow(QStringLiteral("Hours per week:"), m_hoursPerWeek->Build(*time, 1361));
    timeForm->addRow(QStringLiteral("Days per month:"), m_daysPerMonth->Build(*time, 1362));
    content.addWidget(time);

    // m_symbol is the context object of both connections, so both end when that widget is
    // destroyed.
    QObject::connect(m_symbol, &QLineEdit::editingFinished, m_symbol, [this] { RebuildPlacements(); });
    QObject::connect(m_digits->GetWidget(), &QLineEdit::editingFinished, m_symbol, [this] { RebuildPlacements(); });
}

void CGTDlgWorkspaseProp::RebuildPlacements()
{
    if (m_placement)
        FillCostPlacements(*m_placement, m_symbol->text(), m_digits->ReadCount());
}

void CGTDlgWorkspaseProp::FillControls(CNBDlgData* base)
{
    auto* data = dynamic_cast<CGTWorkspasePropDlgData*>(base);
    if (!data || !m_symbol)
        return;
    m_symbol->setText(QString::fromStdU16String(data->currencySymbol.Get()));
    m_digits->SetValue(data->currencyDigits.Get());
    m_hoursPerDay->SetValue(data->hoursPerDay.Get());
    m_hoursPerWeek->SetValue(data->hoursPerWeek.Get());
    m_daysPerMonth->SetValue(data->daysPerMonth.Get());
    // setText does not emit editingFinished, so the list has to be built by hand. This comes after
    // the symbol and digits, which it reads from their edits, and before the selection, which
    // needs the rows to exist.
    RebuildPlacements();
    m_placement->setCurrentIndex(int(data->costFormat.Get()));
}

bool CGTDlgWorkspaseProp::SaveData()
{
    CNBDialogController* controller = GetController();
    if (!controller)
        return false;
    auto* data = dynamic_cast<CGTWorkspasePropDlgData*>(controller->GetDlgData());
    if (!data || !m_symbol)
        return true;
    data->currencySymbol.Set(m_symbol->text().toStdU16String());
    // No selection is index -1, which is raised to 0 before the cast.
    data->costFormat.Set(static_cast<ENBCostFormat>(std::max(0, m_placement->currentIndex())));
    data->currencyDigits.Set(m_digits->ReadCount());
    data->hoursPerDay.Set(m_hoursPerDay->ReadCount());
    data->hoursPerWeek.Set(m_hoursPerWeek->ReadCount());
    data->daysPerMonth.Set(m_daysPerMonth->ReadCount());
    return true;
}
