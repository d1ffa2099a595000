/*
 * Wraps a disk or memory file for loading or storing and keeps the first failure that occurs. Read
 * and Write pass through to the file, turn a short transfer into a failure and then refuse further
 * work. Counts are measured against the bytes left before a caller relies on them, with ReadCount
 * and CanReadBytes both ending in CheckCount. The file is reached through m_file, whether or not
 * the archive owns it.
 */
#include "kernel/QNArch.h"

#include "kernel/QNAssert.h"
#include "kernel/QNFile.h"
#include "kernel/QNMemoryFile.h"
#include "kernel/QNProgress.h"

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
    // Reached only by a value outside the enumeration, since each enumerator has its own case.
    return "Unknown error.";
}

// m_ownedFile stays null here, so destroying the archive leaves the caller's file alone.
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
}

void CQNArch::SetFailure(EQNArchFailure failure)
{
    // Later failures are often consequences of the first, so only the first is kept as the cause.
    if (m_failure == EQNArchFailure::None)
        m_failure = failure;
}

size_t CQNArch::Read(void* buffer, size_t byteCount, int sizeCode)
{
    if (IsFailed())
        return 0;
    const size_t got = m_file->Read(buffer, byteCount, sizeCode);
    // A short count alone doesn't tell why, so the file is asked whether it is open: a closed one
    // gives NotOpen, an open one ran out of data.
    if (got < byteCount)
        SetFailure(m_file->IsOpen() ? EQNArchFailure::ShortRead : EQNArchFailure::NotOpen);
    if (m_progress) {
        m_read += static_cast<int64_t>(got);
        // The first read, then every 256 KB and the last.
        if (m_read >= m_nextReport || m_read == m_length) {
            constexpr int64_t kReportEvery = 256 * 1024;
            // m_nextReport starts at 0, so the first read always reports. If that read moved 100
            // bytes, the next report is due at 262244.
            m_nextReport = m_read + kReportEvery;
            // The length is fetched only when a report needs it, then shared with GetBytesLeft
            // through m_length.
            if (m_length < 0)
                m_length = m_file->GetLength();
            m_progress->Report(EQNLoadStage::Read, m_read, m_length);
        }
    }
    return got;
}

size_t CQNArch::Write(const void* buffer, size_t byteCount, int sizeCode)
{
    if (IsFailed())
        return 0;
    const size_t put = m_file->Write(buffer, byteCount, sizeCode);
    if (put < byteCount)
        SetFailure(m_file->IsOpen() ? EQNArchFailure::ShortWrite : EQNArchFailure::NotOpen);
    return put;
}

bool CQNArch::Flush()
{
    // Unlike Read and Write, this still reaches the file after a failure. The result describes
    // this flush alone; an earlier failure stays recorded.
    const bool ok = m_file->Flush();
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
    const int64_t position = m_file->Tell();
    // A position outside the data counts as nothing left. The result is therefore never negative,
    // which CheckCount needs for its cast to unsigned.
    if (position < 0 || position > m_length)
        return 0;
    return m_length - position;
}

bool CQNArch::CheckCount(uint64_t count, uint64_t minElementBytes)
{
    if (IsFailed())
        return false;
    // A zero element size would divide by zero below; after the assertion reports it, the check
    // goes on with one byte per element.
    if (!QN_ASSERT(minElementBytes > 0))
        minElementBytes = 1;
    const auto left = static_cast<uint64_t>(GetBytesLeft());
    // Dividing the bytes left avoids the overflow that multiplying a huge count could cause. With
    // 100 bytes left and 8 per element, 12 passes and 13 is refused.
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
    // The bytes left are measured after the count itself has been read, so they cover only the
    // elements. The caller's count stays 0 unless both checks pass.
    if (IsFailed() || !CheckCount(stored, minElementBytes))
        return false;
    count = stored;
    return true;
}

// Replaces the stream's own check, so that a string length that is negative or too long marks the
// archive as failed instead of only answering false.
bool CQNArch::CanReadBytes(int64_t byteCount)
{
    if (byteCount < 0) {
        SetFailure(EQNArchFailure::CountTooLarge);
        return false;
    }
    return CheckCount(static_cast<uint64_t>(byteCount), 1);
}
