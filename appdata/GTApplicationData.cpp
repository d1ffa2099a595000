/*
 * Moves the preferences between the object's fields and the stored section, and passes changes on
 * to whoever depends on them. LoadPreferences and SavePreferences mirror each other through the
 * same key names, so a renamed key or changed encoding must change in both. Loading assigns the
 * week start and the report folder directly, so listeners and the report hook stay quiet; the
 * setters store first and notify afterwards, so a callback that reads the object back sees the new
 * value.
 */
#include "appdata/GTApplicationData.h"

#include "framework/QNApplication.h"
#include "framework/QNPreferencesArch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

QN_DEFINE_CLASS_RECORD(CGTNotificationApplicationMessage, &QN_CLASS_RECORD(CQNNotificationMessage));
QN_DEFINE_CLASS_RECORD(CGTApplicationData, &QN_CLASS_RECORD(CQNBroadcaster));

namespace {

constexpr std::u16string_view kSection = u"Preferences";
// One working interval: start and end as day fractions, two doubles.
constexpr size_t kIntervalBytes = 16;
// Limits both directions: loading reads into a buffer of 5 * 16 = 80 bytes, and saving stops after
// the fifth interval so that its output fits there.
constexpr int kMaxStoredIntervals = 5;
// Slack for rounding in day fractions: an end of 1.0000005 still passes, 1.00001 does not.
constexpr double kTolerance = 1e-6;

CGTApplicationData* g_applicationData = nullptr;

bool InRange(std::int32_t value, std::int32_t low, std::int32_t high)
{
    return value >= low && value <= high;
}

bool IsDayFraction(double value)
{
    return std::isfinite(value) && value >= -kTolerance && value <= 1.0 + kTolerance;
}

} // namespace

CGTApplicationData* GetApplicationData()
{
    return g_applicationData;
}

void SetApplicationData(CGTApplicationData* data)
{
    g_applicationData = data;
}

// The format manager must exist before LoadPreferences, which writes the currency settings into
// it. With load false nothing is read, and the destructor writes nothing back either.
CGTApplicationData::CGTApplicationData(bool load) : m_saveAtExit(load)
{
    m_fontSource.SetFontName(u"Arial");
    m_fontSource.SetFontSize(8);
    m_fontSource.SetAltFontSize(8);
    GetQNApplication()->GetPrinterInfo().SetA4Defaults();
    m_formatManager = std::make_unique<CNBFormatManager>();
    if (load) {
        LoadPreferences();
        m_filterManager.Load();
    }
}

CGTApplicationData::~CGTApplicationData()
{
    if (m_saveAtExit)
        SavePreferences();
}

std::unique_ptr<IQNSerializationItem> CGTApplicationData::CreateFormatManager()
{
    return std::make_unique<CNBFormatManager>(*m_formatManager);
}

void CGTApplicationData::SetWeekStartOn(std::uint32_t day)
{
    m_weekStartOn = static_cast<int>(day);
    CGTNotificationApplicationMessage message(0, m_weekStartOn);
    BroadcastNotification(&message);
}

void CGTApplicationData::SetAutosaveTime(int minutes)
{
    if (minutes == m_autosaveTime)
        return;
    m_autosaveTime = minutes;
    // Installing the hook does not call it, so whoever installs it has to fetch an interval loaded
    // earlier with GetAutosaveTime.
    if (m_autosaveTimerHook)
        m_autosaveTimerHook(minutes);
}

void CGTApplicationData::SetReportPath(std::u16string path)
{
    m_reportPath = std::move(path);
    if (m_reportPathHook)
        m_reportPathHook(m_reportPath);
}

void CGTApplicationData::SaveShowStartupDialog() const
{
    CQNPreferencesArch arch(false);
    if (arch.OpenSection(kSection)) {
        arch.WriteInt(u"ShowStartupDialog", m_showStartupDialog ? 1 : 0);
        arch.CloseSection();
    }
}

// A field changes only if its key can be read and the value passes its check. value and text are
// reused from key to key, which works because a failed read short-circuits before they are looked
// at. Limits are inclusive: 24 hours per day is taken, 25 is ignored.
void CGTApplicationData::LoadPreferences()
{
    CQNPreferencesArch arch(true);
    if (!arch.OpenSection(kSection))
        return;
    std::int32_t value = 0;
    std::u16string text;
    if (arch.ReadInt(u"ShowStartupDialog", value))
        m_showStartupDialog = value > 0;
    {
        CNBFormatManagerChange change(*m_formatManager);
        if (arch.ReadString(u"CurrencySymbol", text))
            m_formatManager->SetCurrencySymbol(text);
        if (arch.ReadInt(u"CurrencyDigits", value) && InRange(value, 0, CNBFormatManager::kMaxCurrencyDigits))
            m_formatManager->SetCurrencyDigits(value);
        if (arch.ReadInt(u"CostFormat", value) && InRange(value, 0, CNBFormatManager::kMaxCostFormat))
            m_formatManager->SetCostFormat(value);
    }
    if (arch.ReadInt(u"StartView", value))
        m_startView = value != 0 ? 1 : 0;
    if (arch.ReadInt(u"HoursPerDay", value) && InRange(value, 0, 24))
        m_hoursPerDay = value;
    if (arch.ReadInt(u"HoursPerWeek", value) && InRange(value, 0, 168))
        m_hoursPerWeek = value;
    if (arch.ReadInt(u"DaysPerMonth", value) && InRange(value, 0, 31))
        m_daysPerMonth = value;
    if (arch.ReadInt(u"WeekStartOn", value) && InRange(value, 0, 6))
        m_weekStartOn = value;
    // Goes through the setter, yet during construction no hook is installed, so just the field
    // changes.
    if (arch.ReadInt(u"AutosaveTime", value) && InRange(value, 0, 120))
        SetAutosaveTime(value);
    if (arch.ReadInt(u"AutosaveAllProjects", value))
        m_autosaveAllProjects = value != 0 ? 1 : 0;
    if (arch.ReadInt(u"AutosaveRename", value))
        m_autosaveRename = value != 0 ? 1 : 0;
    if (arch.ReadString(u"ReportPath", text))
        m_reportPath = text;
    // Bit n stands for day n. 62 is 2 + 4 + 8 + 16 + 32, so days 1 to 5 become working days and
    // days 0 and 6 do not.
    if (arch.ReadInt(u"WorkingWeekdays", value) && InRange(value, 0, 127)) {
        for (int day = 0; day < 7; ++day)
            m_defaultCalendar.SetWorkingDay(day, (value >> day) & 1);
    }
    std::uint8_t bytes[kMaxStoredIntervals * kIntervalBytes];
    LoadWorkingTime(bytes, arch.ReadBinary(u"WorkingTime", bytes, sizeof bytes));
    arch.CloseSection();
}

// Decodes all records into a local list first and clears the calendar only once they have passed,
// so a bad record leaves it as it was. Integer division drops an incomplete record at the end: 40
// bytes give two intervals, and fewer than 16 change nothing.
void CGTApplicationData::LoadWorkingTime(const std::uint8_t* bytes, size_t size)
{
    const size_t count = size / kIntervalBytes;
    if (count == 0)
        return;
    std::vector<SGTShift> intervals(count);
    for (size_t i = 0; i < count; ++i) {
        double start = 0.0;
        double end = 0.0;
        // Copied rather than cast, as the byte buffer need not be aligned for a double. 8:00 to
        // 12:00 is stored as 1/3 and 0.5.
        std::memcpy(&start, bytes + i * kIntervalBytes, sizeof start);
        std::memcpy(&end, bytes + i * kIntervalBytes + sizeof start, sizeof end);
        // One bad record voids them all: the default calendar keeps its own intervals.
        if (!IsDayFraction(start) || !IsDayFraction(end) || start > end + kTolerance)
            return;
        intervals[i] = {start, end};
    }
    m_defaultCalendar.GetProp().m_intervals.clear();
    for (const SGTShift& interval : intervals)
        m_defaultCalendar.AddInterval(interval.from, interval.to);
}

void CGTApplicationData::SavePreferences() const
{
    CQNPreferencesArch arch(false);
    if (!arch.OpenSection(kSection))
        return;
    arch.WriteString(u"CurrencySymbol", m_formatManager->GetCurrencySymbol());
    arch.WriteInt(u"CurrencyDigits", m_formatManager->GetCurrencyDigits());
    arch.WriteInt(u"CostFormat", m_formatManager->GetCostFormat());
    arch.WriteInt(u"StartView", m_startView != 0 ? 1 : 0);
    arch.WriteInt(u"HoursPerDay", m_hoursPerDay);
    arch.WriteInt(u"HoursPerWeek", m_hoursPerWeek);
    arch.WriteInt(u"DaysPerMonth", m_daysPerMonth);
    arch.WriteInt(u"WeekStartOn", m_weekStartOn);
    arch.WriteInt(u"AutosaveTime", m_autosaveTime);
    arch.WriteInt(u"AutosaveAllProjects", m_autosaveAllProjects != 0 ? 1 : 0);
    arch.WriteInt(u"AutosaveRename", m_autosaveRename != 0 ? 1 : 0);
    arch.WriteString(u"ReportPath", m_reportPath);
    std::int32_t weekdays = 0;
    for (int day = 0; day < 7; ++day)
        if (m_defaultCalendar.IsWorkingDay(day))
            weekdays |= 1 << day;
    arch.WriteInt(u"WorkingWeekdays", weekdays);
    std::vector<std::uint8_t> bytes;
    const int count = std::min(m_defaultCalendar.GetIntervalCount(), kMaxStoredIntervals);
    for (int i = 0; i < count; ++i) {
        const SGTShift interval = m_defaultCalendar.GetInterval(i);
        std::uint8_t record[kIntervalBytes];
        // The layout LoadWorkingTime expects: start in bytes 0 to 7, end in bytes 8 to 15.
        std::memcpy(record, &interval.from, sizeof interval.from);
        std::memcpy(record + sizeof interval.from, &interval.to, sizeof interval.to);
        bytes.insert(bytes.end(), record, record + kIntervalBytes);
    }
    // data() of an empty vector may be null; this byte gives WriteBinary a real address to go with
    // the size 0.
    static const std::uint8_t kNone = 0;
    arch.WriteBinary(u"WorkingTime", bytes.empty() ? &kNone : bytes.data(), bytes.size());
    arch.CloseSection();
}
