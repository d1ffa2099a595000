/*
 * Shows one month as a grid of seven columns and six rows under weekday headings, and keeps,
 * changes and paints its selection. The model is made on first use through Model(), and
 * RebuildCells derives its cells from year, month and first weekday after each change of these.
 * Mouse events go to the current state object, which calls back into the selection methods here.
 * Those write flags through WriteFlag, which marks the open transaction; when the outermost
 * transaction ends, the listener decides whether the change stands. Hit testing and painting both
 * use the rectangles of ComputeLayout, so it has to run first.
 */
#include "controls/calendar/QNCalendarCtrl.h"

#include "graphics/TMGraphics.h"
#include "kernel/QNDateTime.h"

#include <algorithm>
#include <cmath>
#include <string>

QN_DEFINE_CLASS_RECORD(CQNCalendarCtrl, &QN_CLASS_RECORD(CQNView));

namespace {

// Lets a point on an edge count as inside when rounding has put it a hair outside.
constexpr double kHitTolerance = 1e-8;

// All four edges are inclusive, so a point can lie in two touching or overlapping rectangles;
// callers decide by the order in which they test.
bool Contains(const CQNRect& r, double x, double y)
{
    return x >= r.left - kHitTolerance && x <= r.right + kHitTolerance && y >= r.top - kHitTolerance &&
           y <= r.bottom + kHitTolerance;
}

// Digits and the minus sign are ASCII, so widening each char gives valid UTF-16.
std::u16string Decimal(std::int32_t value)
{
    const std::string s = std::to_string(value);
    return std::u16string(s.begin(), s.end());
}

// The one selection transaction open in the process.
CQNCalendarSelection* g_openSelection = nullptr;

// Indexed by weekday number, with 0 for Sunday, the same numbering as firstWeekday.
constexpr char16_t kWeekdayLetters[7] = {u'S', u'M', u'T', u'W', u'T', u'F', u'S'};

} // namespace

// Transactions.

CQNCalendarSelection::CQNCalendarSelection(CQNCalendarCtrl& control) : m_control(control)
{
    // A nested transaction takes no snapshot and does nothing at its end, so a method that opens
    // its own can be called from a mouse handler and the listener is still asked once.
    if (g_openSelection)
        return;
    g_openSelection = this;
    m_outermost = true;
    // The old selection is kept as weekday numbers and dates rather than as grid positions. The
    // destructor needs it to question the listener and to undo the change.
    control.GetSelectedWeekdays(m_weekdays);
    control.GetSelectedDates(m_dates);
}

// Settles the change: the listener gets the old selection as arguments and can read the new one
// from the control. A refusal restores the old flags, and so does having no listener.
CQNCalendarSelection::~CQNCalendarSelection()
{
    if (!m_outermost)
        return;
    // Closed before the listener runs: its answers and the restore below are no part of it.
    g_openSelection = nullptr;
    // Without a real change nobody is asked and nothing is repainted.
    if (!m_changed)
        return;
    IQNCalendarCtrlListener* listener = m_control.GetListener();
    if (listener && listener->CanChangeSelection(&m_control, m_weekdays, m_dates)) {
        listener->OnSelectionChanged(&m_control);
        m_control.Invalidate();
        return;
    }
    CQNCalendarCtrlModel& model = m_control.Model();
    for (int c = 0; c < 7; ++c) {
        // Turns a column into a weekday number: with a first weekday of 1, column 6 gives 7, which
        // wraps to 0.
        std::int32_t weekday = c + model.firstWeekday;
        if (weekday > 6)
            weekday -= 7;
        model.weekdays[std::size_t(c)].selected =
            std::find(m_weekdays.begin(), m_weekdays.end(), weekday) != m_weekdays.end();
    }
    // The flags are set directly, not through WriteFlag, since this is an undo and not a new
    // change. A saved date that the grid no longer shows is dropped.
    for (CQNCalendarCtrlCell& cell : model.cells)
        cell.selected = std::find(m_dates.begin(), m_dates.end(), cell.date) != m_dates.end();
    // Ends a drag that is under way, so the next move does not ask for the refused selection
    // again.
    m_control.SetState(0);
    m_control.Invalidate();
}

// Marks the outermost transaction, whichever object that is. Flags written while none is open are
// not put to the listener, so selection methods need an open transaction around them.
void CQNCalendarSelection::MarkChanged()
{
    if (g_openSelection)
        g_openSelection->m_changed = true;
}

bool CQNCalendarSelection::IsOpen() { return g_openSelection != nullptr; }

// Model.

CQNCalendarCtrlModel::CQNCalendarCtrlModel()
{
    const TM_COLOR blue = TM_COLOR::Rgb(0, 0, 255);
    const TM_COLOR white = TM_COLOR::Rgb(255, 255, 255);
    const TM_COLOR black = TM_COLOR::Rgb(0, 0, 0);
    // The row is the day kind, 0 to 3, and each row holds background and then text; CellColors
    // does the lookup. The second table serves the days of the neighbouring months.
    shownMonthColors = {{{blue, white},
                         {white, black},
                         {TM_COLOR::Rgb(155, 155, 155), black},
                         {TM_COLOR::Rgb(200, 200, 200), black}}};
    otherMonthColors = {{{blue, white},
                         {white, TM_COLOR::Rgb(150, 150, 150)},
                         {TM_COLOR::Rgb(155, 155, 155), TM_COLOR::Rgb(200, 200, 200)},
                         {TM_COLOR::Rgb(200, 200, 200), TM_COLOR::Rgb(150, 150, 150)}}};
    // Each cell points to the heading of its column. The pointers lead into this model's own
    // array, so a memberwise copy would still refer to the headings of the original.
    for (int c = 0; c < 7; ++c)
        for (int r = 0; r < 6; ++r)
            Cell(c, r).weekday = &weekdays[std::size_t(c)];
}

// Control.

CQNCalendarCtrl::CQNCalendarCtrl()
    : m_pen(TM_COLOR::Rgb(0, 0, 0), 1.0, TM_DASH_SOLID),
      m_fillBrush(TM_BRUSH_SOLID, TM_COLOR::Rgb(192, 192, 192)),
      m_textBrush(TM_BRUSH_SOLID, TM_COLOR::Rgb(0, 0, 0)),
      m_font(u"Arial", 11.0, TM_FONT_REGULAR, TM_UNIT_WORLD)
{
    // The position in this list is the state number, so the order must not change: 0 idle, 1 days,
    // 2 weekdays, then the buttons in the order of parts 1 to 4, which makes a button's state its
    // part plus 2.
    m_states.push_back(std::make_unique<CQNCStateNothing>());
    m_states.push_back(std::make_unique<CQNCStateStartSel>());
    m_states.push_back(std::make_unique<CQNCStateStartSelWeek>());
    m_states.push_back(std::make_unique<CQNCStateDownPrevYear>());
    m_states.push_back(std::make_unique<CQNCStateDownNextYear>());
    m_states.push_back(std::make_unique<CQNCStateDownPrevMonth>());
    m_states.push_back(std::make_unique<CQNCStateDownNextMonth>());
}

CQNCalendarCtrl::~CQNCalendarCtrl() = default;

CQNCalendarCtrlModel& CQNCalendarCtrl::Model()
{
    // m_model has to be set before RebuildCells, which uses it without a check. Other callers of
    // RebuildCells go through Model() first for the same reason.
    if (!m_model) {
        m_model = std::make_unique<CQNCalendarCtrlModel>();
        RebuildCells();
    }
    return *m_model;
}

void CQNCalendarCtrl::WriteFlag(bool& flag, bool value)
{
    // An unchanged flag does not mark the transaction, so clicking the one day already selected
    // does not trouble the listener.
    if (flag == value)
        return;
    flag = value;
    CQNCalendarSelection::MarkChanged();
}

void CQNCalendarCtrl::RebuildCells()
{
    CQNCalendarCtrlModel& model = *m_model;
    // Column 6 with a first weekday of 1 takes index (6 + 1) % 7 = 0, the letter of Sunday.
    for (int c = 0; c < 7; ++c)
        model.weekdays[std::size_t(c)].text = std::u16string(1, kWeekdayLetters[(c + model.firstWeekday) % 7]);
    if (model.month < 1 || model.month > 12)
        return; // no month shown yet
    // Day flags follow their dates: a cell that now shows another day must not carry the
    // selection of the day it showed before, or an owner would apply edits to the wrong days.
    std::vector<double> selected;
    for (const CQNCalendarCtrlCell& cell : model.cells)
        if (cell.selected)
            selected.push_back(cell.date);

    CQNDateTime first;
    first.year = model.year;
    first.month = model.month;
    first.day = 1;
    first.CalcDayOfWeek();
    // Number of days shown before the first of the month, 0 to 6. If the first is a Sunday (0) and
    // weeks start on Monday (1), 0 - 1 = -1 becomes 6. At most 6 + 31 = 37 cells are needed, so 42
    // always hold the month.
    int back = first.dayOfWeek - model.firstWeekday;
    if (back < 0)
        back += 7;
    const double start = first.GetDayNumber() - back;
    for (int i = 0; i < 42; ++i) {
        // Cells run row by row: i = 10 is column 3 of row 1.
        CQNCalendarCtrlCell& cell = model.Cell(i % 7, i / 7);
        cell.date = start + i;
        CQNDateTime d;
        d.SetDayNumber(cell.date);
        cell.day = d.day;
        cell.month = d.month;
        cell.year = d.year;
        cell.text = Decimal(d.day);
        // Selected days that are still in the new grid keep their flag at their new position, and
        // days that left it lose it. The direct write means that paging alone does not raise a
        // selection question.
        cell.selected = std::find(selected.begin(), selected.end(), cell.date) != selected.end();
    }
}

// Jumps to the month of a date without asking the listener about month or year. FocusDate comes
// last because it searches the rebuilt cells; it also selects the day. A date that cannot be
// converted leaves everything as it was.
void CQNCalendarCtrl::ShowMonthOf(double date)
{
    CQNDateTime d;
    if (!d.SetDayNumber(date))
        return;
    CQNCalendarCtrlModel& model = Model();
    model.year = d.year;
    model.month = d.month;
    RebuildCells();
    Invalidate();
    FocusDate(date);
}

void CQNCalendarCtrl::SetFirstDayOfWeek(std::int32_t weekday)
{
    // Clamped because the number is added to columns to index the weekday letters; a negative
    // value would index before the table.
    Model().firstWeekday = std::clamp(weekday, 0, 6);
    RebuildCells();
    Invalidate();
}

void CQNCalendarCtrl::Refresh()
{
    // Called for its side effect: it creates the model that RebuildCells needs.
    Model();
    RebuildCells();
    Invalidate();
}

void CQNCalendarCtrl::ClearSelection()
{
    // Groups all the writes below into one question to the listener; within an open transaction it
    // simply joins that one.
    CQNCalendarSelection transaction(*this);
    CQNCalendarCtrlModel& model = Model();
    for (CQNCalendarCtrlCell& cell : model.cells)
        WriteFlag(cell.selected, false);
    for (CQNCalendarCtrlCellBase& weekday : model.weekdays)
        WriteFlag(weekday.selected, false);
}

void CQNCalendarCtrl::GetSelectedDates(std::vector<double>& dates)
{
    dates.clear();
    CQNCalendarCtrlModel& model = Model();
    // Rows are the outer loop so that the dates come out in ascending order.
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 7; ++c)
            if (model.Cell(c, r).selected)
                dates.push_back(model.Cell(c, r).date);
}

void CQNCalendarCtrl::GetSelectedWeekdays(std::vector<std::int32_t>& weekdays)
{
    // Gives weekday numbers, not columns, in column order: with a first weekday of 1, a selected
    // last column is reported as 0.
    weekdays.clear();
    CQNCalendarCtrlModel& model = Model();
    for (int c = 0; c < 7; ++c) {
        if (!model.weekdays[std::size_t(c)].selected)
            continue;
        std::int32_t weekday = c + model.firstWeekday;
        if (weekday > 6)
            weekday -= 7;
        weekdays.push_back(weekday);
    }
}

bool CQNCalendarCtrl::GetFocusItem(std::int32_t& weekday, double& date)
{
    // Just one of the two outputs is filled: a day gives its date and weekday -1, a heading (row
    // -1) gives its weekday and date 0. With no focus column both keep these defaults and the
    // result is false.
    weekday = -1;
    date = 0.0;
    if (m_focusColumn < 0 || m_focusColumn > 6 || m_focusRow < -1 || m_focusRow > 5)
        return false;
    CQNCalendarCtrlModel& model = Model();
    if (m_focusRow >= 0) {
        date = model.Cell(m_focusColumn, m_focusRow).date;
        return true;
    }
    weekday = m_focusColumn + model.firstWeekday;
    if (weekday > 6)
        weekday -= 7;
    return true;
}

void CQNCalendarCtrl::PrevYear()
{
    CQNCalendarCtrlModel& model = Model();
    // The listener can refuse before anything changes. When OnYearChanged runs, the cells already
    // show the new year, so the owner can read them there.
    if (m_listener && !m_listener->CanChangeYear(this, model.year, model.year - 1))
        return;
    --model.year;
    RebuildCells();
    if (m_listener)
        m_listener->OnYearChanged(this);
    Invalidate();
}

void CQNCalendarCtrl::NextYear()
{
    CQNCalendarCtrlModel& model = Model();
    if (m_listener && !m_listener->CanChangeYear(this, model.year, model.year + 1))
        return;
    ++model.year;
    RebuildCells();
    if (m_listener)
        m_listener->OnYearChanged(this);
    Invalidate();
}

void CQNCalendarCtrl::PrevMonth()
{
    CQNCalendarCtrlModel& model = Model();
    // Kept because model.month is overwritten before the test for the year below. From 1-2024 the
    // listener first hears of the month as 12-2024, and PrevYear then asks about the year and
    // makes it 12-2023.
    const std::int32_t old = model.month;
    const std::int32_t month = old == 1 ? 12 : old - 1;
    if (!m_listener || m_listener->CanChangeMonth(this, old, month)) {
        model.month = month;
        RebuildCells();
        if (m_listener)
            m_listener->OnMonthChanged(this);
        Invalidate();
    }
    // The year steps back even when the month change was refused.
    if (old == 1)
        PrevYear();
}

void CQNCalendarCtrl::NextMonth()
{
    CQNCalendarCtrlModel& model = Model();
    const std::int32_t old = model.month;
    const std::int32_t month = old == 12 ? 1 : old + 1;
    if (!m_listener || m_listener->CanChangeMonth(this, old, month)) {
        model.month = month;
        RebuildCells();
        if (m_listener)
            m_listener->OnMonthChanged(this);
        Invalidate();
    }
    // Tests the old month, since model.month may be 1 by now. The year change puts its own
    // question to the listener.
    if (old == 12)
        NextYear();
}

// The index is not checked here; CurrentState falls back to the idle state for one outside the
// list.
void CQNCalendarCtrl::SetState(std::int32_t index)
{
    if (index == m_state)
        return;
    m_state = index;
    Invalidate();
}

std::u16string CQNCalendarCtrl::GetTitleText()
{
    CQNCalendarCtrlModel& model = Model();
    // Month first and without padding, such as 3-2024.
    return Decimal(model.month) + u"-" + Decimal(model.year);
}

// For weekdays and days this is the whole strip or grid; GetCellRect gives single cells. An
// unknown part gives a default rectangle.
CQNRect CQNCalendarCtrl::GetPartRect(std::int32_t part) const
{
    switch (part) {
    case QNCalPartPrevYear: return m_prevYear;
    case QNCalPartNextYear: return m_nextYear;
    case QNCalPartPrevMonth: return m_prevMonth;
    case QNCalPartNextMonth: return m_nextMonth;
    case QNCalPartTitle: return m_title;
    case QNCalPartWeekday: return m_weekdayRow;
    case QNCalPartDay:
    case QNCalPartOtherDay: return m_dayGrid;
    default: return CQNRect();
    }
}

CQNRect CQNCalendarCtrl::GetCellRect(int column, int row) const
{
    // A negative row stands for the heading strip, which is treated as an area of one row.
    const CQNRect& area = row < 0 ? m_weekdayRow : m_dayGrid;
    const int rows = row < 0 ? 1 : 6;
    const int r = row < 0 ? 0 : row;
    const double width = area.right - area.left;
    const double height = area.bottom - area.top;
    // A right edge uses the same formula as the left edge of the next column, so cells meet
    // without gaps even when the width does not divide by 7. With a width of 140, column 2 runs
    // from 40 to 60.
    return CQNRect(area.left + width * column / 7.0, area.top + height * r / rows,
                   area.left + width * (column + 1) / 7.0, area.top + height * (r + 1) / rows);
}

// Places the parts relative to the client's top left corner, so just its size matters. The
// right-hand buttons follow the width: at 200 the next-year button runs from 182 to 197. The
// arrows are kept as small shapes near the origin, which DrawArrow moves into place.
void CQNCalendarCtrl::ComputeLayout(const CQNRect& client)
{
    const double w = client.right - client.left;
    const double h = client.bottom - client.top;
    m_prevYear = CQNRect(2, 2, 17, 17);
    m_nextYear = CQNRect(w - 18, 2, w - 3, 17);
    m_prevMonth = CQNRect(18, 2, 33, 17);
    m_nextMonth = CQNRect(w - 34, 2, w - 19, 17);
    m_title = CQNRect(0, 0, w - 1, 19);
    m_weekdayRow = CQNRect(0, 20, w - 1, 39);
    m_dayGrid = CQNRect(0, 40, w - 1, h - 1);
    m_arrowRight = {CQNPoint(2, 2), CQNPoint(5, 5), CQNPoint(2, 8)};
    m_arrowLeft = {CQNPoint(5, 2), CQNPoint(2, 5), CQNPoint(5, 8)};
}

void CQNCalendarCtrl::OnAttached() { ComputeLayout(GetClientRect()); }

std::int32_t CQNCalendarCtrl::HitTest(double x, double y, std::int32_t& column, std::int32_t& row)
{
    column = -1;
    row = -1;
    // The order gives the part numbers 1 to 5. The title has to come last because its rectangle
    // covers the buttons: the point (5, 5) lies in both the title and the previous-year button.
    const CQNRect* buttons[] = {&m_prevYear, &m_nextYear, &m_prevMonth, &m_nextMonth, &m_title};
    for (int i = 0; i < 5; ++i)
        if (Contains(*buttons[i], x, y))
            return i + 1;
    auto columnAt = [](const CQNRect& r, double px) {
        const double width = r.right - r.left;
        if (width <= 0)
            return 0;
        // A point on the right edge computes to 7, and one within the tolerance left of the area
        // to -1; the clamp brings both back to a real column.
        return std::clamp(int(std::floor((px - r.left) * 7.0 / width)), 0, 6);
    };
    if (Contains(m_weekdayRow, x, y)) {
        column = columnAt(m_weekdayRow, x);
        return QNCalPartWeekday;
    }
    if (Contains(m_dayGrid, x, y)) {
        column = columnAt(m_dayGrid, x);
        const double height = m_dayGrid.bottom - m_dayGrid.top;
        row = height <= 0 ? 0 : std::clamp(int(std::floor((y - m_dayGrid.top) * 6.0 / height)), 0, 5);
        CQNCalendarCtrlModel& model = Model();
        // Comparing months is enough: the grid spans 42 days, so it cannot show the same month of
        // another year.
        return model.Cell(column, row).month == model.month ? QNCalPartDay : QNCalPartOtherDay;
    }
    return QNCalPartNone;
}

// 0 is no button, 1 to 4 a hovered one and 5 to 8 a pressed one. Mouse moves call this constantly,
// so an unchanged value causes no repaint.
void CQNCalendarCtrl::SetHotPart(std::int32_t part)
{
    if (part == m_hotPart)
        return;
    m_hotPart = part;
    Invalidate();
}

// Writes each cell once with its final value, so a day that stays selected is never cleared in
// between and does not count as a change.
void CQNCalendarCtrl::SelectDayExclusive(int column, int row)
{
    CQNCalendarCtrlModel& model = Model();
    for (int c = 0; c < 7; ++c)
        for (int r = 0; r < 6; ++r)
            WriteFlag(model.Cell(c, r).selected, c == column && r == row);
    for (CQNCalendarCtrlCellBase& weekday : model.weekdays)
        WriteFlag(weekday.selected, false);
}

void CQNCalendarCtrl::ToggleDay(int column, int row)
{
    // The test is needed before Cell is indexed. Other days and the headings keep their flags.
    if (column < 0 || column > 6 || row < 0 || row > 5)
        return;
    bool& flag = Model().Cell(column, row).selected;
    WriteFlag(flag, !flag);
}

void CQNCalendarCtrl::SelectDayRange(int column1, int row1, int column2, int row2)
{
    // Days are compared by their running number, so a range flows across rows as in a calendar:
    // from column 5, row 0 (5) to column 1, row 2 (15) selects 11 days. The ends may come in
    // either order.
    const int i2 = row2 * 7 + column2;
    const bool firstValid = column1 >= 0 && column1 <= 6 && row1 >= 0 && row1 <= 5;
    // Without a valid anchor the range shrinks to the second cell alone.
    const int i1 = firstValid ? row1 * 7 + column1 : i2;
    const int low = std::min(i1, i2);
    const int high = std::max(i1, i2);
    CQNCalendarCtrlModel& model = Model();
    for (int i = 0; i < 42; ++i)
        WriteFlag(model.Cell(i % 7, i / 7).selected, i >= low && i <= high);
}

// The counterpart of SelectDayExclusive for headings: the day flags are cleared too, so days and
// weekdays do not remain selected together.
void CQNCalendarCtrl::SelectWeekdayExclusive(int column)
{
    CQNCalendarCtrlModel& model = Model();
    for (int c = 0; c < 7; ++c)
        WriteFlag(model.weekdays[std::size_t(c)].selected, c == column);
    for (CQNCalendarCtrlCell& cell : model.cells)
        WriteFlag(cell.selected, false);
}

void CQNCalendarCtrl::ToggleWeekday(int column)
{
    if (column < 0 || column > 6)
        return;
    bool& flag = Model().weekdays[std::size_t(column)].selected;
    WriteFlag(flag, !flag);
}

void CQNCalendarCtrl::SelectWeekdayRange(int column1, int column2)
{
    // A negative first column means there is no anchor, and just the second column is selected.
    const int first = column1 < 0 ? column2 : column1;
    const int low = std::min(first, column2);
    const int high = std::max(first, column2);
    CQNCalendarCtrlModel& model = Model();
    for (int c = 0; c < 7; ++c)
        WriteFlag(model.weekdays[std::size_t(c)].selected, c >= low && c <= high);
}

void CQNCalendarCtrl::FocusDate(double date)
{
    CQNDateTime d;
    if (!d.SetDayNumber(date))
        return;
    CQNCalendarCtrlModel& model = Model();
    for (int c = 0; c < 7; ++c) {
        for (int r = 0; r < 6; ++r) {
            CQNCalendarCtrlCell& cell = model.Cell(c, r);
            // Compared by calendar fields, so a time of day in the argument does not prevent a
            // match. A date outside the grid changes nothing.
            if (cell.year == d.year && cell.month == d.month && cell.day == d.day) {
                SetFocusCell(c, r);
                // The transaction ends on return, so the listener can refuse this selection as
                // well. The focus cell is set before it and stays even then.
                CQNCalendarSelection transaction(*this);
                WriteFlag(cell.selected, true);
                return;
            }
        }
    }
}

// Mouse.

CQNCStateBase* CQNCalendarCtrl::CurrentState()
{
    // Guards the index below against a state number that SetState took unchecked.
    if (m_state < 0 || m_state >= std::int32_t(m_states.size()))
        m_state = 0;
    return m_states[std::size_t(m_state)].get();
}

std::int32_t CQNCalendarCtrl::OnMouseLeave(double, double, std::int32_t)
{
    CurrentState()->OnMouseLeave(*this);
    return 0;
}

std::int32_t CQNCalendarCtrl::OnMouseMove(double x, double y, std::int32_t modifiers)
{
    CurrentState()->OnMouseMove(*this, x, y, modifiers);
    return 0;
}

std::int32_t CQNCalendarCtrl::OnLButtonDblClk(double x, double y, std::int32_t modifiers)
{
    CurrentState()->OnLButtonDblClk(*this, x, y, modifiers);
    return 0;
}

std::int32_t CQNCalendarCtrl::OnLButtonDown(double x, double y, std::int32_t modifiers)
{
    CurrentState()->OnLButtonDown(*this, x, y, modifiers);
    return 0;
}

std::int32_t CQNCalendarCtrl::OnLButtonUp(double x, double y, std::int32_t modifiers)
{
    CurrentState()->OnLButtonUp(*this, x, y, modifiers);
    return 0;
}

std::int32_t CQNCalendarCtrl::OnRButtonDown(double x, double y, std::int32_t modifiers)
{
    CurrentState()->OnRButtonDown(*this, x, y, modifiers);
    return 0;
}

std::int32_t CQNCalendarCtrl::OnRButtonUp(double x, double y, std::int32_t modifiers)
{
    CurrentState()->OnRButtonUp(*this, x, y, modifiers);
    return 0;
}

// Painting.

TM_COLOR CQNCalendarCtrl::SystemColor(std::int32_t index)
{
    // The service's colours come first. The fallbacks serve the indexes used here: 0 control
    // background, 1 selected background, 2 text and 3 selected text, which is the white of the
    // default case.
    if (IQNViewService* service = GetViewService())
        return service->GetSystemColor(index);
    switch (index) {
    case 0: return TM_COLOR::Rgb(255, 255, 255);
    case 1: return TM_COLOR::Rgb(48, 140, 198);
    case 2: return TM_COLOR::Rgb(0, 0, 0);
    default: return TM_COLOR::Rgb(255, 255, 255);
    }
}

// A button face in the header states: 2 selected, 4 normal, 5 hovered, 6 pressed.
void CQNCalendarCtrl::DrawHeaderItem(ITMGraphics& g, const CQNRect& rect, std::int32_t state)
{
    CQNRect r = rect;
    IQNViewService* service = GetViewService();
    // Just the normal look is left to the service; the other states, and the normal one without a
    // service, are drawn below as a filled rectangle.
    if (service && state == 4) {
        service->DrawRaisedFrame(g, r);
        return;
    }
    TM_COLOR face = TM_COLOR::Rgb(225, 225, 225);
    if (state == 2)
        face = SystemColor(1);
    else if (state == 5)
        face = TM_COLOR::Rgb(235, 242, 250);
    else if (state == 6)
        face = TM_COLOR::Rgb(180, 190, 205);
    g.BeginPath();
    g.AddRectangle(r);
    g.FillAndStrokePath(CTMPen(TM_COLOR::Rgb(120, 120, 120), 1.0), CTMBrush(TM_BRUSH_SOLID, face));
}

void CQNCalendarCtrl::DrawArrow(ITMGraphics& g, bool pointsLeft, double dx, double dy)
{
    const std::array<CQNPoint, 3>& shape = pointsLeft ? m_arrowLeft : m_arrowRight;
    CQNPoint points[3];
    // The shared shape is copied and moved, so one pair of arrow shapes serves all the buttons.
    for (int i = 0; i < 3; ++i)
        points[i] = CQNPoint(shape[std::size_t(i)].x + dx, shape[std::size_t(i)].y + dy);
    g.BeginPath();
    g.AddLines(points, 3);
    g.StartFigure(true);
    g.FillAndStrokePath(m_pen, m_fillBrush);
}

void CQNCalendarCtrl::CellColors(const CQNCalendarCtrlCell& cell, TM_COLOR& background, TM_COLOR& text)
{
    // Selection outranks the day kind, so the listener is not asked about a selected day.
    if (cell.IsSelected()) {
        background = SystemColor(1);
        text = SystemColor(3);
        return;
    }
    CQNCalendarCtrlModel& model = Model();
    // Without a listener each day is of kind 1, which in the shown month is black on white.
    std::int32_t kind = m_listener ? m_listener->GetDayKind(this, cell.date) : 1;
    kind = std::clamp(kind, 0, 3); // owners answer 0-3; anything else must not index past the table
    const auto& table = cell.month == model.month ? model.shownMonthColors : model.otherMonthColors;
    background = table[std::size_t(kind)].background;
    text = table[std::size_t(kind)].text;
}

void CQNCalendarCtrl::Draw(ITMGraphics* graphics, const CQNRect&)
{
    if (!graphics)
        return;
    ITMGraphics& g = *graphics;
    CQNCalendarCtrlModel& model = Model();
    const CQNRect client = GetClientRect();

    // Starts at 0, 0 because the layout is relative to the client corner too.
    CQNRect background(0, 0, client.right - client.left, client.bottom - client.top);
    g.BeginPath();
    g.AddRectangle(background);
    g.FillPath(CTMBrush(TM_BRUSH_SOLID, SystemColor(0)));

    // Drawn before the buttons, since its rectangle covers theirs and would paint over them.
    DrawHeaderItem(g, m_title, 4);
    m_pen.SetColor(TM_COLOR::Rgb(150, 150, 150));

    struct Button {
        const CQNRect* rect;
        std::int32_t part;
        bool left;
        bool twice;
    };
    const Button buttons[] = {{&m_prevYear, 1, true, true},
                              {&m_prevMonth, 3, true, false},
                              {&m_nextMonth, 4, false, false},
                              {&m_nextYear, 2, false, true}};
    for (const Button& b : buttons) {
        // Either look counts as hot: for the previous-month button that is 3 when hovered and 7
        // when pressed. A button that is not hot gets no face of its own, and the title frame
        // shows behind its arrow.
        const bool hot = m_hotPart == b.part || m_hotPart == b.part + 4;
        if (hot)
            DrawHeaderItem(g, *b.rect, m_hotPart == b.part ? 5 : 6);
        m_fillBrush.SetColors(hot ? TM_COLOR::Rgb(0, 255, 0) : TM_COLOR::Rgb(192, 192, 192), TM_COLOR::Rgb(255, 255, 255));
        // Year buttons show two arrows 4 units apart, month buttons a single one midway between
        // those positions.
        if (b.twice) {
            DrawArrow(g, b.left, b.rect->left + 2, b.rect->top + 2);
            DrawArrow(g, b.left, b.rect->left + 6, b.rect->top + 2);
        } else {
            DrawArrow(g, b.left, b.rect->left + 4, b.rect->top + 2);
        }
    }

    const std::u16string title = GetTitleText();
    m_textBrush.SetColors(SystemColor(2), TM_COLOR::Rgb(255, 255, 255));
    g.DrawString(m_title.left, m_title.top, m_title.right - m_title.left, m_title.bottom - m_title.top, title.c_str(),
                 int(title.size()), m_font, m_textBrush, TM_TEXT_HCENTER | TM_TEXT_VCENTER);

    for (int c = 0; c < 7; ++c) {
        CQNRect r = GetCellRect(c, -1);
        // Headings after the first start one unit further right, so that neighbouring frames do
        // not share an edge.
        if (c > 0)
            r.left += 1;
        const CQNCalendarCtrlCellBase& weekday = model.weekdays[std::size_t(c)];
        DrawHeaderItem(g, r, weekday.selected ? 2 : 4);
        m_textBrush.SetColors(SystemColor(weekday.selected ? 3 : 2), TM_COLOR::Rgb(255, 255, 255));
        g.DrawString(r.left, r.top, r.right - r.left, r.bottom - r.top, weekday.text.c_str(), int(weekday.text.size()),
                     m_font, m_textBrush, TM_TEXT_HCENTER | TM_TEXT_VCENTER);
    }

    // The pen is a member and was made grey for the arrows; the grid lines need black again.
    m_pen.SetColor(TM_COLOR::Rgb(0, 0, 0));
    for (int row = 0; row < 6; ++row) {
        for (int c = 0; c < 7; ++c) {
            const CQNCalendarCtrlCell& cell = model.Cell(c, row);
            TM_COLOR back, text;
            CellColors(cell, back, text);
            CQNRect r = GetCellRect(c, row);
            g.BeginPath();
            g.AddRectangle(r);
            g.FillAndStrokePath(m_pen, CTMBrush(TM_BRUSH_SOLID, back));
            m_textBrush.SetColors(text, TM_COLOR::Rgb(255, 255, 255));
            g.DrawString(r.left, r.top, r.right - r.left, r.bottom - r.top, cell.text.c_str(), int(cell.text.size()),
                         m_font, m_textBrush, TM_TEXT_HCENTER | TM_TEXT_VCENTER);
        }
    }
}
