// PNG bytes from a file through the image service: no crash and no unbounded allocation
// whatever the bytes, and an image that decodes survives encoding and decoding again.
#include "graphics/QNImageService.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const CQNImageServiceLoader& loader = CQNImageServiceLoader::ForProcess();
    if (!loader.GetService())
        return 0;
    TMBMContext bitmap;
    if (!loader.DecodePng(data, size, bitmap))
        return 0;
    if (!bitmap.IsValid() || uint64_t(bitmap.GetWidth()) * uint64_t(bitmap.GetHeight()) > kMaxBitmapPixels)
        std::abort();
    const auto png = loader.EncodePng(bitmap);
    TMBMContext again;
    if (png.empty() || !loader.DecodePng(png.data(), png.size(), again) || again.GetBits() != bitmap.GetBits())
        std::abort();
    return 0;
}
