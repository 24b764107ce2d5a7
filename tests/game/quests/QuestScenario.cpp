#include "QuestScenario.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/Log.h"
#include "engine/Persistence.h"
#include "game/hero/RezuzeHealth.h"
#include "game/runtime/ProgressAchievements.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Statistics.h"
#include "game/story/LogbookDatabase.h"
#include "scenes/Scenes.h"
#include "scenes/fixtureexit/FixtureExit.h"

namespace questtest {

using namespace lyrecast;

namespace {

constexpr double kFps = 30;
constexpr const char* kTemplate = LYRECAST_SOURCE_DIR "/tests/data/quests/scene.json";

// The objects the adventure build registers itself.
bool builtIn(const std::string& name) {
    return name == kRezuzeEntity || name == kCameraEntity || name == kInventoryEntity || name == "AdvSword";
}

}  // namespace

QuestScenario::QuestScenario(ScenarioOptions options) : options_(options) {
    const std::filesystem::path data(LYRECAST_DATA_DIR);
    for (const char* folder : {"packages", "text", "music", "scenes"})
        for (const auto& f : std::filesystem::directory_iterator(data / folder))
            dir_.write(std::string("data/") + folder + "/" + f.path().filename().string(),
                       testutil::TempDir::read(f.path().string()));
    dir_.write("data/platforms.json", testutil::TempDir::read((data / "platforms.json").string()));
    const std::string scene = testutil::TempDir::read(kTemplate);
    if (scene.empty()) throw zorv::GameError(std::string("no scene template at ") + kTemplate);
    for (const auto& name : starterScenes()) dir_.write("data/scenes/" + name + ".json", scene);
    dir_.write("config.json", options_.questTest ? R"({ "questTest": true })" : "{}");

    registerGame(registry_);
    if (options_.quests) {
        const std::set<std::string> keep(options_.quests->begin(), options_.quests->end());
        for (const auto& name : registry_.questNames())
            if (!keep.count(name)) registry_.removeQuest(name);
    }
    for (const auto& name : options_.standIns)
        registry_.addQuest(name, [](const std::string&, SetupSlots&, QuestManager&) {});
    for (const auto& name : starterScenes()) {
        SceneDef& def = registry_.addScene(name, [this](Runtime& rt) { startScene(rt); });
        addFakeStarters(def, starterRowsOf(name), record_);
    }
    makeEngine();
}

QuestScenario::~QuestScenario() {
    engine_.reset();  // the scenes' objects go before the record and the registry
}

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

void QuestScenario::startScene(Runtime& rt) {
    record_.reset();
    manager_ = nullptr;
    scene_ = rt.engine().sceneName();
    sceneLogStart_ = engine_->log().lines().size();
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
        manager_ = &manager;
        manager.setSlotOrder(options_.order);
        for (const auto& n : needed)
            if (!registered.count(n) && !builtIn(n))
                manager.set(n, std::make_shared<FakeSceneObject>(FakeSceneObject{n, "scene object"}));
    });
    finishFixtureAdventure(rt, built);
}

void QuestScenario::enter(const std::string& scene) {
    if (!engine_->scene()) {
        engine_->loadScene(scene);
        return;
    }
    engine_->switchScene(scene);
    engine_->frame();
    if (scene_ != scene || engine_->sceneName() != scene)
        throw zorv::GameError("the scenario did not enter " + scene + " (now in " + engine_->sceneName() + ")");
}

void QuestScenario::resume(const std::string& scene) {
    if (engine_->scene()) engine_->saveGame();
    manager_ = nullptr;
    engine_.reset();
    makeEngine();
    engine_->loadScene(scene);
}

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

void QuestScenario::run(double seconds) { frames(static_cast<int>(seconds * kFps + 0.5)); }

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
    for (std::size_t i = 1; !entries.get(i).isNil(); ++i)
        if (entries.get(i).isString()) out.push_back(entries.get(i).asString());
    return out;
}

std::optional<std::string> QuestScenario::theme() { return manager().theme(); }

std::optional<Ambiance> QuestScenario::ambiance() { return manager().ambiance(); }

std::vector<std::string> QuestScenario::achievements() { return ProgressAchievements::of(runtime())->unlocked(); }

std::vector<std::string> QuestScenario::logTexts(const std::string& channel, const std::string& prefix) {
    std::vector<std::string> out;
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
    if (!rt) throw zorv::GameError("the scenario runs no scene");
    return *rt;
}

QuestManager& QuestScenario::manager() {
    if (!manager_) throw zorv::GameError("the scenario's scene has no quest manager");
    return *manager_;
}

zorv::Value QuestScenario::common() { return engine_->persistence().common(); }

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
        if (::testing::Test::HasFatalFailure()) return;
    }
}

}  // namespace questtest
