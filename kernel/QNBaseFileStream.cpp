/*
 * Builds text and small value operations on the raw Read and Write of a file. Counted strings are
 * stored as a signed 32-bit byte count followed by the characters, and the readers check that
 * count with CanReadBytes before they allocate. ReadLineUnits handles lines of UTF-16 units,
 * either copying or only measuring them.
 */
#include "kernel/QNBaseFileStream.h"

#include <limits>
#include <memory>

IQNBaseStream& IQNBaseFileStream::WriteWText(const char16_t* text)
{
    if (!text)
        return *this;
    size_t length = 0;
    while (text[length] != 0)
        ++length;
    // The terminator is written too and no count precedes the text: two units take 6 bytes.
    Write(text, 2 * (length + 1), kQNSizeBytes);
    return *this;
}

IQNBaseStream& IQNBaseFileStream::ReadWChar(char16_t& value)
{
    uint16_t unit = value;
    ReadUShort(unit);
    value = static_cast<char16_t>(unit);
    return *this;
}

IQNBaseStream& IQNBaseFileStream::ReadBool(bool& value)
{
    char byte = value ? 1 : 0;
    ReadChar8(byte);
    // Any nonzero byte reads as true.
    value = byte != 0;
    return *this;
}

void IQNBaseFileStream::WriteWString(std::u16string_view text)
{
    // The count is a signed 32-bit byte count; a longer text cannot be stored.
    if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max() / 2)) {
        // A negative count marks a text that was not stored; CanReadBytes refuses it on reading.
        WriteInt(-1);
        return;
    }
    WriteInt(static_cast<int32_t>(2 * text.size()));
    if (!text.empty())
        Write(text.data(), 2 * text.size(), kQNSizeUtf16);
}

void IQNBaseFileStream::WriteString(std::string_view text)
{
    if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        WriteInt(-1);
        return;
    }
    WriteInt(static_cast<int32_t>(text.size()));
    if (!text.empty())
        Write(text.data(), text.size(), kQNSizeBytes);
}

void IQNBaseFileStream::ReadWString(std::u16string& text)
{
    int32_t count = 0;
    ReadInt(count);
    if (count == 0 || !CanReadBytes(count))
        return;
    // Read in place: the target's buffer is reused when it is large enough.
    text.resize(static_cast<size_t>(count) / 2);
    const size_t got = Read(text.data(), text.size() * 2, kQNSizeUtf16);
    // An odd count leaves one byte after the whole units. It is consumed so that the next field
    // starts in the right place: 5 bytes give two units and one dropped byte.
    if (count % 2 != 0) {
        char dropped = 0;
        Read(&dropped, 1, kQNSizeBytes);
    }
    text.resize(got / 2);
}

void IQNBaseFileStream::ReadString(std::string& text)
{
    int32_t count = 0;
    ReadInt(count);
    if (count == 0 || !CanReadBytes(count))
        return;
    text.resize(static_cast<size_t>(count));
    // Shrinks to what actually arrived, so a short read leaves no padding zeros.
    text.resize(Read(text.data(), text.size(), kQNSizeBytes));
}

bool IQNBaseFileStream::CanReadBytes(int64_t byteCount)
{
    if (byteCount < 0 || !IsOpen())
        return false;
    const int64_t position = Tell();
    const int64_t length = GetLength();
    // Subtracting avoids the overflow that adding a large byteCount to the position could cause.
    return position >= 0 && length - position >= byteCount;
}

bool IQNBaseFileStream::ReadUnit(char16_t& unit)
{
    uint16_t value = 0;
    if (Read(&value, 2, kQNSize2) != 2)
        return false;
    unit = static_cast<char16_t>(value);
    return true;
}

size_t IQNBaseFileStream::ReadLineUnits(char16_t* buffer, size_t count)
{
    if (!IsOpen())
        return 0;
    const int64_t start = Tell();
    char16_t c = 0;
    bool ok = ReadUnit(c);
    // Counts read attempts, including the one that meets the line end or the end of the file. "ab"
    // gives 3 either way, and an empty line gives 1, distinct from 0 at the end.
    size_t result = ok ? 1 : 0;
    const auto isEnd = [](char16_t u) { return u == u'\n' || u == u'\r'; };

    if (buffer && count > 0) {
        size_t stored = 0;
        while (ok && !isEnd(c) && stored < count - 1) {
            buffer[stored++] = c;
            ok = ReadUnit(c);
            ++result;
        }
        if (ok && !isEnd(c)) {
            // The buffer is full: leave the unit for the next read instead of losing it.
            UngetChar(c);
        } else if (ok && c == u'\r') {
            // CR LF is one line end, so the LF is consumed here; any other unit belongs to the
            // next line and is put back.
            char16_t next = 0;
            if (ReadUnit(next) && next != u'\n')
                UngetChar(next);
        }
        buffer[stored] = 0;
    } else {
        while (ok && !isEnd(c)) {
            ok = ReadUnit(c);
            ++result;
        }
        Seek(start, kQNSeekBegin);
    }
    return result;
}
