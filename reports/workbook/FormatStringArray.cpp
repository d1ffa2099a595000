/*
 * Maps number format texts to indices and back, starting from a table of built-in formats. The
 * constructor fills both maps, and FindOrAdd keeps them in step when it adds a text. m_formats has
 * one entry per index, while m_indexOf has one per distinct text, so it can be the smaller of the
 * two. Matching is by exact text, including case.
 */
#include "reports/workbook/FormatStringArray.h"

namespace qn {

namespace {

struct BuiltIn {
    uint16_t index;
    const char16_t* format;
};

// These four texts each stand under two built-in indices, 5 to 8 and 41 to 44; a search for the
// first one answers 5, not 41.
constexpr const char16_t* kCurrency0 = u"\"$\"#,##0_);(\"$\"#,##0)";
constexpr const char16_t* kCurrency0Red = u"\"$\"#,##0_);[Red](\"$\"#,##0)";
constexpr const char16_t* kCurrency2 = u"\"$\"#,##0.00_);(\"$\"#,##0.00)";
constexpr const char16_t* kCurrency2Red = u"\"$\"#,##0.00_);[Red](\"$\"#,##0.00)";

constexpr BuiltIn kBuiltIns[] = {
    {0, u"General"},
    {1, u"0"},
    {2, u"0.00"},
    {3, u"#,##0"},
    {4, u"#,##0.00"},
    {5, kCurrency0},
    {6, kCurrency0Red},
    {7, kCurrency2},
    {8, kCurrency2Red},
    {9, u"0%"},
    {10, u"0.00%"},
    {11, u"0.00E+00"},
    {12, u"# ?/?"},
    {13, u"# ??"},
    {14, u"M/D/YY"},
    {15, u"D-MMM-YY"},
    {16, u"D-MMM"},
    {17, u"MMM-YY"},
    {18, u"h:mm AM/PM"},
    {19, u"h:mm:ss AM/PM"},
    {20, u"h:mm"},
    {21, u"h:mm:ss"},
    {22, u"M/D/YY h:mm"},
    {37, u"_(#,##0_);(#,##0)"},
    {38, u"_(#,##0_);[Red](#,##0)"},
    {39, u"_(#,##0.00_);(#,##0.00)"},
    {40, u"_(#,##0.00_);[Red](#,##0.00)"},
    {41, kCurrency0},
    {42, kCurrency0Red},
    {43, kCurrency2},
    {44, kCurrency2Red},
    {45, u"mm:ss"},
    {46, u"[h]:mm:ss"},
    {47, u"mm:ss.0"},
    {48, u"##0.0E+0"},
    {49, u"@"},
};

} // namespace

FormatStringArray::FormatStringArray()
{
    for (const BuiltIn& b : kBuiltIns) {
        m_formats.emplace(b.index, b.format);
        m_indexOf.emplace(b.format, b.index); // keeps the first, lowest index
    }
}

int FormatStringArray::FindOrAdd(std::u16string_view format)
{
    if (format.empty() || format.size() > kMaxLength)
        return -1;
    std::u16string key(format);
    if (auto it = m_indexOf.find(key); it != m_indexOf.end())
        return it->second;
    // The map is ordered, so its last key is the largest index, and the constructor guarantees
    // that there is one. With just the built-ins this is 49, so the first added format gets 164,
    // and the next gets 165.
    const int largest = m_formats.rbegin()->first;
    int index = kFirstUserIndex;
    if (largest >= kFirstUserIndex - 1) {
        // Indices are never reused: an index taken twice would change earlier cells.
        if (largest >= kMaxIndex)
            return -1;
        index = largest + 1;
    }
    // The key is copied here and moved on the next line; swapping the two would store an empty
    // text.
    m_formats.emplace(uint16_t(index), key);
    m_indexOf.emplace(std::move(key), uint16_t(index));
    return index;
}

std::u16string FormatStringArray::GetString(int index) const
{
    // Checked before the cast to 16 bits, which would turn 65537 into 1 and return a wrong format.
    if (index < 0 || index > kMaxIndex)
        return {};
    auto it = m_formats.find(uint16_t(index));
    return it == m_formats.end() ? std::u16string() : it->second;
}

} // namespace qn
