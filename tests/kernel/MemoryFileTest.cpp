/*
 * Checks a file kept in memory in three forms: one that grows, one of fixed size and a read-only
 * view of given bytes. GetLength reports the buffer's capacity while Tell reports the position, so
 * a file that grows can be longer than what was written. Detach hands over the buffer and leaves
 * the file closed.
 */
#include "kernel/QNMemoryFile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

namespace {

TEST(MemoryFileGrowth, OneLargeWriteGrowsByRequestAndSteps)
{
    auto file = CreateQNMemoryFile(5120, 5120);
    const std::vector<uint8_t> data(6000, 0x5A);
    EXPECT_EQ(file->Write(data.data(), data.size(), 0), 6000u);
    // 6000 bytes do not fit into 5120, so the new length is the old one plus the request plus one
    // step: 16240.
    EXPECT_EQ(file->GetLength(), 5120 + 6000 + 5120);
    EXPECT_EQ(file->Tell(), 6000);
    EXPECT_EQ(std::memcmp(file->GetBuffer(), data.data(), data.size()), 0);
}

// Growing by exactly the request made a long copy quadratic; capacity at least doubles.
TEST(MemoryFileGrowth, ManySmallWritesGrowGeometrically)
{
    auto file = CreateQNMemoryFile(16, 16);
    std::set<int64_t> capacities;
    for (uint32_t i = 0; i < 100000; ++i) {
        file->WriteUInt(i);
        capacities.insert(file->GetLength());
    }
    EXPECT_EQ(file->Tell(), 400000);
    // 400000 bytes are written in steps of 4. Doubling from 16 passes that at 524288 after 15
    // doublings, so about 16 capacities are seen; growth by a fixed 16 would give thousands.
    EXPECT_LE(capacities.size(), 20u);
    uint32_t last = 0;
    std::memcpy(&last, file->GetBuffer() + 4 * 99999, 4);
    EXPECT_EQ(last, 99999u);
}

TEST(MemoryFileFixed, TakesItsSizeAndNothingMore)
{
    auto file = CQNMemoryFile::MakeFixed(5120);
    const std::vector<uint8_t> data(5120, 1);
    EXPECT_EQ(file->Write(data.data(), data.size(), 0), 5120u);
    // With no room left the write takes 0 bytes and the capacity stays as it was.
    EXPECT_EQ(file->Write(data.data(), 1, 0), 0u);
    EXPECT_TRUE(file->IsEOF());
    EXPECT_EQ(file->GetLength(), 5120);
}

TEST(MemoryFileFixed, ShortWriteAtTheEndTakesWhatFits)
{
    auto file = CQNMemoryFile::MakeFixed(6);
    const uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(file->Write(data, 4, 0), 4u);
    // Four of the six bytes are used, so two of the four offered fit.
    EXPECT_EQ(file->Write(data, 4, 0), 2u);
}

TEST(MemoryFileView, ReadsTheGivenBytesAndNeverWritesConstData)
{
    const uint8_t bytes[] = {1, 2, 3, 4};
    auto file = CQNMemoryFile::MakeReadOnlyView(bytes, sizeof bytes);
    uint8_t out[8] = {};
    EXPECT_EQ(file->Read(out, 8, 0), 4u);
    EXPECT_EQ(out[3], 4);
    EXPECT_EQ(file->Read(out, 1, 0), 0u);
    file->Seek(0, kQNSeekBegin);
    EXPECT_EQ(file->Write(out, 1, 0), 0u);
    EXPECT_FALSE(file->WriteChar(u'x'));
    EXPECT_EQ(file->Detach(), nullptr); // not the file's to hand out
    // Detach closes the view even though it hands out nothing.
    EXPECT_FALSE(file->IsOpen());
}

TEST(MemoryFileView, AttachNullLeavesItClosed)
{
    auto file = CreateQNMemoryFile(8, 8);
    // The file had a buffer of 8 before; the refused Attach drops it, so length, reads, writes and
    // seeks all answer as for a closed file.
    EXPECT_FALSE(file->Attach(nullptr, 10));
    EXPECT_FALSE(file->IsOpen());
    EXPECT_EQ(file->GetLength(), 0);
    uint8_t b = 0;
    EXPECT_EQ(file->Read(&b, 1, 0), 0u);
    EXPECT_EQ(file->Write(&b, 1, 0), 0u);
    EXPECT_FALSE(file->Seek(0, kQNSeekBegin));
}

TEST(MemoryFileSeek, PositionsAreClampedToTheBuffer)
{
    struct Case {
        const char* name;
        int64_t offset;
        int origin;
        int64_t expected;
    };
    // Positions start from 4 in a file of 10: current plus 2 is 6, end minus 1 is 9. Results
    // outside 0 to 10 are cut to the nearer bound, and Seek still answers true, even for an
    // unknown origin.
    const Case cases[] = {
        {"from start", 3, kQNSeekBegin, 3},
        {"before start", -5, kQNSeekBegin, 0},
        {"from current", 2, kQNSeekCurrent, 6},
        {"from end", -1, kQNSeekEnd, 9},
        {"past end", 50, kQNSeekEnd, 10},
        {"unknown origin keeps it", 7, 9, 4},
    };
    for (const auto& c : cases) {
        auto file = CQNMemoryFile::MakeFixed(10);
        file->Seek(4, kQNSeekBegin);
        EXPECT_TRUE(file->Seek(c.offset, c.origin)) << c.name;
        EXPECT_EQ(file->Tell(), c.expected) << c.name;
    }
}

TEST(MemoryFileDetach, HandsOverTheWrittenBytes)
{
    auto file = CreateQNMemoryFile(4, 4);
    file->WriteUInt(0xAABBCCDD);
    // Taken before Detach, since the size does not come with the bytes.
    const int64_t size = file->Tell();
    auto bytes = file->Detach();
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(size, 4);
    // The low byte of 0xAABBCCDD is stored first.
    EXPECT_EQ(bytes[0], 0xDD);
    EXPECT_FALSE(file->IsOpen());
}

TEST(MemoryFileText, WriteTextGrowsAndCharactersRoundTrip)
{
    auto file = CreateQNMemoryFile(2, 2);
    // Five characters need 10 bytes, so the 2-byte file has to grow; the result counts characters,
    // not bytes.
    EXPECT_EQ(file->WriteText(u"hello"), 5u);
    EXPECT_EQ(file->WriteText(nullptr), 0u);
    file->Seek(0, kQNSeekBegin);
    EXPECT_EQ(file->ReadChar(), u'h');
    // The character given replaces the one just read, so the next read answers H and not h.
    EXPECT_TRUE(file->UngetChar(u'H'));
    EXPECT_EQ(file->ReadChar(), u'H');
    file->Seek(0, kQNSeekEnd);
    EXPECT_EQ(file->ReadChar(), u'\0');
}

} // namespace
