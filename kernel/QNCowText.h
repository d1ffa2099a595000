#pragma once
// CQNCowText: a text field of a snapshot record whose copies share one string.
//
// Why: a record is copied on every recorded change and every undo or redo step, while names
// and notes rarely change. A copy costs a pointer (an empty text none at all); writing a new
// text makes one new string and leaves every other copy as it was. Equal pointers compare
// equal without reading the strings.
//
//     struct CItemFields { CQNCowText name; bool operator==(const CItemFields&) const = default; };
//     p->name = u"Dig";  const std::u16string& n = r->name;  archive.WriteWString(r->name.str());
// Not thread-safe to write (the model is single-threaded); copies may be read anywhere.

#include <memory>
#include <string>
#include <string_view>
#include <utility>

class CQNCowText {
public:
    CQNCowText() = default;
    CQNCowText(std::u16string_view text) { *this = text; }

    CQNCowText& operator=(std::u16string_view text)
    {
        if (text.empty())
            m_text.reset();
        else if (!m_text || *m_text != text)
            m_text = std::make_shared<const std::u16string>(text);
        return *this;
    }
    CQNCowText& operator=(const char16_t* text) { return *this = std::u16string_view(text); }
    CQNCowText& operator=(std::u16string&& text)
    {
        if (text.empty())
            m_text.reset();
        else if (!m_text || *m_text != text)
            m_text = std::make_shared<const std::u16string>(std::move(text));
        return *this;
    }

    const std::u16string& str() const { return m_text ? *m_text : Empty(); }
    operator const std::u16string&() const { return str(); }
    bool empty() const { return !m_text; }

    friend bool operator==(const CQNCowText& a, const CQNCowText& b)
    {
        return a.m_text == b.m_text || a.str() == b.str();
    }
    friend bool operator==(const CQNCowText& a, std::u16string_view b) { return a.str() == b; }

private:
    static const std::u16string& Empty()
    {
        static const std::u16string empty;
        return empty;
    }

    std::shared_ptr<const std::u16string> m_text; // null for the empty text
};
