#pragma once
// Switches the C runtime's number formatting (LC_NUMERIC) to a locale whose decimal point is a
// comma, for its scope: an installed German or French locale, or else one compiled with
// localedef into the test process's temporary folder (once per process). Tests that check that
// file formats ignore the user's locale use it and skip when active() is false.

#include <string>

namespace qn::test {

class CommaDecimalLocale {
public:
    CommaDecimalLocale();
    ~CommaDecimalLocale();
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

    bool active() const { return m_active; }

private:
    bool Use(const char* name);

    std::string m_previous;
    bool m_active = false;
};

} // namespace qn::test
