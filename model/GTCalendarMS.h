#pragma once
// Work calendars as kernel objects. A calendar keeps its data (CGTCalendarMSData) in its
// snapshot record CGTCalendarMSProp and answers every query through a CGTCalendarMSDataReader
// over the current record, finding base calendars through its manager (a deleted base counts
// as none). Every change goes through the calendar manager (model/GTCalendarManagerMS.h),
// which brackets it in a kernel update, writes the record and posts the calendar's update
// event; the calendar's own setters forward there.
//
// CGTWPCalendarMS is the standard calendar: one per kernel (single-instance), element 0 of
// the manager's list, never removed.

#include "kernel/QNKernelObject.h"
#include "model/GTCalendarMSData.h"
#include "model/GTClassID.h"
#include "model/GTIterator.h"
#include "model/GTWorkingTime.h"

#include <string>

class CGTCalendarManagerMS;

class CGTCalendarMSProp : public CQNStateUndoObjectData, public CGTCalendarMSData {
public:
    bool IsEqual(const CQNStateUndoObjectData& other) const override
    {
        return CGTCalendarMSData::IsEqual(static_cast<const CGTCalendarMSProp&>(other));
    }
    void CopyFrom(const CQNStateUndoObjectData& other) override
    {
        static_cast<CGTCalendarMSData&>(*this) = static_cast<const CGTCalendarMSProp&>(other);
    }
};

// The working-time face every calendar offers (dates are day numbers, work in days of 24 h).
class IGTCalendarMSGeneral {
public:
    virtual ~IGTCalendarMSGeneral() = default;
    virtual bool AddWork(double start, double work, double& out, TGTWorkIntervalMap* intervals) const = 0;
    virtual bool GetWorkBetween(double from, double to, double& out, TGTWorkIntervalMap* intervals) const = 0;
    virtual bool SubtractWork(double date, double work, double& out, TGTWorkIntervalMap* intervals) const = 0;
    virtual double NextWorkingMoment(double date) const = 0;
    virtual double PrevWorkingMoment(double date) const = 0;
    virtual double GetDayStart(double date) const = 0;
    virtual double GetDayEnd(double date) const = 0;
    virtual double GetWorkInDay(double date, double low, double high, bool useLow, bool useHigh) const = 0;
};

// Queries over the effective records; setters go through the manager and do nothing on a
// deleted calendar.
class IGTCalendarMS : public IGTCalendarMSGeneral {
public:
    virtual void SetName(std::u16string_view name) = 0;
    virtual std::u16string GetName() const = 0;
    // Refused (nothing changes) when the base would close a cycle of base calendars.
    virtual void SetBaseCalendar(IGTCalendarMS* base) = 0;
    virtual IGTCalendarMS* GetBaseCalendar() const = 0;
    virtual void SetWeekDayInherited(int weekDay, bool inherited) = 0;
    virtual bool IsWeekDayInherited(int weekDay) const = 0;
    virtual void SetWeekDayWorking(int weekDay, bool working) = 0;
    virtual bool IsWeekDayWorking(int weekDay) const = 0;
    virtual void ClearWeekDayShifts(int weekDay) = 0;
    virtual bool AddWeekDayShift(int weekDay, double from, double to) = 0;
    virtual int GetWeekDayShiftCount(int weekDay) const = 0;
    virtual SGTShift GetWeekDayShift(int weekDay, int index) const = 0;
    virtual bool IsExceptedDay(double date) const = 0;
    virtual void SetExceptedDay(double date, bool excepted) = 0;
    virtual void ClearExceptedDays() = 0;
    virtual void SetExceptedDayWorking(double date, bool working) = 0;
    virtual bool IsExceptedDayWorking(double date) const = 0;
    // The calendar's own excepted days (not its base calendars'), ascending.
    virtual IteratorT<const double> GetExceptedDays() const = 0;
    virtual void ClearExceptedDayShifts(double date) = 0;
    virtual bool AddExceptedDayShift(double date, double from, double to) = 0;
    virtual int GetExceptedDayShiftCount(double date) const = 0;
    virtual SGTShift GetExceptedDayShift(double date, int index) const = 0;
    // The own data (not the base calendars'); an empty record for a deleted calendar.
    virtual const CGTCalendarMSData& GetData() const = 0;
    // Takes the week days and excepted days of days in one edit; name and base stay. An
    // import builds a calendar this way: one edit per day would copy the calendar per day.
    // Refused (false, nothing changes) when a day's shifts are not valid.
    virtual bool SetDays(const CGTCalendarMSData& days) = 0;
    virtual bool IsWorkingDate(double date) const = 0;
    virtual int GetDateShiftCount(double date) const = 0;
    virtual SGTShift GetDateShift(double date, int index) const = 0;
};

class CGTCalendarMS : public IGTCalendarMS, public CQNKernelObject, public IGTCalendarMSGetData {
public:
    explicit CGTCalendarMS(CQNKernelContext& context) : CQNKernelObject(context) {}

    nb_ClassID GetClassID() const override { return kGTClassCalendarMS; }
    bool IsKindOf(nb_ClassID id) const override { return id == kGTClassCalendarMS; }
    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override
    {
        return std::make_unique<CGTCalendarMSProp>();
    }
    // Joins the manager's list.
    void Init() override;
    // Stores the effective week days (an inherited day is written with its base's values),
    // the own excepted days and the base calendar's id. Loading refuses (fails the archive)
    // shift data that the working-time walks cannot use; the base id is resolved by the
    // manager at the end of the load.
    void Serialize(CQNArch& archive) override;

    // The current data; an empty record for a deleted calendar.
    const CGTCalendarMSData& GetData() const override;
    CGTCalendarMSDataReader GetReader() const;
    CGTCalendarManagerMS* GetManager() const;

    // IGTCalendarMSGeneral
    bool AddWork(double start, double work, double& out, TGTWorkIntervalMap* intervals) const override;
    bool GetWorkBetween(double from, double to, double& out, TGTWorkIntervalMap* intervals) const override;
    bool SubtractWork(double date, double work, double& out, TGTWorkIntervalMap* intervals) const override;
    double NextWorkingMoment(double date) const override;
    double PrevWorkingMoment(double date) const override;
    double GetDayStart(double date) const override;
    double GetDayEnd(double date) const override;
    double GetWorkInDay(double date, double low, double high, bool useLow, bool useHigh) const override;

    // IGTCalendarMS
    void SetName(std::u16string_view name) override;
    std::u16string GetName() const override { return GetData().m_name; }
    void SetBaseCalendar(IGTCalendarMS* base) override;
    IGTCalendarMS* GetBaseCalendar() const override;
    void SetWeekDayInherited(int weekDay, bool inherited) override;
    bool IsWeekDayInherited(int weekDay) const override { return GetReader().IsWeekDayInherited(weekDay); }
    void SetWeekDayWorking(int weekDay, bool working) override;
    bool IsWeekDayWorking(int weekDay) const override { return GetReader().IsWeekDayWorking(weekDay); }
    void ClearWeekDayShifts(int weekDay) override;
    bool AddWeekDayShift(int weekDay, double from, double to) override;
    int GetWeekDayShiftCount(int weekDay) const override { return GetReader().GetWeekDayShiftCount(weekDay); }
    SGTShift GetWeekDayShift(int weekDay, int index) const override { return GetReader().GetWeekDayShift(weekDay, index); }
    bool IsExceptedDay(double date) const override { return GetReader().IsExceptedDay(date); }
    void SetExceptedDay(double date, bool excepted) override;
    void ClearExceptedDays() override;
    void SetExceptedDayWorking(double date, bool working) override;
    bool IsExceptedDayWorking(double date) const override { return GetReader().IsExceptedDayWorking(date); }
    IteratorT<const double> GetExceptedDays() const override;
    void ClearExceptedDayShifts(double date) override;
    bool AddExceptedDayShift(double date, double from, double to) override;
    bool SetDays(const CGTCalendarMSData& days) override;
    int GetExceptedDayShiftCount(double date) const override { return GetReader().GetExceptedDayShiftCount(date); }
    SGTShift GetExceptedDayShift(double date, int index) const override
    {
        return GetReader().GetExceptedDayShift(date, index);
    }
    bool IsWorkingDate(double date) const override { return GetReader().IsWorkingDate(date); }
    int GetDateShiftCount(double date) const override { return GetReader().GetDateShiftCount(date); }
    SGTShift GetDateShift(double date, int index) const override { return GetReader().GetDateShift(date, index); }
    // Effective records (weekDay in 0-6).
    const SGTCalendarDay* FindExceptedDay(double date, bool ownOnly) const;
    const SGTCalendarDay& GetWeekDayRecord(int weekDay, bool ownOnly) const;

    // IGTCalendarMSGetData
    bool HasWorkingTime() const override { return GetReader().HasWorkingTime(); }
    const SGTCalendarDay* GetDayRecord(double date) const override { return GetReader().GetDayRecord(date); }
    const SGTCalendarDay& GetWeekPatternDay(int weekDay) const override { return GetReader().GetWeekPatternDay(weekDay); }
    std::optional<int32_t> NextExceptedDay(int32_t dayNumber) const override
    {
        return GetReader().NextExceptedDay(dayNumber);
    }
    std::optional<int32_t> PrevExceptedDay(int32_t dayNumber) const override
    {
        return GetReader().PrevExceptedDay(dayNumber);
    }
};

class CGTWPCalendarMS : public CGTCalendarMS {
public:
    using CGTCalendarMS::CGTCalendarMS;
    nb_ClassID GetClassID() const override { return kGTClassWPCalendarMS; }
    bool IsKindOf(nb_ClassID id) const override { return id == kGTClassWPCalendarMS || id == kGTClassCalendarMS; }
};

// The own excepted days of a calendar in ascending order, as day numbers. It walks the map of
// the record current when it was made: an edit of the calendar ends a walk's validity.
class CGTExceptedDayIteratorAlgorithm final : public IteratorAlgorithmT<const double> {
public:
    using Map = std::map<int32_t, SGTCalendarDay>;
    CGTExceptedDayIteratorAlgorithm(const Map* map, Map::const_iterator position);
    std::unique_ptr<IteratorAlgorithmT<const double>> Clone() const override;
    void Next() override;
    void Prev() override;
    bool IsEnd() const override { return !m_map || m_position == m_map->end(); }
    const double* Get() const override { return IsEnd() ? nullptr : &m_value; }
    bool IsEqual(const IteratorAlgorithmT<const double>& other) const override;

private:
    void Load();
    const Map* m_map;
    Map::const_iterator m_position;
    double m_value = 0.0;
};
