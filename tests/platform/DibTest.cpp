/*
 * Exercises the conversion between bitmaps and device-independent bitmap (DIB) bytes in both
 * directions. Encoding is compared byte for byte with one known image, then fed back into the
 * decoder. A small builder assembles foreign layouts from header, table and rows, so the decoder
 * also meets bit depths, masks and row orders that the encoder tests do not produce. Damaged input
 * has to fail and leave the target bitmap invalid.
 */
#include "platform/QNDib.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Appends the low `bytes` bytes of v, least significant first. Put(out, 0x0102, 2) appends 02 01.
void Put(std::vector<uint8_t>& out, uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// A DIB as another program would write it: header, then `table` (masks or colours), then rows.
std::vector<uint8_t> MakeDib(uint32_t headerSize, int32_t width, int32_t height, uint16_t bits,
                             uint32_t compression, uint32_t usedColours, const std::vector<uint8_t>& table,
                             const std::vector<uint8_t>& rows, std::vector<uint32_t> headerMasks = {})
{
    std::vector<uint8_t> dib;
    Put(dib, headerSize, 4);
    // The 12-byte core header stores width and height in 16 bits and ends after the bit count, so
    // compression, used colours and header masks are ignored for it.
    if (headerSize == 12) {
        Put(dib, uint32_t(width), 2);
        Put(dib, uint32_t(height), 2);
        Put(dib, 1, 2);
        Put(dib, bits, 2);
    } else {
        Put(dib, uint32_t(width), 4);
        Put(dib, uint32_t(height), 4);
        Put(dib, 1, 2);
        Put(dib, bits, 2);
        Put(dib, compression, 4);
        Put(dib, uint32_t(rows.size()), 4);
        Put(dib, 0, 8);
        Put(dib, usedColours, 4);
        Put(dib, 0, 4);
        for (uint32_t m : headerMasks)
            Put(dib, m, 4);
        // Pads longer headers with zeros up to the declared size. Masks passed in headerMasks
        // begin at offset 40 and have to fit in that size, or they would be cut off here.
        dib.resize(headerSize, 0);
    }
    dib.insert(dib.end(), table.begin(), table.end());
    dib.insert(dib.end(), rows.begin(), rows.end());
    return dib;
}

TEST(Dib, TwoByOneImageIs48BytesFromTheTop)
{
    TMBMContext bitmap;
    const std::vector<uint32_t> pixels = {0xFF112233u, 0x80FF0000u};
    ASSERT_TRUE(bitmap.CreateFromBuffer(2, 1, TM_PF_ARGB32, pixels));
    const std::vector<uint8_t> dib = EncodeDib(bitmap);
    const std::vector<uint8_t> expected = {
        40, 0, 0, 0,  2, 0, 0, 0,  0xFF, 0xFF, 0xFF, 0xFF, // header size, width, height -1
        1, 0,  32, 0,  0, 0, 0, 0,  8, 0, 0, 0,            // planes, bits, no compression, image size
        0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0, // resolutions and colour counts
        0x33, 0x22, 0x11, 0xFF,  0x00, 0x00, 0xFF, 0x80,   // blue, green, red, alpha
    };
    EXPECT_EQ(dib, expected);
}

TEST(Dib, OwnLayoutRoundTripsAsStraightArgb)
{
    TMBMContext premultiplied;
    ASSERT_TRUE(premultiplied.Create(3, 2, TM_PF_PARGB32));
    // The values cover opaque, half transparent and fully transparent pixels. The result is
    // compared with what the premultiplied source itself reports, not with this array, because
    // 8-bit premultiplication can round.
    const uint32_t straight[] = {0xFF000000u, 0x80FF8040u, 0x00000000u, 0xFFFFFFFFu, 0x40102030u, 0xC0C0C0C0u};
    for (int i = 0; i < 6; ++i)
        premultiplied.Data()[i] = TMPremultiply(straight[i]);

    const std::vector<uint8_t> dib = EncodeDib(premultiplied);
    ASSERT_EQ(dib.size(), 40u + 3 * 2 * 4);
    TMBMContext back;
    ASSERT_TRUE(DecodeDib(dib.data(), dib.size(), back));
    EXPECT_EQ(back.GetWidth(), 3);
    EXPECT_EQ(back.GetHeight(), 2);
    EXPECT_EQ(back.GetBits(), premultiplied.GetBits());
    EXPECT_TRUE(EncodeDib(TMBMContext()).empty());
}

TEST(Dib, ReadsWhatOtherProgramsWrite)
{
    // Table entries are blue, green, red and an unused byte, so index 0 is red and index 1 is
    // blue.
    const std::vector<uint8_t> twoColours = {0x00, 0x00, 0xFF, 0, 0xFF, 0x00, 0x00, 0}; // red, blue
    // Rows are padded to four bytes and a positive height stores the bottom row first. Packed
    // indices start at the high bits: 0xA0 is 1010 in binary, giving blue, red, blue. With zero
    // used colours, a one-bit image has its full table of two. If the fourth byte is zero in all
    // 32-bit pixels, the image counts as opaque; one non-zero byte, as in the 0x80 case, makes the
    // bytes count as alpha, so the neighbouring zero stays transparent.
    const struct {
        const char* name;
        std::vector<uint8_t> dib;
        int width, height;
        std::vector<uint32_t> pixels; // from the top
    } cases[] = {
        {"TwentyFourBitsFromTheBottomPadded",
         MakeDib(40, 1, 2, 24, 0, 0, {}, {0x00, 0x00, 0xFF, 0, /*bottom: red*/ 0xFF, 0x00, 0x00, 0 /*top: blue*/}),
         1, 2, {0xFF0000FFu, 0xFFFF0000u}},
        {"EightBitsThroughTheTable", MakeDib(40, 3, 1, 8, 0, 2, twoColours, {1, 0, 1, 0}), 3, 1,
         {0xFF0000FFu, 0xFFFF0000u, 0xFF0000FFu}},
        {"FourBits", MakeDib(40, 3, 1, 4, 0, 2, twoColours, {0x10, 0x10, 0, 0}), 3, 1,
         {0xFF0000FFu, 0xFFFF0000u, 0xFF0000FFu}},
        {"OneBitWithTheFullTable", MakeDib(40, 3, 1, 1, 0, 0, twoColours, {0xA0, 0, 0, 0}), 3, 1,
         {0xFF0000FFu, 0xFFFF0000u, 0xFF0000FFu}},
        {"CoreHeaderTableOfThreeBytes", MakeDib(12, 2, 1, 1, 0, 0, {0, 0, 0xFF, 0xFF, 0, 0}, {0x40, 0, 0, 0}), 2, 1,
         {0xFFFF0000u, 0xFF0000FFu}},
        {"SixteenBits555", MakeDib(40, 2, -1, 16, 0, 0, {}, {0x00, 0x7C, 0x1F, 0x00}), 2, 1,
         {0xFFFF0000u, 0xFF0000FFu}},
        {"SixteenBits565Masks",
         MakeDib(40, 1, 1, 16, 3, 0, {0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0}, {0xE0, 0x07, 0, 0}), 1, 1,
         {0xFF00FF00u}},
        {"ThirtyTwoBitsAlphaUnset", MakeDib(40, 1, 1, 32, 0, 0, {}, {0x10, 0x20, 0x30, 0x00}), 1, 1,
         {0xFF302010u}},
        {"ThirtyTwoBitsAlphaKept", MakeDib(40, 2, 1, 32, 0, 0, {}, {1, 2, 3, 0x80, 0, 0, 0, 0}), 2, 1,
         {0x80030201u, 0x00000000u}},
        // A 52-byte header holds three masks only, whatever the compression says.
        {"VersionTwoHeaderWithAlphaCompression",
         MakeDib(52, 1, -1, 32, 6, 0, {}, {0x40, 0x30, 0x20, 0x10}, {0x00FF0000u, 0x0000FF00u, 0x000000FFu}), 1, 1,
         {0xFF203040u}},
        {"VersionFiveHeaderWithAlphaMask",
         MakeDib(124, 1, -1, 32, 3, 0, {}, {0x40, 0x30, 0x20, 0x10},
                 {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u}),
         1, 1, {0x10203040u}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMBMContext bitmap;
        ASSERT_TRUE(DecodeDib(c.dib.data(), c.dib.size(), bitmap));
        EXPECT_EQ(bitmap.GetWidth(), c.width);
        EXPECT_EQ(bitmap.GetHeight(), c.height);
        EXPECT_EQ(bitmap.GetBits(), c.pixels);
    }
}

TEST(Dib, RefusesDamagedData)
{
    const std::vector<uint8_t> row = {1, 2, 3, 4};
    std::vector<uint8_t> good = MakeDib(40, 1, 1, 32, 0, 0, {}, row);
    // Copies the good 44-byte image and overwrites one little-endian header field: offset 0 is the
    // header size, 4 the width and 8 the height. Each patched case therefore differs from valid
    // data in a single field.
    auto patched = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> dib = good;
        for (int i = 0; i < 4; ++i)
            dib[at + i] = uint8_t(value >> (8 * i));
        return dib;
    };
    // Sizes decide several cases. A height of 2 needs 8 bytes of rows where 4 exist, and an 8-bit
    // image with zero used colours needs 256 entries, or 1024 bytes. The masks on eight bits come
    // with their full 1036 bytes, so a shortage of data cannot be what refuses them.
    const struct {
        const char* name;
        std::vector<uint8_t> dib;
    } cases[] = {
        {"Empty", {}},
        {"ShortHeader", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
        {"UnknownHeaderSize", patched(0, 41)},
        {"ZeroWidth", patched(4, 0)},
        {"HugeSize", patched(4, 0x7FFFFFFF)},
        {"RowsBeyondTheData", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"TallerThanTheData", patched(8, 2)},
        {"RunLengthCompression", MakeDib(40, 1, 1, 8, 1, 0, std::vector<uint8_t>(1024), row)},
        {"OddBitCount", MakeDib(40, 1, 1, 7, 0, 0, {}, row)},
        {"TableBeyondTheData", MakeDib(40, 1, 1, 8, 0, 0, {0, 0, 0, 0}, row)},
        {"TooManyColours", MakeDib(40, 1, 1, 1, 0, 3, std::vector<uint8_t>(12), row)},
        {"IndexBeyondTheTable", MakeDib(40, 1, 1, 8, 0, 1, {0, 0, 0, 0}, {5, 0, 0, 0})},
        {"MasksBeyondTheData", MakeDib(40, 1, 1, 32, 3, 0, {}, {})},
        {"MasksOnEightBits", MakeDib(40, 1, 1, 8, 3, 0, std::vector<uint8_t>(1024 + 12), row)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMBMContext bitmap;
        // Starts from a valid bitmap, so the last check shows that a failed decode clears the old
        // contents.
        ASSERT_TRUE(bitmap.Create(1, 1));
        EXPECT_FALSE(DecodeDib(c.dib.data(), c.dib.size(), bitmap));
        EXPECT_FALSE(bitmap.IsValid());
    }
}

} // namespace
