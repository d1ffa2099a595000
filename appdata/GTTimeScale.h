#pragma once
// The date axis of one project's Gantt chart: two header tiers (major over minor unit), how
// many minor units one minor step spans, the scale S in minor steps per day, the origin O
// (the date at x = 0 of the chart's drawing) and the date range the chart covers.
//
// Geometry: one day is 0.4 x W x S view units wide, W being GetMinorStepWidth; with the
// defaults (week over day, one day per step) a day is 28 wide. Dates are day numbers
// (QNDateTime.h).
//
// Who calls what: the project's attributes own one time scale each (CGTTimeScaleManager owns
// those read from old files until they are taken over). The Gantt controller sets the
// calendar, the first weekday and the range, listens (CGTTimeScaleEventListener) and hosts
// the view; the Timescale dialog applies its changes as major unit, minor unit, alignments,
// count, then UpdateScale, then SetOrigin(GetOrigin()). Zooming goes through the nine fixed
// levels of GetTimeScaleZoomLevel.
//
// Undo: made with an undo manager (inside an update), the time scale is tracked by it, which
// records its existence, not its settings, and may delete it under the manager's rules.

#include "framework/QNView.h"
#include "kernel/QNStateUndoObject.h"

#include <cstdint>
#include <string>
#include <vector>

class CGTTimeScale;
class CQNArch;
class IGTCalendarMS;

// As stored.
enum GTTimeScaleUnits : std::int32_t {
    GTTimeScaleYear = 0,
    GTTimeScaleHalfYear = 1,
    GTTimeScaleQuarter = 2,
    GTTimeScaleMonth = 3,
    GTTimeScaleTenDays = 4, // periods start on days 1, 11 and 21
    GTTimeScaleWeek = 5,
    GTTimeScaleDay = 6,
    GTTimeScaleHour = 7,
    GTTimeScaleMinute = 8,
};
inline constexpr int kGTTimeScaleUnitCount = 9;

// Label alignment of a tier, kept and stored only; any value above 1 means right.
enum GTTimeScaleAlign : std::int32_t { GTTimeScaleAlignLeft = 0, GTTimeScaleAlignCenter = 1, GTTimeScaleAlignRight = 2 };

struct TimeScaleZoomLevel {
    GTTimeScaleUnits major;
    GTTimeScaleUnits minor;
    std::int32_t count;
};
inline constexpr int kGTTimeScaleZoomLevelCount = 9;
// Level 0 (year over half-years) is the coarsest, 8 (hour over quarter hours) the finest.
const TimeScaleZoomLevel& GetTimeScaleZoomLevel(int level);

// Per unit (0..8): units per day, the table width of one unit and the default minor step
// width, in view units.
double GetTimeScaleUnitsPerDay(int unit);
double GetTimeScaleUnitWidth(int unit);
double GetTimeScaleDefaultStepWidth(int unit);

struct GTTimeScaleLabel {
    double date = 0.0;
    double x = 0.0; // relative to the origin
    std::u16string text;
};
using GTTimeScaleLabelRow = std::vector<GTTimeScaleLabel>;

// The label of the period starting at date: fixed English texts (short form for the minor
// tier, long for the major). Empty for a date that cannot be split or an unknown unit.
std::u16string FormatTimeScaleLabel(double date, int unit, bool longForm);

// Hears a time scale's changes. Attach with CGTTimeScale::AddListener; the listener and the
// time scale each detach the other when destroyed.
class CGTTimeScaleEventListener {
public:
    CGTTimeScaleEventListener() = default;
    CGTTimeScaleEventListener(const CGTTimeScaleEventListener&) = delete;
    CGTTimeScaleEventListener& operator=(const CGTTimeScaleEventListener&) = delete;
    virtual ~CGTTimeScaleEventListener();

    virtual void OnScaleChanged() {}
    virtual void OnOriginChanged(double /*previousOrigin*/) {}
    virtual void OnTimeScaleHook() {}

    CGTTimeScale* GetTimeScale() const { return m_timeScale; }
    void Enable(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }

    // Forwarded to the time scale; without one the input comes back unchanged (0 for the
    // origin, false for FindTick).
    double DateToX(double date) const;
    double GetOrigin() const;
    bool FindTick(double date, double& start, double& end) const;
    double SnapStart(double date) const;
    double SnapEnd(double date) const;

private:
    friend class CGTTimeScaleEventManager;
    CGTTimeScale* m_timeScale = nullptr;
    bool m_enabled = true;
};

// The listener list of a time scale, in order of attachment.
class CGTTimeScaleEventManager {
public:
    CGTTimeScaleEventManager() = default;
    CGTTimeScaleEventManager(const CGTTimeScaleEventManager&) = delete;
    CGTTimeScaleEventManager& operator=(const CGTTimeScaleEventManager&) = delete;
    // Every listener still attached forgets this time scale.
    virtual ~CGTTimeScaleEventManager();

    // Nothing when attached already; a listener of another time scale moves here.
    void AddListener(CGTTimeScaleEventListener* listener);
    void RemoveListener(CGTTimeScaleEventListener* listener);
    const std::vector<CGTTimeScaleEventListener*>& GetListeners() const { return m_listeners; }

protected:
    void NotifyScaleChanged();
    void NotifyOriginChanged(double previousOrigin);

private:
    virtual CGTTimeScale* Self() = 0;
    std::vector<CGTTimeScaleEventListener*> m_listeners;
};

struct CGTTimeScaleFields {
    bool operator==(const CGTTimeScaleFields&) const = default;
};
// The time scale's snapshot record: it holds nothing, so undo records the existence only.
using CGTTimeScaleProp = CQNStateRecordT<CGTTimeScaleFields>;

// Answers the class record of CQNView: it has none of its own.
class CGTTimeScale : public CGTTimeScaleEventManager, public CQNStateUndoObject, public CQNView {
public:
    explicit CGTTimeScale(CQNStateUndoManager* undoManager = nullptr);
    ~CGTTimeScale() override;

    // Time-scale listeners and the view's own notification listeners.
    using CGTTimeScaleEventManager::AddListener;
    using CGTTimeScaleEventManager::RemoveListener;
    using CQNView::AddListener;
    using CQNView::RemoveListener;

    virtual double DateToX(double date) const;
    virtual double XToDate(double x) const;
    virtual double GetOrigin() const { return m_origin; }
    virtual double GetRangeStartAligned() const;
    // Aligns the date to the minor step; when that moves the origin, updates the view and
    // tells the listeners the previous origin.
    virtual void SetOrigin(double date);
    virtual GTTimeScaleUnits GetMinorUnit() const { return m_minorUnit; }
    // The minor step [start, end] that holds the date. A date on a step boundary belongs to
    // the step starting there when it lies after the aligned origin, else to the step ending
    // there. Always true.
    virtual bool FindTick(double date, double& start, double& end) const;
    virtual void SetRange(double start, double end);
    // Both ends aligned to the minor step.
    virtual void GetRange(double& start, double& end) const;
    // Working-time snapping (days and hours as minor unit, with a calendar; else unchanged).
    virtual double SnapStart(double date) const;
    virtual double SnapEnd(double date) const;
    // The host's content rectangle and scroll position; nothing without a host.
    virtual void UpdateView();

    // x of a date in the chart's drawing (x = 0 at the origin), and back.
    double DateToOffset(double date) const;
    double OffsetToDate(double x) const;
    double GetMinorStepWidth() const;
    // The start of the period (of count units) nearest to or holding the date; hours and
    // minutes stay unaligned when count does not divide 24 or 60.
    double AlignDate(int unit, int count, double date) const;
    // Moves the date by n units and aligns it to the unit's start (weeks by the first weekday;
    // an unknown unit counts as day).
    void ShiftDate(int unit, int n, double& date) const;

    void SetRangeStart(double date);
    void SetRangeEnd(double date);
    double GetRangeStart() const { return m_rangeStart; }
    double GetRangeEnd() const { return m_rangeEnd; }
    // Store only; the caller follows with UpdateScale and SetOrigin.
    void SetMajorUnit(GTTimeScaleUnits unit) { m_majorUnit = unit; }
    void SetMinorUnit(GTTimeScaleUnits unit) { m_minorUnit = unit; }
    GTTimeScaleUnits GetMajorUnit() const { return m_majorUnit; }
    // Re-applies the origin when the count changes.
    void SetMinorCount(std::int32_t count);
    std::int32_t GetMinorCount() const { return m_minorCount; }
    void SetMajorAlign(GTTimeScaleAlign align) { m_majorAlign = align; }
    void SetMinorAlign(GTTimeScaleAlign align) { m_minorAlign = align; }
    GTTimeScaleAlign GetMajorAlign() const { return m_majorAlign; }
    GTTimeScaleAlign GetMinorAlign() const { return m_minorAlign; }
    void SetFirstWeekday(std::int32_t day) { m_firstWeekday = day; }
    std::int32_t GetFirstWeekday() const { return m_firstWeekday; }
    // Borrowed; used by the snapping and IsNonWorking only.
    void SetCalendar(const IGTCalendarMS* calendar) { m_calendar = calendar; }
    double GetStepsPerDay() const { return m_stepsPerDay; }

    // S from the minor unit and count; tells the listeners.
    void UpdateScale();
    // The level nearest to S; of two equally near, the finer.
    static int FindNearestZoomLevel(double stepsPerDay);
    void ApplyZoomLevel(int level);
    bool CanZoomIn(int& level) const;
    bool CanZoomOut(int& level) const;
    void ZoomIn();
    void ZoomOut();
    // One major unit (major set) or one minor step; the range grows to keep the origin.
    void ScrollForward(bool major);
    void ScrollBackward(bool major);
    // The scroll delegate: kind 0 moves the origin to the position, 1 (line) and 2 (page)
    // scroll by a step; answers x unchanged.
    double AdjustScroll(std::int32_t kind, double x);
    bool IsNonWorking(double from, double to) const;

    // countOrLong -1: long labels, one unit apart; else short labels, count units apart.
    void BuildLabelRow(GTTimeScaleLabelRow& row, int unit, int countOrLong, double xFrom, double xTo) const;
    void BuildHeaderLabels(GTTimeScaleLabelRow& majorRow, GTTimeScaleLabelRow& minorRow, double xFrom,
                           double xTo) const;

    static constexpr std::uint64_t kStoredBytes = 4 * 8 + 6 * 4;
    // S, O, range start and end (doubles), major and minor unit, major and minor alignment,
    // minor count, first weekday (int32): kStoredBytes. A unit outside 0..8, a count below 1, a first
    // weekday outside 0..6 or a date that is not a day number refuses the archive; an S that
    // is not a positive number is recomputed from the units.
    void Serialize(CQNArch& archive);

    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override
    {
        return std::make_unique<CGTTimeScaleProp>();
    }
    double OnHScrollProposed(std::int32_t step, double position) override { return AdjustScroll(step, position); }

private:
    CGTTimeScale* Self() override { return this; }
    double DayWidth() const { return 0.4 * GetMinorStepWidth() * m_stepsPerDay; }
    double Snap(double date, bool start) const;
    // AddTimeUnits with a step count of any size.
    void Advance(int unit, std::int64_t n, double& date) const;
    // Index of the unit period that holds the date.
    std::int64_t PeriodIndex(int unit, double date) const;

    double m_stepsPerDay = 1.0;
    double m_origin = 0.0;
    double m_rangeStart = 0.0;
    double m_rangeEnd = 0.0;
    GTTimeScaleUnits m_majorUnit = GTTimeScaleWeek;
    GTTimeScaleUnits m_minorUnit = GTTimeScaleDay;
    GTTimeScaleAlign m_majorAlign = GTTimeScaleAlignLeft;
    GTTimeScaleAlign m_minorAlign = GTTimeScaleAlignCenter;
    std::int32_t m_minorCount = 1;
    std::int32_t m_firstWeekday = 0;
    const IGTCalendarMS* m_calendar = nullptr;
};
