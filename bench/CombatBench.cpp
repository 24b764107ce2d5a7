// The cost of one frame of the bear duel in the middle of the fight: the
// combatants' threads, the HUD's actions, the timers of the stage and the
// hero's states, the scene's own update. Every 300 frames (10 s of the fight)
// the scene is loaded again and played on to the same point, outside the
// timing, so every measured frame lies between 8 s and 18 s of the fight
// (stage 1's strike to stage 2's).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Persistence.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "scenes/Scenes.h"

namespace {

void BM_BearBattleFrame(benchmark::State& state) {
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
        engine.loadScene("bearbattle");
        engine.runFor(8);
    };
    reload();
    int frames = 0;
    for (auto _ : state) {
        if (++frames == 300) {
            state.PauseTiming();
            reload();
            frames = 0;
            state.ResumeTiming();
        }
        engine.frame();
    }
}
BENCHMARK(BM_BearBattleFrame);

}  // namespace
