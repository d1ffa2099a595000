/*
 * Tests the tables behind the XML reader from the bottom up: a hash table of unique names, the tag
 * table built on it, the cells that hold an element's text and attributes, and the full set of
 * Microsoft Project tags. A registration files a tag under its name with its parents, delegate and
 * template cell; a later lookup returns that same item, and each occurrence of the element gives
 * it a new value cell. Lookups also go through a cache of the last tag found, so several tests
 * arrange their calls to get past it or to fill it on purpose.
 */
#include "exchange/HashTable.h"
#include "exchange/MSProjectTags.h"
#include "exchange/NewParamCell.h"
#include "exchange/TagTable.h"
#include "kernel/QNText.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(HashTable, BucketAndFullHashesFollowTheirRotations)
{
    // Each step rotates a 16-bit value left by one bit and xors in the next byte as a signed char.
    // FF is therefore -1 and sets all sixteen bits, and 80 is -128, which gives FF80.
    struct Case {
        const char* name;
        unsigned bucketHash;
    } cases[] = {
        {"", 0},
        {"A", 65},
        {"AB", 192},            // (65 rotated left = 130) xor 66
        {"\xFF", 0xFFFF},       // a byte above 0x7F counts as a negative char
        {"\x80", 0xFF80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CHashTable::BucketHash(c.name), c.bucketHash);
    }
    CHashTable table(512);
    EXPECT_EQ(table.BucketOf("AB"), 192u);
    // The bucket is the hash modulo the number of buckets: 65535 % 512 is 511, the last one, while
    // the 192 above is small enough to stay as it is.
    EXPECT_EQ(table.BucketOf("\xFF"), 0xFFFFu % 512);
    EXPECT_EQ(CHashTable::FullHash("A"), 65u);
    // The full hash moves by three bits per byte where the bucket hash moves by one: 65 << 3 is
    // 520, and 520 xor 66 is 586.
    EXPECT_EQ(CHashTable::FullHash("AB"), (65u << 3) ^ 66u);
    EXPECT_EQ(CHashTable::FullHash(""), 0u);
}

TEST(HashTable, NamesAreUniqueAndFoundExactly)
{
    // With 200 names in 4 buckets, at least one chain holds 50 or more, so finding and removing
    // have to walk the links.
    CHashTable table(4); // few buckets: long chains
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(table.Insert(("n" + std::to_string(i)).c_str()));
    EXPECT_FALSE(table.Insert("n17")) << "a name is filed once";
    EXPECT_EQ(table.GetItemCount(), 200u);
    ASSERT_NE(table.Find("n199"), nullptr);
    EXPECT_STREQ(table.Find("n199")->GetName(), "n199");
    EXPECT_EQ(table.Find("N199"), nullptr) << "matched with case";
    EXPECT_EQ(table.Find("n200"), nullptr);
    EXPECT_EQ(table.Find(nullptr), nullptr);

    EXPECT_TRUE(table.Remove("n100"));
    EXPECT_FALSE(table.Remove("n100"));
    EXPECT_EQ(table.Find("n100"), nullptr);
    EXPECT_NE(table.Find("n101"), nullptr) << "the rest of the chain stays linked";
    EXPECT_EQ(table.GetItemCount(), 199u);
    EXPECT_TRUE(table.SelfTest());
    table.DeleteAll();
    EXPECT_EQ(table.GetItemCount(), 0u);

    // The bucket is found by a modulo, so a table without buckets has to answer before it gets
    // that far.
    CHashTable none(0);
    EXPECT_FALSE(none.Insert("a"));
    EXPECT_EQ(none.Find("a"), nullptr);
}

TEST(HashTable, LongNamesAreCutTo63Bytes)
{
    CHashTable table(16);
    const std::string longName(80, 'x');
    ASSERT_TRUE(table.Insert(longName.c_str()));
    // The lookup cuts the name in the same way as the insertion; without that, the 80 bytes asked
    // for would not match the 63 filed.
    EXPECT_EQ(std::string(table.Find(longName.c_str())->GetName()), std::string(63, 'x'));
    EXPECT_NE(table.Find(std::string(63, 'x').c_str()), nullptr) << "the cut name is the key";
    EXPECT_FALSE(table.Insert((std::string(63, 'x') + "y").c_str())) << "same key after the cut";
}

// A table whose registrations a test makes itself.
class TestTags : public CCommonTags {
public:
    TestTags() : CCommonTags(nullptr, nullptr) {}
    // Registers nothing, so each test starts with an empty table and knows every tag in it.
    bool RegisterTags() override { return true; }
    bool IsReady() const override { return true; }
    // The handlers' calls in the order they came, so a test can see that a delegate reached this
    // object.
    std::vector<std::string> calls;
    void Start(const char16_t*) { calls.push_back("start"); }
    void End(const char16_t*) { calls.push_back("end"); }
    // Makes a new delegate per call and hands over its ownership. It is bound to this object,
    // whose handlers write into calls.
    std::unique_ptr<CTagDelegateVoid> Delegate() { return std::make_unique<CTagDelegate<TestTags>>(*this, &TestTags::Start, &TestTags::End); }
};

TEST(TagTable, ALaterRegistrationOnlyAddsAParent)
{
    TestTags tags;
    // "NULL" is an ordinary string here and no tag has that name, so Project ends up without a
    // parent.
    ASSERT_TRUE(tags.RegisterTag("Project", "NULL", tags.Delegate(), 0, nullptr, nullptr, 0));
    ASSERT_TRUE(tags.RegisterTag("Task", "Project", nullptr, 0, nullptr, nullptr, 0));
    ASSERT_TRUE(tags.RegisterTag("Name", "Project", tags.Delegate(), 2, nullptr, nullptr, 0));
    // The second registration passes no delegate and another kind. It must add Task as a parent
    // and leave the delegate of the first one in place.
    ASSERT_TRUE(tags.RegisterTag("Name", "Task", nullptr, 0, nullptr, nullptr, 0));
    ASSERT_TRUE(tags.RegisterTag("Name", "Task", nullptr, 0, nullptr, nullptr, 0)) << "again: nothing new";

    CTagItem* name = tags.FindTag(u"Name");
    CTagItem* project = tags.FindTag(u"Project");
    CTagItem* task = tags.FindTag(u"Task");
    ASSERT_TRUE(name && project && task);
    // The parents stand in the order of their registration, and the repeated one appears once.
    EXPECT_EQ(name->GetParents(), (std::vector<CTagItem*>{project, task}));
    ASSERT_NE(name->GetDelegate(), nullptr) << "the first registration's handlers";
    name->GetDelegate()->OnStart(u"Name");
    name->GetDelegate()->OnEnd(u"Name");
    EXPECT_EQ(tags.calls, (std::vector<std::string>{"start", "end"}));
    // Five registrations, but three names.
    EXPECT_EQ(tags.GetItemCount(), 3u);
}

TEST(TagTable, ParentsDecideWhereAnElementMayStand)
{
    TestTags tags;
    tags.RegisterTag("Project", "NULL", nullptr, 0, nullptr, nullptr, 0);
    tags.RegisterTag("Tasks", "Project", nullptr, 0, nullptr, nullptr, 0);
    // An unknown parent name does not stop the registration. The tag is filed without parents and
    // may then stand outermost, just like Project.
    tags.RegisterTag("Orphan", "NoSuchTag", nullptr, 0, nullptr, nullptr, 0);
    CTagItem* project = tags.FindTag(u"Project");
    CTagItem* tasks = tags.FindTag(u"Tasks");
    CTagItem* orphan = tags.FindTag(u"Orphan");
    EXPECT_TRUE(project->AllowsParent(nullptr)) << "registered under a name that is no tag";
    // A tag without parents may stand outermost and nowhere else, so the check is not simply
    // skipped for it.
    EXPECT_FALSE(project->AllowsParent(tasks));
    EXPECT_TRUE(tasks->AllowsParent(project));
    EXPECT_FALSE(tasks->AllowsParent(nullptr)) << "an element with parents is not outermost";
    EXPECT_TRUE(orphan->AllowsParent(nullptr));
}

TEST(TagTable, FindingUsesTheCacheAndForgetsRemovedItems)
{
    TestTags tags;
    tags.RegisterTag("Task", nullptr, nullptr, 0, nullptr, nullptr, 0);
    tags.RegisterTag("Tasks", nullptr, nullptr, 0, nullptr, nullptr, 0);
    CTagItem* task = tags.FindTag(u"Task");
    EXPECT_EQ(tags.GetLastFound(), task);
    EXPECT_EQ(tags.FindTag(u"task"), nullptr) << "case matters";
    EXPECT_EQ(tags.FindTag(nullptr), nullptr);
    EXPECT_EQ(tags.GetLastFound(), task) << "a miss keeps the cache";
    EXPECT_NE(tags.FindTag(u"Tasks"), task) << "a prefix is another name";
    // The lookup of Tasks has moved the cache on. It is set back to Task so that the removal hits
    // the cached item; a cache that kept it would hand out a pointer to a deleted tag.
    tags.FindTag(u"Task");
    EXPECT_TRUE(tags.Remove("Task"));
    EXPECT_EQ(tags.GetLastFound(), nullptr);
    EXPECT_EQ(tags.FindTag(u"Task"), nullptr);
    EXPECT_TRUE(tags.Insert("Plain"));
    EXPECT_NE(tags.FindTag(u"Plain"), nullptr) << "every item of a tag table is a tag";
    // FindTag returns items as CTagItem, so a plain CHashItem has to be turned away at the door.
    EXPECT_FALSE(tags.InsertItem(std::make_unique<CHashItem>("NotATag")));
    EXPECT_EQ(tags.FindTag(u"NotATag"), nullptr);
}

// A wide name finds the tag its UTF-8 form finds, also where the 63-byte cut falls inside
// a character or past a long ASCII run.
TEST(TagTable, WideNamesFindWhatTheirUtf8Finds)
{
    // The cut counts UTF-8 bytes, not characters. 62 letters and é, which takes two bytes, make
    // 64, so the cut at 63 keeps half of é. A wide lookup has to arrive at the same half character
    // to find the tag.
    const std::u16string x62(62, u'x'), x63(63, u'x');
    const struct {
        std::u16string name;
        const char* why;
    } cases[] = {
        {u"Task", "short ASCII"},
        {x63, "ASCII as long as the cut"},
        {x63 + u"tail", "ASCII past the cut"},
        {u"Gr\u00f6\u00dfe", "not ASCII"},
        {x62 + u"\u00e9", "the cut falls inside the last character"},
        {x63 + u"\u00e9", "a character past the cut"},
    };
    for (const auto& c : cases) {
        TestTags tags;
        tags.RegisterTag("Other", nullptr, nullptr, 0, nullptr, nullptr, 0);
        const std::string utf8 = qn::Utf16ToUtf8(c.name);
        ASSERT_TRUE(tags.Insert(utf8.c_str())) << c.why;
        CTagItem* tag = tags.FindTagNarrow(utf8.c_str());
        ASSERT_NE(tag, nullptr) << c.why;
        // Finding another tag moves the cache away, so the next line has to search the table and
        // cannot be answered by the last hit.
        tags.FindTag(u"Other");
        EXPECT_EQ(tags.FindTag(c.name.c_str()), tag) << c.why;
    }
}

TEST(TagTable, TemplateCellsMergeWithEachOccurrence)
{
    TestTags tags;
    // Name and value alternate, and the 2 passed below counts pairs, not strings. The comma in the
    // value of F is turned into a semicolon when it is stored.
    const char16_t* attributes[] = {u"unit", u"days", u"F", u"a,b"};
    ASSERT_TRUE(tags.RegisterTag("Lag", nullptr, nullptr, CNewParamCell::kAll, u"0", attributes, 2));
    CTagItem* lag = tags.FindTag(u"Lag");
    ASSERT_NE(lag->GetTemplateCell(), nullptr);
    EXPECT_EQ(*lag->GetTemplateCell()->GetAttribute(u"F"), u"a;b");

    // This list carries no count and ends at the null pointer.
    const char* occurrence[] = {"unit", "hours", "extra", "1", nullptr};
    CNewParamCell cell(occurrence);
    cell.AppendText(u"7");
    // The occurrence wins over the template: its text 7 replaces 0 and "hours" replaces "days". F
    // comes from the template because the occurrence lacks it, and "extra" is added.
    lag->NewValueCell(cell);
    const CNewParamCell* value = tags.GetValueCell(u"Lag");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetText(), u"7");
    EXPECT_EQ(*value->GetAttribute(u"unit"), u"hours");
    EXPECT_EQ(*value->GetAttribute(u"F"), u"a;b");
    EXPECT_EQ(*value->GetAttribute(u"extra"), u"1");

    ASSERT_TRUE(tags.RegisterTag("Plain", nullptr, nullptr, CNewParamCell::kAll, u"", nullptr, 0));
    EXPECT_EQ(tags.FindTag(u"Plain")->GetTemplateCell(), nullptr) << "an empty cell is no template";
    EXPECT_EQ(tags.GetValueCell(u"Plain"), nullptr) << "no cell before the first occurrence";
}

TEST(ParamCell, KindsDecideWhatACellKeeps)
{
    // The list is passed to both cells below; the kind decides whether the text or the attributes
    // are kept, and the other part is dropped without an error.
    CAttributes list;
    list.Set(u"a", u"1");
    const CNewParamCell textOnly(u"t", &list, CNewParamCell::kText);
    EXPECT_EQ(textOnly.GetText(), u"t");
    EXPECT_TRUE(textOnly.GetAttributes().IsEmpty());
    const CNewParamCell attributesOnly(u"t", &list, CNewParamCell::kAttributes);
    EXPECT_EQ(attributesOnly.GetText(), u"");
    EXPECT_EQ(attributesOnly.GetAttributes().GetCount(), 1u);

    // Kind 0 keeps neither text nor attributes, so setting one reports false.
    CNewParamCell none(0);
    EXPECT_FALSE(none.SetAttribute(u"a", u"1"));
    EXPECT_FALSE(none.HasContent());

    CNewParamCell cell;
    EXPECT_TRUE(cell.SetAttribute(u"F", u"x,y,z"));
    EXPECT_EQ(*cell.GetAttribute(u"F"), u"x;y;z");
    // Setting a name again replaces its value, and the new value goes through the same change of
    // commas.
    EXPECT_TRUE(cell.SetAttribute(u"F", u"1,2"));
    EXPECT_EQ(cell.GetAttributes().GetCount(), 1u) << "a name is set, not added twice";
    EXPECT_EQ(*cell.GetAttribute(u"F"), u"1;2");
    // G keeps its comma: the change belongs to the attribute F and not to attributes in general.
    cell.SetAttribute(u"G", u"1,2");
    EXPECT_EQ(*cell.GetAttribute(u"G"), u"1,2");
    EXPECT_TRUE(cell.HasContent());
    cell.GetCdata().Append(u"note");
    // Clear also empties the CDATA, although HasContent does not count it.
    cell.Clear();
    EXPECT_FALSE(cell.HasContent());
    EXPECT_FALSE(cell.GetCdata().IsSet());

    CNewParamCell cdataOnly;
    cdataOnly.GetCdata().Append(u"note");
    EXPECT_FALSE(cdataOnly.HasContent()) << "CDATA is not content of the cell's own";
}

TEST(MSProjectTags, EveryRegistrationMakesOneTagPerName)
{
    CMSProjectTags tags(nullptr, nullptr);
    ASSERT_TRUE(tags.RegisterTags());
    EXPECT_TRUE(tags.IsReady());
    // Names such as Name and UID are registered once per parent, so the number of tags is smaller
    // than the number of registrations.
    EXPECT_EQ(tags.GetItemCount(), 77u) << "17 registrations only add a parent";

    // The parents are listed in the order of registration, since the vectors are compared element
    // by element. An empty list stands for a tag that may be outermost.
    struct Case {
        const char16_t* name;
        std::vector<const char16_t*> parents;
    } cases[] = {
        {u"Project", {}},
        {u"Name", {u"Project", u"Calendar", u"Task", u"Resource"}},
        {u"UID", {u"Calendar", u"Task", u"TimephasedData", u"Resource", u"Assignment"}},
        {u"Type", {u"Task", u"TimephasedData", u"PredecessorLink", u"Resource"}},
        {u"CalendarUID", {u"Project", u"Task", u"Resource"}},
        {u"Start", {u"Task", u"TimephasedData"}},
        {u"Task", {u"Tasks"}},
        {u"Work", {u"Assignment"}},
        {u"WorkingTime", {u"WorkingTimes"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qn::Utf16ToUtf8(c.name));
        CTagItem* item = tags.FindTag(c.name);
        ASSERT_NE(item, nullptr);
        // The names are turned into the table's own items, so the comparison also shows that
        // parents are linked to the filed tags and not to copies.
        std::vector<CTagItem*> expected;
        for (const char16_t* p : c.parents)
            expected.push_back(tags.FindTag(p));
        EXPECT_EQ(item->GetParents(), expected);
    }
    EXPECT_EQ(tags.FindTag(u"task"), nullptr);
    EXPECT_EQ(tags.FindTag(u"Work")->GetDelegate(), nullptr) << "Work passes no delegate";
    EXPECT_NE(tags.FindTag(u"CurrentDate")->GetDelegate(), nullptr) << "a row of dashes still has one";
}

} // namespace
