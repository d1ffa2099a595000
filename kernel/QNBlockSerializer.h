#pragma once
// Framing of nested parts of a stream, so that a reader can skip what it does not know.
//
// A block starts with a header at its start position: kind (1 byte), end (4 bytes: the
// position after the block's last byte), and for containers (kind < 100) first inner and next
// (4 bytes each: positions of the first container begun inside it and of the next container
// at the same level, -1 for none). Leaves (kind >= 100) have the 5-byte header only. All
// positions are absolute byte positions.
//
// Storing: BeginBlock / EndBlock in matching pairs, then FinishBlocks after the last block.
// Headers are rewritten in place as blocks close and as containers get linked, so the stream
// must be seekable. Loading: BeginBlock (kind) answers false and leaves the position at the
// header when another kind is there; EndBlock skips what the reader left unread.
// CheckBlockRead is the one operation that throws (CQNBlockReadError).

#include <cstdint>
#include <unordered_set>
#include <vector>

class IQNBaseFileStream;

struct QNBlockRecord {
    int64_t start = -1;
    int64_t end = -1;
    int64_t firstInner = -1;
    int64_t next = -1;
    uint8_t kind = 0;
    bool closed = false;

    bool IsContainer() const { return kind < 100; }
};

// What FindBlock looks for, and its walk state.
struct CQNBlockFinder {
    uint8_t kind = 0;
    std::vector<QNBlockRecord> records;
    std::unordered_set<int64_t> visited; // a damaged file may link blocks in a circle
};

// Thrown by CheckBlockRead when a read would pass the end of the open block.
struct CQNBlockReadError {
    int code = 0;
};

class CQNBlockSerializer {
public:
    virtual ~CQNBlockSerializer() = default;

    virtual bool BeginBlock(uint32_t kind);
    virtual void EndBlock();
    virtual void SkipToBlockEnd();
    virtual int64_t FindBlock(CQNBlockFinder& finder);
    virtual int64_t FindNextBlock(CQNBlockFinder& finder);
    virtual void CheckBlockRead(int64_t byteCount);
    virtual void WriteBlockHeader(const QNBlockRecord& record);
    virtual void PushBlock(const QNBlockRecord& record);
    virtual void CloseBlock();
    virtual void FinishBlocks();
    // The innermost container of the stack (searching from the newest record), or null.
    virtual QNBlockRecord* FindOpenContainer();

    bool HasBlockError() const { return m_blockError; }
    const std::vector<QNBlockRecord>& GetBlockStack() const { return m_blocks; }

protected:
    virtual IQNBaseFileStream& BlockStream() = 0;
    virtual bool BlockStoring() const = 0;
    // Called when a block read would pass its block's end, before the throw.
    virtual void OnBlockError() {}

    void DiscardBlocks() { m_blocks.clear(); }

private:
    bool ReadBlockHeader(QNBlockRecord& record);

    std::vector<QNBlockRecord> m_blocks;
    bool m_blockError = false;
};
