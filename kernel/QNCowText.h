#pragma once
// CQNCowText: a text field of a snapshot record whose copies share one string.
//
// Why: a record is copied on every recorded change and every undo or redo step, while names
// and notes rarely change. A copy costs a pointer and a count (an empty text none at all);
// writing a new text makes one new string and leaves every other copy as it was. Equal
// pointers compare equal without reading the strings.
//
//     struct CItemFields { CQNCowText name; bool operator==(const CItemFields&) const = default; };
//     p->name = u"Dig";  const std::u16string& n = r->name;  archive.WriteWString(r->name.str());
// Records are copied, written and deleted on the model's thread only, so the count is a plain
// one: a large edit copies a record per task, and a locked increment on each text's count (a
// cache line of its own) held every copy up until it was done. Reading is free of counting.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

class CQNCowText {
public:
    CQNCowText() = default;
    CQNCowText(std::u16string_view text) { *this = text; }
    CQNCowText(const CQNCowText& other) noexcept : m_text(other.m_text)
    {
        if (m_text)
            ++m_text->refs;
    }
    CQNCowText(CQNCowText&& other) noexcept : m_text(std::exchange(other.m_text, nullptr)) {}
    ~CQNCowText() { Release(m_text); }

    CQNCowText& operator=(const CQNCowText& other) noexcept
    {
        if (other.m_text != m_text) {
            if (other.m_text)
                ++other.m_text->refs;
            Release(std::exchange(m_text, other.m_text));
        }
        return *this;
    }
    CQNCowText& operator=(CQNCowText&& other) noexcept
    {
        if (&other != this)
            Release(std::exchange(m_text, std::exchange(other.m_text, nullptr)));
        return *this;
    }
    CQNCowText& operator=(std::u16string_view text)
    {
        // The new string is made before the old one goes: text may lie inside it.
        if (text.empty())
            Release(std::exchange(m_text, nullptr));
        else if (!m_text || m_text->text != text)
            Release(std::exchange(m_text, new Shared{1, std::u16string(text)}));
        return *this;
    }
    CQNCowText& operator=(const char16_t* text) { return *this = std::u16string_view(text); }
    CQNCowText& operator=(std::u16string&& text)
    {
        if (text.empty())
            Release(std::exchange(m_text, nullptr));
        else if (!m_text || m_text->text != text)
            Release(std::exchange(m_text, new Shared{1, std::move(text)}));
        return *this;
    }

    const std::u16string& str() const { return m_text ? m_text->text : Empty(); }
    operator const std::u16string&() const { return str(); }
    bool empty() const { return !m_text; }

    friend bool operator==(const CQNCowText& a, const CQNCowText& b)
    {
        return a.m_text == b.m_text || a.str() == b.str();
    }
    friend bool operator==(const CQNCowText& a, std::u16string_view b) { return a.str() == b; }

private:
    struct Shared {
        std::size_t refs;
        const std::u16string text;
    };
    static void Release(Shared* text) noexcept
    {
        if (text && --text->refs == 0)
            delete text;
    }
    static const std::u16string& Empty()
    {
        static const std::u16string empty;
        return empty;
    }

    Shared* m_text = nullptr; // null for the empty text
};
