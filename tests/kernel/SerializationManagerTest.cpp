/*
 * Writes and reads item containers through CQNSerializationManager, in memory and on disk, and
 * compares the bytes, the restored values and the order of the hooks. A container is a 12-byte
 * header (signature, version, item count) followed by one record per item: its id, then whatever
 * the item writes itself. The list items push a line to a shared log from each hook, so a test can
 * read the sequence of calls back as text. Damaged input is built by hand from the same layout,
 * and a refusal is judged by both the returned bool and the archive's failure code.
 */
#include "kernel/QNArch.h"
#include "kernel/QNFileSaver.h"
#include "kernel/QNMemoryFile.h"
#include "kernel/QNSerializationManager.h"
#include "kernel/QNText.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace serialization_manager_test {

using Bytes = std::vector<uint8_t>;

// An item with a counted list of numbers and a name; it logs its hooks.
class ListItem : public IQNSerializationItem {
public:
    // The log is held by reference, so it has to outlive the item.
    ListItem(uint32_t id, std::vector<std::string>& log) : m_id(id), m_log(log) {}

    uint32_t GetItemID() const override { return m_id; }
    void BeforeSerialize(CQNArch&) override { m_log.push_back("before " + std::to_string(m_id)); }
    void AfterSerialize(CQNArch&) override { m_log.push_back("after " + std::to_string(m_id)); }
    void OnSerializeFailed(CQNArch&) override { m_log.push_back("failed " + std::to_string(m_id)); }
    void Serialize(CQNArch& archive) override
    {
        // Logged before any reading, so the line is there even when the item's data then turns out
        // to be damaged.
        m_log.push_back("serialize " + std::to_string(m_id));
        if (archive.IsStoring()) {
            // The order count, values, name is the record's format; the reading half below has to
            // follow it step for step.
            archive.WriteUInt(static_cast<uint32_t>(values.size()));
            for (uint32_t v : values)
                archive.WriteUInt(v);
            archive.WriteWString(name);
            return;
        }
        uint32_t count = 0;
        // The count is checked against 4 bytes per value before the vector is sized. A damaged
        // count thus ends here, with the old values untouched and no huge allocation. Serialize
        // returns nothing, so the failure reaches the manager through the archive.
        if (!archive.ReadCount(count, 4))
            return;
        values.assign(count, 0);
        for (uint32_t& v : values)
            archive.ReadUInt(v);
        archive.ReadWString(name);
    }

    std::vector<uint32_t> values;
    std::u16string name;

private:
    uint32_t m_id;
    std::vector<std::string>& m_log;
};

// Shares one log, manager and set of items between the helpers. Members are destroyed in reverse
// order, so the items go first, while the manager they are registered with and the log they refer
// to still exist.
class Container : public ::testing::Test {
protected:
    ListItem& Add(uint32_t id)
    {
        // Each item has its own heap allocation: the manager and the returned reference rely on
        // its address, which must hold when the vector grows.
        m_items.push_back(std::make_unique<ListItem>(id, log));
        manager.AddItem(*m_items.back());
        return *m_items.back();
    }

    Bytes Store()
    {
        auto file = CreateQNMemoryFile(0, 256);
        CQNArch archive(*file, false);
        EXPECT_TRUE(manager.Serialize(archive));
        // The write position marks the end of the container, so the copy leaves out any unused
        // rest of the buffer.
        return Bytes(file->GetBuffer(), file->GetBuffer() + file->Tell());
    }

    // The failure code is compared on success too: a load that fails without the caller naming a
    // code fails the test.
    bool Load(const Bytes& bytes, EQNArchFailure expected = EQNArchFailure::None)
    {
        CQNArch archive(static_cast<const void*>(bytes.data()), bytes.size(), true);
        const bool ok = manager.Serialize(archive);
        EXPECT_EQ(archive.GetFailure(), expected);
        return ok;
    }

    static Bytes Header(int32_t signature, uint32_t version, uint32_t count)
    {
        // Signature at offset 0, version at 4, count at 8, each copied in the machine's own byte
        // order.
        Bytes b(12);
        std::memcpy(b.data(), &signature, 4);
        std::memcpy(b.data() + 4, &version, 4);
        std::memcpy(b.data() + 8, &count, 4);
        return b;
    }

    static void Append(Bytes& b, uint32_t v)
    {
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        b.insert(b.end(), p, p + 4);
    }

    // A whole item 30/60/90 record holding one value and an empty name.
    static void AppendItem(Bytes& b, uint32_t id, uint32_t value)
    {
        // Sixteen bytes: the id, which the manager reads, then a count of 1, the value and a name
        // length of 0, which ListItem::Serialize reads.
        Append(b, id);
        Append(b, 1);
        Append(b, value);
        Append(b, 0);
    }

    std::vector<std::string> log;
    CQNSerializationManager manager;
    std::vector<std::unique_ptr<ListItem>> m_items;
};

TEST_F(Container, ItemsAreWrittenByAscendingIdAndFinishedInReverse)
{
    // Added out of order on purpose, so that ascending ids in the output can't come from the order
    // of registration.
    Add(60);
    Add(30);
    Add(90);
    const Bytes bytes = Store();
    EXPECT_EQ(log, (std::vector<std::string>{"before 30", "before 60", "before 90", "serialize 30",
                                             "serialize 60", "serialize 90", "after 90", "after 60",
                                             "after 30"}));
    // No version was set, so 4 is the manager's default. The whole container is 12 + 3 * 12 = 48
    // bytes.
    Bytes expected = Header(CQNSerializationManager::kDefaultSignature, 4, 3);
    for (uint32_t id : {30u, 60u, 90u}) {
        Append(expected, id);
        Append(expected, 0); // no values
        Append(expected, 0); // empty name
    }
    EXPECT_EQ(bytes, expected);
}

TEST_F(Container, RoundTripRestoresEveryItem)
{
    ListItem& a = Add(30);
    ListItem& b = Add(60);
    a.values = {1, 2, 3};
    a.name = u"Projekt \u00DC";
    b.values = {0xFFFFFFFF};
    const Bytes bytes = Store();
    // Emptied first, so that the values found afterwards can only come from the load.
    a.values.clear();
    a.name.clear();
    b.values.clear();
    EXPECT_TRUE(Load(bytes));
    EXPECT_EQ(a.values, (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(a.name, u"Projekt \u00DC");
    EXPECT_EQ(b.values, (std::vector<uint32_t>{0xFFFFFFFF}));
    EXPECT_EQ(manager.GetFileVersion(), 4);
}

TEST_F(Container, SavesAndOpensThroughADiskFile)
{
    ListItem& a = Add(30);
    a.values = {10, 20};
    a.name = u"Plan";
    qn::test::TempDir dir;
    const std::u16string path = qn::Utf8ToUtf16((dir / "plan.vnp").string());
    const auto saved = StoreToPath(path, [&](CQNArch& archive) { return manager.Serialize(archive); });
    ASSERT_TRUE(saved.ok()) << saved.error().message;

    a.values.clear();
    a.name.clear();
    CQNArch archive(path.c_str(), true);
    ASSERT_TRUE(manager.Serialize(archive));
    EXPECT_EQ(a.values, (std::vector<uint32_t>{10, 20}));
    EXPECT_EQ(a.name, u"Plan");
}

TEST_F(Container, HeaderChecks)
{
    // Lowest byte first: the value is 0x52504E56, which a little-endian machine stores as the
    // letters V, N, P, R in reading order.
    const int32_t vnpr = 'V' | ('N' << 8) | ('P' << 16) | ('R' << 24);
    struct Case {
        const char* name;
        int32_t signature;
        uint32_t version;
        bool loads;
        EQNArchFailure failure;
    };
    // The manager is at version 10. 0xFFFFFFFF would be -1 and pass as older if versions were
    // compared as signed numbers.
    const Case cases[] = {
        {"own signature, same version", vnpr, 10, true, EQNArchFailure::None},
        {"default signature accepted", CQNSerializationManager::kDefaultSignature, 10, true, EQNArchFailure::None},
        {"older version 4", vnpr, 4, true, EQNArchFailure::None},
        {"newer version 11", vnpr, 11, false, EQNArchFailure::NewerVersion},
        {"version with the sign bit", vnpr, 0xFFFFFFFFu, false, EQNArchFailure::NewerVersion},
        {"foreign signature", 0x12345678, 10, false, EQNArchFailure::BadSignature},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // A fresh manager per case, declared before its item so that the item is destroyed first.
        CQNSerializationManager m;
        m.SetSignature(vnpr);
        m.AddAcceptedSignature(CQNSerializationManager::kDefaultSignature);
        m.SetVersion(10);
        ListItem item(30, log);
        m.AddItem(item);
        Bytes bytes = Header(c.signature, c.version, 1);
        // The record is sound in each case, so a refusal can only come from the header.
        AppendItem(bytes, 30, 5);
        CQNArch archive(static_cast<const void*>(bytes.data()), bytes.size(), true);
        EXPECT_EQ(m.Serialize(archive), c.loads);
        EXPECT_EQ(archive.GetFailure(), c.failure);
        // A refused header reads no item and finishes none.
        EXPECT_EQ(item.values.size(), c.loads ? 1u : 0u);
        EXPECT_EQ(log.back(), c.loads ? "after 30" : "failed 30");
        EXPECT_EQ(std::count(log.begin(), log.end(), "serialize 30"), c.loads ? 1 : 0);
    }
}

TEST_F(Container, ItemsMissingFromTheFileKeepTheirDataButGetBothHooks)
{
    ListItem& item = Add(30);
    item.values = {7};
    // A count of 0 is a valid container: the load succeeds, and the log shows no "serialize" line
    // between the two hooks.
    EXPECT_TRUE(Load(Header(CQNSerializationManager::kDefaultSignature, 4, 0)));
    EXPECT_EQ(item.values, (std::vector<uint32_t>{7}));
    EXPECT_EQ(log, (std::vector<std::string>{"before 30", "after 30"}));
}

TEST_F(Container, ItemsAreReadInTheFilesOrder)
{
    ListItem& a = Add(30);
    ListItem& b = Add(60);
    Bytes bytes = Header(CQNSerializationManager::kDefaultSignature, 4, 2);
    AppendItem(bytes, 60, 6);
    AppendItem(bytes, 30, 3);
    EXPECT_TRUE(Load(bytes));
    // Entries 0 and 1 are the two "before" lines, so reading starts at index 2. Storing sorts by
    // id, but loading follows the file.
    EXPECT_EQ(log[2], "serialize 60");
    EXPECT_EQ(log[3], "serialize 30");
    EXPECT_EQ(a.values[0], 3u);
    EXPECT_EQ(b.values[0], 6u);
}

TEST_F(Container, DamagedItemListsStopTheLoadWithoutAfterHooks)
{
    struct Case {
        const char* name;
        std::vector<std::pair<uint32_t, uint32_t>> records; // id, value
        uint32_t count;
        EQNArchFailure failure;
    };
    // The two kinds of wrong count fail at different points. 1000 items can't fit in the 16 bytes
    // left, so the count itself is refused; 3 items could fit in 32 bytes, so the load runs until
    // the third id is missing.
    const Case cases[] = {
        {"unregistered id", {{30, 1}, {45, 2}}, 2, EQNArchFailure::UnknownItem},
        {"repeated id", {{30, 1}, {30, 2}}, 2, EQNArchFailure::RepeatedItem},
        {"count beyond the data", {{30, 1}}, 1000, EQNArchFailure::CountTooLarge},
        {"count with the sign bit", {{30, 1}}, 0x80000001u, EQNArchFailure::CountTooLarge},
        {"count past the last item", {{30, 1}, {60, 1}}, 3, EQNArchFailure::ShortRead},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        CQNSerializationManager m;
        ListItem a(30, log), b(60, log);
        m.AddItem(a);
        m.AddItem(b);
        Bytes bytes = Header(CQNSerializationManager::kDefaultSignature, 4, c.count);
        for (const auto& [id, value] : c.records)
            AppendItem(bytes, id, value);
        CQNArch archive(static_cast<const void*>(bytes.data()), bytes.size(), true);
        EXPECT_FALSE(m.Serialize(archive));
        EXPECT_EQ(archive.GetFailure(), c.failure);
        // Searching backwards from position 0 matches only at the start of the line. Item 30 was
        // already read in some cases and still must get no "after" call.
        for (const auto& line : log)
            EXPECT_EQ(line.rfind("after", 0), std::string::npos) << line;
        // Every item hears of the failure instead, in descending id order.
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()),
                  (std::vector<std::string>{"failed 60", "failed 30"}));
    }
}

// Cutting a stored container anywhere must be refused, never read as a shorter file.
TEST_F(Container, EveryTruncationIsRefused)
{
    // Two items with values and names, so that the cuts fall inside the header, ids, counts,
    // numbers and text, and also exactly between two records, where only the header's count shows
    // that something is missing.
    ListItem& a = Add(30);
    ListItem& b = Add(60);
    a.values = {1, 2, 3};
    a.name = u"abc";
    b.values = {4};
    b.name = u"de";
    const Bytes full = Store();
    // Stops one byte short of the full size, which would load. The same items are reused, so each
    // load starts from what the last refused one left behind.
    for (size_t size = 0; size < full.size(); ++size) {
        const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size));
        CQNArch archive(static_cast<const void*>(cut.data()), cut.size(), true);
        EXPECT_FALSE(manager.Serialize(archive)) << "size " << size;
        EXPECT_TRUE(archive.IsFailed()) << "size " << size;
    }
}

TEST_F(Container, AnItemsFailureStopsTheLoad)
{
    ListItem& a = Add(30);
    Add(60);
    Bytes bytes = Header(CQNSerializationManager::kDefaultSignature, 4, 2);
    Append(bytes, 30);
    Append(bytes, 0x7FFFFFFF); // a list far longer than the file
    AppendItem(bytes, 60, 1);
    // Only 16 bytes follow the count, room for 4 values at most, so ReadCount refuses it. The
    // manager must then stop, or item 60 would be read from the wrong position.
    EXPECT_FALSE(Load(bytes, EQNArchFailure::CountTooLarge));
    EXPECT_TRUE(a.values.empty());
    EXPECT_EQ(std::count(log.begin(), log.end(), "serialize 60"), 0);
}

TEST_F(Container, AStoreThatDoesNotFitIsAFailure)
{
    ListItem& a = Add(30);
    // 2000 values take 8000 bytes, more than the archive's fixed buffer holds. The item doesn't
    // check its writes, so the manager has to notice the archive's failure.
    a.values.assign(2000, 1);
    CQNArch archive(static_cast<const void*>(nullptr), 0, false); // fixed 5120 bytes
    EXPECT_FALSE(manager.Serialize(archive));
    EXPECT_EQ(archive.GetFailure(), EQNArchFailure::ShortWrite);
    EXPECT_EQ(std::count(log.begin(), log.end(), "after 30"), 0);
}

TEST(ContainerItems, RegistrationFollowsTheItemsLifetime)
{
    std::vector<std::string> log;
    CQNSerializationManager manager;
    {
        ListItem item(30, log);
        EXPECT_TRUE(manager.AddItem(item));
        EXPECT_EQ(manager.FindItem(30), &item);
        EXPECT_EQ(item.GetSerializationManager(), &manager);
        ListItem twin(30, log);
        // In place before the second AddItem, so that it counts the one soft assert a duplicate id
        // raises. The refused twin stays without a manager.
        qn::test::SoftAssertCatcher catcher;
        EXPECT_FALSE(manager.AddItem(twin));
        EXPECT_EQ(catcher.count(), 1);
        EXPECT_EQ(twin.GetSerializationManager(), nullptr);
    }
    EXPECT_EQ(manager.FindItem(30), nullptr);

    auto survivor = std::make_unique<ListItem>(60, log);
    {
        // The reverse case: the manager goes first and has to clear the item's pointer to it, or
        // the item's destructor would reach into a dead object.
        CQNSerializationManager shortLived;
        shortLived.AddItem(*survivor);
    }
    EXPECT_EQ(survivor->GetSerializationManager(), nullptr);
    survivor.reset(); // must not touch the manager that is gone
}

TEST(ContainerItems, AcceptedSignatures)
{
    CQNSerializationManager manager;
    EXPECT_TRUE(manager.IsAcceptedSignature(0x37898563));
    // Setting a signature replaces the one a new manager accepts; the old value is accepted again
    // only once it is added explicitly, next to the new one.
    manager.SetSignature(1);
    EXPECT_FALSE(manager.IsAcceptedSignature(0x37898563));
    manager.AddAcceptedSignature(0x37898563);
    EXPECT_TRUE(manager.IsAcceptedSignature(0x37898563));
    EXPECT_TRUE(manager.IsAcceptedSignature(1));
    EXPECT_FALSE(manager.IsAcceptedSignature(2));
}

} // namespace serialization_manager_test
