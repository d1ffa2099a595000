#pragma once
// Building vector lists record by record, and storing and loading them through an archive
// in memory, for the vector format and vector drawing tests.

#include "drawing/vector/QNDVectorFormat.h"
#include "kernel/QNArch.h"
#include "kernel/QNMemoryFile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace qn::test {

// Appends records of the list one call at a time.
class ListBuilder {
public:
    explicit ListBuilder(CQNDVectorFormat& list) : m_list(list) {}

    template <class T>
    T& Add()
    {
        auto record = std::make_unique<T>();
        T& ref = *record;
        m_list.Append(std::move(record));
        return ref;
    }
    ListBuilder& SBegin() { Add<VF_SBEGIN>(); return *this; }
    ListBuilder& SEnd() { Add<VF_SEND>(); return *this; }
    ListBuilder& GBegin(bool fill, bool stroke)
    {
        auto& r = Add<VF_GBEGIN>();
        r.fill = fill;
        r.stroke = stroke;
        return *this;
    }
    ListBuilder& GStart(double x, double y) { Add<VF_GSTART>().start = {x, y}; return *this; }
    ListBuilder& GEnd() { Add<VF_GEND>(); return *this; }
    ListBuilder& Line(double x, double y) { Add<VF_LINE>().end = {x, y}; return *this; }
    ListBuilder& Rect(double x1, double y1, double x2, double y2)
    {
        auto& r = Add<VF_RECT>();
        r.corner1 = {x1, y1};
        r.corner2 = {x2, y2};
        return *this;
    }
    ListBuilder& Ellipse(double x1, double y1, double x2, double y2)
    {
        auto& r = Add<VF_ELLIPSE>();
        r.corner1 = {x1, y1};
        r.corner2 = {x2, y2};
        return *this;
    }
    ListBuilder& Pen(const TM_COLOR& color, double width, uint32_t style)
    {
        auto& r = Add<VF_PEN>();
        r.color = color;
        r.width = width;
        r.style = style;
        return *this;
    }
    ListBuilder& Brush(uint32_t kind, const TM_COLOR& c1, const TM_COLOR& c2 = TM_COLOR::Rgb(255, 255, 255))
    {
        auto& r = Add<VF_BRUSH>();
        r.kind = kind;
        r.color1 = c1;
        r.color2 = c2;
        return *this;
    }
    ListBuilder& Text(double x1, double y1, double x2, double y2, std::u16string text, bool bounded = true)
    {
        auto& r = Add<VF_TEXT>();
        r.corner1 = {x1, y1};
        r.corner2 = {x2, y2};
        r.text = std::move(text);
        r.boundedHeight = bounded;
        return *this;
    }
    // One stroked (and maybe filled) geometry of lines in a section of its own.
    ListBuilder& LineSection(std::vector<CQNPoint> points, bool fill = false)
    {
        SBegin().GBegin(fill, true).GStart(points.front().x, points.front().y);
        for (size_t i = 1; i < points.size(); ++i)
            Line(points[i].x, points[i].y);
        return GEnd().SEnd();
    }

private:
    CQNDVectorFormat& m_list;
};

// The bytes an archive writes through fn.
inline std::vector<uint8_t> WriteBytes(const std::function<void(CQNArch&)>& fn)
{
    auto file = CQNMemoryFile::MakeGrowable(4096, 1 << 16);
    {
        CQNArch archive(*file, false);
        fn(archive);
        archive.Flush();
    }
    const auto size = static_cast<size_t>(file->Tell());
    return std::vector<uint8_t>(file->GetBuffer(), file->GetBuffer() + size);
}

inline std::vector<uint8_t> StoreList(CQNDVectorFormat& list)
{
    return WriteBytes([&](CQNArch& archive) { list.Serialize(archive); });
}

// True when the whole list was accepted.
inline bool LoadList(CQNDVectorFormat& list, const std::vector<uint8_t>& bytes, size_t size = SIZE_MAX)
{
    CQNArch archive(static_cast<const void*>(bytes.data()), std::min(size, bytes.size()), true);
    list.Serialize(archive);
    return !archive.IsFailed();
}

// The list header as stored: two points, bounds, scale, then the record count.
inline void WriteHeader(CQNArch& archive, uint32_t count)
{
    for (int i = 0; i < 8; ++i)
        archive.WriteDouble(double(i));
    archive.WriteDouble(1.0);
    archive.WriteUInt(count);
}

} // namespace qn::test
