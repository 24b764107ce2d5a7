/*
 * Registers the starters that let a ghoul haunt the hero and that script the talking graves, the
 * door and the grotto exit around it, choosing them by the scene's table rows. startGhoulHaunting
 * and startGraveGhost store their objects in the quest manager, where the other starters look them
 * up. The scripted hauntings then run on hooks: an event or a set-up step arms them, and the
 * hero's arrival at a trigger node sets them off once.
 */
#include "scenes/shared/HauntingStarters.h"

#include <memory>
#include <optional>

#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "game/characters/GhoulHaunter.h"
#include "game/characters/GraveGhost.h"
#include "game/characters/TravellerGhoul.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/quests/StarterTable.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/CutsceneCommands.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace haunting {

const std::vector<HaunterRow>& haunterRows() {
    // The moon's name is handed to the scene's position lookup as written, so "Moon" and "moon"
    // must each match their own scene. A null name means the haunter gets no moon position.
    static const std::vector<HaunterRow> rows = {
        {"homecoming", 84, "Moon", false},
        {"mountainlakeshore", 28, "Moon", false},
        {"mountainside", 27, "Moon", false},
        {"mountaintop", 0, "Moon", false},
        {"secret1_footofmountain", 32, nullptr, false},
        {"upslopewoods2", 21, "moon", false},
        {"upslopewoods3", 19, "moon", true},
        {"waterfalls", 2, nullptr, false},
    };
    return rows;
}

const std::vector<GraveRow>& graveRows() {
    // The last field links the grave to the haunter. It is set only for upslopewoods2, which also
    // has a haunter row; upslopewoods4 has none.
    static const std::vector<GraveRow> rows = {
        {"upslopewoods2", "logbridgeGhost", "logbridgeGhostLight", "GRAVE_LOGBRIDGE", 0.5, "GRAVE_LOGBRIDGEGHOST", 21,
         true},
        {"upslopewoods4", "chasmGhost", "chasmGhostLight", "GRAVE_CHASM", 0.3, "GRAVE_CHASMGHOST", 37, false},
    };
    return rows;
}

const std::vector<HauntedGraveRow>& hauntedGraveRows() {
    // The flag selects the fake haunting, a cutscene action in place of the ghoul, for
    // upslopewoods4, where no haunter row exists.
    static const std::vector<HauntedGraveRow> rows = {
        {"upslopewoods2", 46, false},
        {"upslopewoods4", 36, true},
    };
    return rows;
}

const std::vector<DoorRow>& hauntedDoorRows() {
    static const std::vector<DoorRow> rows = {{"upslopewoods3", 59}};
    return rows;
}

const std::vector<GrottoExitRow>& grottoExitRows() {
    static const std::vector<GrottoExitRow> rows = {{"upslopewoods3", 59, 62}};
    return rows;
}

}  // namespace haunting

namespace {

using namespace haunting;
using CB = std::shared_ptr<StarterCallbacks>;

constexpr const char* kGrave = "Grave";
constexpr const char* kDoor = "Door";
const zorv::Vector3 kGraveLineOffset{2, 8, -5};

bool goldPedestalActive(Runtime& rt) {
    // Read from another scene's saved branch, so what was done there decides how the graves behave
    // here. A missing or non-boolean value counts as not active.
    const zorv::Value gold = rt.engine().persistence().sceneBranch("summittowercaves").get("goldActive");
    return gold.isBool() && gold.asBool();
}

// The haunter, looked up may-fail once every slot of the set-up has run.
void withHaunterAfterSetup(Runtime& rt, QuestManager& manager, zorv::Fn<void(GhoulHaunter*)> then) {
    // Only the manager's address is kept, so it must still exist when the timer fires. The routine
    // receives null if no haunter was registered, and each caller has to allow for that.
    QuestManager* m = &manager;
    rt.timer().setTimeout(zorv::Fn<void()>([m, then] { then(m->get<GhoulHaunter>(GhoulHaunter::kPackage, true)); }),
                          0);
}

// A thread of the scene that the camera and the crop bars obey.
void startGhoulHaunting(Runtime& rt, QuestManager& manager, const HaunterRow& row) {
    TravellerRezuze* hero = manager.getRezuze();
    std::optional<zorv::Vector3> moon;
    if (row.moon) moon = rt.scene().position(row.moon);
    // The cast gives the null a pointer type, which a bare nullptr would lose when passed on as a
    // template argument.
    auto haunter = rt.setupObject<GhoulHaunter>(GhoulHaunter::kPackage, static_cast<TravellerGhoul*>(nullptr), hero,
                                                manager.getCamera(true), row.entrance, moon);
    manager.set(GhoulHaunter::kPackage, haunter);
    if (!row.birdHouseFlash) return;
    Runtime* r = &rt;
    // The thread is created when the flash runs, kBirdHouseDelay after the haunter appears, and
    // not during set-up.
    zorv::Fn<void()> flash([r] { r->scene().cutscenes().createThread(kBirdHouseThread).setCurrent(kBirdHouseFlash); });
    hookFunction(haunter.get(), &GhoulHaunter::onAppear,
                 zorv::Fn<void()>([r, flash] { r->timer().setTimeout(flash, kBirdHouseDelay); }));
}

// Makes and registers the grave whether or not the gold pedestal is active, but only an active one
// makes it talkable here. The pedestal is read once, so a later change shows at the next scene
// start.
CB startGraveGhost(Runtime& rt, QuestManager& manager, const GraveRow& row) {
    TravellerRezuze* hero = manager.getRezuze();
    const bool gold = goldPedestalActive(rt);
    auto grave = rt.loadObject<GraveGhost>(GraveGhost::kPackage, std::string(row.grave), std::string(row.glow),
                                           std::string(row.interest), rt.scene().position("graveParticles"), hero,
                                           manager.getCamera(true));
    grave->start();
    CB callbacks = makeStarterCallbacks(rt.scene().name(), "startGraveGhost");
    // The hook below holds a bare pointer to the callbacks, so the runtime keeps them alive even
    // if the caller drops the returned pointer.
    rt.keep(callbacks);
    if (gold) {
        grave->lineSettings = DialogStarter::LineSettings{row.lineScale, kGraveLineOffset, std::nullopt, std::nullopt};
        grave->setTalkable(true, row.talkDialog, {row.talkNode});
        if (row.haunterLink) {
            // The haunter's starter may run after this one, so the link waits until set-up is
            // over. From then on the haunter's appearance stops the grave.
            GraveGhost* g = grave.get();
            withHaunterAfterSetup(rt, manager, zorv::Fn<void(GhoulHaunter*)>([g](GhoulHaunter* haunter) {
                                      if (!haunter) return;
                                      hookFunction(haunter, &GhoulHaunter::onAppear,
                                                   zorv::Fn<void()>([g] { g->stop(); }));
                                  }));
        }
    }
    StarterCallbacks* c = callbacks.get();
    // Raised when the story starts, not when it has been told.
    hookFunction(grave.get(), &GraveGhost::onStoryStart, zorv::Fn<void()>([c] { c->raise("onTalkedToGrave"); }));
    manager.set(kGrave, grave);
    return callbacks;
}

// The progress of one scripted haunting: 0 waits for the arming event, 1 for the hero at the
// trigger node, and 2 is finished. No hook lowers it, so a haunting plays once per scene start.
struct Stage {
    int value = 0;
};

// Needs the grave already registered, so startGraveGhost must have run. In upslopewoods2, reaching
// node 46 before the story is done finds stage 0 and does nothing; after it, the same arrival
// moves stage 1 to 2 and brings the haunter.
void startHauntedGrave(Runtime& rt, QuestManager& manager, const HauntedGraveRow& row) {
    GraveGhost* grave = manager.get<GraveGhost>(kGrave);
    TravellerRezuze* hero = manager.getRezuze();
    auto stage = std::make_shared<Stage>();
    const int trigger = row.trigger;
    if (row.fake) {
        zorv::CutsceneThread* thread = &cinemaThread(rt, manager.cameraCommands, kFakeThread);
        TravelCamera* camera = manager.getCamera(true);
        // The fake haunting is armed as soon as the story starts, while the real one further down
        // waits for its end.
        hookFunction(grave, &GraveGhost::onStoryStart, zorv::Fn<void()>([stage] {
                         if (stage->value == 0) stage->value = 1;
                     }));
        // Shared between two hooks: the arrival stores the camera's zoom here and the end of the
        // cutscene puts it back.
        auto zoom = std::make_shared<int>(0);
        hookFunction(thread, &zorv::CutsceneThread::onDead, zorv::Fn<void()>([hero, camera, zoom] {
                         hero->startUserInteraction();
                         if (camera) camera->setZoom(*zoom);
                     }));
        hookFunction(hero, &TravellerRezuze::onNode,
                     zorv::Fn<void(int, int)>([stage, trigger, hero, camera, thread, zoom](int node, int) {
                         if (node != trigger || stage->value != 1) return;
                         stage->value = 2;
                         // Read before the action starts, so the level saved is the player's and
                         // not one the cutscene has set.
                         if (camera) *zoom = camera->zoomLevel();
                         // Paired with startUserInteraction in the onDead hook above; without that
                         // hook the hero would stay out of the player's control.
                         hero->stopUserInteraction();
                         thread->setCurrent(kFakeAction);
                     }));
        return;
    }
    // A shared slot for a pointer that is not known yet. It stays null until the delayed lookup
    // fills it, and for good if the scene has no haunter, so both hooks test it.
    auto haunter = std::make_shared<GhoulHaunter*>(nullptr);
    withHaunterAfterSetup(rt, manager, zorv::Fn<void(GhoulHaunter*)>([haunter](GhoulHaunter* h) { *haunter = h; }));
    hookFunction(grave, &GraveGhost::onStoryDone, zorv::Fn<void()>([stage, haunter] {
                     if (stage->value != 0) return;
                     stage->value = 1;
                     // Switches the haunter's own haunting off once the story is told, leaving its
                     // next appearance to the trigger node.
                     if (*haunter) (*haunter)->shouldHaunt = false;
                 }));
    hookFunction(hero, &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([stage, trigger, haunter](int node, int) {
                     if (node != trigger || stage->value != 1) return;
                     stage->value = 2;
                     if (*haunter) (*haunter)->appear();
                 }));
}

void startHauntedDoor(Runtime& rt, QuestManager& manager, const DoorRow& row) {
    // Either kind of door will do: the locked one or the open one.
    if (!manager.has(kDoor)) throw MissingEntityError(kDoor);
    // Looked up at once and not after set-up, so here the haunter must already be registered.
    GhoulHaunter* haunter = manager.get<GhoulHaunter>(GhoulHaunter::kPackage);
    TravellerRezuze* hero = manager.getRezuze();
    cinemaThread(rt, manager.cameraCommands, kDoorThread);
    auto stage = std::make_shared<Stage>();
    const int trigger = row.trigger;
    // Only the first try at the door arms the haunting; later ones find the stage raised.
    hookFunction(hero, &TravellerRezuze::onTryDoor, zorv::Fn<void()>([stage, haunter] {
                     if (stage->value != 0) return;
                     stage->value = 1;
                     haunter->shouldHaunt = false;
                 }));
    hookFunction(hero, &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([stage, trigger, haunter](int node, int) {
                     if (node != trigger || stage->value != 1) return;
                     stage->value = 2;
                     haunter->appear();
                 }));
}

// Holds the haunter back from the start and gives its ghoul a node to chase to. No event has to
// arm this one, so a plain flag is enough: the first arrival at the trigger node turns haunting on
// again and calls the haunter up.
void startGrottoExitHaunting(QuestManager& manager, const GrottoExitRow& row) {
    GhoulHaunter* haunter = manager.get<GhoulHaunter>(GhoulHaunter::kPackage);
    TravellerRezuze* hero = manager.getRezuze();
    haunter->shouldHaunt = false;
    haunter->getGhoul().chaseToNode = row.chaseTo;
    auto done = std::make_shared<bool>(false);
    const int trigger = row.trigger;
    hookFunction(hero, &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([done, trigger, haunter](int node, int) {
                     if (node != trigger || *done) return;
                     *done = true;
                     haunter->shouldHaunt = true;
                     haunter->appear();
                 }));
}

}  // namespace

// Each table is asked separately, so a scene can get several starters: upslopewoods3 gets the
// haunter, the door and the grotto exit, while mountaintop gets the haunter alone. The routines
// keep pointers to the rows, which stay valid because the tables are static.
void registerHauntingStarters(GameRegistry& registry, const std::string& scene) {
    if (const HaunterRow* r = sceneRow(haunterRows(), scene))
        registry.addStarter<void>(scene, "startGhoulHaunting",
                                  [r](Runtime& rt, QuestManager& manager) { startGhoulHaunting(rt, manager, *r); });
    if (const GraveRow* r = sceneRow(graveRows(), scene))
        registry.addStarter<CB>(scene, "startGraveGhost",
                                [r](Runtime& rt, QuestManager& manager) { return startGraveGhost(rt, manager, *r); });
    if (const HauntedGraveRow* r = sceneRow(hauntedGraveRows(), scene))
        registry.addStarter<void>(scene, "startHauntedGrave",
                                  [r](Runtime& rt, QuestManager& manager) { startHauntedGrave(rt, manager, *r); });
    if (const DoorRow* r = sceneRow(hauntedDoorRows(), scene))
        registry.addStarter<void>(scene, "startHauntedDoor",
                                  [r](Runtime& rt, QuestManager& manager) { startHauntedDoor(rt, manager, *r); });
    if (const GrottoExitRow* r = sceneRow(grottoExitRows(), scene))
        registry.addStarter<void>(scene, "startGrottoExitHaunting",
                                  [r](Runtime&, QuestManager& manager) { startGrottoExitHaunting(manager, *r); });
}

}  // namespace lyrecast
