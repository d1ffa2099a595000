#pragma once
// Value holders of the MS Project XML import: a value parsed from an element's text, whether
// it was set, and the default that stands in for it.
//
// Parse throws CPropParseError when the text does not yield the value's fields; the import
// catches that per value and leaves the holder unset. Numbers are read without the locale.
//   CPropInt      leading blanks, a sign and digits (what follows is ignored); no digits: 0
//   CPropDouble   as CPropInt with a decimal number; no number: 0; infinite or NaN: throws
//   CPropString   the text as it is
//   CPropDate     "YYYY-MM-DDTHH:MM:SS" (any one-character separators) as a day number
//   CPropTime     "H:M:S" as a fraction of a day
//   CPropDuration "PT<h>H<m>M<s>S" as days of 24 hours; a text without "PT" is 0

#include <stdexcept>
#include <string>
#include <string_view>

struct CPropParseError : std::runtime_error {
    CPropParseError() : std::runtime_error("value does not parse") {}
};

template <typename T>
class CPropT {
public:
    explicit CPropT(T defaultValue = T()) : m_default(std::move(defaultValue)) {}
    virtual ~CPropT() = default;

    virtual T Parse(std::u16string_view text) const = 0;

    // Parses text into the value; false (and unset) when it does not parse.
    bool Read(std::u16string_view text)
    {
        m_set = false;
        try {
            m_value = Parse(text);
            m_set = true;
        } catch (const CPropParseError&) {
        }
        return m_set;
    }
    void Unset() { m_set = false; }
    void Set(T value)
    {
        m_value = std::move(value);
        m_set = true;
    }
    bool IsSet() const { return m_set; }
    const T& Get() const { return m_set ? m_value : m_default; }
    void SetDefault(T value) { m_default = std::move(value); }

private:
    bool m_set = false;
    T m_value{};
    T m_default;
};

class CPropInt : public CPropT<int> {
public:
    using CPropT<int>::CPropT;
    int Parse(std::u16string_view text) const override;
};

class CPropDouble : public CPropT<double> {
public:
    using CPropT<double>::CPropT;
    double Parse(std::u16string_view text) const override;
};

class CPropString : public CPropT<std::u16string> {
public:
    using CPropT<std::u16string>::CPropT;
    std::u16string Parse(std::u16string_view text) const override { return std::u16string(text); }
};

class CPropDate : public CPropT<double> {
public:
    using CPropT<double>::CPropT;
    double Parse(std::u16string_view text) const override;
};

class CPropTime : public CPropT<double> {
public:
    using CPropT<double>::CPropT;
    double Parse(std::u16string_view text) const override;
};

class CPropDuration : public CPropT<double> {
public:
    using CPropT<double>::CPropT;
    double Parse(std::u16string_view text) const override;
};
