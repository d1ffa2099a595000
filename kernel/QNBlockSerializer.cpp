/*
 * Keeps one stack of block records that serves both directions. While storing, a header goes out
 * with placeholders and is rewritten once its end and links are known; a closed container
 * therefore stays on the stack until a following container, the close of its parent or
 * FinishBlocks settles its next link. While loading, the stack holds just the blocks being read,
 * and their ends bound skips and checked reads. Searching leaves that stack alone and keeps its
 * walk in the caller's finder.
 */
#include "kernel/QNBlockSerializer.h"

#include "kernel/QNAssert.h"
#include "kernel/QNBaseFileStream.h"

bool CQNBlockSerializer::ReadBlockHeader(QNBlockRecord& record)
{
    IQNBaseFileStream& s = BlockStream();
    record = QNBlockRecord{};
    record.start = s.Tell();
    uint8_t kind = 0;
    int32_t end = -1;
    // The raw reads return byte counts, so a truncated header is noticed here. On false the
    // position may already have moved, which is why BeginBlock seeks back.
    if (s.Read(&kind, 1, 0) != 1 || s.Read(&end, 4, 2) != 4)
        return false;
    record.kind = kind;
    record.end = end;
    if (record.IsContainer()) {
        int32_t first = -1, next = -1;
        if (s.Read(&first, 4, 2) != 4 || s.Read(&next, 4, 2) != 4)
            return false;
        record.firstInner = first;
        record.next = next;
    }
    return true;
}

bool CQNBlockSerializer::BeginBlock(uint32_t kind)
{
    IQNBaseFileStream& s = BlockStream();
    // The header has one byte for the kind, so both directions use the low byte: 261 is stored and
    // matched as 5.
    const auto wanted = static_cast<uint8_t>(kind & 0xFF);
    if (BlockStoring()) {
        QNBlockRecord record;
        record.start = s.Tell();
        record.end = record.start;
        record.kind = wanted;
        s.WriteUChar(wanted);
        s.WriteInt(static_cast<int32_t>(record.start));
        if (record.IsContainer())
            s.WriteInt(-1).WriteInt(-1);
        PushBlock(record);
        return true;
    }
    QNBlockRecord record;
    const int64_t start = s.Tell();
    if (!ReadBlockHeader(record) || record.kind != wanted) {
        s.Seek(start, kQNSeekBegin);
        return false;
    }
    m_blocks.push_back(record);
    return true;
}

void CQNBlockSerializer::PushBlock(const QNBlockRecord& record)
{
    if (record.IsContainer()) {
        // Runs before the push, or the search would find the new record itself. An open container
        // found here has no inner container yet, since a closed one would lie above it and be
        // found first.
        if (QNBlockRecord* outer = FindOpenContainer()) {
            if (!outer->closed) {
                outer->firstInner = record.start;
            } else {
                outer->next = record.start;
                WriteBlockHeader(*outer);
                m_blocks.erase(m_blocks.begin() + (outer - m_blocks.data()));
            }
        }
    }
    m_blocks.push_back(record);
}

void CQNBlockSerializer::EndBlock()
{
    if (BlockStoring()) {
        CloseBlock();
        return;
    }
    if (!QN_ASSERT(!m_blocks.empty()))
        return;
    IQNBaseFileStream& s = BlockStream();
    if (s.Tell() < m_blocks.back().end)
        s.Seek(m_blocks.back().end, kQNSeekBegin);
    m_blocks.pop_back();
}

void CQNBlockSerializer::CloseBlock()
{
    // Closed containers waiting for their next link may lie above the innermost open block, so
    // they are stepped over.
    size_t at = m_blocks.size();
    while (at > 0 && m_blocks[at - 1].closed)
        --at;
    if (!QN_ASSERT(at > 0))
        return;
    QNBlockRecord& record = m_blocks[at - 1];
    record.closed = true;
    record.end = BlockStream().Tell();
    if (record.IsContainer()) {
        // Its closed inner containers are complete now: write them and forget them.
        for (size_t i = at; i < m_blocks.size(); ++i)
            WriteBlockHeader(m_blocks[i]);
        m_blocks.resize(at);
    } else {
        WriteBlockHeader(record);
        m_blocks.erase(m_blocks.begin() + static_cast<std::ptrdiff_t>(at - 1));
    }
}

void CQNBlockSerializer::WriteBlockHeader(const QNBlockRecord& record)
{
    IQNBaseFileStream& s = BlockStream();
    const int64_t here = s.Tell();
    s.Seek(record.start, kQNSeekBegin);
    s.WriteUChar(record.kind);
    s.WriteInt(static_cast<int32_t>(record.end));
    if (record.IsContainer())
        s.WriteInt(static_cast<int32_t>(record.firstInner)).WriteInt(static_cast<int32_t>(record.next));
    s.Seek(here, kQNSeekBegin);
}

void CQNBlockSerializer::FinishBlocks()
{
    // With matched pairs, just the last top-level container can still wait here: an earlier one
    // was written when its successor began.
    if (BlockStoring() && !m_blocks.empty() && m_blocks.back().IsContainer()) {
        WriteBlockHeader(m_blocks.back());
        m_blocks.pop_back();
    }
}

QNBlockRecord* CQNBlockSerializer::FindOpenContainer()
{
    for (auto it = m_blocks.rbegin(); it != m_blocks.rend(); ++it)
        if (it->IsContainer())
            return &*it;
    return nullptr;
}

void CQNBlockSerializer::SkipToBlockEnd()
{
    if (BlockStoring() || m_blocks.empty())
        return;
    IQNBaseFileStream& s = BlockStream();
    if (s.Tell() < m_blocks.back().end)
        s.Seek(m_blocks.back().end, kQNSeekBegin);
}

void CQNBlockSerializer::CheckBlockRead(int64_t byteCount)
{
    if (m_blocks.empty())
        return;
    // Reading exactly up to the end is allowed: with end 39 and position 30, 9 bytes pass and 10
    // throw.
    if (m_blocks.back().end < BlockStream().Tell() + byteCount) {
        m_blockError = true;
        OnBlockError();
        throw CQNBlockReadError{0};
    }
}

int64_t CQNBlockSerializer::FindBlock(CQNBlockFinder& finder)
{
    finder.records.clear();
    finder.visited.clear();
    QNBlockRecord record;
    if (!ReadBlockHeader(record))
        return -1;
    finder.visited.insert(record.start);
    finder.records.push_back(record);
    // A match leaves the position behind its header, so seek to the returned start before calling
    // BeginBlock on it.
    if (record.kind == finder.kind)
        return record.start;
    return FindNextBlock(finder);
}

int64_t CQNBlockSerializer::FindNextBlock(CQNBlockFinder& finder)
{
    IQNBaseFileStream& s = BlockStream();
    while (!finder.records.empty()) {
        QNBlockRecord& newest = finder.records.back();
        if (newest.firstInner == -1 && newest.next == -1) {
            finder.records.pop_back();
            continue;
        }
        // Taking the inner link before next, and clearing each before it is followed, gives a
        // depth-first walk that a later call can resume. With a container at 0 (inner 13, next 80)
        // and one at 13 (next 26), the order is 0, 13, 26, 80.
        int64_t& link = newest.firstInner != -1 ? newest.firstInner : newest.next;
        const int64_t position = link;
        link = -1;
        // Links only point forward; anything else, or a block seen before, is damage.
        if (position <= newest.start || !finder.visited.insert(position).second)
            continue;
        if (!s.Seek(position, kQNSeekBegin) || s.Tell() != position)
            continue;
        QNBlockRecord found;
        if (!ReadBlockHeader(found))
            continue;
        finder.records.push_back(found);
        if (found.kind == finder.kind)
            return found.start;
    }
    return -1;
}
