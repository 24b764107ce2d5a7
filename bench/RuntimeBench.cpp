// Costs of the per-frame work of the game runtime: one timer pass over many
// timers, and one callback dispatch to many listeners.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/Audio.h"
#include "engine/Callback.h"
#include "engine/Log.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Rhythm.h"
#include "game/runtime/Timer.h"

namespace {

// A pass over 1,000 repeating timers; range(0) of them fall due every pass
// (period 0), the rest wait (a period far longer than the run).
void BM_TimerPass1000(benchmark::State& state) {
    lyrecast::Timer timer;
    long long calls = 0;
    std::vector<lyrecast::TimerRoutine> routines;
    const int due = static_cast<int>(state.range(0));
    for (int i = 0; i < 1000; ++i) {
        routines.emplace_back([&calls] { ++calls; });
        timer.setTimer(routines.back(), i < due ? 0.0 : 1e9);
    }
    for (auto _ : state) timer.update(1.0 / 30);
    benchmark::DoNotOptimize(calls);
    state.counters["calls/pass"] = benchmark::Counter(static_cast<double>(calls) / state.iterations());
}
BENCHMARK(BM_TimerPass1000)->Arg(0)->Arg(100)->Arg(1000);

// A pass in which each of the 1,000 callbacks re-arms itself as a one-shot.
void BM_TimerPass1000ReArming(benchmark::State& state) {
    lyrecast::Timer timer;
    std::vector<lyrecast::TimerRoutine> routines;
    for (int i = 0; i < 1000; ++i) {
        routines.emplace_back([&timer] { timer.setTimeout(0.0); });
        timer.setTimeout(routines.back(), 0.0);
    }
    for (auto _ : state) timer.update(1.0 / 30);
    benchmark::DoNotOptimize(timer.size());
}
BENCHMARK(BM_TimerPass1000ReArming);

// A slot holding a dispatcher of 100 listeners, raised once.
void BM_Dispatch100(benchmark::State& state) {
    zorv::Slot<void(int)> slot;
    long long sum = 0;
    for (int i = 0; i < 100; ++i) slot = lyrecast::hookFunction(slot, zorv::Fn<void(int)>([&sum](int n) { sum += n; }));
    for (auto _ : state) slot(1);
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_Dispatch100);

// The music bus: a beat passed to 100 listeners through the driver's slot.
void BM_RhythmBeat100(benchmark::State& state) {
    zorv::EventLog log;
    zorv::AudioDriver audio(log, "");
    lyrecast::Rhythm rhythm(lyrecast::MusicSlots::of(audio));
    long long sum = 0;
    std::vector<lyrecast::BeatListener> listeners;
    for (int i = 0; i < 100; ++i) {
        listeners.emplace_back([&sum](int bar, int beat) { sum += bar + beat; });
        rhythm.addListener(listeners.back());
    }
    for (auto _ : state) audio.onBeat(1, 2);
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_RhythmBeat100);

}  // namespace
