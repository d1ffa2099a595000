#pragma once
// Number formats by 16-bit index: the built-in ones (0-49) and those added from 164 on.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qn {

class FormatStringArray {
public:
    static constexpr int kFirstUserIndex = 164;
    static constexpr int kMaxIndex = 0x7FFF;
    // A FORMAT record holds at most 255 characters.
    static constexpr size_t kMaxLength = 255;

    FormatStringArray();

    // Index of a format with exactly this text (the lowest when several match); otherwise
    // the text is added under the next free index. -1 when the text is empty, too long, or
    // no index is left.
    int FindOrAdd(std::u16string_view format);
    // The text of an index, empty when the index has none.
    std::u16string GetString(int index) const;

    const std::map<uint16_t, std::u16string>& Formats() const { return m_formats; }

private:
    std::map<uint16_t, std::u16string> m_formats;
    std::unordered_map<std::u16string, uint16_t> m_indexOf;
};

} // namespace qn
