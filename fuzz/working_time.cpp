// Working-time arithmetic over calendars and amounts built from arbitrary bytes: shift data
// that a load would refuse is refused, every operation ends, refusals leave their out values
// at the start, the week-skipping walk agrees with the day-by-day walk that an interval map
// forces, and the summed-days index of a scheduling run answers as the walk.
#include "model/GTCalendarMSData.h"
#include "model/GTWorkTimeIndex.h"
#include "model/GTWorkingTime.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

// The input is consumed as a stream of draws, so what a byte means depends on the draws before it.
// Fill builds one calendar, or a second one based on the first, and the run goes on only if both
// are valid. Each operation then takes its arguments from the same stream. Adding, subtracting and
// measuring are answered three ways, by the plain call, by the call with an interval map and by
// the index, and a disagreement aborts.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    // An exhausted input gives 0 from here on, so short inputs still build complete calendars and
    // arguments.
    uint8_t U8()
    {
        if (m_size == 0)
            return 0;
        --m_size;
        return *m_data++;
    }

    int16_t I16() { return static_cast<int16_t>(U8() | (U8() << 8)); }

    double F64()
    {
        double value = 0.0;
        // With fewer than eight bytes left the result is 0.0 and nothing is consumed; the leftover
        // bytes go to later draws.
        if (m_size >= sizeof value) {
            std::memcpy(&value, m_data, sizeof value);
            m_data += sizeof value;
            m_size -= sizeof value;
        }
        return value;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
};

// 255 takes a raw double (NaN, infinities, anything), other bytes a quarter-hour grid that
// also reaches past the end of the day.
double Fraction(Bytes& bytes)
{
    const uint8_t k = bytes.U8();
    return k == 255 ? bytes.F64() : k / 96.0;
}

constexpr double kAround = 45000.0;

double Date(Bytes& bytes)
{
    const uint8_t k = bytes.U8();
    // The 16-bit part reaches about 1365 days either side of kAround and k adds less than a day,
    // so grid dates lie between about 43634 and 46367.
    return k == 255 ? bytes.F64() : kAround + bytes.I16() / 24.0 + k / 256.0;
}

double Amount(Bytes& bytes)
{
    const uint8_t k = bytes.U8();
    // Here k only makes the choice; the amount spans about -341 to 341 days, so negative amounts
    // occur too.
    return k == 255 ? bytes.F64() : bytes.I16() / 96.0;
}

SGTCalendarDay Day(Bytes& bytes)
{
    SGTCalendarDay day;
    const uint8_t flags = bytes.U8();
    day.working = flags & 1;
    day.inherited = flags & 2;
    // Bits 2 and 3 hold the shift count, 0 to 3: flags 9 means working, not inherited, two shifts.
    // Shifts are neither sorted nor checked here; that is left to IsValid.
    for (int i = 0; i < ((flags >> 2) & 3); ++i) {
        const double from = Fraction(bytes);
        day.shifts.push_back({from, Fraction(bytes)});
    }
    return day;
}

void Fill(CGTCalendarMSData& data, Bytes& bytes)
{
    for (SGTCalendarDay& day : data.m_week)
        day = Day(bytes);
    const int excepted = bytes.U8() % 12;
    for (int i = 0; i < excepted; ++i) {
        // The remainder keeps its sign, so exceptions fall on days 44601 to 45399. A day drawn
        // twice keeps the later data.
        const auto day = static_cast<int32_t>(kAround) + bytes.I16() % 400;
        data.m_exceptedDays[day] = Day(bytes);
    }
}

class Table final : public IGTCalendarLookup {
public:
    std::map<int32_t, CGTCalendarMSData> calendars;
    const CGTCalendarMSData* FindCalendarData(int32_t id) const override
    {
        const auto it = calendars.find(id);
        return it == calendars.end() ? nullptr : &it->second;
    }
};

bool Same(double a, double b)
{
    // NaN differs from itself, so a start of NaN handed back unchanged needs the second test.
    return a == b || (std::isnan(a) && std::isnan(b));
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Bytes bytes(data, size);
    Table table;
    Fill(table.calendars[1], bytes);
    const bool derived = bytes.U8() & 1;
    if (derived) {
        Fill(table.calendars[2], bytes);
        table.calendars[2].m_baseCalendar = 1;
    }
    for (const auto& [id, calendar] : table.calendars) {
        if (!calendar.IsValid())
            return 0; // a load refuses such data
    }
    const CGTCalendarMSDataReader calendar(table.calendars[derived ? 2 : 1], &table);
    CGTWorkTimeIndex index;
    index.Reset(calendar);
    // Same comes first because equal infinities would give a NaN difference, which fails the
    // comparison. The tolerance is 1e-6 day, about 0.09 second, plus a share of the span: 10000
    // days double it.
    const auto close = [](double indexed, double walked, double span) {
        return Same(indexed, walked) || std::fabs(indexed - walked) < 1e-6 + 1e-10 * std::fabs(span);
    };

    const int operations = bytes.U8() % 16;
    for (int i = 0; i < operations; ++i) {
        const uint8_t kind = bytes.U8() % 4;
        const double a = Date(bytes);
        const double b = kind == 2 ? Date(bytes) : Amount(bytes);
        double out = 0.0, walked = 0.0;
        TGTWorkIntervalMap intervals;
        switch (kind) {
        case 0:
        case 1: {
            const auto op = kind == 0 ? WorkingTimeAdd : WorkingTimeSubtract;
            const bool ok = op(calendar, a, b, out, nullptr);
            Check(ok == op(calendar, a, b, walked, &intervals));
            // This runs for refusals too: out then equals a, so the index must also answer with
            // the start.
            Check(close(kind == 0 ? index.Add(a, b) : index.Subtract(a, b), out, out - a));
            if (!ok) {
                // Both out values began at 0.0, so a refusal must itself write the start into
                // them.
                Check(Same(out, a) && Same(walked, a) && intervals.empty());
            } else {
                // The day-by-day walk rounds once per shift; over years that adds up.
                Check(std::isfinite(out));
                Check(std::fabs(out - walked) < 1e-6 + 1e-10 * std::fabs(out - a));
            }
            break;
        }
        case 2: {
            const bool ok = WorkingTimeBetween(calendar, a, b, out, nullptr);
            Check(ok == WorkingTimeBetween(calendar, a, b, walked, &intervals));
            Check(close(index.Between(a, b), out, b - a));
            // Unlike adding, a refused measurement gives 0 and not the start.
            if (!ok)
                Check(out == 0.0 && walked == 0.0);
            else
                Check(std::isfinite(out) && out >= 0.0 && std::fabs(out - walked) < 1e-6 + 1e-10 * std::fabs(b - a));
            break;
        }
        default: {
            const double next = WorkingTimeNext(calendar, a);
            const double prev = WorkingTimePrev(calendar, a);
            // The answer may lie up to one day before a; an unchanged a passes first, which covers
            // NaN.
            Check(Same(next, a) || next >= a - 1.0);
            Check(Same(prev, a) || std::isfinite(prev));
            // The results of these three calls are not compared; they only have to return.
            WorkingTimeInDay(calendar, a, b, a + 1.0, true, true);
            WorkingTimeDayStart(calendar, a);
            WorkingTimeDayEnd(calendar, a);
            break;
        }
        }
    }
    return 0;
}
