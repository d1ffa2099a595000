// The kernel object store: the object table written as item 30 and read back under new ids,
// references re-linked through the remap table only, copy and paste, and damaged data refused
// whole.
#include "tests/support/NodeModel.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using qn::test::kMarkID;
using qn::test::kNodeID;
using qn::test::Node;
using qn::test::NodeModel;

// Little-endian bytes of the native file, written by hand.
struct Bytes {
    // Each writer appends here and returns the object itself, so a record reads as one chain of
    // calls in file order.
    std::vector<std::uint8_t> data;

    Bytes& U32(std::uint32_t v)
    {
        // Shifting fixes the byte order whatever the host's: 0x37898563 is appended as 63 85 89
        // 37.
        for (int i = 0; i < 4; ++i)
            data.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    Bytes& I32(std::int32_t v) { return U32(static_cast<std::uint32_t>(v)); }
    Bytes& Text(const std::u16string& s)
    {
        // The length prefix counts bytes, not characters: "Hi" gives 4, then 48 00 69 00. There is
        // no terminator.
        I32(static_cast<std::int32_t>(2 * s.size()));
        for (char16_t c : s)
            data.push_back(static_cast<std::uint8_t>(c)), data.push_back(static_cast<std::uint8_t>(c >> 8));
        return *this;
    }
    // Container header with one item, item 30.
    Bytes& Header() { return U32(0x37898563).U32(10).U32(1).U32(30); }
    Bytes& NodeRecord(std::int32_t id, std::int32_t value, const std::u16string& name, std::int32_t next,
                      const std::vector<std::int32_t>& links)
    {
        // The order is class id, object id, value, name, next, link count, links. The count is
        // taken from the vector, so a test that needs a false count has to write the record field
        // by field.
        U32(kNodeID).I32(id).I32(value).Text(name).I32(next).U32(static_cast<std::uint32_t>(links.size()));
        for (std::int32_t l : links)
            I32(l);
        return *this;
    }
};

// What a refused load must leave behind: no load half-open, nothing queued or remapped,
// nothing of the data alive, no undo step.
void ExpectCleanRefusal(NodeModel& target, std::size_t nodesBefore)
{
    // Callers clear the undo history after setting up the target; otherwise their own additions
    // would trip the HasUndo check below.
    EXPECT_EQ(target.kernel->GetUpdateCount(), 0);
    EXPECT_FALSE(target.objects().IsLoading());
    EXPECT_FALSE(target.objects().IsRecordingIDs());
    EXPECT_TRUE(target.objects().GetIDRemap().empty());
    EXPECT_EQ(target.objects().GetQueuedRefCount(), 0u);
    EXPECT_EQ(target.Nodes().size(), nodesBefore);
    EXPECT_FALSE(target.undo.HasUndo());
    // Data refused before the manager is told of a load leaves its log empty. Once something was
    // logged, "end" has to be the last entry, or the manager would still think a load is running.
    if (!target.manager().log.empty()) {
        EXPECT_EQ(target.manager().log.back(), "end");
    }
}

// a -> b -> c -> a, a links [b, c, d], d deleted (kept for undo); undo limit 25.
struct Graph {
    NodeModel model;
    Node *a, *b, *c, *d;

    Graph()
    {
        {
            // The nodes are made and linked in one update, so the ring can be closed after all
            // four exist.
            CQNUpdateBracket<CQNKernel> update(*model.kernel);
            a = model.Add(1, u"a");
            b = model.Add(2, u"b");
            c = model.Add(3, u"c");
            d = model.Add(4, u"d");
            a->Edit().next = b;
            b->Edit().next = c;
            c->Edit().next = a;
            a->Edit().links = {b, c, d};
        }
        {
            // The deletion is an update of its own, after the one that made d and linked a to it.
            // That leaves a with a reference to a deleted object, which the save has to write as
            // none.
            CQNUpdateBracket<CQNKernel> update(*model.kernel);
            d->MarkDeleted();
        }
        model.undo.SetLimit(25);
    }
};

TEST(ObjectStore, GraphLoadsIntoAFreshKernelUnderNewIdsWithTheSameShape)
{
    Graph source;
    const std::vector<std::uint8_t> bytes = source.model.Save();
    ASSERT_FALSE(bytes.empty());
    // Item 30 starts at 16: format version, then the count of live objects (two managers
    // and a, b, c; the deleted d is left out).
    EXPECT_EQ(bytes[16], 10);
    // Both checks look at the low byte of a four-byte field only, which is enough for values this
    // small.
    EXPECT_EQ(bytes[20], 5);

    NodeModel target;
    // Objects already there shift the new ids, so stored ids now name unrelated objects.
    for (int i = 0; i < 7; ++i)
        target.Add(100 + i, u"old");
    // Taken before the load, because the load draws its new ids from the same counter.
    const std::int32_t firstNew = target.objects().PeekNextID();
    ASSERT_TRUE(target.Load(bytes));

    Node* a = target.FindByName(u"a");
    Node* b = target.FindByName(u"b");
    Node* c = target.FindByName(u"c");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(target.FindByName(u"d"), nullptr);
    // New ids from the counter, in file order (the managers were read into the existing ones).
    EXPECT_EQ(a->GetID(), firstNew);
    EXPECT_EQ(b->GetID(), firstNew + 1);
    EXPECT_EQ(c->GetID(), firstNew + 2);
    EXPECT_EQ(a->Fields().value, 1);

    EXPECT_EQ(a->Fields().next.Get(), b);
    // The pointer and the id are checked apart, since re-linking has to replace both: a stale
    // stored id would name some other object here.
    EXPECT_EQ(a->Fields().next.GetID(), b->GetID());
    EXPECT_EQ(b->Fields().next.Get(), c);
    EXPECT_EQ(c->Fields().next.Get(), a);
    ASSERT_EQ(a->Fields().links.size(), 3u);
    EXPECT_EQ(a->Fields().links[0].Get(), b);
    EXPECT_EQ(a->Fields().links[1].Get(), c);
    // The link to d keeps its place in the list as an empty reference, so the positions of the
    // other links do not shift.
    EXPECT_TRUE(a->Fields().links[2].IsNone()); // d was deleted
    EXPECT_EQ(a->Fields().links[2].GetID(), -1);

    // The limit of 25 set in Graph travels in item 30, behind the object table.
    EXPECT_EQ(target.undo.GetLimit(), 25);
    EXPECT_TRUE(target.objects().GetIDRemap().empty());
    EXPECT_EQ(target.objects().GetQueuedRefCount(), 0u);
    EXPECT_EQ(target.kernel->GetUpdateCount(), 0);
    EXPECT_EQ(target.manager().log, (std::vector<std::string>{"begin", "end"}));
    EXPECT_EQ(target.objects().GetStoredFormatVersion(), 10);
}

// A file written by hand (the fuzz corpus's seed): managers, properties, three nodes in a
// ring, a reference to an id the file lacks, and a mark.
TEST(ObjectStore, HandWrittenFileLoads)
{
    std::ifstream in(qn::test::TestDataPath("fuzz/object_store/graph"), std::ios::binary);
    // The extra parentheses round the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    NodeModel m;
    ASSERT_TRUE(m.Load(bytes));
    Node* a = m.FindByName(u"a");
    Node* b = m.FindByName(u"b");
    Node* c = m.FindByName(u"c");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->Fields().next.Get(), b);
    EXPECT_EQ(b->Fields().next.Get(), c);
    EXPECT_EQ(c->Fields().next.Get(), a);
    ASSERT_EQ(a->Fields().links.size(), 3u);
    EXPECT_EQ(a->Fields().links[1].Get(), c);
    // The third link holds the id the file lacks. It loads as none and does not make the load
    // fail.
    EXPECT_TRUE(a->Fields().links[2].IsNone());
    EXPECT_EQ(m.properties().GetValue(258)->GetDouble(), 8.0);
    EXPECT_EQ(m.properties().GetValue(272)->GetString(), u"Task");
    EXPECT_EQ(m.undo.GetLimit(), 25);
}

TEST(ObjectStore, ObjectRecordLayout)
{
    NodeModel m;
    Node* n = m.Add(7, u"Hi");
    auto file = CreateQNMemoryFile(0, 256);
    CQNArch archive(*file, false);
    // With a list of ids only those objects are stored, so the managers stay out of the count.
    const std::vector<std::int32_t> ids{n->GetID()};
    ASSERT_TRUE(m.objects().StoreObjects(archive, &ids));
    Bytes expected;
    // The table alone has no container header before it and no undo limit after it. A node without
    // a successor writes -1, and without links a count of zero.
    expected.U32(10).U32(1).NodeRecord(n->GetID(), 7, u"Hi", -1, {});
    EXPECT_EQ(std::vector<std::uint8_t>(file->GetBuffer(), file->GetBuffer() + file->Tell()), expected.data);
}

TEST(ObjectStore, ReferenceIsWrittenOnlyWhenItNamesItsLiveObject)
{
    NodeModel m;
    Node* live = m.Add(1);
    Node* other = m.Add(2);
    Node* gone = m.Add(3);
    {
        // The deletion is done in an update after the one that added the node, so the object is
        // still there for undo while the reference to it is written.
        CQNUpdateBracket<CQNKernel> update(*m.kernel);
        gone->MarkDeleted();
    }
    struct Case {
        const char* name;
        std::function<void(CQNObjectPtrT<Node>&)> make;
        std::int32_t written;
    };
    // The last two rows hold an id but were never tied to an object. Even where that id belongs to
    // a live node, -1 is written: an id alone does not prove what the reference meant.
    const Case cases[] = {
        {"none", [](auto& r) { r.Reset(); }, -1},
        {"live object", [&](auto& r) { r = live; }, live->GetID()},
        {"deleted object kept for undo", [&](auto& r) { r = gone; }, -1},
        {"id of no object", [](auto& r) { r.SetStoredID(9999); }, -1},
        {"id filed under another object", [&](auto& r) { r.SetStoredID(other->GetID()); }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh reference for each row, so that no state is carried over from the row before.
        CQNObjectPtrT<Node> ref;
        c.make(ref);
        auto file = CreateQNMemoryFile(0, 16);
        CQNArch archive(*file, false);
        m.objects().WriteObjectRef(archive, ref);
        std::int32_t written = 0;
        std::memcpy(&written, file->GetBuffer(), 4);
        EXPECT_EQ(written, c.written);
    }
}

TEST(ObjectStore, StoredIdsResolveOnlyThroughTheRemapTable)
{
    NodeModel target;
    // With this many nodes, small stored ids such as 3 are also ids in use in the target. A lookup
    // that fell back on current ids would find an unrelated node instead of nothing.
    for (int i = 0; i < 50; ++i)
        target.Add(i, u"old");
    // Node 40 points at 3 (not in the data, but a current id of the target), at itself, and
    // at 41, a mark: an object of another type.
    Bytes bytes;
    bytes.Header().U32(10).U32(2);
    // A mark's record is just its class id and its object id, with no fields after them.
    bytes.U32(kMarkID).I32(41);
    bytes.NodeRecord(40, 5, u"new", 3, {3, 40, 41, -1});
    // The undo limit closes item 30; without it the load would fail as cut short.
    bytes.I32(0);
    ASSERT_TRUE(target.Load(bytes.data));
    Node* loaded = target.FindByName(u"new");
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->Fields().next.IsNone());
    ASSERT_EQ(loaded->Fields().links.size(), 4u);
    EXPECT_TRUE(loaded->Fields().links[0].IsNone());
    EXPECT_EQ(loaded->Fields().links[1].Get(), loaded);
    // Id 41 is in the remap table, but it leads to a mark, and a reference typed for Node does not
    // take one.
    EXPECT_TRUE(loaded->Fields().links[2].IsNone());
    EXPECT_TRUE(loaded->Fields().links[3].IsNone());
}

// Stored ids as files and pastes give them: ascending with gaps, far from zero, out of order,
// or spread far wider than their count. Every reference finds the node stored under its id;
// an id in a gap, before the first or past the last, and a mark (another type) find none.
TEST(ObjectStore, StoredIdsInAnyLayoutResolveToTheirOwnObjectsOnly)
{
    // In the last row the ids run from 0 to the largest 32-bit value, a span of 2147483648 that no
    // longer fits a signed 32-bit integer. A lookup that sizes something by the span, or steps one
    // past the last id, has to cope with that.
    const struct Case {
        const char* name;
        std::vector<std::int32_t> stored; // in file order
        std::int32_t mark;                // the one stored id that is a mark
        std::vector<std::int32_t> missing;
    } cases[] = {
        {"ascending with gaps", {2, 3, 7, 9, 20}, 9, {0, 5, 21, 100000}},
        {"far from zero", {70000, 70001, 70002, 70003}, 70002, {0, 69999, 70004}},
        {"out of order", {8, 3, 12, 4, 5}, 4, {6, 13, 2}},
        {"a gap far wider than the count", {1, 2, 3, 5000000, 5000001}, 3, {4, 4999999, 5000002}},
        {"the largest id", {0, 5, 2147483647}, 5, {1, 2147483646}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NodeModel target;
        for (int i = 0; i < 10; ++i)
            target.Add(i, u"old"); // new ids then differ from the stored ones
        // Every node links to all stored ids and then to all missing ones, so each lookup is tried
        // from each node.
        std::vector<std::int32_t> refs = c.stored;
        refs.insert(refs.end(), c.missing.begin(), c.missing.end());
        // The name is the stored id in digits. It is the only way to find a node by its old id
        // after loading, as the object itself has a new one.
        const auto nameOf = [](std::int32_t id) {
            const std::string digits = std::to_string(id);
            return std::u16string(digits.begin(), digits.end());
        };
        Bytes bytes;
        bytes.Header().U32(10).U32(static_cast<std::uint32_t>(c.stored.size()));
        for (std::int32_t id : c.stored) {
            if (id == c.mark)
                bytes.U32(kMarkID).I32(id);
            else
                bytes.NodeRecord(id, 0, nameOf(id), -1, refs);
        }
        bytes.I32(0);
        ASSERT_TRUE(target.Load(bytes.data));
        for (std::int32_t from : c.stored) {
            if (from == c.mark)
                continue;
            Node* node = target.FindByName(nameOf(from));
            ASSERT_NE(node, nullptr) << "stored " << from;
            const auto& links = node->Fields().links;
            ASSERT_EQ(links.size(), refs.size());
            for (std::size_t i = 0; i < refs.size(); ++i) {
                // The stored ids come first in refs, so the index tells the two groups apart. For
                // {2, 3, 7, 9, 20} with mark 9, links 0, 1, 2 and 4 find nodes, link 3 is the
                // mark, and links 5 to 8 are the missing ids.
                const bool isNode = i < c.stored.size() && refs[i] != c.mark;
                EXPECT_EQ(links[i].Get(), isNode ? target.FindByName(nameOf(refs[i])) : nullptr)
                    << "from " << from << " to " << refs[i];
            }
        }
        EXPECT_TRUE(target.objects().GetIDRemap().empty());
    }
}

TEST(ObjectStore, PasteIntoTheSameKernelMakesNewObjects)
{
    NodeModel m;
    Node *a, *b, *c;
    {
        CQNUpdateBracket<CQNKernel> update(*m.kernel);
        a = m.Add(1, u"a");
        b = m.Add(2, u"b");
        c = m.Add(3, u"c");
        a->Edit().next = b;
        b->Edit().next = c; // c is not copied
        a->Edit().links = {c, b};
    }
    // Drops the steps of the setup, so that the undo count below belongs to the paste alone.
    m.undo.ClearAll();
    auto file = CreateQNMemoryFile(0, 256);
    {
        // Only a and b are asked for. The references to c are left pointing outside the copied
        // set, which is what the checks on b2 and on the first link of a2 rely on.
        CQNArch out(*file, false);
        ASSERT_TRUE(m.objects().CopyObjects(out, {a->GetID(), b->GetID()}));
    }
    // While pasting, model code still finds current objects by their current ids, although
    // the stored ids being remapped are the same numbers.
    std::vector<CQNObjectT<nb_ClassID>*> seen;
    // Called once for each node read, hence two entries below. Both must be the original a: the
    // remap table is for stored ids only and must not affect FindObject during a load.
    m.manager().duringNodeLoad = [&] { seen.push_back(m.objects().FindObject(a->GetID())); };

    CQNArch in(static_cast<const void*>(file->GetBuffer()), static_cast<size_t>(file->Tell()), true);
    std::map<std::int32_t, std::int32_t> remap;
    const std::map<std::uint32_t, std::uint32_t> params{{0, 7}, {1, 2}};
    ASSERT_TRUE(m.objects().PasteObjects(in, remap, params));

    EXPECT_EQ(seen, (std::vector<CQNObjectT<nb_ClassID>*>{a, a}));
    // The originals come first in this list, so the two copies are found at positions 3 and 4.
    const std::vector<Node*> nodes = m.Nodes();
    ASSERT_EQ(nodes.size(), 5u);
    Node* a2 = nodes[3];
    Node* b2 = nodes[4];
    EXPECT_EQ(a2->Fields().name, u"a");
    EXPECT_EQ(b2->Fields().name, u"b");
    EXPECT_EQ(a2->Fields().next.Get(), b2);
    EXPECT_TRUE(b2->Fields().next.IsNone()); // c was outside the pasted set
    ASSERT_EQ(a2->Fields().links.size(), 2u);
    EXPECT_TRUE(a2->Fields().links[0].IsNone());
    EXPECT_EQ(a2->Fields().links[1].Get(), b2);
    // The originals are untouched.
    EXPECT_EQ(a->Fields().next.Get(), b);
    EXPECT_EQ(b->Fields().next.Get(), c);

    // The caller receives the map from stored to new ids, while the store's own table is emptied
    // for the next load.
    EXPECT_EQ(remap, (std::map<std::int32_t, std::int32_t>{{a->GetID(), a2->GetID()}, {b->GetID(), b2->GetID()}}));
    EXPECT_TRUE(m.objects().GetIDRemap().empty());
    EXPECT_EQ(m.manager().pastedIds, (std::vector<std::int32_t>{a2->GetID(), b2->GetID()}));
    // The parameters are handed on to the manager unchanged; the store gives them no meaning of
    // its own here.
    EXPECT_EQ(m.manager().pasteParams, params);
    EXPECT_EQ(m.manager().log, (std::vector<std::string>{"begin", "pasted", "end"}));

    // One undo step takes the whole paste back.
    EXPECT_EQ(m.undo.GetUndoCount(), 1);
    // Undo has to remove both copies in one go and leave the three originals.
    ASSERT_TRUE(m.undo.Undo());
    EXPECT_EQ(m.Nodes().size(), 3u);
}

TEST(ObjectStore, CopyTakesRelatedObjectsOnce)
{
    NodeModel m;
    Node* a = m.Add(1, u"a");
    Node* b = m.Add(2, u"b");
    {
        CQNUpdateBracket<CQNKernel> update(*m.kernel);
        a->Edit().next = b;
    }
    // The manager adds each object's successor, and a again.
    m.manager().collect = [&](std::vector<std::int32_t>& ids) { ids.insert(ids.end(), {b->GetID(), a->GetID()}); };
    auto file = CreateQNMemoryFile(0, 256);
    {
        CQNArch out(*file, false);
        ASSERT_TRUE(m.objects().CopyObjects(out, {a->GetID()}));
    }
    // The count follows the four bytes of the format version, so its low byte is at offset 4.
    EXPECT_EQ(file->GetBuffer()[4], 2); // a and b, each once
    CQNArch in(static_cast<const void*>(file->GetBuffer()), static_cast<size_t>(file->Tell()), true);
    std::map<std::int32_t, std::int32_t> remap;
    ASSERT_TRUE(m.objects().PasteObjects(in, remap, {}));
    const std::vector<Node*> nodes = m.Nodes();
    ASSERT_EQ(nodes.size(), 4u);
    // The copy of a points to the copy of b, not to the original, because b came along in the
    // data.
    EXPECT_EQ(nodes[2]->Fields().next.Get(), nodes[3]);
}

TEST(ObjectStore, RefusedPasteChangesNothing)
{
    struct Case {
        const char* name;
        Bytes data;
        EQNArchFailure failure;
    };
    // Paste data is the bare table, with neither container header nor undo limit. In the second
    // and third rows a good node comes before the damage, so an object has already been read when
    // the paste fails and must be taken back.
    std::vector<Case> cases;
    cases.push_back({"newer format", Bytes().U32(11).U32(1).NodeRecord(0, 1, u"x", -1, {}), EQNArchFailure::NewerVersion});
    cases.push_back({"unknown class", Bytes().U32(10).U32(2).NodeRecord(0, 1, u"x", -1, {}).U32(0x7777).I32(1),
                     EQNArchFailure::UnknownClass});
    cases.push_back({"cut short", Bytes().U32(10).U32(2).NodeRecord(0, 1, u"x", -1, {}), EQNArchFailure::ShortRead});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NodeModel m;
        m.Add(1, u"kept");
        m.undo.ClearAll();
        CQNArch in(static_cast<const void*>(c.data.data.data()), c.data.data.size(), true);
        // The entry stands for what the caller already had in its map. A refused paste may neither
        // add to it nor clear it.
        std::map<std::int32_t, std::int32_t> remap{{-5, -5}};
        EXPECT_FALSE(m.objects().PasteObjects(in, remap, {}));
        EXPECT_EQ(in.GetFailure(), c.failure);
        EXPECT_EQ(remap.size(), 1u);
        EXPECT_TRUE(m.manager().pastedIds.empty());
        ExpectCleanRefusal(m, 1);
    }
}

TEST(ObjectStore, DamagedTableIsRefusedWhole)
{
    // Starts a file up to the object count; the records and the closing undo limit are added by
    // each case, so each can leave out or falsify one part.
    auto table = [](std::uint32_t version, std::uint32_t count) { return Bytes().Header().U32(version).U32(count); };
    struct Case {
        const char* name;
        Bytes data;
        EQNArchFailure failure;
    };
    std::vector<Case> cases;
    cases.push_back({"unknown class id", table(10, 2).NodeRecord(0, 1, u"x", -1, {}).U32(0x4242).I32(1).I32(0),
                     EQNArchFailure::UnknownClass});
    // The expected failure is the count, not a short read: a count that the remaining bytes cannot
    // hold is refused as such.
    cases.push_back({"object count beyond the data", table(10, 0x7fffffff).NodeRecord(0, 1, u"x", -1, {}),
                     EQNArchFailure::CountTooLarge});
    // As a signed number this count is -1, which would pass a check that only looks for values too
    // large.
    cases.push_back({"object count that is negative as signed", table(10, 0xffffffff), EQNArchFailure::CountTooLarge});
    cases.push_back({"one id for two objects", table(10, 2).NodeRecord(4, 1, u"x", -1, {}).NodeRecord(4, 2, u"y", 4, {}).I32(0),
                     EQNArchFailure::BadValue});
    // The repeated 5 comes after a smaller id, so comparing each id with the one just before it
    // would miss it.
    cases.push_back({"one id for two objects out of order",
                     table(10, 3).NodeRecord(5, 1, u"x", -1, {}).NodeRecord(2, 2, u"y", -1, {}).NodeRecord(5, 3, u"z", -1, {}).I32(0),
                     EQNArchFailure::BadValue});
    // The jump to 9000000 makes a table indexed directly by id wasteful; duplicates must be found
    // in whatever form the ids are kept then.
    cases.push_back({"one id for two objects after a gap far wider than the count",
                     table(10, 3).NodeRecord(1, 1, u"x", -1, {}).NodeRecord(9000000, 2, u"y", -1, {}).NodeRecord(1, 3, u"z", -1, {}).I32(0),
                     EQNArchFailure::BadValue});
    // -1 is how an empty reference is written, so an object filed under it could not be told from
    // none.
    cases.push_back({"negative object id", table(10, 1).NodeRecord(-1, 1, u"x", -1, {}).I32(0), EQNArchFailure::BadValue});
    cases.push_back({"newer table format", table(11, 1).NodeRecord(0, 1, u"x", -1, {}).I32(0), EQNArchFailure::NewerVersion});
    Bytes hugeLinks = table(10, 1);
    // The record is written field by field to carry a false link count. 0x40000000 links of four
    // bytes make 2 to the power of 32, which wraps to 0 in 32-bit arithmetic, so a check that
    // multiplies in 32 bits would let it through.
    hugeLinks.U32(kNodeID).I32(0).I32(1).Text(u"x").I32(-1).U32(0x40000000).I32(0);
    cases.push_back({"reference count beyond the data", hugeLinks, EQNArchFailure::CountTooLarge});
    // Here the whole object table is sound and the failure comes only after it, so a finished
    // table has to be rolled back too.
    cases.push_back({"undo limit missing", table(10, 1).NodeRecord(0, 1, u"x", -1, {}), EQNArchFailure::ShortRead});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NodeModel target;
        target.Add(1, u"kept");
        target.undo.ClearAll();
        EQNArchFailure failure = EQNArchFailure::None;
        EXPECT_FALSE(target.Load(c.data.data, &failure));
        // The reason is checked as well as the refusal, so that a case cannot pass by failing for
        // something other than the damage it names.
        EXPECT_EQ(failure, c.failure);
        ExpectCleanRefusal(target, 1);
    }
}

TEST(ObjectStore, EveryTruncationIsRefused)
{
    Graph source;
    {
        CQNUpdateBracket<CQNKernel> update(*source.model.kernel);
        // The target below has no value 300 and a different one for 258, so the two properties
        // show both kinds of rollback: a value removed again and a value restored.
        source.model.properties().SetString(300, u"Name");
        source.model.properties().SetDouble(258, 8.0);
    }
    const std::vector<std::uint8_t> bytes = source.model.Save();
    ASSERT_GT(bytes.size(), 100u);
    // Runs from no bytes at all to one byte short of the file. The full length is loaded after the
    // loop, which shows that the cut and not the data caused the refusals.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        SCOPED_TRACE(size);
        NodeModel target;
        // Must differ from the 8.0 in the file, or a value that was overwritten and not put back
        // would go unnoticed.
        target.properties().SetDouble(258, 7.5);
        target.undo.ClearAll();
        EXPECT_FALSE(target.Load(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + size)));
        ExpectCleanRefusal(target, 0);
        // Values read before the cut are put back.
        ASSERT_NE(target.properties().GetValue(258), nullptr);
        EXPECT_EQ(target.properties().GetValue(258)->GetDouble(), 7.5);
        EXPECT_EQ(target.properties().GetValue(300), nullptr);
    }
    NodeModel whole;
    EXPECT_TRUE(whole.Load(bytes));
    EXPECT_EQ(whole.properties().GetValue(300)->GetString(), u"Name");
}

// Reads a node's stored id after the table, as the workspace's later items do.
class AfterTableItem : public IQNSerializationItem {
public:
    explicit AfterTableItem(NodeModel& model) : m_model(model) {}
    std::uint32_t GetItemID() const override { return 60; }
    void Serialize(CQNArch& a) override
    {
        // The reference and the bare id are written one after the other and read in the same
        // order. The reference gets re-linked by the store, while the id stays the number from the
        // file.
        if (a.IsStoring()) {
            m_model.objects().WriteObjectRef(a, ref);
            a.WriteInt(ref.GetID());
            return;
        }
        m_model.objects().ReadObjectRef(a, ref);
        a.ReadInt(storedId);
    }
    void AfterSerialize(CQNArch& a) override
    {
        // Looking up a stored id needs the remap table, so this works only as long as item 30 has
        // not emptied it.
        if (a.IsLoading())
            foundAfter = m_model.objects().FindStoredObject(storedId);
        ++afterCalls;
    }

    CQNObjectPtrT<Node> ref;
    // Keeps the id as stored, so after a load it may be the current id of some unrelated object.
    std::int32_t storedId = -1;
    CQNObjectT<nb_ClassID>* foundAfter = nullptr;
    int afterCalls = 0;

private:
    NodeModel& m_model;
};

TEST(ObjectStore, ItemsAfterTheTableFindStoredIds)
{
    Graph source;
    AfterTableItem sourceItem(source.model);
    source.model.container.AddItem(sourceItem);
    sourceItem.ref = source.b;
    const std::vector<std::uint8_t> bytes = source.model.Save();

    NodeModel target;
    // Moves the target's ids on, so that the stored id of b and its new id differ and the lookup
    // has to go through the remap table.
    for (int i = 0; i < 10; ++i)
        target.Add(i, u"old");
    AfterTableItem targetItem(target);
    target.container.AddItem(targetItem);
    ASSERT_TRUE(target.Load(bytes));
    Node* b = target.FindByName(u"b");
    EXPECT_EQ(targetItem.ref.Get(), b);
    EXPECT_EQ(targetItem.foundAfter, b);
    // Item 30 empties the table last.
    EXPECT_TRUE(target.objects().GetIDRemap().empty());

    // A failed load runs no AfterSerialize and leaves no table behind.
    NodeModel again;
    AfterTableItem againItem(again);
    again.container.AddItem(againItem);
    // Two bytes short cuts into the id this item writes last. The object table has been read by
    // then, so its remap entries exist and have to be cleared by the failure.
    EXPECT_FALSE(again.Load(std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 2)));
    EXPECT_EQ(againItem.afterCalls, 0);
    EXPECT_TRUE(again.objects().GetIDRemap().empty());
}

// Files of older versions may name classes by ids that changed since.
TEST(ObjectStore, DecoderTranslatesStoredClassIdsByVersion)
{
    class Decoder : public CQNClassIDDecoderT<nb_ClassID> {
    public:
        nb_ClassID Decode(nb_ClassID stored, std::int32_t version) const override
        {
            // Only the pair of id and version is translated. From version 10 on the id passes
            // through unchanged, and the store then looks it up as it stands.
            return stored == nb_ClassID(0x9005) && version < 10 ? kNodeID : stored;
        }
    };
    // The store is given a pointer, so the decoder is declared before the models and outlives
    // them.
    Decoder decoder;
    NodeModel m;
    m.objects().SetClassIDDecoder(&decoder);
    Bytes old;
    // Version 9 stands in both the container header and the table, since each has its own version
    // field.
    old.U32(0x37898563).U32(9).U32(1).U32(30).U32(9).U32(1);
    old.U32(0x9005).I32(0).I32(8).Text(u"old").I32(-1).U32(0).I32(0);
    ASSERT_TRUE(m.Load(old.data));
    ASSERT_NE(m.FindByName(u"old"), nullptr);
    EXPECT_EQ(m.objects().GetStoredFormatVersion(), 9);

    Bytes current = old;
    // Offset 4 is the second field of the container header; offset 16 is the first field after its
    // four.
    current.data[4] = 10;  // container version
    current.data[16] = 10; // table version: 0x9005 is no class of version 10
    NodeModel m2;
    m2.objects().SetClassIDDecoder(&decoder);
    EQNArchFailure failure = EQNArchFailure::None;
    EXPECT_FALSE(m2.Load(current.data, &failure));
    EXPECT_EQ(failure, EQNArchFailure::UnknownClass);
}

// A copy is re-linked by its own type's rule too: a Node reference to a mark stays none,
// an untyped one takes it.
TEST(ObjectStore, QueuedReferencesFollowTheirCopies)
{
    NodeModel m;
    Node* a = m.Add(1);
    auto& objects = m.objects();
    CQNObjectT<nb_ClassID>* mark = nullptr;
    {
        CQNUpdateBracket<CQNKernel> update(*m.kernel);
        mark = objects.CreateObject(kMarkID);
    }
    ASSERT_NE(mark, nullptr);
    // The load is driven by hand: begin, record ids, queue references, resolve, end. References
    // resolve against the entries recorded before ResolveObjectPtrs is called.
    objects.BeginLoad();
    ASSERT_TRUE(objects.RecordRemappedID(5, a->GetID()));
    EXPECT_FALSE(objects.RecordRemappedID(5, a->GetID() + 1)); // the first entry stays
    ASSERT_TRUE(objects.RecordRemappedID(6, mark->GetID()));
    std::vector<CQNObjectPtrT<Node>> refs;
    std::vector<CQNObjectPtr> untyped;
    for (int i = 0; i < 100; ++i) { // growth copies the queued references and drops the old ones
        refs.emplace_back();
        // Every tenth typed reference, at 9, 19 and so on, gets the stored id of the mark; the
        // others get that of the node.
        refs.back().SetStoredID(i % 10 == 9 ? 6 : 5);
        objects.QueueObjectRef(refs.back());
        untyped.emplace_back();
        untyped.back().SetStoredID(6);
        objects.QueueObjectRef(untyped.back());
    }
    CQNObjectPtrT<Node> assigned;
    // A copy of a queued reference joins the queue itself. This one takes over stored id 6, the
    // mark, so it has to end up as none.
    assigned = refs[9];
    {
        CQNObjectPtrT<Node> dropped;
        dropped.SetStoredID(5);
        objects.QueueObjectRef(dropped);
        // 100 typed and 100 untyped references, the assigned copy and this one make 202. If growth
        // left old entries behind or lost new ones, the sum would be off.
        EXPECT_EQ(objects.GetQueuedRefCount(), 202u);
    }
    // A reference that goes out of scope leaves the queue, or resolving would write to an object
    // that no longer exists.
    EXPECT_EQ(objects.GetQueuedRefCount(), 201u);
    objects.ResolveObjectPtrs();
    objects.EndLoad();
    for (std::size_t i = 0; i < refs.size(); ++i) {
        EXPECT_EQ(refs[i].Get(), i % 10 == 9 ? nullptr : a) << i;
        // A reference refused for its type loses its stored id too, so it does not keep a 6 that
        // could be taken for a current id.
        EXPECT_EQ(refs[i].GetID(), i % 10 == 9 ? -1 : a->GetID()) << i;
        EXPECT_EQ(untyped[i].GetObject(), mark) << i;
    }
    EXPECT_TRUE(assigned.IsNone());
    EXPECT_EQ(objects.GetQueuedRefCount(), 0u);
    // No item 30 runs here to empty the remap table, so the test does it.
    objects.GetIDRemap().clear();
}

// Loads nest (a view's drawings are read inside the document's load): each table re-links
// the references queued with it, copies included, through its own remap, and a table that
// finished leaves room for the next load's queue.
TEST(ObjectStore, NestedLoadsRelinkTheirOwnQueues)
{
    NodeModel outer;
    NodeModel inner;
    Node* outerNode = outer.Add(1);
    Node* innerNode = inner.Add(2);
    outer.objects().BeginLoad();
    inner.objects().BeginLoad();
    // Both tables record the same stored id 7 for different nodes. A reference that lands in the
    // wrong queue would therefore resolve to the other model's node instead of just failing.
    ASSERT_TRUE(outer.objects().RecordRemappedID(7, outerNode->GetID()));
    ASSERT_TRUE(inner.objects().RecordRemappedID(7, innerNode->GetID()));
    std::vector<CQNObjectPtrT<Node>> fromOuter(40), fromInner(40);
    for (std::size_t i = 0; i < fromOuter.size(); ++i) {
        fromOuter[i].SetStoredID(7);
        outer.objects().QueueObjectRef(fromOuter[i]);
        fromInner[i].SetStoredID(7);
        inner.objects().QueueObjectRef(fromInner[i]);
    }
    // One copy is made by construction and one by assignment, as each has to join the queue of its
    // source by its own path.
    const CQNObjectPtrT<Node> outerCopy = fromOuter[3];
    CQNObjectPtrT<Node> innerCopy;
    innerCopy = fromInner[5];
    fromOuter.erase(fromOuter.begin()); // moves queued references down: each keeps its queue
    // The inner load ends first, while the outer one still has references waiting. Finishing it
    // must not resolve or drop those.
    inner.objects().ResolveObjectPtrs();
    inner.objects().EndLoad();
    outer.objects().ResolveObjectPtrs();
    outer.objects().EndLoad();
    for (const auto& ref : fromOuter)
        EXPECT_EQ(ref.Get(), outerNode);
    for (const auto& ref : fromInner)
        EXPECT_EQ(ref.Get(), innerNode);
    EXPECT_EQ(outerCopy.Get(), outerNode);
    EXPECT_EQ(innerCopy.Get(), innerNode);
    EXPECT_EQ(outer.objects().GetQueuedRefCount(), 0u);
    EXPECT_EQ(inner.objects().GetQueuedRefCount(), 0u);
    outer.objects().GetIDRemap().clear();
    inner.objects().GetIDRemap().clear();

    // Loads one after another, their tables kept, never run out of queues.
    std::vector<std::unique_ptr<NodeModel>> kept;
    for (int round = 0; round < 40; ++round) {
        NodeModel& m = *kept.emplace_back(std::make_unique<NodeModel>());
        Node* node = m.Add(round);
        m.objects().BeginLoad();
        ASSERT_TRUE(m.objects().RecordRemappedID(3, node->GetID()));
        CQNObjectPtrT<Node> ref;
        ref.SetStoredID(3);
        m.objects().QueueObjectRef(ref);
        // Checked before the resolve, as a resolved reference is no longer waiting in a queue.
        EXPECT_TRUE(ref.IsQueued()) << round;
        m.objects().ResolveObjectPtrs();
        m.objects().EndLoad();
        EXPECT_EQ(ref.Get(), node) << round;
        m.objects().GetIDRemap().clear();
    }
}

QN_DECLARE_CLASS_RECORD(Abc);
QN_DEFINE_CLASS_RECORD(Abc, &QN_CLASS_RECORD(CQNObject_RTTIObject));

// The state of one Abc, kept in a record of its own rather than in the object, so that undo can
// hold earlier versions of it.
struct AbcFields {
    std::int32_t width = 0;
    bool operator==(const AbcFields&) const = default;
};

class Abc : public CQNObject_RTTIObject, public CQNStateUndoObject {
public:
    QN_RTTI_CLASS(Abc)
    explicit Abc(CQNContext_RTTIObject& c) : CQNObject_RTTIObject(c), CQNStateUndoObject(c.GetUndoManager()) {}
    bool IsAlive() const override { return !IsDeleted(); }
    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override
    {
        return std::make_unique<CQNStateRecordT<AbcFields>>();
    }
    // Saving goes through the read-only access to the state, loading through the writable one.
    // Both handle the single integer, so the record reads back as it was written.
    void Serialize(CQNArch& a) override
    {
        if (a.IsStoring())
            a.WriteInt(ReadStateT<CQNStateRecordT<AbcFields>>()->width);
        else
            a.ReadInt(GetStateT<CQNStateRecordT<AbcFields>>()->width);
    }
};

QN_DECLARE_CLASS_RECORD(AbcSheet);
QN_DEFINE_CLASS_RECORD(AbcSheet, &QN_CLASS_RECORD(CQNObject_RTTIObject));

class AbcSheet : public CQNObject_RTTIObject, public CQNManager_RTTIObject {
public:
    QN_RTTI_CLASS(AbcSheet)
    using CQNObject_RTTIObject::CQNObject_RTTIObject;
    // Makes Abc known to the table for as long as this manager is registered. A table without the
    // sheet has no factory for the class and refuses data that names it.
    void RegisterClasses(FactoryMap& classes) override { classes[Abc::StaticClassID()] = &MakeObject<Abc>; }
};

// A small kernel whose classes are known by class records instead of numbers. The table reaches
// undo only through the context, so the three members have to be connected before anything is
// created.
struct RecordKernel {
    class Context : public CQNContext_RTTIObject {
    public:
        // The update calls go straight to the undo manager, which must therefore be set before the
        // first bracket is opened on this context.
        void BeginUpdate() override { GetUndoManager()->BeginUpdate(); }
        void EndUpdate() override { GetUndoManager()->EndUpdate(); }
        void CancelUpdate() override { GetUndoManager()->CancelUpdate(); }
    };
    CQNStateUndoManager undo;
    Context context;
    std::unique_ptr<CQNObjectManager_RTTIObject> table = std::make_unique<CQNObjectManager_RTTIObject>();

    explicit RecordKernel(bool withSheet)
    {
        // Undo first, then the context, then the sheet: the bracket below already calls through
        // both.
        context.SetUndoManager(&undo);
        table->SetContext(&context);
        if (withSheet) {
            CQNUpdateBracket<Context> update(context);
            table->RegisterManagerClass(AbcSheet::StaticClassID(), &MakeObject<AbcSheet>);
        }
    }
    // The table is destroyed while the context and the undo manager it points to still exist.
    ~RecordKernel() { table.reset(); }
    std::vector<Abc*> Abcs() const
    {
        std::vector<Abc*> result;
        // The cast picks out the Abc objects and passes over others in the table, such as a
        // manager that is an object itself.
        for (const auto& [id, object] : table->GetObjects())
            if (auto* abc = dynamic_cast<Abc*>(object))
                result.push_back(abc);
        return result;
    }
};

TEST(ObjectStore, ClassRecordKernelNamesClassesByName)
{
    auto bytesOf = [](CQNMemoryFile& file) {
        return std::vector<std::uint8_t>(file.GetBuffer(), file.GetBuffer() + file.Tell());
    };
    RecordKernel source(true);
    {
        auto file = CreateQNMemoryFile(0, 16);
        CQNArch out(*file, false);
        source.table->WriteClassID(out, Abc::StaticClassID());
        // A class id is written as its name: a four-byte length, here 3, then one byte per
        // character without a terminator.
        EXPECT_EQ(bytesOf(*file), (std::vector<std::uint8_t>{3, 0, 0, 0, 'A', 'b', 'c'}));
    }
    {
        CQNUpdateBracket<RecordKernel::Context> update(source.context);
        auto* abc = static_cast<Abc*>(source.table->CreateObject(Abc::StaticClassID()));
        abc->GetStateT<CQNStateRecordT<AbcFields>>()->width = 33;
    }
    auto file = CreateQNMemoryFile(0, 64);
    {
        CQNArch out(*file, false);
        // The same call stores or loads, depending on the archive it is given.
        ASSERT_TRUE(source.table->SerializeObjects(out));
    }
    const std::vector<std::uint8_t> bytes = bytesOf(*file);

    RecordKernel target(true);
    {
        CQNArch in(static_cast<const void*>(bytes.data()), bytes.size(), true);
        ASSERT_TRUE(target.table->SerializeObjects(in));
    }
    ASSERT_EQ(target.Abcs().size(), 1u);
    // 33 differs from the default width of 0, so it can only have come from the data.
    EXPECT_EQ(target.Abcs()[0]->ReadStateT<CQNStateRecordT<AbcFields>>()->width, 33);

    // Without the sheet nothing can make its classes.
    RecordKernel refusing(false);
    {
        CQNArch in(static_cast<const void*>(bytes.data()), bytes.size(), true);
        EXPECT_FALSE(refusing.table->SerializeObjects(in));
        // The missing factory is reported as an unknown class, the same failure as for an unknown
        // numeric id.
        EXPECT_EQ(in.GetFailure(), EQNArchFailure::UnknownClass);
    }
    EXPECT_EQ(refusing.table->GetObjectCount(), 0u);
}

} // namespace
