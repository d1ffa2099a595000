/*
 * Checks how a string table hands out ids, keeps its texts in place and lets a derived class
 * replace them. The default text given at registration is what GetString returns unless the
 * LookupString hook supplies another. The last test covers ids registered by static objects, which
 * land in the table that GetStringManager returns.
 */
#include "kernel/QNStringManager.h"

#include <gtest/gtest.h>

#include <map>

namespace {

TEST(StringManager, IdsCountFromOneInRegistrationOrder)
{
    CQNStringManager table;
    EXPECT_EQ(table.RegisterString("ApplicationName", u"Vantrel Project 3"), 1);
    EXPECT_EQ(table.RegisterString("TaskName", u"Task"), 2);
    // An empty or null key adds no entry and returns the last id given, still 2; the key list
    // below confirms it.
    EXPECT_EQ(table.RegisterString("", u"ignored"), 2);
    EXPECT_EQ(table.RegisterString(nullptr, u"ignored"), 2);
    ASSERT_NE(table.GetString(2), nullptr);
    EXPECT_EQ(*table.GetString(2), u"Task");
    EXPECT_EQ(table.GetString(0), nullptr);
    EXPECT_EQ(table.GetString(3), nullptr);
    EXPECT_EQ(table.GetString(-1), nullptr);
    EXPECT_EQ(table.GetKeys(), (std::vector<std::string>{"ApplicationName", "TaskName"}));
}

TEST(StringManager, TextsKeepTheirAddressWhileTheTableGrows)
{
    CQNStringManager table;
    const int first = table.RegisterString("First", u"first");
    // Callers may hold this pointer across later registrations, so storage that moved its texts
    // while growing would break them.
    const std::u16string* text = table.GetString(first);
    for (int i = 0; i < 1000; ++i)
        table.RegisterString("More", u"more");
    EXPECT_EQ(table.GetString(first), text);
    EXPECT_EQ(*text, u"first");
}

// A translation hook that answers one key and counts how often it is asked.
class TranslatingTable : public CQNStringManager {
public:
    std::map<std::string, int> asked;
    bool LookupString(const std::string& key, std::u16string& text) override
    {
        ++asked[key];
        // Returning false makes GetString fall back to the default text.
        if (key != "TaskName")
            return false;
        text = u"Vorgang";
        return true;
    }
};

TEST(StringManager, HookAnswerIsCachedDefaultIsAskedAgain)
{
    TranslatingTable table;
    const int task = table.RegisterString("TaskName", u"Task");
    const int project = table.RegisterString("ProjectName", u"Project");
    EXPECT_EQ(*table.GetString(task), u"Vorgang");
    EXPECT_EQ(*table.GetString(task), u"Vorgang");
    // Two reads but one question: a text the hook supplied is kept. A refusal is not, so the other
    // key is asked on both reads.
    EXPECT_EQ(table.asked["TaskName"], 1);
    EXPECT_EQ(*table.GetString(project), u"Project");
    EXPECT_EQ(*table.GetString(project), u"Project");
    EXPECT_EQ(table.asked["ProjectName"], 2);
}

// Registers while static objects are initialized, before the tests run. Other static objects may
// come first, so the test below expects no exact id, just one of at least 1.
const QNStringId s_registeredAtStart("StringManagerTestKey", u"Registered at start");

TEST(StringManager, StaticRegistrationReachesTheProcessTable)
{
    EXPECT_GE(int(s_registeredAtStart), 1);
    EXPECT_EQ(s_registeredAtStart.Text(), u"Registered at start");
    EXPECT_EQ(*GetStringManager()->GetString(s_registeredAtStart), u"Registered at start");
}

} // namespace
