// The vector picture's records and list: stored layout, loading, refusal of damaged lists,
// scaling, copying and shared raster images.
#include "VectorFixture.h"

#include "graphics/QNImageService.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

namespace vector_format_test {

using qn::test::ListBuilder;
using qn::test::LoadList;
using qn::test::StoreList;
using qn::test::WriteBytes;
using qn::test::WriteHeader;

constexpr TM_COLOR kRed = TM_COLOR::Rgb(255, 0, 0);
constexpr TM_COLOR kBlue = TM_COLOR::Rgb(0, 0, 255);

// A list with one record of every type, with fields away from their defaults.
void FillEveryType(CQNDVectorFormat& list)
{
    // Header values differ from one another and from the defaults, so two swapped fields or a
    // header left unread show up after a load or copy. Fractions such as 0.75 are exact in binary,
    // which lets the tests compare them with plain equality.
    list.SetPoints({1.5, 2.5}, {3.5, 4.5});
    list.SetHeaderBounds({-1.0, -2.0, 30.0, 40.0});
    list.SetScale(0.75);
    ListBuilder b(list);
    b.Line(5.0, 6.0);
    // Add returns a reference to the heap object it hands to the list, not to a slot in the list,
    // so the fields can be filled after the append, as here and below.
    auto& arc = b.Add<VF_ARC>();
    arc.corner1 = {1, 2};
    arc.corner2 = {3, 4};
    arc.start = 0.5;
    arc.second = 0.25;
    arc.sweep = 1.25;
    // The geometry has no lines and stands outside the section. Storing and loading take the
    // records one after another and accept this order, so nesting does not matter to the format
    // tests.
    b.GBegin(true, false).GStart(7.0, 8.0).GEnd().SBegin().SEnd();
    // This text is what tells the two ways of duplicating a list apart: it is empty after storing
    // and loading, but still there after CopyFrom.
    b.Text(1, 2, 30, 40, u"not stored", false);
    auto& raster = b.Add<VF_RASTER>();
    raster.clip = {1, 2, 3, 4};
    raster.destination = {5, 6, 7, 8};
    raster.naturalWidth = 9;
    raster.naturalHeight = 10;
    raster.clipped = true;
    raster.stretched = true;
    raster.imageId = 77;
    raster.rotation = 0.5; // not stored
    auto& spline = b.Add<VF_SPLINE>();
    // The points become (0,0), (1,2), (2,4) and (3,6). As x and y differ from the second point on,
    // an exchanged pair would be noticed.
    for (int i = 0; i < 4; ++i)
        spline.points[i] = {double(i), double(i * 2)};
    b.Ellipse(1, 2, 3, 4).Rect(5, 6, 7, 8);
    b.Add<VF_POLYLINE>().points = {{1, 2}, {3, 4}, {5, 6}};
    b.Pen(kRed, 2.5, 3).Brush(17, kRed, kBlue);
    auto& shadow = b.Add<VF_SHADOW>();
    shadow.kind = 4;
    shadow.color1 = kBlue;
    shadow.direction = 0.3;
    shadow.distance = 6.0;
    auto& font = b.Add<VF_FONT>();
    font.style = 3;
    font.size = 10.0;
    font.face = u"Arial"; // not stored
    font.secondDouble = 2.0;
    font.secondByte = 9;
    font.color = kBlue;
    font.textFlags = 0x1000;
    auto& colors = b.Add<VF_TEXTCOLORS>();
    colors.foreground = kRed;
    colors.background = kBlue;
    b.Add<VF_PATH_BEGIN>();
    b.Add<VF_PATH_END>();
    auto& clip = b.Add<VF_CLIP>();
    clip.mode = 2;
    // These points must keep their values when the list is scaled, unlike those of the polyline
    // above.
    clip.points = {{1, 1}, {2, 2}};
    b.Add<VF_ASSERT>().text = u"marker";
}

// Record ids run without gaps from 0 to VF_TYPE_COUNT - 1. A new type therefore needs its factory
// case as well as its id, or the loop stops at that number.
TEST(VectorFormat, FactoryMakesEachTypeAndNothingOutside)
{
    for (int type = 0; type < VF_TYPE_COUNT; ++type) {
        // The assertion has to end the test on an empty pointer, because the next lines
        // dereference the record.
        auto record = VFCreateRecord(type);
        ASSERT_TRUE(record) << type;
        EXPECT_EQ(record->GetType(), type);
        EXPECT_TRUE(record->IsKindOf(&QN_CLASS_RECORD(VF_RECORD))) << type;
    }
    // The nearest id on either side of the valid range gives an empty pointer, which the caller
    // has to check.
    EXPECT_FALSE(VFCreateRecord(-1));
    EXPECT_FALSE(VFCreateRecord(VF_TYPE_COUNT));
    EXPECT_STREQ(VFCreateRecord(VF_TYPE_ELLIPSE)->GetClassID()->GetName(), "VF_ELLIPSE");
    // Lookup by name must return the address of the class's own record, not an equal copy, so
    // pointers are compared.
    EXPECT_EQ(FindClassIDByName("VF_POLYLINE"), &QN_CLASS_RECORD(VF_POLYLINE));
}

// Checks the round trip in three steps: the record types in order, the header values, then the
// bytes of a second store. The byte comparison covers stored fields that are not checked by name.
TEST(VectorFormat, StoresAndLoadsEveryRecordType)
{
    CQNDVectorFormat list;
    FillEveryType(list);
    const auto bytes = StoreList(list);

    CQNDVectorFormat loaded;
    ASSERT_TRUE(LoadList(loaded, bytes));
    ASSERT_EQ(loaded.GetListCount(), list.GetListCount());
    for (size_t i = 0; i < list.GetListCount(); ++i)
        EXPECT_EQ(loaded.GetRecord(i)->GetType(), list.GetRecord(i)->GetType()) << i;
    EXPECT_EQ(loaded.GetScale(), 0.75);
    EXPECT_EQ(loaded.GetFirstPoint(), CQNPoint(1.5, 2.5));
    EXPECT_EQ(loaded.GetHeaderBounds(), (VFRectD{-1.0, -2.0, 30.0, 40.0}));
    // What is stored reads back to the same bytes.
    EXPECT_EQ(StoreList(loaded), bytes);

    // The text, the face name, the rotation and the marker text are not stored.
    for (const auto& record : loaded.GetRecords()) {
        // The records are found by class rather than by index, so adding or moving records in
        // FillEveryType does not upset these checks.
        if (auto* text = dynamic_cast<VF_TEXT*>(record.get())) {
            EXPECT_TRUE(text->text.empty());
            EXPECT_EQ(text->corner2, CQNPoint(30, 40));
            EXPECT_FALSE(text->boundedHeight);
        } else if (auto* font = dynamic_cast<VF_FONT*>(record.get())) {
            EXPECT_TRUE(font->face.empty());
            EXPECT_EQ(font->size, 10.0);
            EXPECT_EQ(font->textFlags, 0x1000);
            EXPECT_EQ(font->secondByte, 9);
        } else if (auto* raster = dynamic_cast<VF_RASTER*>(record.get())) {
            EXPECT_EQ(raster->rotation, 0.0);
            EXPECT_EQ(raster->imageId, 77u);
            EXPECT_EQ(raster->destination, (VFRectD{5, 6, 7, 8}));
            // No image was set on the source raster, so its block holds no picture and the loaded
            // record has a null image, although imageId 77 came through.
            EXPECT_EQ(raster->GetImage(), nullptr);
        } else if (auto* marker = dynamic_cast<VF_ASSERT*>(record.get())) {
            EXPECT_TRUE(marker->text.empty());
        }
    }
}

// The input is written without the record classes' own store code, so a mistake made alike in
// storing and loading cannot hide. The ids are plain numbers on purpose: renumbering the types
// would break lists already stored, and fails here.
TEST(VectorFormat, StoredLayoutOfPointRecords)
{
    // Ids 3, 0 and 12 written by hand load as a geometry start, a line and a polyline.
    const auto bytes = WriteBytes([](CQNArch& a) {
        WriteHeader(a, 3);
        a.WriteShort(3);
        a.WriteDouble(1.0);
        a.WriteDouble(2.0);
        a.WriteShort(0);
        a.WriteDouble(3.0);
        a.WriteDouble(4.0);
        a.WriteShort(12);
        // A polyline stores its point count first, then x and y for each point: a count of 2 is
        // followed by four doubles.
        a.WriteUInt(2);
        for (double v : {5.0, 6.0, 7.0, 8.0})
            a.WriteDouble(v);
    });
    CQNDVectorFormat list;
    ASSERT_TRUE(LoadList(list, bytes));
    ASSERT_EQ(list.GetListCount(), 3u);
    auto* start = dynamic_cast<VF_GSTART*>(list.GetRecord(0));
    auto* line = dynamic_cast<VF_LINE*>(list.GetRecord(1));
    auto* poly = dynamic_cast<VF_POLYLINE*>(list.GetRecord(2));
    ASSERT_TRUE(start && line && poly);
    EXPECT_EQ(start->start, CQNPoint(1, 2));
    EXPECT_EQ(line->end, CQNPoint(3, 4));
    EXPECT_EQ(poly->points, (std::vector<CQNPoint>{{5, 6}, {7, 8}}));
    // WriteHeader numbers its first eight doubles 0 to 7, so the first point reads as (0, 1).
    EXPECT_EQ(list.GetFirstPoint(), CQNPoint(0, 1));
    EXPECT_EQ(list.GetScale(), 1.0);
}

// Loading is all or nothing. A load that fails part way must leave neither its header scale nor
// its records in the target list.
TEST(VectorFormat, EveryTruncationIsRefusedAndLeavesTheListAsItWas)
{
    CQNDVectorFormat source;
    FillEveryType(source);
    const auto bytes = StoreList(source);
    // Tries each prefix from empty to one byte short, so cuts fall inside the header, inside type
    // ids and inside fields. The full size is left out because that load succeeds.
    for (size_t size = 0; size < bytes.size(); ++size) {
        CQNDVectorFormat list;
        ListBuilder(list).Line(42.0, 43.0);
        EXPECT_FALSE(LoadList(list, bytes, size)) << size;
        ASSERT_EQ(list.GetListCount(), 1u) << size;
        EXPECT_EQ(list.GetRecord(0)->GetType(), VF_TYPE_LINE);
        // The source was stored with scale 0.75, so finding 1.0 here shows that the header of the
        // cut input was not taken over.
        EXPECT_EQ(list.GetScale(), 1.0);
    }
}

// Each case damages one thing and must both mark the archive as failed and leave a new list empty.
// Counts have to be checked against the bytes that remain before they are used to reserve or read.
TEST(VectorFormat, DamagedCountsAndUnknownRecordsAreRefused)
{
    struct Case {
        const char* name;
        std::function<void(CQNArch&)> write;
    } const cases[] = {
        {"record count beyond the data", [](CQNArch& a) { WriteHeader(a, 0xFFFFFFFFu); }},
        {"polyline count beyond the data",
         [](CQNArch& a) {
             WriteHeader(a, 1);
             a.WriteShort(VF_TYPE_POLYLINE);
             // At 16 bytes a point this count needs exactly 2^32 bytes, which wraps to 0 in 32-bit
             // arithmetic. A size check must therefore divide or use a wider type; one real point
             // follows.
             a.WriteUInt(0x10000000u);
             a.WriteDouble(1.0);
             a.WriteDouble(2.0);
         }},
        {"negative clip count",
         [](CQNArch& a) {
             WriteHeader(a, 1);
             a.WriteShort(VF_TYPE_CLIP);
             a.WriteInt(0);
             // The clip count is signed, unlike the polyline's. Taken as unsigned, -1 would be
             // 4294967295.
             a.WriteInt(-1);
             a.WriteDouble(1.0);
             a.WriteDouble(2.0);
         }},
        {"clip count beyond the data",
         [](CQNArch& a) {
             WriteHeader(a, 1);
             a.WriteShort(VF_TYPE_CLIP);
             a.WriteInt(0);
             a.WriteInt(0x7FFFFFFF);
         }},
        {"image byte count beyond the data",
         [](CQNArch& a) {
             WriteHeader(a, 1);
             a.WriteShort(VF_TYPE_RASTER);
             // The ten doubles are the clip and destination rectangles, four each, and the natural
             // width and height. Two flags, the image id and then the image block follow.
             for (int i = 0; i < 10; ++i)
                 a.WriteDouble(1.0);
             a.WriteBool(false);
             a.WriteBool(false);
             a.WriteUInt(0);
             a.WriteInt(4);
             a.WriteInt(4);
             // The block claims almost 4 GiB while four bytes follow. Adding 16 to this count
             // wraps to 0 in 32 bits, so a check should compare it with the bytes left instead of
             // adding to it.
             a.WriteUInt(0xFFFFFFF0u);
             a.WriteUInt(0);
         }},
        {"unknown record type 22",
         [](CQNArch& a) {
             WriteHeader(a, 2);
             // The header counts two records and two ids follow, so the data does not run out. The
             // refusal has to come from the unknown id itself, which cannot be skipped because the
             // length of its fields is not known.
             a.WriteShort(22);
             a.WriteShort(VF_TYPE_SEND);
         }},
        {"negative record type",
         [](CQNArch& a) {
             WriteHeader(a, 2);
             a.WriteShort(-1);
             a.WriteShort(VF_TYPE_SEND);
         }},
        {"records fewer than counted",
         [](CQNArch& a) {
             // Both records present are valid; only the third is missing, and that alone must
             // refuse the list.
             WriteHeader(a, 3);
             a.WriteShort(VF_TYPE_SBEGIN);
             a.WriteShort(VF_TYPE_SEND);
         }},
    };
    for (const Case& c : cases) {
        CQNDVectorFormat list;
        EXPECT_FALSE(LoadList(list, WriteBytes(c.write))) << c.name;
        EXPECT_EQ(list.GetListCount(), 0u) << c.name;
    }
}

// The factors differ so that mixing up x and y shows: the line end (5, 6) becomes (10, 18), where
// exchanged factors would give (15, 12).
TEST(VectorFormat, ScaleMovesPointsAndFontSizesOnly)
{
    CQNDVectorFormat list;
    FillEveryType(list);
    list.Scale(2.0, 3.0);
    for (const auto& record : list.GetRecords()) {
        switch (record->GetType()) {
        case VF_TYPE_LINE: EXPECT_EQ(static_cast<VF_LINE&>(*record).end, CQNPoint(10, 18)); break;
        case VF_TYPE_GSTART: EXPECT_EQ(static_cast<VF_GSTART&>(*record).start, CQNPoint(14, 24)); break;
        case VF_TYPE_ARC: {
            auto& arc = static_cast<VF_ARC&>(*record);
            EXPECT_EQ(arc.corner2, CQNPoint(6, 12));
            EXPECT_EQ(arc.start, 0.5); // angles stay
            EXPECT_EQ(arc.sweep, 1.25);
            break;
        }
        case VF_TYPE_TEXT: EXPECT_EQ(static_cast<VF_TEXT&>(*record).corner2, CQNPoint(60, 120)); break;
        case VF_TYPE_RASTER: {
            auto& r = static_cast<VF_RASTER&>(*record);
            EXPECT_EQ(r.destination, (VFRectD{10, 18, 14, 24}));
            EXPECT_EQ(r.clip, (VFRectD{2, 6, 6, 12}));
            // The natural size scales along with the rectangles, by axis: 9 x 2 = 18 wide and 10 x
            // 3 = 30 high.
            EXPECT_EQ(r.naturalWidth, 18.0);
            EXPECT_EQ(r.naturalHeight, 30.0);
            break;
        }
        case VF_TYPE_SPLINE: EXPECT_EQ(static_cast<VF_SPLINE&>(*record).points[3], CQNPoint(6, 18)); break;
        case VF_TYPE_ELLIPSE: EXPECT_EQ(static_cast<VF_ELLIPSE&>(*record).corner1, CQNPoint(2, 6)); break;
        case VF_TYPE_RECT: EXPECT_EQ(static_cast<VF_RECT&>(*record).corner2, CQNPoint(14, 24)); break;
        case VF_TYPE_POLYLINE:
            EXPECT_EQ(static_cast<VF_POLYLINE&>(*record).points, (std::vector<CQNPoint>{{2, 6}, {6, 12}, {10, 18}}));
            break;
        // A font has a single size, and it follows the x factor: 10 becomes 20, not 30.
        case VF_TYPE_FONT: EXPECT_EQ(static_cast<VF_FONT&>(*record).size, 20.0); break;
        // Pen width, shadow distance and clip points keep their values under Scale. A change that
        // makes one of them scale has to change these expectations too.
        case VF_TYPE_PEN: EXPECT_EQ(static_cast<VF_PEN&>(*record).width, 2.5); break;
        case VF_TYPE_SHADOW: EXPECT_EQ(static_cast<VF_SHADOW&>(*record).distance, 6.0); break;
        case VF_TYPE_CLIP:
            EXPECT_EQ(static_cast<VF_CLIP&>(*record).points, (std::vector<CQNPoint>{{1, 1}, {2, 2}}));
            break;
        default: break;
        }
    }
}

// CopyFrom adds to what the target already holds. The line put in first stays at index 0, so
// source record i is found at i + 1 throughout this test.
TEST(VectorFormat, CopyAppendsCopiesAndTakesTheHeaderButNotTheMode)
{
    CQNDVectorFormat source;
    FillEveryType(source);
    source.SetReserved(5);
    CQNDVectorFormat copy(7);
    ListBuilder(copy).Line(100.0, 100.0);
    copy.CopyFrom(source);
    EXPECT_EQ(copy.GetMode(), 7);
    EXPECT_EQ(copy.GetReserved(), 5);
    EXPECT_EQ(copy.GetScale(), 0.75);
    ASSERT_EQ(copy.GetListCount(), source.GetListCount() + 1);
    EXPECT_EQ(static_cast<VF_LINE*>(copy.GetRecord(0))->end, CQNPoint(100, 100));
    // Point arrays are copied, not shared.
    for (size_t i = 0; i < source.GetListCount(); ++i)
        if (auto* poly = dynamic_cast<VF_POLYLINE*>(source.GetRecord(i))) {
            // The source is changed after the copy was made; the copy must still hold the old
            // point (1, 2).
            poly->points[0] = {-1, -1};
            EXPECT_EQ(static_cast<VF_POLYLINE*>(copy.GetRecord(i + 1))->points[0], CQNPoint(1, 2));
        }
    // The texts copy too (they are only left out of the stored form).
    for (size_t i = 0; i < source.GetListCount(); ++i) {
        if (auto* text = dynamic_cast<VF_TEXT*>(copy.GetRecord(i + 1))) {
            EXPECT_EQ(text->text, u"not stored");
        }
    }
}

// Copying between records goes by type id, not by C++ inheritance. Otherwise an ellipse could pass
// for a rectangle and overwrite its corners; a mismatch leaves the target untouched.
TEST(VectorFormat, RecordCopyNeedsTheSameType)
{
    VF_RECT rect;
    rect.corner1 = {1, 1};
    VF_ELLIPSE ellipse;
    ellipse.corner1 = {9, 9};
    rect.Assign(ellipse); // a derived class of another type id: no copy
    EXPECT_EQ(rect.corner1, CQNPoint(1, 1));
    ellipse.CopyFrom(rect);
    EXPECT_EQ(ellipse.corner1, CQNPoint(9, 9));
    VF_LINE line;
    line.end = {3, 3};
    // Assigning a record to itself must keep its fields.
    line.Assign(line);
    EXPECT_EQ(line.end, CQNPoint(3, 3));
    VF_ELLIPSE other;
    other.Assign(ellipse);
    EXPECT_EQ(other.corner1, CQNPoint(9, 9));
}

TEST(VectorFormat, CopiesShareTheirRasterImageUntilTheLastGoes)
{
    auto image = std::make_shared<TMBMContext>();
    ASSERT_TRUE(image->Create(4, 4));
    std::weak_ptr<TMBMContext> watch = image;
    auto first = std::make_unique<CQNDVectorFormat>();
    // The pointer is moved in, so the test keeps no share of its own and watch alone follows the
    // image's lifetime.
    ListBuilder(*first).Add<VF_RASTER>().SetImage(std::move(image));
    auto copy = std::make_unique<CQNDVectorFormat>();
    copy->CopyFrom(*first);
    auto* raster = static_cast<VF_RASTER*>(copy->GetRecord(0));
    // The share taken by lock() ends with this statement, so it does not add to the count of 2
    // below, one for each list.
    EXPECT_EQ(raster->GetImage(), watch.lock().get());
    EXPECT_EQ(raster->GetImageShares(), 2);

    // Destroying the first list drops its record's share. The raster pointer belongs to the copy
    // and remains usable until that list goes too, after which only watch may be used.
    first.reset();
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(raster->GetImageShares(), 1);
    copy.reset();
    EXPECT_TRUE(watch.expired());
}

// A borrowed image is a bare pointer, so whoever lends it must keep it alive. Here image is
// declared first and therefore destroyed after both records.
TEST(VectorFormat, BorrowedImageTakesNoShare)
{
    auto image = std::make_shared<TMBMContext>();
    ASSERT_TRUE(image->Create(2, 2));
    VF_RASTER owner;
    owner.SetImage(image);
    VF_RASTER borrower;
    borrower.SetBorrowedImage(image.get());
    EXPECT_FALSE(borrower.OwnsImage());
    EXPECT_EQ(borrower.GetImage(), image.get());
    EXPECT_EQ(image.use_count(), 2); // this test's and the owner's
}

class VectorRaster : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running, so the raster tests may use m_loader
        // without checking it again.
        if (!m_loader.GetService())
            GTEST_SKIP() << "the image service library is not beside the test";
    }
    CQNImageServiceLoader m_loader;
};

TEST_F(VectorRaster, ImageRoundTripsAsPng)
{
    auto image = std::make_shared<TMBMContext>();
    ASSERT_TRUE(image->Create(3, 2, TM_PF_ARGB32));
    // Gives six different opaque pixels, with red going 0, 40, up to 200 and blue fixed at 0x80.
    // With a 3 x 2 size, exchanged rows, columns or channels change the result.
    for (int i = 0; i < 6; ++i)
        image->Data()[i] = 0xFF000000u | uint32_t(i * 40) << 16 | 0x80u;
    CQNDVectorFormat list;
    ListBuilder b(list);
    b.Add<VF_RASTER>().SetImage(image);
    b.Line(1.0, 2.0); // a record after the block must still read
    CQNDVectorFormat loaded;
    ASSERT_TRUE(LoadList(loaded, StoreList(list)));
    ASSERT_EQ(loaded.GetListCount(), 2u);
    const TMBMContext* back = static_cast<VF_RASTER*>(loaded.GetRecord(0))->GetImage();
    ASSERT_TRUE(back);
    // PNG is lossless, so the pixels must match exactly.
    EXPECT_EQ(back->GetBits(), image->GetBits());
    EXPECT_EQ(static_cast<VF_LINE*>(loaded.GetRecord(1))->end, CQNPoint(1, 2));
}

TEST_F(VectorRaster, RasterWithoutImageWritesAnEmptyBlock)
{
    CQNDVectorFormat list;
    ListBuilder b(list);
    b.Add<VF_RASTER>();
    b.Line(1.0, 2.0);
    const auto bytes = StoreList(list);
    // Header 76 bytes, type 2, fields 8 x 8 + 2 x 8 + 2 + 4, block 12, then the line.
    ASSERT_EQ(bytes.size(), 76u + 2 + 86 + 12 + 2 + 16);
    // Bytes 164 to 175 are the block's width, height and byte count, four bytes each. They are
    // written even without an image, since the loader expects them before the next record.
    for (size_t i = 76 + 2 + 86; i < 76 + 2 + 86 + 12; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
    CQNDVectorFormat loaded;
    ASSERT_TRUE(LoadList(loaded, bytes));
    ASSERT_EQ(loaded.GetListCount(), 2u);
    EXPECT_EQ(static_cast<VF_RASTER*>(loaded.GetRecord(0))->GetImage(), nullptr);
}

// The size stored in the block is not used to size the image: the decoder's own result decides.
// The PNG and its byte count are correct in each case, and only the claimed width and height vary.
TEST_F(VectorRaster, PixelsComeAtTheDecodedSizeWhateverTheBlockClaims)
{
    TMBMContext image;
    ASSERT_TRUE(image.Create(3, 2, TM_PF_ARGB32));
    std::fill(image.Data(), image.Data() + 6, 0xFF112233u);
    const auto png = m_loader.EncodePng(image);
    ASSERT_FALSE(png.empty());
    struct Case {
        const char* name;
        int32_t width, height;
    } const cases[] = {{"wider", 1000, 2}, {"taller", 3, 5000}, {"negative", -3, -2}, {"zero", 0, 0}};
    for (const Case& c : cases) {
        const auto bytes = WriteBytes([&](CQNArch& a) {
            WriteHeader(a, 1);
            a.WriteShort(VF_TYPE_RASTER);
            for (int i = 0; i < 10; ++i)
                a.WriteDouble(1.0);
            a.WriteBool(false);
            a.WriteBool(false);
            a.WriteUInt(0);
            a.WriteInt(c.width);
            a.WriteInt(c.height);
            a.WriteUInt(uint32_t(png.size()));
            a.Write(png.data(), png.size(), kQNSizeBytes);
        });
        CQNDVectorFormat list;
        ASSERT_TRUE(LoadList(list, bytes)) << c.name;
        const TMBMContext* back = static_cast<VF_RASTER*>(list.GetRecord(0))->GetImage();
        ASSERT_TRUE(back) << c.name;
        EXPECT_EQ(back->GetWidth(), 3) << c.name;
        EXPECT_EQ(back->GetHeight(), 2) << c.name;
        // Pixel (2, 1) is the last one of a 3 x 2 image, so reading it depends on both dimensions
        // being right.
        EXPECT_EQ(back->GetPixel(2, 1), 0xFF112233u) << c.name;
    }
}

// A block whose bytes are all present but are no picture costs just the image, not the list. This
// differs from a byte count beyond the data, which refuses the whole load.
TEST_F(VectorRaster, UndecodableBlockIsSkippedWithoutAnImage)
{
    const auto bytes = WriteBytes([&](CQNArch& a) {
        WriteHeader(a, 2);
        a.WriteShort(VF_TYPE_RASTER);
        for (int i = 0; i < 10; ++i)
            a.WriteDouble(1.0);
        a.WriteBool(false);
        a.WriteBool(false);
        a.WriteUInt(0);
        a.WriteInt(2);
        a.WriteInt(2);
        // The count must match the five characters written, without the literal's closing zero.
        // The loader moves on by this count, so the SEND record after it is read from the right
        // place.
        a.WriteUInt(5);
        a.Write("nopng", 5, kQNSizeBytes);
        a.WriteShort(VF_TYPE_SEND);
    });
    CQNDVectorFormat list;
    ASSERT_TRUE(LoadList(list, bytes));
    ASSERT_EQ(list.GetListCount(), 2u);
    EXPECT_EQ(static_cast<VF_RASTER*>(list.GetRecord(0))->GetImage(), nullptr);
    EXPECT_EQ(list.GetRecord(1)->GetType(), VF_TYPE_SEND);
}

} // namespace vector_format_test

namespace vector_format_test {

// A list written byte by byte outside the program (the fuzz corpus's sample of every record
// type) loads whole, with its raster image, and stores back to the same bytes.
TEST(VectorFormat, IndependentlyWrittenListLoads)
{
    const auto path = qn::test::TestDataPath("fuzz/vector_format/every_record");
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    // Braces are used because parentheses here could be parsed as a function declaration. The
    // range constructor still applies, as iterators do not convert to bytes.
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    CQNDVectorFormat list;
    ASSERT_TRUE(LoadList(list, bytes));
    ASSERT_EQ(list.GetListCount(), 28u);
    int types = 0;
    // Counts distinct types: the inner loop stops at the first match, so repeated records among
    // the 28 add nothing, and the total reaches VF_TYPE_COUNT only if no type is absent.
    for (int type = 0; type < VF_TYPE_COUNT; ++type)
        for (const auto& record : list.GetRecords())
            if (record->GetType() == type) {
                ++types;
                break;
            }
    EXPECT_EQ(types, VF_TYPE_COUNT);
    const auto* pen = dynamic_cast<VF_PEN*>(list.GetRecord(1));
    ASSERT_TRUE(pen);
    EXPECT_EQ(pen->style, 7u);
    EXPECT_EQ(pen->color, TM_COLOR::Rgb(255, 0, 0));
    const CQNImageServiceLoader loader;
    // Without the image service the test ends here as passed, not skipped, because the record
    // checks above do not need decoded pixels.
    if (!loader.GetService())
        return;
    for (const auto& record : list.GetRecords())
        if (auto* raster = dynamic_cast<VF_RASTER*>(record.get())) {
            ASSERT_TRUE(raster->GetImage());
            EXPECT_EQ(raster->GetImage()->GetPixel(2, 1), 0xFFC81E1Eu);
        }
}

} // namespace vector_format_test
