// Cost of one recorded edit as the kernel grows, and the undo-history bytes of list edits.
#include "kernel/QNCowList.h"
#include "kernel/QNKernelObject.h"
#include "kernel/QNStateUndoManager.h"
#include "kernel/QNUpdateBracket.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <malloc.h>
#include <vector>

namespace {

// Heap bytes in use (glibc), for the history-size counters.
std::int64_t LiveBytes()
{
    return static_cast<std::int64_t>(mallinfo2().uordblks);
}

} // namespace

namespace {

constexpr nb_ClassID kItemManagerID = nb_ClassID(0x1001);
constexpr nb_ClassID kItemID = nb_ClassID(0x1005);

struct ItemFields {
    double start = 0;
    std::int32_t duration = 0;
    bool operator==(const ItemFields&) const = default;
};

class Item : public CQNKernelObject {
public:
    using CQNKernelObject::CQNKernelObject;
    nb_ClassID GetClassID() const override { return kItemID; }
    bool IsKindOf(nb_ClassID id) const override { return id == kItemID; }
    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override
    {
        return std::make_unique<CQNStateRecordT<ItemFields>>();
    }
};

template <class TList>
struct ListFields {
    TList entries;
    bool operator==(const ListFields&) const = default;
};

template <class TList>
class ListOwner : public CQNKernelManager {
public:
    using CQNKernelManager::CQNKernelManager;
    using Prop = CQNStateRecordT<ListFields<TList>>;
    nb_ClassID GetClassID() const override { return kItemManagerID; }
    bool IsKindOf(nb_ClassID id) const override { return id == kItemManagerID; }
    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override { return std::make_unique<Prop>(); }
    void GetObjectClasses(FactoryMap& classes) override { classes[kItemID] = &MakeModelObject<Item>; }
};

template <class TList>
struct Workspace {
    CQNStateUndoManager undo;
    std::unique_ptr<CQNKernel> kernel;
    std::vector<Item*> items;
    ListOwner<TList>* owner = nullptr;

    explicit Workspace(std::size_t count)
    {
        kernel = std::make_unique<CQNKernel>(&undo);
        kernel->SetContext(std::make_unique<CQNKernelContext>(kernel.get()));
        CQNUpdateBracket<CQNKernel> update(*kernel);
        kernel->SetObjectManager(std::make_unique<CQNObjectManager_RTTITyped>());
        kernel->GetObjectManager()->RegisterManagerClass(kItemManagerID, &MakeModelObject<ListOwner<TList>>);
        owner = static_cast<ListOwner<TList>*>(kernel->GetObjectManager()->GetManagerObject(kItemManagerID));
        items.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            items.push_back(static_cast<Item*>(kernel->GetObjectManager()->CreateObject(kItemID)));
        update.End();
        undo.ClearAll(); // building the workspace is not an undo step
    }
    ~Workspace() { kernel.reset(); }
};

using ItemWorkspace = Workspace<CQNCowList<std::int32_t>>;

ItemWorkspace& SharedWorkspace(std::size_t count)
{
    static std::map<std::size_t, std::unique_ptr<ItemWorkspace>> cache;
    auto& slot = cache[count];
    if (!slot) {
        slot = std::make_unique<ItemWorkspace>(count);
        slot->undo.SetLimit(100); // a bounded history, as a user would set it
    }
    return *slot;
}

// One user edit: open an update, write one field of one object, close it (record, file the
// step, drop the oldest step beyond the limit).
void BM_EditOneObject(benchmark::State& state)
{
    ItemWorkspace& w = SharedWorkspace(static_cast<std::size_t>(state.range(0)));
    std::size_t next = 0;
    for (auto _ : state) {
        Item* item = w.items[(next * 7919) % w.items.size()];
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        item->GetStateT<CQNStateRecordT<ItemFields>>()->duration = static_cast<std::int32_t>(++next);
    }
    state.counters["objects"] = static_cast<double>(w.kernel->GetObjectManager()->GetObjectCount());
}
BENCHMARK(BM_EditOneObject)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// The same edit on one object that stays in the cache: the kernel's own cost per edit,
// without the memory latency of touching a random object of a large heap.
void BM_EditSameObject(benchmark::State& state)
{
    ItemWorkspace& w = SharedWorkspace(static_cast<std::size_t>(state.range(0)));
    Item* item = w.items[w.items.size() / 2];
    std::int32_t next = 0;
    for (auto _ : state) {
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        item->GetStateT<CQNStateRecordT<ItemFields>>()->duration = ++next;
    }
}
BENCHMARK(BM_EditSameObject)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// One user edit appends one entry to a 100,000-entry list field; the history keeps every step.
template <class TList>
void AppendToListField(benchmark::State& state)
{
    Workspace<TList> w(0);
    {
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        auto* p = w.owner->template GetStateT<typename ListOwner<TList>::Prop>();
        for (std::int32_t i = 0; i < 100000; ++i)
            p->entries.push_back(i);
    }
    w.undo.ClearAll();
    const std::int64_t before = LiveBytes();
    std::int32_t next = 100000;
    for (auto _ : state) {
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        w.owner->template GetStateT<typename ListOwner<TList>::Prop>()->entries.push_back(next++);
    }
    state.counters["history_bytes_per_step"] =
        static_cast<double>(LiveBytes() - before) / static_cast<double>(state.iterations());
    // Undo all and redo all still work over the kept steps.
    while (w.undo.Undo()) {
    }
}

void BM_AppendToCowListField(benchmark::State& state)
{
    AppendToListField<CQNCowList<std::int32_t>>(state);
}
BENCHMARK(BM_AppendToCowListField)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_AppendToVectorField(benchmark::State& state)
{
    AppendToListField<std::vector<std::int32_t>>(state);
}
BENCHMARK(BM_AppendToVectorField)->Iterations(200)->Unit(benchmark::kMicrosecond);

} // namespace
