/*
 * Turns the saved quest list into a running scene. start() loads the list, makes the pause menu,
 * lets the quests claim named set-up slots, then runs the slots in passes until none is left.
 * Slots find each other's objects through the entity registry: a request for an object not yet
 * registered raises an error that execute() takes as "try again next pass", so slots need not be
 * ordered by hand. The quest list and the quest records are the save's own tables, changed in
 * place.
 */
#include "game/runtime/QuestManager.h"

#include <algorithm>
#include <array>

#include "engine/Config.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "game/runtime/CutsceneCommands.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/SceneHelpers.h"
#include "game/runtime/Themes.h"

namespace lyrecast {

namespace {

constexpr const char* kNoPauseMenuScene = "titlescreen";
constexpr const char* kCinemaTestThread = "cinemaTest";

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

struct AmbianceRow {
    std::vector<const char*> scenes;
    const char* group;
    const char* event;
};

// Built on the first call and shared afterwards. Scene names are matched whole, so
// "mountainmeadow" and "mountainmeadowback" can have different sounds. The first row naming a
// scene wins, so a scene belongs in one row.
const std::vector<AmbianceRow>& ambianceTable() {
    static const std::vector<AmbianceRow> rows = {
        {{"mountainmeadow", "cabin", "upslopewoods1", "upslopewoods2", "upslopewoods3", "upslopewoods4",
          "combatwolfupslope"},
         "env", "envForestDusk"},
        {{"mountainpassback", "lowridgelineback", "summittemple1", "megatomb", "islandcave"}, "env", "envTempleInterior"},
        {{"summittemple5"}, "env", "envTempleInterior2"},
        {{"mountainpass", "lowridgeline"}, "env", "envTemple"},
        {{"mountaintop", "mountainlakeshore", "secret1_footofmountain", "secret2_stoneshelter",
          "lakeshorebunnystraightaway", "waterfalls", "hugetree", "summittemple2", "summittowercaves"},
         "env", "envForestQuiet"},
        {{"mountainside"}, "env", "envForestQuiet_Water"},
        {{"secret3_hollowtree"}, "env", "envForestQuiet_InTree"},
        {{"lakecrosspedestal", "brisklywalking", "summittemple7", "lakeshorelake", "homecoming"}, "env",
         "envForestQuiet_Lake"},
        {{"switchback", "summithead", "summitridgeback", "summittower"}, "envMountainWind", "envMountainWind"},
        {{"mountainmeadowback"}, "env", "envCave1"},
        {{"summittemple3", "summittemple6"}, "theWell", "WellAmbiance"},
    };
    return rows;
}

// The record of a quest when the save has one (never made here).
zorv::Value existingRecord(zorv::Persistence& persistence, const std::string& quest) {
    // Reads the key directly, because dataMap() would write an empty table into a save that has
    // none.
    const zorv::Value data = persistence.common().get(kQuestDataKey);
    return data.isTable() ? data.get(quest) : zorv::Value();
}

}  // namespace

// ------------------------------------------------------------ free helpers

std::vector<std::string> Quest_getInitialQuests(bool questTest) {
    // The order matters: quests are called from the last name to the first, so a name further down
    // gets to claim a slot before those above it. "Base" stands first and is therefore called
    // last.
    if (questTest)
        return {"Base",          "UnwellWell",    "GourdIntro",      "PostGoldGourds", "ChaseTheBoor",
                "DefeatTheBoor", "ChaseOldBones", "DefeatTheGhoul", "Concert"};
    return {"Base",         "UnwellWell",    "ChaseTheBoor", "VisitHomecoming", "DefeatTheBoor",
            "MeetDedaruva", "ChaseOldBones", "ExtendTongue", "MoonEffects"};
}

zorv::Value Quest_getTestValues(bool questTest) {
    if (!questTest) return {};
    zorv::Value values = zorv::Value::table();
    // A test value need not be a table. This one is a plain false, which a caller can still tell
    // from nil, the answer for a quest without a test value.
    values.set("UpslopeWoodsTour", false);
    zorv::Value bones = zorv::Value::table();
    bones.set("boneScene", "megatomb");
    bones.set("ghoulState", 2);
    values.set("ChaseOldBones", bones);
    zorv::Value megatome = zorv::Value::table();
    megatome.set("dedaruvaScene", "upslopewoods1");
    values.set("ReturnMegatome", megatome);
    return values;
}

bool questTestEnabled(const zorv::ConfigFile& config) { return config.flag("questTest"); }

std::optional<Ambiance> baseAmbiance(const std::string& scene) {
    for (const AmbianceRow& row : ambianceTable()) {
        for (const char* s : row.scenes)
            if (scene == s) return Ambiance{row.group, row.event};
    }
    return std::nullopt;
}

// ------------------------------------------------------------ QuestManager

QuestManager::QuestManager(Runtime& rt, std::shared_ptr<TravellerRezuze> hero, std::shared_ptr<TravelCamera> camera)
    : rt_(rt), hasHero_(hero != nullptr), hasCamera_(camera != nullptr) {
    // The flags above were taken before the pointers are moved away here. They record what the
    // constructor was given, so start() still asks for the pause data if the entity is
    // unregistered in between.
    if (hero) set(kRezuzeEntity, std::move(hero));
    if (camera) set(kCameraEntity, std::move(camera));
}

QuestManager::~QuestManager() = default;

void QuestManager::print(const std::string& text) const { rt_.log().log(text); }

// Takes the saved list, or stores the new game's list first. Every entry is checked before quests_
// is set, so a malformed list is never adopted, and quests() can read the entries as strings
// without testing them.
void QuestManager::loadQuestList() {
    zorv::Value common = rt_.engine().persistence().common();
    zorv::Value saved = common.get(kQuestListKey);
    if (saved.isNil()) {
        saved = zorv::Value::table();
        for (const std::string& name : Quest_getInitialQuests(questTestEnabled(rt_.engine().config())))
            saved.asTable().push(name);
        common.set(kQuestListKey, saved);
    }
    if (!saved.isTable())
        throw zorv::DataError(std::string("save key persistence.common.") + kQuestListKey + " is a " + saved.kindName() +
                              ", not a list of quest names");
    const zorv::Table& list = saved.asTable();
    for (std::size_t i = 0; i < list.list.size(); ++i) {
        if (!list.list[i].isString())
            throw zorv::DataError(std::string("save key persistence.common.") + kQuestListKey + ": entry " +
                                  std::to_string(i + 1) + " is a " + list.list[i].kindName() + ", not a quest name");
    }
    // Shares the save's table instead of copying it; later pushes, inserts and erases on quests_
    // are changes to the save.
    quests_ = saved.tablePtr();
}

// Loads on demand, so quests can be added or removed before start(). The const readers quests()
// and hasQuest() do not load, and answer as for an empty list until something else has.
zorv::Table& QuestManager::questList() {
    if (!quests_) loadQuestList();
    return *quests_;
}

zorv::Table& QuestManager::dataMap() {
    zorv::Value common = rt_.engine().persistence().common();
    zorv::Value data = common.get(kQuestDataKey);
    if (data.isNil()) {
        data = zorv::Value::table();
        common.set(kQuestDataKey, data);
    }
    if (!data.isTable())
        throw zorv::DataError(std::string("save key persistence.common.") + kQuestDataKey + " is a " + data.kindName() +
                              ", not a table of quest records");
    return data.asTable();
}

std::vector<std::string> QuestManager::quests() const {
    std::vector<std::string> out;
    if (!quests_) return out;
    for (const zorv::Value& v : quests_->list) out.push_back(v.asString());
    return out;
}

bool QuestManager::hasQuest(const std::string& name) const {
    if (!quests_) return false;
    return std::any_of(quests_->list.begin(), quests_->list.end(),
                       [&](const zorv::Value& v) { return v.isString() && v.asString() == name; });
}

void QuestManager::addQuest(const std::string& name) {
    // Has to come before hasQuest(), which finds nothing in a list that is not loaded and would
    // let a duplicate through.
    zorv::Table& list = questList();
    if (hasQuest(name)) return;
    if (!rt_.registry().hasQuest(name)) {
        print("unknown mission: " + name);
        return;
    }
    print("new mission: " + name);
    list.push(name);
}

void QuestManager::addQuestAfter(const std::string& name, const std::string& anchor) {
    zorv::Table& list = questList();
    if (hasQuest(name)) return;
    if (!rt_.registry().hasQuest(name)) {
        print("unknown mission: " + name);
        return;
    }
    auto at = std::find_if(list.list.begin(), list.list.end(),
                           [&](const zorv::Value& v) { return v.isString() && v.asString() == anchor; });
    // Checked before the insertion, so a missing anchor leaves the list unchanged; it also makes
    // at + 1 below a valid position.
    zorv::check(at != list.list.end(),
                "QuestManager: cannot add the quest " + name + " after " + anchor + ", which is not an active quest");
    print("new mission: " + name);
    // With the list Base, ChaseTheBoor and the anchor Base, UnwellWell lands between the two.
    list.list.insert(at + 1, zorv::Value(name));
}

void QuestManager::removeQuest(const std::string& name) {
    zorv::Table& list = questList();
    auto at = std::find_if(list.list.begin(), list.list.end(),
                           [&](const zorv::Value& v) { return v.isString() && v.asString() == name; });
    // For a quest that is not active this returns before removeData(), so a record it may have is
    // kept.
    if (at == list.list.end()) return;
    list.list.erase(at);
    removeData(name);
}

zorv::Value QuestManager::getData(const std::string& name) {
    zorv::Table& data = dataMap();
    zorv::Value record = data.get(name);
    if (record.isNil()) {
        record = zorv::Value::table();
        // Stored before it is returned, and sharing its table with the save, so what a quest sets
        // on the record is saved without a further call.
        data.set(name, record);
    }
    if (!record.isTable())
        throw zorv::DataError(std::string("save key persistence.common.") + kQuestDataKey + "." + name + " is a " +
                              record.kindName() + ", not a quest record");
    return record;
}

// Setting nil deletes the record; the next getData() starts again from an empty one.
void QuestManager::removeData(const std::string& name) { dataMap().set(name, zorv::Value()); }

zorv::Value QuestManager::getTestValue(const std::string& name) const {
    // testValues_ is nil before start() and in a normal game, hence the test for a table.
    return testValues_.isTable() ? testValues_.get(name) : zorv::Value();
}

void QuestManager::setTheme(const std::optional<std::string>& theme) {
    if (!theme) return;
    const zorv::Value forced = rt_.engine().config().get("theme");
    // A forced theme also leaves theme_ alone, so theme() reports only what was applied through
    // here.
    if (forced.isString() && !forced.asString().empty()) return;
    applyTheme(rt_.scene(), *theme);
    theme_ = theme;
}

void QuestManager::setMoonSegmentInTrigonBattle() { lyrecast::setMoonSegmentInTrigonBattle(rt_.engine()); }

void setMoonSegmentInTrigonBattle(zorv::Engine& engine) {
    const zorv::Value blue = existingRecord(engine.persistence(), "BlueGourds");
    const zorv::Value pink = existingRecord(engine.persistence(), "PinkGourds");
    // -1 stands for a missing state and matches none of the tested values, so without a record the
    // moon is left as it is.
    const double blueState = blue.get("triangleState").numberOr(-1);
    if (blueState == 2 || blueState == 3) engine.setMoonSegment(0);
    // Tested second, so the bright moon wins if both battles are in their states.
    const double pinkState = pink.get("triangleState").numberOr(-1);
    if (pinkState == 1 || pinkState == 2) engine.setMoonSegment(4);
}

// ---- the registry

void* QuestManager::lookup(const std::string& name, const void* type, bool mayFail) const {
    auto it = entities_.find(name);
    if (it == entities_.end() || !it->second.object) {
        if (mayFail) return nullptr;
        throw MissingEntityError(name);
    }
    // The tag is the address of a static made for each T, so the type must be exactly the one used
    // to register. An object stored as a derived class cannot be read back as its base, since the
    // cast from void* could not adjust the pointer. mayFail does not soften this error.
    if (it->second.type != type)
        throw zorv::GameError("QuestManager: entity " + quoted(name) + " is registered as another type of object");
    return it->second.object.get();
}

void QuestManager::store(const std::string& name, std::shared_ptr<void> object, const void* type) {
    auto it = entities_.find(name);
    if (it != entities_.end()) print("QuestManager warning: replacing entity " + quoted(name));
    if (!object) {
        // An empty object removes the entry instead of storing a null, so has() and entityNames()
        // list only names that hold something.
        if (it != entities_.end()) entities_.erase(it);
        return;
    }
    entities_[name] = Entry{std::move(object), type};
}

bool QuestManager::has(const std::string& name) const { return entities_.count(name) != 0; }

std::vector<std::string> QuestManager::entityNames() const {
    std::vector<std::string> out;
    for (const auto& [name, entry] : entities_) out.push_back(name);
    return out;
}

// ---- start-up

void QuestManager::start() {
    zorv::Engine& engine = rt_.engine();
    const std::string scene = engine.sceneName();
    const bool questTest = questTestEnabled(engine.config());

    // Loaded first, so that a malformed list stops the start before the menu or a slot exists.
    loadQuestList();
    // Needs "Base" in the list: a save with neither name fails the anchor check in
    // addQuestAfter().
    if (!hasQuest(kUnwellWellQuest)) addQuestAfter(kUnwellWellQuest, kBaseQuest);

    if (scene != kNoPauseMenuScene) {
        if (hasHero_ && !pauseHero)
            throw zorv::GameError("QuestManager in scene " + scene +
                                  ": a hero was given without pauseHero, which the pause menu needs");
        if (hasCamera_ && !pauseCamera)
            throw zorv::GameError("QuestManager in scene " + scene +
                                  ": a camera was given without pauseCamera, which the pause menu needs");
        // The runtime owns the menu; pauseMenu_ only points at it.
        pauseMenu_ = rt_.keep(std::make_shared<QuitHandler>(rt_, pauseHero, pauseCamera, true, true, true, "H")).get();
        pauseMenu_->start();
    }

    // Set before collect(), as a quest may ask for its test value while it is being called.
    testValues_ = Quest_getTestValues(questTest);

    SetupSlots slots;
    collect(slots);
    execute(slots);
}

void QuestManager::collect(SetupSlots& slots) {
    const std::string scene = rt_.engine().sceneName();
    // Quests added while collecting first run at the next scene load.
    const std::vector<std::string> active = quests();
    // Backwards, so that the base quest at the front comes last and fills only the slots still
    // free.
    for (auto it = active.rbegin(); it != active.rend(); ++it) {
        if (!rt_.registry().hasQuest(*it)) {
            // A name the game no longer knows must not stop the save's scenes:
            // it is skipped, and kept in the save.
            print("unknown mission: " + *it);
            continue;
        }
        const Quest quest = rt_.registry().quest(*it);
        if (quest) quest(scene, slots, *this);
    }
}

std::vector<std::string> QuestManager::passOrder(const SetupSlots& slots) {
    std::vector<std::string> order;
    for (const auto& [name, slot] : slots) order.push_back(name);
    if (order_ == SlotOrder::Shuffled) {
        zorv::Random& random = rt_.random();
        // A Fisher-Yates shuffle. For three names the first draw picks from 0 to 2 and the second
        // from 0 to 1, so each of the six orders can come up.
        for (std::size_t i = order.size(); i > 1; --i) {
            const auto j = static_cast<std::size_t>(random.randInt(0, static_cast<long long>(i) - 1));
            std::swap(order[i - 1], order[j]);
        }
    }
    return order;
}

// Runs the slots until the map is empty or the last allowed pass is over. If slot "a" needs an
// object that slot "b" registers, pass 1 fails "a" and finishes "b", pass 2 finishes "a", and
// passes_ ends at 2.
void QuestManager::execute(SetupSlots& slots) {
    passes_ = 0;
    while (!slots.empty()) {
        ++passes_;
        bool failed = false;
        std::string lastFailure;
        std::vector<std::pair<std::string, zorv::Fn<void()>>> done;
        // The names are fixed when the pass begins: a slot added by a running one waits for the
        // next pass, and one removed meanwhile is skipped by the lookup below.
        for (const std::string& name : passOrder(slots)) {
            auto it = slots.find(name);
            if (it == slots.end()) continue;
            // A copy, because the routine may replace its own map entry while it runs; the copy is
            // also what tells below whether it did.
            const zorv::Fn<void()> slot = it->second;
            try {
                if (slot) slot();
                done.emplace_back(name, slot);
            } catch (const zorv::MissingObjectError& e) {
                // The slot stays in the map and is called again from its start. What it did before
                // the error is not undone, so a slot should ask for its objects before it changes
                // anything. Errors of other types are not caught and end the start.
                failed = true;
                lastFailure = std::string(e.what()) + " (" +
                              (e.asker().empty() ? "" : "starter \"" + e.asker() + "\" of ") + "slot \"" + name +
                              "\" waited " + std::to_string(kMaxSetupPasses) + " passes for it)";
            }
        }
        // A slot that stored another routine under its own name keeps it.
        for (const auto& [name, slot] : done) {
            auto it = slots.find(name);
            if (it != slots.end() && it->second == slot) slots.erase(it);
        }
        // The limit stops slots that wait for each other forever. It also ends a slot that keeps
        // storing a new routine under its name: without a failure in this pass, what is left is
        // dropped quietly.
        if (passes_ >= kMaxSetupPasses) {
            if (failed) throw zorv::GameError(lastFailure);
            break;
        }
    }
}

// ------------------------------------------------------------ base quest

void Quest_Base(const std::string& scene, SetupSlots& slots, QuestManager& manager) {
    // The routines run after this function has returned, so they capture the manager's pointer and
    // a copy of the scene name, not the reference parameters.
    QuestManager* qm = &manager;
    // Called last, the base quest finds the slots of the others already in the map; the count()
    // tests keep it from overwriting them.
    if (!slots.count("ambiance")) {
        slots["ambiance"] = zorv::Fn<void()>([qm, scene] {
            if (const auto ambiance = baseAmbiance(scene)) qm->setAmbiance(ambiance->group, ambiance->event);
        });
    }
    if (!slots.count("theme") && !isSideB(scene)) slots["theme"] = zorv::Fn<void()>([qm] { qm->setTheme("day"); });
    if (scene == "lakeshorelake" && !slots.count("owls"))
        slots["owls"] = zorv::Fn<void()>([qm] { qm->runtime().callStarter<void>("startOwls", *qm); });
    // No count() test here: in this scene the base quest replaces a "credits" slot claimed
    // earlier.
    if (scene == "credits")
        slots["credits"] = zorv::Fn<void()>([qm] { qm->runtime().callStarter<void>("startCredits", *qm); });

    // The preview of a cinematic is a developer's tool: never in a player's game.
    Runtime& rt = manager.runtime();
    if (rt.engine().config().flag("developer")) {
        manager.onCinemaTest = zorv::Fn<void(const std::string&)>([qm](const std::string& action) {
            Runtime& r = qm->runtime();
            r.log().log("cinema test " + action);
            zorv::CutsceneThread& thread = r.scene().cutscenes().createThread(kCinemaTestThread);
            // Commands are allowed before setCurrent(), so that the first action can already use
            // them.
            if (qm->cameraCommands) allowCameraControl(r, thread, qm->cameraCommands);
            allowCropBars(r, thread);
            thread.setCurrent(action);
        });
    }
}

void registerQuestManager(GameRegistry& registry) {
    registry.addPackage<QuestManager, std::shared_ptr<TravellerRezuze>, std::shared_ptr<TravelCamera>>(
        kQuestManagerPackage, [](Runtime& rt, std::shared_ptr<TravellerRezuze> hero, std::shared_ptr<TravelCamera> camera) {
            return std::make_shared<QuestManager>(rt, std::move(hero), std::move(camera));
        });
    // collect() looks quests up by name in this registry; without this entry "Base" would be
    // skipped as unknown and scenes would lose their defaults.
    registry.addQuest(kBaseQuest, Quest(&Quest_Base));
}

}  // namespace lyrecast
