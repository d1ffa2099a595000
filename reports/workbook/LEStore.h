#pragma once
// Little-endian record writer over an in-memory byte stream.
//
// The workbook builds its whole BIFF stream here before anything touches the disk, so that
// the stream offsets recorded in BOUNDSHEET and DBCELL records can be patched in place and
// the compound file gets the bytes in one write. Writes go to the current position; writing
// past the end grows the stream.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qn {

// The largest body a BIFF8 record may have; longer data continues in CONTINUE records.
inline constexpr size_t kBiffMaxRecordBody = 8224;

class CLEStore {
public:
    void WriteU8(uint8_t value);
    void WriteU16(uint16_t value);
    void WriteU32(uint32_t value);
    void WriteDouble(double value);
    void WriteBytes(const void* data, size_t count);
    // UTF-16 code units, little-endian, no length and no terminator.
    void WriteUtf16(std::u16string_view text);

    void Seek(size_t position);
    size_t Tell() const { return m_position; }
    size_t Size() const { return m_bytes.size(); }

    // A record whose body length is known up front.
    void WriteRecordHeader(uint16_t id, size_t bodyLength);
    // A record whose length is patched when it ends; returns the record's position.
    size_t BeginRecord(uint16_t id);
    void EndRecord(size_t recordPosition);

    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    std::vector<uint8_t> TakeBytes();

private:
    std::vector<uint8_t> m_bytes;
    size_t m_position = 0;
};

} // namespace qn
