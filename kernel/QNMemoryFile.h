#pragma once
// A buffer in memory with the file interface: clipboard data, copies of objects, and the
// reading of data that arrived as bytes.
//
// Three forms: growable (owns its buffer and grows on writes; CreateQNMemoryFile), fixed
// (owns a buffer of a set size; writes stop at its end) and a view over someone else's bytes
// (not owned, not growable; read-only when the bytes are const).
//
// There is no end-of-data mark: the length is the capacity, and the bytes written into a file
// that grew from empty are the first Tell() bytes of GetBuffer(). A new buffer is zeroed; the
// bytes a growth adds are not, until written.
//
// Growth: a write that does not fit grows the buffer to the larger of
// capacity + request + step x (request div step) and twice the capacity, so long runs of
// small writes copy the buffer only a logarithmic number of times.

#include "kernel/QNBaseFileStream.h"

#include <cstddef>
#include <cstdlib>
#include <memory>

// Memory files keep their bytes in malloc'd blocks, so that growing can extend a block in
// place (large blocks are remapped, not copied).
struct QNFreeBuffer {
    void operator()(uint8_t* p) const { std::free(p); }
};
using QNOwnedBuffer = std::unique_ptr<uint8_t[], QNFreeBuffer>;

class IQNMemoryFile : public IQNBaseFileStream {
public:
    // Drops the current buffer and views data (not owned, not growable); false for null data.
    virtual bool Attach(void* data, size_t size) = 0;
    // Hands the owned buffer to the caller and leaves the file closed. Null when the file only
    // viewed bytes it did not own (their owner keeps them).
    virtual QNOwnedBuffer Detach() = 0;
    // Grows an owned buffer to size bytes (never shrinks it).
    virtual bool SetCapacity(size_t size) = 0;
    virtual uint8_t* GetBuffer() = 0;
};

class CQNMemoryFile : public IQNMemoryFile, public CQNSingleLock {
public:
    static std::unique_ptr<CQNMemoryFile> MakeGrowable(size_t initialSize, size_t growStep);
    static std::unique_ptr<CQNMemoryFile> MakeFixed(size_t size);
    static std::unique_ptr<CQNMemoryFile> MakeView(void* data, size_t size);
    static std::unique_ptr<CQNMemoryFile> MakeReadOnlyView(const void* data, size_t size);

    CQNMemoryFile();
    CQNMemoryFile(const CQNMemoryFile&) = delete;
    CQNMemoryFile& operator=(const CQNMemoryFile&) = delete;

    bool IsOpen() const override { return m_buffer != nullptr; }
    bool IsEOF() const override { return IsOpen() && m_position >= m_capacity; }
    int64_t GetLength() override { return static_cast<int64_t>(m_capacity); }
    size_t Read(void* buffer, size_t byteCount, int sizeCode) override;
    size_t Write(const void* buffer, size_t byteCount, int sizeCode) override;
    char16_t ReadChar() override;
    bool UngetChar(char16_t c) override;
    bool WriteChar(char16_t c) override;
    size_t ReadLine(char16_t* buffer, size_t count) override;
    size_t WriteText(const char16_t* text) override;
    bool Flush() override { return true; }
    bool Seek(int64_t offset, int origin) override;
    int64_t Tell() override { return static_cast<int64_t>(m_position); }
    void Close() override;

    bool Attach(void* data, size_t size) override;
    QNOwnedBuffer Detach() override;
    bool SetCapacity(size_t size) override;
    uint8_t* GetBuffer() override { return m_buffer; }

    // Makes sure byteCount more bytes fit at the position, growing an owned buffer.
    bool EnsureRoom(size_t byteCount);

    bool IsGrowable() const { return m_growable; }

protected:
    bool CanReadBytes(int64_t byteCount) override;
    bool ReadUnit(char16_t& unit) override;

private:
    size_t Remaining() const { return m_capacity - m_position; }

    QNOwnedBuffer m_owned;        // the buffer when the file owns it
    uint8_t* m_buffer = nullptr;        // m_owned.get() or the viewed bytes
    size_t m_capacity = 0;
    size_t m_position = 0;
    size_t m_growStep = 0;
    bool m_growable = false;
    bool m_readOnly = false;
};

// A growable memory file owning initialSize bytes. Copying to the clipboard uses 5120, 5120.
std::unique_ptr<CQNMemoryFile> CreateQNMemoryFile(size_t initialSize, size_t growStep);
