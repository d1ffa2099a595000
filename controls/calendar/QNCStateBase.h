#pragma once
// The mouse states of the month calendar. The control keeps one instance of each, by index
// (0 idle, 1 selecting days, 2 selecting weekdays, 3-6 previous-year, next-year,
// previous-month and next-month button held), and hands every left-button and move event to
// the current one. Right-button events do nothing in any state. Points are in view units.

#include <cstdint>

class CQNCalendarCtrl;

class CQNCStateBase {
public:
    virtual ~CQNCStateBase() = default;
    virtual void OnLButtonUp(CQNCalendarCtrl& /*ctrl*/, double /*x*/, double /*y*/, std::int32_t /*modifiers*/) {}
    virtual void OnLButtonDown(CQNCalendarCtrl& /*ctrl*/, double /*x*/, double /*y*/, std::int32_t /*modifiers*/) {}
    virtual void OnRButtonUp(CQNCalendarCtrl& /*ctrl*/, double /*x*/, double /*y*/, std::int32_t /*modifiers*/) {}
    virtual void OnRButtonDown(CQNCalendarCtrl& /*ctrl*/, double /*x*/, double /*y*/, std::int32_t /*modifiers*/) {}
    virtual void OnMouseMove(CQNCalendarCtrl& /*ctrl*/, double /*x*/, double /*y*/, std::int32_t /*modifiers*/) {}
    virtual void OnLButtonDblClk(CQNCalendarCtrl& /*ctrl*/, double /*x*/, double /*y*/, std::int32_t /*modifiers*/)
    {
    }
    // The pointer left the window.
    virtual void OnMouseLeave(CQNCalendarCtrl& /*ctrl*/) {}
};

class CQNCStateNothing : public CQNCStateBase {
public:
    void OnLButtonDown(CQNCalendarCtrl& ctrl, double x, double y, std::int32_t modifiers) override;
    // A double click is a second press.
    void OnLButtonDblClk(CQNCalendarCtrl& ctrl, double x, double y, std::int32_t modifiers) override
    {
        OnLButtonDown(ctrl, x, y, modifiers);
    }
    void OnMouseMove(CQNCalendarCtrl& ctrl, double x, double y, std::int32_t modifiers) override;
    void OnMouseLeave(CQNCalendarCtrl& ctrl) override;
};

class CQNCStateStartSel : public CQNCStateBase {
public:
    void OnMouseMove(CQNCalendarCtrl& ctrl, double x, double y, std::int32_t modifiers) override;
    void OnLButtonUp(CQNCalendarCtrl& ctrl, double x, double y, std::int32_t modifiers) override;
    void OnMouseLeave(CQNCalendarCtrl& ctrl) override;
};

class CQNCStateStartSelWeek : public CQNCStateBase {
public:
    void OnMouseMove(CQNCalendarCtrl& ctrl, double x, double y, std::int32_t modifiers) override;
    void OnLButtonUp(CQNCalendarCtrl& ctrl, double x, double y, std::int32_t modifiers) override;
    void OnMouseLeave(CQNCalendarCtrl& ctrl) override;
};

// A step button held down; the step is made when it is released over the same button.
class CQNCStateDownButton : public CQNCStateBase {
public:
    // part: the button's hover value 1-4 (QNCalendarPartEnum).
    explicit CQNCStateDownButton(std::int32_t part) : m_part(part) {}
    void OnMouseMove(CQNCalendarCtrl& ctrl, double x, double y, std::int32_t modifiers) override;
    void OnLButtonUp(CQNCalendarCtrl& ctrl, double x, double y, std::int32_t modifiers) override;
    void OnMouseLeave(CQNCalendarCtrl& ctrl) override;

protected:
    virtual void MakeStep(CQNCalendarCtrl& ctrl) = 0;

private:
    std::int32_t m_part;
};

class CQNCStateDownPrevYear : public CQNCStateDownButton {
public:
    CQNCStateDownPrevYear() : CQNCStateDownButton(1) {}

protected:
    void MakeStep(CQNCalendarCtrl& ctrl) override;
};

class CQNCStateDownNextYear : public CQNCStateDownButton {
public:
    CQNCStateDownNextYear() : CQNCStateDownButton(2) {}

protected:
    void MakeStep(CQNCalendarCtrl& ctrl) override;
};

class CQNCStateDownPrevMonth : public CQNCStateDownButton {
public:
    CQNCStateDownPrevMonth() : CQNCStateDownButton(3) {}

protected:
    void MakeStep(CQNCalendarCtrl& ctrl) override;
};

class CQNCStateDownNextMonth : public CQNCStateDownButton {
public:
    CQNCStateDownNextMonth() : CQNCStateDownButton(4) {}

protected:
    void MakeStep(CQNCalendarCtrl& ctrl) override;
};
