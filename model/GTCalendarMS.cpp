/*
 * Keeps a calendar's data in one state record and serves queries, edits and its stored form on top
 * of it. A query builds a reader over the current record and lets that reader, or a working-time
 * function given it, compute the answer. An edit looks up the calendar manager and forwards to it;
 * with no manager nothing happens, and the edits that return bool give false. Serialize is the
 * exception: loading fills a copy, checks it and writes the record itself, leaving only the base
 * calendar to the manager.
 */
#include "model/GTCalendarMS.h"

#include "kernel/QNArch.h"
#include "model/GTCalendarManagerMS.h"
#include "model/GTExactCast.h"

namespace {

// Files before version 4 carry no inherited flags and no base calendar.
constexpr std::int32_t kFirstVersionWithBase = 4;
constexpr std::int32_t kCurrentVersion = 10;

// Without an object manager, or with a negative stored version, the data is read in the current
// layout: -1 becomes 10, so inherited flags and a base id are expected.
std::int32_t LoadedVersion(const CGTCalendarMS& calendar)
{
    const auto* objects = calendar.GetContext().GetObjectManager();
    const std::int32_t v = objects ? objects->GetStoredFormatVersion() : -1;
    return v < 0 ? kCurrentVersion : v;
}

// The order of these writes is the record layout and must match ReadDay: inherited flag, working
// flag, shift count, then a from/to pair for each shift.
void WriteDay(CQNArch& archive, const SGTCalendarDay& day)
{
    archive.WriteBool(day.inherited);
    archive.WriteBool(day.working);
    archive.WriteUInt(static_cast<std::uint32_t>(day.shifts.size()));
    for (const SGTShift& shift : day.shifts) {
        archive.WriteDouble(shift.from);
        archive.WriteDouble(shift.to);
    }
}

// Shifts are taken as read; the caller validates the whole calendar afterwards.
void ReadDay(CQNArch& archive, SGTCalendarDay& day, std::int32_t version)
{
    // Older records start at the working flag. Reading a flag here for them would shift every
    // later field, so day.inherited keeps the value it came with.
    if (version >= kFirstVersionWithBase)
        archive.ReadBool(day.inherited);
    archive.ReadBool(day.working);
    std::uint32_t count = 0;
    if (!archive.ReadCount(count, 16))
        return;
    day.shifts.assign(count, SGTShift{});
    for (SGTShift& shift : day.shifts) {
        archive.ReadDouble(shift.from);
        archive.ReadDouble(shift.to);
    }
}

// GetData returns a reference, so the record it falls back on has to outlive the call; one
// constant object serves all calendars without state.
const CGTCalendarMSData& EmptyData()
{
    static const CGTCalendarMSData empty;
    return empty;
}

} // namespace

void CGTCalendarMS::Init()
{
    if (CGTCalendarManagerMS* manager = GetManager())
        manager->AttachCalendar(this);
}

// Looked up again on every call, not cached. The result can be null, so edits test it first, while
// GetReader passes the null on and the reader then treats the calendar as having no base.
CGTCalendarManagerMS* CGTCalendarMS::GetManager() const
{
    auto* objects = GetContext().GetObjectManager();
    return objects ? GTExactCast<CGTCalendarManagerMS>(objects->GetManagerObject(kGTClassCalendarManagerMS)) : nullptr;
}

const CGTCalendarMSData& CGTCalendarMS::GetData() const
{
    const auto* prop = ReadStateT<CGTCalendarMSProp>();
    return prop ? static_cast<const CGTCalendarMSData&>(*prop) : EmptyData();
}

CGTCalendarMSDataReader CGTCalendarMS::GetReader() const
{
    // The reader asks the manager for base calendars only: the working-time steps of a
    // calendar without one skip the search for the manager.
    const CGTCalendarMSData& data = GetData();
    return CGTCalendarMSDataReader(data, data.m_baseCalendar == kGTNoCalendar ? nullptr : GetManager());
}

// Both branches must keep the same order: name, week day count, seven day records, excepted day
// count, a day number and record for each, then the base id. Storing leaves through its own
// return, so everything after that block is loading.
void CGTCalendarMS::Serialize(CQNArch& archive)
{
    if (archive.IsStoring()) {
        const CGTCalendarMSDataReader reader = GetReader();
        const CGTCalendarMSData& data = GetData();
        archive.WriteWString(data.m_name);
        archive.WriteUInt(7);
        for (int i = 0; i < 7; ++i)
            WriteDay(archive, reader.GetWeekDayRecord(i, false));
        archive.WriteUInt(static_cast<std::uint32_t>(data.m_exceptedDays.size()));
        for (const auto& [dayNumber, day] : data.m_exceptedDays) {
            archive.WriteInt(dayNumber);
            WriteDay(archive, day);
        }
        // A base that is gone is written as none, as every reference to a missing object.
        const std::int32_t base = reader.GetBaseCalendarData() ? data.m_baseCalendar : kGTNoCalendar;
        // The id travels as unsigned and is cast back on loading, so a negative id comes back
        // unchanged.
        archive.WriteUInt(static_cast<std::uint32_t>(base));
        return;
    }

    const std::int32_t version = LoadedVersion(*this);
    // Reading goes into a copy. If the archive fails or a shift is invalid, the returns below
    // leave the calendar's record as it was.
    CGTCalendarMSData data = GetData();
    std::u16string name;
    archive.ReadWString(name);
    data.m_name = std::move(name);
    std::uint32_t weekCount = 0;
    archive.ReadUInt(weekCount); // always seven records follow
    for (SGTCalendarDay& day : data.m_week)
        ReadDay(archive, day, version);
    std::uint32_t exceptedCount = 0;
    // The second argument is one lower before version 4, where a day record lacks the inherited
    // flag.
    archive.ReadCount(exceptedCount, version >= kFirstVersionWithBase ? 10 : 9);
    // The failure test ends the loop at the first bad read, so a damaged count does not go on
    // adding days to the map.
    for (std::uint32_t i = 0; i < exceptedCount && !archive.IsFailed(); ++i) {
        std::int32_t dayNumber = 0;
        archive.ReadInt(dayNumber);
        // A day number that occurs twice reaches the same map entry, so the later record's working
        // flag and shifts replace the earlier ones.
        ReadDay(archive, data.m_exceptedDays[dayNumber], version);
    }
    std::int32_t storedBase = kGTNoCalendar;
    if (version >= kFirstVersionWithBase) {
        std::uint32_t base = 0;
        archive.ReadUInt(base);
        storedBase = static_cast<std::int32_t>(base);
    }
    if (archive.IsFailed())
        return;
    // Shifts out of order, overlapping, outside the day or not finite would make the
    // working-time walks loop or run off the date range: such a file is refused whole.
    if (!data.IsValid()) {
        archive.SetFailure(EQNArchFailure::BadValue);
        return;
    }
    // The stored id is not put into the record yet. Until the manager has resolved what
    // NoteLoadedBase hands it, the calendar counts as having no base.
    data.m_baseCalendar = kGTNoCalendar;
    if (auto* prop = GetStateT<CGTCalendarMSProp>())
        static_cast<CGTCalendarMSData&>(*prop) = std::move(data);
    if (CGTCalendarManagerMS* manager = GetManager())
        manager->NoteLoadedBase(this, storedBase, archive);
}

// ---- working time ----

bool CGTCalendarMS::AddWork(double start, double work, double& out, TGTWorkIntervalMap* intervals) const
{
    // The reader is made anew for each call, here and in the methods below, so a walk starts from
    // the record that is current at that moment.
    return WorkingTimeAdd(GetReader(), start, work, out, intervals);
}
bool CGTCalendarMS::GetWorkBetween(double from, double to, double& out, TGTWorkIntervalMap* intervals) const
{
    return WorkingTimeBetween(GetReader(), from, to, out, intervals);
}
bool CGTCalendarMS::SubtractWork(double date, double work, double& out, TGTWorkIntervalMap* intervals) const
{
    return WorkingTimeSubtract(GetReader(), date, work, out, intervals);
}
double CGTCalendarMS::NextWorkingMoment(double date) const
{
    return WorkingTimeNext(GetReader(), date);
}
double CGTCalendarMS::PrevWorkingMoment(double date) const
{
    return WorkingTimePrev(GetReader(), date);
}
double CGTCalendarMS::GetDayStart(double date) const
{
    return WorkingTimeDayStart(GetReader(), date);
}
double CGTCalendarMS::GetDayEnd(double date) const
{
    return WorkingTimeDayEnd(GetReader(), date);
}
double CGTCalendarMS::GetWorkInDay(double date, double low, double high, bool useLow, bool useHigh) const
{
    return WorkingTimeInDay(GetReader(), date, low, high, useLow, useHigh);
}

// ---- setters: through the manager ----

void CGTCalendarMS::SetName(std::u16string_view name)
{
    if (CGTCalendarManagerMS* m = GetManager())
        m->SetCalendarName(this, name);
}
void CGTCalendarMS::SetBaseCalendar(IGTCalendarMS* base)
{
    // The cast gives null both for a null base and for an object that is not a CGTCalendarMS; the
    // manager cannot tell the two apart.
    if (CGTCalendarManagerMS* m = GetManager())
        m->SetCalendarBase(this, dynamic_cast<CGTCalendarMS*>(base));
}
IGTCalendarMS* CGTCalendarMS::GetBaseCalendar() const
{
    CGTCalendarManagerMS* m = GetManager();
    return m ? m->FindCalendar(GetData().m_baseCalendar) : nullptr;
}
void CGTCalendarMS::SetWeekDayInherited(int weekDay, bool inherited)
{
    if (CGTCalendarManagerMS* m = GetManager())
        m->SetWeekDayInherited(this, weekDay, inherited);
}
void CGTCalendarMS::SetWeekDayWorking(int weekDay, bool working)
{
    if (CGTCalendarManagerMS* m = GetManager())
        m->SetWeekDayWorking(this, weekDay, working);
}
void CGTCalendarMS::ClearWeekDayShifts(int weekDay)
{
    if (CGTCalendarManagerMS* m = GetManager())
        m->ClearWeekDayShifts(this, weekDay);
}
bool CGTCalendarMS::AddWeekDayShift(int weekDay, double from, double to)
{
    CGTCalendarManagerMS* m = GetManager();
    // False means either that there is no manager or that the manager refused the shift.
    return m && m->AddWeekDayShift(this, weekDay, from, to);
}
void CGTCalendarMS::SetExceptedDay(double date, bool excepted)
{
    if (CGTCalendarManagerMS* m = GetManager())
        m->SetExceptedDay(this, date, excepted);
}
void CGTCalendarMS::ClearExceptedDays()
{
    if (CGTCalendarManagerMS* m = GetManager())
        m->ClearExceptedDays(this);
}
void CGTCalendarMS::SetExceptedDayWorking(double date, bool working)
{
    if (CGTCalendarManagerMS* m = GetManager())
        m->SetExceptedDayWorking(this, date, working);
}
void CGTCalendarMS::ClearExceptedDayShifts(double date)
{
    if (CGTCalendarManagerMS* m = GetManager())
        m->ClearExceptedDayShifts(this, date);
}
bool CGTCalendarMS::AddExceptedDayShift(double date, double from, double to)
{
    CGTCalendarManagerMS* m = GetManager();
    return m && m->AddExceptedDayShift(this, date, from, to);
}
bool CGTCalendarMS::SetDays(const CGTCalendarMSData& days)
{
    CGTCalendarManagerMS* m = GetManager();
    return m && m->SetCalendarDays(this, days);
}

const SGTCalendarDay* CGTCalendarMS::FindExceptedDay(double date, bool ownOnly) const
{
    // With ownOnly false the record returned may belong to a base calendar, so it must not be
    // taken as this calendar's own data.
    return GetReader().FindExceptedDay(date, ownOnly);
}
const SGTCalendarDay& CGTCalendarMS::GetWeekDayRecord(int weekDay, bool ownOnly) const
{
    return GetReader().GetWeekDayRecord(weekDay, ownOnly);
}

IteratorT<const double> CGTCalendarMS::GetExceptedDays() const
{
    // The walk starts at the earliest day. With no excepted days, or for a calendar without state,
    // begin equals end and the walk is over at once.
    const auto& map = GetData().m_exceptedDays;
    return IteratorT<const double>(std::make_unique<CGTExceptedDayIteratorAlgorithm>(&map, map.begin()));
}

// ---- excepted-day walk ----

CGTExceptedDayIteratorAlgorithm::CGTExceptedDayIteratorAlgorithm(const Map* map, Map::const_iterator position)
    : m_map(map), m_position(position)
{
    Load();
}
std::unique_ptr<IteratorAlgorithmT<const double>> CGTExceptedDayIteratorAlgorithm::Clone() const
{
    return std::make_unique<CGTExceptedDayIteratorAlgorithm>(m_map, m_position);
}
void CGTExceptedDayIteratorAlgorithm::Next()
{
    // Stepping past the end of a map is undefined, so at the end, or without a map, the position
    // stays put.
    if (!IsEnd())
        ++m_position;
    Load();
}
void CGTExceptedDayIteratorAlgorithm::Prev()
{
    // With days 10 and 20, Prev from the end gives 20, then 10, then the end again. In an empty
    // map begin is already the end, so std::prev is not reached.
    if (!m_map)
        return;
    // Before the first day the walk ends.
    m_position = m_position == m_map->begin() ? m_map->end() : std::prev(m_position);
    Load();
}
bool CGTExceptedDayIteratorAlgorithm::IsEqual(const IteratorAlgorithmT<const double>& other) const
{
    const auto* same = dynamic_cast<const CGTExceptedDayIteratorAlgorithm*>(&other);
    // The maps are compared before the positions because iterators of different maps must not be
    // compared.
    return same && same->m_map == m_map && same->m_position == m_position;
}
// Get hands out a pointer to a double while the map key is an integer, so the converted key is
// kept in m_value. Any code that moves m_position must call this afterwards, or Get would show the
// previous day.
void CGTExceptedDayIteratorAlgorithm::Load()
{
    m_value = IsEnd() ? 0.0 : static_cast<double>(m_position->first);
}
