/*
 * The fake windows keep what they are told in public members, which a test reads back, and draw
 * nothing. ScopedDateFormatter exchanges the global date formatter for the length of a scope,
 * usually for a PinnedDateFormatter.
 */
#pragma once
// Doubles and fixtures shared by the format tests: windows that record what their value part
// asks of them, a pinned date formatter, and a comma-decimal C locale.

#include "tests/support/CommaDecimalLocale.h"
#include "format/NBComboEditBase.h"
#include "format/NBDateTimeBase.h"
#include "format/NBSpinEditBase.h"
#include "kernel/QNDateTime.h"

#include <memory>
#include <string>
#include <vector>

namespace fmtest {

// Most calls overwrite the last value. Hide clears just the flag, so shownAt and shownIn still
// describe the last Show.
class FakeSpinWindow : public CNBSpinEditImplement {
public:
    void SetText(std::u16string_view text) override { m_text = text; }
    std::u16string GetText() const override { return m_text; }
    void Show(const CQNRect& rect, CQNView* view) override
    {
        shownAt = rect;
        shownIn = view;
        visible = true;
    }
    void Hide() override { visible = false; }
    void SetPosition(const CQNRect& rect) override { position = rect; }
    // Clicks are appended, not overwritten, so their number and order can be checked.
    void ClickAt(int x, int y) override { clicks.push_back({x, y}); }
    void SetSel(int start, int end) override { selection = {start, end}; }
    void SetFont(const CTMFont& f) override { font = f; }

    std::u16string m_text;
    CQNRect shownAt, position;
    CQNView* shownIn = nullptr;
    bool visible = false;
    std::vector<std::pair<int, int>> clicks;
    std::pair<int, int> selection{0, 0};
    CTMFont font;
};

// Remembers the day number alone; the calls about place and font have no effect.
class FakeDateWindow : public CNBDateTimeImplement {
public:
    void SetTime(double dayNumber) override { shown = dayNumber; }
    double GetTime() const override { return shown; }
    void Show(const CQNRect&, CQNView*) override {}
    void Hide() override {}
    void SetPosition(const CQNRect&) override {}
    void SetFont(const CTMFont&) override {}

    double shown = 0.0;
};

// Writes dates as "D.M.YYYY" so that tests never see the machine's locale.
class PinnedDateFormatter : public IQNDateFormatter {
public:
    std::u16string FormatDate(const CQNDateTime& date, int style) const override;
};

class ScopedDateFormatter {
public:
    // SetDateFormatter hands back the formatter it replaces, which is kept here for the
    // destructor. Scopes may nest as long as the inner one ends first.
    explicit ScopedDateFormatter(std::unique_ptr<IQNDateFormatter> formatter)
        : m_previous(SetDateFormatter(std::move(formatter)))
    {
    }
    ~ScopedDateFormatter() { SetDateFormatter(std::move(m_previous)); }

private:
    std::unique_ptr<IQNDateFormatter> m_previous;
};

double DayNumber(int year, int month, int day, int hour = 0, int minute = 0);

} // namespace fmtest
