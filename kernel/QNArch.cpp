#include "kernel/QNArch.h"

#include "kernel/QNAssert.h"
#include "kernel/QNFile.h"
#include "kernel/QNMemoryFile.h"
#include "kernel/QNProgress.h"

#include <algorithm>
#include <cstring>

const char* DescribeArchFailure(EQNArchFailure failure)
{
    switch (failure) {
    case EQNArchFailure::None: return "No error.";
    case EQNArchFailure::ShortRead: return "The file ends too early.";
    case EQNArchFailure::ShortWrite: return "The file could not be written completely.";
    case EQNArchFailure::FlushFailed: return "The file could not be written to the disk.";
    case EQNArchFailure::CountTooLarge: return "The file is damaged: a count exceeds its data.";
    case EQNArchFailure::BadSignature: return "The file is not a workspace of this program.";
    case EQNArchFailure::NewerVersion: return "The file was written by a newer version of the program.";
    case EQNArchFailure::UnknownItem: return "The file is damaged: it holds an unknown part.";
    case EQNArchFailure::RepeatedItem: return "The file is damaged: it holds a part twice.";
    case EQNArchFailure::UnknownClass: return "The file is damaged: it holds an unknown kind of object.";
    case EQNArchFailure::BadValue: return "The file is damaged: it holds an invalid value.";
    case EQNArchFailure::BlockOverrun: return "The file is damaged: a part is longer than its frame.";
    case EQNArchFailure::NotOpen: return "The file is not open.";
    }
    return "Unknown error.";
}

CQNArch::CQNArch(IQNBaseFileStream& file, bool load) : m_file(&file), m_storing(!load) {}

CQNArch::CQNArch(const char16_t* path, bool load)
    : m_storing(!load)
{
    const uint32_t mode = load ? (kQNFileRead | kQNFileBinary) : (kQNFileWrite | kQNFileBinary | kQNFileCreate);
    m_ownedFile = CreateQNFile(path, mode);
    m_file = m_ownedFile.get();
}

CQNArch::CQNArch(const void* data, size_t size, bool load)
    : m_storing(!load)
{
    if (data)
        m_ownedFile = CQNMemoryFile::MakeReadOnlyView(data, size);
    else if (load)
        m_ownedFile = CQNMemoryFile::MakeView(nullptr, 0); // nothing to read, not 5120 zeros
    else
        m_ownedFile = CQNMemoryFile::MakeFixed(5120);
    m_file = m_ownedFile.get();
}

CQNArch::CQNArch(void* data, size_t size, bool load)
    : m_storing(!load)
{
    if (data)
        m_ownedFile = CQNMemoryFile::MakeView(data, size);
    else if (load)
        m_ownedFile = CQNMemoryFile::MakeView(nullptr, 0);
    else
        m_ownedFile = CQNMemoryFile::MakeFixed(5120);
    m_file = m_ownedFile.get();
}

CQNArch::~CQNArch()
{
    // Pending block records are discarded unwritten; the owned file closes (and a temporary
    // one is removed) with its object.
    DiscardBlocks();
    DropWindow();
}

void CQNArch::SetFailure(EQNArchFailure failure)
{
    if (m_failure == EQNArchFailure::None)
        m_failure = failure;
}

namespace {
constexpr size_t kWindowBytes = 64 * 1024;
} // namespace

IQNBaseFileStream& CQNArch::File()
{
    DropWindow();
    return *m_file;
}

void CQNArch::DropWindow()
{
    if (!m_window.bytes)
        return;
    const int64_t here = m_window.offset + static_cast<int64_t>(m_window.at);
    m_window = {};
    m_file->Seek(here, kQNSeekBegin);
}

bool CQNArch::OpenWindow()
{
    if (m_storing || !m_file->IsOpen())
        return false;
    const int64_t here = m_file->Tell();
    if (here < 0)
        return false;
    if (auto* memory = dynamic_cast<IQNMemoryFile*>(m_file)) {
        const auto length = static_cast<size_t>(std::max<int64_t>(memory->GetLength(), 0));
        if (!memory->GetBuffer() || static_cast<size_t>(here) > length)
            return false;
        m_window = {memory->GetBuffer(), length, static_cast<size_t>(here), 0, true};
        return true;
    }
    if (!m_windowBuffer)
        m_windowBuffer = std::make_unique<uint8_t[]>(kWindowBytes);
    m_window = {m_windowBuffer.get(), 0, 0, here, false};
    return true;
}

size_t CQNArch::ReadPastWindow(uint8_t* buffer, size_t byteCount)
{
    size_t got = std::min(byteCount, m_window.size - m_window.at);
    std::memcpy(buffer, m_window.bytes + m_window.at, got);
    m_window.at += got;
    if (got == byteCount || m_window.whole)
        return got;
    // The disk file stands at the window's end.
    m_window.offset += static_cast<int64_t>(m_window.size);
    m_window.size = m_window.at = 0;
    if (byteCount - got >= kWindowBytes) {
        const size_t direct = m_file->Read(buffer + got, byteCount - got, kQNSizeBytes);
        m_window.offset += static_cast<int64_t>(direct);
        return got + direct;
    }
    m_window.size = m_file->Read(m_windowBuffer.get(), kWindowBytes, kQNSizeBytes);
    const size_t rest = std::min(byteCount - got, m_window.size);
    std::memcpy(buffer + got, m_window.bytes, rest);
    m_window.at = rest;
    return got + rest;
}

size_t CQNArch::Read(void* buffer, size_t byteCount, int sizeCode)
{
    if (IsFailed())
        return 0;
    size_t got = 0;
    if (m_storing) {
        got = m_file->Read(buffer, byteCount, sizeCode);
    } else if (m_window.bytes && byteCount <= m_window.size - m_window.at) {
        std::memcpy(buffer, m_window.bytes + m_window.at, byteCount);
        m_window.at += byteCount;
        got = byteCount;
    } else if (m_window.bytes || OpenWindow()) {
        got = ReadPastWindow(static_cast<uint8_t*>(buffer), byteCount);
    } else {
        got = m_file->Read(buffer, byteCount, sizeCode);
    }
    if (got < byteCount)
        SetFailure(m_file->IsOpen() ? EQNArchFailure::ShortRead : EQNArchFailure::NotOpen);
    if (m_progress)
        CountRead(got);
    return got;
}

void CQNArch::CountRead(size_t got)
{
    m_read += static_cast<int64_t>(got);
    // The first read, then every 256 KB and the last.
    if (m_read >= m_nextReport || m_read == m_length) {
        constexpr int64_t kReportEvery = 256 * 1024;
        m_nextReport = m_read + kReportEvery;
        if (m_length < 0)
            m_length = m_file->GetLength();
        m_progress->Report(EQNLoadStage::Read, m_read, m_length);
    }
}

int64_t CQNArch::Tell()
{
    return m_window.bytes ? m_window.offset + static_cast<int64_t>(m_window.at) : m_file->Tell();
}

bool CQNArch::Seek(int64_t offset, int origin)
{
    // Blocks end with a seek to where the reader mostly is already.
    if (m_window.bytes && origin != kQNSeekEnd) {
        const int64_t target = origin == kQNSeekCurrent ? Tell() + offset : offset;
        if (target >= m_window.offset && target <= m_window.offset + static_cast<int64_t>(m_window.size)) {
            m_window.at = static_cast<size_t>(target - m_window.offset);
            return true;
        }
    }
    return File().Seek(offset, origin);
}

bool CQNArch::IsEOF() const
{
    if (m_window.bytes && m_window.at < m_window.size)
        return false;
    return m_window.whole || m_file->IsEOF();
}

size_t CQNArch::Write(const void* buffer, size_t byteCount, int sizeCode)
{
    if (IsFailed())
        return 0;
    const size_t put = File().Write(buffer, byteCount, sizeCode);
    if (put < byteCount)
        SetFailure(m_file->IsOpen() ? EQNArchFailure::ShortWrite : EQNArchFailure::NotOpen);
    return put;
}

bool CQNArch::Flush()
{
    const bool ok = File().Flush();
    if (!ok)
        SetFailure(m_file->IsOpen() ? EQNArchFailure::FlushFailed : EQNArchFailure::NotOpen);
    return ok;
}

int64_t CQNArch::GetBytesLeft()
{
    if (!m_file->IsOpen())
        return 0;
    // The data being loaded does not change length; asking a disk file for its length seeks,
    // so it is asked once.
    if (m_length < 0 || m_storing)
        m_length = m_file->GetLength();
    const int64_t position = Tell();
    if (position < 0 || position > m_length)
        return 0;
    return m_length - position;
}

bool CQNArch::CheckCount(uint64_t count, uint64_t minElementBytes)
{
    if (IsFailed())
        return false;
    if (!QN_ASSERT(minElementBytes > 0))
        minElementBytes = 1;
    const auto left = static_cast<uint64_t>(GetBytesLeft());
    if (count > left / minElementBytes) {
        SetFailure(EQNArchFailure::CountTooLarge);
        return false;
    }
    return true;
}

bool CQNArch::ReadCount(uint32_t& count, uint64_t minElementBytes)
{
    QN_ASSERT(IsLoading());
    count = 0;
    uint32_t stored = 0;
    ReadUInt(stored);
    if (IsFailed() || !CheckCount(stored, minElementBytes))
        return false;
    count = stored;
    return true;
}

bool CQNArch::CanReadBytes(int64_t byteCount)
{
    if (byteCount < 0) {
        SetFailure(EQNArchFailure::CountTooLarge);
        return false;
    }
    return CheckCount(static_cast<uint64_t>(byteCount), 1);
}
