#pragma once
// The archive every Serialize receives: storing or loading (fixed at construction) over a disk
// or memory file, forwarding the raw file operations to it. A serialising routine asks
// IsStoring and then writes or reads the same fields in the same order.
//
// Failures are sticky: the first short read, short write, failed flush, refused count or
// damaged value found by a reader is kept (GetFailure) and every later Read and Write does
// nothing. The container checks IsFailed after every item, so a reader may simply stop at a
// failure and return. Every count read from outside goes through ReadCount/CheckCount, which
// refuse a count whose smallest possible encoding would not fit in the bytes that remain.
//
// Ownership: an archive made over a path or over memory owns its file and deletes it; one
// made over a given file only uses it (the file must outlive the archive).

#include "kernel/QNBaseFileStream.h"
#include "kernel/QNBlockSerializer.h"
#include "kernel/RTTIObject.h"

#include <memory>

class IQNProgress;

enum class EQNArchFailure : uint8_t {
    None = 0,
    ShortRead,      // the data ended before a value
    ShortWrite,     // the file took fewer bytes than written
    FlushFailed,    // buffered bytes could not be written
    CountTooLarge,  // a count larger than the data that remains
    BadSignature,   // not a file of this program
    NewerVersion,   // written by a newer program
    UnknownItem,    // an item id that nothing reads
    RepeatedItem,   // the same item twice
    UnknownClass,   // an object of a class that cannot be made
    BadValue,       // a value no writer produces
    BlockOverrun,   // a read past the end of a block
    NotOpen,        // the file is not open
};

// A sentence for a user ("The file ends too early.").
const char* DescribeArchFailure(EQNArchFailure failure);

class CQNArch : public IQNBaseFileStream, public CQNBlockSerializer, public virtual RTTIObject {
public:
    QN_RTTI_CLASS(CQNArch)
    // Over a given file, not owned; storing = !load.
    CQNArch(IQNBaseFileStream& file, bool load);
    // Over its own disk file: mode 5 for loading, 14 for storing; a null path gives a
    // temporary file deleted with the archive.
    CQNArch(const char16_t* path, bool load);
    // Over memory: a view of data (read-only when const), or without data a fixed buffer of
    // 5120 bytes for storing (loading without data has nothing to read).
    CQNArch(const void* data, size_t size, bool load);
    CQNArch(void* data, size_t size, bool load);
    ~CQNArch() override;
    CQNArch(const CQNArch&) = delete;
    CQNArch& operator=(const CQNArch&) = delete;

    bool IsStoring() const { return m_storing; }
    bool IsLoading() const { return !m_storing; }
    IQNBaseFileStream& GetFile() { return *m_file; }

    // --- sticky failure ---
    bool IsFailed() const { return m_failure != EQNArchFailure::None; }
    EQNArchFailure GetFailure() const { return m_failure; }
    // Keeps the first failure; later ones are ignored.
    void SetFailure(EQNArchFailure failure);

    // --- counts from outside ---
    // Reads an unsigned 32-bit count and checks it against the bytes that remain, given the
    // smallest number of bytes one element takes. On refusal count is 0, the archive fails
    // and the answer is false.
    bool ReadCount(uint32_t& count, uint64_t minElementBytes);
    // The same check for a count read otherwise.
    bool CheckCount(uint64_t count, uint64_t minElementBytes);
    // Bytes between the position and the end of the data (loading).
    int64_t GetBytesLeft();
    // A load tells it the bytes read so far: at the first read, every 256 KB and at the end of
    // the data (not owned; null for none).
    void SetProgress(IQNProgress* progress) { m_progress = progress; }

    // --- raw file operations, forwarded ---
    bool IsOpen() const override { return m_file->IsOpen(); }
    bool IsEOF() const override { return m_file->IsEOF(); }
    int64_t GetLength() override { return m_file->GetLength(); }
    size_t Read(void* buffer, size_t byteCount, int sizeCode) override;
    size_t Write(const void* buffer, size_t byteCount, int sizeCode) override;
    char16_t ReadChar() override { return m_file->ReadChar(); }
    bool UngetChar(char16_t c) override { return m_file->UngetChar(c); }
    bool WriteChar(char16_t c) override { return m_file->WriteChar(c); }
    size_t ReadLine(char16_t* buffer, size_t count) override { return m_file->ReadLine(buffer, count); }
    size_t WriteText(const char16_t* text) override { return m_file->WriteText(text); }
    bool Flush() override;
    bool Seek(int64_t offset, int origin) override { return m_file->Seek(offset, origin); }
    int64_t Tell() override { return m_file->Tell(); }
    void Close() override { m_file->Close(); }

    // The lock is the file's.
    bool Lock(uint32_t timeout) override { return m_file->Lock(timeout); }
    bool Unlock(int32_t count, int32_t* previousCount) override { return m_file->Unlock(count, previousCount); }
    bool IsLocked() const override { return m_file->IsLocked(); }

protected:
    bool CanReadBytes(int64_t byteCount) override;
    IQNBaseFileStream& BlockStream() override { return *this; }
    bool BlockStoring() const override { return m_storing; }
    void OnBlockError() override { SetFailure(EQNArchFailure::BlockOverrun); }

private:
    std::unique_ptr<IQNBaseFileStream> m_ownedFile;
    IQNBaseFileStream* m_file = nullptr;
    bool m_storing = false;
    EQNArchFailure m_failure = EQNArchFailure::None;
    int64_t m_length = -1; // cached length of the data being loaded
    IQNProgress* m_progress = nullptr;
    int64_t m_read = 0;       // bytes read, counted while a progress is told
    int64_t m_nextReport = 0; // m_read at which it is told next
};
