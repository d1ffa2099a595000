#pragma once
// Typed values to bytes and back. Every value is written at its fixed width in little-endian
// order, with no padding and no tags; a reader must read exactly what its writer wrote, in the
// same order. Integers, counts and ids of the native file go through WriteUInt/ReadUInt.
//
// The typed operations are implemented once, in IQNBaseFileStream, over the raw Read/Write of
// a file; they never look at how many bytes moved. A read that runs out of data leaves its
// target as it was (or partly filled). An archive (CQNArch) notices short reads and writes and
// keeps them as a sticky failure.

#include <bit>
#include <cstdint>

static_assert(std::endian::native == std::endian::little,
              "the wire form stores values as they lie in memory");

// What the bytes of a raw Read/Write are made of. The files ignore it; it is kept so that a
// file that converts units has the information.
enum QNSizeCode : int {
    kQNSizeBytes = 0, // single bytes and narrow text
    kQNSize2 = 1,     // two-byte units
    kQNSize4 = 2,     // four-byte units
    kQNSize8 = 3,     // eight-byte units
    kQNSizeUtf16 = 4, // UTF-16 text
};

class IQNBaseStream {
public:
    virtual ~IQNBaseStream() = default;

    // Zero-terminated UTF-16 text, the terminator included, no count (null writes nothing).
    virtual IQNBaseStream& WriteWText(const char16_t* text) = 0;
    virtual IQNBaseStream& WriteDouble(double value) = 0;
    virtual IQNBaseStream& WriteFloat(float value) = 0;
    virtual IQNBaseStream& WriteInt(int32_t value) = 0;
    virtual IQNBaseStream& WriteUInt(uint32_t value) = 0;
    virtual IQNBaseStream& WriteLong(int32_t value) = 0;
    virtual IQNBaseStream& WriteShort(int16_t value) = 0;
    virtual IQNBaseStream& WriteULong(uint32_t value) = 0;
    virtual IQNBaseStream& WriteUShort(uint16_t value) = 0;
    virtual IQNBaseStream& WriteChar8(char value) = 0;
    virtual IQNBaseStream& WriteWChar(char16_t value) = 0;
    virtual IQNBaseStream& WriteUChar(uint8_t value) = 0;
    // One byte, 1 or 0.
    virtual IQNBaseStream& WriteBool(bool value) = 0;

    virtual IQNBaseStream& ReadDouble(double& value) = 0;
    virtual IQNBaseStream& ReadFloat(float& value) = 0;
    virtual IQNBaseStream& ReadInt(int32_t& value) = 0;
    virtual IQNBaseStream& ReadUInt(uint32_t& value) = 0;
    virtual IQNBaseStream& ReadLong(int32_t& value) = 0;
    virtual IQNBaseStream& ReadShort(int16_t& value) = 0;
    virtual IQNBaseStream& ReadULong(uint32_t& value) = 0;
    virtual IQNBaseStream& ReadUShort(uint16_t& value) = 0;
    virtual IQNBaseStream& ReadChar8(char& value) = 0;
    virtual IQNBaseStream& ReadWChar(char16_t& value) = 0;
    virtual IQNBaseStream& ReadUChar(uint8_t& value) = 0;
    // Any byte other than 0 reads as true.
    virtual IQNBaseStream& ReadBool(bool& value) = 0;
};
