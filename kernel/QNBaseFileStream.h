#pragma once
// A file that is also a typed stream: the typed values of IQNBaseStream are implemented here,
// once, over the raw Read and Write of the file (so an archive that forwards Read and Write
// sees every typed value pass), plus the counted string forms of the native file.
//
// String wire form: the byte count as a signed 32-bit value, then the bytes (UTF-16 units for
// wide strings), no terminator. A reader refuses a count that is negative or larger than the
// bytes that remain: it allocates and reads nothing and leaves the target as it was.

#include "kernel/QNBaseFile.h"
#include "kernel/QNBaseStream.h"

#include <string>
#include <string_view>

class IQNBaseFileStream : public IQNBaseFile, public IQNBaseStream {
public:
    IQNBaseStream& WriteWText(const char16_t* text) final;
    IQNBaseStream& WriteDouble(double value) final { return Put(value, kQNSize8); }
    IQNBaseStream& WriteFloat(float value) final { return Put(value, kQNSize4); }
    IQNBaseStream& WriteInt(int32_t value) final { return Put(value, kQNSize4); }
    IQNBaseStream& WriteUInt(uint32_t value) final { return Put(value, kQNSize4); }
    IQNBaseStream& WriteLong(int32_t value) final { return Put(value, kQNSize4); }
    IQNBaseStream& WriteShort(int16_t value) final { return Put(value, kQNSize2); }
    IQNBaseStream& WriteULong(uint32_t value) final { return Put(value, kQNSize4); }
    IQNBaseStream& WriteUShort(uint16_t value) final { return Put(value, kQNSize2); }
    IQNBaseStream& WriteChar8(char value) final { return Put(value, kQNSizeBytes); }
    IQNBaseStream& WriteWChar(char16_t value) final { return WriteUShort(static_cast<uint16_t>(value)); }
    IQNBaseStream& WriteUChar(uint8_t value) final { return Put(value, kQNSizeBytes); }
    IQNBaseStream& WriteBool(bool value) final { return WriteChar8(value ? 1 : 0); }

    IQNBaseStream& ReadDouble(double& value) final { return Get(value, kQNSize8); }
    IQNBaseStream& ReadFloat(float& value) final { return Get(value, kQNSize4); }
    IQNBaseStream& ReadInt(int32_t& value) final { return Get(value, kQNSize4); }
    IQNBaseStream& ReadUInt(uint32_t& value) final { return Get(value, kQNSize4); }
    IQNBaseStream& ReadLong(int32_t& value) final { return Get(value, kQNSize4); }
    IQNBaseStream& ReadShort(int16_t& value) final { return Get(value, kQNSize2); }
    IQNBaseStream& ReadULong(uint32_t& value) final { return Get(value, kQNSize4); }
    IQNBaseStream& ReadUShort(uint16_t& value) final { return Get(value, kQNSize2); }
    IQNBaseStream& ReadChar8(char& value) final { return Get(value, kQNSizeBytes); }
    IQNBaseStream& ReadWChar(char16_t& value) final;
    IQNBaseStream& ReadUChar(uint8_t& value) final { return Get(value, kQNSizeBytes); }
    IQNBaseStream& ReadBool(bool& value) final;

    // Byte count (2 x length) through WriteInt, then the units; no terminator.
    virtual void WriteWString(std::u16string_view text);
    virtual void WriteString(std::string_view text);
    // A count of 0 leaves the target as it was; an odd count drops the last byte.
    virtual void ReadWString(std::u16string& text);
    virtual void ReadString(std::string& text);

protected:
    // Whether byteCount more bytes can be read from here; the archive overrides it to keep a
    // refused count as its failure.
    virtual bool CanReadBytes(int64_t byteCount);

    // The line reader shared by the files, over their unit operations.
    size_t ReadLineUnits(char16_t* buffer, size_t count);
    // One unit; false when fewer than two bytes could be read.
    virtual bool ReadUnit(char16_t& unit);

private:
    template <typename T>
    IQNBaseStream& Put(const T& value, int sizeCode)
    {
        Write(&value, sizeof(T), sizeCode);
        return *this;
    }
    template <typename T>
    IQNBaseStream& Get(T& value, int sizeCode)
    {
        Read(&value, sizeof(T), sizeCode);
        return *this;
    }
};
