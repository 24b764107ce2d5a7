// A scene of 20 emitters running together: 3 s of frames at 30 frames a
// second, the timer pass emitting and the pool advancing every particle.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/Particles.h"
#include "engine/Random.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Timer.h"

namespace {

using lyrecast::EmitterArg;
using lyrecast::EmitterPtr;
using zorv::Colour;
using zorv::Vector3;

// Each iteration builds the random source, pool, timer and emitters anew inside the timed loop, so
// their setup and teardown count in the result along with the 90 frames.
void BM_TwentyEmittersThreeSeconds(benchmark::State& state) {
    std::size_t peak = 0;
    for (auto _ : state) {
        // The same seed on every pass restarts the same random sequence, which keeps iterations
        // comparable.
        zorv::Random random(11);
        zorv::ParticleManager pool(random, 4096);
        lyrecast::Timer timer;
        Vector3 moving(0, 0, 0);
        // Declared after the pool, random source and timer it is given, so it is destroyed before
        // them.
        lyrecast::ParticleEmitters host(lyrecast::EmitterServices{
            pool, random, timer, [&timer] { return timer.currentTime(); }, [] { return Vector3(5, 5, 0); },
            [](const std::string&, const std::optional<Vector3>&) {}, nullptr, {}, {}});
        // Captures by reference: each call returns the position as the frame loop last set it, so
        // emitters holding this need no new setup to move.
        const lyrecast::PositionFn follow([&moving] { return moving; });
        const Colour c(200, 100, 50, 255);
        const std::vector<std::pair<const char*, std::vector<EmitterArg>>> scene = {
            {"DotsRise", {Vector3(0, 0, 0)}},
            {"GourdSprinkles", {follow}},
            {"GourdLocation", {follow}},
            {"LyrecastSelected", {follow}},
            {"CabinSmoke", {Vector3(10, 0, 0)}},
            {"GroundGhoul", {follow}},
            {"ProbeSprinkles", {follow}},
            {"ProbeTrails", {follow}},
            {"LyrecastTouchSprinkles", {follow}},
            {"trigonSpumeOutwards", {Vector3(), c}},
            {"trigonReplicants", {Vector3(), c}},
            {"ProbeGather", {follow}},
            {"LyrecastOmni", {follow, 35.0}},
            {"ImpactSparks", {Vector3()}},
            {"EnterExit", {Vector3(100, 0, 0)}},
            {"SoulSuck", {zorv::Rect(0, 0, 10, 10), zorv::Rect(50, 50, 5, 5)}},
            {"TriangleFlare", {follow}},
            {"TrianglesDown", {Vector3()}},
            {"GroundEffect", {Vector3()}},
            {"LyrecastTouchTrails", {follow}},
        };
        // Holds the returned handles until the iteration ends.
        std::vector<EmitterPtr> running;
        for (const auto& [name, args] : scene) running.push_back(host.setup(name, args));
        for (int f = 0; f < 90; ++f) {
            // Runs from the origin at frame 0 to (267, 44.5, 0) at frame 89, and is set before the
            // timer pass so that emission reads this frame's place.
            moving = Vector3(f * 3.0, f * 0.5, 0);
            // The timer goes first, so particles emitted in this frame are already advanced by the
            // pool update below.
            timer.update(1.0 / 30);
            pool.update(1.0 / 30);
            if (pool.liveCount() > peak) peak = pool.liveCount();
        }
        benchmark::DoNotOptimize(pool.liveCount());
    }
    // The highest count after any frame of any iteration, not an average.
    state.counters["peak_live_particles"] = static_cast<double>(peak);
    // As a rate, the total is divided by the measured time: 10 iterations in 0.5 s give 900 / 0.5
    // = 1800 frames a second.
    state.counters["frames"] = benchmark::Counter(90.0 * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TwentyEmittersThreeSeconds)->Unit(benchmark::kMillisecond);

}  // namespace
