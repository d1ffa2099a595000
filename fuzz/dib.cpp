// Clipboard and drop images from other programs: any bytes decode without reading out of
// bounds, and what decodes writes out in the program's own layout and reads back the same.
#include "platform/QNDib.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TMBMContext image;
    if (!DecodeDib(data, size, image)) {
        if (image.IsValid())
            std::abort();
        return 0;
    }
    const std::vector<uint8_t> own = EncodeDib(image);
    TMBMContext back;
    if (!DecodeDib(own.data(), own.size(), back) || back.GetWidth() != image.GetWidth() ||
        back.GetHeight() != image.GetHeight())
        std::abort();
    // Pixels come back as they were, except that an image without any alpha reads back
    // opaque (32-bit images whose alpha bytes are all 0 are taken as opaque).
    const std::vector<uint32_t> a = image.GetBits(), b = back.GetBits();
    bool anyAlpha = false;
    for (uint32_t p : a)
        anyAlpha = anyAlpha || (p >> 24) != 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (b[i] != (anyAlpha ? a[i] : (a[i] | 0xFF000000u)))
            std::abort();
    return 0;
}
