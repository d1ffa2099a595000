#pragma once
// The calendar manager (class 0x1018): the workspace's ordered list of calendars, element 0
// the standard calendar, and every calendar edit.
//
// Setters take the calendar first. Each applies the data edit to a copy of the calendar's
// data; when nothing would change (or the edit is refused, or the calendar is null or deleted)
// nothing happens: no update, no event. Otherwise, inside one kernel update, the calendar's
// record is written and CGTEventCalendarMSUpdate posted, so each edit is one undo step.
//
// Base calendars: SetCalendarBase refuses a base that would close a cycle, and a load whose
// calendars hold invalid shifts or a base cycle fails (the working-time walks would loop on
// either). A deleted base counts as none in every lookup.
//
// Units: DaysToUnit/UnitToDays convert through the kernel properties 258 hours per day,
// 259 hours per week and 260 days per month (read as integers; values below 1 use 8, 40, 20).

#include "kernel/QNKernelObject.h"
#include "kernel/QNCowList.h"
#include "model/GTCalendarMS.h"
#include "model/GTCalendarUnits.h"
#include "model/GTClassID.h"
#include "model/GTEvents.h"
#include "model/GTIterator.h"

#include <map>
#include <set>
#include <unordered_map>

class CQNArch;

struct CGTCalendarManagerMSFields {
    CQNCowList<std::int32_t> calendars; // object ids; element 0 the standard calendar
    bool operator==(const CGTCalendarManagerMSFields&) const = default;
};
using CGTCalendarManagerMSProp = CQNStateRecordT<CGTCalendarManagerMSFields>;

class IGTCalendarManagerMS {
public:
    virtual ~IGTCalendarManagerMS() = default;
    virtual IteratorT<IGTCalendarMS> GetCalendars() const = 0;
    virtual IteratorT<IGTCalendarMS> GetCalendarsReverse() const = 0;
    virtual IGTCalendarMS* AddCalendar() = 0;
    // Element 0; null when the list is empty.
    virtual IGTCalendarMS* GetStandardCalendar() const = 0;
    virtual double DaysToUnit(double days, int unit) const = 0;
    virtual double UnitToDays(double value, int unit) const = 0;
};

class CGTCalendarManagerMS : public CQNKernelManager,
                             public IGTCalendarManagerMS,
                             public CQNEventListener,
                             public IGTCalendarLookup {
public:
    explicit CGTCalendarManagerMS(CQNKernelContext& context) : CQNKernelManager(context) {}

    nb_ClassID GetClassID() const override { return kGTClassCalendarManagerMS; }
    bool IsKindOf(nb_ClassID id) const override { return id == kGTClassCalendarManagerMS; }
    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override
    {
        return std::make_unique<CGTCalendarManagerMSProp>();
    }
    // Joins the kernel event manager as listener.
    void Init() override;
    // Writes nothing; very old files (version 1 or older) carry a list of ids, skipped.
    void Serialize(CQNArch& archive) override;

    // Manager steps.
    void GetObjectClasses(FactoryMap& classes) override;
    // Makes the standard calendar.
    void OnRegistered() override;
    void OnBeginLoad() override;
    // Resolves the base calendars read by the load and checks them for cycles.
    void OnEndLoad() override;
    void OnObjectsPasted(const std::vector<std::int32_t>& newIds,
                         const std::map<std::uint32_t, std::uint32_t>& params) override;

    // Event listener.
    int OnBeginEvents(const EventList& events) override;
    int OnEvent(CQNEventT<CQNEventEnum>* event) override;
    int OnEndEvents(const EventList& events) override;
    int OnEndDispatch() override;

    // IGTCalendarManagerMS
    IteratorT<IGTCalendarMS> GetCalendars() const override;
    IteratorT<IGTCalendarMS> GetCalendarsReverse() const override;
    IGTCalendarMS* AddCalendar() override { return CreateCalendar(); }
    IGTCalendarMS* GetStandardCalendar() const override { return GetFirstCalendar(); }
    double DaysToUnit(double days, int unit) const override;
    double UnitToDays(double value, int unit) const override;

    // IGTCalendarLookup: the data of a live calendar of this kernel, else null.
    const CGTCalendarMSData* FindCalendarData(std::int32_t calendarId) const override;

    // A new calendar based on the standard calendar, announced; one update.
    CGTCalendarMS* CreateCalendar();
    // Takes a calendar out of the list and marks it deleted; the standard calendar stays.
    void RemoveCalendar(CGTCalendarMS* calendar);
    CGTCalendarMS* GetFirstCalendar() const;
    // The live calendar of this kernel with that id, or null.
    CGTCalendarMS* FindCalendar(std::int32_t calendarId) const;
    // The list, in order (element 0 the standard calendar).
    std::size_t GetCalendarCount() const;
    CGTCalendarMS* GetCalendarAt(std::size_t index) const;

    // Setters (see the header comment). The bool ones answer whether the shift was added.
    void SetCalendarName(CGTCalendarMS* calendar, std::u16string_view name);
    void SetCalendarBase(CGTCalendarMS* calendar, CGTCalendarMS* base);
    void SetWeekDayInherited(CGTCalendarMS* calendar, int weekDay, bool inherited);
    void SetWeekDayWorking(CGTCalendarMS* calendar, int weekDay, bool working);
    void ClearWeekDayShifts(CGTCalendarMS* calendar, int weekDay);
    bool AddWeekDayShift(CGTCalendarMS* calendar, int weekDay, double from, double to);
    void SetExceptedDay(CGTCalendarMS* calendar, double date, bool excepted);
    void ClearExceptedDays(CGTCalendarMS* calendar);
    void SetExceptedDayWorking(CGTCalendarMS* calendar, double date, bool working);
    void ClearExceptedDayShifts(CGTCalendarMS* calendar, double date);
    bool AddExceptedDayShift(CGTCalendarMS* calendar, double date, double from, double to);
    // The week days and excepted days of days (see IGTCalendarMS::SetDays); false when refused.
    bool SetCalendarDays(CGTCalendarMS* calendar, const CGTCalendarMSData& days);

    // Calendar Init and Serialize call these.
    void AttachCalendar(CGTCalendarMS* calendar);
    // A loaded calendar's stored base id, resolved at the end of the load; the archive is
    // failed there when the loaded calendars hold a base cycle.
    void NoteLoadedBase(CGTCalendarMS* calendar, std::int32_t storedBaseId, CQNArch& archive);

    // The unit rates read from the kernel properties.
    int GetHoursPerDay() const;
    int GetHoursPerWeek() const;
    int GetDaysPerMonth() const;

private:
    template <class TEdit>
    bool Edit(CGTCalendarMS* calendar, TEdit&& edit);
    void Mark(CGTCalendarMS* calendar, int bits);
    int ReadIntProperty(int id, int fallback) const;

    // Event-batch marks: 1 deleted, 2 updated (plus 1 when the calendar is marked deleted).
    std::unordered_map<CGTCalendarMS*, int> m_marks;
    // Calendars announced as following their base in the current dispatch: each at most once.
    std::set<std::int32_t> m_followed;
    // Loaded calendar id -> stored base id, until the end of the load.
    std::vector<std::pair<std::int32_t, std::int32_t>> m_loadedBases;
    CQNArch* m_loadArchive = nullptr;
};

// The list walk over the manager's calendars.
struct CCalendarAlgTraits {
    static std::size_t Count(const CGTCalendarManagerMS* manager) { return manager->GetCalendarCount(); }
    static CGTCalendarMS* Element(const CGTCalendarManagerMS* manager, std::size_t index)
    {
        return manager->GetCalendarAt(index);
    }
};
class CCalendarAlgFull : public CGTListAlgT<CGTCalendarMS, CGTCalendarManagerMS, CCalendarAlgTraits> {
public:
    using CGTListAlgT::CGTListAlgT;
    std::unique_ptr<IteratorAlgorithmT<CGTCalendarMS>> Clone() const override
    {
        return std::make_unique<CCalendarAlgFull>(*this);
    }
};
