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
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Persistence.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "scenes/Scenes.h"

namespace {

void BM_WoodsFrame(benchmark::State& state) {
    lyrecast::GameRegistry registry;
    lyrecast::registerGame(registry);
    zorv::EngineOptions options;
    options.dataDir = LYRECAST_DATA_DIR;
    options.fps = 30;
    zorv::Engine engine(options);
    engine.log().setKeep(false);
    engine.setScriptFactory(lyrecast::makeScriptFactory(registry));
    auto reload = [&engine] {
        engine.persistence().reset();
        engine.loadScene("fixturewoods");
        engine.runFor(2);  // the late rabbit has started
    };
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
        const std::uint64_t before = bench::allocations();
        engine.frame();
        allocs += bench::allocations() - before;
    }
    state.counters["allocs/frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WoodsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
