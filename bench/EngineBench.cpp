// The engine under a busy scene: 200 entities (5 walkers walking a 10 x 10 node
// grid, a camera, 194 animated sprites, 20 of them with trigger ranges on the
// walkers), 50 game timers and a looping music cue.
//   BM_BusySceneFrame      one engine frame of that scene once it runs
//   BM_BusySceneLoadStart  loading the scene file and starting its script
//   BM_GridShortestPath    one path across the grid round closed nodes
//   BM_WalkersOnly         the walkers' own update for one frame
//   BM_FixtureLoadStart    loading and starting the largest fixture scene of
//                          the game's data (fixtureexitb, with its packages)
//   BM_FixtureFrame        one frame of that scene once it stands
// The frame reports its heap allocations ("allocs/frame"): none once the scene
// runs.
// The scene file is written to a fresh copy of the data folder under the
// system's temporary directory, so the project's data index stays as it is.
#include <benchmark/benchmark.h>

#include "CountingNew.h"
#include "GameBench.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "TestPaths.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/NodeGraph.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Walker.h"
#include "game/runtime/Timer.h"

namespace {

namespace fs = std::filesystem;

constexpr int kGrid = 10;        // nodes per side, 100 apart
constexpr int kWalkers = 5;
constexpr int kSprites = 194;
constexpr int kRanged = 20;      // sprites owning a range on a walker
constexpr int kTimers = 50;
const char* const kSceneName = "benchfield";
const char* const kCue = "FixtureWaltzLoop";

int nodeId(int col, int row) { return row * kGrid + col + 1; }

std::string sceneJson() {
    std::ostringstream o;
    o << "{\n\"music\": \"" << kCue << "\",\n\"nodes\": [";
    for (int row = 0; row < kGrid; ++row) {
        for (int col = 0; col < kGrid; ++col) {
            // A few closed nodes (group 2) make the walkers go round them.
            const bool closed = (col == 4 && row > 1 && row < 8) || (row == 5 && col > 5 && col < 9);
            o << (row || col ? ", " : "") << "{\"id\": " << nodeId(col, row) << ", \"position\": [" << col * 100
              << ", " << row * 100 << "]" << (closed ? ", \"lockGroup\": 2" : "") << "}";
        }
    }
    o << "],\n\"edges\": [";
    bool first = true;
    for (int row = 0; row < kGrid; ++row) {
        for (int col = 0; col < kGrid; ++col) {
            if (col + 1 < kGrid) {
                o << (first ? "" : ", ") << "[" << nodeId(col, row) << ", " << nodeId(col + 1, row) << "]";
                first = false;
            }
            if (row + 1 < kGrid) {
                o << (first ? "" : ", ") << "[" << nodeId(col, row) << ", " << nodeId(col, row + 1) << "]";
                first = false;
            }
        }
    }
    o << "],\n\"entities\": [\n{\"name\": \"Camera\", \"kind\": \"camera\"}";
    for (int w = 0; w < kWalkers; ++w)
        o << ",\n{\"name\": \"Walker" << w << "\", \"kind\": \"walker\", \"speed\": 150, \"locks\": [2], "
          << "\"startNode\": " << nodeId(w * 2, 0) << ", \"sheet\": \"walker\", \"animation\": \"walkS\", "
          << "\"animations\": {\"walkS\": {\"duration\": 0.8, \"loop\": true}}}";
    for (int s = 0; s < kSprites; ++s)
        o << ",\n{\"name\": \"Sprite" << s << "\", \"kind\": \"sprite\", \"position\": [" << (s * 37) % 1000 << ", "
          << (s * 53) % 1000 << "], \"sheet\": \"props\", \"animation\": \"" << (s % 2 ? "sway" : "blink")
          << "\", \"animations\": {\"sway\": {\"duration\": 1.5, \"loop\": true}, "
          << "\"blink\": {\"duration\": 0.4, \"loop\": false}}}";
    o << "],\n\"ranges\": [";
    for (int r = 0; r < kRanged; ++r)
        o << (r ? ", " : "") << "{\"name\": \"near" << r << "\", \"owner\": \"Sprite" << r * 9 << "\", \"watched\": \"Walker"
          << r % kWalkers << "\", \"radius\": 80}";
    o << "]\n}\n";
    return o.str();
}

// A copy of the project's data folder with the bench scene added.
class BenchData {
public:
    BenchData() {
        std::error_code ec;
        dir_ = fs::temp_directory_path() / ("lyrecast_enginebench_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::remove_all(dir_, ec);
        fs::create_directories(dir_);
        fs::copy(LYRECAST_DATA_DIR, dir_, fs::copy_options::recursive);
        std::ofstream(dir_ / "scenes" / (std::string(kSceneName) + ".json")) << sceneJson();
    }
    ~BenchData() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string path() const { return dir_.string(); }

private:
    fs::path dir_;
};

// The scene's script: 50 timers doing small pieces of work, and walkers that
// are sent on to a new node whenever they stand.
class BusyScript : public zorv::SceneScript {
public:
    BusyScript(zorv::Engine& engine, zorv::Scene& scene) : engine_(engine), scene_(scene) {}

    void start() override {
        for (int w = 0; w < kWalkers; ++w) {
            auto& walker = scene_.getAs<zorv::Walker>("Walker" + std::to_string(w));
            walker.onArrivedAt = [this](int, int) { ++arrivals_; };
            walkers_.push_back(&walker);
        }
        for (int i = 0; i < kTimers; ++i) {
            zorv::Entity* sprite = &scene_.get("Sprite" + std::to_string(i));
            const double period = 0.05 + 0.01 * i;
            if (i % 2) {
                timer_.setTimer([sprite] { sprite->setAlpha(sprite->getAlpha() > 0.5 ? 0.25 : 1.0); }, period);
            } else {
                // A timeout that sets itself again every time it fires.
                timer_.setTimeout(lyrecast::TimerRoutine([this, sprite, period] {
                                      sprite->setRotation(sprite->getRotation() + 5);
                                      timer_.setTimeout(period);
                                  }),
                                  period);
            }
        }
        sendWalkers();
    }

    void timerUpdate() override {
        timer_.update(engine_.time().getFrameTimeInSeconds());
        sendWalkers();
    }

    long arrivals() const { return arrivals_; }

private:
    void sendWalkers() {
        for (std::size_t w = 0; w < walkers_.size(); ++w) {
            zorv::Walker* walker = walkers_[w];
            if (walker->isMoving()) continue;
            // Targets spread over the grid, decided by the node and the walk count.
            const long leg = ++legs_[w];
            const int target = static_cast<int>((walker->currentNode() * 37 + leg * 11 + static_cast<long>(w) * 13) %
                                                 (kGrid * kGrid)) + 1;
            walker->moveToNode(target);
            if (!walker->isMoving()) walker->moveToNode(nodeId(static_cast<int>(w), kGrid - 1));
        }
    }

    zorv::Engine& engine_;
    zorv::Scene& scene_;
    lyrecast::Timer timer_;
    std::vector<zorv::Walker*> walkers_;
    std::vector<long> legs_ = std::vector<long>(kWalkers, 0);
    long arrivals_ = 0;
};

std::unique_ptr<zorv::Engine> makeEngine(const BenchData& data, BusyScript** script) {
    auto engine = std::make_unique<zorv::Engine>(bench::benchOptions(data.path()));
    engine->log().setKeep(false);
    engine->setScriptFactory([script](zorv::Engine& e, zorv::Scene& s) {
        auto made = std::make_unique<BusyScript>(e, s);
        if (script) *script = made.get();
        return made;
    });
    return engine;
}

void BM_BusySceneFrame(benchmark::State& state) {
    BenchData data;
    BusyScript* script = nullptr;
    auto engine = makeEngine(data, &script);
    engine->loadScene(kSceneName);
    // Everything under way, and every list grown to the size it keeps: the
    // walkers have walked their longest ways.
    for (int i = 0; i < 1800; ++i) engine->frame();
    if (!engine->audio().isCueActive(kCue)) state.SkipWithError("the cue is not playing");
    const long before = script->arrivals();
    const std::uint64_t allocsBefore = counting::allocations();
    for (auto _ : state) engine->frame();
    state.counters["allocs/frame"] =
        static_cast<double>(counting::allocations() - allocsBefore) / static_cast<double>(state.iterations());
    state.counters["entities"] = static_cast<double>(engine->scene()->entities().size());
    state.counters["arrivals/frame"] =
        static_cast<double>(script->arrivals() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BusySceneFrame)->Unit(benchmark::kMicrosecond);

void BM_BusySceneLoadStart(benchmark::State& state) {
    BenchData data;
    auto engine = makeEngine(data, nullptr);
    for (auto _ : state) {
        engine->loadScene(kSceneName);
        benchmark::DoNotOptimize(engine->scene());
    }
}
BENCHMARK(BM_BusySceneLoadStart)->Unit(benchmark::kMicrosecond);

void BM_GridShortestPath(benchmark::State& state) {
    BenchData data;
    auto engine = makeEngine(data, nullptr);
    engine->loadScene(kSceneName);
    const zorv::NodeGraph& graph = engine->scene()->splineMap();
    const zorv::LockSet locks{2};
    for (auto _ : state) {
        auto path = graph.shortestPath(nodeId(0, 0), nodeId(kGrid - 1, kGrid - 1), locks);
        benchmark::DoNotOptimize(path);
    }
}
BENCHMARK(BM_GridShortestPath)->Unit(benchmark::kMicrosecond);

void BM_WalkersOnly(benchmark::State& state) {
    BenchData data;
    auto engine = makeEngine(data, nullptr);
    engine->loadScene(kSceneName);
    std::vector<zorv::Walker*> walkers;
    for (int w = 0; w < kWalkers; ++w)
        walkers.push_back(&engine->scene()->getAs<zorv::Walker>("Walker" + std::to_string(w)));
    int leg = 0;
    for (auto _ : state) {
        for (std::size_t w = 0; w < walkers.size(); ++w) {
            if (!walkers[w]->isMoving())
                walkers[w]->moveToNode(walkers[w]->currentNode() == nodeId(0, 0) ? nodeId(kGrid - 1, kGrid - 1)
                                                                                : nodeId(0, 0));
            walkers[w]->update(1.0 / 30);
        }
        ++leg;
    }
    benchmark::DoNotOptimize(leg);
}
BENCHMARK(BM_WalkersOnly)->Unit(benchmark::kMicrosecond);

void BM_FixtureLoadStart(benchmark::State& state) {
    bench::GameEngine game;
    zorv::Engine& engine = game.engine;
    for (auto _ : state) {
        engine.loadScene("fixtureexitb");
        benchmark::DoNotOptimize(engine.scene());
    }
    state.counters["entities"] = static_cast<double>(engine.scene()->entities().size());
}
BENCHMARK(BM_FixtureLoadStart)->Unit(benchmark::kMicrosecond);

// One frame of that fixture scene once its entrance walk is over (for
// reference: the game's own objects run in it; nothing is asked of it).
void BM_FixtureFrame(benchmark::State& state) {
    bench::GameEngine game;
    zorv::Engine& engine = game.engine;
    engine.loadScene("fixtureexitb");
    for (int i = 0; i < 600; ++i) engine.frame();
    const std::uint64_t allocsBefore = counting::allocations();
    for (auto _ : state) engine.frame();
    state.counters["allocs/frame"] =
        static_cast<double>(counting::allocations() - allocsBefore) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FixtureFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
