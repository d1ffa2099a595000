#pragma once
// The disk file: a buffered runtime-library stream behind the file interface.
//
// Mode bits (QNFileMode): read 1, write 2, binary 4, create 8 (truncate or create), temporary
// 16 (the file is deleted when the object is destroyed). Opening a workspace uses 5, saving
// 15 (falling back to 7). Opening without a path makes a fresh temporary file (bits 8 and 16
// are added); Rename makes a file permanent.
//
// Paths are UTF-16 and go to the system as UTF-8. Character operations work on UTF-16 units
// stored little-endian whatever the mode says (there is no text-mode conversion here).
//
// Reads come from a buffer of the next 64 KB of the file (a load reads one value at a time,
// and a runtime-library call per value cost more than the value): Read, Tell and a Seek inside
// the buffer stay in it; any other operation first puts the stream where the reader is.
//
// Saving over an existing file goes through CQNFileSaver (kernel/QNFileSaver.h), which writes
// a temporary file beside the target and renames it over the target only when all went well.

#include "kernel/QNBaseFileStream.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

enum QNFileMode : uint32_t {
    kQNFileRead = 1,
    kQNFileWrite = 2,
    kQNFileBinary = 4,
    kQNFileCreate = 8,
    kQNFileTemporary = 16,
};

class IQNFile : public IQNBaseFileStream {
public:
    // path may be null: a new temporary file. Answers IsOpen.
    virtual bool Open(const char16_t* path, uint32_t mode) = 0;
    virtual uint32_t GetMode() const = 0;
    // Null when the file has no path.
    virtual const char16_t* GetPath() const = 0;
    // Closes the file and moves it to newPath, replacing what is there in one step.
    virtual bool Rename(const char16_t* newPath) = 0;
    // Closes and deletes the file.
    virtual bool Remove() = 0;
};

class CQNFile : public IQNFile, public CQNSingleLock {
public:
    CQNFile();
    // Calls Open; test IsOpen afterwards.
    CQNFile(const char16_t* path, uint32_t mode);
    ~CQNFile() override;
    CQNFile(const CQNFile&) = delete;
    CQNFile& operator=(const CQNFile&) = delete;

    bool IsOpen() const override { return m_handle != nullptr; }
    bool IsEOF() const override;
    int64_t GetLength() override;
    size_t Read(void* buffer, size_t byteCount, int sizeCode) override;
    size_t Write(const void* buffer, size_t byteCount, int sizeCode) override;
    char16_t ReadChar() override;
    bool UngetChar(char16_t c) override;
    bool WriteChar(char16_t c) override;
    size_t ReadLine(char16_t* buffer, size_t count) override;
    size_t WriteText(const char16_t* text) override;
    bool Flush() override;
    bool Seek(int64_t offset, int origin) override;
    int64_t Tell() override;
    void Close() override;

    bool Open(const char16_t* path, uint32_t mode) override;
    uint32_t GetMode() const override { return m_mode; }
    const char16_t* GetPath() const override { return m_path ? m_path->c_str() : nullptr; }
    bool Rename(const char16_t* newPath) override;
    bool Remove() override;

    // Flushes and asks the system to put the bytes on the disk; false when either fails.
    bool SyncToDisk();
    // The system's error number of the last failed write, flush, sync, close or rename; 0 when
    // none failed. Lets a failed save say why ("No space left on device").
    int GetLastError() const { return m_lastError; }

private:
    enum class LastOp { None, Read, Write };
    // The runtime library needs a seek between a read and a following write (and back).
    void SwitchTo(LastOp op);
    // Closes the handle; false when the close reported an error (unwritten data).
    bool CloseChecked();
    // Puts the stream where the reader is and empties the read buffer.
    void DropReadBuffer();
    // Reads what the buffer cannot give at once.
    size_t ReadPastBuffer(uint8_t* buffer, size_t byteCount);

    std::FILE* m_handle = nullptr;
    std::optional<std::u16string> m_path;
    uint32_t m_mode = 0;
    int m_lastError = 0;
    LastOp m_lastOp = LastOp::None;
    std::unique_ptr<uint8_t[]> m_readBuffer;
    size_t m_readAt = 0;   // the reader's place in the buffer
    size_t m_readSize = 0; // bytes in the buffer; 0 when it is empty
    int64_t m_readEnd = 0; // the stream's offset: just past the buffered bytes
};

// A new disk file on which Open (path, mode) was called, whether or not it succeeded.
std::unique_ptr<CQNFile> CreateQNFile(const char16_t* path, uint32_t mode);
