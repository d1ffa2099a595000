// Storing and loading a grid kernel's object table.
#include "GridFixture.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

using qn::test::DescribeTree;
using qn::test::GridFixture;
using qn::test::LoadGrid;
using qn::test::StoreGrid;

namespace {

// A 1,000-node tree with 5 columns, built in updates of 100 nodes each; random parents,
// texts, heights, flags and collapsed nodes.
void BuildTree(GridFixture& f, int nodes = 1000)
{
    f.AddColumns(5, 1);
    std::mt19937 random(7);
    std::vector<CQNGridControlNode*> all{&f.Root()};
    for (int start = 0; start < nodes; start += 100) {
        const int steps = f.Undo().GetUndoCount();
        f.Grid().BeginUpdate();
        for (int i = start; i < start + 100 && i < nodes; ++i) {
            CQNGridControlNode* parent = all[random() % all.size()];
            CQNGridControlNode* node = parent->InsertChild(static_cast<int>(random() % 3) - 1);
            CQNGridControlRow* row = node->GetRow();
            for (int c = 0; c < 5; ++c) {
                auto* cell = static_cast<CQNGridControlCell*>(row->GetChild(c));
                cell->SetText(u"n" + GridFixture::Utf16Number(i) + u"c" + GridFixture::Utf16Number(c));
                if ((i + c) % 7 == 0)
                    cell->SetFlags(kGridCellReadOnly, false);
            }
            if (i % 11 == 0)
                row->SetHeight(20.0 + i % 13);
            if (i % 17 == 0)
                node->SetExpandedFlag(false);
            all.push_back(node);
        }
        f.Grid().EndUpdate();
        EXPECT_EQ(f.Undo().GetUndoCount(), steps + 1) << "one undo step per bracket";
    }
}

int OrphanCount(GridFixture& f)
{
    // Reachable: what the two managers lead to.
    std::vector<CQNGridControlObject*> stack{&f.Grid(), f.kernel.GetStyleManager()};
    std::set<CQNGridControlObject*> reached;
    std::vector<CQNGridControlObject*> refs;
    while (!stack.empty()) {
        CQNGridControlObject* o = stack.back();
        stack.pop_back();
        if (!o || !o->IsAlive() || !reached.insert(o).second)
            continue;
        refs.clear();
        o->CollectRefs(refs);
        stack.insert(stack.end(), refs.begin(), refs.end());
    }
    int orphans = 0;
    for (const auto& [id, object] : f.kernel.GetObjectManager().GetObjects())
        if (object->IsAlive() && !reached.count(dynamic_cast<CQNGridControlObject*>(object)))
            ++orphans;
    return orphans;
}

std::int32_t ReadInt32(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    std::int32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

TEST(GridStore, TableStartsWithVersionTwoAndCountsAliveObjects)
{
    GridFixture f;
    f.AddColumns(2);
    f.Grid().BeginUpdate();
    f.Root().InsertChild(-1);
    f.Root().InsertChild(-1);
    f.Grid().EndUpdate();
    f.Grid().BeginUpdate();
    f.Root().RemoveChild(0); // a deleted node, row and cells are not stored
    f.Grid().EndUpdate();
    const std::vector<std::uint8_t> bytes = StoreGrid(f.kernel);
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(ReadInt32(bytes, 0), 2);
    EXPECT_EQ(ReadInt32(bytes, 4), f.CountAlive());
    // The first object: its class name as a counted string, then its id.
    const std::int32_t nameLength = ReadInt32(bytes, 8);
    const std::string firstName(bytes.begin() + 12, bytes.begin() + 12 + nameLength);
    EXPECT_EQ(firstName, "CQNGridControlStyleManager");
}

TEST(GridStore, RoundTripGivesTheSameTreeUnderNewIdsAndNoOrphans)
{
    GridFixture source;
    BuildTree(source);
    source.Grid().MoveColumn(2, -1);
    source.Grid().MoveColumn(4, 1);
    source.Grid().GetColumn(3)->SetResizable(true);
    const std::string tree = DescribeTree(source.Grid());
    const std::vector<int> order = source.Grid().GetDisplayOrder();
    std::vector<std::uint8_t> bytes = StoreGrid(source.kernel);

    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        GridFixture target;
        ASSERT_TRUE(LoadGrid(target.kernel, bytes));
        EXPECT_EQ(DescribeTree(target.Grid()), tree);
        EXPECT_EQ(target.Grid().GetDisplayOrder(), order);
        EXPECT_EQ(target.Grid().GetColumnCount(), 5);
        EXPECT_EQ(target.Grid().GetFixedColumnCount(), 1);
        EXPECT_TRUE(target.Grid().IsHeaderShown());
        EXPECT_TRUE(target.Grid().GetColumn(3)->IsResizable());
        EXPECT_DOUBLE_EQ(target.Grid().GetColumn(2)->GetStoredWidth(), 52.0);
        EXPECT_EQ(target.Grid().GetSortColumn(), -1);
        EXPECT_EQ(target.Grid().GetFullRowCount(), 1001);
        EXPECT_EQ(static_cast<CQNGridControlCell*>(target.Grid().GetHeaderRow()->GetChild(4))->GetText(), u"C4");
        EXPECT_EQ(target.kernel.GetDefaultStyle()->OwnAttribs().size(), 19u);
        EXPECT_EQ(OrphanCount(target), 0);
        EXPECT_EQ(target.Grid().GetRow(5)->GetDataObject(), nullptr);
        bytes = StoreGrid(target.kernel);
    }
}

TEST(GridStore, LoadingIntoAGridThatHasRowsReplacesThemWithoutOrphans)
{
    GridFixture source;
    BuildTree(source, 50);
    const std::vector<std::uint8_t> bytes = StoreGrid(source.kernel);
    GridFixture target;
    BuildTree(target, 30);
    ASSERT_TRUE(LoadGrid(target.kernel, bytes));
    EXPECT_EQ(DescribeTree(target.Grid()), DescribeTree(source.Grid()));
    EXPECT_EQ(OrphanCount(target), 0);
    EXPECT_EQ(StoreGrid(target.kernel).size(), bytes.size()) << "nothing of the old grid is stored again";
}

TEST(GridStore, LoadedTreeCanBeEditedAndUndone)
{
    GridFixture source;
    BuildTree(source, 20);
    GridFixture target;
    ASSERT_TRUE(LoadGrid(target.kernel, StoreGrid(source.kernel)));
    target.Undo().ClearAll();
    const std::string loaded = DescribeTree(target.Grid());
    target.Grid().BeginUpdate();
    target.Root().GetChildNode(0)->InsertChild(0);
    target.Root().RemoveChild(target.Root().GetChildCount() - 1);
    target.Grid().EndUpdate();
    EXPECT_NE(DescribeTree(target.Grid()), loaded);
    ASSERT_TRUE(target.Undo().Undo());
    EXPECT_EQ(DescribeTree(target.Grid()), loaded);
}

// A table rewritten by hand: the bytes of one stored object replaced.
std::vector<std::uint8_t> ReplaceFirst(std::vector<std::uint8_t> bytes, const std::string& from, const std::string& to)
{
    const auto it = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
    EXPECT_NE(it, bytes.end());
    std::copy(to.begin(), to.end(), it);
    return bytes;
}

TEST(GridStore, DamagedTablesAreRefusedWhole)
{
    GridFixture source;
    BuildTree(source, 10);
    const std::vector<std::uint8_t> good = StoreGrid(source.kernel);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint8_t> newer = good;
    newer[0] = 3;
    std::vector<std::uint8_t> hugeCount = good;
    hugeCount[7] = 0x7f;
    const Case cases[] = {
        // Same length, so every later byte stays where it was: only the name is unknown.
        {"unknown class", ReplaceFirst(good, "CQNGridControlCell", "CQNGridControlCelX")},
        {"newer version", newer},
        {"count beyond the data", hugeCount},
        {"cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2))},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridFixture target;
        BuildTree(target, 5);
        const std::string before = DescribeTree(target.Grid());
        const std::size_t objects = target.kernel.GetObjectManager().GetObjectCount();
        const int alive = target.CountAlive();
        EXPECT_FALSE(LoadGrid(target.kernel, c.bytes));
        EXPECT_EQ(DescribeTree(target.Grid()), before);
        EXPECT_EQ(target.kernel.GetObjectManager().GetObjectCount(), objects) << "what the load made is gone";
        EXPECT_EQ(target.CountAlive(), alive);
        EXPECT_EQ(target.Grid().GetFullRowCount(), 6);
        EXPECT_FALSE(target.kernel.GetObjectManager().IsLoading());
        // The grid still works.
        target.Grid().BeginUpdate();
        target.Root().InsertChild(-1);
        target.Grid().EndUpdate();
        EXPECT_EQ(target.Grid().GetFullRowCount(), 7);
    }
}

TEST(GridStore, SharedStyleIdsFollowTheirStylesToTheirNewIds)
{
    GridFixture source;
    source.AddColumns(2);
    source.Grid().BeginUpdate();
    CQNGridControlStyle* shared = source.kernel.GetStyleManager()->CreateStyle(source.kernel.GetDefaultStyle(), true);
    shared->SetName(u"shared");
    CQNGridControlNode* a = source.Root().InsertChild(-1);
    CQNGridControlNode* b = source.Root().InsertChild(-1);
    a->GetRow()->SetStyleId(shared->GetID());
    static_cast<CQNGridControlCell*>(b->GetRow()->GetChild(1))->SetStyleId(shared->GetID());
    b->GetRow()->SetStyleId(0);
    source.Grid().EndUpdate();

    GridFixture target;
    target.AddColumns(7); // shifts every id the load hands out
    ASSERT_TRUE(LoadGrid(target.kernel, StoreGrid(source.kernel)));
    CQNGridControlRow* rowA = target.Root().GetChildNode(0)->GetRow();
    CQNGridControlRow* rowB = target.Root().GetChildNode(1)->GetRow();
    ASSERT_NE(rowA->GetStyle(), nullptr);
    EXPECT_EQ(rowA->GetStyle()->GetName(), u"shared");
    EXPECT_NE(rowA->GetStyleId(), shared->GetID());
    EXPECT_EQ(static_cast<CQNGridControlCell*>(rowB->GetChild(1))->GetStyle()->GetName(), u"shared");
    EXPECT_EQ(rowB->GetStyleId(), 0);
    EXPECT_EQ(rowB->GetStyle(), target.kernel.GetDefaultStyle());
    auto* loadedShared = static_cast<CQNGridControlStyle*>(rowA->GetStyle());
    EXPECT_TRUE(loadedShared->HasListener(rowA)) << "a loaded row listens to its shared style";
}

// A table built by hand from the writers of the objects: the stored ids can say anything.
class TableWriter {
public:
    TableWriter() : m_file(CQNMemoryFile::MakeGrowable(1024, 1024)), m_archive(*m_file, false) {}
    void Header(std::int32_t count)
    {
        m_archive.WriteInt(2);
        m_archive.WriteInt(count);
    }
    void Object(const char* name, std::int32_t id, std::int32_t owner)
    {
        m_archive.WriteString(name);
        m_archive.WriteInt(id);
        m_archive.WriteInt(owner);
    }
    CQNArch& Arch() { return m_archive; }
    std::vector<std::uint8_t> Bytes()
    {
        m_archive.Flush();
        const auto size = static_cast<std::size_t>(m_file->Tell());
        return std::vector<std::uint8_t>(m_file->GetBuffer(), m_file->GetBuffer() + size);
    }
    // A row's record: its cells' ids, height, and the last reference as given.
    void Row(std::int32_t id, std::int32_t owner, std::initializer_list<std::int32_t> cells, double height,
             std::int32_t last)
    {
        Object("CQNGridControlRow", id, owner);
        m_archive.WriteUInt(static_cast<std::uint32_t>(cells.size()));
        for (std::int32_t cell : cells)
            m_archive.WriteInt(cell);
        m_archive.WriteBool(false);
        m_archive.WriteDouble(height);
        m_archive.WriteInt(0);
        m_archive.WriteBool(true);
        m_archive.WriteDouble(6);
        m_archive.WriteDouble(-1);
        m_archive.WriteInt(-1);
        m_archive.WriteInt(last);
    }
    void Style(const char* name, std::int32_t id, std::int32_t parent)
    {
        Object(name, id, -1);
        m_archive.WriteWString(u"s");
        m_archive.WriteInt(parent);
        m_archive.WriteUInt(0);
    }

private:
    std::unique_ptr<CQNMemoryFile> m_file;
    CQNArch m_archive;
};

TEST(GridStore, LoadedStyleLoopsAreCut)
{
    TableWriter w;
    w.Header(3);
    w.Style("CQNGridControlStyle", 100, 101);
    w.Style("CQNGridControlStyle", 101, 100);
    // The style manager lists both.
    w.Object("CQNGridControlStyleManager", 5, -1);
    w.Arch().WriteUInt(2);
    w.Arch().WriteInt(100);
    w.Arch().WriteInt(101);
    w.Arch().WriteUInt(0);
    w.Arch().WriteInt(-1);
    w.Arch().WriteInt(-1);
    GridFixture f;
    ASSERT_TRUE(LoadGrid(f.kernel, w.Bytes()));
    CQNGridControlStyleManager* manager = f.kernel.GetStyleManager();
    ASSERT_EQ(manager->GetStyleCount(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        CQNGridControlStyle* style = manager->GetStyleAt(i);
        EXPECT_EQ(style->GetAttrib(13, false, false), f.kernel.GetDefaultStyle()->GetAttrib(13))
            << "lookups end at the default style";
    }
    EXPECT_EQ(manager->GetDefaultStyle(), f.kernel.GetDefaultStyle()) << "an unresolved default keeps the kernel's";
}

TEST(GridStore, ReferencesThatDoNotLoadAreDropped)
{
    GridFixture f;
    f.AddColumns(2);
    TableWriter w;
    w.Header(2);
    // A row naming a cell that is not in the table, and a stored id that matches a live
    // object of the target kernel (which must not be linked).
    w.Row(500, -1, {501, 3}, 20, 777);
    w.Object("CQNGridControlRoot", 9, -1);
    w.Arch().WriteInt(500); // the row, although a root has none
    w.Arch().WriteBool(true);
    w.Arch().WriteInt(-1);
    w.Arch().WriteUInt(1);
    w.Arch().WriteInt(42); // a child that is not there
    ASSERT_TRUE(LoadGrid(f.kernel, w.Bytes()));
    EXPECT_EQ(f.Root().GetChildCount(), 0);
    CQNGridControlRow* row = f.Root().GetRow();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetChildCount(), 0) << "no null cell stays in the list";
    EXPECT_FALSE(row->HasOwnStyle());
    EXPECT_EQ(row->GetChild(0), nullptr);
}

// A table of a row 500 listing cell 501, and root 502 naming its row: owners and the root's
// row as given (-1 for none).
std::vector<std::uint8_t> RowCellRootTable(std::int32_t rowOwner, std::int32_t rootOwner, std::int32_t rootRow)
{
    TableWriter w;
    w.Header(3);
    w.Row(500, rowOwner, {501}, 20, -1);
    w.Object("CQNGridControlCell", 501, 500);
    w.Arch().WriteUInt(0x41);
    w.Arch().WriteWString(u"x");
    w.Arch().WriteDouble(0);
    w.Arch().WriteDouble(0);
    w.Arch().WriteInt(0);
    w.Arch().WriteInt(-1);
    w.Arch().WriteInt(-1);
    w.Object("CQNGridControlRoot", 502, rootOwner);
    w.Arch().WriteInt(rootRow);
    w.Arch().WriteBool(true);
    w.Arch().WriteInt(-1);
    w.Arch().WriteUInt(0);
    return w.Bytes();
}

// A node reads its row and its owner as stored ids and links them once the load's objects
// exist: only to an object of the load, and its row only to a row. An id that names no object
// of the load is none, also where the target kernel files a live row under it.
TEST(GridStore, ANodeTakesItsRowAndOwnerOnlyFromTheLoad)
{
    enum Target { kLoadedRow, kLoadedCell, kTargetsHeaderRow, kNone };
    struct Case {
        const char* name;
        Target row;
        Target owner;
    };
    const Case cases[] = {
        {"row and owner of the load", kLoadedRow, kLoadedRow},
        {"row of the load, an owner id the load did not give", kLoadedRow, kTargetsHeaderRow},
        {"a cell named as its row", kLoadedCell, kNone},
        {"a row id the load did not give", kTargetsHeaderRow, kNone},
    };
    for (const Case& c : cases) {
        GridFixture f;
        f.AddColumns(1);
        const std::int32_t headerId = f.Grid().GetHeaderRow()->GetID();
        ASSERT_LT(headerId, 500) << "the stored ids stay apart from the target's";
        const auto storedId = [&](Target t) {
            return t == kLoadedRow ? 500 : t == kLoadedCell ? 501 : t == kTargetsHeaderRow ? headerId : -1;
        };
        ASSERT_TRUE(LoadGrid(f.kernel, RowCellRootTable(502, storedId(c.owner), storedId(c.row)))) << c.name;
        CQNGridControlRow* row = f.Root().GetRow();
        CQNGridControlObject* owner = f.Root().GetOwner();
        if (c.row == kLoadedRow) {
            ASSERT_NE(row, nullptr) << c.name;
            EXPECT_NE(row, f.Grid().GetHeaderRow()) << c.name;
            EXPECT_EQ(row->GetNode(), &f.Root()) << c.name;
            EXPECT_FALSE(row->IsHeldByGridView()) << c.name;
            EXPECT_EQ(f.Grid().GetNodeOfRow(row), &f.Root()) << c.name;
        } else {
            EXPECT_EQ(row, nullptr) << c.name;
        }
        EXPECT_EQ(owner, c.owner == kLoadedRow ? row : nullptr) << c.name;
        // What the node links is what it stores: loaded again, the same links.
        GridFixture again;
        ASSERT_TRUE(LoadGrid(again.kernel, StoreGrid(f.kernel))) << c.name;
        EXPECT_EQ(again.Root().GetRow() != nullptr, row != nullptr) << c.name;
        EXPECT_EQ(again.Root().GetOwner(), owner ? again.Root().GetRow() : nullptr) << c.name;
    }
}

// A row's owner is the node that holds it unless a file names none or an object that did
// not load: that is kept, stored again, and set and undone as any owner.
TEST(GridStore, ARowKeepsAnOwnerOtherThanItsNode)
{
    struct Case {
        const char* name;
        std::int32_t storedOwner; // of row 500, held by root 502
    };
    const Case cases[] = {
        {"the node that holds it", 502},
        {"none", -1},
        {"an id the load did not give", 7},
    };
    for (const Case& c : cases) {
        GridFixture f;
        ASSERT_TRUE(LoadGrid(f.kernel, RowCellRootTable(c.storedOwner, -1, 500))) << c.name;
        CQNGridControlRow* row = f.Root().GetRow();
        ASSERT_NE(row, nullptr) << c.name;
        CQNGridControlObject* expected = c.storedOwner == 502 ? &f.Root() : nullptr;
        EXPECT_EQ(row->GetOwner(), expected) << c.name;
        // Stored again under the new ids: the same owner.
        GridFixture again;
        ASSERT_TRUE(LoadGrid(again.kernel, StoreGrid(f.kernel))) << c.name;
        CQNGridControlRow* reloaded = again.Root().GetRow();
        ASSERT_NE(reloaded, nullptr) << c.name;
        EXPECT_EQ(reloaded->GetOwner(), c.storedOwner == 502 ? &again.Root() : nullptr) << c.name;
        // Given the node again and undone: back to what the file gave.
        const std::vector<std::uint8_t> before = StoreGrid(f.kernel);
        row->SetOwner(&f.Root());
        EXPECT_EQ(row->GetOwner(), &f.Root()) << c.name;
        if (c.storedOwner != 502) {
            f.Undo().Undo();
            EXPECT_EQ(row->GetOwner(), expected) << c.name;
        }
        EXPECT_EQ(StoreGrid(f.kernel), before) << c.name;
    }
}

// A damaged tree: the root lists node 10 twice and node 11 once, node 10 lists the root and
// node 11 and names 11 its parent, node 11 lists node 10. Each node stays once, under the
// first parent that reaches it from the root, and names that parent.
TEST(GridStore, LoadedTreeKeepsEachNodeOnceUnderItsFirstParent)
{
    const auto node = [](TableWriter& w, const char* name, std::int32_t id, std::int32_t row, std::int32_t parent,
                         std::initializer_list<std::int32_t> children) {
        w.Object(name, id, -1);
        w.Arch().WriteInt(row);
        w.Arch().WriteBool(true);
        w.Arch().WriteInt(parent);
        w.Arch().WriteUInt(static_cast<std::uint32_t>(children.size()));
        for (std::int32_t child : children)
            w.Arch().WriteInt(child);
    };
    const auto row = [](TableWriter& w, std::int32_t id, std::int32_t owner, double height) {
        w.Object("CQNGridControlRow", id, owner);
        w.Arch().WriteUInt(0);
        w.Arch().WriteBool(false);
        w.Arch().WriteDouble(height);
        w.Arch().WriteInt(0);
        w.Arch().WriteBool(true);
        w.Arch().WriteDouble(6);
        w.Arch().WriteDouble(-1);
        w.Arch().WriteInt(-1);
        w.Arch().WriteInt(-1);
    };
    TableWriter w;
    w.Header(5);
    node(w, "CQNGridControlRoot", 9, -1, -1, {10, 11, 10});
    node(w, "CQNGridControlNode", 10, 20, 11, {9, 11});
    node(w, "CQNGridControlNode", 11, 21, -1, {10});
    row(w, 20, 10, 21.0);
    row(w, 21, 11, 31.0);
    GridFixture f;
    ASSERT_TRUE(LoadGrid(f.kernel, w.Bytes()));
    ASSERT_EQ(f.Root().GetChildCount(), 2);
    EXPECT_EQ(f.Root().GetParent(), nullptr);
    const double heights[] = {21.0, 31.0};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        CQNGridControlNode* child = f.Root().GetChildNode(i);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->GetParent(), &f.Root());
        EXPECT_EQ(child->GetChildCount(), 0);
        ASSERT_NE(child->GetRow(), nullptr);
        EXPECT_DOUBLE_EQ(child->GetRow()->GetHeight(), heights[i]);
    }
    EXPECT_EQ(f.Grid().GetFullRowCount(), 3) << "the header row and one row per node";
}

TEST(GridStore, VersionOneHeaderRowIsUpgraded)
{
    TableWriter w;
    CQNArch& a = w.Arch();
    a.WriteInt(1);
    a.WriteInt(4);
    w.Object("CQNGridControl", 3, -1);
    a.WriteInt(20);                      // the header row: a plain row in old tables
    a.WriteUInt(0);                      // columns
    a.WriteUInt(0);                      // display order
    a.WriteBool(true);                   // header shown
    a.WriteDouble(25);
    a.WriteInt(1);
    a.WriteInt(0);
    for (int i = 0; i < 7; ++i)
        a.WriteBool(i < 2);
    a.WriteDouble(20);
    a.WriteInt(0);
    a.WriteInt(-1);
    a.WriteInt(9);                       // root
    a.WriteInt(0);
    a.WriteBool(true);
    w.Object("CQNGridControlRoot", 9, -1);
    a.WriteInt(-1);
    a.WriteBool(true);
    a.WriteInt(-1);
    a.WriteUInt(0);
    w.Object("CQNGridControlRow", 20, -1);
    a.WriteUInt(1);
    a.WriteInt(21);
    a.WriteBool(false);
    a.WriteDouble(31);
    a.WriteInt(0);
    a.WriteBool(true);
    a.WriteDouble(6);
    a.WriteDouble(-1);
    a.WriteInt(-1);
    a.WriteInt(-1);
    w.Object("CQNGridControlCell", 21, 20);
    a.WriteUInt(0x43);
    a.WriteWString(u"old");
    a.WriteDouble(0);
    a.WriteDouble(0);
    a.WriteInt(1234);                    // the id old tables kept here
    a.WriteInt(0);
    a.WriteInt(-1);
    a.WriteInt(-1);
    GridFixture f;
    ASSERT_TRUE(LoadGrid(f.kernel, w.Bytes()));
    CQNGridControlRow* header = f.Grid().GetHeaderRow();
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->IsKindOf(&QN_CLASS_RECORD(CQNGridControlHeaderRow)));
    EXPECT_DOUBLE_EQ(header->GetHeight(), 31);
    ASSERT_EQ(header->GetChildCount(), 1);
    auto* cell = static_cast<CQNGridControlCell*>(header->GetChild(0));
    EXPECT_EQ(cell->GetRow(), header);
    EXPECT_EQ(cell->GetFlags(), 0x43u) << "the extra id of old tables was read past";
    EXPECT_EQ(f.Grid().GetRow(0), header);
    EXPECT_EQ(OrphanCount(f), 0);
}

// FNV-1a: a stored table pinned by its hash, not by a fixture file.
std::uint64_t HashOf(const std::vector<std::uint8_t>& bytes)
{
    std::uint64_t h = 14695981039346656037ull;
    for (std::uint8_t b : bytes)
        h = (h ^ b) * 1099511628211ull;
    return h;
}

// A cell or row that held only defaults and then was edited is stored as it always was: the
// bytes after the edit are pinned, its undo stores the bytes from before, its redo those of
// the edit, and the table reopened and stored again is pinned too.
TEST(GridStore, AnEditedDefaultCellStoresTheSameBytesThroughUndoRedoAndReopen)
{
    struct Case {
        const char* name;
        void (*edit)(CQNGridControlRow& row, CQNGridControlCell& cell, std::int32_t sharedStyle);
        std::uint64_t stored;   // the table after the edit
        std::uint64_t reopened; // that table loaded and stored again (under new ids)
    };
    const Case cases[] = {
        {"text", [](CQNGridControlRow&, CQNGridControlCell& c, std::int32_t) { c.SetText(u"edited"); },
         0x377cdb90f5624754ull, 0xb0af829853896928ull},
        {"flags",
         [](CQNGridControlRow&, CQNGridControlCell& c, std::int32_t) {
             c.SetFlags(kGridCellReadOnly, false);
             c.SetFlagField(3, kGridCellAlignCentre, 0);
         },
         0x99314e1fd9d55c2bull, 0x66e83831008e1687ull},
        {"shared style", [](CQNGridControlRow&, CQNGridControlCell& c, std::int32_t s) { c.SetStyleId(s); },
         0xae34e9d07b7f763eull, 0xcaa78d8bbef1fde3ull},
        {"own style", [](CQNGridControlRow&, CQNGridControlCell& c, std::int32_t) { c.GetOwnStyle(); },
         0xe8e1ca786bd858beull, 0xf2efe2783a26e28dull},
        {"own style, then none",
         [](CQNGridControlRow&, CQNGridControlCell& c, std::int32_t) {
             c.GetOwnStyle();
             c.SetStyle(nullptr);
         },
         0xc319201ebc47e36bull, 0x73a0a7e2f0391c3full},
        {"row shared style", [](CQNGridControlRow& r, CQNGridControlCell&, std::int32_t s) { r.SetStyleId(s); },
         0xdf363243ed74bb2eull, 0xbd9bae947012f413ull},
        {"row own style", [](CQNGridControlRow& r, CQNGridControlCell&, std::int32_t) { r.GetOwnStyle(); },
         0xdf9130d662be39eeull, 0x19fb6d3fc100557dull},
        {"row height",
         [](CQNGridControlRow& r, CQNGridControlCell&, std::int32_t) {
             r.SetMinHeight(25);
             r.SetHeight(31);
         },
         0x36bb4c22f1644d6dull, 0xf5edb1562223ce11ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridFixture f;
        f.AddColumns(3);
        f.Grid().BeginUpdate();
        CQNGridControlStyle* shared = f.kernel.GetStyleManager()->CreateStyle(f.kernel.GetDefaultStyle(), true);
        shared->SetName(u"shared");
        for (int i = 0; i < 3; ++i)
            f.Root().InsertChild(-1);
        f.Grid().EndUpdate();
        CQNGridControlRow& row = *f.Root().GetChildNode(1)->GetRow();
        auto& cell = *static_cast<CQNGridControlCell*>(row.GetChild(1));
        const std::vector<std::uint8_t> before = StoreGrid(f.kernel);
        f.Grid().BeginUpdate();
        c.edit(row, cell, shared->GetID());
        f.Grid().EndUpdate();
        const std::vector<std::uint8_t> edited = StoreGrid(f.kernel);
        const std::string tree = DescribeTree(f.Grid());
        EXPECT_NE(edited, before);
        EXPECT_EQ(HashOf(edited), c.stored) << std::hex << HashOf(edited);
        ASSERT_TRUE(f.Undo().Undo());
        EXPECT_EQ(StoreGrid(f.kernel), before);
        ASSERT_TRUE(f.Undo().Redo());
        EXPECT_EQ(StoreGrid(f.kernel), edited);
        EXPECT_EQ(DescribeTree(f.Grid()), tree);
        GridFixture reopened;
        ASSERT_TRUE(LoadGrid(reopened.kernel, edited));
        EXPECT_EQ(DescribeTree(reopened.Grid()), tree);
        EXPECT_EQ(HashOf(StoreGrid(reopened.kernel)), c.reopened) << std::hex << HashOf(StoreGrid(reopened.kernel));
    }
}

// A paste links its references through the table, with no ResolveRefs after it: a pasted
// row holds its pasted cells in their order, and drops one the copy left out.
TEST(GridStore, APastedRowHoldsThePastedCellsOfItsList)
{
    GridFixture source;
    source.AddColumns(3);
    source.Grid().BeginUpdate();
    CQNGridControlRow& row = *source.Root().InsertChild(-1)->GetRow();
    for (int c = 0; c < 3; ++c)
        static_cast<CQNGridControlCell*>(row.GetChild(c))->SetText(u"c" + GridFixture::Utf16Number(c));
    source.Grid().EndUpdate();
    auto file = CQNMemoryFile::MakeGrowable(4096, 1 << 16);
    {
        CQNArch out(*file, false);
        ASSERT_TRUE(source.kernel.GetObjectManager().CopyObjects(
            out, {row.GetID(), row.GetChild(0)->GetID(), row.GetChild(2)->GetID()}));
        out.Flush();
    }
    GridFixture target;
    target.AddColumns(3);
    CQNArch in(static_cast<const void*>(file->GetBuffer()), static_cast<std::size_t>(file->Tell()), true);
    std::map<std::int32_t, std::int32_t> remap;
    ASSERT_TRUE(target.kernel.GetObjectManager().PasteObjects(in, remap, {}));
    auto* pasted = dynamic_cast<CQNGridControlRow*>(target.kernel.GetObjectManager().FindObject(remap.at(row.GetID())));
    ASSERT_NE(pasted, nullptr);
    ASSERT_EQ(pasted->GetChildCount(), 2);
    EXPECT_EQ(static_cast<CQNGridControlCell*>(pasted->GetChild(0))->GetText(), u"c0");
    EXPECT_EQ(static_cast<CQNGridControlCell*>(pasted->GetChild(1))->GetText(), u"c2");
}

// Fields no editor sets are kept as a file gave them.
TEST(GridStore, RarelySetCellFieldsOfAFileAreStoredAgain)
{
    GridFixture source;
    source.AddColumns(2);
    source.Grid().BeginUpdate();
    source.Root().InsertChild(-1);
    static_cast<CQNGridControlCell*>(source.Root().GetChildNode(0)->GetRow()->GetChild(1))->SetText(u"marked");
    source.Grid().EndUpdate();
    // After the text come the two spare numbers and the spare integer.
    std::string marked;
    for (char ch : std::string("marked"))
        marked += std::string{ch, '\0'};
    const double spare1 = 1.5, spare2 = -2.25;
    const std::int32_t spareNumber = 77;
    std::string spares = marked;
    spares.append(reinterpret_cast<const char*>(&spare1), 8);
    spares.append(reinterpret_cast<const char*>(&spare2), 8);
    spares.append(reinterpret_cast<const char*>(&spareNumber), 4);
    // A load gives new ids: the file with the fields set must store what the plain file
    // stores, with the same fields set.
    const std::vector<std::uint8_t> plain = StoreGrid(source.kernel);
    GridFixture plainTarget;
    GridFixture target;
    ASSERT_TRUE(LoadGrid(plainTarget.kernel, plain));
    ASSERT_TRUE(LoadGrid(target.kernel, ReplaceFirst(plain, marked, spares)));
    EXPECT_EQ(StoreGrid(target.kernel), ReplaceFirst(StoreGrid(plainTarget.kernel), marked, spares));
}

TEST(GridStore, CollapsedNodeAndRowLimitsComeBack)
{
    GridFixture source;
    source.AddColumns(1);
    source.Grid().BeginUpdate();
    CQNGridControlNode* node = source.Root().InsertChild(-1);
    node->InsertChild(-1);
    node->SetExpandedFlag(false);
    node->GetRow()->SetMinHeight(25);
    source.Grid().SetTreeColumn(0);
    source.Grid().EndUpdate();
    GridFixture target;
    ASSERT_TRUE(LoadGrid(target.kernel, StoreGrid(source.kernel)));
    CQNGridControlNode* loaded = target.Root().GetChildNode(0);
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(loaded->IsExpanded());
    EXPECT_DOUBLE_EQ(loaded->GetRow()->GetMinHeight(), 25);
    EXPECT_DOUBLE_EQ(loaded->GetRow()->GetHeight(), 25);
    EXPECT_EQ(loaded->GetChildCount(), 1);
    EXPECT_EQ(loaded->GetChildNode(0)->GetParent(), loaded);
}

// Cells of one text share one string, and a string lives exactly while a cell, a step of the
// undo history or a loaded copy names it: edits, undo, redo and a reload neither lose a text
// nor keep one that nothing names any more.
TEST(GridStore, EqualCellTextsShareOneStringThatGoesWithTheLastRecordNamingIt)
{
    const auto cellAt = [](GridFixture& f, int row, int column) {
        return static_cast<CQNGridControlCell*>(f.Root().GetChildNode(row)->GetRow()->GetChild(column));
    };
    const std::size_t before = CQNGridCellText::GetPoolSize();
    {
        GridFixture f;
        f.AddColumns(3);
        f.Grid().BeginUpdate();
        for (int i = 0; i < 4; ++i) {
            f.Root().InsertChild(-1);
            cellAt(f, i, 0)->SetText(u"same text in every row");
            cellAt(f, i, 1)->SetText(u"row " + GridFixture::Utf16Number(i));
        }
        f.Grid().EndUpdate();
        const std::size_t filled = CQNGridCellText::GetPoolSize();
        EXPECT_EQ(filled - before, 1u + 4u) << "one string for the shared text, one per row text";
        const std::string tree = DescribeTree(f.Grid());

        f.Grid().BeginUpdate();
        cellAt(f, 0, 0)->SetText(u"edited");
        cellAt(f, 3, 1)->SetText(u"same text in every row");
        f.Grid().EndUpdate();
        EXPECT_EQ(CQNGridCellText::GetPoolSize(), filled + 1) << "the undo step keeps \"row 3\"";
        const std::string edited = DescribeTree(f.Grid());
        ASSERT_TRUE(f.Undo().Undo());
        EXPECT_EQ(DescribeTree(f.Grid()), tree);
        ASSERT_TRUE(f.Undo().Redo());
        EXPECT_EQ(DescribeTree(f.Grid()), edited);

        {
            GridFixture read;
            ASSERT_TRUE(LoadGrid(read.kernel, StoreGrid(f.kernel)));
            EXPECT_EQ(DescribeTree(read.Grid()), edited);
            EXPECT_EQ(CQNGridCellText::GetPoolSize(), filled + 1) << "a loaded table adds no string";
            EXPECT_EQ(StoreGrid(read.kernel).size(), StoreGrid(f.kernel).size());
        }
        f.Undo().ClearAll();
        EXPECT_EQ(CQNGridCellText::GetPoolSize(), filled) << "\"row 3\" went with the history";
    }
    EXPECT_EQ(CQNGridCellText::GetPoolSize(), before);
}

// Texts made and dropped in a random order, thousands of them over a few thousand distinct
// strings (enough for the pool to grow and for runs of strings to share a home and close up
// behind one that goes): every text keeps reading as made, equal texts stay one string, and
// the pool holds exactly the strings that some text names.
TEST(GridStore, CellTextsMadeAndDroppedAtRandomKeepOneStringEachWhileNamed)
{
    const std::size_t before = CQNGridCellText::GetPoolSize();
    std::mt19937 random(20261217);
    std::vector<std::pair<std::u16string, CQNGridCellText>> held;
    std::map<std::u16string, int> named;
    for (int step = 0; step < 40000; ++step) {
        if (held.empty() || random() % 5 < 3) {
            const std::u16string text = u"text " + GridFixture::Utf16Number(static_cast<int>(random() % 3000));
            held.emplace_back(text, CQNGridCellText(text));
            ++named[text];
        } else {
            const std::size_t at = random() % held.size();
            if (--named[held[at].first] == 0)
                named.erase(held[at].first);
            std::swap(held[at], held.back());
            held.pop_back();
        }
        if (step % 4000 == 0 || step == 39999) {
            std::map<std::u16string, const CQNGridCellText*> first;
            for (const auto& [text, cell] : held) {
                ASSERT_EQ(cell.View(), text);
                const auto [it, added] = first.emplace(text, &cell);
                ASSERT_TRUE(added || *it->second == cell) << "two strings for one text";
            }
            ASSERT_EQ(CQNGridCellText::GetPoolSize() - before, named.size());
        }
    }
    held.clear();
    EXPECT_EQ(CQNGridCellText::GetPoolSize(), before);
}

// Strings of every size class the pool's blocks come in, up to texts longer than its largest
// place (those come from the heap): each reads back whole, a second copy shares it, and the
// last copy to go takes it along, interleaved so that places freed are taken again.
TEST(GridStore, CellTextsOfEveryLengthReadBackAndGoWithTheirLastCopy)
{
    const std::size_t before = CQNGridCellText::GetPoolSize();
    const struct {
        const char* name;
        std::size_t length;
    } cases[] = {
        {"one character", 1},         {"fills a 16-byte place", 4},    {"first of a 32-byte place", 5},
        {"fills a 32-byte place", 12}, {"first of a 48-byte place", 13}, {"the largest place", 252},
        {"just past it", 253},        {"a long note", 5000},
    };
    for (int round = 0; round < 2; ++round) {
        std::vector<CQNGridCellText> firsts;
        std::vector<CQNGridCellText> seconds;
        for (const auto& c : cases) {
            std::u16string text(c.length, u'a');
            text.front() = static_cast<char16_t>(u'A' + round);
            text.back() = u'z';
            firsts.emplace_back(text);
            seconds.emplace_back(text);
            EXPECT_EQ(firsts.back().View(), text) << c.name;
            EXPECT_TRUE(firsts.back() == seconds.back()) << c.name;
        }
        EXPECT_EQ(CQNGridCellText::GetPoolSize() - before, std::size(cases));
        for (std::size_t i = 0; i < firsts.size(); i += 2)
            firsts[i] = CQNGridCellText();
        EXPECT_EQ(CQNGridCellText::GetPoolSize() - before, std::size(cases)) << "the second copies keep them";
        for (std::size_t i = 0; i < seconds.size(); i += 2)
            seconds[i] = CQNGridCellText();
        EXPECT_EQ(CQNGridCellText::GetPoolSize() - before, std::size(cases) / 2);
        for (std::size_t i = 1; i < seconds.size(); i += 2)
            EXPECT_EQ(seconds[i].View().size(), cases[i].length) << cases[i].name;
    }
    EXPECT_EQ(CQNGridCellText::GetPoolSize(), before);
}

// A table loaded the way a workspace opens: in an update that files no undo step.
bool LoadGridAsOpened(GridFixture& f, const std::vector<std::uint8_t>& bytes)
{
    f.Undo().BeginUpdate();
    f.Undo().CommitWithoutHistory();
    const bool loaded = LoadGrid(f.kernel, bytes);
    if (loaded)
        f.Undo().EndUpdate();
    else
        f.Undo().CancelUpdate();
    return loaded;
}

// Cells kept as values in the tree's rows (the header row left out).
int UnmadeCells(CQNGridControl& grid)
{
    int unmade = 0;
    for (int r = 1; r < grid.GetFullRowCount(); ++r)
        for (int c = 0; c < grid.GetRow(r)->GetChildCount(); ++c)
            unmade += grid.GetRow(r)->GetUnmadeCell(c) != nullptr;
    return unmade;
}

// A grid with texts (one emptied between others), flags, a shared and an own cell style,
// stored.
std::vector<std::uint8_t> StoredTreeWithCellStyles()
{
    GridFixture source;
    BuildTree(source, 60);
    source.Grid().BeginUpdate();
    CQNGridControlStyle* shared =
        source.kernel.GetStyleManager()->CreateStyle(source.kernel.GetDefaultStyle(), true);
    static_cast<CQNGridControlCell*>(source.Grid().GetRow(4)->GetChild(1))->SetStyleId(shared->GetID());
    static_cast<CQNGridControlCell*>(source.Grid().GetRow(6)->GetChild(2))->GetOwnStyle();
    static_cast<CQNGridControlCell*>(source.Grid().GetRow(8)->GetChild(3))->SetText(u"");
    source.Grid().EndUpdate();
    return StoreGrid(source.kernel);
}

// Two grids that hold the same table: every cell of `made` an object, many cells of `kept`
// values in their rows (a row makes one at its id when it is first asked for). Whatever is
// done to both, kept stores what made stores: after the edit, its undo and its redo, and
// asked for inside an update that is cancelled.
void ExpectKeptCellsStoreAsMadeCells(const std::function<void(GridFixture& made, GridFixture& kept)>& prepare,
                                     int unmadeAtLeast)
{
    const auto cellOf = [](GridFixture& f, int row, int column) {
        return static_cast<CQNGridControlCell*>(f.Grid().GetRow(row)->GetChild(column));
    };
    struct Case {
        const char* name;
        void (*edit)(GridFixture& f, CQNGridControlCell* (*cell)(GridFixture&, int, int));
        bool cancel;
    };
    using CellOf = CQNGridControlCell* (*)(GridFixture&, int, int);
    const Case cases[] = {
        {"nothing", [](GridFixture&, CellOf) {}, false},
        {"a cell asked for", [](GridFixture& f, CellOf cell) { cell(f, 3, 1); }, false},
        {"a cell asked for, the update cancelled", [](GridFixture& f, CellOf cell) { cell(f, 3, 1); }, true},
        {"text", [](GridFixture& f, CellOf cell) { cell(f, 3, 1)->SetText(u"edited"); }, false},
        {"text, the update cancelled", [](GridFixture& f, CellOf cell) { cell(f, 3, 1)->SetText(u"edited"); }, true},
        {"flags",
         [](GridFixture& f, CellOf cell) {
             cell(f, 5, 0)->SetFlags(kGridCellReadOnly, false);
             cell(f, 5, 4)->SetFlagField(3, kGridCellAlignCentre, 0);
         },
         false},
        {"own style", [](GridFixture& f, CellOf cell) { cell(f, 7, 3)->GetOwnStyle(); }, false},
        {"row with a cell asked for removed",
         [](GridFixture& f, CellOf cell) {
             cell(f, 2, 2)->SetText(u"gone");
             f.Root().RemoveChild(0);
         },
         false},
        {"node inserted", [](GridFixture& f, CellOf) { f.Root().InsertChild(1); }, false},
        {"column inserted", [](GridFixture& f, CellOf) { f.Grid().InsertColumn(2, 60.0, u"New"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridFixture made;
        GridFixture kept;
        prepare(made, kept);
        if (::testing::Test::HasFatalFailure())
            return;
        EXPECT_GE(UnmadeCells(kept.Grid()), unmadeAtLeast);
        EXPECT_LT(kept.kernel.GetObjectManager().GetObjectCount(), made.kernel.GetObjectManager().GetObjectCount());
        EXPECT_EQ(kept.Undo().GetUndoCount(), 0);
        const std::vector<std::uint8_t> before = StoreGrid(made.kernel);
        EXPECT_EQ(StoreGrid(kept.kernel), before);

        for (GridFixture* f : {&made, &kept}) {
            f->Grid().BeginUpdate();
            c.edit(*f, cellOf);
            if (c.cancel)
                f->Grid().CancelUpdate();
            else
                f->Grid().EndUpdate();
        }
        const std::vector<std::uint8_t> edited = StoreGrid(made.kernel);
        EXPECT_EQ(StoreGrid(kept.kernel), edited);
        EXPECT_EQ(kept.Undo().GetUndoCount(), made.Undo().GetUndoCount());
        if (made.Undo().GetUndoCount() > 0) {
            ASSERT_TRUE(made.Undo().Undo());
            ASSERT_TRUE(kept.Undo().Undo());
            EXPECT_EQ(StoreGrid(kept.kernel), StoreGrid(made.kernel));
            ASSERT_TRUE(made.Undo().Redo());
            ASSERT_TRUE(kept.Undo().Redo());
            EXPECT_EQ(StoreGrid(kept.kernel), edited);
        }
        EXPECT_EQ(DescribeTree(kept.Grid()), DescribeTree(made.Grid()));
        EXPECT_EQ(UnmadeCells(kept.Grid()), 0) << "every cell was asked for";
        EXPECT_EQ(StoreGrid(kept.kernel), edited);
    }
}

// An opened table keeps the cells that hold only a flag word and a text in their rows.
TEST(GridStore, CellsKeptInTheirRowsStoreAsMadeCellsThroughEditsUndoAndRedo)
{
    const std::vector<std::uint8_t> bytes = StoredTreeWithCellStyles();
    ExpectKeptCellsStoreAsMadeCells(
        [&bytes](GridFixture& made, GridFixture& kept) {
            ASSERT_TRUE(LoadGrid(made.kernel, bytes));
            made.Undo().ClearAll();
            ASSERT_TRUE(LoadGridAsOpened(kept, bytes));
        },
        251);
}

// A column put in after the rows were made gives each row a cell numbered after every other
// object, so a row's cells are no longer one run of ids; a flag word may need more than the
// byte grid flags take. Opened, the table keeps such cells in their rows all the same, each
// under its own id with its whole flag word.
TEST(GridStore, CellsKeptInRowsWhoseIdsAreNotOneRunOrWhoseFlagsAreWideStoreAsMadeCells)
{
    GridFixture source;
    BuildTree(source, 60);
    source.Grid().BeginUpdate();
    source.Grid().InsertColumn(1, 40.0, u"Late");
    static_cast<CQNGridControlCell*>(source.Grid().GetRow(5)->GetChild(1))->SetText(u"late");
    static_cast<CQNGridControlCell*>(source.Grid().GetRow(9)->GetChild(3))->SetFlags(0x10000, true);
    source.Grid().EndUpdate();
    const std::vector<std::uint8_t> bytes = StoreGrid(source.kernel);
    ExpectKeptCellsStoreAsMadeCells(
        [&bytes](GridFixture& made, GridFixture& kept) {
            ASSERT_TRUE(LoadGrid(made.kernel, bytes));
            made.Undo().ClearAll();
            ASSERT_TRUE(LoadGridAsOpened(kept, bytes));
        },
        60 * 6);
}

// Rows made in an update that files no undo step (as an import makes them) start with their
// cells as values, each at the id its object would have had; cells written in that update
// are made in it. Both store what rows made with every cell an object store.
TEST(GridStore, RowsMadeWithoutHistoryKeepTheirCellsAndStoreAsMadeCells)
{
    const auto build = [](GridFixture& f, bool withoutHistory) {
        f.AddColumns(5, 1);
        f.Undo().BeginUpdate();
        if (withoutHistory)
            f.Undo().CommitWithoutHistory();
        f.Grid().BeginUpdate();
        std::vector<CQNGridControlNode*> all{&f.Root()};
        for (int i = 0; i < 40; ++i) {
            CQNGridControlNode* node = all[static_cast<std::size_t>(i * 7 % static_cast<int>(all.size()))]->InsertChild(-1);
            if (i % 3 == 0)
                static_cast<CQNGridControlCell*>(node->GetRow()->GetChild(i % 5))->SetText(u"row " + GridFixture::Utf16Number(i));
            all.push_back(node);
        }
        f.Grid().EndUpdate();
        f.Undo().EndUpdate();
        if (!withoutHistory)
            f.Undo().ClearAll();
    };
    ExpectKeptCellsStoreAsMadeCells(
        [&build](GridFixture& made, GridFixture& kept) {
            build(made, false);
            EXPECT_EQ(UnmadeCells(made.Grid()), 0);
            build(kept, true);
        },
        40 * 5 - 14);
}

// Cancelled, the update without history takes its rows away with the ids they held: the
// table stores as it did before.
TEST(GridStore, RowsMadeWithoutHistoryGoWithACancelledUpdate)
{
    GridFixture f;
    f.AddColumns(3);
    const std::vector<std::uint8_t> empty = StoreGrid(f.kernel);
    const int objects = f.CountAlive();
    f.Undo().BeginUpdate();
    f.Undo().CommitWithoutHistory();
    for (int i = 0; i < 5; ++i)
        f.Root().InsertChild(-1)->GetRow()->GetChild(1);
    f.Undo().CancelUpdate();
    EXPECT_EQ(f.CountAlive(), objects);
    EXPECT_EQ(StoreGrid(f.kernel), empty);
}

// A damaged table opened without history is refused whole, the cells it kept in rows too.
TEST(GridStore, ADamagedTableOpenedWithoutHistoryLeavesNothing)
{
    const std::vector<std::uint8_t> bytes = StoredTreeWithCellStyles();
    for (const std::size_t cut : {bytes.size() / 2, bytes.size() - 3}) {
        SCOPED_TRACE(cut);
        GridFixture f;
        const std::vector<std::uint8_t> empty = StoreGrid(f.kernel);
        const int objects = f.CountAlive();
        EXPECT_FALSE(LoadGridAsOpened(f, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + cut)));
        EXPECT_EQ(f.CountAlive(), objects);
        EXPECT_EQ(StoreGrid(f.kernel), empty);
    }
}

} // namespace
