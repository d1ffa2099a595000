/*
 * Keeps the value of a date edit at midnight by passing day numbers through NBDateOnly on the way
 * in, and again on what the window reports. m_date holds the value only while there is no window.
 */
#include "format/NBDateTimeBase.h"

#include "kernel/QNDateTime.h"

bool NBDateOnly(double dayNumber, double& date)
{
    CQNDateTime split;
    if (!split.SetDayNumber(dayNumber))
        return false;
    split.hour = 0;
    split.minute = 0;
    split.second = 0;
    date = split.GetDayNumber();
    return true;
}

CNBDateTimeBase::CNBDateTimeBase(std::unique_ptr<CNBDateTimeImplement> window)
    : TNBValuePart(std::move(window), this)
{
}

CNBDateTimeBase::~CNBDateTimeBase() = default;

void CNBDateTimeBase::SetTime(double dayNumber)
{
    double date = 0.0;
    if (!NBDateOnly(dayNumber, date))
        return;
    if (CNBDateTimeImplement* window = GetWindow())
        window->SetTime(date);
    else
        m_date = date;
}

double CNBDateTimeBase::GetTime() const
{
    const CNBDateTimeImplement* window = GetWindow();
    if (!window)
        return m_date;
    double date = 0.0;
    // A window value that is no date reads as 0.0.
    return NBDateOnly(window->GetTime(), date) ? date : 0.0;
}
