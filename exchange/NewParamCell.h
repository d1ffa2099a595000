#pragma once
// The value cell of an XML element: what the latest occurrence of the element carried (its
// text, its attributes and its CDATA), read by the import handlers when the element ends.

#include <string>
#include <string_view>
#include <vector>

// Attribute names and values, in the order they were set.
class CAttributes {
public:
    size_t GetCount() const { return m_pairs.size(); }
    bool IsEmpty() const { return m_pairs.empty(); }
    // The value of name; null when there is none.
    const std::u16string* Find(std::u16string_view name) const;
    // Replaces the value of an existing name, else appends the pair. The value of "F" keeps
    // no ",": each one becomes ";".
    std::u16string& Set(std::u16string_view name, std::u16string_view value);
    // As Set, for a name the caller knows to be new (no search).
    std::u16string& Append(std::u16string_view name, std::u16string_view value);
    void Clear() { m_pairs.clear(); }

    struct Pair {
        std::u16string name;
        std::u16string value;
    };
    const std::vector<Pair>& GetPairs() const { return m_pairs; }

private:
    std::vector<Pair> m_pairs;
};

// The CDATA of one element occurrence. A section may arrive in several pieces (the parser
// splits long sections, and a "]]>" in the text is written as two sections): they are joined.
class CXMLCdataBlock {
public:
    bool IsSet() const { return m_set; }
    const std::u16string& GetText() const { return m_text; }
    void Append(std::u16string_view text)
    {
        m_text += text;
        m_set = true;
    }
    void Clear()
    {
        m_text.clear();
        m_set = false;
    }

private:
    std::u16string m_text;
    bool m_set = false;
};

class CNewParamCell {
public:
    // Accepted kinds (bits).
    enum : int { kAttributes = 1, kText = 2, kAll = 3 };

    explicit CNewParamCell(int kinds = kAll) : m_kinds(kinds) {}
    // text null or empty: no text. Only what the kinds accept is kept.
    CNewParamCell(const char16_t* text, const CAttributes* attributes, int kinds);
    // From the parser's attribute list: UTF-8 name, value, ..., ended by a null name (the list
    // may be null). Accepts text and attributes.
    explicit CNewParamCell(const char** attributes);

    int GetKinds() const { return m_kinds; }

    // Takes other's text when text is accepted and sets each of its attributes when
    // attributes are.
    void Merge(const CNewParamCell& other);
    // Nothing (false) unless attributes are accepted; else CAttributes::Set.
    bool SetAttribute(std::u16string_view name, std::u16string_view value);
    // An attribute pair or a non-empty text (CDATA does not count).
    bool HasContent() const { return !m_attributes.IsEmpty() || !m_text.empty(); }
    // Attributes, text and CDATA emptied.
    void Clear();

    const std::u16string& GetText() const { return m_text; }
    void AppendText(std::u16string_view text) { m_text += text; }
    const CAttributes& GetAttributes() const { return m_attributes; }
    const std::u16string* GetAttribute(std::u16string_view name) const { return m_attributes.Find(name); }
    CXMLCdataBlock& GetCdata() { return m_cdata; }
    const CXMLCdataBlock& GetCdata() const { return m_cdata; }

private:
    int m_kinds = kAll;
    std::u16string m_text;
    CAttributes m_attributes;
    CXMLCdataBlock m_cdata;
};
