/*
 * Builds a private copy of the game's data, then drives an engine over it one step at a time so
 * that tests can look at what the quests did. The constructor settles the registry before
 * makeEngine. From then on a scene start passes through beginScene, which clears the record and
 * the manager pointer, and the package factory fills that pointer again while the scene is built.
 * Steps act on the current engine, record and manager, and expectations read them back, so a scene
 * must have been entered before the calls that need a manager or a runtime. The engine may be
 * replaced midway by resume, while folder, registry and options stay.
 */
#include "QuestScenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "TestPaths.h"
#include "engine/Log.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/RezuzeHealth.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/ProgressAchievements.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Statistics.h"
#include "game/story/LogbookDatabase.h"
#include "scenes/Scenes.h"
#include "scenes/fixtureexit/FixtureExit.h"

namespace questtest {

using namespace lyrecast;

namespace {

// The engine's step rate, also used to turn seconds into frame counts. Both uses must share this
// value or run and runUntilScene would cover the wrong span of time.
constexpr double kFps = 30;
const std::string kTemplate = std::string(LYRECAST_SOURCE_DIR) + "/tests/data/quests/scene.json";

// The objects the adventure build registers itself.
bool builtIn(const std::string& name) {
    return name == kRezuzeEntity || name == kCameraEntity || name == kInventoryEntity || name == "AdvSword";
}

// The scenes played: those of the starter table, and the scenes the quests
// change states in without calling a starter there.
std::vector<std::string> scenarioScenes() {
    std::vector<std::string> scenes = starterScenes();
    // The search keeps each name single. A real scene listed twice would have its start wrapped
    // and its starters observed twice by the constructor's second pass.
    for (const char* s : {"megatomb", "mountainmeadowback", "titlescreen"})
        if (std::find(scenes.begin(), scenes.end(), s) == scenes.end()) scenes.push_back(s);
    return scenes;
}

}  // namespace

QuestScenario::QuestScenario(ScenarioOptions options) : options_(options) {
    const std::filesystem::path data(LYRECAST_DATA_DIR);
    // The copy goes one level deep and comes before any template is written, since templates go
    // into the same scenes folder.
    for (const char* folder : {"packages", "text", "music", "scenes"})
        for (const auto& f : std::filesystem::directory_iterator(data / folder))
            dir_.write(std::string("data/") + folder + "/" + f.path().filename().string(),
                       testutil::TempDir::read(f.path().string()));
    dir_.write("data/platforms.json", testutil::TempDir::read((data / "platforms.json").string()));
    const std::string scene = testutil::TempDir::read(kTemplate);
    // An empty read counts as a missing template, so the scenario stops here with the path instead
    // of failing later in some scene.
    if (scene.empty()) throw zorv::GameError(std::string("no scene template at ") + kTemplate);
    dir_.write("config.json", options_.questTest ? R"({ "questTest": true })" : "{}");

    registerGame(registry_);
    // Every scene's manager runs its slots in the scenario's order and is the
    // one the steps reach, whichever start made it.
    auto realScenes = std::make_shared<std::set<std::string>>();
    // The factory holds a shared set that is still empty here and is filled further down, once the
    // real scenes are known. That works because managers are made only when a scene starts.
    registry_.addPackage<QuestManager, std::shared_ptr<TravellerRezuze>, std::shared_ptr<TravelCamera>>(
        kQuestManagerPackage,
        [this, realScenes](Runtime& rt, std::shared_ptr<TravellerRezuze> hero, std::shared_ptr<TravelCamera> camera) {
            auto made = std::make_shared<QuestManager>(rt, std::move(hero), std::move(camera));
            made->setSlotOrder(options_.order);
            // A plain pointer that owns nothing: the manager belongs to the scene that asked for
            // it. beginScene has to run before this point, or it would wipe the new pointer.
            manager_ = made.get();
            // A real scene gets the scene objects as stand-ins too, for what the
            // quests left out of the list would have set up (its own starters
            // replace them where they run).
            if (realScenes->count(rt.engine().sceneName()))
                for (const auto& n : options_.sceneObjects)
                    made->set(n, std::make_shared<FakeSceneObject>(FakeSceneObject{n, "scene object"}));
            return made;
        });
    // A scene the game builds plays as itself, its starters observed; the
    // others are the fixture template with the fakes of their rows.
    std::set<std::string> real;
    for (const auto& name : scenarioScenes()) {
        const SceneDef* def = registry_.scene(name);
        // A scene plays as itself only if it is registered, has a start and is not named in
        // fakeScenes. One that fails any of these gets the template under its own name.
        if (def && def->start && !options_.fakeScenes.count(name))
            real.insert(name);
        else
            dir_.write("data/scenes/" + name + ".json", scene);
    }
    if (options_.quests) {
        const std::set<std::string> keep(options_.quests->begin(), options_.quests->end());
        for (const auto& name : registry_.questNames())
            if (!keep.count(name)) registry_.removeQuest(name);
    }
    for (const auto& name : options_.standIns)
        registry_.addQuest(name, [](const std::string&, SetupSlots&, QuestManager&) {});
    *realScenes = real;
    for (const auto& name : scenarioScenes()) {
        if (real.count(name)) {
            SceneDef& def = *const_cast<SceneDef*>(registry_.scene(name));
            // The old start is copied into the new one, which runs beginScene first so that the
            // calls made by the real start land in a cleared record.
            def.start = [this, start = def.start](Runtime& rt) {
                beginScene(rt);
                start(rt);
            };
            observeStarters(def, starterRowsOf(name), record_);
            continue;
        }
        SceneDef& def = registry_.replaceScene(name, [this](Runtime& rt) { startScene(rt); });
        addFakeStarters(def, starterRowsOf(name), record_);
    }
    // A real scene's calls stand in the log as the fakes' do.
    record_.logCall = [this](const std::string& text) { engine_->log().write(kStarterChannel, text); };
    // The engine comes last, when the folder and configuration it is pointed at are complete. The
    // log hook above looks up engine_ at each call, so it also follows an engine made later by
    // resume.
    makeEngine();
}

QuestScenario::~QuestScenario() {
    engine_.reset();  // the scenes' objects go before the record and the registry
}

// Each engine gets the same folder, save path, configuration and seed, which is how a second
// launch finds the save of the first.
void QuestScenario::makeEngine() {
    zorv::EngineOptions o;
    o.dataDir = dir_.file("data");
    o.savePath = dir_.file("save.json");
    o.configPath = dir_.file("config.json");
    o.fps = kFps;
    o.seed = options_.seed;
    engine_ = std::make_unique<zorv::Engine>(o);
    engine_->setScriptFactory(makeScriptFactory(registry_));
}

// Forgets the previous scene start. With the pointer null, manager() throws until a new manager is
// made, rather than handing out one from a scene that is gone.
void QuestScenario::beginScene(Runtime& rt) {
    record_.reset();
    manager_ = nullptr;
    scene_ = rt.engine().sceneName();
    // Marks where this scene's log lines begin. Earlier lines stay in the log, where logTexts
    // still finds them.
    sceneLogStart_ = engine_->log().lines().size();
}

void QuestScenario::startScene(Runtime& rt) {
    beginScene(rt);
    // The objects the scene's rows need that none of them registers stand for
    // what the scene itself registers before its quests run.
    std::set<std::string> registered, needed;
    for (const StarterRow* row : starterRowsOf(scene_)) {
        for (const auto& o : row->registers) registered.insert(o.name);
        for (const char* n : row->needs) needed.insert(n);
    }
    // The trigon battles' scenes force the battle's moon before anything else.
    if (scene_ == "islandcave" || scene_ == "hugetree") setMoonSegmentInTrigonBattle(rt.engine());
    FixtureAdventure built = buildFixtureAdventure(rt, [&](QuestManager& manager) {
        for (const auto& n : options_.sceneObjects) needed.insert(n);
        for (const auto& n : needed)
            if ((!registered.count(n) || options_.sceneObjects.count(n)) && !builtIn(n))
                manager.set(n, std::make_shared<FakeSceneObject>(FakeSceneObject{n, "scene object"}));
    });
    // She stands on the template's entry node, as after an entrance walk.
    const int entry = rt.scene().namedNode("entry");
    built.hero->snapToNode(entry);
    built.hero->currentNode = entry;
    finishFixtureAdventure(rt, built);
}

// With no scene running the load happens directly. Otherwise the switch is only requested, and the
// single frame after it carries it out.
void QuestScenario::enter(const std::string& scene) {
    if (!engine_->scene()) {
        engine_->loadScene(scene);
        return;
    }
    engine_->switchScene(scene);
    engine_->frame();
    // Both names are compared because scene_ changes only through beginScene. A scene outside
    // scenarioScenes could be running in the engine while scene_ still names the old one, and that
    // throws here too.
    if (scene_ != scene || engine_->sceneName() != scene)
        throw zorv::GameError("the scenario did not enter " + scene + " (now in " + engine_->sceneName() + ")");
}

// The save is written only if a scene is running, and before the old engine goes. The manager
// pointer is cleared first because its target dies with that engine. The new engine starts its own
// log.
void QuestScenario::resume(const std::string& scene) {
    if (engine_->scene()) engine_->saveGame();
    manager_ = nullptr;
    engine_.reset();
    makeEngine();
    engine_->loadScene(scene);
}

// Finds only callbacks recorded since the current scene began, so a starter that did not run in
// this start throws instead of reaching an older table.
void QuestScenario::raise(const std::string& starter, const std::string& slot, const CallbackArgs& args) {
    auto it = record_.callbacks.find(starter);
    if (it == record_.callbacks.end())
        throw zorv::GameError("no callbacks of " + starter + " in this scene start of " + scene_);
    it->second->raise(slot, args);
}

void QuestScenario::raiseEvent(const std::string& object, const std::string& event) {
    raiseObjectEvent(manager(), object, event);
}

void QuestScenario::setHearts(int hearts) { common().set(RezuzeHealth::kHealthKey, hearts); }

void QuestScenario::setMoon(int segment) { engine_->setMoonSegment(segment); }

void QuestScenario::setBattleResult(const std::string& combatScene, const zorv::Value& result) {
    engine_->persistence().setScene(combatScene).set("battleResult", result);
}

std::shared_ptr<Statistics> QuestScenario::stats() { return getStats(runtime()); }

void QuestScenario::frames(int n) {
    for (int i = 0; i < n; ++i) engine_->frame();
}

// Adding 0.5 before the cut rounds to the nearest frame: 0.25 seconds gives 7.5, then 8 frames,
// while 0.01 seconds gives 0.3 and runs none.
void QuestScenario::run(double seconds) { frames(static_cast<int>(seconds * kFps + 0.5)); }

bool QuestScenario::runUntilScene(const std::string& scene, double seconds) {
    const int limit = static_cast<int>(seconds * kFps + 0.5);
    for (int i = 0; i < limit; ++i) {
        // Checked before each frame, so a scene already reached costs no frames. A pending switch
        // means the scene is about to be left or started again, so the wait goes on.
        if (scene_ == scene && engine_->sceneName() == scene && !engine_->hasPendingSwitch()) return true;
        engine_->frame();
    }
    // Covers a scene that was entered by the very last frame allowed.
    return scene_ == scene && engine_->sceneName() == scene;
}

// Being a set, it shows two calls with the same text once. Use record() where the number of calls
// matters.
std::set<std::string> QuestScenario::starters() const {
    std::set<std::string> out;
    for (const auto& c : record_.calls) out.insert(c.text());
    return out;
}

std::vector<std::string> QuestScenario::quests() { return manager().quests(); }

zorv::Value QuestScenario::data(const std::string& quest) {
    return common().get(kQuestDataKey).get(quest);
}

std::vector<std::string> QuestScenario::logbook(const std::string& book) {
    std::vector<std::string> out;
    const zorv::Value entries = getLogbook(*engine_).get(book).get("entries");
    if (!entries.isTable()) return out;
    // Entries count from 1 and end at the first nil. Values that are not strings are passed over
    // without ending the walk.
    for (std::size_t i = 1; !entries.get(i).isNil(); ++i)
        if (entries.get(i).isString()) out.push_back(entries.get(i).asString());
    return out;
}

std::optional<std::string> QuestScenario::theme() { return manager().theme(); }

std::optional<Ambiance> QuestScenario::ambiance() { return manager().ambiance(); }

std::vector<std::string> QuestScenario::achievements() { return ProgressAchievements::of(runtime())->unlocked(); }

std::vector<std::string> QuestScenario::logTexts(const std::string& channel, const std::string& prefix) {
    std::vector<std::string> out;
    // Searching backwards from position 0 can match only at the start of the text, so this is a
    // prefix test, and the empty default prefix accepts every line of the channel.
    for (const auto& l : engine_->log().lines())
        if (l.channel == channel && l.text.rfind(prefix, 0) == 0) out.push_back(l.text);
    return out;
}

std::vector<std::string> QuestScenario::sceneLog(const std::string& channel, const std::string& prefix) {
    std::vector<std::string> out;
    const auto& lines = engine_->log().lines();
    for (std::size_t i = sceneLogStart_; i < lines.size(); ++i)
        if (lines[i].channel == channel && lines[i].text.rfind(prefix, 0) == 0) out.push_back(lines[i].text);
    return out;
}

Runtime& QuestScenario::runtime() {
    auto* rt = dynamic_cast<Runtime*>(engine_->script());
    // The cast also gives null when the engine has no script, so both cases end in this error.
    if (!rt) throw zorv::GameError("the scenario runs no scene");
    return *rt;
}

QuestManager& QuestScenario::manager() {
    if (!manager_) throw zorv::GameError("the scenario's scene has no quest manager");
    return *manager_;
}

zorv::Value QuestScenario::common() { return engine_->persistence().common(); }

// The options are taken by value because their order and seed are overwritten for each round;
// whatever the caller set in those two has no effect.
void forEachSlotOrder(const std::function<void(QuestScenario&)>& body, ScenarioOptions options) {
    struct Order {
        QuestManager::SlotOrder order;
        std::uint64_t seed;
        const char* name;
    };
    for (const Order& o : {Order{QuestManager::SlotOrder::ByName, 1, "slots by name"},
                           Order{QuestManager::SlotOrder::Shuffled, 7, "slots shuffled, seed 7"},
                           Order{QuestManager::SlotOrder::Shuffled, 1234, "slots shuffled, seed 1234"}}) {
        SCOPED_TRACE(o.name);
        options.order = o.order;
        options.seed = o.seed;
        QuestScenario scenario(options);
        body(scenario);
        // A failed ASSERT only leaves the function it stands in, so the loop has to ask. Failed
        // EXPECTs do not stop it, and the remaining orders still run.
        if (::testing::Test::HasFatalFailure()) return;
    }
}

}  // namespace questtest
