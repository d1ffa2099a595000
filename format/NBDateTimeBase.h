#pragma once
// The value part of a date edit: the value is the date the window shows, as a day number at
// midnight (the time of day never enters or leaves it). The date window reports keys and the
// focus it gains, never the focus it loses.

#include "graphics/TMFont.h"
#include "kernel/QNGeometry.h"

#include <memory>

class CQNView;
class CNBDateTimeBase;

// What a date window does for its value part; it is handed and hands back whole dates.
class CNBDateTimeImplement {
public:
    virtual ~CNBDateTimeImplement() = default;
    virtual void SetTime(double dayNumber) = 0;
    virtual double GetTime() const = 0;
    virtual void Show(const CQNRect& rect, CQNView* hostView) = 0;
    virtual void Hide() = 0;
    virtual void SetPosition(const CQNRect& rect) = 0;
    virtual void SetFont(const CTMFont& font) = 0;

    CNBDateTimeBase* GetValuePart() const { return m_valuePart; }
    void SetValuePart(CNBDateTimeBase* valuePart) { m_valuePart = valuePart; }

private:
    CNBDateTimeBase* m_valuePart = nullptr;
};

class CNBDateTimeBase {
public:
    CNBDateTimeBase() = default;
    explicit CNBDateTimeBase(std::unique_ptr<CNBDateTimeImplement> window);
    virtual ~CNBDateTimeBase();
    CNBDateTimeBase(const CNBDateTimeBase&) = delete;
    CNBDateTimeBase& operator=(const CNBDateTimeBase&) = delete;

    // Shows the date of the day number; one that is no date (not finite, beyond the day
    // range) leaves the shown date as it was.
    virtual void SetTime(double dayNumber);
    // The shown date at midnight.
    virtual double GetTime() const;
    virtual void Show(const CQNRect& rect, CQNView* hostView);
    virtual void Hide();
    virtual void SetPosition(const CQNRect& rect);
    virtual void SetFont(const CTMFont& font);

    virtual void OnKillFocus() {}
    virtual void OnSetFocus() {}
    virtual bool OnKey(int /*key*/) { return false; }

    CNBDateTimeImplement* GetWindow() const { return m_window.get(); }

private:
    std::unique_ptr<CNBDateTimeImplement> m_window;
    double m_date = 0.0; // without a window
};

// The date part of a day number (-1.25, 1899-12-29 06:00, gives -1); false for a day number
// that is no date.
bool NBDateOnly(double dayNumber, double& date);
