/*
 * Turns a time of day into edit text and back; a text that does not read makes GetTime answer 0
 * but leaves the last good time in m_value.
 */
#include "dialogs/common/GTTimeEdit.h"

#include "appdata/GTWorkingTimeText.h"

namespace {

// The platform's edit reads at most this many characters.
constexpr int kMaxRead = 256;

} // namespace

void CGTTimeEdit::SetTime(double x)
{
    setText(QString::fromStdU16String(GTFormatTimeOfDay(x)));
}

bool CGTTimeEdit::ParseTime()
{
    const std::optional<double> time = GTParseTimeOfDay(text().left(kMaxRead).toStdU16String());
    if (!time)
        return false;
    m_value = *time;
    return true;
}

double CGTTimeEdit::GetTime()
{
    return ParseTime() ? m_value : 0.0;
}

void CGTTimeEdit::Clear()
{
    clear();
    m_value = 0.0;
}
