#include "platform/WQNDateFormatter.h"

#include <QDate>

std::u16string CWQNDateFormatter::FormatDate(const CQNDateTime& date, int style) const
{
    const QDate day(date.year, date.month, date.day);
    if (!day.isValid())
        return {};
    const QString text = m_locale.toString(
        day, style == QNDateStyleLong ? QLocale::LongFormat : QLocale::ShortFormat);
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

void InstallSystemDateFormatter()
{
    SetDateFormatter(std::make_unique<CWQNDateFormatter>());
}
