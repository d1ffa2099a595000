/*
 * Checks three small kernel services: kind tests and name lookup on class records, objects deleted
 * together by one static call, and handles that share a counted object. The record tests need no
 * behaviour from the classes, since the answers come from the base lists given in the record
 * definitions. The deletion and handle tests watch destructors through file-level variables, which
 * each of those tests resets before it starts.
 */
#include "kernel/QNAutoReleaseObject.h"
#include "kernel/QNCountedHandle.h"
#include "kernel/RTTIObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A small diamond: Left and Right both derive from RTTIObject; Both from Left, Right.
QN_DECLARE_CLASS_RECORD(TestLeft);
QN_DECLARE_CLASS_RECORD(TestRight);
QN_DECLARE_CLASS_RECORD(TestBoth);
QN_DECLARE_CLASS_RECORD(TestUnrelated);
QN_DEFINE_CLASS_RECORD(TestLeft, &QN_CLASS_RECORD(RTTIObject));
QN_DEFINE_CLASS_RECORD(TestRight, &QN_CLASS_RECORD(RTTIObject));
// The diamond exists only in this base list. The C++ class TestBoth derives directly from
// RTTIObject, so IsKindOf has to walk the records to find TestLeft and TestRight.
QN_DEFINE_CLASS_RECORD(TestBoth, &QN_CLASS_RECORD(TestLeft), &QN_CLASS_RECORD(TestRight));
QN_DEFINE_CLASS_RECORD(TestUnrelated);

class TestBoth : public RTTIObject {
public:
    QN_RTTI_CLASS(TestBoth)
};

TEST(ClassRecord, IsKindOfFollowsEveryBase)
{
    const TestBoth object;
    struct Case {
        const char* name;
        const ClassID* target;
        bool expected;
    } cases[] = {
        {"own record", &QN_CLASS_RECORD(TestBoth), true},
        {"first base", &QN_CLASS_RECORD(TestLeft), true},
        {"second base", &QN_CLASS_RECORD(TestRight), true},
        {"root through both paths", &QN_CLASS_RECORD(RTTIObject), true},
        {"unrelated", &QN_CLASS_RECORD(TestUnrelated), false},
        {"null", nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(object.IsKindOf(c.target), c.expected) << c.name;
}

TEST(ClassRecord, RootDerivesFromNothingElse)
{
    const ClassID& root = QN_CLASS_RECORD(RTTIObject);
    EXPECT_TRUE(root.IsDerivedFrom(&root));
    // Derivation runs one way: CQNView derives from CQNListener, but the root does not derive from
    // a record that is no base of it.
    EXPECT_FALSE(root.IsDerivedFrom(&QN_CLASS_RECORD(CQNListener)));
    EXPECT_FALSE(root.IsDerivedFrom(nullptr));
    EXPECT_TRUE(QN_CLASS_RECORD(CQNView).IsDerivedFrom(&QN_CLASS_RECORD(CQNListener)));
}

TEST(ClassRegistry, FindsRecordsByExactName)
{
    EXPECT_EQ(FindClassIDByName("CQNResponder"), &QN_CLASS_RECORD(CQNResponder));
    EXPECT_EQ(FindClassIDByName(nullptr), nullptr);
    EXPECT_EQ(FindClassIDByName("NeverRegistered"), nullptr);
    EXPECT_EQ(FindClassIDByName("cqnresponder"), nullptr);
}

TEST(ClassRegistry, LaterRecordOfSameNameWins)
{
    // Both records are alive during the lookup and differ only in address, so comparing with
    // &second shows which one the registry returns.
    const ClassID first("TestDuplicateName");
    const ClassID second("TestDuplicateName");
    EXPECT_EQ(FindClassIDByName("TestDuplicateName"), &second);
}

// Names in the order the destructors ran, which is how the test sees the deletion order.
std::vector<std::string> g_deleted;

class Singleton : public CQNAutoReleaseObject {
public:
    explicit Singleton(std::string name) : m_name(std::move(name)) {}
    ~Singleton() override { g_deleted.push_back(m_name); }

private:
    std::string m_name;
};

TEST(AutoRelease, DeletesOldestFirstAndSkipsEarlyDeleted)
{
    // The live count is shared by the whole process, so objects left from earlier are released
    // first. Clearing the log comes second, because that release may itself add names.
    CQNAutoReleaseObject::ReleaseAll();
    g_deleted.clear();
    new Singleton("A");
    auto* b = new Singleton("B");
    new Singleton("C");
    new Singleton("D");
    // Deleting B by hand must also take it off the list, leaving 4 - 1 = 3 live objects. Otherwise
    // ReleaseAll would delete it a second time.
    delete b;
    EXPECT_EQ(CQNAutoReleaseObject::GetLiveCount(), 3u);
    CQNAutoReleaseObject::ReleaseAll();
    // B comes first because it was deleted by hand. The others follow in the order they were
    // created.
    EXPECT_EQ(g_deleted, (std::vector<std::string>{"B", "A", "C", "D"}));
    EXPECT_EQ(CQNAutoReleaseObject::GetLiveCount(), 0u);
}

// Raised by the constructor and lowered by the destructor of Counted, so zero means that each
// object made since the reset is gone.
int g_countedAlive = 0;

class Counted : public CQNCountedObject {
public:
    Counted() { ++g_countedAlive; }
    ~Counted() override { --g_countedAlive; }
};

TEST(CountedHandle, LastReleaseDeletesTheObject)
{
    g_countedAlive = 0;
    CQNCountedHandle a(new Counted);
    CQNCountedHandle b(a);
    EXPECT_EQ(b.GetCount(), 2);
    // Release gives up only this handle's share. The count falls from 2 to 1 and the object lives
    // on through b.
    a.Release();
    EXPECT_EQ(g_countedAlive, 1);
    EXPECT_EQ(b.GetCount(), 1);
    b.Release();
    EXPECT_EQ(g_countedAlive, 0);
    // The last Release also empties the handle, so it does not keep a pointer to the deleted
    // object.
    EXPECT_EQ(b.Get(), nullptr);
}

TEST(CountedHandle, AssignmentDropsSoleOldObjectAndSharesNewOne)
{
    g_countedAlive = 0;
    CQNCountedHandle a(new Counted);
    CQNCountedHandle b(new Counted);
    CQNCountedObject* bObject = b.Get();
    // The object a held had no other handle, so it is deleted here and 2 live objects become 1.
    // The object of b then has two holders.
    a = b;
    EXPECT_EQ(g_countedAlive, 1);
    EXPECT_EQ(a.Get(), bObject);
    EXPECT_EQ(b.GetCount(), 2);
    const CQNCountedHandle& same = a;
    a = same; // self-assignment keeps the count
    EXPECT_EQ(a.GetCount(), 2);
}

} // namespace
