#include "kernel/QNCowText.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace cow_text {

// A record copy shares the text; whatever is then written into one copy leaves the other as
// it was.
TEST(CowText, CopiesKeepTheirTextWhateverIsWrittenAfter)
{
    const std::u16string first = u"Dig the trench";
    const struct Case {
        const char* name;
        std::function<void(CQNCowText&)> write;
        std::u16string expected;
    } cases[] = {
        {"a view", [](CQNCowText& t) { t = std::u16string_view(u"Pour"); }, u"Pour"},
        {"a moved string", [](CQNCowText& t) { t = std::u16string(u"Pour the slab and wait"); },
         u"Pour the slab and wait"},
        {"a literal", [](CQNCowText& t) { t = u"Cure"; }, u"Cure"},
        {"the empty text", [](CQNCowText& t) { t = u""; }, u""},
        {"the same text again", [&](CQNCowText& t) { t = first; }, first},
        {"a part of its own text", [](CQNCowText& t) { t = std::u16string_view(t.str()).substr(4); }, u"the trench"},
        {"itself", [](CQNCowText& t) { t = static_cast<const CQNCowText&>(t); }, first},
        {"itself moved", [](CQNCowText& t) {
             CQNCowText& same = t;
             t = std::move(same);
         },
         first},
        {"a copy moved in", [&](CQNCowText& t) { t = CQNCowText(u"Backfill"); }, u"Backfill"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CQNCowText original(first);
        CQNCowText copy = original;
        c.write(copy);
        EXPECT_EQ(copy.str(), c.expected);
        EXPECT_EQ(original.str(), first);
        EXPECT_EQ(copy.empty(), c.expected.empty());
        EXPECT_EQ(copy == original, c.expected == first);
        EXPECT_TRUE(copy == CQNCowText(c.expected)); // equal texts in blocks of their own
    }
}

// The last copy standing holds the text, however the others went: moved from, written over,
// destroyed first.
TEST(CowText, TheLastCopyKeepsTheText)
{
    const std::u16string text = u"Lay the foundation";
    auto first = std::make_unique<CQNCowText>(text);
    CQNCowText second = *first;
    CQNCowText third = std::move(second);
    EXPECT_TRUE(second.empty());
    CQNCowText fourth;
    fourth = third;
    first.reset();
    third = u"Frame the walls";
    EXPECT_EQ(fourth.str(), text);
    CQNCowText fifth;
    fifth = std::move(fourth);
    EXPECT_TRUE(fourth.empty());
    EXPECT_EQ(fifth.str(), text);
    EXPECT_EQ(third.str(), u"Frame the walls");
}

} // namespace cow_text
