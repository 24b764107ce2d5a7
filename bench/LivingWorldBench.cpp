// One frame of the woods fixture with all its animals and the wind running:
// two rabbits idling and hopping, a buck and a doe idling, two sheep grazing,
// the wind's ramps and its chimes, the hero standing. The scene is loaded
// again every 36 s of game time (one wind loop), outside the timing, so the
// measured frames cover the whole wind pattern. Reports the heap allocations
// of a frame ("allocs/frame"): the animals' new plays (an action starting on
// a thread) allocate, the frames between them do not.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "CountingNew.h"
#include "GameBench.h"

namespace {

void BM_WoodsFrame(benchmark::State& state) {
    bench::GameEngine game;
    const auto reload = [&game] { game.reload("fixturewoods", 2); };  // the late rabbit has started
    reload();
    int frames = 0;
    std::uint64_t allocs = 0;
    for (auto _ : state) {
        if (++frames == 30 * 36) {
            state.PauseTiming();
            reload();
            frames = 0;
            state.ResumeTiming();
        }
        const std::uint64_t before = counting::allocations();
        game.engine.frame();
        allocs += counting::allocations() - before;
    }
    state.counters["allocs/frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WoodsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
