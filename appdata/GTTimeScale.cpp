/*
 * Maps dates to horizontal positions on a time axis and back, aligns dates to the axis's steps,
 * and builds the labels of its two header rows. Dates are day numbers counted from 1899-12-30. A
 * new origin is aligned, clamped and stored, passed to the host view by UpdateView and then told
 * to the attached listeners, which read the scale back through their own forwarding calls. A zoom
 * step sets the units first and then settles the origin the same way. Listener and scale each
 * clear the link between them when destroyed.
 */
#include "appdata/GTTimeScale.h"

#include "kernel/QNArch.h"
#include "kernel/QNDateTime.h"
#include "model/GTCalendarMS.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace {

// unitWidth is the least width of a unit in the upper header row, stepWidth the width a step of
// the lower row starts from; GetMinorStepWidth weighs one against the other.
struct UnitRow {
    double unitsPerDay;
    double unitWidth;
    double stepWidth;
};

// One row for each unit, in the order of the unit numbers, from year to minute, because Unit
// indexes the table directly. Units of uneven length are counted with 31-day months: 12 x 31 = 372
// days for a year, 93 for a quarter. These rates serve widths, zoom and the first guess at a
// label; real calendar steps come from ShiftDate.
constexpr std::array<UnitRow, kGTTimeScaleUnitCount> kUnits = {{
    {1.0 / 372.0, 120.0, 70.0},
    {1.0 / 186.0, 180.0, 80.0},
    {1.0 / 93.0, 250.0, 110.0},
    {1.0 / 31.0, 220.0, 100.0},
    {1.0 / 10.0, 260.0, 70.0},
    {1.0 / 7.0, 220.0, 120.0},
    {1.0, 230.0, 70.0},
    {24.0, 120.0, 70.0},
    {1440.0, 120.0, 70.0},
}};

// Each row holds the major unit, the minor unit and the count of minor units in a step, from
// coarse to fine. FindNearestZoomLevel relies on the steps per day rising down the table: 1/186,
// 1/93, 1/31, 1/7, 1/3, 1, 4, 12, 96.
constexpr std::array<TimeScaleZoomLevel, kGTTimeScaleZoomLevelCount> kZoomLevels = {{
    {GTTimeScaleYear, GTTimeScaleHalfYear, 1},
    {GTTimeScaleYear, GTTimeScaleQuarter, 1},
    {GTTimeScaleQuarter, GTTimeScaleMonth, 1},
    {GTTimeScaleMonth, GTTimeScaleWeek, 1},
    {GTTimeScaleMonth, GTTimeScaleDay, 3},
    {GTTimeScaleWeek, GTTimeScaleDay, 1},
    {GTTimeScaleDay, GTTimeScaleHour, 6},
    {GTTimeScaleDay, GTTimeScaleHour, 2},
    {GTTimeScaleHour, GTTimeScaleMinute, 15},
}};

bool IsUnit(int unit)
{
    return unit >= 0 && unit < kGTTimeScaleUnitCount;
}

const UnitRow& Unit(int unit)
{
    return kUnits[static_cast<std::size_t>(IsUnit(unit) ? unit : GTTimeScaleDay)];
}

// C++ division cuts toward zero, which would put the periods on both sides of zero into one. This
// rounds down instead: -1 / 7 gives quotient 0 and remainder -1, so the result is -1.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The date's midnight as a day number (whole days count the same in both directions).
std::int64_t DayIndex(const CQNDateTime& t)
{
    CQNDateTime day = t;
    day.hour = day.minute = day.second = 0;
    return static_cast<std::int64_t>(day.GetDayNumber());
}

double TimeOfDay(const CQNDateTime& t)
{
    return (3600.0 * t.hour + 60.0 * t.minute + t.second) / 86400.0;
}

// A moment on the running time line (days plus the fraction of the day), back to a day
// number, whose fraction runs backwards before 1899-12-30.
double FromTimeLine(double moment)
{
    // -1.25 splits into day -2 and time 0.75 and becomes -2.75: day -2 at 18:00.
    const double whole = std::floor(moment);
    const double time = moment - whole;
    return whole < 0.0 ? whole - time : whole + time;
}

double DateOf(std::int64_t year, std::int64_t month, std::int64_t day)
{
    CQNDateTime t;
    t.year = static_cast<int>(year);
    t.month = static_cast<int>(month);
    t.day = static_cast<int>(day);
    return t.GetDayNumber();
}

// The dates a stored time scale may hold: what the setters keep to, so that every time scale
// saved is one the load takes back.
bool IsDayNumber(double date)
{
    return std::isfinite(date) && date >= kQNMinDayNumber && date <= kQNMaxDayNumber + 1.0;
}

// An offset too far for the scale maps to an infinite date: it is clamped like any other.
// What is no number at all keeps the date there was.
double WithinDayNumbers(double date, double kept)
{
    return std::isnan(date) ? kept : std::clamp(date, kQNMinDayNumber, kQNMaxDayNumber + 1.0);
}

void Append(std::u16string& text, const char* ascii)
{
    while (*ascii)
        text.push_back(static_cast<char16_t>(*ascii++));
}

void AppendNumber(std::u16string& text, int value, int digits)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*d", digits, value);
    Append(text, buffer);
}

constexpr std::array<const char*, 12> kLongMonths = {"January", "February", "March",     "April",   "May",      "June",
                                                     "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<const char*, 12> kShortMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<const char*, 9> kOrdinals = {"1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th", "9th"};
constexpr std::array<const char*, 7> kWeekdays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

} // namespace

const TimeScaleZoomLevel& GetTimeScaleZoomLevel(int level)
{
    return kZoomLevels[static_cast<std::size_t>(std::clamp(level, 0, kGTTimeScaleZoomLevelCount - 1))];
}

double GetTimeScaleUnitsPerDay(int unit)
{
    return Unit(unit).unitsPerDay;
}

double GetTimeScaleUnitWidth(int unit)
{
    return Unit(unit).unitWidth;
}

double GetTimeScaleDefaultStepWidth(int unit)
{
    return Unit(unit).stepWidth;
}

// Expects the start of a period for half years and quarters, as BuildLabelRow passes it. An
// unknown unit, an unreadable date or a month that could not index the name tables gives an empty
// label.
std::u16string FormatTimeScaleLabel(double date, int unit, bool longForm)
{
    std::u16string text;
    CQNDateTime t;
    if (!IsUnit(unit) || !t.SetDayNumber(date) || t.month < 1 || t.month > 12)
        return text;
    const auto month = static_cast<std::size_t>(t.month - 1);
    switch (unit) {
    case GTTimeScaleYear:
        if (longForm) {
            AppendNumber(text, t.year, 4);
        } else {
            Append(text, " '");
            AppendNumber(text, ((t.year % 100) + 100) % 100, 2);
        }
        break;
    case GTTimeScaleHalfYear:
        if (longForm) {
            // Half years start in month 1 or 7, and 7 / 6 = 1 picks the second entry. Quarters
            // work the same way: 1, 4, 7 and 10 divided by 3 give 0 to 3.
            Append(text, kOrdinals[static_cast<std::size_t>(t.month / 6)]);
            Append(text, " Half ");
            AppendNumber(text, t.year, 4);
        } else {
            Append(text, "H");
            AppendNumber(text, t.month / 6 + 1, 1);
        }
        break;
    case GTTimeScaleQuarter:
        if (longForm) {
            Append(text, kOrdinals[static_cast<std::size_t>(t.month / 3)]);
            Append(text, " Quarter ");
            AppendNumber(text, t.year, 4);
        } else {
            Append(text, "Qtr ");
            AppendNumber(text, t.month / 3 + 1, 1);
        }
        break;
    case GTTimeScaleMonth:
        if (longForm) {
            Append(text, kLongMonths[month]);
            Append(text, " ");
            AppendNumber(text, t.year, 4);
        } else {
            Append(text, kShortMonths[month]);
        }
        break;
    case GTTimeScaleTenDays:
        if (longForm) {
            AppendNumber(text, t.day, 2);
            Append(text, " ");
            Append(text, kLongMonths[month]);
        } else {
            Append(text, t.day <= 10 ? "B" : t.day <= 20 ? "M" : "E");
        }
        break;
    case GTTimeScaleWeek:
        AppendNumber(text, t.day, 2);
        if (longForm) {
            Append(text, " ");
            Append(text, kShortMonths[month]);
            Append(text, " ");
            AppendNumber(text, t.year, 4);
        } else {
            Append(text, ".");
            AppendNumber(text, t.month, 2);
        }
        break;
    case GTTimeScaleDay:
        if (longForm) {
            // dayOfWeek counts from Sunday as 0 and the table from Monday: 0 becomes 6, Sun, and 1
            // becomes 0, Mon.
            Append(text, kWeekdays[static_cast<std::size_t>((t.dayOfWeek + 6) % 7)]);
            Append(text, " ");
            AppendNumber(text, t.day, 2);
            Append(text, " ");
            Append(text, kShortMonths[month]);
        } else {
            AppendNumber(text, t.day, 2);
        }
        break;
    default: // hour, minute
        if (longForm) {
            AppendNumber(text, t.hour, 2);
            Append(text, ":");
            AppendNumber(text, t.minute, 2);
        } else {
            AppendNumber(text, unit == GTTimeScaleHour ? t.hour : t.minute, 2);
        }
        break;
    }
    return text;
}

// ---- listener and listener list ----

CGTTimeScaleEventListener::~CGTTimeScaleEventListener()
{
    if (m_timeScale)
        m_timeScale->RemoveListener(this);
}

double CGTTimeScaleEventListener::DateToX(double date) const
{
    return m_timeScale ? m_timeScale->DateToX(date) : date;
}

double CGTTimeScaleEventListener::GetOrigin() const
{
    return m_timeScale ? m_timeScale->GetOrigin() : 0.0;
}

bool CGTTimeScaleEventListener::FindTick(double date, double& start, double& end) const
{
    return m_timeScale && m_timeScale->FindTick(date, start, end);
}

double CGTTimeScaleEventListener::SnapStart(double date) const
{
    return m_timeScale ? m_timeScale->SnapStart(date) : date;
}

double CGTTimeScaleEventListener::SnapEnd(double date) const
{
    return m_timeScale ? m_timeScale->SnapEnd(date) : date;
}

CGTTimeScaleEventManager::~CGTTimeScaleEventManager()
{
    // Clears the back pointers, so a listener that outlives the scale does not call it from its
    // own destructor.
    for (CGTTimeScaleEventListener* listener : m_listeners)
        listener->m_timeScale = nullptr;
}

void CGTTimeScaleEventManager::AddListener(CGTTimeScaleEventListener* listener)
{
    if (!listener || std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end())
        return;
    // A listener belongs to one scale at a time, because it has room for one back pointer: it
    // leaves the old list before it joins this one.
    if (listener->m_timeScale)
        listener->m_timeScale->RemoveListener(listener);
    m_listeners.push_back(listener);
    listener->m_timeScale = Self();
}

void CGTTimeScaleEventManager::RemoveListener(CGTTimeScaleEventListener* listener)
{
    const auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it == m_listeners.end())
        return;
    listener->m_timeScale = nullptr;
    m_listeners.erase(it);
}

void CGTTimeScaleEventManager::NotifyScaleChanged()
{
    // A copy: a listener may detach itself or others while it is told.
    const std::vector<CGTTimeScaleEventListener*> listeners = m_listeners;
    // Checks membership again before touching the pointer, since an earlier listener may have
    // removed and destroyed this one. Listeners added during the round are first told at the next
    // change.
    for (CGTTimeScaleEventListener* listener : listeners)
        if (std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end() && listener->IsEnabled())
            listener->OnScaleChanged();
}

void CGTTimeScaleEventManager::NotifyOriginChanged(double previousOrigin)
{
    const std::vector<CGTTimeScaleEventListener*> listeners = m_listeners;
    for (CGTTimeScaleEventListener* listener : listeners)
        if (std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end() && listener->IsEnabled())
            listener->OnOriginChanged(previousOrigin);
}

// ---- time scale ----

CGTTimeScale::CGTTimeScale(CQNStateUndoManager* undoManager) : CQNStateUndoObject(undoManager)
{
    CQNDateTime today;
    today.SetToday();
    m_origin = today.GetDayNumber();
    m_rangeStart = m_origin;
    m_rangeEnd = m_origin + 28.0;
    NotifyScaleChanged();
}

CGTTimeScale::~CGTTimeScale() = default;

// A step takes its default width unless the steps under one major unit would together be narrower
// than that unit needs; then they share its width. With 12-hour steps under days, 2 x 70 = 140 is
// less than 230, so each step becomes 115 wide.
double CGTTimeScale::GetMinorStepWidth() const
{
    const UnitRow& minor = Unit(m_minorUnit);
    const UnitRow& major = Unit(m_majorUnit);
    double width = m_minorUnit == m_majorUnit ? major.unitWidth : minor.stepWidth;
    // The unit ratios are whole numbers (7 days a week, 24 hours a day) that the division
    // may miss by an ulp.
    const double perMajor = minor.unitsPerDay / major.unitsPerDay / std::max(1, m_minorCount);
    const double steps = std::max(1.0, std::floor(perMajor + 1e-9));
    if (steps * width < major.unitWidth)
        width = major.unitWidth / steps;
    return width;
}

// Measured from day 0, without regard to m_origin; DateToOffset measures from the origin. With 70
// per day and the origin at 100, date 102 lies at x 7140 and offset 140.
double CGTTimeScale::DateToX(double date) const
{
    return DayWidth() * date;
}

double CGTTimeScale::XToDate(double x) const
{
    return x / DayWidth();
}

double CGTTimeScale::DateToOffset(double date) const
{
    const double k = DayWidth();
    return k * date - k * m_origin;
}

double CGTTimeScale::OffsetToDate(double x) const
{
    return m_origin + x / DayWidth();
}

double CGTTimeScale::AlignDate(int unit, int count, double date) const
{
    CQNDateTime t;
    if (!t.SetDayNumber(date))
        return date;
    const std::int64_t n = std::max(1, count);
    // Half a unit is added before rounding down, so a fractional index goes to the nearer unit and
    // then down to a multiple of n. With n = 3, 10.6 gives floor(11.1 / 3) x 3 = 9 and 11.6 gives
    // 12.
    const auto snap = [n](double index) {
        return n * static_cast<std::int64_t>(std::floor((index + 0.5) / static_cast<double>(n)));
    };
    switch (unit) {
    case GTTimeScaleYear:
        return DateOf(snap(t.year), 1, 1);
    case GTTimeScaleHalfYear: {
        const std::int64_t i = snap(t.year * 2.0 + (t.month - 1) / 6.0);
        return DateOf(FloorDiv(i, 2), (i - 2 * FloorDiv(i, 2)) * 6 + 1, 1);
    }
    case GTTimeScaleQuarter: {
        const std::int64_t i = snap(t.year * 4.0 + (t.month - 1) / 3.0);
        return DateOf(FloorDiv(i, 4), (i - 4 * FloorDiv(i, 4)) * 3 + 1, 1);
    }
    case GTTimeScaleMonth: {
        const std::int64_t i = snap(t.year * 12.0 + t.month - 1);
        return DateOf(FloorDiv(i, 12), i - 12 * FloorDiv(i, 12) + 1, 1);
    }
    case GTTimeScaleTenDays: {
        const int third = t.day <= 10 ? 0 : t.day <= 20 ? 1 : 2;
        const std::int64_t i = snap(t.year * 36.0 + (t.month - 1) * 3.0 + third);
        const std::int64_t r = i - 36 * FloorDiv(i, 36);
        return DateOf(FloorDiv(i, 36), r / 3 + 1, (r % 3) * 10 + 1);
    }
    case GTTimeScaleWeek: {
        const double moment = static_cast<double>(DayIndex(t)) + TimeOfDay(t);
        // Day 1, 1899-12-31, was a Sunday, so m_firstWeekday counts from Sunday as 0. With Monday
        // as 1, day 45000, a Wednesday, gives floor(44998 / 7 + 0.5) = 6428 and so day 44998, its
        // Monday.
        const std::int64_t i = snap((moment - 1.0 - m_firstWeekday) / 7.0);
        return static_cast<double>(i * 7 + 1 + m_firstWeekday);
    }
    case GTTimeScaleDay:
        return static_cast<double>(snap(static_cast<double>(DayIndex(t)) + TimeOfDay(t)));
    case GTTimeScaleHour:
    case GTTimeScaleMinute: {
        const std::int64_t perDay = unit == GTTimeScaleHour ? 24 : 1440;
        // Only a count that divides the day's 24 hours or the hour's 60 minutes gives steps that
        // begin afresh at midnight or the full hour. Another count, such as 5 hours, leaves the
        // date as it is.
        if ((unit == GTTimeScaleHour ? 24 : 60) % n != 0)
            return date;
        const double periods = static_cast<double>(perDay / n);
        // Rounds to the nearest step: with 6-hour steps 10:00 is 4 x 0.4167 + 0.5, which rounds
        // down to 2, so 12:00. A late hour may give a full 1.0, the next midnight, which is why
        // the sum is made on the running line.
        const double time = std::floor(periods * TimeOfDay(t) + 0.5) / periods;
        return FromTimeLine(static_cast<double>(DayIndex(t)) + time);
    }
    default:
        return date;
    }
}

void CGTTimeScale::ShiftDate(int unit, int n, double& date) const
{
    AddTimeUnits(IsUnit(unit) ? unit : GTTimeScaleDay, n, date, m_firstWeekday);
}

void CGTTimeScale::Advance(int unit, std::int64_t n, double& date) const
{
    // ShiftDate takes an int, so a long way is walked in pieces of at most 2^30 units. The loop
    // body runs once even for n = 0.
    constexpr std::int64_t kChunk = std::int64_t{1} << 30;
    do {
        const std::int64_t step = std::clamp(n, -kChunk, kChunk);
        ShiftDate(unit, static_cast<int>(step), date);
        n -= step;
    } while (n != 0);
}

// Numbers the periods of a unit without gaps, so the difference of two indexes is the number of
// periods between them. It rounds down where AlignDate may round up. The date has to be readable;
// FindTick tests both its dates before it calls.
std::int64_t CGTTimeScale::PeriodIndex(int unit, double date) const
{
    CQNDateTime t;
    t.SetDayNumber(date);
    const std::int64_t year = t.year;
    const std::int64_t month0 = t.month - 1;
    switch (unit) {
    case GTTimeScaleYear:
        return year;
    case GTTimeScaleHalfYear:
        return year * 2 + month0 / 6;
    case GTTimeScaleQuarter:
        return year * 4 + month0 / 3;
    case GTTimeScaleMonth:
        return year * 12 + month0;
    case GTTimeScaleTenDays:
        return year * 36 + month0 * 3 + std::min(2, (t.day - 1) / 10);
    case GTTimeScaleWeek:
        return FloorDiv(DayIndex(t) - 1 - m_firstWeekday, 7);
    case GTTimeScaleHour:
        return DayIndex(t) * 24 + t.hour;
    case GTTimeScaleMinute:
        return DayIndex(t) * 1440 + t.hour * 60 + t.minute;
    default:
        return DayIndex(t);
    }
}

// Stepping one step at a time from the aligned origin visits a0 = the aligned origin, then
// the starts of the unit periods I(a0) + k x count (each ShiftDate realigns to the unit).
// The step index k follows from the period indexes; a step or two either way then settles
// what the index arithmetic cannot see (a date within a second of a boundary), comparing
// the same doubles that stepping would produce.
bool CGTTimeScale::FindTick(double date, double& start, double& end) const
{
    const int unit = IsUnit(m_minorUnit) ? m_minorUnit : GTTimeScaleDay;
    const int count = std::max(1, m_minorCount);
    const double a0 = AlignDate(unit, count, m_origin);
    CQNDateTime probe;
    if (!probe.SetDayNumber(date) || !probe.SetDayNumber(a0)) {
        start = end = date;
        return true;
    }
    // Step k from a0 (k < 0 goes back), built as stepping builds it: the last step from a
    // date that has the broken-down fields of step k - 1.
    const auto step = [&](std::int64_t k) {
        double p = a0;
        if (k == 0)
            return p;
        const std::int64_t sign = k > 0 ? 1 : -1;
        if (k != sign)
            Advance(unit, (k - sign) * count, p);
        ShiftDate(unit, static_cast<int>(sign * count), p);
        return p;
    };
    const std::int64_t originIndex = PeriodIndex(unit, a0);
    const std::int64_t dateIndex = PeriodIndex(unit, date);
    constexpr int kSettleSteps = 4;
    // The side of a0 decides which end belongs to the tick. After a0 the start is included: with
    // daily steps from 100, 102 gives 102 to 103. At or before a0 the end is included: 98 gives 97
    // to 98.
    if (a0 < date) {
        // The last step starting at or before the date.
        std::int64_t k = std::max<std::int64_t>(0, FloorDiv(dateIndex - originIndex, count));
        double low = step(k);
        double high = step(k + 1);
        for (int i = 0; i < kSettleSteps && high <= date && high > low; ++i) {
            ++k;
            low = high;
            high = step(k + 1);
        }
        for (int i = 0; i < kSettleSteps && k > 0 && low > date; ++i) {
            --k;
            high = low;
            low = step(k);
        }
        start = low;
        end = high;
    } else {
        // The last step back ending at or after the date.
        std::int64_t k = std::max<std::int64_t>(0, FloorDiv(originIndex - dateIndex, count));
        double high = step(-k);
        double low = step(-(k + 1));
        for (int i = 0; i < kSettleSteps && low >= date && low < high; ++i) {
            ++k;
            high = low;
            low = step(-(k + 1));
        }
        for (int i = 0; i < kSettleSteps && k > 0 && high < date; ++i) {
            --k;
            low = high;
            high = step(-k);
        }
        start = low;
        end = high;
    }
    return true;
}

// The range is stored unaligned and aligned on reading, so a later change of unit or count starts
// from the date that was set, not from one already rounded.
double CGTTimeScale::GetRangeStartAligned() const
{
    return AlignDate(m_minorUnit, m_minorCount, m_rangeStart);
}

void CGTTimeScale::GetRange(double& start, double& end) const
{
    start = GetRangeStartAligned();
    end = AlignDate(m_minorUnit, m_minorCount, m_rangeEnd);
}

void CGTTimeScale::SetOrigin(double date)
{
    const double aligned = WithinDayNumbers(AlignDate(m_minorUnit, m_minorCount, date), m_origin);
    // Stops here when the aligned origin is unchanged, so nobody is told of a move that did not
    // happen. Otherwise the view is updated first, and the listeners already find the new origin.
    if (aligned == m_origin)
        return;
    const double previous = m_origin;
    m_origin = aligned;
    UpdateView();
    NotifyOriginChanged(previous);
}

void CGTTimeScale::SetRange(double start, double end)
{
    SetRangeStart(start);
    SetRangeEnd(end);
}

void CGTTimeScale::SetRangeStart(double date)
{
    m_rangeStart = WithinDayNumbers(date, m_rangeStart);
    UpdateView();
}

void CGTTimeScale::SetRangeEnd(double date)
{
    m_rangeEnd = WithinDayNumbers(date, m_rangeEnd);
    UpdateView();
}

void CGTTimeScale::SetMinorCount(std::int32_t count)
{
    // A count below 1 would divide by zero in every conversion.
    count = std::max(1, count);
    if (count == m_minorCount)
        return;
    m_minorCount = count;
    // Aligns the origin to the new step size. m_stepsPerDay is left alone here; UpdateScale
    // recomputes it.
    SetOrigin(m_origin);
}

void CGTTimeScale::UpdateScale()
{
    m_stepsPerDay = Unit(m_minorUnit).unitsPerDay / std::max(1, m_minorCount);
    NotifyScaleChanged();
}

// Walks from fine to coarse and stops at the first level no farther from the rate than its coarser
// neighbour, so a tie goes to the finer one. A rate of 2 passes 96, 12 and 4 and stops at level 5,
// with 1 step per day.
int CGTTimeScale::FindNearestZoomLevel(double stepsPerDay)
{
    const auto distance = [stepsPerDay](int level) {
        const TimeScaleZoomLevel& z = kZoomLevels[static_cast<std::size_t>(level)];
        return std::fabs(Unit(z.minor).unitsPerDay / z.count - stepsPerDay);
    };
    for (int level = kGTTimeScaleZoomLevelCount - 1; level >= 1; --level)
        if (distance(level) <= distance(level - 1))
            return level;
    return 0;
}

void CGTTimeScale::ApplyZoomLevel(int level)
{
    if (level < 0 || level >= kGTTimeScaleZoomLevelCount)
        return;
    const TimeScaleZoomLevel& z = kZoomLevels[static_cast<std::size_t>(level)];
    m_majorUnit = z.major;
    m_minorUnit = z.minor;
    if (z.count != m_minorCount) {
        m_minorCount = z.count;
        SetOrigin(m_origin);
    }
    m_stepsPerDay = Unit(m_minorUnit).unitsPerDay / m_minorCount;
    NotifyScaleChanged();
    // Needed even when the count stays the same: going from month and week to quarter and month,
    // the origin sits on a week's start and has to move to a month's.
    SetOrigin(m_origin);
}

bool CGTTimeScale::CanZoomIn(int& level) const
{
    const int nearest = FindNearestZoomLevel(m_stepsPerDay);
    // Set even when the answer is false, and then one past the last level; use it only after true.
    level = nearest + 1;
    return nearest < kGTTimeScaleZoomLevelCount - 1;
}

bool CGTTimeScale::CanZoomOut(int& level) const
{
    const int nearest = FindNearestZoomLevel(m_stepsPerDay);
    level = nearest - 1;
    return nearest > 0;
}

void CGTTimeScale::ZoomIn()
{
    int level = 0;
    if (CanZoomIn(level))
        ApplyZoomLevel(level);
}

void CGTTimeScale::ZoomOut()
{
    int level = 0;
    if (CanZoomOut(level))
        ApplyZoomLevel(level);
}

void CGTTimeScale::ScrollForward(bool major)
{
    double date = m_origin;
    if (major)
        ShiftDate(m_majorUnit, 1, date);
    else
        ShiftDate(m_minorUnit, m_minorCount, date);
    SetOrigin(date);
    // Scrolling past the end of the range stretches the range to the new origin instead of
    // stopping; ScrollBackward does the same at the start.
    if (m_origin > AlignDate(m_minorUnit, m_minorCount, m_rangeEnd)) {
        m_rangeEnd = m_origin;
        UpdateView();
    }
}

void CGTTimeScale::ScrollBackward(bool major)
{
    double date = m_origin;
    if (major)
        ShiftDate(m_majorUnit, -1, date);
    else
        ShiftDate(m_minorUnit, -m_minorCount, date);
    SetOrigin(date);
    if (GetRangeStartAligned() > m_origin) {
        m_rangeStart = m_origin;
        UpdateView();
    }
}

double CGTTimeScale::AdjustScroll(std::int32_t kind, double x)
{
    // Kind 0 takes x as a distance from the origin. Other kinds use x only for its side of the
    // present scroll position, below it for forward, and move one major unit for kind 2 or one
    // minor step otherwise.
    if (kind == 0)
        SetOrigin(m_origin + x / DayWidth());
    else if (x < GetScrollPosition().x)
        ScrollForward(kind == 2);
    else
        ScrollBackward(kind == 2);
    return x;
}

void CGTTimeScale::UpdateView()
{
    if (!GetHostController())
        return;
    const double a = GetRangeStartAligned();
    const double e = AlignDate(m_minorUnit, m_minorCount, m_rangeEnd);
    const double k = DayWidth();
    const CQNRect current = GetContentRect();
    SetContentRect(CQNRect(0.0, current.top, k * (e - a) - k * m_origin, current.bottom));
    ScrollTo(k * (m_origin - a) - k * m_origin, GetScrollPosition().y);
}

// Without a calendar, or when it cannot answer, the span counts as working, so Snap does not move
// a date over it.
bool CGTTimeScale::IsNonWorking(double from, double to) const
{
    double work = 0.0;
    return m_calendar && m_calendar->GetWorkBetween(from, to, work, nullptr) && work <= 1e-6;
}

double CGTTimeScale::SnapStart(double date) const
{
    return Snap(date, true);
}

double CGTTimeScale::SnapEnd(double date) const
{
    return Snap(date, false);
}

// A start snaps back and an end forward over time without work: to the day's midnight or the
// next one, or within its hour step to the step's other end.
double CGTTimeScale::Snap(double date, bool start) const
{
    if (!m_calendar)
        return date;
    if (m_minorUnit == GTTimeScaleDay) {
        double time = 0.0;
        if (!QNTimeOfDay(date, time))
            return date;
        // With work from 08:00 to 17:00, a start at 08:00 or earlier goes to midnight and one at
        // 09:00 stays; an end at 17:00 or later goes to the next midnight. The tolerance of 1e-6
        // keeps rounding from missing an exact match.
        bool moves = false;
        if (start) {
            moves = m_calendar->GetDayStart(date) - time >= -1e-6;
        } else {
            const double dayEnd = m_calendar->GetDayEnd(date);
            moves = dayEnd - time <= 1e-6 && dayEnd > 0.0;
        }
        if (moves)
            ShiftDate(GTTimeScaleDay, start ? 0 : 1, date);
        return date;
    }
    if (m_minorUnit == GTTimeScaleHour) {
        double s = 0.0;
        double e = 0.0;
        FindTick(date, s, e);
        s = std::min(s, date);
        e = std::max(e, date);
        // A step without work is left altogether: a start moves on to its end, an end back to its
        // start. In a step from 08:00 to 10:00 with work from 09:00, a start at 09:00 has no work
        // before it and goes to 08:00.
        if (IsNonWorking(s, e))
            return start ? e : s;
        if (start ? IsNonWorking(s, date) : IsNonWorking(date, e))
            return start ? s : e;
    }
    return date;
}

void CGTTimeScale::BuildLabelRow(GTTimeScaleLabelRow& row, int unit, int countOrLong, double xFrom, double xTo) const
{
    row.clear();
    if (!IsUnit(unit))
        return;
    const bool longForm = countOrLong == -1;
    const int count = longForm ? 1 : std::max(1, countOrLong);
    const double perDay = Unit(unit).unitsPerDay;
    double date = OffsetToDate(xFrom);
    // Rounds down on the nominal rates, then ShiftDate with 0 finds the real start of the unit.
    // For years, day 45000 becomes 120 x 372 = 44640, in the year before, so the row can begin
    // left of xFrom.
    date = std::floor(perDay * date / count) * count / perDay;
    ShiftDate(unit, 0, date);
    row.push_back({date, DateToOffset(date), FormatTimeScaleLabel(date, unit, longForm)});
    // Goes on until a label lies at or beyond xTo, which gives the last visible cell its right
    // edge.
    while (xTo > row.back().x) {
        double next = date;
        ShiftDate(unit, count, next);
        if (!(next > date))
            break; // the end of the day numbers
        date = next;
        row.push_back({date, DateToOffset(date), FormatTimeScaleLabel(date, unit, longForm)});
    }
}

void CGTTimeScale::BuildHeaderLabels(GTTimeScaleLabelRow& majorRow, GTTimeScaleLabelRow& minorRow, double xFrom,
                                     double xTo) const
{
    BuildLabelRow(majorRow, m_majorUnit, -1, xFrom, xTo);
    BuildLabelRow(minorRow, m_minorUnit, m_minorCount, xFrom, xTo);
}

void CGTTimeScale::Serialize(CQNArch& archive)
{
    if (archive.IsStoring()) {
        // The order of these ten values is the stored format; the reads below follow it one for
        // one.
        archive.WriteDouble(m_stepsPerDay);
        archive.WriteDouble(m_origin);
        archive.WriteDouble(m_rangeStart);
        archive.WriteDouble(m_rangeEnd);
        archive.WriteInt(m_majorUnit);
        archive.WriteInt(m_minorUnit);
        archive.WriteInt(m_majorAlign);
        archive.WriteInt(m_minorAlign);
        archive.WriteInt(m_minorCount);
        archive.WriteInt(m_firstWeekday);
        return;
    }
    // Everything is read into locals first, so a failed or refused load leaves the scale as it
    // was.
    double stepsPerDay = 0.0;
    double origin = 0.0;
    double rangeStart = 0.0;
    double rangeEnd = 0.0;
    std::int32_t majorUnit = 0;
    std::int32_t minorUnit = 0;
    std::int32_t majorAlign = 0;
    std::int32_t minorAlign = 0;
    std::int32_t count = 0;
    std::int32_t firstWeekday = 0;
    archive.ReadDouble(stepsPerDay);
    archive.ReadDouble(origin);
    archive.ReadDouble(rangeStart);
    archive.ReadDouble(rangeEnd);
    archive.ReadInt(majorUnit);
    archive.ReadInt(minorUnit);
    archive.ReadInt(majorAlign);
    archive.ReadInt(minorAlign);
    archive.ReadInt(count);
    archive.ReadInt(firstWeekday);
    if (archive.IsFailed())
        return;
    // Units index the tables, the count divides, and the dates are stepped through.
    if (!IsUnit(majorUnit) || !IsUnit(minorUnit) || count < 1 || firstWeekday < 0 || firstWeekday > 6
        || !IsDayNumber(origin) || !IsDayNumber(rangeStart) || !IsDayNumber(rangeEnd)) {
        archive.SetFailure(EQNArchFailure::BadValue);
        return;
    }
    // A stored rate that cannot be used is worked out anew from the unit and count: 24 / 6 = 4 for
    // 6-hour steps.
    if (!std::isfinite(stepsPerDay) || stepsPerDay <= 0.0)
        stepsPerDay = Unit(minorUnit).unitsPerDay / count;
    // Set directly: neither the view nor the listeners hear of the load from here.
    m_stepsPerDay = stepsPerDay;
    m_origin = origin;
    m_rangeStart = rangeStart;
    m_rangeEnd = rangeEnd;
    m_majorUnit = static_cast<GTTimeScaleUnits>(majorUnit);
    m_minorUnit = static_cast<GTTimeScaleUnits>(minorUnit);
    m_majorAlign = static_cast<GTTimeScaleAlign>(majorAlign);
    m_minorAlign = static_cast<GTTimeScaleAlign>(minorAlign);
    m_minorCount = count;
    m_firstWeekday = firstWeekday;
}
