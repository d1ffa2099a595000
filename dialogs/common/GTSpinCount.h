#pragma once
// The small number controls the dialogs share: number edits with their own spin button beside
// them, and the list of the four currency placements shown as samples.

#include "controls/edit/NBSpinEditNumber.h"

#include <string>

class QComboBox;
class QString;
class QWidget;

// A number in a range; out-of-range input is brought into it. With a step set, the spin
// button moves the value by that step instead of by its leading digit.
class CGTSpinNumber : public CNBSpinEditNumber {
public:
    CGTSpinNumber(double minimum, double maximum, std::u16string format = u"%.1f");
    void SetRange(double minimum, double maximum);
    void SetStep(double step) { m_step = step; }
    void Step(bool up) override;
    // The value after the text is read; a text that does not read reverts first, to the last
    // value brought into the range.
    double ReadValue();
    // Makes the edit (object name "spin<controlId>") and its spin button in parent; answers
    // the row that holds both.
    QWidget* Build(QWidget& parent, int controlId);

private:
    double m_step = 0.0;
};

// A whole number in a range, shown as "%.0f". A text that is not a number in the range does
// not read, so the edit goes back to its last value.
class CGTSpinCount : public CGTSpinNumber {
public:
    CGTSpinCount(int minimum, int maximum);
    bool ParseText() override;
    int GetCount() const;
    // The count after the text is read; a text that does not read reverts first.
    int ReadCount();
};

// Refills the list with one sample amount (1.23456789 at digits) per placement 0 to 3,
// keeping the selected index (item 0 when none was selected).
void FillCostPlacements(QComboBox& list, const QString& symbol, int digits);
