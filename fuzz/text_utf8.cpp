// UTF-8 -> UTF-16 -> UTF-8 on arbitrary bytes: no out-of-bounds access, and whatever the
// input, the output of one conversion converts back unchanged.
#include "kernel/QNText.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::u16string wide = qn::Utf8ToUtf16(bytes);
    const std::string narrow = qn::Utf16ToUtf8(wide);
    if (!qn::IsValidUtf8(narrow) || qn::Utf8ToUtf16(narrow) != wide)
        std::abort();
    if (qn::IsValidUtf8(bytes) && narrow != bytes)
        std::abort();
    // The same bytes read as UTF-16 units, lone surrogates included.
    std::u16string units(size / 2, u'\0');
    for (size_t i = 0; i + 1 < size; i += 2)
        units[i / 2] = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    const std::string back = qn::Utf16ToUtf8(units);
    if (!qn::IsValidUtf8(back))
        std::abort();
    return 0;
}
