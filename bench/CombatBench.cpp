// The cost of one frame of the bear duel in the middle of the fight: the
// combatants' threads, the HUD's actions, the timers of the stage and the
// hero's states, the scene's own update. Every 300 frames (10 s of the fight)
// the scene is loaded again and played on to the same point, outside the
// timing, so every measured frame lies between 8 s and 18 s of the fight
// (stage 1's strike to stage 2's).
#include <benchmark/benchmark.h>

#include "GameBench.h"

namespace {

void BM_BearBattleFrame(benchmark::State& state) {
    bench::GameEngine game;
    game.reload("bearbattle", 8);
    int frames = 0;
    for (auto _ : state) {
        if (++frames == 300) {
            state.PauseTiming();
            game.reload("bearbattle", 8);
            frames = 0;
            state.ResumeTiming();
        }
        game.engine.frame();
    }
}
BENCHMARK(BM_BearBattleFrame);

}  // namespace
