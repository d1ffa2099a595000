/*
 * Checks the variant value type: equality, number conversion, ownership of text and its archive
 * form. Variants are built by small setter lambdas so that tables can hold them. The archive tests
 * first pin the exact stored bytes, then load stored bytes back, and last feed in damaged bytes,
 * which must fail the archive and leave the variant empty.
 */
#include "kernel/QNArch.h"
#include "kernel/QNMemoryFile.h"
#include "kernel/QNVariant.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Returns a finished variant from one expression, which lets a const table row be initialised in
// place.
CQNVariant Make(const std::function<void(CQNVariant&)>& set)
{
    CQNVariant v;
    set(v);
    return v;
}

// The archive is opened with false for storing; the loading tests pass true. The length comes from
// Tell, the position after the last byte written, and not from the size of the buffer.
std::vector<uint8_t> Stored(CQNVariant& v)
{
    auto file = CreateQNMemoryFile(0, 32);
    CQNArch archive(*file, false);
    v.Serialize(archive);
    return std::vector<uint8_t>(file->GetBuffer(), file->GetBuffer() + file->Tell());
}

TEST(VariantEquality, KindsMustMatchAndDoublesHaveATolerance)
{
    struct Case {
        const char* name;
        CQNVariant a, b;
        bool equal;
    };
    // Only doubles get the tolerance: a gap of 9e-7 is equal and one of 1.1e-6 is not. The floats
    // differ by about 1.2e-7 and are still unequal. Kind is compared before value, so int 5 is not
    // unsigned 5 and empty is not zero.
    const Case cases[] = {
        {"doubles within 1e-6", Make([](auto& v) { v.SetDouble(1.0); }), Make([](auto& v) { v.SetDouble(1.0000009); }), true},
        {"doubles beyond 1e-6", Make([](auto& v) { v.SetDouble(1.0); }), Make([](auto& v) { v.SetDouble(1.0000011); }), false},
        {"int 5 and unsigned 5", Make([](auto& v) { v.SetInt(5); }), Make([](auto& v) { v.SetUInt(5); }), false},
        {"equal ints", Make([](auto& v) { v.SetInt(-3); }), Make([](auto& v) { v.SetInt(-3); }), true},
        {"floats compare exactly", Make([](auto& v) { v.SetFloat(1.0f); }), Make([](auto& v) { v.SetFloat(1.0000001f); }), false},
        {"strings", Make([](auto& v) { v.SetString(u"abc"); }), Make([](auto& v) { v.SetString(u"abc"); }), true},
        {"different strings", Make([](auto& v) { v.SetString(u"abc"); }), Make([](auto& v) { v.SetString(u"abd"); }), false},
        {"bools", Make([](auto& v) { v.SetBool(true); }), Make([](auto& v) { v.SetBool(false); }), false},
        {"chars", Make([](auto& v) { v.SetChar('a'); }), Make([](auto& v) { v.SetChar('a'); }), true},
        {"empties", CQNVariant(), CQNVariant(), true},
        {"empty and zero", CQNVariant(), Make([](auto& v) { v.SetInt(0); }), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.IsEqual(c.b), c.equal) << c.name;
        // Swapped operands must give the same answer.
        EXPECT_EQ(c.b.IsEqual(c.a), c.equal) << c.name;
    }
}

TEST(VariantConversion, NumbersConvertByKind)
{
    struct Case {
        const char* name;
        CQNVariant v;
        double asDouble;
        int32_t asInt;
        bool asBool;
    };
    // ToInt cuts towards zero, so -2.7 gives -2, and clamps 1e300 to the largest int, as a plain
    // cast out of range is undefined. GetBool is true here for a nonzero int and a true bool, but
    // not for a nonzero double or float. In turn a bool reads as 0 when asked for a number, and
    // the string "12" is not parsed.
    const Case cases[] = {
        {"double -2.7", Make([](auto& v) { v.SetDouble(-2.7); }), -2.7, -2, false},
        {"float 2.5", Make([](auto& v) { v.SetFloat(2.5f); }), 2.5, 2, false},
        {"int -4", Make([](auto& v) { v.SetInt(-4); }), -4.0, -4, true},
        {"unsigned 0", Make([](auto& v) { v.SetUInt(0); }), 0.0, 0, false},
        {"bool", Make([](auto& v) { v.SetBool(true); }), 0.0, 0, true},
        {"empty", CQNVariant(), 0.0, 0, false},
        {"string", Make([](auto& v) { v.SetString(u"12"); }), 0.0, 0, false},
        {"huge double clamps", Make([](auto& v) { v.SetDouble(1e300); }), 1e300, 2147483647, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(c.v.ToDouble(), c.asDouble);
        EXPECT_EQ(c.v.ToInt(), c.asInt);
        EXPECT_EQ(c.v.GetBool(), c.asBool);
    }
}

TEST(VariantValue, SetStringReusesItsBufferAndOtherSettersFreeIt)
{
    CQNVariant v;
    // The longer text must come first: the shorter one then fits the buffer already held, and the
    // pointer can stay the same.
    v.SetString(u"a longer text than the next one");
    const char16_t* buffer = v.GetString().data();
    v.SetString(u"short");
    EXPECT_EQ(v.GetString().data(), buffer);
    EXPECT_EQ(v.GetString(), u"short");
    v.SetInt(3);
    EXPECT_EQ(v.GetKind(), kQNVariantInt);
    // Getters for another kind return an empty value instead of reading the stored int as text or
    // a character.
    EXPECT_TRUE(v.GetString().empty());
    EXPECT_EQ(v.GetChar(), 0);
}

TEST(VariantValue, CopiesOwnTheirText)
{
    CQNVariant a;
    a.SetString(u"text");
    CQNVariant b(a);
    // Changing the source after the copy would show through if both shared one buffer.
    a.SetString(u"changed");
    EXPECT_EQ(b.GetString(), u"text");
    // Through a reference: assigning a variable to itself by name is refused by clang.
    const CQNVariant& self = b;
    // An assignment that freed its own text before copying would lose it here.
    b = self;
    EXPECT_EQ(b.GetString(), u"text");
}

TEST(VariantArchive, StoredForms)
{
    struct Case {
        const char* name;
        CQNVariant v;
        std::vector<uint8_t> bytes;
    };
    // The kind comes first as four little-endian bytes, then the value. A string stores its length
    // in UTF-16 units, not bytes: "abc" has count 3 followed by six bytes. Unsigned 258 is 0x0102
    // and so is stored as 2, 1, 0, 0. Empty has no value part, and a bool takes one byte.
    const Case cases[] = {
        {"empty", CQNVariant(), {0, 0, 0, 0}},
        {"char", Make([](auto& v) { v.SetChar('x'); }), {1, 0, 0, 0, 'x'}},
        {"int", Make([](auto& v) { v.SetInt(-1); }), {2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"string abc", Make([](auto& v) { v.SetString(u"abc"); }),
         {4, 0, 0, 0, 3, 0, 0, 0, 'a', 0, 'b', 0, 'c', 0}},
        {"empty string", Make([](auto& v) { v.SetString(u""); }), {4, 0, 0, 0, 0, 0, 0, 0}},
        {"unsigned", Make([](auto& v) { v.SetUInt(258); }), {5, 0, 0, 0, 2, 1, 0, 0}},
        {"bool", Make([](auto& v) { v.SetBool(true); }), {7, 0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The copy is needed because the table is const while Stored takes a reference it may
        // change.
        CQNVariant v = c.v;
        EXPECT_EQ(Stored(v), c.bytes);
    }
}

TEST(VariantArchive, EveryKindRoundTrips)
{
    // The block is made by loading: kind 8, count 3, then the bytes 9, 8, 7.
    const uint8_t blockBytes[] = {8, 0, 0, 0, 3, 0, 0, 0, 9, 8, 7};
    CQNVariant block;
    {
        CQNArch in(static_cast<const void*>(blockBytes), sizeof blockBytes, true);
        block.Serialize(in);
        ASSERT_FALSE(in.IsFailed());
        EXPECT_EQ(block.GetKind(), kQNVariantBlock);
        EXPECT_EQ(block.GetBlock(), (std::vector<uint8_t>{9, 8, 7}));
    }
    const CQNVariant values[] = {
        CQNVariant(), Make([](auto& v) { v.SetChar('q'); }), Make([](auto& v) { v.SetInt(-77); }),
        Make([](auto& v) { v.SetFloat(0.25f); }), Make([](auto& v) { v.SetString(u"\u65E5\u7A0B"); }),
        Make([](auto& v) { v.SetUInt(4000000000u); }), Make([](auto& v) { v.SetDouble(45000.75); }),
        Make([](auto& v) { v.SetBool(true); }), block,
    };
    for (const auto& value : values) {
        CQNVariant v = value;
        const auto bytes = Stored(v);
        CQNArch in(static_cast<const void*>(bytes.data()), bytes.size(), true);
        CQNVariant back;
        // Old text in the target shows that loading replaces both kind and value.
        back.SetString(u"old");
        back.Serialize(in);
        EXPECT_FALSE(in.IsFailed());
        EXPECT_EQ(back.GetKind(), value.GetKind());
        EXPECT_TRUE(back.IsEqual(value)) << "kind " << value.GetKind();
        // Reading must end exactly at the last byte; stopping short or running over would misplace
        // whatever followed in a longer archive.
        EXPECT_EQ(in.Tell(), static_cast<int64_t>(bytes.size()));
    }
}

TEST(VariantArchive, DamagedDataFailsTheArchiveAndLeavesItEmpty)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        EQNArchFailure failure;
    };
    // Kind 9 lies just past the block kind, 8. A double needs eight bytes and has two. A count is
    // measured against the data that is left: five UTF-16 units need ten bytes and two follow, so
    // this is reported as CountTooLarge and not as ShortRead. The huge counts cover -1 and the
    // largest positive value, if read as a signed 32-bit number.
    const Case cases[] = {
        {"unknown kind", {9, 0, 0, 0, 1, 2, 3, 4}, EQNArchFailure::BadValue},
        {"truncated double", {6, 0, 0, 0, 1, 2}, EQNArchFailure::ShortRead},
        {"string count beyond data", {4, 0, 0, 0, 5, 0, 0, 0, 'a', 0}, EQNArchFailure::CountTooLarge},
        {"huge string count", {4, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, EQNArchFailure::CountTooLarge},
        {"huge block count", {8, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 1}, EQNArchFailure::CountTooLarge},
        {"no kind", {2, 0}, EQNArchFailure::ShortRead},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CQNArch in(static_cast<const void*>(c.bytes.data()), c.bytes.size(), true);
        CQNVariant v;
        v.SetString(u"old");
        v.Serialize(in);
        EXPECT_EQ(in.GetFailure(), c.failure);
        EXPECT_EQ(v.GetKind(), kQNVariantEmpty);
    }
}

} // namespace
