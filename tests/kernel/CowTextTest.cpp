#include "kernel/QNCowText.h"

#include <gtest/gtest.h>

#include <functional>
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

} // namespace cow_text
