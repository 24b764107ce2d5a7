// The quest scenario runner: a game played through the quests over fixture
// scenes and fake starters.
//
// Every scene of the starter table is played under its real name. A scene
// the game builds (registerGame registers its start) plays as itself, from
// its own data, its starters observed: each call that returns is recorded
// with its callbacks table (FakeStarters.h, observeStarters). Every other is
// made from the one fixture template tests/data/quests/scene.json in a data
// folder of the scenario's own (with the game's packages, texts, music and
// scenes beside it; those scene names stay out of data/). Each such scene starts
// like an adventure scene (hero, camera, bag, sword, quest manager, with the
// adventure set-up and fade-in after the quests; "islandcave" and "hugetree"
// first force the trigon battle's moon), its starters being the
// fakes of its rows (FakeStarters.h). The manager runs its slots in the
// scenario's order; forEachSlotOrder runs a scenario body by name and
// shuffled.
//
// Steps (stable; quest tests of every chapter use them):
//   enter(scene)              a scene switch in the running launch (an exit)
//   resume(scene)             a new launch over the saved tree, into the scene
//   raise(starter, slot, ..)  a callback of the starter's latest table
//   raiseEvent(object, event) an event of a real registered object
//   setHearts, setMoon, setBattleResult, stats(), common()
//   frames(n), run(seconds), runUntilScene(scene, seconds)
// Expectations: starters() (the calls of the last scene start as a set:
// slots run in no defined order), quests(), data(quest), logbook(book),
// theme(), ambiance(), achievements(), log texts.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "FakeStarters.h"
#include "engine/Engine.h"
#include "engine/TempDir.h"
#include "engine/Value.h"
#include "game/quests/StarterTable.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"

namespace lyrecast {
class Runtime;
class Statistics;
}  // namespace lyrecast

namespace questtest {

struct ScenarioOptions {
    lyrecast::QuestManager::SlotOrder order = lyrecast::QuestManager::SlotOrder::ByName;
    std::uint64_t seed = 1;
    bool questTest = false;  // the configuration key "questTest"
    // Objects every scene registers before its quests run, beside those the
    // scene's rows need and none of them registers (a scenario whose quests
    // leave out the starter that registers one in the game).
    std::set<std::string> sceneObjects;
    // When given, only these of the game's quests stay registered: the others
    // are logged as unknown missions and skipped, as quests still to come are.
    std::optional<std::vector<std::string>> quests;
    // Quests registered as claiming nothing (a quest of a later chapter that a
    // scenario's quests add, looked at only in the list).
    std::vector<std::string> standIns;
    // Scenes played by the fixture template with the fakes of their rows even
    // where the game builds them (a scenario about the fakes themselves).
    std::set<std::string> fakeScenes;
};

class QuestScenario {
public:
    explicit QuestScenario(ScenarioOptions options = {});
    ~QuestScenario();
    QuestScenario(const QuestScenario&) = delete;
    QuestScenario& operator=(const QuestScenario&) = delete;

    // ---- steps
    // The first scene of a launch, or a switch to it (applied at the end of
    // the frame, after which it has started).
    void enter(const std::string& scene);
    // Saves, ends the launch and starts a new one over the save into the scene.
    void resume(const std::string& scene);
    void raise(const std::string& starter, const std::string& slot, const lyrecast::CallbackArgs& args = {});
    void raiseEvent(const std::string& object, const std::string& event);
    void setHearts(int hearts);
    void setMoon(int segment);
    // The combat scene's saved battleResult.
    void setBattleResult(const std::string& combatScene, const zorv::Value& result);
    std::shared_ptr<lyrecast::Statistics> stats();
    void frames(int n);
    void run(double seconds);
    // Runs frames until the scene has started (a fade, a death sequence);
    // false when it has not within the seconds.
    bool runUntilScene(const std::string& scene, double seconds);

    // ---- expectations
    std::set<std::string> starters() const;           // the last scene start's calls (FakeCall::text)
    const FakeRecord& record() const { return record_; }
    bool called(const std::string& call) const { return starters().count(call) != 0; }
    std::vector<std::string> quests();
    zorv::Value data(const std::string& quest);          // the quest's record (nil when it has none)
    std::vector<std::string> logbook(const std::string& book);  // entry ids, fillers left out
    std::optional<std::string> theme();
    std::optional<lyrecast::Ambiance> ambiance();
    std::vector<std::string> achievements();
    std::vector<std::string> logTexts(const std::string& channel, const std::string& prefix = "");
    // Texts of log lines since the last scene start.
    std::vector<std::string> sceneLog(const std::string& channel, const std::string& prefix = "");

    // ---- access
    zorv::Engine& engine() { return *engine_; }
    lyrecast::Runtime& runtime();
    lyrecast::QuestManager& manager();
    zorv::Value common();
    const std::string& scene() const { return scene_; }
    lyrecast::GameRegistry& registry() { return registry_; }

private:
    void makeEngine();
    void beginScene(lyrecast::Runtime& rt);
    void startScene(lyrecast::Runtime& rt);

    ScenarioOptions options_;
    testutil::TempDir dir_;
    lyrecast::GameRegistry registry_;
    FakeRecord record_;
    std::unique_ptr<zorv::Engine> engine_;
    lyrecast::QuestManager* manager_ = nullptr;  // the running scene's
    std::string scene_;
    std::size_t sceneLogStart_ = 0;
};

// Runs the body in a fresh scenario for each slot order (by name, then
// shuffled under two seeds), each under a SCOPED_TRACE naming it.
void forEachSlotOrder(const std::function<void(QuestScenario&)>& body, ScenarioOptions options = {});

}  // namespace questtest
