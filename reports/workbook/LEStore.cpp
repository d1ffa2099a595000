/*
 * Writes little-endian values and BIFF records into a growing byte vector. The integer writers go
 * through WriteBytes, which appends at the end or overwrites from the current position, and
 * WriteUtf16 does the same for text in one pass. BeginRecord and EndRecord bracket a body of
 * unknown length by seeking back to fill in its size. The position never passes the end of the
 * bytes, so there are no gaps.
 */
#include "reports/workbook/LEStore.h"

#include "kernel/QNAssert.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace qn {

void CLEStore::WriteBytes(const void* data, size_t count)
{
    if (count == 0)
        return;
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (m_position == m_bytes.size()) {
        // Appending, the common case: no zero fill before the copy.
        m_bytes.insert(m_bytes.end(), bytes, bytes + count);
        m_position += count;
        return;
    }
    // A write that starts inside the stream may run over its end; the vector grows by just the
    // missing part.
    if (m_position + count > m_bytes.size())
        m_bytes.resize(m_position + count);
    std::memcpy(m_bytes.data() + m_position, data, count);
    m_position += count;
}

void CLEStore::WriteU8(uint8_t value)
{
    WriteBytes(&value, 1);
}

void CLEStore::WriteU16(uint16_t value)
{
    // Shifting gives the same order on any host: 0x0809 is written as 09 08.
    const uint8_t b[2] = {uint8_t(value), uint8_t(value >> 8)};
    WriteBytes(b, 2);
}

void CLEStore::WriteU32(uint32_t value)
{
    const uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                          uint8_t(value >> 24)};
    WriteBytes(b, 4);
}

void CLEStore::WriteDouble(double value)
{
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    WriteU32(uint32_t(bits));
    WriteU32(uint32_t(bits >> 32));
}

void CLEStore::WriteUtf16(std::u16string_view text)
{
    const size_t start = m_position;
    if (m_position + 2 * text.size() > m_bytes.size()) {
        // Reserving at least double keeps many small texts from reallocating the whole stream each
        // time.
        if (m_bytes.capacity() < m_position + 2 * text.size())
            m_bytes.reserve(std::max(m_bytes.capacity() * 2, m_position + 2 * text.size()));
        m_bytes.resize(m_position + 2 * text.size());
    }
    uint8_t* out = m_bytes.data() + start;
    for (char16_t c : text) {
        *out++ = uint8_t(c);
        *out++ = uint8_t(c >> 8);
    }
    m_position = start + 2 * text.size();
}

void CLEStore::Seek(size_t position)
{
    // A position past the end falls back to the end, which keeps the memcpy in WriteBytes within
    // the vector.
    if (!QN_ASSERT(position <= m_bytes.size()))
        position = m_bytes.size();
    m_position = position;
}

void CLEStore::WriteRecordHeader(uint16_t id, size_t bodyLength)
{
    QN_ASSERT(bodyLength <= kBiffMaxRecordBody);
    WriteU16(id);
    WriteU16(uint16_t(bodyLength));
}

size_t CLEStore::BeginRecord(uint16_t id)
{
    const size_t at = m_position;
    WriteU16(id);
    // Placeholder for the length, filled in by EndRecord.
    WriteU16(0);
    return at;
}

void CLEStore::EndRecord(size_t recordPosition)
{
    // The 4 header bytes do not count. A record begun at 100 and ended at 120 has length 16,
    // stored at 102. The position must therefore be at the end of the body when this is called.
    const size_t length = m_position - recordPosition - 4;
    QN_ASSERT(length <= kBiffMaxRecordBody);
    // Saved before Seek moves the position, so that writing continues after the record.
    const size_t end = m_position;
    Seek(recordPosition + 2);
    WriteU16(uint16_t(length));
    Seek(end);
}

std::vector<uint8_t> CLEStore::TakeBytes()
{
    std::vector<uint8_t> bytes;
    bytes.swap(m_bytes);
    // Without the reset the position would lie beyond the now empty vector.
    m_position = 0;
    return bytes;
}

} // namespace qn
