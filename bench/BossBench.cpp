// The cost of one beat of the boss fight's music through the song map and a
// stage's action manager: the rhythm bus's dispatch, the song's note lookup
// (and its note events), the stage's beat slot and the manager's counting,
// with a step re-armed on every beat so a wait completes each time. The beats
// walk bars 1 to 95 over and over, so synth, gap and attack notes all occur.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "game/boss/Song.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "scenes/Scenes.h"

namespace {

void BM_BossBeat(benchmark::State& state) {
    lyrecast::GameRegistry registry;
    lyrecast::registerGame(registry);
    lyrecast::Runtime* rt = nullptr;
    registry.addScene("fixtureboss", [&rt](lyrecast::Runtime& r) { rt = &r; });
    zorv::EngineOptions options;
    options.dataDir = LYRECAST_DATA_DIR;
    options.fps = 30;
    zorv::Engine engine(options);
    engine.log().setKeep(false);
    engine.setScriptFactory(lyrecast::makeScriptFactory(registry));
    engine.loadScene("fixtureboss");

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
