#pragma once
// The records of a vector picture's display list (CQNDVectorFormat): 22 record classes with
// fixed type ids 0-21. The ids and the stored layouts below are what stored pictures hold;
// never renumber them.
//
// Every record stores only the fields listed with it (all little-endian through the
// archive): what is not stored (the text of VF_TEXT, the face name of VF_FONT, the rotation
// of VF_RASTER, the text of VF_ASSERT) reads back as its default.
//
// Scale multiplies points and corners by (sx, sy); VF_FONT's size by min(sx, sy); the other
// records keep their values. CopyFrom copies only from a record of the same type id and
// otherwise leaves the record as it was; Assign does the same and nothing with itself.
//
// Each record class has a class record named after it whose base is VF_RECORD (also for
// VF_ELLIPSE and VF_SHADOW, which derive from VF_RECT and VF_BRUSH in C++).
//
// Loading checks every count against the bytes that remain, and refuses (fails the
// archive) a negative clip count; a failed read leaves the archive failed and the record
// with whatever it had read.

#include "graphics/TMBMContext.h"
#include "graphics/TMColor.h"
#include "kernel/QNArch.h"
#include "kernel/QNGeometry.h"
#include "kernel/RTTIObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

QN_DECLARE_CLASS_RECORD(VF_RECORD);
QN_DECLARE_CLASS_RECORD(VF_LINE);
QN_DECLARE_CLASS_RECORD(VF_ARC);
QN_DECLARE_CLASS_RECORD(VF_GBEGIN);
QN_DECLARE_CLASS_RECORD(VF_GSTART);
QN_DECLARE_CLASS_RECORD(VF_GEND);
QN_DECLARE_CLASS_RECORD(VF_SBEGIN);
QN_DECLARE_CLASS_RECORD(VF_SEND);
QN_DECLARE_CLASS_RECORD(VF_TEXT);
QN_DECLARE_CLASS_RECORD(VF_RASTER);
QN_DECLARE_CLASS_RECORD(VF_SPLINE);
QN_DECLARE_CLASS_RECORD(VF_ELLIPSE);
QN_DECLARE_CLASS_RECORD(VF_RECT);
QN_DECLARE_CLASS_RECORD(VF_POLYLINE);
QN_DECLARE_CLASS_RECORD(VF_PEN);
QN_DECLARE_CLASS_RECORD(VF_BRUSH);
QN_DECLARE_CLASS_RECORD(VF_SHADOW);
QN_DECLARE_CLASS_RECORD(VF_FONT);
QN_DECLARE_CLASS_RECORD(VF_TEXTCOLORS);
QN_DECLARE_CLASS_RECORD(VF_PATH_BEGIN);
QN_DECLARE_CLASS_RECORD(VF_PATH_END);
QN_DECLARE_CLASS_RECORD(VF_CLIP);
QN_DECLARE_CLASS_RECORD(VF_ASSERT);

// Type ids as stored (int16 before each record).
enum VFRecordTypeEnum : int {
    VF_TYPE_LINE = 0,
    VF_TYPE_ARC = 1,
    VF_TYPE_GBEGIN = 2,
    VF_TYPE_GSTART = 3,
    VF_TYPE_GEND = 4,
    VF_TYPE_SBEGIN = 5,
    VF_TYPE_SEND = 6,
    VF_TYPE_TEXT = 7,
    VF_TYPE_RASTER = 8,
    VF_TYPE_SPLINE = 9,
    VF_TYPE_ELLIPSE = 10,
    VF_TYPE_RECT = 11,
    VF_TYPE_POLYLINE = 12,
    VF_TYPE_PEN = 13,
    VF_TYPE_BRUSH = 14,
    VF_TYPE_SHADOW = 15,
    VF_TYPE_FONT = 16,
    VF_TYPE_TEXTCOLORS = 17,
    VF_TYPE_PATH_BEGIN = 18,
    VF_TYPE_PATH_END = 19,
    VF_TYPE_CLIP = 20,
    VF_TYPE_ASSERT = 21,
    VF_TYPE_COUNT = 22,
};

// Four doubles as stored, left, top, right, bottom, kept exactly as given (not normalised).
struct VFRectD {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    double Width() const { return right - left; }
    double Height() const { return bottom - top; }
    friend bool operator==(const VFRectD&, const VFRectD&) = default;
};

class VF_RECORD : public RTTIObject {
public:
    QN_RTTI_CLASS(VF_RECORD)
    ~VF_RECORD() override = default;
    virtual void Serialize(CQNArch& archive) = 0;
    virtual int GetType() const = 0;
    virtual void Scale(double /*sx*/, double /*sy*/) {}
    void Assign(const VF_RECORD& other)
    {
        if (&other != this)
            CopyFrom(other);
    }
    virtual void CopyFrom(const VF_RECORD& other) = 0;
};

// The factory: a new default record of the type id, null outside 0-21.
std::unique_ptr<VF_RECORD> VFCreateRecord(int type);

namespace vf_detail {
// CopyFrom of a record class T: a field copy from a record of T's own type id only.
template <class T>
void CopyIfSameType(T& self, const VF_RECORD& other)
{
    if (other.GetType() != self.GetType())
        return;
    if (const T* o = dynamic_cast<const T*>(&other))
        self = *o;
}
} // namespace vf_detail

#define VF_RECORD_CLASS(Name, Id)                                                                   \
    QN_RTTI_CLASS(Name)                                                                             \
    static constexpr int kType = Id;                                                                \
    int GetType() const override { return kType; }                                                  \
    void CopyFrom(const VF_RECORD& other) override { vf_detail::CopyIfSameType(*this, other); }

class VF_LINE : public VF_RECORD {
public:
    VF_RECORD_CLASS(VF_LINE, VF_TYPE_LINE)
    void Serialize(CQNArch& archive) override;
    void Scale(double sx, double sy) override;
    CQNPoint end;
};

// Angles in radians; `second` is kept and stored but never drawn.
class VF_ARC : public VF_RECORD {
public:
    VF_RECORD_CLASS(VF_ARC, VF_TYPE_ARC)
    void Serialize(CQNArch& archive) override;
    void Scale(double sx, double sy) override;
    CQNPoint corner1;
    CQNPoint corner2;
    double start = 0.0;
    double second = 0.0;
    double sweep = 0.0;
};

class VF_GBEGIN : public VF_RECORD {
public:
    VF_RECORD_CLASS(VF_GBEGIN, VF_TYPE_GBEGIN)
    void Serialize(CQNArch& archive) override;
    bool fill = false;
    bool stroke = false;
};

class VF_GSTART : public VF_RECORD {
public:
    VF_RECORD_CLASS(VF_GSTART, VF_TYPE_GSTART)
    void Serialize(CQNArch& archive) override;
    void Scale(double sx, double sy) override;
    CQNPoint start;
};

// Records without fields.
#define VF_EMPTY_RECORD(Name, Id)                                                                   \
    class Name : public VF_RECORD {                                                                 \
    public:                                                                                         \
        VF_RECORD_CLASS(Name, Id)                                                                   \
        void Serialize(CQNArch&) override {}                                                        \
    };
VF_EMPTY_RECORD(VF_GEND, VF_TYPE_GEND)
VF_EMPTY_RECORD(VF_SBEGIN, VF_TYPE_SBEGIN)
VF_EMPTY_RECORD(VF_SEND, VF_TYPE_SEND)
VF_EMPTY_RECORD(VF_PATH_BEGIN, VF_TYPE_PATH_BEGIN)
VF_EMPTY_RECORD(VF_PATH_END, VF_TYPE_PATH_END)
#undef VF_EMPTY_RECORD

// The text is not stored: a loaded text record has an empty text.
class VF_TEXT : public VF_RECORD {
public:
    VF_RECORD_CLASS(VF_TEXT, VF_TYPE_TEXT)
    void Serialize(CQNArch& archive) override;
    void Scale(double sx, double sy) override;
    CQNPoint corner1;
    CQNPoint corner2;
    std::u16string text;
    bool boundedHeight = true;
};

// A raster image. Copies share the image: each record that owns a share keeps it alive,
// the last one to let go deletes it. A record may also show an image it does not own (kept
// alive elsewhere), which never changes the shares.
//
// Image block (after the fields): int32 width, int32 height, uint32 byte count n, then n
// bytes of PNG through the image service. A record without an image, or one the service
// cannot encode (or without a service), writes an empty block (0, 0, 0) so the list stays
// readable; reading skips the bytes of a block it cannot decode and keeps no image.
class VF_RASTER : public VF_RECORD {
public:
    VF_RECORD_CLASS(VF_RASTER, VF_TYPE_RASTER)
    void Serialize(CQNArch& archive) override;
    void Scale(double sx, double sy) override;

    const TMBMContext* GetImage() const { return m_shared ? m_shared.get() : m_borrowed; }
    // Takes a share of the image (null: none), releasing the one held.
    void SetImage(std::shared_ptr<TMBMContext> image);
    // Shows an image owned elsewhere, releasing the share held.
    void SetBorrowedImage(const TMBMContext* image);
    bool OwnsImage() const { return m_borrowed == nullptr; }
    // Shares of the image held by records (0 for an image no record owns).
    long GetImageShares() const { return m_shared.use_count(); }

    double naturalWidth = 0.0;
    double naturalHeight = 0.0;
    VFRectD destination;
    VFRectD clip;
    double rotation = 0.0; // radians, not stored
    bool clipped = false;
    bool stretched = false;
    uint32_t imageId = 0;

private:
    void WriteImageBlock(CQNArch& archive) const;
    void ReadImageBlock(CQNArch& archive);

    std::shared_ptr<TMBMContext> m_shared;
    const TMBMContext* m_borrowed = nullptr;
};

class VF_SPLINE : public VF_RECORD {
public:
    VF_RECORD_CLASS(VF_SPLINE, VF_TYPE_SPLINE)
    void Serialize(CQNArch& archive) override;
    void Scale(double sx, double sy) override;
    CQNPoint points[4]; // start, control 1, control 2, end
};

class VF_RECT : public VF_RECORD {
public:
    VF_RECORD_CLASS(VF_RECT, VF_TYPE_RECT)
    void Serialize(CQNArch& archive) override;
    void Scale(double sx, double sy) override;
    CQNPoint corner1;
    CQNPoint corner2;
};

class VF_ELLIPSE : public VF_RECT {
public:
    VF_RECORD_CLASS(VF_ELLIPSE, VF_TYPE_ELLIPSE)
};

class VF_POLYLINE : public VF_RECORD {
public:
    VF_RECORD_CLASS(VF_POLYLINE, VF_TYPE_POLYLINE)
    void Serialize(CQNArch& archive) override;
    void Scale(double sx, double sy) override;
    std::vector<CQNPoint> points;
};

// Dash style as CTMPen numbers it; playing draws 0-4 as they are and any other as 3.
class VF_PEN : public VF_RECORD {
public:
    VF_RECORD_CLASS(VF_PEN, VF_TYPE_PEN)
    void Serialize(CQNArch& archive) override;
    TM_COLOR color;
    double width = 1.0;
    uint32_t style = 1;
};

// Fill kinds: 0 none, 1 solid, 2-49 hatch index kind - 2, 50 and above solid.
class VF_BRUSH : public VF_RECORD {
public:
    VF_RECORD_CLASS(VF_BRUSH, VF_TYPE_BRUSH)
    void Serialize(CQNArch& archive) override;
    uint32_t kind = 1;
    TM_COLOR color1;
    TM_COLOR color2;
};

// A shadow: hatch index = kind; the offset's direction term (radians) and distance.
class VF_SHADOW : public VF_BRUSH {
public:
    VF_RECORD_CLASS(VF_SHADOW, VF_TYPE_SHADOW)
    void Serialize(CQNArch& archive) override;
    double direction = 0.0;
    double distance = 0.0;
};

// The face name and the flag byte are not stored: a loaded font record has an empty face.
class VF_FONT : public VF_RECORD {
public:
    VF_RECORD_CLASS(VF_FONT, VF_TYPE_FONT)
    void Serialize(CQNArch& archive) override;
    void Scale(double sx, double sy) override;
    int32_t style = 0;
    uint8_t flag = 0;
    uint8_t secondByte = 0;
    double size = 0.0; // points
    std::u16string face;
    double secondDouble = 0.0;
    TM_COLOR color;
    int32_t textFlags = 0;
};

class VF_TEXTCOLORS : public VF_RECORD {
public:
    VF_RECORD_CLASS(VF_TEXTCOLORS, VF_TYPE_TEXTCOLORS)
    void Serialize(CQNArch& archive) override;
    TM_COLOR foreground;
    TM_COLOR background;
};

class VF_CLIP : public VF_RECORD {
public:
    VF_RECORD_CLASS(VF_CLIP, VF_TYPE_CLIP)
    void Serialize(CQNArch& archive) override;
    int32_t mode = 0;
    std::vector<CQNPoint> points;
};

// A marker with a short text; nothing of it is stored.
class VF_ASSERT : public VF_RECORD {
public:
    VF_RECORD_CLASS(VF_ASSERT, VF_TYPE_ASSERT)
    void Serialize(CQNArch&) override {}
    static constexpr size_t kMaxText = 20;
    std::u16string text;
};
