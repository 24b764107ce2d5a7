/*
 * Sets up the third wood with its plants, animals, bird-tree sign and exits, and offers the grotto
 * door in two forms. startDoor makes a locked door that answers the hero's tries and leaves for
 * the grotto by a fade; startOpenDoor opens the doorway and uses the exit table instead. Both
 * publish a GrottoDoor under the same key, so the later one replaces the earlier in the quest
 * manager. The sign is published during start, and startDecodedTreeHouse needs it there to change
 * its text.
 */
#include "scenes/upslopewoods3/UpslopeWoods3.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/NodeGraph.h"
#include "engine/Persistence.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/hero/UnlockableDoor.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Fades.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/story/DialogStarter.h"
#include "game/story/InterestingObject.h"
#include "game/story/Inventory.h"
#include "scenes/shared/AdventureStart.h"
#include "scenes/shared/HauntingStarters.h"
#include "scenes/shared/MegatomeReturnStarters.h"
#include "scenes/shared/MusicStarters.h"
#include "scenes/shared/PropStarters.h"
#include "scenes/shared/SceneLoad.h"
#include "scenes/shared/TourStarters.h"
#include "scenes/shared/WeatherStarters.h"

namespace lyrecast {

namespace {

constexpr const char* kTreeHouse = "TreeHouse";
constexpr const char* kDoorKey = "Door";
constexpr const char* kDoorEntity = "door";
constexpr const char* kGrotto = "mountainmeadowback";
constexpr int kDoorNode = 62;    // the doorway, closed in the scene data
constexpr int kBeforeDoor = 61;  // where she stands to try the locked door
constexpr double kGrottoFadeDelay = 1;

// The shrubs: each group's first entity is the bare name, then name1 to nameN.
std::vector<std::string> shrubs() {
    std::vector<std::string> out;
    // The number is the last suffix, not the count: "shrubPricklyA" with 13 gives 14 names, the
    // bare one and 1 to 13. The five groups make 165 names.
    for (const auto& [group, last] : {std::pair{"shrubLargeA", 49}, std::pair{"shrubPricklyA", 13},
                                      std::pair{"shrubSmallDarkA", 68}, std::pair{"shrubSmallA", 20},
                                      std::pair{"shrubLargeDarkA", 10}}) {
        out.emplace_back(group);
        for (int i = 1; i <= last; ++i) out.push_back(group + std::to_string(i));
    }
    return out;
}

void start(Runtime& rt) {
    loadPlants(rt, shrubs());
    loadAnimals(rt,
                {"rabbitR_Idle1_Headbob", "rabbitR_Idle1_Headbob1", "rabbitR_Idle1_Headbob2",
                 "rabbitR_Idle1_Headbob3"},
                {"buckR_Alert", "buckR_Alert1"});
    AdventureStartOptions o;
    // The sign is made in the step before the quests, so that a quest's startDecodedTreeHouse
    // finds it under kTreeHouse.
    o.beforeQuests = [&rt](AdventureScene& s) {
        DialogStarterSetup sign;
        sign.dialogId = "SIGN_BIRDTREE";
        sign.talker = "doorSign";
        sign.camera = s.camera.get();
        sign.hero = s.hero.get();
        sign.talkNodes = {52, 53};
        auto treeHouse = rt.setupObject<DialogStarter>(DialogStarter::kPackage, sign);
        sceneEmitters(rt).setup("LeavesFallWorld", {zorv::Vector3{0, 0, -0.5}, zorv::Vector3{1000, -100, 0}});
        rt.setupObject<InterestingObject>(InterestingObject::kPackage, std::string("birdHouse"),
                                          std::string("INFO_NESTBOXWEATHERED"), zorv::Vector3{0, 75, 0},
                                          s.hero.get(), s.camera.get());
        s.manager->set(kTreeHouse, treeHouse);
    };
    o.afterQuests = [&rt](AdventureScene& s) {
        setupExits(rt, *s.hero, upslopeWoods3Exits());
    };
    startAdventure(rt, o);
}

void startDecodedTreeHouse(Runtime&, QuestManager& manager) {
    // Changes the dialog of the starter made in start, so its talk nodes and talker stay as they
    // were.
    manager.get<DialogStarter>(kTreeHouse)->setDialog("SIGN_BIRDTREEDECIPHERED");
}

// Two hooks on the hero carry the door: onOpenDoor leads to the grotto, onTryDoor tells why it
// stays shut. The lock itself gets the nodes 61 and 62 and the bag.
void startDoor(Runtime& rt, QuestManager& manager) {
    TravellerRezuze* hero = manager.getRezuze();
    Inventory* bag = manager.get<Inventory>(kInventoryEntity);
    // Read once, when the starter runs; the lock is handed the bag as well as this answer.
    const bool hasKey = bag->hasItem(UnlockableDoor::kKeyItem) > 0;
    zorv::Entity& entity = rt.scene().get(kDoorEntity);
    auto door = std::make_shared<GrottoDoor>();
    door->entity = &entity;
    door->lock = rt.setupObject<UnlockableDoor>(UnlockableDoor::kPackage, &entity, hero, kBeforeDoor, kDoorNode, hasKey,
                                                static_cast<ItemInventory*>(bag));
    Runtime* r = &rt;
    // The achievement comes at once, the fade after a delay of 1, which leaves the opened door in
    // view for a moment.
    hookFunction(hero, &TravellerRezuze::onOpenDoor, zorv::Fn<void()>([r] {
                     r->engine().platform().unlockAchievement("ACHIEVEMENT_MOON_GROTTO");
                     r->timer().setTimeout(zorv::Fn<void()>([r] {
                                               fadeToScene(*r, kGrotto, "Black", zorv::Fn<void()>([r] {
                                                               // This way out goes past the exit table, so the
                                                               // entry node is stored by hand. It is 0, the same as
                                                               // in the table's "grotto" row, and both ways arrive
                                                               // at one place.
                                                               r->engine().persistence().common().set(kEnterNodeKey, 0);
                                                           }));
                                           }),
                                           kGrottoFadeDelay);
                 }));
    TravelCamera* camera = manager.getCamera(true);
    hookFunction(hero, &TravellerRezuze::onTryDoor, zorv::Fn<void()>([r, hero, camera] {
                     // Each try loads a fresh starter and begins its story directly, without
                     // waiting for a tap. No talker or talk nodes are given, just the direction
                     // "N" to fall back on.
                     DialogStarterSetup setup;
                     setup.dialogId = "DOOR_UPSLOPEWOODS3";
                     setup.camera = camera;
                     setup.hero = hero;
                     setup.defaultDirection = "N";
                     r->loadObject<DialogStarter>(DialogStarter::kPackage, setup)->startStory();
                 }));
    manager.set(kDoorKey, door);
}

// For visits where the door already stands open: it needs no key, no lock and no hooks on the
// hero.
void startOpenDoor(Runtime& rt, QuestManager& manager) {
    TravellerRezuze* hero = manager.getRezuze();
    zorv::Scene& scene = rt.scene();
    zorv::Entity& entity = scene.get(kDoorEntity);
    entity.mute();
    entity.setAnimation("doorOpen");
    // The doorway is closed in the scene data; an open door opens it.
    scene.splineMap().setLockGroup(kDoorNode, 0);
    // Picks the row by its key "grotto", so the order of the table's rows does not matter here.
    setupExit(rt, *hero, exitRow(upslopeWoods3Exits(), "grotto"));
    DialogStarterSetup doorway;
    doorway.talker = "doorEntranceHelper";
    doorway.camera = manager.getCamera(true);
    doorway.hero = hero;
    doorway.talkNodes = {kDoorNode};
    auto helper = rt.loadObject<DialogStarter>(DialogStarter::kPackage, doorway);
    // Set between loading and start(), so the line settings are in place when the starter begins.
    helper->lineSettings = DialogStarter::LineSettings{0.5, {0, 0, -5}, std::nullopt, std::nullopt};
    helper->start();
    // The lock is left unset, unlike in startDoor; code that takes the door from the manager must
    // allow for that.
    auto door = std::make_shared<GrottoDoor>();
    door->entity = &entity;
    manager.set(kDoorKey, door);
}

}  // namespace

// The names given here are what the quests ask for, so renaming a function is free but renaming a
// string is not.
void registerUpslopeWoods3(GameRegistry& registry) {
    registry.addScene(kUpslopeWoods3, start);
    registry.addStarter<void>(kUpslopeWoods3, "startDecodedTreeHouse", startDecodedTreeHouse);
    registry.addStarter<void>(kUpslopeWoods3, "startDoor", startDoor);
    registry.addStarter<void>(kUpslopeWoods3, "startOpenDoor", startOpenDoor);
    registerMusicStarters(registry, kUpslopeWoods3);
    registerWeatherStarters(registry, kUpslopeWoods3);
    registerPropStarters(registry, kUpslopeWoods3);
    registerHauntingStarters(registry, kUpslopeWoods3);
    registerMegatomeReturnStarters(registry, kUpslopeWoods3);
    registerTourStarters(registry, kUpslopeWoods3);
}

// The "grotto" row uses the door's nodes: 62 is the doorway and 61 the place before it, so a
// change to kDoorNode or kBeforeDoor has to be checked against this row.
const ExitTable& upslopeWoods3Exits() {
    static const ExitTable table = {
        {0, 2, 1, "upslopewoods2", 61},
        {34, 32, 33, "upslopewoods4", 0},
        {kDoorNode, 60, 61, kGrotto, 0, "grotto"},
    };
    return table;
}

}  // namespace lyrecast
