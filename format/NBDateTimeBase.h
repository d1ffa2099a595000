#pragma once
// The value part of a date edit: the value is the date the window shows, as a day number at
// midnight (the time of day never enters or leaves it). The date window reports keys and the
// focus it gains, never the focus it loses.

#include "format/NBValuePart.h"

class CNBDateTimeBase;

// What a date window does for its value part; it is handed and hands back whole dates.
class CNBDateTimeImplement : public TNBEditWindowImplement<CNBDateTimeBase> {
public:
    virtual void SetTime(double dayNumber) = 0;
    virtual double GetTime() const = 0;
};

class CNBDateTimeBase : public TNBValuePart<CNBDateTimeImplement> {
public:
    CNBDateTimeBase() = default;
    explicit CNBDateTimeBase(std::unique_ptr<CNBDateTimeImplement> window);
    ~CNBDateTimeBase() override;

    // Shows the date of the day number; one that is no date (not finite, beyond the day
    // range) leaves the shown date as it was.
    virtual void SetTime(double dayNumber);
    // The shown date at midnight.
    virtual double GetTime() const;

    virtual void OnKillFocus() {}
    virtual void OnSetFocus() {}
    virtual bool OnKey(int /*key*/) { return false; }

private:
    double m_date = 0.0; // without a window
};

// The date part of a day number (-1.25, 1899-12-29 06:00, gives -1); false for a day number
// that is no date.
bool NBDateOnly(double dayNumber, double& date);
