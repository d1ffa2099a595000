/*
 * Checks UTF-8 and UTF-16 conversion, first between whole strings and then into fixed char and
 * char16_t buffers. Most tests walk a table whose rows hold an input and its exact expected
 * output, and SCOPED_TRACE names the row that failed. Ill-formed text is expected to turn into
 * U+FFFD instead of stopping the conversion. The buffer conversions return the buffer on success;
 * when nothing is converted they return null and leave an empty string.
 */
#include "kernel/QNText.h"

#include <gtest/gtest.h>

namespace {

// The texts are string objects, not pointers, so that they carry a length and can hold a NUL. For
// valid text both fields serve as input and as expected result; for invalid text utf8 is only the
// input.
struct Utf8Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

// EmbeddedNul passes the length 3 because construction from a bare literal would stop at the first
// NUL and test only "a". ReplacementCharItself is well-formed input, so validity cannot be judged
// by looking for U+FFFD in the converted text.
const Utf8Case kValid[] = {
    {"Empty", "", u""},
    {"Ascii", "Task 1", u"Task 1"},
    {"TwoByte", "\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
    {"ThreeByte", "\xE6\x97\xA5", u"\u65E5"},
    {"SurrogatePair", "\xF0\x9F\x93\x85", u"\U0001F4C5"},
    {"LargestCodePoint", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
    {"EmbeddedNul", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    {"ReplacementCharItself", "\xEF\xBF\xBD", u"\uFFFD"},
};

TEST(TextConversion, ValidTextRoundTrips)
{
    for (const auto& c : kValid) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(qn::IsValidUtf8(c.utf8));
        EXPECT_EQ(qn::Utf8ToUtf16(c.utf8), c.utf16);
        EXPECT_EQ(qn::Utf16ToUtf8(c.utf16), c.utf8);
    }
}

// The number of U+FFFD matters: one stands for the longest prefix that could still have begun a
// character. E6 97 is such a prefix, so both bytes give one mark. After E0 a second byte must be
// at least A0, so E0 80 AF breaks at once and gives three. The literal "a\x80" "b" is split
// because b would otherwise be read as another hex digit.
const Utf8Case kInvalidUtf8[] = {
    {"LoneContinuation", "a\x80" "b", u"a\uFFFDb"},
    {"OverlongSlash", "\xC0\xAF", u"\uFFFD\uFFFD"},
    {"OverlongThreeByte", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
    {"EncodedSurrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
    {"BeyondUnicode", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"InvalidLeadByte", "\xFF" "x", u"\uFFFDx"},
    {"TruncatedAtEnd", "ab\xE6\x97", u"ab\uFFFD"},
    {"TruncatedBeforeAscii", "\xE6\x97" "c", u"\uFFFDc"},
};

TEST(TextConversion, InvalidUtf8BecomesReplacementCharacters)
{
    for (const auto& c : kInvalidUtf8) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(qn::IsValidUtf8(c.utf8));
        EXPECT_EQ(qn::Utf8ToUtf16(c.utf8), c.utf16);
    }
}

TEST(TextConversion, LoneSurrogatesBecomeReplacementCharacters)
{
    const struct {
        const char* name;
        std::u16string utf16;
        std::string utf8;
    } cases[] = {
        {"HighAtEnd", std::u16string(u"a") + char16_t(0xD800), "a\xEF\xBF\xBD"},
        {"LowAlone", std::u16string(1, char16_t(0xDC00)) + u"b", "\xEF\xBF\xBD" "b"},
        {"HighThenAscii", std::u16string(1, char16_t(0xDBFF)) + u"x", "\xEF\xBF\xBDx"},
        {"Reversed", std::u16string{char16_t(0xDC00), char16_t(0xD800)}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(qn::Utf16ToUtf8(c.utf16), c.utf8);
    }
}

TEST(TextConversion, AsciiWidensUnitByUnit)
{
    EXPECT_EQ(qn::AsciiToUtf16("VNPR"), u"VNPR");
    // Byte E9 must be widened as unsigned; sign extension of a negative char would give U+FFE9
    // instead.
    EXPECT_EQ(qn::AsciiToUtf16("\xE9"), u"\u00E9");
}

} // namespace

namespace {

TEST(TextBuffers, ConvertIntoTerminatedBuffers)
{
    char narrow[8];
    // The size argument counts converted units only, and the closing terminator comes on top. An
    // array of 8 is therefore passed as 7.
    EXPECT_EQ(qn::WideToUtf8(narrow, u"\u00E9t\u00E9", 3, 7), narrow);
    EXPECT_STREQ(narrow, "\xC3\xA9t\xC3\xA9");

    // -1 converts the terminator too; the result is still terminated.
    EXPECT_EQ(qn::WideToUtf8(narrow, u"abc", -1, 7), narrow);
    EXPECT_STREQ(narrow, "abc");

    char16_t wide[4];
    // An exact fit: five bytes become a surrogate pair and x, which is three units, and the
    // terminator goes into wide[3].
    EXPECT_EQ(qn::Utf8ToWide(wide, "\xF0\x9F\x93\x85x", 5, 3), wide);
    EXPECT_EQ(std::u16string(wide), u"\U0001F4C5x");

    // Byte FF is replaced as invalid UTF-8 and not mapped to the Latin-1 letter, which would be C3
    // BF.
    EXPECT_EQ(qn::AnsiToUtf8(narrow, "a\xFF", 2, 7), narrow);
    EXPECT_STREQ(narrow, "a\xEF\xBF\xBD");
}

TEST(TextBuffers, NothingConvertedGivesNullAndAnEmptyBuffer)
{
    // Output that does not fit is dropped whole, not cut short: U+65E5 needs three bytes and gets
    // two. With -1 the terminator counts as well, so "abc" needs four. Even at size 0 the first
    // element is written, so a buffer must have room for one unit more than its stated size.
    const struct {
        const char* name;
        const char16_t* text;
        int count;
        int size;
    } cases[] = {
        {"EmptyText", u"", 0, 7},
        {"NullText", nullptr, 3, 7},
        {"TooSmall", u"abcdef", 6, 5},
        {"MultibyteDoesNotFit", u"\u65E5", 1, 2},
        {"TerminatorDoesNotFit", u"abc", -1, 3},
        {"ZeroSize", u"abc", 3, 0},
        {"CountBelowMinusOne", u"abc", -2, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Old content makes the check below prove that the call itself wrote the terminator.
        char buffer[8] = "garbage";
        EXPECT_EQ(qn::WideToUtf8(buffer, c.text, c.count, c.size), nullptr);
        EXPECT_STREQ(buffer, "");
    }
}

} // namespace

namespace {

// The two conversions from narrow text share their limits; a wide buffer counts UTF-16 units.
TEST(TextBuffers, NarrowInputConvertsNothingOnTheSameLimits)
{
    // The sizes differ per target because one character takes different room: the four-byte
    // character needs two UTF-16 units or four bytes, so 1 and 3 are each one short.
    const struct {
        const char* name;
        const char* text;
        int count;
        int wideSize;
        int narrowSize;
    } cases[] = {
        {"EmptyText", "", 0, 7, 7},
        {"NullText", nullptr, 3, 7, 7},
        {"TooSmall", "abcdef", 6, 5, 5},
        {"PairNeedsTwoUnits", "\xF0\x9F\x93\x85", 4, 1, 3},
        {"TerminatorDoesNotFit", "abc", -1, 3, 3},
        {"ZeroSize", "abc", 3, 0, 0},
        {"CountBelowMinusOne", "abc", -2, 7, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char16_t wide[8] = u"garbage";
        EXPECT_EQ(qn::Utf8ToWide(wide, c.text, c.count, c.wideSize), nullptr);
        EXPECT_EQ(wide[0], u'\0');
        char narrow[8] = "garbage";
        EXPECT_EQ(qn::AnsiToUtf8(narrow, c.text, c.count, c.narrowSize), nullptr);
        EXPECT_STREQ(narrow, "");
    }
}

TEST(TextBuffers, MinusOneConvertsThroughTheTerminator)
{
    char16_t wide[8] = u"garbage";
    EXPECT_EQ(qn::Utf8ToWide(wide, "ab", -1, 3), wide);
    // Comparing four units shows both terminators: wide[2] is the converted one and wide[3] the
    // added one, which replaced the b of "garbage".
    EXPECT_EQ(std::u16string(wide, 4), std::u16string(u"ab\0\0", 4));
    // An empty text with -1 still converts its terminator.
    char narrow[4] = "xyz";
    EXPECT_EQ(qn::WideToUtf8(narrow, u"", -1, 1), narrow);
    EXPECT_STREQ(narrow, "");
}

TEST(TextBuffers, SurrogatePairsSurviveTheBuffers)
{
    const std::u16string text = u"a\U0001F4C5\U0010FFFFb";
    char narrow[16];
    // Six UTF-16 units become 1 + 4 + 4 + 1 = 10 bytes. ASSERT is used because the next conversion
    // reads this buffer up to its terminator.
    ASSERT_EQ(qn::WideToUtf8(narrow, text.c_str(), static_cast<int>(text.size()), 15), narrow);
    char16_t wide[16];
    ASSERT_EQ(qn::Utf8ToWide(wide, narrow, -1, 15), wide);
    EXPECT_EQ(std::u16string(wide), text);
    // A count that splits the pair leaves a lone high surrogate: U+FFFD.
    ASSERT_EQ(qn::WideToUtf8(narrow, text.c_str(), 2, 15), narrow);
    EXPECT_STREQ(narrow, "a\xEF\xBF\xBD");
}

} // namespace
