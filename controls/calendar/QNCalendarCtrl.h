#pragma once
// CQNCalendarCtrl: a month calendar painted through the graphics interface as a framework
// view. It shows six weeks of seven days under a title bar with year and month step
// buttons and a weekday row, and lets the user select days (press, drag, Shift range,
// Ctrl toggle) or whole weekdays by their column header.
//
// The owner stores a listener (not owned) first, attaches the control to its host view (the
// layout is computed from the client rectangle at that moment), then calls ClearSelection,
// SetFirstDayOfWeek and ShowMonthOf. The listener colours the days (GetDayKind) and may veto
// every selection change and every month or year step.
//
// Selection changes are transactions: the outermost one records the selection, and at its end
// asks the listener whether the change may stand; a refusal (or no listener) puts the recorded
// selection back. One transaction at most is open in the whole process.

#include "controls/calendar/QNCStateBase.h"
#include "graphics/TMBrush.h"
#include "graphics/TMColor.h"
#include "graphics/TMFont.h"
#include "graphics/TMPen.h"
#include "framework/QNView.h"
#include "kernel/QNGeometry.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CQNCalendarCtrl;

class IQNCalendarCtrlListener {
public:
    virtual ~IQNCalendarCtrlListener() = default;
    // Kept for the slot order of the listener; the control never calls them.
    virtual void OnReserved1() {}
    virtual void OnReserved2() {}
    virtual bool OnReserved3() { return true; }
    // 0-3: which colour pair a day takes.
    virtual std::int32_t GetDayKind(CQNCalendarCtrl* control, double date) = 0;
    // Asked at the end of a selection change with the selection as it was before it.
    virtual bool CanChangeSelection(CQNCalendarCtrl* /*control*/, const std::vector<std::int32_t>& /*weekdays*/,
                                    const std::vector<double>& /*dates*/)
    {
        return true;
    }
    virtual void OnSelectionChanged(CQNCalendarCtrl* /*control*/) {}
    virtual bool CanChangeMonth(CQNCalendarCtrl* /*control*/, std::int32_t /*oldMonth*/, std::int32_t /*newMonth*/)
    {
        return true;
    }
    virtual void OnMonthChanged(CQNCalendarCtrl* /*control*/) {}
    virtual bool CanChangeYear(CQNCalendarCtrl* /*control*/, std::int32_t /*oldYear*/, std::int32_t /*newYear*/)
    {
        return true;
    }
    virtual void OnYearChanged(CQNCalendarCtrl* /*control*/) {}
};

// A weekday header cell (and the base of a day cell).
class CQNCalendarCtrlCellBase {
public:
    std::u16string text;
    bool selected = false;
};

class CQNCalendarCtrlCell : public CQNCalendarCtrlCellBase {
public:
    // A day counts as selected when its own flag is set or its whole column is.
    bool IsSelected() const { return selected || (weekday && weekday->selected); }

    CQNCalendarCtrlCellBase* weekday = nullptr; // the header of its column
    std::int32_t day = 0;
    std::int32_t month = 0;
    std::int32_t year = 0;
    double date = 0.0; // day number at midnight
};

struct CQNCalendarCtrlColors {
    TM_COLOR background;
    TM_COLOR text;
};

class CQNCalendarCtrlModel {
public:
    CQNCalendarCtrlModel();

    std::int32_t year = 0;  // 0 until a month is shown
    std::int32_t month = 0; // 1-12; 0 until a month is shown
    std::int32_t firstWeekday = 0; // 0 Sunday .. 6 Saturday
    std::array<CQNCalendarCtrlColors, 4> shownMonthColors;
    std::array<CQNCalendarCtrlColors, 4> otherMonthColors;
    // Column-major: the cell of column c and week row r is cells[c * 6 + r].
    std::array<CQNCalendarCtrlCell, 42> cells;
    std::array<CQNCalendarCtrlCellBase, 7> weekdays;

    CQNCalendarCtrlCell& Cell(int column, int row) { return cells[std::size_t(column * 6 + row)]; }
};

// Parts of the control as the hit test answers them.
enum QNCalendarPartEnum : std::int32_t {
    QNCalPartNone = 0,
    QNCalPartPrevYear = 1,
    QNCalPartNextYear = 2,
    QNCalPartPrevMonth = 3,
    QNCalPartNextMonth = 4,
    QNCalPartTitle = 5,
    QNCalPartWeekday = 6,
    QNCalPartDay = 7,      // a day of the shown month
    QNCalPartOtherDay = 8, // a day of the month before or after
};

QN_DECLARE_CLASS_RECORD(CQNCalendarCtrl);

class CQNCalendarCtrl : public CQNView {
public:
    QN_RTTI_CLASS(CQNCalendarCtrl)
    CQNCalendarCtrl();
    ~CQNCalendarCtrl() override;

    void SetListener(IQNCalendarCtrlListener* listener) { m_listener = listener; }
    IQNCalendarCtrlListener* GetListener() const { return m_listener; }

    void ShowMonthOf(double date);
    // Clamped to 0-6.
    void SetFirstDayOfWeek(std::int32_t weekday);
    std::int32_t GetFirstDayOfWeek() { return Model().firstWeekday; }
    // After the owner's day kinds changed.
    void Refresh();
    void ClearSelection();
    // Days selected by their own flag, in reading order (a selected weekday adds none).
    void GetSelectedDates(std::vector<double>& dates);
    void GetSelectedWeekdays(std::vector<std::int32_t>& weekdays);
    // False, with -1 and 0, when nothing has the focus; a focused day gives weekday -1, a
    // focused weekday column gives date 0.
    bool GetFocusItem(std::int32_t& weekday, double& date);
    void PrevYear();
    void NextYear();
    void PrevMonth();
    void NextMonth();
    // 0 idle, 1 selecting days, 2 selecting weekdays, 3-6 a step button held.
    void SetState(std::int32_t index);
    std::int32_t GetState() const { return m_state; }

    std::int32_t GetYear() { return Model().year; }
    std::int32_t GetMonth() { return Model().month; }
    // Reading order: week row by week row, each left to right.
    const CQNCalendarCtrlCell& GetCell(int column, int row) { return Model().Cell(column, row); }
    const CQNCalendarCtrlCellBase& GetWeekdayCell(int column) { return Model().weekdays[std::size_t(column)]; }
    std::u16string GetTitleText();
    CQNRect GetPartRect(std::int32_t part) const;
    // The day cell's rectangle (row 0-5) or the weekday cell's (row -1).
    CQNRect GetCellRect(int column, int row) const;

    // Framework view faces.
    void Draw(ITMGraphics* graphics, const CQNRect& rect) override;
    void OnAttached() override;
    std::int32_t OnMouseLeave(double x, double y, std::int32_t modifiers) override;
    std::int32_t OnMouseMove(double x, double y, std::int32_t modifiers) override;
    std::int32_t OnLButtonDblClk(double x, double y, std::int32_t modifiers) override;
    std::int32_t OnLButtonDown(double x, double y, std::int32_t modifiers) override;
    std::int32_t OnLButtonUp(double x, double y, std::int32_t modifiers) override;
    std::int32_t OnRButtonDown(double x, double y, std::int32_t modifiers) override;
    std::int32_t OnRButtonUp(double x, double y, std::int32_t modifiers) override;

    // What the mouse states work with.
    std::int32_t HitTest(double x, double y, std::int32_t& column, std::int32_t& row);
    std::int32_t GetHotPart() const { return m_hotPart; }
    void SetHotPart(std::int32_t part);
    void SetFocusCell(std::int32_t column, std::int32_t row) { m_focusColumn = column, m_focusRow = row; }
    std::int32_t GetFocusColumn() const { return m_focusColumn; }
    std::int32_t GetFocusRow() const { return m_focusRow; }
    void SetAnchor(std::int32_t column, std::int32_t row) { m_anchorColumn = column, m_anchorRow = row; }
    std::int32_t GetAnchorColumn() const { return m_anchorColumn; }
    std::int32_t GetAnchorRow() const { return m_anchorRow; }
    // Selection primitives; callers run them inside a selection transaction.
    void SelectDayExclusive(int column, int row);
    void ToggleDay(int column, int row);
    void SelectDayRange(int column1, int row1, int column2, int row2);
    void SelectWeekdayExclusive(int column);
    void ToggleWeekday(int column);
    void SelectWeekdayRange(int column1, int column2);
    void FocusDate(double date);

private:
    friend class CQNCalendarSelection;
    CQNCalendarCtrlModel& Model();
    void RebuildCells();
    void ComputeLayout(const CQNRect& client);
    CQNCStateBase* CurrentState();
    // Every flag write goes through here so that the open transaction sees the change.
    void WriteFlag(bool& flag, bool value);
    TM_COLOR SystemColor(std::int32_t index);
    void DrawHeaderItem(ITMGraphics& graphics, const CQNRect& rect, std::int32_t state);
    void DrawArrow(ITMGraphics& graphics, bool pointsLeft, double dx, double dy);
    void CellColors(const CQNCalendarCtrlCell& cell, TM_COLOR& background, TM_COLOR& text);

    std::unique_ptr<CQNCalendarCtrlModel> m_model; // made on first use
    IQNCalendarCtrlListener* m_listener = nullptr; // not owned
    std::vector<std::unique_ptr<CQNCStateBase>> m_states;
    std::int32_t m_state = 0;
    std::int32_t m_hotPart = 0; // 1-4 hovered button, 5-8 the same button held
    std::int32_t m_anchorColumn = -1;
    std::int32_t m_anchorRow = -1;
    std::int32_t m_focusColumn = -1;
    std::int32_t m_focusRow = -1; // -1 with a column: a weekday column
    // Layout, in view units from the client origin.
    CQNRect m_prevYear, m_nextYear, m_prevMonth, m_nextMonth, m_title, m_weekdayRow, m_dayGrid;
    std::array<CQNPoint, 3> m_arrowRight;
    std::array<CQNPoint, 3> m_arrowLeft;
    CTMPen m_pen;
    CTMBrush m_fillBrush;
    CTMBrush m_textBrush;
    CTMFont m_font;
};

// RAII selection transaction: see the header comment. Nested or concurrent transactions
// record and ask nothing; the outermost one judges the whole change.
class CQNCalendarSelection {
public:
    explicit CQNCalendarSelection(CQNCalendarCtrl& control);
    ~CQNCalendarSelection();
    CQNCalendarSelection(const CQNCalendarSelection&) = delete;
    CQNCalendarSelection& operator=(const CQNCalendarSelection&) = delete;

    // A flag changed inside the open transaction, if any.
    static void MarkChanged();
    static bool IsOpen();

private:
    CQNCalendarCtrl& m_control;
    bool m_outermost = false;
    bool m_changed = false;
    std::vector<std::int32_t> m_weekdays;
    std::vector<double> m_dates;
};
