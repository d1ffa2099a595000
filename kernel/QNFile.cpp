/*
 * Wraps a stdio stream with UTF-16 paths and keeps its own read buffer on top of it. Read serves
 * what it can from that buffer and hands the rest to ReadPastBuffer, which leaves the stream at
 * the buffer's end, ahead of the reader. Tell and a Seek inside the buffer allow for that gap;
 * Write, Flush, GetLength and UngetChar first close it through DropReadBuffer. Closing keeps the
 * path and mode, so Rename and Remove can still act on the file, and the destructor deletes it if
 * the temporary bit is still set.
 */
#include "kernel/QNFile.h"

#include "kernel/QNText.h"
#include "kernel/QNThreadManager.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <stdio.h> // fread_unlocked, fwrite_unlocked
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string NarrowPath(const char16_t* path) { return qn::Utf16ToUtf8(path); }

// A fresh, empty, uniquely named file in the temporary folder; empty on failure.
std::string MakeTemporaryName()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/qn-XXXXXX";
    // mkstemp creates the file and writes the chosen name over the X's in pattern. Only the name
    // is kept, as Open opens the file again by path.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return {};
    ::close(fd);
    return pattern;
}

} // namespace

// The sync object is always none (see QNThreadManager.h), so the operations below do not
// take the lock.
CQNFile::CQNFile() : CQNSingleLock(CQNThreadManager::Instance().GetFileSyncObject()) {}

CQNFile::CQNFile(const char16_t* path, uint32_t mode) : CQNFile() { Open(path, mode); }

CQNFile::~CQNFile()
{
    Close();
    if ((m_mode & kQNFileTemporary) && m_path)
        std::remove(NarrowPath(m_path->c_str()).c_str());
}

bool CQNFile::Open(const char16_t* path, uint32_t mode)
{
    Close();
    std::string narrow;
    bool madeTemporary = false;
    if (path) {
        narrow = NarrowPath(path);
    } else {
        narrow = MakeTemporaryName();
        if (narrow.empty())
            return false;
        madeTemporary = true;
        mode |= kQNFileCreate | kQNFileTemporary;
    }
    m_mode = mode;

    // Mode 5 gives "rb", 15 gives "w+b" and 7 gives "r+b", which fails if the file does not exist.
    std::string modeText;
    if (mode & kQNFileCreate)
        modeText = (mode & kQNFileRead) ? "w+" : "w";
    else
        modeText = (mode & kQNFileWrite) ? "r+" : "r";
    if (mode & kQNFileBinary)
        modeText += 'b';

    m_handle = std::fopen(narrow.c_str(), modeText.c_str());
    // A folder opens for reading on Linux and then fails every read as if the data ended.
    struct stat info {};
    if (m_handle && ::fstat(::fileno(m_handle), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::fclose(m_handle);
        m_handle = nullptr;
    }
    m_lastOp = LastOp::None;
    // The path is stored only on success, so a temporary file that did not open is removed here:
    // the destructor would not know its name.
    if (m_handle)
        m_path = qn::Utf8ToUtf16(narrow);
    else if (madeTemporary)
        std::remove(narrow.c_str());
    return IsOpen();
}

// The stream reports its end as soon as a refill comes up short, while buffered bytes may still be
// waiting; the reader is at the end only when those are used up too.
bool CQNFile::IsEOF() const { return m_handle && m_readAt == m_readSize && std::feof(m_handle); }

int64_t CQNFile::GetLength()
{
    if (!m_handle)
        return 0;
    // Without this the stream would be ahead of the reader, and the seek back to here must match
    // the stream's own place.
    DropReadBuffer();
    const int64_t here = Tell();
    if (::fseeko(m_handle, 0, SEEK_END) != 0)
        return 0;
    const int64_t length = ::ftello(m_handle);
    ::fseeko(m_handle, here, SEEK_SET);
    m_lastOp = LastOp::None;
    return length < 0 ? 0 : length;
}

void CQNFile::SwitchTo(LastOp op)
{
    // A seek by 0 moves nothing but satisfies stdio. None means that the file was just opened or
    // repositioned, so no further seek is needed.
    if (m_lastOp != LastOp::None && m_lastOp != op)
        ::fseeko(m_handle, 0, SEEK_CUR);
    m_lastOp = op;
}

namespace {
constexpr size_t kReadBufferBytes = 64 * 1024;
} // namespace

void CQNFile::DropReadBuffer()
{
    // With 65536 bytes buffered from the file's start and 100 of them read, the stream steps back
    // 65436 bytes to offset 100. With nothing unread it is already in place, and m_lastOp stays
    // Read so that a following Write still gets its seek from SwitchTo.
    const size_t unread = m_readSize - m_readAt;
    m_readAt = m_readSize = 0;
    if (unread > 0 && m_handle) {
        ::fseeko(m_handle, -static_cast<off_t>(unread), SEEK_CUR);
        m_lastOp = LastOp::None;
    }
}

size_t CQNFile::Read(void* buffer, size_t byteCount, int /*sizeCode*/)
{
    if (!m_handle || !buffer || byteCount == 0)
        return 0;
    // Before the first fill both counters are 0, so this fails and the null buffer is not touched.
    if (byteCount <= m_readSize - m_readAt) {
        // Most reads are one field or a short name: copied inline, not through a call.
        const uint8_t* from = m_readBuffer.get() + m_readAt;
        auto* to = static_cast<uint8_t*>(buffer);
        if (byteCount >= 8 && byteCount <= 16) {
            // Two copies of eight that overlap in the middle.
            std::memcpy(to, from, 8);
            // For 10 bytes the first copy moves bytes 0 to 7 and this one bytes 2 to 9.
            std::memcpy(to + byteCount - 8, from + byteCount - 8, 8);
        } else if (byteCount > 16 && byteCount <= 32) {
            std::memcpy(to, from, 16);
            std::memcpy(to + byteCount - 16, from + byteCount - 16, 16);
        } else if (byteCount == 4) {
            std::memcpy(to, from, 4);
        } else if (byteCount == 1) {
            *to = *from;
        } else {
            std::memcpy(to, from, byteCount);
        }
        m_readAt += byteCount;
        return byteCount;
    }
    return ReadPastBuffer(static_cast<uint8_t*>(buffer), byteCount);
}

size_t CQNFile::ReadPastBuffer(uint8_t* buffer, size_t byteCount)
{
    size_t got = m_readSize - m_readAt;
    if (got > 0)
        std::memcpy(buffer, m_readBuffer.get() + m_readAt, got);
    // The buffer is now used up. A remainder of 64 KB or more then goes straight into the caller's
    // memory and leaves nothing buffered, so Tell asks the stream.
    m_readAt = m_readSize = 0;
    SwitchTo(LastOp::Read);
    // A file belongs to one thread: the stream's lock is not taken.
    if (byteCount - got >= kReadBufferBytes)
        return got + ::fread_unlocked(buffer + got, 1, byteCount - got, m_handle);
    if (!m_readBuffer)
        m_readBuffer = std::make_unique<uint8_t[]>(kReadBufferBytes);
    const size_t filled = ::fread_unlocked(m_readBuffer.get(), 1, kReadBufferBytes, m_handle);
    const int64_t end = ::ftello(m_handle);
    if (end < 0) {
        // A stream that cannot tell its place keeps nothing buffered.
        const size_t rest = std::min(byteCount - got, filled);
        std::memcpy(buffer + got, m_readBuffer.get(), rest);
        if (filled > rest)
            ::fseeko(m_handle, -static_cast<off_t>(filled - rest), SEEK_CUR);
        return got + rest;
    }
    m_readEnd = end;
    m_readSize = filled;
    // Asked for 10 bytes with 4 buffered, a full refill supplies the other 6: m_readAt becomes 6
    // and the answer is 10. Near the file's end the answer can be smaller.
    m_readAt = std::min(byteCount - got, filled);
    std::memcpy(buffer + got, m_readBuffer.get(), m_readAt);
    return got + m_readAt;
}

size_t CQNFile::Write(const void* buffer, size_t byteCount, int /*sizeCode*/)
{
    if (!m_handle || !buffer || byteCount == 0)
        return 0;
    // The bytes must land at the reader's place, not past the buffered bytes.
    DropReadBuffer();
    SwitchTo(LastOp::Write);
    const size_t written = ::fwrite_unlocked(buffer, 1, byteCount, m_handle);
    if (written != byteCount)
        m_lastError = errno;
    return written;
}

char16_t CQNFile::ReadChar()
{
    char16_t unit = 0;
    return ReadUnit(unit) ? unit : char16_t(0);
}

bool CQNFile::UngetChar(char16_t /*c*/)
{
    // Only the unit just read is ever pushed back, so stepping back over it is enough.
    DropReadBuffer();
    // A unit takes two bytes, so at offset 0 or 1 there is none to step back over.
    if (!m_handle || Tell() < 2)
        return false;
    m_lastOp = LastOp::None;
    return ::fseeko(m_handle, -2, SEEK_CUR) == 0;
}

bool CQNFile::WriteChar(char16_t c)
{
    const uint16_t unit = c;
    return Write(&unit, 2, kQNSize2) == 2;
}

size_t CQNFile::ReadLine(char16_t* buffer, size_t count) { return ReadLineUnits(buffer, count); }

size_t CQNFile::WriteText(const char16_t* text)
{
    if (!text)
        return 0;
    size_t written = 0;
    // Stops at the terminator, which is not written, or at the first unit that fails; the count is
    // in units, not bytes.
    while (text[written] != 0 && WriteChar(text[written]))
        ++written;
    return written;
}

bool CQNFile::Flush()
{
    if (!m_handle)
        return false;
    DropReadBuffer();
    // The stream's error flag outlasts the write that set it, so an earlier failure is reported
    // even when nothing is left to flush.
    if (std::fflush(m_handle) == 0 && !std::ferror(m_handle))
        return true;
    m_lastError = errno;
    return false;
}

bool CQNFile::SyncToDisk()
{
    // fsync covers only what the system already has, so the stream's own buffer must go out first.
    if (!Flush())
        return false;
    if (::fsync(::fileno(m_handle)) == 0)
        return true;
    m_lastError = errno;
    return false;
}

bool CQNFile::Seek(int64_t offset, int origin)
{
    if (!m_handle)
        return false;
    int whence = 0;
    switch (origin) {
    case kQNSeekBegin: whence = SEEK_SET; break;
    case kQNSeekCurrent: whence = SEEK_CUR; break;
    case kQNSeekEnd: whence = SEEK_END; break;
    default: return false;
    }
    // Blocks end with a seek to where the reader mostly is already.
    if (m_readSize > 0 && origin != kQNSeekEnd) {
        // With m_readEnd and m_readSize 65536 and m_readAt 100, a seek of +50 from the current
        // place has target 150 and changes only m_readAt.
        const int64_t start = m_readEnd - static_cast<int64_t>(m_readSize);
        const int64_t target = origin == kQNSeekCurrent ? start + static_cast<int64_t>(m_readAt) + offset : offset;
        if (target >= start && target <= m_readEnd) {
            m_readAt = static_cast<size_t>(target - start);
            return true;
        }
    }
    // This also makes a relative seek count from the reader's place.
    DropReadBuffer();
    m_lastOp = LastOp::None;
    return ::fseeko(m_handle, offset, whence) == 0;
}

int64_t CQNFile::Tell()
{
    if (!m_handle)
        return -1;
    if (m_readSize > 0)
        return m_readEnd - static_cast<int64_t>(m_readSize - m_readAt);
    return ::ftello(m_handle);
}

bool CQNFile::CloseChecked()
{
    if (!m_handle)
        return true;
    // fclose writes out the last buffered bytes, so it can fail for lack of space. The handle is
    // unusable either way and is cleared in both cases.
    const bool ok = std::fclose(m_handle) == 0;
    if (!ok)
        m_lastError = errno;
    m_handle = nullptr;
    m_lastOp = LastOp::None;
    m_readAt = m_readSize = 0;
    return ok;
}

void CQNFile::Close() { CloseChecked(); }

bool CQNFile::Rename(const char16_t* newPath)
{
    if (!newPath || !m_path)
        return false;
    // A file whose last bytes could not be written is not put in place.
    if (!CloseChecked())
        return false;
    // rename() replaces the target in one step: the target is never deleted first, so a
    // failure leaves it as it was.
    if (std::rename(NarrowPath(m_path->c_str()).c_str(), NarrowPath(newPath).c_str()) != 0) {
        m_lastError = errno;
        return false;
    }
    // Without the temporary bit the destructor leaves the moved file alone. The object stays
    // closed until Open is called again.
    m_mode &= ~uint32_t(kQNFileCreate | kQNFileTemporary);
    m_path = std::u16string(newPath);
    return true;
}

bool CQNFile::Remove()
{
    if (!m_path)
        return false;
    Close();
    return std::remove(NarrowPath(m_path->c_str()).c_str()) == 0;
}

std::unique_ptr<CQNFile> CreateQNFile(const char16_t* path, uint32_t mode)
{
    return std::make_unique<CQNFile>(path, mode);
}
