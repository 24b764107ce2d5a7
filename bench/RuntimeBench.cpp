// Costs of the per-frame work of the game runtime, each beside its floor (the
// least the same work could cost, measured in the same binary):
//   BM_TimerPassNoneDue       a pass over 1,000 timers, none due
//   BM_FloorFlatScan1000      1,000 doubles in a flat array, each decreased and
//                             compared as a timer's time left is
//   BM_TimerPassSixteenDue    1,000 repeating timers of periods 0.5 to 2 s at 60
//                             frames a second (about 16 fall due every pass)
//   BM_TimerPassAllDue        1,000 repeating timers, every one due every pass
//   BM_TimerPassReArming      1,000 one-shots, each setting itself again
//   BM_TimerPass1000/N        1,000 repeating timers of which N are due
//   BM_Dispatch100            a slot's dispatcher of 100 listeners, raised once
//   BM_FloorFunctionCalls100  100 plain std::function calls
//   BM_RhythmBeat100          a music beat to 100 listeners through the bus
// Every benchmark reports the heap allocations of one pass ("allocs/pass").
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "CountingNew.h"
#include "engine/Audio.h"
#include "engine/Callback.h"
#include "engine/Log.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Rhythm.h"
#include "game/runtime/Timer.h"

namespace {

constexpr int kPassTimers = 1000;

// Runs the loop body through the state and reports the allocations per run.
template <class Body>
void measure(benchmark::State& state, Body&& body) {
    const std::uint64_t before = counting::allocations();
    for (auto _ : state) body();
    state.counters["allocs/pass"] =
        static_cast<double>(counting::allocations() - before) / static_cast<double>(state.iterations());
}

// 1,000 repeating timers of the periods, each counting its calls; then passes
// of the frame's duration.
void timerPasses(benchmark::State& state, double frame, const std::function<double(int)>& periodOf) {
    lyrecast::Timer timer;
    long long calls = 0;
    std::vector<lyrecast::TimerRoutine> routines;
    routines.reserve(kPassTimers);
    for (int i = 0; i < kPassTimers; ++i) {
        routines.emplace_back([&calls] { ++calls; });
        timer.setTimer(routines.back(), periodOf(i));
    }
    for (int i = 0; i < 120; ++i) timer.update(frame);  // every timer has fired once
    calls = 0;
    measure(state, [&] { timer.update(frame); });
    benchmark::DoNotOptimize(calls);
    state.counters["calls/pass"] = static_cast<double>(calls) / static_cast<double>(state.iterations());
}

void BM_TimerPassNoneDue(benchmark::State& state) {
    timerPasses(state, 1.0 / 30, [](int) { return 1e9; });
}
BENCHMARK(BM_TimerPassNoneDue);

void BM_FloorFlatScan1000(benchmark::State& state) {
    std::vector<double> left(kPassTimers, 1e9);
    long long due = 0;
    measure(state, [&] {
        for (double& l : left) {
            l -= 1.0 / 30;
            if (l <= 1e-9) ++due;
        }
        benchmark::ClobberMemory();
    });
    benchmark::DoNotOptimize(due);
}
BENCHMARK(BM_FloorFlatScan1000);

void BM_TimerPassSixteenDue(benchmark::State& state) {
    timerPasses(state, 1.0 / 60, [](int i) { return 0.5 + 1.5 * i / (kPassTimers - 1); });
}
BENCHMARK(BM_TimerPassSixteenDue);

void BM_TimerPassAllDue(benchmark::State& state) {
    timerPasses(state, 1.0 / 30, [](int) { return 0.0; });
}
BENCHMARK(BM_TimerPassAllDue);

void BM_TimerPass1000(benchmark::State& state) {
    const int due = static_cast<int>(state.range(0));
    timerPasses(state, 1.0 / 30, [due](int i) { return i < due ? 0.0 : 1e9; });
}
BENCHMARK(BM_TimerPass1000)->Arg(0)->Arg(100)->Arg(1000);

void BM_TimerPassReArming(benchmark::State& state) {
    lyrecast::Timer timer;
    std::vector<lyrecast::TimerRoutine> routines;
    for (int i = 0; i < kPassTimers; ++i) {
        routines.emplace_back([&timer] { timer.setTimeout(0.0); });
        timer.setTimeout(routines.back(), 0.0);
    }
    for (int i = 0; i < 4; ++i) timer.update(1.0 / 30);
    measure(state, [&] { timer.update(1.0 / 30); });
    if (timer.size() != kPassTimers) state.SkipWithError("the timers did not re-arm");
}
BENCHMARK(BM_TimerPassReArming);

void BM_Dispatch100(benchmark::State& state) {
    zorv::Slot<void(int)> slot;
    long long sum = 0;
    for (int i = 0; i < 100; ++i) slot = lyrecast::hookFunction(slot, zorv::Fn<void(int)>([&sum](int n) { sum += n; }));
    measure(state, [&] { slot(1); });
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_Dispatch100);

void BM_FloorFunctionCalls100(benchmark::State& state) {
    std::vector<std::function<void(int)>> calls;
    long long sum = 0;
    for (int i = 0; i < 100; ++i) calls.emplace_back([&sum](int n) { sum += n; });
    measure(state, [&] {
        for (const auto& f : calls) f(1);
    });
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_FloorFunctionCalls100);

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
    measure(state, [&] { audio.onBeat(1, 2); });
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_RhythmBeat100);

}  // namespace
