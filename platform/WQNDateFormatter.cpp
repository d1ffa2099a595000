/*
 * Formats a date by the held locale: an impossible one such as 30 February gives an empty string,
 * and a style other than long comes out short.
 */
#include "platform/WQNDateFormatter.h"

#include "platform/QNQtText.h"

#include <QDate>

std::u16string CWQNDateFormatter::FormatDate(const CQNDateTime& date, int style) const
{
    const QDate day(date.year, date.month, date.day);
    if (!day.isValid())
        return {};
    const QString text = m_locale.toString(
        day, style == QNDateStyleLong ? QLocale::LongFormat : QLocale::ShortFormat);
    return ToU16(text);
}

void InstallSystemDateFormatter()
{
    SetDateFormatter(std::make_unique<CWQNDateFormatter>());
}
