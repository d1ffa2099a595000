/*
 * Stores, loads, copies and scales the list through each record's own Serialize, Assign and Scale,
 * so this code knows type ids but no record's fields. Storing writes the id ahead of the fields;
 * loading hands that id to VFCreateRecord to get an object that can read them. Loading and copying
 * both build new records, so no two lists share one.
 */
#include "drawing/vector/QNDVectorFormat.h"

#include <algorithm>

namespace {

// The smallest stored record: its int16 type id alone.
constexpr uint64_t kMinRecordBytes = 2;
// Room reserved ahead of a load; a longer list grows as it reads.
constexpr uint32_t kMaxReserve = 1u << 16;

void SerializeHeader(CQNArch& archive, CQNPoint& first, CQNPoint& second, VFRectD& bounds, double& scale)
{
    // One array serves both directions, so its order is the stored order; moving an entry would
    // misread pictures already stored.
    double* values[] = {&first.x, &first.y, &second.x, &second.y, &bounds.left,
                        &bounds.top, &bounds.right, &bounds.bottom, &scale};
    for (double* v : values) {
        if (archive.IsStoring())
            archive.WriteDouble(*v);
        else
            archive.ReadDouble(*v);
    }
}

// Pens, brushes and shadows are left out, so a pen of width 2 is still 2 wide after the picture
// doubles.
bool IsScaledType(int type)
{
    switch (type) {
    case VF_TYPE_LINE:
    case VF_TYPE_ARC:
    case VF_TYPE_GSTART:
    case VF_TYPE_TEXT:
    case VF_TYPE_RASTER:
    case VF_TYPE_SPLINE:
    case VF_TYPE_ELLIPSE:
    case VF_TYPE_RECT:
    case VF_TYPE_POLYLINE:
    case VF_TYPE_FONT: return true;
    default: return false;
    }
}

} // namespace

void CQNDVectorFormat::Serialize(CQNArch& archive)
{
    if (archive.IsStoring()) {
        SerializeHeader(archive, m_firstPoint, m_secondPoint, m_bounds, m_scale);
        archive.WriteUInt(uint32_t(m_records.size()));
        for (const auto& record : m_records) {
            archive.WriteShort(int16_t(record->GetType()));
            record->Serialize(archive);
        }
        return;
    }

    // Read into a fresh list: a refused load leaves this one as it was.
    CQNPoint first, second;
    VFRectD bounds;
    double scale = 1.0;
    SerializeHeader(archive, first, second, bounds, scale);
    uint32_t count = 0;
    if (!archive.ReadCount(count, kMinRecordBytes))
        return;
    std::vector<std::unique_ptr<VF_RECORD>> records;
    // A count of 1,000,000 reserves 65,536 slots; the vector grows past that only as records
    // really arrive.
    records.reserve(std::min(count, kMaxReserve));
    for (uint32_t i = 0; i < count && !archive.IsFailed(); ++i) {
        int16_t type = -1;
        archive.ReadShort(type);
        // Leave before the lookup: a type that could not be read would otherwise be reported as an
        // unknown one.
        if (archive.IsFailed())
            break;
        auto record = VFCreateRecord(type);
        if (!record) {
            // Nothing tells how long an unknown record is: the rest cannot be read.
            archive.SetFailure(EQNArchFailure::BadValue);
            break;
        }
        record->Serialize(archive);
        records.push_back(std::move(record));
    }
    // A record that failed halfway may already be in the local list, which is dropped here.
    if (archive.IsFailed())
        return;
    m_firstPoint = first;
    m_secondPoint = second;
    m_bounds = bounds;
    m_scale = scale;
    m_records = std::move(records);
}

void CQNDVectorFormat::Append(std::unique_ptr<VF_RECORD> record)
{
    if (record)
        m_records.push_back(std::move(record));
}

void CQNDVectorFormat::CopyFrom(const CQNDVectorFormat& other)
{
    // Copying a list onto itself would append its own records and double it.
    if (&other == this)
        return;
    m_scale = other.m_scale;
    m_firstPoint = other.m_firstPoint;
    m_secondPoint = other.m_secondPoint;
    m_bounds = other.m_bounds;
    m_reserved = other.m_reserved;
    // Three records here and five there make eight, the old ones first; call ClearRecords
    // beforehand to replace instead.
    m_records.reserve(m_records.size() + other.m_records.size());
    for (const auto& record : other.m_records) {
        auto copy = VFCreateRecord(record->GetType());
        if (!copy)
            continue;
        copy->Assign(*record);
        m_records.push_back(std::move(copy));
    }
}

void CQNDVectorFormat::Scale(double sx, double sy)
{
    if (sx == 1.0 && sy == 1.0)
        return;
    for (const auto& record : m_records)
        if (IsScaledType(record->GetType()))
            record->Scale(sx, sy);
}
