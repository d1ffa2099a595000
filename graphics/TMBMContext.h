#pragma once
// Bitmaps handed around by the framework and drawn by the graphics back end.
//
// TMBMContext owns a 32-bit pixel buffer, rows top first, stride width x 4, each pixel one
// native-endian uint32 0xAARRGGBB. Its format says whether colours are premultiplied by
// alpha (the fast drawing target, the default) or straight. The back end draws into and
// from the buffer in place, without copying. GetBits always answers straight ARGB.
//
// CTMBitmapPtr owns one bitmap loaded from the program's bitmap resources; the loading
// itself needs the windowing layer, which installs it with SetBitmapResourceLoader.

#include <cstdint>
#include <memory>
#include <vector>

enum TMPixelFormatEnum : int {
    TM_PF_ARGB32 = 0,  // straight alpha
    TM_PF_PARGB32 = 1, // premultiplied alpha
};

// Bitmaps larger than this many pixels (256 MB) are refused: sizes from files are bounded.
inline constexpr uint64_t kMaxBitmapPixels = uint64_t(1) << 26;

class TMBMContext {
public:
    TMBMContext() = default;
    TMBMContext(const TMBMContext&) = delete;
    TMBMContext& operator=(const TMBMContext&) = delete;
    TMBMContext(TMBMContext&&) noexcept = default;
    TMBMContext& operator=(TMBMContext&&) noexcept = default;

    bool IsValid() const { return m_width > 0 && m_height > 0; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetStride() const { return m_width * 4; }
    int GetFormat() const { return m_format; }

    // Replaces the bitmap by a transparent one; false (and empty) for sizes out of range.
    bool Create(int width, int height, int format = TM_PF_PARGB32);
    // Replaces the bitmap by one holding the given pixels (rows of `stride` bytes, which
    // may be wider than width x 4); false and empty when the sizes do not fit.
    bool CreateFromPixels(int width, int height, int stride, int format, const uint8_t* pixels, size_t size);
    // Takes over a buffer of width x height pixels.
    bool CreateFromBuffer(int width, int height, int format, std::vector<uint32_t> pixels);
    void Clear();

    // The pixels as straight ARGB, a copy.
    std::vector<uint32_t> GetBits() const;
    uint32_t GetPixel(int x, int y) const; // straight ARGB; 0 outside

    // In place, in the context's own format: for the back end and for filling.
    uint32_t* Data() { return m_pixels.data(); }
    const uint32_t* Data() const { return m_pixels.data(); }

private:
    int m_width = 0;
    int m_height = 0;
    int m_format = TM_PF_PARGB32;
    std::vector<uint32_t> m_pixels;
};

// Straight and premultiplied ARGB of one pixel.
uint32_t TMPremultiply(uint32_t argb);
uint32_t TMUnpremultiply(uint32_t pargb);

class CTMBitmapPtr {
public:
    CTMBitmapPtr() = default;

    // Replaces the held bitmap by the resource with that id; an unknown id (or no loader
    // installed) leaves an empty bitmap of size 0 x 0 and answers false.
    bool LoadFromResource(unsigned id);
    int GetWidth() const { return m_bitmap ? m_bitmap->GetWidth() : 0; }
    int GetHeight() const { return m_bitmap ? m_bitmap->GetHeight() : 0; }
    const TMBMContext* Get() const { return m_bitmap.get(); }

private:
    std::unique_ptr<TMBMContext> m_bitmap;
};

// Fills the context from the resource with the id; false when there is none.
using TMBitmapResourceLoader = bool (*)(unsigned id, TMBMContext& into);
void SetBitmapResourceLoader(TMBitmapResourceLoader loader);
