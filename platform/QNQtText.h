#pragma once
// The one conversion between the program's UTF-16 strings and Qt's. Both hold UTF-16 code
// units, so each direction is a plain copy, never a re-encoding: unpaired surrogates and
// embedded NULs cross unchanged.

#include <QString>
#include <QStringView>

#include <string>
#include <string_view>

inline QString FromU16(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::u16string ToU16(QStringView text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}
