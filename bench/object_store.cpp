// Object store throughput: 1,000,000 small nodes (value, short name, one reference to the next
// node) stored as item 30 of a container into memory, and loaded into a fresh kernel: every
// object re-created through its factory under a new id and every reference re-linked.
#include "tests/support/NodeModel.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kNodes = 1000000;

using qn::test::Node;
using qn::test::NodeModel;
using qn::test::NodeProp;

NodeModel& Source()
{
    static NodeModel* model = [] {
        auto* m = new NodeModel;
        CQNUpdateBracket<CQNKernel> update(*m->kernel);
        Node* previous = nullptr;
        for (int i = 0; i < kNodes; ++i) {
            auto* node = static_cast<Node*>(m->objects().CreateObject(qn::test::kNodeID));
            NodeProp& p = node->Edit();
            p.value = i;
            p.name = u"Task " + std::u16string(1, char16_t(u'0' + i % 10));
            if (previous)
                previous->Edit().next = node;
            previous = node;
        }
        return m;
    }();
    return *model;
}

const std::vector<std::uint8_t>& Stored()
{
    static const std::vector<std::uint8_t> bytes = Source().Save();
    return bytes;
}

void BM_ObjectStoreStore(benchmark::State& state)
{
    NodeModel& source = Source();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::vector<std::uint8_t> stored = source.Save();
        bytes = stored.size();
        benchmark::DoNotOptimize(stored.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
    state.counters["objects/s"] = benchmark::Counter(double(kNodes) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ObjectStoreStore)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ObjectStoreLoad(benchmark::State& state)
{
    const std::vector<std::uint8_t>& bytes = Stored();
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<NodeModel>();
        state.ResumeTiming();
        if (!target->Load(bytes))
            state.SkipWithError("load failed");
        state.PauseTiming();
        target.reset(); // tearing down a million objects is not loading
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes.size()) * state.iterations());
    state.counters["objects/s"] = benchmark::Counter(double(kNodes) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ObjectStoreLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

// Baseline for the load: the same million nodes made directly in one update, no archive.
void BM_KernelCreateNodes(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<NodeModel>();
        state.ResumeTiming();
        {
            CQNUpdateBracket<CQNKernel> update(*target->kernel);
            Node* previous = nullptr;
            for (int i = 0; i < kNodes; ++i) {
                auto* node = static_cast<Node*>(target->objects().CreateObject(qn::test::kNodeID));
                NodeProp& p = node->Edit();
                p.value = i;
                p.name = u"Task " + std::u16string(1, char16_t(u'0' + i % 10));
                if (previous)
                    previous->Edit().next = node;
                previous = node;
            }
        }
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
    state.counters["objects/s"] = benchmark::Counter(double(kNodes) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_KernelCreateNodes)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
