#pragma once
// CQNDVectorFormat: a vector picture's display list, an ordered list of owned records
// (VF_RECORD.h) with a small header. The program reads, copies, scales, stores and plays
// such lists (playing is the vector drawing's), but never composes one itself, so the byte
// layout is the contract with pictures stored before.
//
// Structure of a list: sections, each opened by VF_SBEGIN and closed by VF_SEND; right after
// VF_SBEGIN the attribute records (pen, brush, shadow, font, text colours), then one or more
// geometries (VF_GBEGIN, VF_GSTART, drawing records, VF_GEND), or one VF_TEXT, or one
// VF_RASTER.
//
// Stored form: first point, second point (2 doubles each), bounds (4 doubles), scale
// (double), record count (uint32), then per record its type id (int16) and its fields.
// A load is all or nothing: a count beyond the bytes that remain, an unknown type id (which
// would leave the stream out of step) or any short read fails the archive and leaves the
// list as it was.

#include "drawing/vector/VF_RECORD.h"

#include <cstdint>
#include <memory>
#include <vector>

class CQNDVectorFormat {
public:
    CQNDVectorFormat() = default;
    explicit CQNDVectorFormat(int mode) : m_mode(mode) {}
    virtual ~CQNDVectorFormat() = default;
    CQNDVectorFormat(const CQNDVectorFormat&) = delete;
    CQNDVectorFormat& operator=(const CQNDVectorFormat&) = delete;

    // Stores or loads the list by the archive's direction (not virtual: the vector drawing's
    // Serialize is the drawing's, which calls this one).
    void Serialize(CQNArch& archive);
    // The list takes ownership; null is ignored.
    void Append(std::unique_ptr<VF_RECORD> record);
    // Header values (scale, points, bounds, reserved int), then a copy of each of the other
    // list's records appended after the records already here; the mode stays.
    void CopyFrom(const CQNDVectorFormat& other);
    // Nothing when both factors are 1; otherwise every point-bearing record and the fonts.
    void Scale(double sx, double sy);
    void ClearRecords() { m_records.clear(); }

    size_t GetListCount() const { return m_records.size(); }
    VF_RECORD* GetRecord(size_t index) const { return index < m_records.size() ? m_records[index].get() : nullptr; }
    const std::vector<std::unique_ptr<VF_RECORD>>& GetRecords() const { return m_records; }

    int GetMode() const { return m_mode; }
    double GetScale() const { return m_scale; }
    void SetScale(double scale) { m_scale = scale; }
    const CQNPoint& GetFirstPoint() const { return m_firstPoint; }
    const CQNPoint& GetSecondPoint() const { return m_secondPoint; }
    void SetPoints(const CQNPoint& first, const CQNPoint& second)
    {
        m_firstPoint = first;
        m_secondPoint = second;
    }
    const VFRectD& GetHeaderBounds() const { return m_bounds; }
    void SetHeaderBounds(const VFRectD& bounds) { m_bounds = bounds; }
    int32_t GetReserved() const { return m_reserved; }
    void SetReserved(int32_t reserved) { m_reserved = reserved; }

private:
    std::vector<std::unique_ptr<VF_RECORD>> m_records;
    int m_mode = 1; // neither stored nor copied
    double m_scale = 1.0;
    CQNPoint m_firstPoint;
    CQNPoint m_secondPoint;
    VFRectD m_bounds;
    int32_t m_reserved = 0;
};
