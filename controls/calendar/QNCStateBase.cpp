/*
 * Turns mouse events into selection, focus, hover and step calls on the calendar control. A press
 * in the idle state picks the next state from the part that was hit; that state then follows the
 * moves and returns the control to state 0 on release. The states share their data through the
 * control: the anchor is where a range begins, the focus cell is where the pointer was last
 * handled, and the hot part tells how a button is drawn. Handlers that can change the selection
 * open a transaction first, so that one event is judged as a whole.
 */
#include "controls/calendar/QNCStateBase.h"

#include "controls/calendar/QNCalendarCtrl.h"
#include "framework/QNView.h"

namespace {

bool IsDay(std::int32_t part) { return part == QNCalPartDay || part == QNCalPartOtherDay; }
// Relies on the four button parts being consecutive, 1 to 4; the title, which HitTest reports as
// 5, is no button.
bool IsButton(std::int32_t part) { return part >= QNCalPartPrevYear && part <= QNCalPartNextMonth; }

} // namespace

void CQNCStateNothing::OnLButtonDown(CQNCalendarCtrl& ctrl, double x, double y, std::int32_t modifiers)
{
    // Must come before the selection calls. Its destructor runs after SetState below, so a refused
    // selection puts the state back to 0 and no drag begins.
    CQNCalendarSelection transaction(ctrl);
    std::int32_t column = -1;
    std::int32_t row = -1;
    const std::int32_t part = ctrl.HitTest(x, y, column, row);
    ctrl.SetFocusCell(column, row);
    ctrl.SetHotPart(0);
    if (part == QNCalPartNone) {
        ctrl.SetFocusCell(-1, -1);
        return;
    }
    if (IsButton(part)) {
        ctrl.SetState(part + 2); // buttons 1-4 are states 3-6
        // A hot part of 5 to 8 means pressed: the previous-month button, part 3, gives state 5 and
        // hot part 7.
        ctrl.SetHotPart(part + 4);
        return;
    }
    if (part == QNCalPartWeekday) {
        ctrl.SetState(2);
        if (modifiers & QN_MOD_SHIFT) {
            // An anchor with row -1 and a valid column lies on a weekday heading. If the anchor is
            // a day or is not set, there is no heading to extend from, and the press starts a new
            // selection.
            if (ctrl.GetAnchorRow() == -1 && ctrl.GetAnchorColumn() >= 0) {
                ctrl.SelectWeekdayRange(ctrl.GetAnchorColumn(), column);
            } else {
                ctrl.SelectWeekdayExclusive(column);
                ctrl.SetAnchor(column, -1);
            }
        } else if (modifiers & QN_MOD_CTRL) {
            ctrl.ToggleWeekday(column);
            ctrl.SetAnchor(column, -1);
        } else {
            ctrl.SelectWeekdayExclusive(column);
            ctrl.SetAnchor(column, -1);
        }
        return;
    }
    if (IsDay(part)) {
        ctrl.SetState(1);
        if (modifiers & QN_MOD_SHIFT) {
            // The anchor stays where it was, so further Shift presses extend from the same day.
            // Shift is tested before Ctrl and wins when both are held.
            ctrl.SelectDayRange(ctrl.GetAnchorColumn(), ctrl.GetAnchorRow(), column, row);
            return;
        }
        if (modifiers & QN_MOD_CTRL)
            ctrl.ToggleDay(column, row);
        else
            ctrl.SelectDayExclusive(column, row);
        ctrl.SetAnchor(column, row);
    }
}

void CQNCStateNothing::OnMouseMove(CQNCalendarCtrl& ctrl, double x, double y, std::int32_t)
{
    std::int32_t column = -1;
    std::int32_t row = -1;
    const std::int32_t part = ctrl.HitTest(x, y, column, row);
    ctrl.SetHotPart(IsButton(part) ? part : 0);
}

void CQNCStateNothing::OnMouseLeave(CQNCalendarCtrl& ctrl) { ctrl.SetHotPart(0); }

void CQNCStateStartSel::OnMouseMove(CQNCalendarCtrl& ctrl, double x, double y, std::int32_t)
{
    CQNCalendarSelection transaction(ctrl);
    std::int32_t column = -1;
    std::int32_t row = -1;
    const std::int32_t part = ctrl.HitTest(x, y, column, row);
    // Moves within one cell stop here. Otherwise the range is built anew from the anchor, so
    // dragging back towards it shrinks the selection.
    if (!IsDay(part) || (column == ctrl.GetFocusColumn() && row == ctrl.GetFocusRow()))
        return;
    ctrl.SelectDayRange(ctrl.GetAnchorColumn(), ctrl.GetAnchorRow(), column, row);
    ctrl.SetFocusCell(column, row);
}

void CQNCStateStartSel::OnLButtonUp(CQNCalendarCtrl& ctrl, double, double, std::int32_t) { ctrl.SetState(0); }

// The window's leave ends a drag selection: no release may reach us from outside.
void CQNCStateStartSel::OnMouseLeave(CQNCalendarCtrl& ctrl) { ctrl.SetState(0); }

void CQNCStateStartSelWeek::OnMouseMove(CQNCalendarCtrl& ctrl, double x, double y, std::int32_t)
{
    CQNCalendarSelection transaction(ctrl);
    std::int32_t column = -1;
    std::int32_t row = -1;
    const std::int32_t part = ctrl.HitTest(x, y, column, row);
    if (part != QNCalPartWeekday || ctrl.GetAnchorRow() != -1 || ctrl.GetAnchorColumn() < 0 ||
        column == ctrl.GetFocusColumn())
        return;
    ctrl.SelectWeekdayRange(ctrl.GetAnchorColumn(), column);
    ctrl.SetFocusCell(column, -1);
}

void CQNCStateStartSelWeek::OnLButtonUp(CQNCalendarCtrl& ctrl, double, double, std::int32_t) { ctrl.SetState(0); }

void CQNCStateStartSelWeek::OnMouseLeave(CQNCalendarCtrl& ctrl) { ctrl.SetState(0); }

void CQNCStateDownButton::OnMouseMove(CQNCalendarCtrl& ctrl, double x, double y, std::int32_t)
{
    std::int32_t column = -1;
    std::int32_t row = -1;
    // The button looks pressed just while the pointer is over it; dragging off sets 0 and coming
    // back sets the pressed value again.
    ctrl.SetHotPart(ctrl.HitTest(x, y, column, row) == m_part ? m_part + 4 : 0);
}

void CQNCStateDownButton::OnLButtonUp(CQNCalendarCtrl& ctrl, double, double, std::int32_t)
{
    // Read before the calls below overwrite the hot part. The step itself comes last, so the
    // listener it calls finds the control idle again.
    const bool step = ctrl.GetHotPart() == m_part + 4;
    ctrl.SetState(0);
    ctrl.SetHotPart(m_part);
    if (step)
        MakeStep(ctrl);
}

// Outside the window the pointer is over no button: a release there makes no step.
void CQNCStateDownButton::OnMouseLeave(CQNCalendarCtrl& ctrl) { ctrl.SetHotPart(0); }

void CQNCStateDownPrevYear::MakeStep(CQNCalendarCtrl& ctrl) { ctrl.PrevYear(); }
void CQNCStateDownNextYear::MakeStep(CQNCalendarCtrl& ctrl) { ctrl.NextYear(); }
void CQNCStateDownPrevMonth::MakeStep(CQNCalendarCtrl& ctrl) { ctrl.PrevMonth(); }
void CQNCStateDownNextMonth::MakeStep(CQNCalendarCtrl& ctrl) { ctrl.NextMonth(); }
