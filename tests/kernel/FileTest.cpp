/*
 * Exercises the disk stream CQNFile against real files in temporary folders, then runs one set of
 * line-reading checks over both the disk and the memory stream. Most disk tests prepare or inspect
 * the file with plain standard streams, so the class is not checked only against itself. Written
 * bytes may still sit in a buffer, so a test reads the file back after the CQNFile has gone out of
 * scope or after a Rename.
 */
#include "kernel/QNFile.h"
#include "kernel/QNMemoryFile.h"
#include "kernel/QNText.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace file_test {

namespace fs = std::filesystem;

// The result is a temporary, so a pointer from c_str() on it lasts only to the end of the full
// expression, which is enough for a constructor or Rename call.
std::u16string U16(const fs::path& p) { return qn::Utf8ToUtf16(p.string()); }

void WriteBytes(const fs::path& p, const std::string& bytes)
{
    // The unnamed stream is destroyed at the end of this statement, so the bytes are written and
    // the file closed before a CQNFile opens it.
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string ReadBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A file that did not open still answers each call with a fixed value: no bytes read, position -1,
// length 0, a zero character and a failed flush.
TEST(DiskFile, MissingFileDoesNotOpenForReading)
{
    qn::test::TempDir dir;
    CQNFile file(U16(dir / "missing.vnp").c_str(), kQNFileRead | kQNFileBinary);
    EXPECT_FALSE(file.IsOpen());
    uint8_t b = 0;
    EXPECT_EQ(file.Read(&b, 1, 0), 0u);
    EXPECT_EQ(file.Tell(), -1);
    EXPECT_EQ(file.GetLength(), 0);
    EXPECT_EQ(file.ReadChar(), u'\0');
    EXPECT_FALSE(file.Flush());
}

// The file starts as "old" and one byte is written at the front. Mode 7 keeps the tail and gives
// "Xld", the create modes 14 and 15 empty the file first and give "X", and mode 5 opens but must
// not let the write through.
TEST(DiskFile, ModesTruncateOnlyWithCreate)
{
    struct Case {
        const char* name;
        uint32_t mode;
        bool opens;
        std::string afterWritingX;
    };
    const Case cases[] = {
        {"5 read only", 5, true, "old"},
        {"7 update in place", 7, true, "Xld"},
        {"14 create", 14, true, "X"},
        {"15 create read write", 15, true, "X"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qn::test::TempDir dir;
        const fs::path p = dir / "file.vnp";
        WriteBytes(p, "old");
        {
            CQNFile file(U16(p).c_str(), c.mode);
            ASSERT_EQ(file.IsOpen(), c.opens);
            EXPECT_EQ(file.GetMode(), c.mode);
            file.Write("X", 1, 0);
        }
        EXPECT_EQ(ReadBytes(p), c.afterWritingX);
    }
}

// Reads of every length from one to forty and a few long ones, one after another over a file
// several read buffers long: each gives the file's bytes at the place it stands, also where
// a read starts in one buffer's fill and ends in the next.
TEST(DiskFile, ReadsOfEveryLengthGiveTheBytesWhereTheyStand)
{
    qn::test::TempDir dir;
    std::string bytes(300 * 1024, '\0');
    std::uint32_t seed = 12345;
    for (char& byte : bytes) {
        // Unsigned arithmetic wraps, so the same bytes come out on each run. The top byte is taken
        // because the low bits of such a generator repeat after short periods.
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<char>(seed >> 24);
    }
    WriteBytes(dir / "sizes.bin", bytes);
    CQNFile file(U16(dir / "sizes.bin").c_str(), kQNFileRead | kQNFileBinary);
    ASSERT_TRUE(file.IsOpen());
    std::size_t at = 0;
    for (std::size_t step = 0; at < bytes.size(); ++step) {
        // Every seventh read is long: step 5 asks for 6 bytes, step 6 for 1006. The cap at the
        // bytes left keeps the last read from running past the end, so a full count can be
        // demanded each time.
        const std::size_t length = std::min(step % 7 == 6 ? 1000 + step % 3000 : 1 + step % 40, bytes.size() - at);
        std::string got(length, '?');
        ASSERT_EQ(file.Read(got.data(), length, kQNSizeBytes), length) << "at " << at;
        ASSERT_EQ(got, bytes.substr(at, length)) << "at " << at << ", " << length << " bytes";
        at += length;
        ASSERT_EQ(file.Tell(), static_cast<int64_t>(at));
    }
    char past = 0;
    EXPECT_EQ(file.Read(&past, 1, kQNSizeBytes), 0u);
}

TEST(DiskFile, ReadAfterWriteOnAnUpdateStreamSeesTheBytes)
{
    qn::test::TempDir dir;
    CQNFile file(U16(dir / "rw.bin").c_str(), 15);
    file.WriteUInt(0x11223344);
    file.Seek(0, kQNSeekBegin);
    uint32_t v = 0;
    file.ReadUInt(v);
    EXPECT_EQ(v, 0x11223344u);
    file.WriteUInt(5); // a write right after a read
    // The read ended at offset 4 and the second number fills bytes 4 to 7. Length and position
    // must both be 8 although the test never flushes.
    EXPECT_EQ(file.GetLength(), 8);
    EXPECT_EQ(file.Tell(), 8);
}

TEST(DiskFile, TemporaryFileIsRemovedUnlessRenamed)
{
    qn::test::TempDir dir;
    std::string tempPath;
    {
        // With no path the class picks one itself and adds the create and temporary flags to the
        // mode it was given.
        CQNFile file(nullptr, kQNFileRead | kQNFileWrite | kQNFileBinary);
        ASSERT_TRUE(file.IsOpen());
        EXPECT_EQ(file.GetMode() & (kQNFileCreate | kQNFileTemporary), uint32_t(kQNFileCreate | kQNFileTemporary));
        tempPath = qn::Utf16ToUtf8(file.GetPath());
        EXPECT_TRUE(fs::exists(tempPath));
    }
    EXPECT_FALSE(fs::exists(tempPath));

    const fs::path kept = dir / "kept.bin";
    {
        CQNFile file(nullptr, 15);
        file.WriteText(u"hi");
        EXPECT_TRUE(file.Rename(U16(kept).c_str()));
        // Rename closes the file and clears the temporary flag, so the destructor at the end of
        // this block leaves the renamed file in place.
        EXPECT_EQ(file.GetMode() & (kQNFileCreate | kQNFileTemporary), 0u);
        EXPECT_FALSE(file.IsOpen());
    }
    // Two UTF-16 units, low byte first and without a terminator. The explicit length 4 is needed
    // because the literal holds zero bytes.
    EXPECT_EQ(ReadBytes(kept), std::string("h\0i\0", 4));
}

TEST(DiskFile, RenameReplacesAnExistingTarget)
{
    qn::test::TempDir dir;
    const fs::path source = dir / "new.bin";
    const fs::path target = dir / "old.bin";
    WriteBytes(target, "previous");
    CQNFile file(U16(source).c_str(), 15);
    file.Write("fresh", 5, 0);
    EXPECT_TRUE(file.Rename(U16(target).c_str()));
    // The CQNFile is still alive here and was never flushed by the test, so Rename itself must
    // have brought the five bytes to disk.
    EXPECT_EQ(ReadBytes(target), "fresh");
    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(qn::Utf16ToUtf8(file.GetPath()), target.string());
    EXPECT_FALSE(file.Rename(nullptr));
}

TEST(DiskFile, FailedRenameLeavesTheTargetAlone)
{
    qn::test::TempDir dir;
    const fs::path target = dir / "folder";
    fs::create_directory(target);
    // A folder with something in it cannot be replaced by a file, and the entry inside shows that
    // the refused rename did not empty it.
    WriteBytes(target / "inside", "x");
    CQNFile file(U16(dir / "a.bin").c_str(), 15);
    file.Write("abc", 3, 0);
    EXPECT_FALSE(file.Rename(U16(target).c_str()));
    EXPECT_TRUE(fs::exists(target / "inside"));
}

TEST(DiskFile, RemoveDeletesTheFile)
{
    qn::test::TempDir dir;
    const fs::path p = dir / "gone.bin";
    CQNFile file(U16(p).c_str(), 14);
    EXPECT_TRUE(fs::exists(p));
    // Removal is asked for while the object still has the file open; an object without a path has
    // nothing to remove and answers false.
    EXPECT_TRUE(file.Remove());
    EXPECT_FALSE(fs::exists(p));
    CQNFile noPath;
    EXPECT_FALSE(noPath.Remove());
}

// Writes to this Linux device fail as if the disk were full. The four bytes fit in the buffer, so
// Flush is the first call that can report the failure.
TEST(DiskFile, FlushReportsBytesThatCannotBeWritten)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    CQNFile file(u"/dev/full", kQNFileWrite | kQNFileBinary | kQNFileCreate);
    ASSERT_TRUE(file.IsOpen());
    file.Write("data", 4, 0); // buffered
    EXPECT_FALSE(file.Flush());
}

TEST(DiskFile, SeekRefusesUnknownOrigins)
{
    qn::test::TempDir dir;
    CQNFile file(U16(dir / "s.bin").c_str(), 15);
    file.Write("abcdef", 6, 0);
    EXPECT_TRUE(file.Seek(-2, kQNSeekEnd));
    EXPECT_EQ(file.Tell(), 4);
    // A refused seek must not move the position: it stays at 4, so the next step back by one lands
    // on 3.
    EXPECT_FALSE(file.Seek(0, 3));
    EXPECT_TRUE(file.Seek(-1, kQNSeekCurrent));
    EXPECT_EQ(file.Tell(), 3);
}

// Both files read lines of UTF-16 units the same way.
class LineReading : public ::testing::TestWithParam<bool> {
protected:
    // Gives a stream holding the text's UTF-16 units, rewound to the start and owned by the
    // caller. The parameter picks memory (true) or disk (false).
    std::unique_ptr<IQNBaseFileStream> Over(const std::u16string& text)
    {
        if (GetParam()) {
            // A fixed file of exactly the lines' size, so that the data ends where they do.
            auto file = CQNMemoryFile::MakeFixed(2 * text.size());
            file->Write(text.data(), 2 * text.size(), kQNSizeUtf16);
            file->Seek(0, kQNSeekBegin);
            return file;
        }
        const fs::path p = m_dir / "lines.txt";
        auto file = std::make_unique<CQNFile>(U16(p).c_str(), 15);
        file->Write(text.data(), 2 * text.size(), kQNSizeUtf16);
        file->Seek(0, kQNSeekBegin);
        return file;
    }

    // Belongs to the fixture, so it outlives the stream a test body holds and the disk file is
    // closed before its folder goes.
    qn::test::TempDir m_dir;
};

// The result counts the units copied plus the terminator: "ab" gives 3 and an empty line gives 1,
// which sets it apart from 0 at the end of the data. The line end is consumed but not copied, and
// CR LF counts as one.
TEST_P(LineReading, LinesEndAtCrLfCrOrLf)
{
    struct Case {
        const char* name;
        std::u16string text;
        std::u16string line;
        size_t result;
        char16_t next; // 0: at the end
    };
    const Case cases[] = {
        {"CR LF", u"ab\r\nc", u"ab", 3, u'c'},
        {"lone CR", u"ab\rx", u"ab", 3, u'x'},
        {"LF", u"ab\nx", u"ab", 3, u'x'},
        {"last line", u"ab", u"ab", 3, 0},
        {"empty line", u"\nx", u"", 1, u'x'},
        {"nothing", u"", u"", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = Over(c.text);
        // The leading question mark shows that ReadLine terminates the buffer even when it returns
        // 0.
        char16_t buffer[16] = {u'?'};
        EXPECT_EQ(file->ReadLine(buffer, 16), c.result);
        EXPECT_EQ(std::u16string(buffer), c.line);
        EXPECT_EQ(file->ReadChar(), c.next);
    }
}

TEST_P(LineReading, MeasuringLeavesThePosition)
{
    auto file = Over(u"abc\r\nd");
    // A null buffer only measures: three units and the terminator make 4, the size a caller needs
    // for the real read, which can follow without a seek.
    EXPECT_EQ(file->ReadLine(nullptr, 0), 4u);
    EXPECT_EQ(file->Tell(), 0);
    EXPECT_EQ(file->ReadChar(), u'a');
}

TEST_P(LineReading, FullBufferKeepsTheRestForTheNextRead)
{
    auto file = Over(u"abcd\n");
    char16_t buffer[3] = {};
    // Three units of room hold two characters and the terminator, so "abcd" comes out as "ab" and
    // then "cd" with nothing lost between.
    EXPECT_EQ(file->ReadLine(buffer, 3), 3u);
    EXPECT_EQ(std::u16string(buffer), u"ab");
    EXPECT_EQ(file->ReadLine(buffer, 3), 3u);
    EXPECT_EQ(std::u16string(buffer), u"cd");
}

INSTANTIATE_TEST_SUITE_P(DiskAndMemory, LineReading, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Memory" : "Disk"; });

} // namespace file_test
