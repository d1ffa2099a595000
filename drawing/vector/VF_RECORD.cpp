/*
 * Gives each record type its stored form and its way of scaling, and turns a stored type id into
 * an empty record. A Serialize method runs in both directions through small helpers that ask the
 * archive which way it goes, so one sequence of calls fixes the layout for writing and reading
 * alike. Records with a variable number of points store a count first and check it against the
 * remaining bytes before allocating. The raster record ends with its image as a PNG block, encoded
 * and decoded by the process's image service.
 */
#include "drawing/vector/VF_RECORD.h"

#include "graphics/QNImageService.h"

#include <algorithm>

#define R(Name) &QN_CLASS_RECORD(Name)
QN_DEFINE_CLASS_RECORD(VF_RECORD, R(RTTIObject));
QN_DEFINE_CLASS_RECORD(VF_LINE, R(VF_RECORD));
QN_DEFINE_CLASS_RECORD(VF_ARC, R(VF_RECORD));
QN_DEFINE_CLASS_RECORD(VF_GBEGIN, R(VF_RECORD));
QN_DEFINE_CLASS_RECORD(VF_GSTART, R(VF_RECORD));
QN_DEFINE_CLASS_RECORD(VF_GEND, R(VF_RECORD));
QN_DEFINE_CLASS_RECORD(VF_SBEGIN, R(VF_RECORD));
QN_DEFINE_CLASS_RECORD(VF_SEND, R(VF_RECORD));
QN_DEFINE_CLASS_RECORD(VF_TEXT, R(VF_RECORD));
QN_DEFINE_CLASS_RECORD(VF_RASTER, R(VF_RECORD));
QN_DEFINE_CLASS_RECORD(VF_SPLINE, R(VF_RECORD));
QN_DEFINE_CLASS_RECORD(VF_ELLIPSE, R(VF_RECORD));
QN_DEFINE_CLASS_RECORD(VF_RECT, R(VF_RECORD));
QN_DEFINE_CLASS_RECORD(VF_POLYLINE, R(VF_RECORD));
QN_DEFINE_CLASS_RECORD(VF_PEN, R(VF_RECORD));
QN_DEFINE_CLASS_RECORD(VF_BRUSH, R(VF_RECORD));
QN_DEFINE_CLASS_RECORD(VF_SHADOW, R(VF_RECORD));
QN_DEFINE_CLASS_RECORD(VF_FONT, R(VF_RECORD));
QN_DEFINE_CLASS_RECORD(VF_TEXTCOLORS, R(VF_RECORD));
QN_DEFINE_CLASS_RECORD(VF_PATH_BEGIN, R(VF_RECORD));
QN_DEFINE_CLASS_RECORD(VF_PATH_END, R(VF_RECORD));
QN_DEFINE_CLASS_RECORD(VF_CLIP, R(VF_RECORD));
QN_DEFINE_CLASS_RECORD(VF_ASSERT, R(VF_RECORD));
#undef R

namespace {

// Two doubles of 8 bytes each, as SerializePoint writes them; the count checks rely on this
// matching.
constexpr uint64_t kPointBytes = 16;

void SerializePoint(CQNArch& archive, CQNPoint& p)
{
    if (archive.IsStoring()) {
        archive.WriteDouble(p.x);
        archive.WriteDouble(p.y);
    } else {
        archive.ReadDouble(p.x);
        archive.ReadDouble(p.y);
    }
}

void SerializeDouble(CQNArch& archive, double& v)
{
    if (archive.IsStoring())
        archive.WriteDouble(v);
    else
        archive.ReadDouble(v);
}

void SerializeBool(CQNArch& archive, bool& v)
{
    if (archive.IsStoring())
        archive.WriteBool(v);
    else
        archive.ReadBool(v);
}

void SerializeUInt(CQNArch& archive, uint32_t& v)
{
    if (archive.IsStoring())
        archive.WriteUInt(v);
    else
        archive.ReadUInt(v);
}

void SerializeInt(CQNArch& archive, int32_t& v)
{
    if (archive.IsStoring())
        archive.WriteInt(v);
    else
        archive.ReadInt(v);
}

void SerializeRect(CQNArch& archive, VFRectD& r)
{
    SerializeDouble(archive, r.left);
    SerializeDouble(archive, r.top);
    SerializeDouble(archive, r.right);
    SerializeDouble(archive, r.bottom);
}

// Reads count points into a new array; the count was checked against the bytes left.
void ReadPoints(CQNArch& archive, std::vector<CQNPoint>& points, uint32_t count)
{
    // Filled apart from the record's own points, so a read that fails partway leaves those as they
    // were.
    std::vector<CQNPoint> read(count);
    for (CQNPoint& p : read) {
        SerializePoint(archive, p);
        if (archive.IsFailed())
            return;
    }
    points = std::move(read);
}

void ScalePoint(CQNPoint& p, double sx, double sy)
{
    p.x *= sx;
    p.y *= sy;
}

void ScaleRect(VFRectD& r, double sx, double sy)
{
    r.left *= sx;
    r.right *= sx;
    r.top *= sy;
    r.bottom *= sy;
}

// Gives every record type a creator of the same signature, so that one table of plain function
// pointers can hold them all.
template <class T>
std::unique_ptr<VF_RECORD> Make()
{
    return std::make_unique<T>();
}

using Creator = std::unique_ptr<VF_RECORD> (*)();
// Indexed by type id.
constexpr Creator kCreators[VF_TYPE_COUNT] = {
    &Make<VF_LINE>,    &Make<VF_ARC>,        &Make<VF_GBEGIN>,     &Make<VF_GSTART>,    &Make<VF_GEND>,
    &Make<VF_SBEGIN>,  &Make<VF_SEND>,       &Make<VF_TEXT>,       &Make<VF_RASTER>,    &Make<VF_SPLINE>,
    &Make<VF_ELLIPSE>, &Make<VF_RECT>,       &Make<VF_POLYLINE>,   &Make<VF_PEN>,       &Make<VF_BRUSH>,
    &Make<VF_SHADOW>,  &Make<VF_FONT>,       &Make<VF_TEXTCOLORS>, &Make<VF_PATH_BEGIN>, &Make<VF_PATH_END>,
    &Make<VF_CLIP>,    &Make<VF_ASSERT>,
};

} // namespace

// The id is the index into kCreators and is also what gets stored, so existing entries must keep
// their places and a new type goes at the end. Raising VF_TYPE_COUNT without adding a creator
// would leave a null pointer in the table, which the range check does not catch.
std::unique_ptr<VF_RECORD> VFCreateRecord(int type)
{
    // The id may come straight from a stream, where an int16 can be negative or too large; null
    // tells the caller it is unknown.
    if (type < 0 || type >= VF_TYPE_COUNT)
        return nullptr;
    return kCreators[type]();
}

// ---- point records -------------------------------------------------------------------------

void VF_LINE::Serialize(CQNArch& archive) { SerializePoint(archive, end); }
void VF_LINE::Scale(double sx, double sy) { ScalePoint(end, sx, sy); }

void VF_ARC::Serialize(CQNArch& archive)
{
    SerializePoint(archive, corner1);
    SerializePoint(archive, corner2);
    SerializeDouble(archive, start);
    SerializeDouble(archive, second);
    SerializeDouble(archive, sweep);
}

// Only the two corners move; start, second and sweep keep their values.
void VF_ARC::Scale(double sx, double sy)
{
    ScalePoint(corner1, sx, sy);
    ScalePoint(corner2, sx, sy);
}

void VF_GBEGIN::Serialize(CQNArch& archive)
{
    SerializeBool(archive, fill);
    SerializeBool(archive, stroke);
}

void VF_GSTART::Serialize(CQNArch& archive) { SerializePoint(archive, start); }
void VF_GSTART::Scale(double sx, double sy) { ScalePoint(start, sx, sy); }

void VF_TEXT::Serialize(CQNArch& archive)
{
    SerializePoint(archive, corner1);
    SerializePoint(archive, corner2);
    SerializeBool(archive, boundedHeight);
}

// Resizes the text's box only. The letters follow through the VF_FONT record, which scales on its
// own.
void VF_TEXT::Scale(double sx, double sy)
{
    ScalePoint(corner1, sx, sy);
    ScalePoint(corner2, sx, sy);
}

// No count is stored, so the number of points is part of the layout and must be the same when
// writing and reading.
void VF_SPLINE::Serialize(CQNArch& archive)
{
    for (CQNPoint& p : points)
        SerializePoint(archive, p);
}

void VF_SPLINE::Scale(double sx, double sy)
{
    for (CQNPoint& p : points)
        ScalePoint(p, sx, sy);
}

void VF_RECT::Serialize(CQNArch& archive)
{
    SerializePoint(archive, corner1);
    SerializePoint(archive, corner2);
}

void VF_RECT::Scale(double sx, double sy)
{
    ScalePoint(corner1, sx, sy);
    ScalePoint(corner2, sx, sy);
}

void VF_POLYLINE::Serialize(CQNArch& archive)
{
    if (archive.IsStoring()) {
        archive.WriteUInt(uint32_t(points.size()));
        for (CQNPoint& p : points)
            SerializePoint(archive, p);
        return;
    }
    uint32_t count = 0;
    // A count of 3 needs 48 more bytes. When the check fails, the record keeps its points and
    // nothing is allocated.
    if (archive.ReadCount(count, kPointBytes))
        ReadPoints(archive, points, count);
}

void VF_POLYLINE::Scale(double sx, double sy)
{
    for (CQNPoint& p : points)
        ScalePoint(p, sx, sy);
}

void VF_CLIP::Serialize(CQNArch& archive)
{
    // The mode precedes the count here, and the count is signed, unlike the polyline's; both are
    // part of the stored layout.
    SerializeInt(archive, mode);
    if (archive.IsStoring()) {
        archive.WriteInt(int32_t(points.size()));
        for (CQNPoint& p : points)
            SerializePoint(archive, p);
        return;
    }
    int32_t count = 0;
    archive.ReadInt(count);
    if (archive.IsFailed())
        return;
    // Must come before the cast below: -1 as uint64_t would become 18446744073709551615.
    if (count < 0) {
        archive.SetFailure(EQNArchFailure::BadValue);
        return;
    }
    if (archive.CheckCount(uint64_t(count), kPointBytes))
        ReadPoints(archive, points, uint32_t(count));
}

// ---- attribute records ---------------------------------------------------------------------

void VF_PEN::Serialize(CQNArch& archive)
{
    SerializeColor(archive, color);
    SerializeDouble(archive, width);
    SerializeUInt(archive, style);
}

void VF_BRUSH::Serialize(CQNArch& archive)
{
    SerializeColor(archive, color1);
    SerializeColor(archive, color2);
    SerializeUInt(archive, kind);
}

void VF_SHADOW::Serialize(CQNArch& archive)
{
    // The brush fields come first, so a stored shadow is a stored brush followed by two doubles.
    VF_BRUSH::Serialize(archive);
    SerializeDouble(archive, direction);
    SerializeDouble(archive, distance);
}

void VF_FONT::Serialize(CQNArch& archive)
{
    SerializeColor(archive, color);
    // Style and flags are signed in memory but travel as unsigned, so a value of -1 is written as
    // 4294967295 and turns back into -1 on loading. The locals start from the current values
    // because the same calls also store them.
    uint32_t bits = uint32_t(style);
    SerializeUInt(archive, bits);
    SerializeDouble(archive, size);
    SerializeDouble(archive, secondDouble);
    if (archive.IsStoring())
        archive.WriteUChar(secondByte);
    else
        archive.ReadUChar(secondByte);
    uint32_t flags = uint32_t(textFlags);
    SerializeUInt(archive, flags);
    // Storing must leave the record untouched, so the locals are copied back on loading only.
    if (archive.IsLoading()) {
        style = int32_t(bits);
        textFlags = int32_t(flags);
    }
}

// A font has one size for both axes, so the smaller factor is used and the text does not outgrow
// the tighter direction: size 12 with factors 2 and 0.5 becomes 6. The second double is not
// scaled.
void VF_FONT::Scale(double sx, double sy) { size *= std::min(sx, sy); }

void VF_TEXTCOLORS::Serialize(CQNArch& archive)
{
    SerializeColor(archive, foreground);
    SerializeColor(archive, background);
}

// ---- raster --------------------------------------------------------------------------------

void VF_RASTER::SetImage(std::shared_ptr<TMBMContext> image)
{
    m_shared = std::move(image);
    m_borrowed = nullptr;
}

void VF_RASTER::SetBorrowedImage(const TMBMContext* image)
{
    m_shared.reset();
    m_borrowed = image;
}

void VF_RASTER::Serialize(CQNArch& archive)
{
    SerializeRect(archive, clip);
    SerializeRect(archive, destination);
    SerializeDouble(archive, naturalWidth);
    SerializeDouble(archive, naturalHeight);
    SerializeBool(archive, clipped);
    SerializeBool(archive, stretched);
    SerializeUInt(archive, imageId);
    if (archive.IsStoring())
        WriteImageBlock(archive);
    else if (!archive.IsFailed())
        ReadImageBlock(archive);
}

void VF_RASTER::Scale(double sx, double sy)
{
    ScaleRect(destination, sx, sy);
    ScaleRect(clip, sx, sy);
    naturalWidth *= sx;
    naturalHeight *= sy;
}

void VF_RASTER::WriteImageBlock(CQNArch& archive) const
{
    const TMBMContext* image = GetImage();
    std::vector<uint8_t> png;
    if (image && image->IsValid()) {
        png = CQNImageServiceLoader::ForProcess().EncodePng(*image);
    }
    if (png.empty()) {
        // Nothing to encode: an empty block keeps the records after this one readable.
        archive.WriteInt(0);
        archive.WriteInt(0);
        archive.WriteUInt(0);
        return;
    }
    archive.WriteInt(image->GetWidth());
    archive.WriteInt(image->GetHeight());
    archive.WriteUInt(uint32_t(png.size()));
    archive.Write(png.data(), png.size(), kQNSizeBytes);
}

void VF_RASTER::ReadImageBlock(CQNArch& archive)
{
    SetImage(nullptr);
    int32_t width = 0, height = 0;
    archive.ReadInt(width);
    archive.ReadInt(height);
    uint32_t size = 0;
    if (!archive.ReadCount(size, 1) || size == 0)
        return;
    std::vector<uint8_t> bytes(size);
    if (archive.Read(bytes.data(), size, kQNSizeBytes) != size) {
        archive.SetFailure(EQNArchFailure::ShortRead);
        return;
    }
    // The stored width and height only describe the image: the pixels are taken at the
    // decoded image's own size, whatever the block claims.
    auto image = std::make_shared<TMBMContext>();
    if (CQNImageServiceLoader::ForProcess().DecodePng(bytes.data(), bytes.size(), *image))
        SetImage(std::move(image));
}
