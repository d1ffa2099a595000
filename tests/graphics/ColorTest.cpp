/*
 * Checks the colour value, its byte record and its passage through an archive. A colour holds a
 * kind and four channel bytes, alpha first; the kind decides whether alpha counts when drawing and
 * how the channels are written. The record tests fix the exact bytes and limits of
 * EncodeColorRecord and DecodeColorRecord, and the archive tests then use the encoder as reference
 * for SerializeColor. A change to the record layout therefore shows up in both groups.
 */
#include "graphics/TMColor.h"
#include "kernel/QNArch.h"
#include "kernel/QNMemoryFile.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

TM_COLOR Argb(uint8_t kind, uint8_t a, uint8_t r, uint8_t g, uint8_t b) { return TM_COLOR::FromArgb(kind, a, r, g, b); }

// Builds the value from its lowest byte upwards, so the result does not depend on the byte order
// of the machine. There is no bounds check: the caller must make sure that eight bytes follow the
// offset.
double ReadDouble(const std::vector<uint8_t>& bytes, size_t at)
{
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= uint64_t(bytes[at + i]) << (8 * i);
    return std::bit_cast<double>(bits);
}

TEST(Color, PackedValueStoresAlphaThenRedGreenBlue)
{
    // 0xAABBGGRR: 128 on top, 255 in the blue byte.
    const TM_COLOR c(0x80FF0000u);
    EXPECT_EQ(c.kind, 1);
    EXPECT_EQ(c.Alpha(), 128);
    EXPECT_EQ(c.Red(), 0);
    EXPECT_EQ(c.Green(), 0);
    EXPECT_EQ(c.Blue(), 255);
    EXPECT_EQ(TM_COLOR(0x00336699u).ToArgb(), 0xFF996633u) << "kind 1 draws opaque";
}

TEST(Color, DefaultIsOpaqueBlackOfKindOne)
{
    const TM_COLOR c;
    EXPECT_EQ(c.kind, 1);
    EXPECT_EQ(c.ToArgb(), 0xFF000000u);
}

// Without the pointer the alpha comes from the top byte of the packed value, 0x80; with it, the
// pointed-to 0x40 wins. The colour bytes are the same in both cases.
TEST(Color, MakeArgbColorKeepsOrReplacesAlpha)
{
    const TM_COLOR plain = MakeArgbColor(0x80FF0000u);
    EXPECT_EQ(plain, Argb(2, 0x80, 0x00, 0x00, 0xFF));
    EXPECT_EQ(plain.ToArgb(), 0x800000FFu) << "kind 2 draws with its alpha";
    const uint8_t alpha = 0x40;
    EXPECT_EQ(MakeArgbColor(0x80FF0000u, &alpha), Argb(2, 0x40, 0x00, 0x00, 0xFF));
}

TEST(Color, EqualityIgnoresReservedBytesButNotKind)
{
    TM_COLOR a = Argb(1, 1, 2, 3, 4);
    TM_COLOR b = a;
    b.reserved[1] = 7;
    EXPECT_EQ(a, b);
    EXPECT_NE(a, Argb(2, 1, 2, 3, 4));
    EXPECT_NE(a, Argb(1, 1, 2, 3, 5));
    TM_COLOR odd = a;
    odd.kind = 4;
    // Such a colour is not even equal to itself, so tests with an unknown kind have to compare the
    // kind field instead.
    EXPECT_FALSE(odd == odd) << "kinds above 3 equal nothing";
}

// A record is a head of four bytes, the kind and three zeros, followed by the values: 4 + 4 = 8
// bytes for kinds 0 to 2 and 4 + 4 * 8 = 36 for kind 3. An unknown kind has no known value size,
// so nothing follows its head.
TEST(ColorRecord, LayoutByKind)
{
    struct Case {
        const char* name;
        TM_COLOR color;
        size_t size;
    } cases[] = {
        {"kind 0: one int32", Argb(0, 0x11, 0x22, 0x33, 0x44), 8},
        {"kind 1: four bytes", Argb(1, 0x11, 0x22, 0x33, 0x44), 8},
        {"kind 2: four bytes", Argb(2, 0x11, 0x22, 0x33, 0x44), 8},
        {"kind 3: four doubles", Argb(3, 0x11, 0x22, 0x33, 0x44), 36},
        {"unknown kind: header only", Argb(9, 0x11, 0x22, 0x33, 0x44), 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = EncodeColorRecord(c.color);
        ASSERT_EQ(bytes.size(), c.size);
        EXPECT_EQ(bytes[0], c.color.kind);
        EXPECT_EQ(bytes[1] | bytes[2] | bytes[3], 0);
        if (c.size == 8) {
            EXPECT_EQ(bytes[4], 0x11);
            EXPECT_EQ(bytes[7], 0x44);
        }
    }
    // Kind 0's integer is little-endian over the value bytes.
    EXPECT_EQ(Argb(0, 0x11, 0x22, 0x33, 0x44).Int32Value(), 0x44332211u);
}

TEST(ColorRecord, PercentRecordWritesTheExactDoubles)
{
    const auto bytes = EncodeColorRecord(Argb(3, 255, 128, 0, 1));
    ASSERT_EQ(bytes.size(), 36u);
    // Channel i starts at 4 + 8 * i. A byte is stored as v * 100 / 255, so alpha 255 gives 100 and
    // red 128 gives 50.196.
    EXPECT_EQ(ReadDouble(bytes, 4), 100.0);
    EXPECT_EQ(ReadDouble(bytes, 12), 50.19607843137255);
    EXPECT_EQ(ReadDouble(bytes, 20), 0.0);
    EXPECT_EQ(ReadDouble(bytes, 28), 0.39215686274509803);
    TM_COLOR back;
    ASSERT_EQ(DecodeColorRecord(bytes, back), 36u);
    EXPECT_EQ(back, Argb(3, 255, 128, 0, 1));
}

TEST(ColorRecord, EveryByteValueRoundTripsInEveryKind)
{
    for (uint8_t kind = 0; kind <= 3; ++kind) {
        for (int v = 0; v < 256; ++v) {
            // Each channel in turn, the others at distinct values.
            for (int ch = 0; ch < 4; ++ch) {
                // The four starting values differ from each other, so swapped channels are noticed
                // as well as a changed one.
                TM_COLOR c = Argb(kind, 7, 77, 177, 250);
                c.value[ch] = uint8_t(v);
                TM_COLOR back(0x12345678u);
                const auto bytes = EncodeColorRecord(c);
                ASSERT_EQ(DecodeColorRecord(bytes, back), bytes.size());
                ASSERT_EQ(back, c) << "kind " << int(kind) << " value " << v << " channel " << ch;
            }
        }
    }
}

// The percentage times 2.55 can land just under the whole number, and the cast then cuts it to v -
// 1. The second loop shows that the real read function gets each of the 256 bytes back, so its
// factor must not be tidied up to 2.55.
TEST(ColorRecord, NearestDoubleToTheFactorWouldLoseValues)
{
    // Why the read factor is the double above 2.55: the nearest one truncates 144 bytes low.
    int lost = 0;
    for (int v = 0; v < 256; ++v)
        lost += int(ColorByteToPercent(uint8_t(v)) * 2.55) != v;
    EXPECT_EQ(lost, 144);
    for (int v = 0; v < 256; ++v)
        ASSERT_EQ(ColorPercentToByte(ColorByteToPercent(uint8_t(v))), v);
}

// Converting a double that does not fit into an integer type is undefined in C++, so the limits
// must be applied before the cast. NaN fails ordinary comparisons and needs a path that ends at 0.
// The value 50 gives 127.5 and is cut to 127, not rounded.
TEST(ColorRecord, DamagedPercentagesClampIntoAByte)
{
    struct Case {
        double percent;
        uint8_t byte;
    } cases[] = {
        {-5.0, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {100.5, 255},
        {1e300, 255},
        {std::numeric_limits<double>::infinity(), 255},
        {-std::numeric_limits<double>::infinity(), 0},
        {50.0, 127},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        EXPECT_EQ(ColorPercentToByte(c.percent), c.byte);
    }
}

TEST(ColorRecord, ShortInputReadsNothing)
{
    const auto bytes = EncodeColorRecord(Argb(3, 1, 2, 3, 4));
    // The lengths cover no input, a cut head, a head without values and a record one byte short.
    // Zero is returned and the target keeps its old colour.
    for (size_t n : {size_t(0), size_t(3), size_t(4), size_t(35)}) {
        TM_COLOR c(0x01020304u);
        const TM_COLOR before = c;
        EXPECT_EQ(DecodeColorRecord(std::span(bytes.data(), n), c), 0u) << n;
        EXPECT_EQ(c, before);
    }
}

} // namespace

namespace {

TEST(ColorArchive, EveryValueOfEveryKindRoundTripsThroughAnArchive)
{
    std::vector<TM_COLOR> colors;
    for (uint8_t kind = 0; kind <= 3; ++kind)
        for (int v = 0; v < 256; ++v)
            colors.push_back(TM_COLOR::FromArgb(kind, uint8_t(v), uint8_t(255 - v), uint8_t(v / 2), uint8_t(v ^ 0x5A)));
    colors.push_back(TM_COLOR(0x80FF0000u)); // the packed example: kind 1, blue, alpha 0x80
    colors.push_back(TM_COLOR::FromArgb(7, 1, 2, 3, 4)); // unknown kind: head only

    std::vector<uint8_t> expected;
    for (const auto& c : colors) {
        const auto bytes = EncodeColorRecord(c);
        expected.insert(expected.end(), bytes.begin(), bytes.end());
    }

    auto file = CreateQNMemoryFile(0, 0);
    CQNArch store(*file, false);
    // A copy is passed because SerializeColor works in both directions and takes a colour it can
    // write to.
    for (auto c : colors)
        SerializeColor(store, c);
    ASSERT_FALSE(store.IsFailed());
    const int64_t written = store.Tell();
    // The records follow each other without separators: 256 * (8 + 8 + 8 + 36) + 8 + 4 = 15372
    // bytes. This must hold before the copy below reads that many bytes from the file buffer.
    ASSERT_EQ(written, int64_t(expected.size()));
    std::vector<uint8_t> bytes(static_cast<size_t>(written));
    std::memcpy(bytes.data(), file->GetBuffer(), bytes.size());
    EXPECT_EQ(bytes, expected);

    CQNArch load(static_cast<const void*>(bytes.data()), bytes.size(), true);
    // Each record's length follows from its kind, so one misread record would shift those after
    // it.
    for (size_t i = 0; i < colors.size(); ++i) {
        TM_COLOR back(0x01020304u);
        SerializeColor(load, back);
        ASSERT_FALSE(load.IsFailed()) << i;
        if (colors[i].kind <= 3)
            EXPECT_EQ(back, colors[i]) << i;
        else
            EXPECT_EQ(back.kind, colors[i].kind);
    }
}

TEST(ColorArchive, TruncatedRecordFailsTheArchiveAndKeepsTheColour)
{
    const auto bytes = EncodeColorRecord(TM_COLOR::FromArgb(3, 1, 2, 3, 4));
    // 2 cuts the head, 4 leaves no values, and 20 holds two of the four doubles. Even then the
    // colour stays untouched, so the channels must not be stored one by one while reading.
    for (size_t n : {size_t(2), size_t(4), size_t(20)}) {
        CQNArch load(static_cast<const void*>(bytes.data()), n, true);
        TM_COLOR c(0x01020304u);
        const TM_COLOR before = c;
        SerializeColor(load, c);
        EXPECT_TRUE(load.IsFailed()) << n;
        EXPECT_EQ(c, before) << n;
    }
}

} // namespace
