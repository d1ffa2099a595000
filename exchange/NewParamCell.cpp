/*
 * Keeps an element's attributes as an ordered list of pairs, and fills a cell from parser input,
 * from another cell or one attribute at a time. Values are stored through CAttributes::Set or
 * Append, and both pass the stored copy through Normalise, so the rule for "F" holds whichever way
 * a value came in. The cell's kinds decide whether text and attributes are taken; CDATA is outside
 * that choice.
 */
#include "exchange/NewParamCell.h"

#include "kernel/QNText.h"

#include <algorithm>

const std::u16string* CAttributes::Find(std::u16string_view name) const
{
    for (const Pair& p : m_pairs)
        if (p.name == name)
            return &p.value;
    return nullptr;
}

namespace {

// The value of "F" (a formula list) keeps no ",": each one becomes ";".
std::u16string& Normalise(std::u16string_view name, std::u16string& value)
{
    // The name must match exactly; "a,b" becomes "a;b" in place, so the length does not change.
    if (name == u"F")
        std::replace(value.begin(), value.end(), u',', u';');
    return value;
}

} // namespace

std::u16string& CAttributes::Append(std::u16string_view name, std::u16string_view value)
{
    m_pairs.push_back(Pair{std::u16string(name), std::u16string(value)});
    // The reference points into the vector: the next Append may move the pairs and leave it
    // dangling.
    return Normalise(name, m_pairs.back().value);
}

std::u16string& CAttributes::Set(std::u16string_view name, std::u16string_view value)
{
    for (Pair& p : m_pairs) {
        if (p.name == name) {
            p.value = value;
            return Normalise(name, p.value);
        }
    }
    return Append(name, value);
}

CNewParamCell::CNewParamCell(const char16_t* text, const CAttributes* attributes, int kinds) : m_kinds(kinds)
{
    if ((kinds & kText) && text)
        m_text = text;
    if ((kinds & kAttributes) && attributes)
        for (const auto& p : attributes->GetPairs())
            SetAttribute(p.name, p.value);
}

CNewParamCell::CNewParamCell(const char** attributes) : m_kinds(kAll)
{
    if (!attributes)
        return;
    // The parser refuses a repeated attribute, so the names are unique: append without a
    // search (a start tag may carry many attributes).
    for (const char** p = attributes; p[0]; p += 2)
        m_attributes.Append(qn::Utf8ToUtf16(p[0]), p[1] ? qn::Utf8ToUtf16(p[1]) : std::u16string());
}

void CNewParamCell::Merge(const CNewParamCell& other)
{
    // Other's text replaces this one even when it is empty, while attributes that other lacks stay
    // as they are.
    if (m_kinds & kText)
        m_text = other.m_text;
    if (m_kinds & kAttributes)
        for (const auto& p : other.m_attributes.GetPairs())
            SetAttribute(p.name, p.value);
}

bool CNewParamCell::SetAttribute(std::u16string_view name, std::u16string_view value)
{
    if (!(m_kinds & kAttributes))
        return false;
    m_attributes.Set(name, value);
    return true;
}

void CNewParamCell::Clear()
{
    m_attributes.Clear();
    m_text.clear();
    m_cdata.Clear();
}
