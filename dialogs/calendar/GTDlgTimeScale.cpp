/*
 * Lets the user choose units and alignments for two timescale tiers and a count for the bottom
 * one. FillControls copies the data into the lists and remembers both units as accepted; each
 * later choice is compared with the accepted unit of the other tier and either replaces its own or
 * is set back. On OK, CheckControls tests both units together with the count before SaveData
 * writes them. List indexes serve directly as the enum values.
 */
#include "dialogs/calendar/GTDlgTimeScale.h"

#include "appdata/GTTexts.h"
#include "appdata/GTTimeScaleDlgController.h"
#include "dialogs/common/GTSpinCount.h"
#include "framework/QNMessageBox.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>

namespace {

constexpr std::uint32_t kInformationIcon = 0x100;

// The order is part of the meaning: an index is cast to the unit in SaveData, and a larger index
// must be a finer unit for the comparisons below to hold.
const char* const kUnitNames[kGTTimeScaleUnitCount] = {"Years", "Half Years", "Quarters",
                                                       "Months", "Thirds Of Months", "Weeks",
                                                       "Days", "Hours", "Minutes"};
const char* const kAlignNames[3] = {"Left", "Center", "Right"};

void SayTiersMismatch()
{
    ShowMessageBox(GTText::MessageTimescaleError.Text(), u"", kInformationIcon);
}

QComboBox* MakeList(QWidget& parent, const char* const* names, int count, int controlId)
{
    auto* list = new QComboBox(&parent);
    list->setObjectName(QStringLiteral("combo%1").arg(controlId));
    for (int i = 0; i < count; ++i)
        list->addItem(QString::fromLatin1(names[i]));
    return list;
}

} // namespace

CGTDlgTimeScale::CGTDlgTimeScale() : CGTDialog(QStringLiteral("Timescale"), EGTModalResultKind::PlatformResult) {}
CGTDlgTimeScale::~CGTDlgTimeScale() = default;

void CGTDlgTimeScale::OnInitDialog(CGTDialogWindow& window, QBoxLayout& content)
{
    auto* top = new QGroupBox(QStringLiteral("Top tier"), &window);
    auto* topForm = new QFormLayout(top);
    m_topUnit = MakeList(*top, kUnitNames, kGTTimeScaleUnitCount, 1119);
    m_topAlign = MakeList(*top, kAlignNames, 3, 1120);
    topForm->addRow(QStringLiteral("Units:"), m_topUnit);
    topForm->addRow(QStringLiteral("Align:"), m_topAlign);
    content.addWidget(top);

    auto* bottom = new QGroupBox(QStringLiteral("Bottom tier"), &window);
    auto* bottomForm = new QFormLayout(bottom);
    m_bottomUnit = MakeList(*bottom, kUnitNames, kGTTimeScaleUnitCount, 1121);
    m_bottomAlign = MakeList(*bottom, kAlignNames, 3, 1122);
    m_count = std::make_unique<CGTSpinCount>(1, GTTimeScaleMaxCount(GTTimeScaleDay));
    bottomForm->addRow(QStringLiteral("Units:"), m_bottomUnit);
    bottomForm->addRow(QStringLiteral("Align:"), m_bottomAlign);
    bottomForm->addRow(QStringLiteral("Count:"), m_count->Build(*bottom, 1123));
    content.addWidget(bottom);

    // activated reports only the user's choices, so setting an index back after a refusal does not
    // run the handler again.
    QObject::connect(m_topUnit, &QComboBox::activated, m_topUnit, [this](int index) { OnTopUnitChosen(index); });
    QObject::connect(m_bottomUnit, &QComboBox::activated, m_bottomUnit,
                     [this](int index) { OnBottomUnitChosen(index); });
}

void CGTDlgTimeScale::FillControls(CNBDlgData* base)
{
    auto* data = dynamic_cast<CGTTimeScaleDlgData*>(base);
    // m_topUnit is null while no window exists, and then there is nothing to fill.
    if (!data || !m_topUnit)
        return;
    m_acceptedTop = data->topUnit.Get();
    m_acceptedBottom = data->bottomUnit.Get();
    m_topUnit->setCurrentIndex(m_acceptedTop);
    m_bottomUnit->setCurrentIndex(m_acceptedBottom);
    m_topAlign->setCurrentIndex(data->topAlign.Get());
    m_bottomAlign->setCurrentIndex(data->bottomAlign.Get());
    // The range comes before the value, so the count meets the limits of its own unit and not
    // those set for days when the control was made.
    SetCountRange(m_acceptedBottom);
    m_count->SetValue(data->count.Get());
}

void CGTDlgTimeScale::SetCountRange(int bottomUnit)
{
    m_count->SetRange(1, GTTimeScaleMaxCount(bottomUnit));
}

void CGTDlgTimeScale::OnTopUnitChosen(int index)
{
    if (!GetController() || !GetController()->GetDlgData())
        return;
    // A top tier finer than the bottom one cannot label it.
    if (index > m_acceptedBottom) {
        SayTiersMismatch();
        m_topUnit->setCurrentIndex(m_acceptedTop);
        return;
    }
    m_acceptedTop = index;
}

void CGTDlgTimeScale::OnBottomUnitChosen(int index)
{
    if (!GetController() || !GetController()->GetDlgData())
        return;
    // With "Months" (3) accepted on top, "Quarters" (2) below is refused, while "Months" passes.
    // Equal units are allowed here; whether they fit with the count is decided in CheckControls.
    if (index < m_acceptedTop) {
        SayTiersMismatch();
        m_bottomUnit->setCurrentIndex(m_acceptedBottom);
        return;
    }
    m_acceptedBottom = index;
    SetCountRange(index);
}

bool CGTDlgTimeScale::CheckControls()
{
    // A count text that does not read goes back to the last value, so the test judges that value.
    const int count = m_count->ReadCount();
    // The unit handlers do not look at the count, so a pair they accepted can still fail here.
    if (!GTTimeScaleTiersFit(m_topUnit->currentIndex(), m_bottomUnit->currentIndex(), count)) {
        SayTiersMismatch();
        return false;
    }
    return true;
}

bool CGTDlgTimeScale::SaveData()
{
    auto* data = GetController() ? dynamic_cast<CGTTimeScaleDlgData*>(GetController()->GetDlgData()) : nullptr;
    if (!data || !m_topUnit)
        return false;
    data->topUnit.Set(GTTimeScaleUnits(m_topUnit->currentIndex()));
    data->bottomUnit.Set(GTTimeScaleUnits(m_bottomUnit->currentIndex()));
    data->topAlign.Set(GTTimeScaleAlign(m_topAlign->currentIndex()));
    data->bottomAlign.Set(GTTimeScaleAlign(m_bottomAlign->currentIndex()));
    data->count.Set(m_count->ReadCount());
    return true;
}
