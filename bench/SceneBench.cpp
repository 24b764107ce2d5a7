// The real scenes of the game on the project's data, from an empty save:
//   BM_MeadowFrame / BM_CabinFrame          one frame of the scene once it runs:
//                                           the hero walking to and fro between
//                                           two nodes (sent on by her walker
//                                           whenever she stands), the scene's
//                                           own starters running (the counter
//                                           "music" says whether a cue plays)
//   BM_MeadowFrameFloor / BM_CabinFrameFloor the floor of that frame: each entity
//                                           the frame keeps awake touched once
//   BM_MeadowLoadStart / BM_CabinLoadStart  loading the scene and running its start
// A frame reports its heap allocations ("allocs/frame": none once the scene
// runs) and how many entities the scene has and keeps awake.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CountingNew.h"
#include "GameBench.h"
#include "engine/Audio.h"
#include "engine/Scene.h"
#include "engine/Walker.h"

namespace {

struct RealScene {
    const char* scene;
    int from, to;  // the hero's two nodes, away from the scene's exits
};

constexpr RealScene kMeadow{"mountainmeadow", 28, 19};
constexpr RealScene kCabin{"cabin", 2, 23};
constexpr const char* kHero = "TU_Rezuze";

// Sends the hero on to the other node when she stands.
void walkOn(zorv::Walker& hero, const RealScene& s) {
    if (!hero.isMoving()) hero.moveToNode(hero.currentNode() == s.to ? s.from : s.to);
}

// The scene loaded from an empty save and played for 20 s with the hero
// walking; false (with the benchmark's error) when it left the scene.
bool warmUp(benchmark::State& state, bench::GameEngine& game, const RealScene& s) {
    game.reload(s.scene, 0);
    for (int i = 0; i < 30 * 20; ++i) {
        if (auto* hero = game.engine.scene()->findAs<zorv::Walker>(kHero)) walkOn(*hero, s);
        game.engine.frame();
    }
    if (game.engine.scene()->name() != s.scene) {
        state.SkipWithError("the scene was left during the warm-up");
        return false;
    }
    if (!game.engine.scene()->findAs<zorv::Walker>(kHero)) {
        state.SkipWithError("the scene has no hero");
        return false;
    }
    return true;
}

void sceneFrame(benchmark::State& state, const RealScene& s) {
    bench::GameEngine game;
    if (!warmUp(state, game, s)) return;
    zorv::Walker& hero = game.engine.scene()->getAs<zorv::Walker>(kHero);
    std::uint64_t allocs = 0;
    std::size_t awake = 0;
    for (auto _ : state) {
        walkOn(hero, s);
        const std::uint64_t before = counting::allocations();
        game.engine.frame();
        allocs += counting::allocations() - before;
        awake += game.engine.scene()->awakeCount();
    }
    if (game.engine.scene()->name() != s.scene) state.SkipWithError("the scene was left while measuring");
    const auto frames = static_cast<double>(state.iterations());
    state.counters["allocs/frame"] = static_cast<double>(allocs) / frames;
    state.counters["awake"] = static_cast<double>(awake) / frames;
    state.counters["entities"] = static_cast<double>(game.engine.scene()->entities().size());
    state.counters["music"] = game.engine.audio().currentCue().empty() ? 0 : 1;  // a cue playing
}

void sceneFrameFloor(benchmark::State& state, const RealScene& s) {
    bench::GameEngine game;
    if (!warmUp(state, game, s)) return;
    std::vector<zorv::Entity*> awake;
    for (zorv::Entity* e : game.engine.scene()->entities())
        if (game.engine.scene()->isAwake(*e)) awake.push_back(e);
    for (auto _ : state) {
        for (zorv::Entity* e : awake) {
            e->setRotation(e->getRotation() + 1e-9);
            benchmark::DoNotOptimize(e);
        }
    }
    state.counters["awake"] = static_cast<double>(awake.size());
}

void sceneLoadStart(benchmark::State& state, const RealScene& s) {
    bench::GameEngine game;
    game.reload(s.scene, 0);  // the packages parsed once, as for every later load
    for (auto _ : state) {
        game.engine.loadScene(s.scene);
        benchmark::DoNotOptimize(game.engine.scene());
    }
    state.counters["entities"] = static_cast<double>(game.engine.scene()->entities().size());
}

void BM_MeadowFrame(benchmark::State& state) { sceneFrame(state, kMeadow); }
void BM_MeadowFrameFloor(benchmark::State& state) { sceneFrameFloor(state, kMeadow); }
void BM_MeadowLoadStart(benchmark::State& state) { sceneLoadStart(state, kMeadow); }
void BM_CabinFrame(benchmark::State& state) { sceneFrame(state, kCabin); }
void BM_CabinFrameFloor(benchmark::State& state) { sceneFrameFloor(state, kCabin); }
void BM_CabinLoadStart(benchmark::State& state) { sceneLoadStart(state, kCabin); }
BENCHMARK(BM_MeadowFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeadowFrameFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeadowLoadStart)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CabinFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CabinFrameFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CabinLoadStart)->Unit(benchmark::kMicrosecond);

}  // namespace
