#pragma once
// CNBDateTimeCtrl: the window of a date value part (CNBDateTimeBase), a QDateEdit in the
// locale's short date form. It is handed and hands back whole dates as day numbers at
// midnight. Keys reach the value part before the control and the focus it gains is reported;
// the focus it loses is not (the date is read when the edit ends).

#include "controls/edit/NBEditWindow.h"
#include "format/NBDateTimeBase.h"

#include <QDateEdit>

class CQNSubstrateInplaceEdit;

class CNBDateTimeCtrl : public TNBControlWindow<CNBDateTimeImplement, QDateEdit> {
public:
    CNBDateTimeCtrl();
    ~CNBDateTimeCtrl() override;

    void SetTime(double dayNumber) override;
    double GetTime() const override;
    // The dialogs' names for the same two.
    void SetDate(double dayNumber) { SetTime(dayNumber); }
    double GetDate() const { return GetTime(); }

    virtual bool CreateInHost(CQNSubstrateInplaceEdit* host, bool bordered);

    void OnWindowFocus(bool gained) override;

protected:
    // One pixel higher and two taller than the cell, so the frame sits on the grid lines.
    QRect ControlRect(const CQNRect& rect) const override;
};
