/*
 * Reads, clamps and steps the numbers typed into small edits. ReadValue calls ParseText, which
 * CGTSpinCount overrides; when the text does not read, it clamps the last value and writes it back
 * to the edit. Step goes through the same ParseText before it moves the value. FillCostPlacements
 * stands apart and only refills a combo box.
 */
#include "dialogs/common/GTSpinCount.h"

#include "controls/edit/NBSpinBut.h"
#include "kernel/QNNumber.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>

#include <cmath>

CGTSpinNumber::CGTSpinNumber(double minimum, double maximum, std::u16string format)
{
    SetRange(minimum, maximum);
    m_format = std::move(format);
}

void CGTSpinNumber::SetRange(double minimum, double maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

void CGTSpinNumber::Step(bool up)
{
    if (m_step <= 0.0) {
        CNBSpinEditNumber::Step(up);
        return;
    }
    // The answer is ignored: in a CGTSpinCount a text that does not read leaves m_value alone, so
    // the step starts from the last value.
    ParseText();
    m_value = Clamp(m_value + (up ? m_step : -m_step));
    UpdateText();
}

double CGTSpinNumber::ReadValue()
{
    if (!ParseText()) {
        // The last value may lie outside a range that has shrunk since.
        m_value = Clamp(m_value);
        UpdateText();
    }
    return GetValue();
}

QWidget* CGTSpinNumber::Build(QWidget& parent, int controlId)
{
    auto* box = new QWidget(&parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    CreateIn(box, controlId, true, false, false);
    auto* spin = new CNBSpinBut(box);
    spin->setFixedWidth(CNBSpinEdit::kSpinWidth);
    SetBuddy(spin);
    GetWidget()->setObjectName(QStringLiteral("spin%1").arg(controlId));
    GetWidget()->setMaximumWidth(60);
    row->addWidget(GetWidget());
    row->addWidget(spin);
    row->addStretch(1);
    GetWidget()->show();
    spin->show();
    return box;
}

CGTSpinCount::CGTSpinCount(int minimum, int maximum) : CGTSpinNumber(minimum, maximum, u"%.0f") {}

bool CGTSpinCount::ParseText()
{
    const std::optional<double> value = qn::ParseDouble(QString::fromStdU16String(GetText()).trimmed().toStdString());
    // The range is tested before rounding: with a maximum of 10, a typed 10.4 is refused while 9.6
    // reads as 10.
    if (!value || *value < m_minimum || *value > m_maximum)
        return false;
    m_value = std::round(*value);
    return true;
}

int CGTSpinCount::GetCount() const
{
    return int(std::lround(GetValue()));
}

int CGTSpinCount::ReadCount()
{
    ReadValue();
    return GetCount();
}

void FillCostPlacements(QComboBox& list, const QString& symbol, int digits)
{
    // Taken before clear(), which resets the current index.
    const int selected = list.currentIndex();
    const QString amount = QString::fromStdString(qn::FormatFixed(1.23456789, digits));
    list.clear();
    list.addItems({symbol + amount, amount + symbol, symbol + ' ' + amount, amount + ' ' + symbol});
    list.setCurrentIndex(selected >= 0 ? selected : 0);
}
