// The replay of a sent file: one element with very many attributes costs time linear in them
// (compare the two sizes' times in one run: about 10x, not 100x).
#include "TreeReplay.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

void BM_ReplayManyAttributes(benchmark::State& state) {
    nlohmann::json attributes = nlohmann::json::object();
    for (int i = 0; i < state.range(0); ++i)
        attributes["AXExtra" + std::to_string(i)] = i;
    const nlohmann::json file{{"tree", {{"id", 0}, {"attributes", std::move(attributes)}}}};
    for (auto _ : state) {
        ax::MemoryTree tree;
        benchmark::DoNotOptimize(pelorin::replayTree(tree, file));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReplayManyAttributes)
    ->Arg(10000)
    ->Arg(100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

} // namespace
