/*
 * Checks bitmap creation and pixel access, loading by resource id, the optional image codec and
 * font size conversion. The bitmap cases share one rule: a failed create, load or decode leaves an
 * empty bitmap, not the previous picture. The resource loader is global state, so its test sets it
 * and clears it again at the end.
 */
#include "graphics/QNImageService.h"
#include "graphics/TMBMContext.h"
#include "graphics/TMFont.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// 16384 * 4097 is 67,125,248, one row more than 2^26 pixels. The last case would overflow an int
// if multiplied directly, so the size check cannot rely on an int product.
TEST(BitmapContext, SizesOutOfRangeAreRefused)
{
    struct Case {
        const char* name;
        int w, h;
        bool ok;
    } cases[] = {
        {"ordinary", 3, 2, true},
        {"zero width", 0, 5, false},
        {"negative height", 5, -1, false},
        {"beyond the pixel bound", 1 << 14, (1 << 12) + 1, false},
        {"overflowing int", std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMBMContext bitmap;
        EXPECT_EQ(bitmap.Create(c.w, c.h), c.ok);
        EXPECT_EQ(bitmap.IsValid(), c.ok);
        EXPECT_EQ(bitmap.GetWidth(), c.ok ? c.w : 0);
    }
}

TEST(BitmapContext, GetBitsAnswersStraightArgb)
{
    TMBMContext bitmap;
    ASSERT_TRUE(bitmap.Create(2, 1, TM_PF_PARGB32));
    // Premultiplying is lossy: green 0x80 becomes 128 * 128 / 255, about 64, and 64 * 255 / 128 =
    // 127.5 has to round up to give 0x80 again.
    bitmap.Data()[0] = TMPremultiply(0x80FF8000u);
    bitmap.Data()[1] = 0xFF123456u;
    const auto bits = bitmap.GetBits();
    EXPECT_EQ(bits[0], 0x80FF8000u);
    EXPECT_EQ(bits[1], 0xFF123456u);
    EXPECT_EQ(bitmap.GetPixel(0, 0), 0x80FF8000u);
    EXPECT_EQ(bitmap.GetPixel(2, 0), 0u) << "outside";
}

TEST(BitmapContext, PixelsWithPaddedStrideAreCopiedRowByRow)
{
    const uint32_t rows[] = {1, 2, 0xDEAD, 3, 4, 0xBEEF}; // stride of three pixels
    TMBMContext bitmap;
    ASSERT_TRUE(bitmap.CreateFromPixels(2, 2, 12, TM_PF_ARGB32, reinterpret_cast<const uint8_t*>(rows),
                                        sizeof rows));
    EXPECT_EQ(bitmap.GetBits(), (std::vector<uint32_t>{1, 2, 3, 4}));
    // The last row may end right after its pixels, but not before.
    EXPECT_TRUE(bitmap.CreateFromPixels(2, 2, 12, TM_PF_ARGB32, reinterpret_cast<const uint8_t*>(rows), 20));
    // The least size is one full stride plus the pixels of the last row, 12 + 2 * 4 = 20 bytes.
    // The refused call also clears the bitmap filled just before.
    EXPECT_FALSE(bitmap.CreateFromPixels(2, 2, 12, TM_PF_ARGB32, reinterpret_cast<const uint8_t*>(rows), 19));
    EXPECT_FALSE(bitmap.IsValid());
    EXPECT_FALSE(bitmap.CreateFromPixels(2, 2, 4, TM_PF_ARGB32, reinterpret_cast<const uint8_t*>(rows), 24))
        << "stride below the width";
}

TEST(BitmapPointer, UnknownResourceLeavesAnEmptyBitmap)
{
    SetBitmapResourceLoader(nullptr);
    CTMBitmapPtr ptr;
    EXPECT_FALSE(ptr.LoadFromResource(4711));
    EXPECT_EQ(ptr.GetWidth(), 0);
    EXPECT_EQ(ptr.GetHeight(), 0);
    SetBitmapResourceLoader([](unsigned id, TMBMContext& into) { return id == 7 && into.Create(4, 3); });
    EXPECT_TRUE(ptr.LoadFromResource(7));
    EXPECT_EQ(ptr.GetWidth(), 4);
    EXPECT_FALSE(ptr.LoadFromResource(8));
    EXPECT_EQ(ptr.GetWidth(), 0) << "a failed load replaces the held bitmap";
    SetBitmapResourceLoader(nullptr);
}

// Without the library each call fails quietly, and decoding still empties the bitmap it was given.
TEST(ImageServiceLoader, MissingLibraryMeansNoService)
{
    const CQNImageServiceLoader loader("/nonexistent/librastercodec.so");
    EXPECT_EQ(loader.GetService(), nullptr);
    TMBMContext bitmap;
    ASSERT_TRUE(bitmap.Create(2, 2));
    EXPECT_TRUE(loader.EncodePng(bitmap).empty());
    const uint8_t png[] = {0x89, 'P', 'N', 'G'};
    EXPECT_FALSE(loader.DecodePng(png, sizeof png, bitmap));
    EXPECT_FALSE(bitmap.IsValid());
}

TEST(ImageServiceLoader, RawImageSizeIsBounded)
{
    // A header of 12 bytes plus 3 * 2 pixels of 4 bytes. Zero signals refusal.
    EXPECT_EQ(RawImageSize(3, 2), 12u + 24u);
    EXPECT_EQ(RawImageSize(0, 2), 0u);
    // The product of two negative sizes is positive, so each side needs its own check.
    EXPECT_EQ(RawImageSize(-3, -2), 0u);
    EXPECT_EQ(RawImageSize(int64_t(1) << 20, int64_t(1) << 20), 0u);
}

// Pixel and world sizes depend on the resolution: 12 * 72 / 96 = 9, but 12 * 72 / 600 = 1.44. A
// negative size gives 0.
TEST(FontDescription, SizeInPointsByUnit)
{
    struct Case {
        int unit;
        double size, dpi, points;
    } cases[] = {
        {TM_UNIT_POINT, 9, 96, 9},      {TM_UNIT_INCH, 0.5, 96, 36},
        {TM_UNIT_DOCUMENT, 300, 96, 72}, {TM_UNIT_MILLIMETER, 25.4, 96, 72},
        {TM_UNIT_PIXEL, 12, 96, 9},      {TM_UNIT_WORLD, 12, 96, 9},
        {TM_UNIT_PIXEL, 12, 600, 1.44},  {TM_UNIT_POINT, -1, 96, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        EXPECT_DOUBLE_EQ(CTMFont(u"Arial", c.size, 0, c.unit).GetSizeInPoints(c.dpi), c.points);
    }
}

} // namespace
