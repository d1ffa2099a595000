/*
 * Tests the image codec behind CQNImageServiceLoader at three levels. The first fixture works on a
 * loaded codec, partly through the loader's EncodePng and DecodePng, which convert between
 * TMBMContext and PNG bytes, and partly through the raw service, where a first call with no output
 * buffer returns the size and a second fills the buffer. The later tests leave pixels aside and
 * check which library path FindLibrary picks from a folder layout built under a temporary prefix.
 * Input that cannot be decoded or encoded is expected to give 0 or false.
 */
#include "graphics/QNImageService.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Computes the CRC-32 that PNG chunks carry, bit by bit from the low end. The mask 0u - (crc & 1u)
// is all ones when the low bit is set and 0 otherwise, so the polynomial is mixed in without a
// branch.
uint32_t Crc32(const uint8_t* data, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutBigEndian(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (24 - 8 * i));
}

// Encodes an opaque red 2 x 2 picture through QImage, so the decoding tests do not depend on the
// service's own Encode.
std::vector<uint8_t> SmallPng()
{
    QImage image(2, 2, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return {bytes.begin(), bytes.end()};
}

class ImageService : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, which is why the tests use
    // GetService() without checking it again.
    void SetUp() override { ASSERT_NE(m_loader.GetService(), nullptr) << "librastercodec.so beside the tests"; }
    CQNImageServiceLoader m_loader; // from the executable's folder
};

TEST_F(ImageService, PngRoundTripKeepsEveryPixel)
{
    TMBMContext original;
    ASSERT_TRUE(original.Create(17, 9, TM_PF_ARGB32));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 17; ++x) {
            // Row 0 is opaque; below it alpha runs from 0 at x = 0 to 240 at x = 16. A pixel with
            // alpha 0 is stored as plain 0, so the exact comparison does not hang on a colour
            // nobody can see.
            const uint32_t alpha = y == 0 ? 0xFF : (x * 15) & 0xFF;
            original.Data()[y * 17 + x] = alpha == 0 ? 0 : alpha << 24 | uint32_t(x * 15) << 16 | uint32_t(y * 28) << 8 | 0x5A;
        }
    const auto png = m_loader.EncodePng(original);
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8), 0);
    TMBMContext decoded;
    ASSERT_TRUE(m_loader.DecodePng(png.data(), png.size(), decoded));
    EXPECT_EQ(decoded.GetWidth(), 17);
    EXPECT_EQ(decoded.GetHeight(), 9);
    EXPECT_EQ(decoded.GetBits(), original.GetBits());
}

TEST_F(ImageService, PremultipliedBitmapsAreWrittenStraight)
{
    TMBMContext bitmap;
    ASSERT_TRUE(bitmap.Create(1, 1, TM_PF_PARGB32));
    // Premultiplying brings red down from 0xFF to about 0x80, so getting 0xFF back shows that
    // EncodePng divided by alpha before writing.
    bitmap.Data()[0] = TMPremultiply(0x80FF0000u);
    const auto png = m_loader.EncodePng(bitmap);
    TMBMContext decoded;
    ASSERT_TRUE(m_loader.DecodePng(png.data(), png.size(), decoded));
    EXPECT_EQ(decoded.GetPixel(0, 0), 0x80FF0000u);
}

TEST_F(ImageService, TwoCallSizeProtocol)
{
    IQNImageService& service = *m_loader.GetService();
    const auto png = SmallPng();
    const size_t need = service.Decode(png.data(), png.size(), nullptr, 0, "bmp");
    // A 12-byte header, then 2 rows of 2 pixels at 4 bytes each: 28 bytes.
    ASSERT_EQ(need, 12u + 2 * 2 * 4);
    std::vector<uint8_t> raw(need);
    EXPECT_EQ(service.Decode(png.data(), png.size(), raw.data(), need - 1, "bmp"), 0u) << "too small";
    ASSERT_EQ(service.Decode(png.data(), png.size(), raw.data(), raw.size(), "bmp"), need);
    // The header is three 32-bit integers: width, height and bytes per row, here 2, 2 and 2 * 4 =
    // 8.
    int32_t header[3];
    std::memcpy(header, raw.data(), 12);
    EXPECT_EQ(header[0], 2);
    EXPECT_EQ(header[1], 2);
    EXPECT_EQ(header[2], 8);
    uint32_t first;
    std::memcpy(&first, raw.data() + 12, 4);
    EXPECT_EQ(first, 0xFFFF0000u);

    // Decode's output goes back into Encode unchanged, so both must agree on the header and the
    // pixel layout.
    const size_t pngNeed = service.Encode(raw.data(), raw.size(), nullptr, 0, "png");
    ASSERT_GT(pngNeed, 0u);
    std::vector<uint8_t> again(pngNeed);
    EXPECT_EQ(service.Encode(raw.data(), raw.size(), again.data(), again.size(), "png"), pngNeed);
}

TEST_F(ImageService, RefusesWhatItCannotTrust)
{
    IQNImageService& service = *m_loader.GetService();
    const auto png = SmallPng();
    std::vector<uint8_t> buffer(1024);
    const uint8_t garbage[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(service.Decode(garbage, sizeof garbage, nullptr, 0, "bmp"), 0u);
    EXPECT_EQ(service.Decode(png.data(), png.size(), nullptr, 0, "jpeg"), 0u) << "unknown format";
    EXPECT_EQ(service.Decode(png.data(), png.size(), nullptr, 0, nullptr), 0u);
    EXPECT_EQ(service.Decode(nullptr, 10, nullptr, 0, "bmp"), 0u);

    // A raw image whose header does not match its size or stride.
    std::vector<uint8_t> raw(12 + 16);
    // Two pixels of 4 bytes need 8 bytes per row, so 12 contradicts the width.
    const int32_t lying[3] = {2, 2, 12};
    std::memcpy(raw.data(), lying, 12);
    EXPECT_EQ(service.Encode(raw.data(), raw.size(), nullptr, 0, "png"), 0u) << "stride";
    // The stride is right this time, but 3 rows of 8 need 24 bytes and only 16 follow the header.
    const int32_t tooTall[3] = {2, 3, 8};
    std::memcpy(raw.data(), tooTall, 12);
    EXPECT_EQ(service.Encode(raw.data(), raw.size(), nullptr, 0, "png"), 0u) << "rows beyond the data";
    EXPECT_EQ(service.Encode(raw.data(), 8, nullptr, 0, "png"), 0u) << "shorter than a header";
}

TEST_F(ImageService, HugeImageHeaderIsRefusedBeforeDecoding)
{
    // A well-formed PNG whose header claims 100000 x 100000 pixels (40 GB decoded).
    auto png = SmallPng();
    // The 8-byte signature and the 4-byte chunk length come first, so the chunk type sits at 12,
    // the width at 16 and the height at 20.
    ASSERT_EQ(std::memcmp(png.data() + 12, "IHDR", 4), 0);
    PutBigEndian(png.data() + 16, 100000);
    PutBigEndian(png.data() + 20, 100000);
    // The checksum covers the type and its 13 data bytes, 17 in all, and follows them at 29. It
    // has to be computed after both sizes are patched; with a stale one the file could be refused
    // for its checksum and the size limit would go untested.
    PutBigEndian(png.data() + 29, Crc32(png.data() + 12, 17));
    EXPECT_EQ(m_loader.GetService()->Decode(png.data(), png.size(), nullptr, 0, "bmp"), 0u);
    TMBMContext bitmap;
    EXPECT_FALSE(m_loader.DecodePng(png.data(), png.size(), bitmap));
    EXPECT_FALSE(bitmap.IsValid());
}

TEST_F(ImageService, DecodesAPngWrittenElsewhereAsStraightArgb)
{
    // 3 x 2 RGBA written by another encoder: red opaque, green half, blue fully transparent.
    std::ifstream file(qn::test::TestDataPath("fuzz/image_png/rgba_3x2"), std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(png.empty());
    TMBMContext bitmap;
    ASSERT_TRUE(m_loader.DecodePng(png.data(), png.size(), bitmap));
    EXPECT_EQ(bitmap.GetPixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(bitmap.GetPixel(1, 0), 0x8000FF00u);
    // Only alpha is compared, since the colour under a fully transparent pixel does not matter.
    EXPECT_EQ(bitmap.GetPixel(2, 0) >> 24, 0u);
    // Alpha 40 over the colour 10, 20, 30. A premultiplied result would show red as about 10 * 40
    // / 255 = 2, so this pixel tells the two forms apart.
    EXPECT_EQ(bitmap.GetPixel(0, 1), 0x280A141Eu);
}

TEST_F(ImageService, TruncatedPngDecodesToNothing)
{
    auto png = SmallPng();
    // The first half still begins with the PNG signature, so the refusal has to come from the
    // missing data.
    png.resize(png.size() / 2);
    TMBMContext bitmap;
    EXPECT_FALSE(m_loader.DecodePng(png.data(), png.size(), bitmap));
}

} // namespace

namespace image_service_lookup {

// The content is no library, which is enough where FindLibrary is only asked for a path and
// nothing is loaded.
void MakeFile(const std::filesystem::path& path)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

// The build puts the library beside the executables, an install into lib/vantrel-project/
// beside bin/: the program finds it either way, the build's copy first.
TEST(ImageServiceLookup, FindsTheLibraryBesideTheExecutableElseInTheInstalledFolder)
{
    struct Case {
        const char* name;
        bool beside;
        bool installed;
        const char* expected; // relative to the prefix; "" for none
    };
    const Case cases[] = {
        {"BuildFolder", true, false, "bin/librastercodec.so"},
        {"Installed", false, true, "lib/vantrel-project/librastercodec.so"},
        {"BothTakesTheBuildOne", true, true, "bin/librastercodec.so"},
        {"Neither", false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new prefix for each case, so that no file from the case before can be found.
        const qn::test::TempDir prefix;
        std::filesystem::create_directories(prefix / "bin");
        if (c.beside)
            MakeFile(prefix / "bin/librastercodec.so");
        if (c.installed)
            MakeFile(prefix / "lib/vantrel-project/librastercodec.so");
        const std::string found = CQNImageServiceLoader::FindLibrary((prefix / "bin").string());
        // The empty case needs its own branch: a path joined with "" is the prefix with a trailing
        // separator, not an empty string.
        EXPECT_EQ(found, *c.expected ? (prefix / c.expected).string() : std::string());
    }
    EXPECT_EQ(CQNImageServiceLoader::FindLibrary(""), "");
}

TEST(ImageServiceLookup, TheInstalledLibraryServes)
{
    const qn::test::TempDir prefix;
    std::filesystem::create_directories(prefix / "bin");
    std::filesystem::create_directories(prefix / "lib/vantrel-project");
    // Copies the real library into the installed place and leaves bin empty, so the second lookup
    // can only succeed through the installed folder.
    const std::filesystem::path built = CQNImageServiceLoader::FindLibrary(CQNImageServiceLoader::ExecutableFolder());
    ASSERT_FALSE(built.empty()) << "librastercodec.so beside the tests";
    std::filesystem::copy_file(built, prefix / "lib/vantrel-project/librastercodec.so");
    const CQNImageServiceLoader loader(CQNImageServiceLoader::FindLibrary((prefix / "bin").string()));
    ASSERT_NE(loader.GetService(), nullptr);
    TMBMContext bitmap;
    ASSERT_TRUE(bitmap.Create(2, 2, TM_PF_ARGB32));
    EXPECT_GT(loader.EncodePng(bitmap).size(), 8u);
}

} // namespace image_service_lookup
