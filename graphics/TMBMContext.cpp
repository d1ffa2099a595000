/*
 * Holds 32-bit pixels in one vector and converts between straight and premultiplied colours. The
 * creating methods first empty the bitmap, then check the sizes, so a refused call leaves it 0 x
 * 0. Pixels stay in the bitmap's own format, and GetBits and GetPixel convert on the way out.
 * Resource loading goes through one process-wide function pointer, null until it is installed.
 */
#include "graphics/TMBMContext.h"

#include <cstring>

namespace {

TMBitmapResourceLoader g_resourceLoader = nullptr;

bool SizeAcceptable(int width, int height)
{
    // Signs are tested before the casts, which would turn a negative size into a huge one. The
    // product needs 64 bits: 65536 x 65536 does not fit in 32.
    return width > 0 && height > 0 && uint64_t(width) * uint64_t(height) <= kMaxBitmapPixels;
}

} // namespace

uint32_t TMPremultiply(uint32_t argb)
{
    const uint32_t a = argb >> 24;
    if (a == 255)
        return argb;
    if (a == 0)
        return 0;
    // Adding 127 rounds to the nearest value: colour 200 at alpha 128 gives (25600 + 127) / 255 =
    // 100.
    auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
    return a << 24 | mul((argb >> 16) & 0xFF) << 16 | mul((argb >> 8) & 0xFF) << 8 | mul(argb & 0xFF);
}

uint32_t TMUnpremultiply(uint32_t pargb)
{
    const uint32_t a = pargb >> 24;
    // Alpha 0 has to leave here, since the division below is by alpha.
    if (a == 255 || a == 0)
        return a == 0 ? 0 : pargb;
    auto div = [a](uint32_t c) {
        // Going back is not exact: 100 at alpha 128 gives (25500 + 64) / 128 = 199, where 200 went
        // in. A colour above its alpha, such as 200 at alpha 100, would give 510 and is held at
        // 255.
        const uint32_t v = (c * 255 + a / 2) / a;
        return v > 255 ? 255u : v;
    };
    return a << 24 | div((pargb >> 16) & 0xFF) << 16 | div((pargb >> 8) & 0xFF) << 8 | div(pargb & 0xFF);
}

bool TMBMContext::Create(int width, int height, int format)
{
    Clear();
    if (!SizeAcceptable(width, height))
        return false;
    m_pixels.assign(size_t(width) * size_t(height), 0u);
    m_width = width;
    m_height = height;
    // Any format other than straight ARGB is taken as premultiplied.
    m_format = format == TM_PF_ARGB32 ? TM_PF_ARGB32 : TM_PF_PARGB32;
    return true;
}

bool TMBMContext::CreateFromPixels(int width, int height, int stride, int format, const uint8_t* pixels,
                                   size_t size)
{
    Clear();
    if (!SizeAcceptable(width, height) || !pixels || stride < width * 4)
        return false;
    // The last row needs no padding: width 2, height 3 and stride 12 need 12 * 2 + 8 = 32 bytes,
    // not 36.
    if (uint64_t(stride) * uint64_t(height - 1) + uint64_t(width) * 4 > size)
        return false;
    if (!Create(width, height, format))
        return false;
    for (int y = 0; y < height; ++y)
        std::memcpy(m_pixels.data() + size_t(y) * size_t(width), pixels + size_t(y) * size_t(stride),
                    size_t(width) * 4);
    return true;
}

bool TMBMContext::CreateFromBuffer(int width, int height, int format, std::vector<uint32_t> pixels)
{
    Clear();
    if (!SizeAcceptable(width, height) || pixels.size() != size_t(width) * size_t(height))
        return false;
    m_pixels = std::move(pixels);
    m_width = width;
    m_height = height;
    m_format = format == TM_PF_ARGB32 ? TM_PF_ARGB32 : TM_PF_PARGB32;
    return true;
}

void TMBMContext::Clear()
{
    m_pixels.clear();
    // Clearing a vector keeps its memory; this asks for it to be given back. The format is left as
    // it was.
    m_pixels.shrink_to_fit();
    m_width = 0;
    m_height = 0;
}

std::vector<uint32_t> TMBMContext::GetBits() const
{
    std::vector<uint32_t> bits = m_pixels;
    if (m_format == TM_PF_PARGB32)
        for (uint32_t& p : bits)
            p = TMUnpremultiply(p);
    return bits;
}

uint32_t TMBMContext::GetPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    const uint32_t p = m_pixels[size_t(y) * size_t(m_width) + size_t(x)];
    return m_format == TM_PF_PARGB32 ? TMUnpremultiply(p) : p;
}

bool CTMBitmapPtr::LoadFromResource(unsigned id)
{
    auto bitmap = std::make_unique<TMBMContext>();
    const bool ok = g_resourceLoader && g_resourceLoader(id, *bitmap) && bitmap->IsValid();
    if (!ok)
        bitmap->Clear();
    // The new bitmap replaces the old one even on failure, so Get then answers an empty bitmap
    // rather than null.
    m_bitmap = std::move(bitmap);
    return ok;
}

void SetBitmapResourceLoader(TMBitmapResourceLoader loader) { g_resourceLoader = loader; }
