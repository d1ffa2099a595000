#pragma once
// The user's date formats: the system locale's short and long date (QLocale::system()), installed
// as the kernel's date formatter at start-up.

#include "kernel/QNDateTime.h"

#include <QLocale>

class CWQNDateFormatter : public IQNDateFormatter {
public:
    explicit CWQNDateFormatter(QLocale locale = QLocale::system()) : m_locale(std::move(locale)) {}
    std::u16string FormatDate(const CQNDateTime& date, int style) const override;

private:
    QLocale m_locale;
};

void InstallSystemDateFormatter();
