/*
 * Exercises CQNArch, which stores or loads binary values over a disk file, a memory file or a
 * plain byte range. Many tests store inside an inner scope so that the archive ends there, then
 * load the bytes with a second archive or look at them raw at computed offsets. Failure is checked
 * as state of the archive: the first reason stays and later transfers do nothing. The block tests
 * follow the order BeginBlock, data, EndBlock, with children closed before their parent, and check
 * the header offsets that turn blocks into a tree for FindBlock.
 */
#include "kernel/QNArch.h"
#include "kernel/QNFile.h"
#include "kernel/QNMemoryFile.h"
#include "kernel/QNText.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <filesystem>
#include <vector>

namespace {

// Copies the four bytes instead of dereferencing an int32_t pointer, because header fields follow
// a one-byte kind and may start at unaligned offsets, such as 2 in the leaf test. The value is
// taken in the host's byte order.
int32_t Int32At(const uint8_t* p)
{
    int32_t v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

TEST(ArchiveDirection, PathArchivesOwnTheirFiles)
{
    qn::test::TempDir dir;
    const auto path = qn::Utf8ToUtf16((dir / "a.bin").string());
    {
        // The scope ends the storing archive, and with it the file it owns, before the same path
        // is opened for loading.
        CQNArch out(path.c_str(), false);
        EXPECT_TRUE(out.IsStoring());
        out.WriteUInt(42);
        EXPECT_FALSE(out.IsFailed());
    }
    CQNArch in(path.c_str(), true);
    EXPECT_TRUE(in.IsLoading());
    uint32_t v = 0;
    in.ReadUInt(v);
    EXPECT_EQ(v, 42u);
    EXPECT_FALSE(in.IsFailed());
}

TEST(ArchiveDirection, NullPathIsATemporaryFileGoneWithTheArchive)
{
    std::string path;
    {
        CQNArch archive(static_cast<const char16_t*>(nullptr), false);
        ASSERT_TRUE(archive.IsOpen());
        // The downcast holds because an archive built from a path, even a null one, works on a
        // CQNFile. The path is copied out here since the file is gone once the scope ends.
        path = qn::Utf16ToUtf8(static_cast<CQNFile&>(archive.GetFile()).GetPath());
        EXPECT_TRUE(std::filesystem::exists(path));
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(ArchiveFailure, WritesToAFileThatDidNotOpenAreReported)
{
    qn::test::TempDir dir;
    // The parent folders do not exist in the fresh directory, so the open must fail. The file
    // object itself is still valid and can be given to an archive.
    CQNFile file((qn::Utf8ToUtf16((dir / "no/such/folder/x.vnp").string())).c_str(), 15);
    CQNArch archive(file, false);
    IQNBaseStream& chained = archive.WriteUInt(1).WriteDouble(2.0);
    // Failed writes still return the stream, so a chain of calls needs no check between its links.
    // The cast makes both sides pointers to the same base before they are compared.
    EXPECT_EQ(&chained, static_cast<IQNBaseStream*>(&archive));
    EXPECT_EQ(archive.GetFailure(), EQNArchFailure::NotOpen);
}

TEST(ArchiveFailure, MemoryArchiveWithoutDataTakesExactly5120Bytes)
{
    CQNArch archive(static_cast<const void*>(nullptr), 0, false);
    // The block fills the whole capacity, so its write succeeds in full. The single byte written
    // next is number 5121, the first that finds no room.
    const std::vector<uint8_t> block(5120, 7);
    EXPECT_EQ(archive.Write(block.data(), block.size(), 0), 5120u);
    EXPECT_FALSE(archive.IsFailed());
    archive.WriteUChar(1);
    EXPECT_EQ(archive.GetFailure(), EQNArchFailure::ShortWrite);
}

TEST(ArchiveFailure, LoadingWithoutDataReadsNothing)
{
    CQNArch archive(static_cast<const void*>(nullptr), 0, true);
    // The preset 5 shows that a failed read leaves its target untouched rather than clearing it.
    uint32_t v = 5;
    archive.ReadUInt(v);
    EXPECT_EQ(v, 5u);
    EXPECT_EQ(archive.GetFailure(), EQNArchFailure::NotOpen);
}

TEST(ArchiveFailure, ShortReadIsStickyAndStopsLaterReads)
{
    // Six bytes hold one whole value and half of another: the first read takes four and gets 1,
    // the second needs four but finds two.
    const uint8_t bytes[] = {1, 0, 0, 0, 2, 0};
    CQNArch archive(static_cast<const void*>(bytes), sizeof bytes, true);
    uint32_t a = 0, b = 99, c = 99;
    archive.ReadUInt(a);
    EXPECT_FALSE(archive.IsFailed());
    archive.ReadUInt(b);
    EXPECT_EQ(archive.GetFailure(), EQNArchFailure::ShortRead);
    // Back at the start four bytes are available again, so c can keep its 99 only because the
    // failure blocks the read, not because data is lacking.
    archive.Seek(0, kQNSeekBegin);
    archive.ReadUInt(c); // nothing is read after a failure
    EXPECT_EQ(c, 99u);
    archive.SetFailure(EQNArchFailure::BadValue);
    EXPECT_EQ(archive.GetFailure(), EQNArchFailure::ShortRead); // the first reason stays
}

// ReadCount accepts a count when count times elementBytes is no more than the bytes left after the
// count itself. With 12 bytes left, 3 elements of 4 fit exactly, while 4 would need 16. A loader
// can therefore size its storage by an accepted count without a damaged file asking for a huge
// allocation.
TEST(ArchiveCounts, ACountMustFitInTheBytesLeft)
{
    struct Case {
        const char* name;
        uint32_t count;
        // Smallest number of bytes one element takes in the data; 2 elements of 1000 need 2000,
        // one more than the 1999 supplied.
        uint64_t elementBytes;
        size_t payload; // bytes after the count
        bool accepted;
    };
    const Case cases[] = {
        {"zero", 0, 8, 0, true},
        {"exactly fits", 3, 4, 12, true},
        {"one too many", 4, 4, 12, false},
        {"huge", 0xFFFFFFFFu, 1, 100, false},
        {"signed negative", 0x80000000u, 4, 100, false},
        {"large elements", 2, 1000, 1999, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes(4 + c.payload, 0);
        std::memcpy(bytes.data(), &c.count, 4);
        CQNArch archive(static_cast<const void*>(bytes.data()), bytes.size(), true);
        // A start value that matches no case, so the checks below show that ReadCount writes the
        // target both ways: the count when accepted, 0 when refused. A loop over a refused count
        // then runs zero times.
        uint32_t count = 12345;
        EXPECT_EQ(archive.ReadCount(count, c.elementBytes), c.accepted);
        EXPECT_EQ(count, c.accepted ? c.count : 0u);
        EXPECT_EQ(archive.IsFailed(), !c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(archive.GetFailure(), EQNArchFailure::CountTooLarge);
        }
    }
}

TEST(ArchiveCounts, DiskArchivesBoundCountsToo)
{
    qn::test::TempDir dir;
    const auto path = qn::Utf8ToUtf16((dir / "c.bin").string());
    {
        CQNArch out(path.c_str(), false);
        // The file holds 8 bytes in all. After the count 1000 is read, 4 remain, far short of the
        // 4000 that elements of 4 bytes would take.
        out.WriteUInt(1000);
        out.WriteUInt(1);
    }
    CQNArch in(path.c_str(), true);
    uint32_t count = 0;
    EXPECT_FALSE(in.ReadCount(count, 4));
    EXPECT_EQ(in.GetFailure(), EQNArchFailure::CountTooLarge);
}

// A disk file is read through a buffer of its next stretch. Every step must read what the
// bytes at its place hold, wherever the buffer stands, as an archive over memory does, and
// the file stands where the archive stopped.
TEST(ArchiveBufferedReads, ReadsAndSeeksGiveTheBytesAtTheirPlaceFromDiskAndMemory)
{
    // 204803 bytes, more than three times the 65536 around which the first case reads, so long
    // reads and seeks can leave a buffered stretch and still land inside the data.
    std::vector<uint8_t> bytes(200 * 1024 + 3);
    // The term i * 7 repeats every 256 bytes, and i / 251 breaks that repetition. Bytes 65536
    // apart differ by 5 or 6 modulo 256, so data taken from the wrong stretch does not pass as the
    // right one.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    const auto size = static_cast<int64_t>(bytes.size());
    qn::test::TempDir dir;
    const auto path = qn::Utf8ToUtf16((dir / "w.bin").string());
    {
        CQNFile out(path.c_str(), kQNFileWrite | kQNFileBinary | kQNFileCreate);
        ASSERT_EQ(out.Write(bytes.data(), bytes.size(), 0), bytes.size());
    }
    enum class Op { Read, SeekBegin, SeekCurrent, Char };
    struct Step {
        Op op;
        // A byte count for Read, a position for SeekBegin and a signed distance for SeekCurrent;
        // Char ignores it.
        int64_t n;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"values across the window's edge", {{Op::SeekBegin, 65536 - 3}, {Op::Read, 4}, {Op::Read, 4}, {Op::Read, 2}}},
        {"a read longer than the window", {{Op::Read, 10}, {Op::Read, 140000}, {Op::Read, 8}}},
        {"back before the window", {{Op::Read, 70000}, {Op::SeekBegin, 100}, {Op::Read, 16}}},
        {"forward past the window", {{Op::Read, 8}, {Op::SeekCurrent, 150000}, {Op::Read, 16}}},
        {"back inside the window", {{Op::Read, 300}, {Op::SeekCurrent, -200}, {Op::Read, 4}}},
        {"a text unit between values", {{Op::Read, 65535}, {Op::Char, 0}, {Op::Read, 4}}},
        {"past the end of the data", {{Op::SeekBegin, size - 5}, {Op::Read, 8}}},
    };
    for (const Case& c : cases) {
        // The same steps run over both sources against one set of expectations, so any difference
        // between buffered disk reads and memory reads shows up.
        for (const bool disk : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (disk ? " (disk)" : " (memory)"));
            CQNFile file(path.c_str(), kQNFileRead | kQNFileBinary);
            ASSERT_TRUE(file.IsOpen());
            // The expected position, tracked by the test alone and never taken from the archive.
            int64_t at = 0;
            {
                // The archive borrows the file and must end before it. The scope also lets the
                // check after it see where the file stands once the archive is gone.
                std::unique_ptr<CQNArch> archive =
                    disk ? std::make_unique<CQNArch>(file, true)
                         : std::make_unique<CQNArch>(static_cast<const void*>(bytes.data()), bytes.size(), true);
                // As a load does first; the length is then known and asked no more.
                EXPECT_EQ(archive->GetBytesLeft(), size);
                for (const Step& step : c.steps) {
                    switch (step.op) {
                    case Op::Read: {
                        std::vector<uint8_t> got(static_cast<size_t>(step.n));
                        const size_t n = archive->Read(got.data(), got.size(), 0);
                        // Near the end only the remaining bytes count: in the last case 8 are
                        // asked for at size - 5, so 5 must come back.
                        const auto expected = static_cast<size_t>(std::min(step.n, size - at));
                        ASSERT_EQ(n, expected);
                        EXPECT_TRUE(std::equal(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(n),
                                               bytes.begin() + at));
                        // A short read marks the archive as failed, and a failed archive reads
                        // nothing more. A step that runs past the end must therefore be the last
                        // of its case.
                        EXPECT_EQ(archive->IsFailed(), n < got.size());
                        at += static_cast<int64_t>(n);
                        break;
                    }
                    case Op::SeekBegin:
                        EXPECT_TRUE(archive->Seek(step.n, kQNSeekBegin));
                        at = step.n;
                        break;
                    case Op::SeekCurrent:
                        EXPECT_TRUE(archive->Seek(step.n, kQNSeekCurrent));
                        at += step.n;
                        break;
                    case Op::Char:
                        // A text unit is two bytes, low byte first. In its case the position is
                        // 65535, so the two bytes lie on either side of 65536.
                        EXPECT_EQ(archive->ReadChar(),
                                  static_cast<char16_t>(bytes[static_cast<size_t>(at)] |
                                                        bytes[static_cast<size_t>(at) + 1] << 8));
                        at += 2;
                        break;
                    }
                    EXPECT_EQ(archive->Tell(), at);
                    EXPECT_EQ(archive->GetBytesLeft(), size - at);
                }
            }
            if (disk) {
                // Buffering may have read ahead of the archive, so the file has to be put back to
                // the archive's own position for a caller that goes on using it.
                EXPECT_EQ(file.Tell(), at);
            }
        }
    }
}

// --- blocks ---

TEST(ArchiveBlocks, LeafHeaderRecordsItsEnd)
{
    // A leaf header is one kind byte and a four-byte end. The end is an absolute offset in the
    // file, not a length: the block starts at 1, so 5 header bytes and 10 data bytes give 16.
    auto file = CreateQNMemoryFile(64, 64);
    {
        CQNArch archive(*file, false);
        archive.WriteUChar(0xEE); // the block does not start at 0
        ASSERT_TRUE(archive.BeginBlock(100));
        const uint8_t data[10] = {};
        archive.Write(data, 10, 0);
        archive.EndBlock();
        archive.FinishBlocks();
        // The end is known only after the data is written, yet the position must stand behind the
        // data once the header is complete.
        EXPECT_EQ(archive.Tell(), 1 + 5 + 10);
    }
    const uint8_t* b = file->GetBuffer();
    EXPECT_EQ(b[1], 100);
    EXPECT_EQ(Int32At(b + 2), 1 + 15);
}

// Container headers take 13 bytes: the kind at 0, then the end at 1, the first child at 5 and the
// next sibling at 9, each as an absolute offset with -1 for none. Here C starts at 0 and A at 13;
// A ends at 30 with its 4 data bytes, B runs from 30 to 51, and C ends at 51 too.
TEST(ArchiveBlocks, SiblingContainersAreLinked)
{
    auto file = CreateQNMemoryFile(256, 256);
    int64_t c = 0, a = 0, bStart = 0, aEnd = 0, bEnd = 0, cEnd = 0;
    {
        CQNArch archive(*file, false);
        c = archive.Tell();
        archive.BeginBlock(1);
        a = archive.Tell();
        archive.BeginBlock(2);
        archive.WriteUInt(0xA);
        archive.EndBlock();
        aEnd = archive.Tell();
        // B starts exactly where A ends. A's next field must receive this offset, although it was
        // not known when A's header was begun.
        bStart = archive.Tell();
        archive.BeginBlock(3);
        archive.WriteUInt(0xB);
        archive.WriteUInt(0xB);
        archive.EndBlock();
        bEnd = archive.Tell();
        archive.EndBlock();
        cEnd = archive.Tell();
        archive.FinishBlocks();
        EXPECT_TRUE(archive.GetBlockStack().empty());
    }
    const uint8_t* p = file->GetBuffer();
    struct Header {
        const char* name;
        int64_t start;
        uint8_t kind;
        int64_t end, first, next;
    };
    const Header headers[] = {
        {"C", c, 1, cEnd, a, -1},
        {"A", a, 2, aEnd, -1, bStart},
        {"B", bStart, 3, bEnd, -1, -1},
    };
    for (const auto& h : headers) {
        SCOPED_TRACE(h.name);
        EXPECT_EQ(p[h.start], h.kind);
        EXPECT_EQ(Int32At(p + h.start + 1), h.end);
        EXPECT_EQ(Int32At(p + h.start + 5), h.first);
        EXPECT_EQ(Int32At(p + h.start + 9), h.next);
    }

    // The finder walks the tree depth first.
    CQNArch in(static_cast<const void*>(p), static_cast<size_t>(cEnd), true);
    CQNBlockFinder finder;
    finder.kind = 3;
    EXPECT_EQ(in.FindBlock(finder), bStart);
    finder.kind = 9;
    // Goes back to the root so that the second search covers the whole tree. Kind 9 is in none of
    // the headers, hence -1.
    in.Seek(0, kQNSeekBegin);
    EXPECT_EQ(in.FindBlock(finder), -1);
}

TEST(ArchiveBlocks, LoadingChecksKindAndSkipsUnreadRest)
{
    auto file = CreateQNMemoryFile(64, 64);
    {
        CQNArch archive(*file, false);
        archive.BeginBlock(120);
        archive.WriteUInt(1).WriteUInt(2).WriteUInt(3);
        archive.EndBlock();
        archive.WriteUInt(77);
    }
    const int64_t size = file->Tell();
    // The stored size is passed on its own because the buffer was created with 64 bytes, more than
    // the blocks fill.
    CQNArch in(static_cast<const void*>(file->GetBuffer()), static_cast<size_t>(size), true);
    // A wrong kind is refused without moving, so a loader can try another kind at the same place.
    EXPECT_FALSE(in.BeginBlock(121));
    EXPECT_EQ(in.Tell(), 0);
    ASSERT_TRUE(in.BeginBlock(120 + 256)); // only the low 8 bits of the kind count
    uint32_t first = 0;
    in.ReadUInt(first);
    EXPECT_EQ(first, 1u);
    // Only the first of three values was read. EndBlock jumps to the end recorded in the header,
    // past the 2 and the 3, which lets older loaders pass over data they do not know.
    in.EndBlock();
    uint32_t after = 0;
    in.ReadUInt(after);
    EXPECT_EQ(after, 77u);
}

TEST(ArchiveBlocks, ReadingPastTheBlockEndThrowsAndFails)
{
    auto file = CreateQNMemoryFile(64, 64);
    {
        CQNArch archive(*file, false);
        archive.BeginBlock(100);
        archive.WriteUInt(1);
        archive.EndBlock();
    }
    // Nine bytes are the 5 of the header and the 4 of the one value.
    CQNArch in(static_cast<const void*>(file->GetBuffer()), 9, true);
    ASSERT_TRUE(in.BeginBlock(100));
    EXPECT_NO_THROW(in.CheckBlockRead(4));
    // One byte more than the block holds. The overrun is reported twice, by the exception and by
    // the failure kept in the archive, so it is still known after the exception is caught.
    EXPECT_THROW(in.CheckBlockRead(5), CQNBlockReadError);
    EXPECT_TRUE(in.HasBlockError());
    EXPECT_EQ(in.GetFailure(), EQNArchFailure::BlockOverrun);
}

TEST(ArchiveBlocks, CircularLinksInADamagedFileEndTheSearch)
{
    // Two containers whose next fields point at each other.
    uint8_t bytes[26] = {};
    // Writes a 13-byte container header by hand, in the layout that the sibling test checks.
    const auto put = [&](int at, uint8_t kind, int32_t end, int32_t first, int32_t next) {
        bytes[at] = kind;
        std::memcpy(bytes + at + 1, &end, 4);
        std::memcpy(bytes + at + 5, &first, 4);
        std::memcpy(bytes + at + 9, &next, 4);
    };
    // The first header names offset 13 both as child and as sibling. The second names 0 as its
    // child and itself as its sibling, so following the links never reaches a -1.
    put(0, 1, 13, 13, 13);
    put(13, 2, 26, 0, 13);
    CQNArch in(static_cast<const void*>(bytes), sizeof bytes, true);
    CQNBlockFinder finder;
    // No header has kind 50, so a match cannot end the search; FindBlock has to notice by itself
    // that it is going round.
    finder.kind = 50;
    EXPECT_EQ(in.FindBlock(finder), -1);
}

TEST(Archive, AnswersWithItsClassRecord)
{
    CQNArch archive(static_cast<const void*>(nullptr), 0, true);
    // Asking through the base reference shows that the answers come from the object's real class,
    // not from the static type.
    const RTTIObject& object = archive;
    EXPECT_EQ(object.GetClassID(), FindClassIDByName("CQNArch"));
    EXPECT_TRUE(object.IsKindOf(&QN_CLASS_RECORD(RTTIObject)));
    EXPECT_FALSE(object.IsKindOf(&QN_CLASS_RECORD(CQNNotification)));
}

} // namespace
