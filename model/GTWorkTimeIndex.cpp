#include "model/GTWorkTimeIndex.h"

#include "kernel/QNDateTime.h"
#include "model/GTWorkingTime.h"

#include <algorithm>
#include <climits>
#include <optional>

namespace {

constexpr std::int64_t kMaxDays = std::int64_t{1} << 20;
constexpr std::int64_t kLastDay = static_cast<std::int64_t>(kQNMaxDayNumber);
// A new window reaches a little back and further ahead: schedules mostly run forward.
constexpr std::int64_t kMarginBack = 64;
constexpr std::int64_t kMarginAhead = 448;
// Days looked at one by one before a search.
constexpr int kNearDays = 8;

// Dates the index answers itself: day 0 onward, below the last day.
bool Indexable(double date)
{
    return date >= 0.0 && date < kQNMaxDayNumber;
}

double WalkAdd(const IGTCalendarMSGetData& calendar, double date, double work)
{
    double out = date;
    WorkingTimeAdd(calendar, date, work, out, nullptr);
    return out;
}

double WalkSubtract(const IGTCalendarMSGetData& calendar, double date, double work)
{
    double out = date;
    WorkingTimeSubtract(calendar, date, work, out, nullptr);
    return out;
}

bool SameDay(const SGTCalendarDay* a, const SGTCalendarDay& b)
{
    // Only what the sums read: a missing record works no more than a non-working one.
    const bool aWorks = a && a->working && !a->shifts.empty();
    const bool bWorks = b.working && !b.shifts.empty();
    return aWorks == bWorks && (!aWorks || a->shifts == b.shifts);
}

// Every excepted day of the calendar in ascending order.
template <class TVisit>
bool ForEachExceptedDay(const IGTCalendarMSGetData& calendar, TVisit visit)
{
    for (std::optional<std::int32_t> day = calendar.NextExceptedDay(INT32_MIN); day;
         day = *day == INT32_MAX ? std::nullopt : calendar.NextExceptedDay(*day + 1)) {
        if (!visit(*day, calendar.GetDayRecord(static_cast<double>(*day))))
            return false;
    }
    return true;
}

} // namespace

void CGTWorkTimeIndex::Reset(const IGTCalendarMSGetData& calendar)
{
    m_calendar = &calendar;
    m_hasWorkingTime = calendar.HasWorkingTime();
    for (int weekDay = 0; weekDay < 7; ++weekDay)
        m_week[static_cast<std::size_t>(weekDay)] = calendar.GetWeekPatternDay(weekDay);
    m_excepted.clear();
    ForEachExceptedDay(calendar, [&](std::int32_t day, const SGTCalendarDay* record) {
        m_excepted.emplace_back(day, record ? *record : SGTCalendarDay{});
        return true;
    });
    m_first = 0;
    m_records.clear();
    m_before.clear();
}

bool CGTWorkTimeIndex::Refresh(const IGTCalendarMSGetData& calendar)
{
    if (m_calendar && SameWorkingTime(calendar)) {
        m_calendar = &calendar;
        return true;
    }
    Reset(calendar);
    return false;
}

bool CGTWorkTimeIndex::SameWorkingTime(const IGTCalendarMSGetData& calendar) const
{
    if (calendar.HasWorkingTime() != m_hasWorkingTime)
        return false;
    for (int weekDay = 0; weekDay < 7; ++weekDay)
        if (!SameDay(&calendar.GetWeekPatternDay(weekDay), m_week[static_cast<std::size_t>(weekDay)]))
            return false;
    std::size_t next = 0;
    return ForEachExceptedDay(calendar,
                              [&](std::int32_t day, const SGTCalendarDay* record) {
                                  if (next == m_excepted.size() || m_excepted[next].first != day)
                                      return false;
                                  return SameDay(record, m_excepted[next++].second);
                              }) &&
           next == m_excepted.size();
}

const SGTCalendarDay* CGTWorkTimeIndex::DayRecord(std::int64_t day) const
{
    const auto found = std::lower_bound(m_excepted.begin(), m_excepted.end(), day,
                                        [](const auto& entry, std::int64_t d) { return entry.first < d; });
    const SGTCalendarDay& record = found != m_excepted.end() && found->first == day
                                       ? found->second
                                       : m_week[static_cast<std::size_t>(GTWeekDayOf(static_cast<std::int32_t>(day)))];
    return record.working && !record.shifts.empty() ? &record : nullptr;
}

bool CGTWorkTimeIndex::Cover(std::int64_t firstDay, std::int64_t lastDay)
{
    if (firstDay < 0 || lastDay > kLastDay || firstDay > lastDay)
        return false;
    const auto count = static_cast<std::int64_t>(m_records.size());
    std::int64_t first = m_first;
    std::int64_t end = m_first + count;
    if (count == 0) {
        first = std::max<std::int64_t>(0, firstDay - kMarginBack);
        end = std::min(kLastDay + 1, lastDay + 1 + kMarginAhead);
    } else {
        if (firstDay >= m_first && lastDay < end)
            return true;
        // Grow by at least the window's size, so that repeated growth stays linear.
        if (firstDay < m_first)
            first = std::max<std::int64_t>(0, std::min(firstDay - kMarginBack, m_first - count));
        if (lastDay >= end)
            end = std::min(kLastDay + 1, std::max(lastDay + 1 + kMarginAhead, end + count));
    }
    if (end - first > kMaxDays)
        return false;

    std::vector<const SGTCalendarDay*> records;
    records.reserve(static_cast<std::size_t>(end - first));
    for (std::int64_t day = first; day < end; ++day) {
        if (day >= m_first && day < m_first + count) {
            records.push_back(m_records[static_cast<std::size_t>(day - m_first)]);
            continue;
        }
        records.push_back(DayRecord(day));
    }
    m_records.swap(records);
    m_first = first;
    // Summed shift by shift in the order the questions walk them, so that a day's last shift
    // ends exactly at the next day's sum.
    m_before.assign(m_records.size() + 1, 0.0);
    double sum = 0.0;
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        m_before[i] = sum;
        if (const SGTCalendarDay* record = m_records[i]) {
            for (const SGTShift& s : record->shifts)
                sum += s.to - s.from;
        }
    }
    m_before.back() = sum;
    return true;
}

double CGTWorkTimeIndex::Position(double date) const
{
    const std::size_t index = IndexOf(date);
    const double t = date - static_cast<double>(m_first + static_cast<std::int64_t>(index));
    double position = m_before[index];
    if (const SGTCalendarDay* record = m_records[index]) {
        for (const SGTShift& s : record->shifts) {
            if (t <= s.from)
                break;
            position += (t < s.to ? t : s.to) - s.from;
        }
    }
    return position;
}

double CGTWorkTimeIndex::Add(double date, double work)
{
    // Within the tolerance (a lag of none, most often) the walk gives the date back.
    if (!(work > kGTWorkEps || work < -kGTWorkEps))
        return date;
    if (work < 0.0)
        return Subtract(date, -work);
    if (!(work > kGTWorkEps && work < kQNMaxDayNumber) || !m_hasWorkingTime || !Indexable(date))
        return WalkAdd(*m_calendar, date, work);
    const auto startDay = static_cast<std::int64_t>(date);
    if (!Cover(startDay, startDay))
        return WalkAdd(*m_calendar, date, work);
    const double target = Position(date) + work;
    // The walk stops in the first shift after which no more than the tolerance is left.
    const double reach = target - kGTWorkEps;
    while (m_before.back() < reach) {
        const std::int64_t end = m_first + static_cast<std::int64_t>(m_records.size());
        if (!Cover(end, end))
            return WalkAdd(*m_calendar, date, work);
    }
    // Most amounts end within days: look there before searching the rest.
    std::size_t next = IndexOf(date) + 1; // m_before[next]: the work to the end of next - 1
    for (int step = 0; step < kNearDays && m_before[next] < reach; ++step)
        ++next;
    if (m_before[next] < reach)
        next = static_cast<std::size_t>(std::lower_bound(m_before.begin() + static_cast<std::ptrdiff_t>(next),
                                                         m_before.end(), reach) -
                                        m_before.begin());
    const std::size_t index = next - 1;
    const double day = static_cast<double>(m_first + static_cast<std::int64_t>(index));
    double end = m_before[index];
    if (const SGTCalendarDay* record = m_records[index]) {
        for (const SGTShift& s : record->shifts) {
            end += s.to - s.from;
            if (end >= reach)
                return day + s.to - (end - target); // hands back what the shift gave too much
        }
    }
    return WalkAdd(*m_calendar, date, work);
}

double CGTWorkTimeIndex::Subtract(double date, double work)
{
    if (!(work > kGTWorkEps || work < -kGTWorkEps))
        return date;
    if (work < 0.0)
        return Add(date, -work);
    if (!(work > kGTWorkEps && work < kQNMaxDayNumber) || !m_hasWorkingTime || !Indexable(date))
        return WalkSubtract(*m_calendar, date, work);
    const auto startDay = static_cast<std::int64_t>(date);
    if (!Cover(startDay, startDay))
        return WalkSubtract(*m_calendar, date, work);
    // Growing the window backward sums it anew from its new first day.
    double target = Position(date) - work;
    while (m_before.front() > target + kGTWorkEps) {
        if (m_first == 0 || !Cover(m_first - 1, m_first - 1))
            return WalkSubtract(*m_calendar, date, work);
        target = Position(date) - work;
    }
    // The walk stops in the last shift from whose start on at least the work less the
    // tolerance lies before the date: the last working day whose sum is that low.
    const double reach = target + kGTWorkEps;
    std::size_t index = IndexOf(date);
    for (int step = 0; step < kNearDays && index > 0 && m_before[index] > reach; ++step)
        --index;
    if (m_before[index] > reach)
        index = static_cast<std::size_t>(std::upper_bound(m_before.begin(), m_before.begin() + static_cast<std::ptrdiff_t>(index), reach) -
                                         m_before.begin()) - 1;
    while (index > 0 && !m_records[index])
        --index;
    const double day = static_cast<double>(m_first + static_cast<std::int64_t>(index));
    if (const SGTCalendarDay* record = m_records[index]) {
        double start = m_before[index];
        const SGTShift* found = nullptr;
        double foundStart = 0.0;
        for (const SGTShift& s : record->shifts) {
            if (start > reach)
                break;
            found = &s;
            foundStart = start;
            start += s.to - s.from;
        }
        if (found)
            return day + found->from + (target - foundStart);
    }
    return WalkSubtract(*m_calendar, date, work);
}

double CGTWorkTimeIndex::Between(double from, double to)
{
    if (!Indexable(from) || !Indexable(to) || !m_hasWorkingTime) {
        double out = 0.0;
        WorkingTimeBetween(*m_calendar, from, to, out, nullptr);
        return out;
    }
    if (from - to >= -kGTWorkEps)
        return 0.0; // equal within the tolerance, or reversed
    if (!Cover(static_cast<std::int64_t>(from), static_cast<std::int64_t>(to))) {
        double out = 0.0;
        WorkingTimeBetween(*m_calendar, from, to, out, nullptr);
        return out;
    }
    return Position(to) - Position(from);
}

double CGTWorkTimeIndex::NextStart(double date) const
{
    if (!Indexable(date) || !m_hasWorkingTime)
        return WorkingTimeNextStart(*m_calendar, date);
    // A calendar with working time works on some week day, so the walk ends within a week of
    // the last excepted day.
    double start = date;
    const auto end = m_first + static_cast<std::int64_t>(m_records.size());
    for (auto day = static_cast<std::int64_t>(date); day <= kLastDay; ++day) {
        // The window holds the same records, found without a search.
        const SGTCalendarDay* record = day >= m_first && day < end ? m_records[static_cast<std::size_t>(day - m_first)] : DayRecord(day);
        if (record && WorkingTimeStartInDay(*record, static_cast<double>(day), date, start))
            return start;
    }
    return date;
}

double CGTWorkTimeIndex::PrevFinish(double date) const
{
    if (!Indexable(date) || !m_hasWorkingTime)
        return WorkingTimePrevFinish(*m_calendar, date);
    // As NextStart, backward: the walk ends within a week of the first excepted day, or at
    // day 0, before which the plain walk answers.
    double finish = date;
    const auto end = m_first + static_cast<std::int64_t>(m_records.size());
    for (auto day = static_cast<std::int64_t>(date); day >= 0; --day) {
        const SGTCalendarDay* record = day >= m_first && day < end ? m_records[static_cast<std::size_t>(day - m_first)] : DayRecord(day);
        if (record && WorkingTimeFinishInDay(*record, static_cast<double>(day), date, finish))
            return finish;
    }
    return WorkingTimePrevFinish(*m_calendar, date);
}
