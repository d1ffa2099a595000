#pragma once
// Raw file operations shared by the disk file (CQNFile), the memory file (CQNMemoryFile) and
// the archive (CQNArch), which forwards each of them to the file it wraps.
//
// Positions and lengths are byte counts. Character operations work on UTF-16 units stored
// little-endian. No operation throws; on a closed file they answer 0, false, a zero character
// or (Tell of a disk file) -1.

#include "kernel/QNSingleLock.h"

#include <cstddef>
#include <cstdint>

enum QNSeekOrigin : int { kQNSeekBegin = 0, kQNSeekCurrent = 1, kQNSeekEnd = 2 };

class IQNBaseFile : public virtual IQNSingleLock {
public:
    virtual bool IsOpen() const = 0;
    // Disk file: a read has failed at the end. Memory file: the position is at the end.
    virtual bool IsEOF() const = 0;
    virtual int64_t GetLength() = 0;
    // Bytes actually moved; sizeCode is a QNSizeCode.
    virtual size_t Read(void* buffer, size_t byteCount, int sizeCode) = 0;
    virtual size_t Write(const void* buffer, size_t byteCount, int sizeCode) = 0;
    // One UTF-16 unit; 0 when none could be read.
    virtual char16_t ReadChar() = 0;
    // Steps back over the unit last read (c is that unit).
    virtual bool UngetChar(char16_t c) = 0;
    virtual bool WriteChar(char16_t c) = 0;
    // Reads one line ended by CR LF, CR, LF or the end of the file into buffer (at most
    // count - 1 units, then a terminator) and answers the line's length plus one. With a null
    // buffer it only measures: the answer is the buffer size the line needs and the position
    // does not move. 0 at the end of the file.
    virtual size_t ReadLine(char16_t* buffer, size_t count) = 0;
    // Writes the units up to the terminator; answers how many were written.
    virtual size_t WriteText(const char16_t* text) = 0;
    virtual bool Flush() = 0;
    // origin is a QNSeekOrigin; any other origin fails.
    virtual bool Seek(int64_t offset, int origin) = 0;
    virtual int64_t Tell() = 0;
    virtual void Close() = 0;
};
