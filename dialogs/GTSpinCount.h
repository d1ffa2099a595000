#pragma once
// The small number controls the dialogs share: a whole-number spin edit with its own spin
// button beside it, and the list of the four currency placements shown as samples.

#include "controls/edit/NBSpinEditNumber.h"

class QComboBox;
class QString;
class QWidget;

// A whole number in a range, shown as "%.0f". A text that is not a number in the range does
// not read, so the edit goes back to its last value.
class CGTSpinCount : public CNBSpinEditNumber {
public:
    CGTSpinCount(int minimum, int maximum);
    bool ParseText() override;
    int GetCount() const;
    // The count after the text is read; a text that does not read reverts first.
    int ReadCount();
    void SetRange(int minimum, int maximum);
    // Makes the edit (object name "spin<controlId>") and its spin button in parent; answers
    // the row that holds both.
    QWidget* Build(QWidget& parent, int controlId);
};

// Refills the list with one sample amount (1.23456789 at digits) per placement 0 to 3,
// keeping the selected index (item 0 when none was selected).
void FillCostPlacements(QComboBox& list, const QString& symbol, int digits);
