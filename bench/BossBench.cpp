// The cost of one beat of the boss fight's music through the song map and a
// stage's action manager: the rhythm bus's dispatch, the song's note lookup
// (and its note events), the stage's beat slot and the manager's counting,
// with a step re-armed on every beat so a wait completes each time. The beats
// walk bars 1 to 95 over and over, so synth, gap and attack notes all occur.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "CountingNew.h"
#include "GameBench.h"
#include "game/boss/GoldMasterBattle.h"
#include "game/boss/Song.h"
#include "game/runtime/Callbacks.h"

namespace {

void BM_BossBeat(benchmark::State& state) {
    bench::GameEngine game;
    lyrecast::Runtime* rt = nullptr;
    game.registry.addScene("fixtureboss", [&rt](lyrecast::Runtime& r) { rt = &r; });
    game.engine.loadScene("fixtureboss");

    lyrecast::goldmaster::Song song(*rt);
    song.start();
    zorv::Slot<void(int, int)> stageBeat;
    long long steps = 0;
    lyrecast::goldmaster::ActionManager* m = nullptr;
    lyrecast::goldmaster::ActionManager manager(*rt, stageBeat, song,
                                                 lyrecast::goldmaster::ActionManager::DoAction(
                                                     [&steps, &m](const std::string&) {
                                                         ++steps;
                                                         m->setNextAction("beat", std::string("onNextBeat"));
                                                     }));
    m = &manager;
    manager.start();
    manager.setNextAction("beat", std::string("onNextBeat"));
    manager.setNextAction("synth", std::string("onNextSynth"));
    const zorv::Fn<void(int, int)> relay([&stageBeat](int bar, int beat) { lyrecast::safeCall(stageBeat, bar, beat); });
    rt->rhythm().addListener(relay, "onBeat");

    int bar = 1, beat = 1;
    for (auto _ : state) {
        rt->rhythm().beat(bar, beat);
        if (++beat > 4) {
            beat = 1;
            if (++bar > 95) bar = 1;
        }
    }
    rt->rhythm().removeListener(relay, "onBeat");
    benchmark::DoNotOptimize(steps);
    state.counters["steps/beat"] = benchmark::Counter(static_cast<double>(steps) / state.iterations());
}
BENCHMARK(BM_BossBeat);

}  // namespace

namespace {

// One frame of the finale's busiest volleys (bars 83 to 86: a shot or a
// corner volley on almost every beat, up to three projectiles in flight),
// against the frame goal of 50 µs. The whole fight is played from its start
// (the hero returning every probe of the rally) up to bar 83 outside the
// timing, then each frame of bars 83 to 86 is one iteration; when bar 86 has
// passed the fight is played again.
struct BossFight {
    bench::GameEngine game;
    lyrecast::Runtime* rt = nullptr;
    lyrecast::goldmaster::Arena* arena = nullptr;
    int bar = 0;
    zorv::Fn<void(int, int)> bars;

    BossFight() {
        game.registry.addScene("fixtureboss", [this](lyrecast::Runtime& r) { rt = &r; });
        game.engine.loadScene("fixtureboss");
        arena = lyrecast::goldmaster::GoldMasterBattle_start(*rt).get();
        bars = zorv::Fn<void(int, int)>([this](int b, int) { bar = b; });
        rt->rhythm().addListener(bars, "onBeat");
        arena->start();
        while (bar < 83) frame();
        arena->Rezuze->health = 1000;  // the volleys may wound her freely
    }
    ~BossFight() { rt->rhythm().removeListener(bars, "onBeat"); }
    void frame() {
        if (arena->probe->stateName() == "hittable") arena->Rezuze->onAttack(*arena->Rezuze, "R");
        game.engine.frame();
    }
};

void BM_BossFinaleVolleyFrame(benchmark::State& state) {
    auto fight = std::make_unique<BossFight>();
    std::uint64_t allocs = 0;
    long long frames = 0, allocating = 0;
    for (auto _ : state) {
        if (fight->bar > 86) {
            state.PauseTiming();
            fight = std::make_unique<BossFight>();
            state.ResumeTiming();
        }
        const auto before = counting::allocations();
        fight->frame();
        const auto made = counting::allocations() - before;
        allocs += made;
        if (made) ++allocating;
        ++frames;
    }
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(frames));
    // The share of frames that allocate at all (those with a launch, a break,
    // a beam or a step of the music's events; the frames between allocate
    // nothing).
    state.counters["allocating"] = benchmark::Counter(static_cast<double>(allocating) / static_cast<double>(frames));
    state.counters["goal_us"] = 50;
}
BENCHMARK(BM_BossFinaleVolleyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
