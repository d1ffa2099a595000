#include "kernel/QNFile.h"

#include "kernel/QNText.h"
#include "kernel/QNThreadManager.h"

#include <cerrno>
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
    if (m_handle)
        m_path = qn::Utf8ToUtf16(narrow);
    else if (madeTemporary)
        std::remove(narrow.c_str());
    return IsOpen();
}

bool CQNFile::IsEOF() const { return m_handle && std::feof(m_handle); }

int64_t CQNFile::GetLength()
{
    if (!m_handle)
        return 0;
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
    if (m_lastOp != LastOp::None && m_lastOp != op)
        ::fseeko(m_handle, 0, SEEK_CUR);
    m_lastOp = op;
}

size_t CQNFile::Read(void* buffer, size_t byteCount, int /*sizeCode*/)
{
    if (!m_handle || !buffer || byteCount == 0)
        return 0;
    SwitchTo(LastOp::Read);
    // A file belongs to one thread: the stream's lock on each of a load's many small reads
    // cost a fifth of an open.
    return ::fread_unlocked(buffer, 1, byteCount, m_handle);
}

size_t CQNFile::Write(const void* buffer, size_t byteCount, int /*sizeCode*/)
{
    if (!m_handle || !buffer || byteCount == 0)
        return 0;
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
    while (text[written] != 0 && WriteChar(text[written]))
        ++written;
    return written;
}

bool CQNFile::Flush()
{
    if (!m_handle)
        return false;
    if (std::fflush(m_handle) == 0 && !std::ferror(m_handle))
        return true;
    m_lastError = errno;
    return false;
}

bool CQNFile::SyncToDisk()
{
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
    m_lastOp = LastOp::None;
    return ::fseeko(m_handle, offset, whence) == 0;
}

int64_t CQNFile::Tell()
{
    if (!m_handle)
        return -1;
    return ::ftello(m_handle);
}

bool CQNFile::CloseChecked()
{
    if (!m_handle)
        return true;
    const bool ok = std::fclose(m_handle) == 0;
    if (!ok)
        m_lastError = errno;
    m_handle = nullptr;
    m_lastOp = LastOp::None;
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
