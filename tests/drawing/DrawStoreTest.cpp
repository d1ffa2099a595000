// Storing and loading a draw kernel's object table.
#include "DrawKernelFixture.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

using qn::test::CTestDrawing;
using qn::test::DrawKernelFixture;
using qn::test::LoadKernel;
using qn::test::StoreKernel;

namespace {

template <class T>
std::vector<T*> AliveOf(CQNDrawKernel& kernel, const ClassID* record)
{
    std::vector<T*> result;
    for (const auto& [id, object] : kernel.GetObjectManager().GetObjects())
        if (auto* o = dynamic_cast<T*>(object); o && o->IsAlive() && o->GetClassID() == record)
            result.push_back(o);
    return result;
}

// A drawing in a second layer with a right-bottom handle and a trigger zone.
struct Diagram : DrawKernelFixture {
    Diagram()
    {
        drawing = Drawing({30, 40}, {20, 10});
        CQNUpdateBracket<CQNDObject> update(Manager());
        layer = Manager().NewLayer();
        Manager().SetCurrentLayer(layer);
        Manager().Add(drawing);
        layer->Add(drawing);
        handle = Create<CQNDActiveZone>(&QN_CLASS_RECORD(CQNDRBActiveZone));
        handle->SetOwner(drawing);
        handle->SetOrigin({16, 6});
        handle->SetSize({8, 8});
        trigger = Create<CQNDTriggerActiveZone>(&QN_CLASS_RECORD(CQNDTriggerActiveZone));
        trigger->SetOwner(drawing);
        trigger->SetValue(3);
        trigger->SetAngle(0.25);
        trigger->SetCursor(5);
        layer->SetEnabled(false);
    }
    CTestDrawing* drawing = nullptr;
    CQNDLayer* layer = nullptr;
    CQNDActiveZone* handle = nullptr;
    CQNDTriggerActiveZone* trigger = nullptr;
};

TEST(DrawStore, RoundTripKeepsZonesLayersAndListeners)
{
    Diagram a;
    const std::vector<std::uint8_t> bytes = StoreKernel(a.kernel);

    DrawKernelFixture b;
    CQNDLayer* startLayer = b.Manager().GetLayer(0);
    ASSERT_TRUE(LoadKernel(b.kernel, bytes));
    EXPECT_TRUE(startLayer->IsDeleted()); // the stored layers replace the first one

    CQNDDrawManager& m = b.Manager();
    ASSERT_EQ(m.GetLayerCount(), 2u);
    CQNDLayer* layer = m.GetLayer(1);
    EXPECT_EQ(m.GetCurrentLayer(), layer);
    EXPECT_FALSE(layer->IsEnabled());
    EXPECT_TRUE(layer->IsVisible());
    ASSERT_EQ(layer->Count(), 1u);
    auto* drawing = dynamic_cast<CTestDrawing*>(layer->At(0));
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(m.At(0), drawing);
    EXPECT_EQ(drawing->GetOrigin(), CQNPoint(30, 40));
    EXPECT_EQ(drawing->GetSize(), CQNSize(20, 10));

    auto handles = AliveOf<CQNDActiveZone>(b.kernel, &QN_CLASS_RECORD(CQNDRBActiveZone));
    ASSERT_EQ(handles.size(), 1u);
    EXPECT_EQ(handles[0]->GetOwner(), drawing);
    EXPECT_EQ(handles[0]->GetViewOrigin(), CQNPoint(46, 46));
    EXPECT_EQ(handles[0]->GetCursor(), 3);
    // The stored listener (the owner) was re-attached after the load.
    EXPECT_TRUE(handles[0]->HasListener(drawing));
    handles[0]->MoveByNotify({1, 1});
    EXPECT_EQ(drawing->moved.size(), 1u);

    auto triggers = AliveOf<CQNDTriggerActiveZone>(b.kernel, &QN_CLASS_RECORD(CQNDTriggerActiveZone));
    ASSERT_EQ(triggers.size(), 1u);
    EXPECT_EQ(triggers[0]->GetValue(), 3);
    EXPECT_EQ(triggers[0]->GetAngle(), 0.25);
    EXPECT_EQ(triggers[0]->GetCursor(), 5);

    // Storing the loaded kernel gives the same table again, ids aside: same size.
    EXPECT_EQ(StoreKernel(b.kernel).size(), bytes.size());
}

// The listener set keeps no order of its own: a zone stores its listeners in the order they
// joined (one that left and joined again last), whatever their addresses, and a load joins
// them in that order again, so a reopened table stores the same list.
TEST(DrawStore, ListenersAreStoredInTheOrderTheyJoined)
{
    // Which drawing (by its x / 10) each listener of the table's trigger zone is.
    const auto listenersOf = [](CQNDrawKernel& kernel) {
        std::vector<int> order;
        const auto zones = AliveOf<CQNDTriggerActiveZone>(kernel, &QN_CLASS_RECORD(CQNDTriggerActiveZone));
        if (zones.size() != 1)
            return order;
        zones[0]->ForEachListener([&](CQNListener* listener) {
            auto* drawing = dynamic_cast<CTestDrawing*>(listener);
            order.push_back(drawing ? static_cast<int>(drawing->GetOrigin().x / 10.0) : -1);
        });
        return order;
    };
    DrawKernelFixture a;
    std::vector<CTestDrawing*> drawings;
    for (int i = 0; i < 5; ++i)
        drawings.push_back(a.Drawing({10.0 * i, 0}, {5, 5}));
    {
        CQNUpdateBracket<CQNDObject> update(a.Manager());
        auto* zone = a.Create<CQNDTriggerActiveZone>(&QN_CLASS_RECORD(CQNDTriggerActiveZone));
        for (const int i : {3, 0, 4, 1, 2})
            zone->AddListener(drawings[static_cast<std::size_t>(i)]);
        zone->AddListener(drawings[4]); // already there: keeps its place
        zone->RemoveListener(drawings[0]);
        zone->AddListener(drawings[0]);
    }
    const std::vector<int> joined{3, 4, 1, 2, 0};
    ASSERT_EQ(listenersOf(a.kernel), joined);

    DrawKernelFixture b;
    ASSERT_TRUE(LoadKernel(b.kernel, StoreKernel(a.kernel)));
    EXPECT_EQ(listenersOf(b.kernel), joined);
    DrawKernelFixture c;
    ASSERT_TRUE(LoadKernel(c.kernel, StoreKernel(b.kernel)));
    EXPECT_EQ(listenersOf(c.kernel), joined);
}

TEST(DrawStore, UnrecordedOriginIsStoredAsTheLiveOne)
{
    DrawKernelFixture a;
    CTestDrawing* bar = a.Drawing({1, 1}, {5, 5});
    bar->SetOriginUnrecorded(true);
    bar->SetOrigin({70, 80});
    {
        CQNUpdateBracket<CQNDObject> update(a.Manager());
        a.Manager().Add(bar);
    }
    DrawKernelFixture b;
    ASSERT_TRUE(LoadKernel(b.kernel, StoreKernel(a.kernel)));
    ASSERT_EQ(b.Manager().Count(), 1u);
    EXPECT_EQ(b.Manager().At(0)->GetOrigin(), CQNPoint(70, 80));
}

TEST(DrawStore, DeletedItemIsStoredAsNoneAndDroppedOnLoad)
{
    DrawKernelFixture a;
    CTestDrawing* keep = a.Drawing({0, 0}, {1, 1});
    CTestDrawing* gone = a.Drawing({5, 0}, {1, 1});
    CQNDLayer* layer = a.Manager().GetLayer(0);
    {
        CQNUpdateBracket<CQNDObject> update(a.Manager());
        layer->Add(keep);
        layer->Add(gone);
        gone->MarkDeleted(); // still listed: the reference no longer names a stored object
    }
    DrawKernelFixture b;
    ASSERT_TRUE(LoadKernel(b.kernel, StoreKernel(a.kernel)));
    CQNDLayer* loaded = b.Manager().GetLayer(0);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->Count(), 1u);
    EXPECT_EQ(loaded->At(0)->GetOrigin(), CQNPoint(0, 0));
}

std::vector<std::uint8_t> Bytes(const std::function<void(CQNArch&)>& write)
{
    auto file = CQNMemoryFile::MakeGrowable(256, 256);
    {
        CQNArch archive(*file, false);
        write(archive);
        archive.Flush();
    }
    const auto size = static_cast<std::size_t>(file->Tell());
    return std::vector<std::uint8_t>(file->GetBuffer(), file->GetBuffer() + size);
}

void WriteLayer(CQNArch& a, std::int32_t id)
{
    a.WriteString("CQNDLayer");
    a.WriteInt(id);
    a.WriteInt(-1); // owner
    a.WriteInt(0);  // no drawings
    a.WriteBool(true);
    a.WriteBool(true);
}

void WriteZone(CQNArch& a, std::int32_t id, std::int32_t owner, const std::vector<std::int32_t>& listeners)
{
    a.WriteString("CQNDActiveZone");
    a.WriteInt(id).WriteInt(owner);
    a.WriteInt(1).WriteBool(true);
    for (double value : {0.0, 0.0, 2.0, 2.0, 0.0, 0.0, 0.0}) // origin, size, angle, view origin
        a.WriteDouble(value);
    a.WriteUInt(static_cast<std::uint32_t>(listeners.size()));
    for (std::int32_t listener : listeners)
        a.WriteInt(listener);
}

struct DamagedTable {
    const char* name;
    std::vector<std::uint8_t> bytes;
};

// Zones whose references close a loop no writer makes: walks up the owners would not end,
// and a zone hearing itself would be told of its own end by itself, half destroyed.
std::vector<DamagedTable> LoopedZones()
{
    return {
        {"a zone that owns itself", Bytes([](CQNArch& a) {
             a.WriteUInt(2).WriteUInt(1);
             WriteZone(a, 4, 4, {});
         })},
        {"two zones that own each other", Bytes([](CQNArch& a) {
             a.WriteUInt(2).WriteUInt(3);
             WriteZone(a, 4, 5, {});
             WriteZone(a, 5, 6, {});
             WriteZone(a, 6, 4, {});
         })},
        {"a zone among its own listeners", Bytes([](CQNArch& a) {
             a.WriteUInt(2).WriteUInt(2);
             WriteZone(a, 4, -1, {});
             WriteZone(a, 5, 4, {4, 5});
         })},
    };
}

// The whole table of a diagram whose handle owns itself: refused only after the draw manager
// has taken one of the table's layers as its current one.
std::vector<std::uint8_t> DiagramWithAHandleOwningItself()
{
    Diagram good;
    std::vector<std::uint8_t> bytes = StoreKernel(good.kernel);
    const std::string name = "CQNDRBActiveZone";
    const auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
    EXPECT_NE(at, bytes.end());
    if (at == bytes.end())
        return bytes;
    // The class name, then the handle's id and its owner's.
    const auto id = at + static_cast<std::ptrdiff_t>(name.size());
    std::copy(id, id + 4, id + 4);
    return bytes;
}

TEST(DrawStore, DamagedTablesAreRefusedWhole)
{
    Diagram good;
    std::vector<std::uint8_t> truncated = StoreKernel(good.kernel);
    truncated.resize(truncated.size() - 3);
    std::vector<DamagedTable> cases = {
        {"unknown class", Bytes([](CQNArch& a) {
             a.WriteUInt(2).WriteUInt(2);
             WriteLayer(a, 1);
             a.WriteString("CQNDNoSuchDrawing");
             a.WriteInt(2).WriteInt(-1);
         })},
        {"abstract class", Bytes([](CQNArch& a) {
             a.WriteUInt(2).WriteUInt(1);
             a.WriteString("CQNDConnector");
             a.WriteInt(2).WriteInt(-1);
         })},
        {"newer version", Bytes([](CQNArch& a) { a.WriteUInt(3).WriteUInt(0); })},
        {"one id twice", Bytes([](CQNArch& a) {
             a.WriteUInt(2).WriteUInt(2);
             WriteLayer(a, 5);
             WriteLayer(a, 5);
         })},
        {"count beyond the data", Bytes([](CQNArch& a) { a.WriteUInt(2).WriteUInt(1000); })},
        {"truncated", truncated},
        {"a whole diagram with a handle that owns itself", DiagramWithAHandleOwningItself()},
    };
    for (DamagedTable& looped : LoopedZones())
        cases.push_back(std::move(looped));
    for (const DamagedTable& c : cases) {
        Diagram f;
        const std::size_t objects = f.Table().GetObjectCount();
        const auto steps = f.Undo().GetUndoCount();
        EXPECT_FALSE(LoadKernel(f.kernel, c.bytes)) << c.name;
        EXPECT_EQ(f.Table().GetObjectCount(), objects) << c.name;
        EXPECT_EQ(f.Undo().GetUndoCount(), steps) << c.name;
        EXPECT_EQ(f.Manager().GetLayerCount(), 2u) << c.name;
        EXPECT_FALSE(f.Manager().GetLayer(0)->IsDeleted()) << c.name;
        EXPECT_EQ(f.Manager().GetCurrentLayer(), f.layer) << c.name;
        EXPECT_EQ(f.trigger->GetValue(), 3) << c.name;
        EXPECT_EQ(f.Manager().GetUpdateCount(), 0) << c.name;
    }
}

// A paste of such zones, as another process's clipboard may bring it, is refused whole with
// the damaged-data failure; the kernel keeps its own objects and ends cleanly.
TEST(DrawStore, APasteOfLoopedZonesIsRefusedWhole)
{
    for (const DamagedTable& c : LoopedZones()) {
        SCOPED_TRACE(c.name);
        Diagram f;
        const std::size_t objects = f.Table().GetObjectCount();
        f.Undo().ClearAll();
        CQNArch archive(static_cast<const void*>(c.bytes.data()), c.bytes.size(), true);
        std::vector<std::int32_t> pasted;
        EXPECT_FALSE(f.kernel.PasteObjects(archive, &pasted));
        EXPECT_EQ(archive.GetFailure(), EQNArchFailure::BadValue);
        EXPECT_TRUE(pasted.empty());
        EXPECT_EQ(f.Table().GetObjectCount(), objects);
        EXPECT_EQ(f.Undo().GetUndoCount(), 0);
        EXPECT_EQ(f.Manager().GetUpdateCount(), 0);
        EXPECT_TRUE(f.handle->HasListener(f.drawing));
    }
}

// A paste makes new objects and leaves the listed drawings alone: the pasted handle hears
// its pasted drawing again, and what was listed before stays listed and found.
TEST(DrawStore, APasteReattachesWhatItMadeAndKeepsTheListedDrawings)
{
    Diagram a;
    auto file = CQNMemoryFile::MakeGrowable(4096, 4096);
    {
        CQNArch archive(*file, false);
        ASSERT_TRUE(a.kernel.CopyObjects(archive, {a.drawing->GetID(), a.handle->GetID()}));
        archive.Flush();
    }
    Diagram b;
    std::vector<std::int32_t> pasted;
    {
        CQNArch archive(static_cast<const void*>(file->GetBuffer()), static_cast<std::size_t>(file->Tell()), true);
        ASSERT_TRUE(b.kernel.PasteObjects(archive, &pasted));
    }
    CTestDrawing* drawing = nullptr;
    CQNDActiveZone* handle = nullptr;
    for (std::int32_t id : pasted) {
        auto* object = dynamic_cast<CQNDObject*>(b.Table().FindObject(id));
        if (auto* d = dynamic_cast<CTestDrawing*>(object))
            drawing = d;
        else if (object && object->GetClassID() == &QN_CLASS_RECORD(CQNDRBActiveZone))
            handle = object->AsActiveZone();
    }
    ASSERT_NE(drawing, nullptr);
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(handle->HasListener(drawing));
    EXPECT_TRUE(b.handle->HasListener(b.drawing));
    EXPECT_EQ(b.Manager().Count(), 1u);
    EXPECT_EQ(b.Manager().At(0), b.drawing);
}

// The loop check marks the objects of a chain by id: on random tables of zones whose owners
// form trees, with now and then an owner further down the same tree, an owner that was not
// stored or a zone among its own listeners, a table is refused exactly when a plain walk of
// the stored owners finds a chain coming back on itself or a zone hearing itself.
TEST(DrawStore, RandomOwnerChainsAreRefusedExactlyWhenOneClosesALoop)
{
    int refused = 0;
    for (unsigned seed = 1; seed <= 60; ++seed) {
        std::mt19937 random(seed);
        const int n = 2 + static_cast<int>(random() % 40);
        std::vector<std::int32_t> ids(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            ids[static_cast<std::size_t>(i)] = 4 + 3 * i;
        std::shuffle(ids.begin(), ids.end(), random);
        std::vector<int> owner(static_cast<std::size_t>(n), -1); // an index, -1 none, -2 not stored
        std::vector<bool> hearsItself(static_cast<std::size_t>(n), false);
        for (int i = 0; i < n; ++i) {
            const unsigned pick = random() % 100;
            if (i > 0 && pick < 70)
                owner[static_cast<std::size_t>(i)] = static_cast<int>(random() % static_cast<unsigned>(i));
            else if (pick < 73)
                owner[static_cast<std::size_t>(i)] = static_cast<int>(random() % static_cast<unsigned>(n));
            else if (pick < 78)
                owner[static_cast<std::size_t>(i)] = -2;
            hearsItself[static_cast<std::size_t>(i)] = random() % 150 == 0;
        }
        bool loop = false;
        for (int i = 0; i < n && !loop; ++i) {
            std::vector<bool> seen(static_cast<std::size_t>(n), false);
            for (int o = i; o >= 0 && !loop; o = owner[static_cast<std::size_t>(o)]) {
                loop = seen[static_cast<std::size_t>(o)];
                seen[static_cast<std::size_t>(o)] = true;
            }
            loop = loop || hearsItself[static_cast<std::size_t>(i)];
        }
        const std::vector<std::uint8_t> bytes = Bytes([&](CQNArch& a) {
            a.WriteUInt(2).WriteUInt(static_cast<std::uint32_t>(n));
            for (int i = 0; i < n; ++i) {
                const int o = owner[static_cast<std::size_t>(i)];
                const std::int32_t id = ids[static_cast<std::size_t>(i)];
                WriteZone(a, id, o == -2 ? 1000 : o < 0 ? -1 : ids[static_cast<std::size_t>(o)],
                          hearsItself[static_cast<std::size_t>(i)] ? std::vector<std::int32_t>{id}
                                                                   : std::vector<std::int32_t>{});
            }
        });
        DrawKernelFixture f;
        EXPECT_EQ(LoadKernel(f.kernel, bytes), !loop) << "seed " << seed;
        refused += loop ? 1 : 0;
    }
    EXPECT_GT(refused, 5);
    EXPECT_LT(refused, 55);
}

} // namespace
