/*
 * Pins down the bytes that the typed stream calls produce and what the readers do with odd or
 * impossible string lengths. Output goes to a growing memory file and is compared as raw bytes, or
 * read back after a seek to the start. Hand-made input is read through a read-only view instead,
 * and the string tests use the stream position to show how much of it was consumed.
 */
#include "kernel/QNArch.h"
#include "kernel/QNMemoryFile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Copies from the start of the buffer up to the current position, so it gives the full output only
// while the position still stands behind the last write. After a seek to 0 it would return
// nothing.
std::vector<uint8_t> Written(CQNMemoryFile& file)
{
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.Tell());
}

struct WireCase {
    const char* name;
    std::function<void(IQNBaseFileStream&)> write;
    std::vector<uint8_t> bytes;
};

TEST(StreamWireForm, TypedValuesAreLittleEndianWithoutPadding)
{
    // The count in front of a string is in bytes, not characters: the wide "ab" gives 4, the
    // narrow "abc" gives 3. WriteWText has no count and ends with a zero character instead. A long
    // takes four bytes here, whatever its size on the platform.
    const WireCase cases[] = {
        {"double", [](IQNBaseFileStream& s) { s.WriteDouble(1.0); }, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {"float", [](IQNBaseFileStream& s) { s.WriteFloat(1.0f); }, {0, 0, 0x80, 0x3F}},
        {"int", [](IQNBaseFileStream& s) { s.WriteInt(-2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"unsigned int", [](IQNBaseFileStream& s) { s.WriteUInt(0x01020304); }, {4, 3, 2, 1}},
        {"long", [](IQNBaseFileStream& s) { s.WriteLong(0x01020304); }, {4, 3, 2, 1}},
        {"short", [](IQNBaseFileStream& s) { s.WriteShort(-2); }, {0xFE, 0xFF}},
        {"unsigned long", [](IQNBaseFileStream& s) { s.WriteULong(7); }, {7, 0, 0, 0}},
        {"unsigned short", [](IQNBaseFileStream& s) { s.WriteUShort(0x0102); }, {2, 1}},
        {"char", [](IQNBaseFileStream& s) { s.WriteChar8('A'); }, {0x41}},
        {"wide char", [](IQNBaseFileStream& s) { s.WriteWChar(u'\u20AC'); }, {0xAC, 0x20}},
        {"unsigned char", [](IQNBaseFileStream& s) { s.WriteUChar(0xFF); }, {0xFF}},
        {"bool true", [](IQNBaseFileStream& s) { s.WriteBool(true); }, {1}},
        {"bool false", [](IQNBaseFileStream& s) { s.WriteBool(false); }, {0}},
        {"wide text with terminator", [](IQNBaseFileStream& s) { s.WriteWText(u"ab"); }, {'a', 0, 'b', 0, 0, 0}},
        {"wide string", [](IQNBaseFileStream& s) { s.WriteWString(u"ab"); }, {4, 0, 0, 0, 'a', 0, 'b', 0}},
        {"empty wide string", [](IQNBaseFileStream& s) { s.WriteWString(u""); }, {0, 0, 0, 0}},
        {"narrow string", [](IQNBaseFileStream& s) { s.WriteString("abc"); }, {3, 0, 0, 0, 'a', 'b', 'c'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new file for each case, so that bytes of an earlier case can't show up in the
        // comparison.
        auto file = CreateQNMemoryFile(16, 16);
        c.write(*file);
        EXPECT_EQ(Written(*file), c.bytes);
    }
}

TEST(StreamWireForm, EveryValueReadsBackAsWritten)
{
    // The stream carries no type marks, so the reads below must come in exactly the order of the
    // writes; one wrong width would shift every value after it. 4000000000 and 65000 don't fit the
    // signed types of their size, so a sign mix-up would show.
    auto file = CreateQNMemoryFile(0, 64);
    file->WriteDouble(-0.1).WriteFloat(2.5f).WriteInt(-7).WriteUInt(4000000000u).WriteLong(-9);
    file->WriteShort(-300).WriteULong(12).WriteUShort(65000).WriteChar8('z').WriteWChar(u'\u00E9');
    file->WriteUChar(200).WriteBool(true);
    file->WriteWString(u"T\u00E2che");
    file->WriteString("narrow");
    // Writing and reading share one position, which now stands at the end.
    file->Seek(0, kQNSeekBegin);

    double d = 0; float f = 0; int32_t i = 0; uint32_t u = 0; int32_t l = 0; int16_t s = 0;
    uint32_t ul = 0; uint16_t us = 0; char c = 0; char16_t w = 0; uint8_t uc = 0; bool b = false;
    file->ReadDouble(d).ReadFloat(f).ReadInt(i).ReadUInt(u).ReadLong(l).ReadShort(s).ReadULong(ul);
    file->ReadUShort(us).ReadChar8(c).ReadWChar(w).ReadUChar(uc).ReadBool(b);
    std::u16string wide;
    std::string narrow;
    file->ReadWString(wide);
    file->ReadString(narrow);
    EXPECT_EQ(d, -0.1); EXPECT_EQ(f, 2.5f); EXPECT_EQ(i, -7); EXPECT_EQ(u, 4000000000u);
    EXPECT_EQ(l, -9); EXPECT_EQ(s, -300); EXPECT_EQ(ul, 12u); EXPECT_EQ(us, 65000); EXPECT_EQ(c, 'z');
    EXPECT_EQ(w, u'\u00E9'); EXPECT_EQ(uc, 200); EXPECT_TRUE(b);
    EXPECT_EQ(wide, u"T\u00E2che");
    EXPECT_EQ(narrow, "narrow");
}

TEST(StreamWireForm, AnyNonZeroByteReadsAsTrue)
{
    for (const uint8_t byte : {uint8_t(0), uint8_t(1), uint8_t(2), uint8_t(0x80), uint8_t(0xFF)}) {
        auto file = CQNMemoryFile::MakeReadOnlyView(&byte, 1);
        // Starts as the opposite of the expected result, so a read that left the target untouched
        // would fail: for byte 0 it starts as true.
        bool value = byte == 0;
        file->ReadBool(value);
        EXPECT_EQ(value, byte != 0) << int(byte);
    }
}

TEST(StreamStrings, ZeroCountLeavesTheTargetAsItWas)
{
    auto file = CreateQNMemoryFile(0, 16);
    file->WriteWString(u"");
    file->WriteString("");
    // Each empty string is just its four-byte count, so two of them take 8 bytes.
    EXPECT_EQ(file->Tell(), 8);
    file->Seek(0, kQNSeekBegin);
    std::u16string wide = u"kept";
    std::string narrow = "kept";
    file->ReadWString(wide);
    file->ReadString(narrow);
    EXPECT_EQ(wide, u"kept");
    EXPECT_EQ(narrow, "kept");
}

TEST(StreamStrings, OddByteCountDropsTheLastByte)
{
    // The count of 3 covers 'a', 0 and 'b', which is one whole wide character and a spare byte.
    // The spare byte is dropped from the text but still consumed: the position ends at 4 + 3 = 7,
    // with 'X' next.
    const uint8_t bytes[] = {3, 0, 0, 0, 'a', 0, 'b', 'X'};
    auto file = CQNMemoryFile::MakeReadOnlyView(bytes, sizeof bytes);
    std::u16string text;
    file->ReadWString(text);
    EXPECT_EQ(text, u"a");
    EXPECT_EQ(file->Tell(), 7);
}

// Counts from outside are checked against what remains before anything is allocated.
TEST(StreamStrings, ImpossibleCountsAreRefusedWithoutReading)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Read as little-endian signed counts these are -2, 6 and 2147483647, each with only two bytes
    // behind it.
    const Case cases[] = {
        {"negative", {0xFE, 0xFF, 0xFF, 0xFF, 'a', 0}},
        {"larger than the rest", {6, 0, 0, 0, 'a', 0}},
        {"huge", {0xFF, 0xFF, 0xFF, 0x7F, 'a', 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            auto file = CQNMemoryFile::MakeReadOnlyView(c.bytes.data(), c.bytes.size());
            std::u16string wide = u"kept";
            file->ReadWString(wide);
            EXPECT_EQ(wide, u"kept");
            // Only the count itself was consumed.
            EXPECT_EQ(file->Tell(), 4);
        }
        {
            // The same bytes through an archive, which also records why it refused; a negative
            // count is reported as too large as well.
            CQNArch archive(static_cast<const void*>(c.bytes.data()), c.bytes.size(), true);
            std::string narrow = "kept";
            archive.ReadString(narrow);
            EXPECT_EQ(narrow, "kept");
            EXPECT_EQ(archive.GetFailure(), EQNArchFailure::CountTooLarge);
        }
    }
}

} // namespace
