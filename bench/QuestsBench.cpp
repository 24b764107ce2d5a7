// The cost of a scene start with the late game's quests, beside its floor.
//   BM_LateGameSceneStart       a switch into the scene and its start with the
//                               eighteen quests of the late game in the saved
//                               list (the quests' collection and the execution
//                               of their slots over fake starters, retries
//                               included), alternating the trigon grove and
//                               the cabin
//   BM_FloorSceneStart          the same switches and starts with the base
//                               quest alone: the scene, its hero, camera and
//                               bag, and the quest manager's own work
// The quests' share of a scene start is the difference of the two; the goal
// ("goal_us", per start) is the quests' share within a millisecond, a thirtieth
// of the frame a scene start may take.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "game/quests/QuestScenario.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Statistics.h"

namespace {

// The late game's list: the new game's, then the quests the story adds, in
// the order it adds them.
const std::vector<std::string> kLateGame = {
    "Base",           "UnwellWell",   "ChaseTheBoor",  "VisitHomecoming", "DefeatTheBoor", "MeetDedaruva",
    "ChaseOldBones",  "ExtendTongue", "MoonEffects",   "UpslopeWoodsTour", "ReturnMegatome", "GourdIntro",
    "GoldGourds",     "PostGoldGourds", "PinkGourds",  "BlueGourds",       "Concert",        "DefeatTheGhoul"};

void sceneStarts(benchmark::State& state, const std::vector<std::string>& quests) {
    questtest::ScenarioOptions options;
    options.sceneObjects = {"Door", "Gate"};
    questtest::QuestScenario s(options);
    zorv::Value list = zorv::Value::table();
    for (const auto& q : quests) list.asTable().push(q);
    s.common().set(lyrecast::kQuestListKey, list);
    s.enter("cabin");
    s.stats()->addTriangle("trigon_gold", "gold");
    const char* scenes[] = {"summittowercaves", "cabin"};
    std::size_t i = 0;
    for (auto _ : state) s.enter(scenes[i++ % 2]);
    state.counters["quests"] = static_cast<double>(s.quests().size());
    state.counters["goal_us"] = 1000;
}

void BM_LateGameSceneStart(benchmark::State& state) { sceneStarts(state, kLateGame); }
BENCHMARK(BM_LateGameSceneStart)->Unit(benchmark::kMicrosecond);

void BM_FloorSceneStart(benchmark::State& state) { sceneStarts(state, {"Base"}); }
BENCHMARK(BM_FloorSceneStart)->Unit(benchmark::kMicrosecond);

}  // namespace
