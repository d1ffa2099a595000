// Task rows in large workspaces: adding one task and undoing it (one row made, the row map
// of the manager's snapshot changed and restored), with rows on and, for comparison, with
// no row managers at all; and 100,000 task rows tested against a three-condition filter.
#include "appdata/GTFilterCatalogue.h"
#include "model/GTCalendarManagerMS.h"
#include "tests/appdata/RowsFixture.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

qn::test::TestApplicationSettings& Settings()
{
    static qn::test::TestApplicationSettings settings;
    return settings;
}

// One workspace per size and mode, made once: a project with n one-day tasks.
struct Workspace {
    RowViews views;
    std::unique_ptr<DocumentWorkspace> w;
    CGTProject* project = nullptr;

    Workspace(std::int64_t tasks, bool rows)
    {
        w = std::make_unique<DocumentWorkspace>(Settings(), rows ? &views : nullptr);
        project = w->projects().CreateProject();
        CQNUpdateBracket<CQNKernel> update(w->kernel());
        for (std::int64_t i = 0; i < tasks; ++i) {
            IGTTask* task = project->GetSummary()->InsertChild(-1);
            task->SetName(i % 3 ? u"Pour concrete" : u"Inspect");
            task->SetDuration((1.0 + static_cast<double>(i % 5)) / 3.0, GTDurationDays);
        }
    }
};

Workspace& Get(std::int64_t tasks, bool rows)
{
    static std::map<std::pair<std::int64_t, bool>, std::unique_ptr<Workspace>> made;
    auto& slot = made[{tasks, rows}];
    if (!slot)
        slot = std::make_unique<Workspace>(tasks, rows);
    return *slot;
}

void AddTaskAndUndo(benchmark::State& state, bool rows)
{
    Workspace& ws = Get(state.range(0), rows);
    for (auto _ : state) {
        {
            CQNUpdateBracket<CQNKernel> update(ws.w->kernel());
            ws.project->GetSummary()->InsertChild(-1);
        }
        ws.w->doc->Undo();
    }
    if (rows)
        state.counters["rows"] = static_cast<double>(ws.views.tasks->GetRowCount());
}

void BM_AddTaskAndUndo_RowsOn(benchmark::State& state)
{
    AddTaskAndUndo(state, true);
}
void BM_AddTaskAndUndo_RowsOff(benchmark::State& state)
{
    AddTaskAndUndo(state, false);
}
BENCHMARK(BM_AddTaskAndUndo_RowsOn)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddTaskAndUndo_RowsOff)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Name contains "CONCRETE", duration of at least 2 days, completion below 50 percent: two in
// three rows pass the first test, so every row runs at least two items.
void BM_FilterTaskRows(benchmark::State& state)
{
    Workspace& ws = Get(state.range(0), true);
    CQNFilter filter(0);
    filter.SetType(1);
    auto name = GTCreateFilterItem(1, 1);
    name->SetCondition(QNFilterContains);
    static_cast<CQNFilterItemString&>(*name).SetValue(u"concrete");
    auto duration = GTCreateFilterItem(1, 4);
    duration->SetCondition(QNFilterGreaterOrEqual);
    static_cast<CQNFilterItemDuration&>(*duration).SetValue(2.0, 2);
    auto complete = GTCreateFilterItem(1, 5);
    complete->SetCondition(QNFilterLess);
    static_cast<CQNFilterItemDouble&>(*complete).SetValue(50.0);
    filter.AddItem(std::move(name));
    filter.AddItem(std::move(duration));
    filter.AddItem(std::move(complete));
    const CQNFilterContextDuration context(dynamic_cast<IGTCalendarManagerMS*>(
        ws.w->kernel().GetObjectManager()->GetManagerObject(kGTClassCalendarManagerMS)));
    std::int64_t shown = 0;
    for (auto _ : state) {
        shown = 0;
        ws.views.tasks->ForEachRow([&](const CGTTaskData& row) { shown += filter.Test(row, &context) ? 1 : 0; });
        benchmark::DoNotOptimize(shown);
    }
    state.counters["shown"] = static_cast<double>(shown);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(ws.views.tasks->GetRowCount()));
}
BENCHMARK(BM_FilterTaskRows)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

#include "kernel/QNCowMap.h"
#include "kernel/QNStateUndoManager.h"

namespace {

// The row map alone, as a snapshot field: one entry added in an update, then undone, in a
// map of n entries; std::map copies the whole map at the first write of each update.
template <class TMap>
struct MapFields {
    TMap rows;
    bool operator==(const MapFields&) const = default;
};

template <class TMap>
class MapHolder : public CQNStateUndoObject {
public:
    using Prop = CQNStateRecordT<MapFields<TMap>>;
    using CQNStateUndoObject::CQNStateUndoObject;
    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override { return std::make_unique<Prop>(); }
};

template <class TMap>
void RowMapAddAndUndo(benchmark::State& state)
{
    using Holder = MapHolder<TMap>;
    CQNStateUndoManager undo;
    undo.BeginUpdate();
    auto* holder = new Holder(&undo); // the manager destroys what it still tracks
    const auto n = static_cast<std::int32_t>(state.range(0));
    for (std::int32_t id = 0; id < n; ++id)
        holder->template GetStateT<typename Holder::Prop>()->rows.insert_or_assign(id, nullptr);
    undo.EndUpdate();
    for (auto _ : state) {
        undo.BeginUpdate();
        holder->template GetStateT<typename Holder::Prop>()->rows.insert_or_assign(n, nullptr);
        undo.EndUpdate();
        undo.Undo();
    }
}

void BM_RowMapAddAndUndo_CowMap(benchmark::State& state)
{
    RowMapAddAndUndo<CQNCowMap<std::int32_t, void*>>(state);
}
void BM_RowMapAddAndUndo_StdMap(benchmark::State& state)
{
    RowMapAddAndUndo<std::map<std::int32_t, void*>>(state);
}
BENCHMARK(BM_RowMapAddAndUndo_CowMap)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RowMapAddAndUndo_StdMap)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace
