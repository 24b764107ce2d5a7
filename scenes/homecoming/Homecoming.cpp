/*
 * Starts the clearing and registers the quest starters that can run in it. The start hands three
 * steps to the shared adventure start: the door before the quests, the exits and the sign after
 * them, and the mushroom, smoke and splash after the setup. The door is stored in the quest
 * manager by name, which is how the locked-door starter finds it. The boor's starter keeps its own
 * state on the runtime and advances it from the hero's arrivals at nodes.
 */
#include "scenes/homecoming/Homecoming.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Scene.h"
#include "game/characters/TravellerBoor.h"
#include "game/hero/PickupableItem.h"
#include "game/hero/PickupableMushroom.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravellerRezuze.h"
#include "game/particles/ParticleEmitters.h"
#include "game/quests/StarterTable.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Fades.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/story/DialogStarter.h"
#include "game/story/Inventory.h"
#include "game/story/LogbookDatabase.h"
#include "scenes/shared/AdventureStart.h"
#include "scenes/shared/DogStarters.h"
#include "scenes/shared/HauntingStarters.h"
#include "scenes/shared/MusicStarters.h"
#include "scenes/shared/SceneLoad.h"
#include "scenes/shared/WellStarters.h"
#include "scenes/shared/WeatherStarters.h"

namespace lyrecast {

namespace {

using CB = std::shared_ptr<StarterCallbacks>;

constexpr double kSongState = 13;
constexpr int kDoorSignNode = 21;
constexpr int kBoorFirstPlace = 19, kBoorSecondPlace = 3, kBoorExit = 0;
constexpr int kBoorSendOff = 4;  // where her arrival sends him away
constexpr int kMushroomNode = 77;
constexpr double kSmokeInterval = 0.8;

// The mushroom pick-up writes the logbook through this writer.
struct HomecomingLogbook {
    explicit HomecomingLogbook(zorv::Engine& engine) : writer(engine) {}
    Logbook writer;
};

void start(Runtime& rt) {
    loadAudioFile(rt, kSongState);
    rt.loadPackage(kFadesPackage);
    AdventureStartOptions o;
    o.beforeQuests = [&rt](AdventureScene& s) {
        // The row is found by its name in the exit table, so the door's nodes, target and entry
        // node are changed there and not here.
        const ExitRow& row = exitRow(homecomingExits(), "door");
        auto door = setupDoorTransitionNode(rt, *s.hero, row.enter, row.walk, row.exit, row.target, row.entry,
                                            rt.scene().get("Door"), true);
        // A starter that fetches "Door" needs this entry to exist, which is why the door is made
        // before the quests.
        s.manager->set("Door", door);
    };
    o.afterQuests = [&rt](AdventureScene& s) {
        setupExits(rt, *s.hero, homecomingExits());
        DialogStarterSetup sign;
        sign.dialogId = "SIGN_TADPOL";
        sign.talker = "doorSign";
        sign.camera = s.camera.get();
        sign.hero = s.hero.get();
        sign.talkNodes = {rt.scene().namedNode("doorSign")};
        rt.setupObject<DialogStarter>(DialogStarter::kPackage, sign);
    };
    o.afterSetup = [&rt](AdventureScene& s) {
        zorv::Scene& scene = rt.scene();
        // The scene object owns the writer; the mushroom gets only a raw pointer, which has to
        // stay good after this step returns.
        auto* logbook =
            &rt.sceneObject<HomecomingLogbook>([&rt] { return std::make_shared<HomecomingLogbook>(rt.engine()); })->writer;
        rt.setupObject<PickupableMushroom>(PickupableMushroom::kPackage, &scene.get("Mushrooms"), s.hero.get(),
                                           std::string("NE"), kMushroomNode,
                                           static_cast<ItemInventory*>(s.inventory.get()),
                                           static_cast<LogbookWriter*>(logbook), std::vector<int>());
        sceneEmitters(rt).setup("CabinSmoke", {scene.position("CabinSmoke"), kSmokeInterval});
        makeSplash(rt);
    };
    startAdventure(rt, o);
}

// Relies on the "Door" entry that the scene's start stored before the quests.
void startLockedDoor(Runtime&, QuestManager& manager) { manager.get<DoorTransitionNode>("Door")->lock(); }

// The boor's invitation for one visit: 0 from the first place, 1 from the
// second, 2 gone.
struct InviterBoor {
    std::shared_ptr<TravellerBoor> boor;
    // Returned to the caller and held here too, because the node hook raises its event through
    // them.
    CB callbacks;
    int stage = 0;
};

// Builds the command table {"setState", name = "GestureOverState", args = {"SE"}}, which goes into
// a travel list after the node.
zorv::Value gestureOver() {
    zorv::Value c = zorv::Value::table();
    c.asTable().push(zorv::Value("setState"));
    c.set("name", "GestureOverState");
    zorv::Value args = zorv::Value::table();
    args.asTable().push(zorv::Value("SE"));
    c.set("args", args);
    return c;
}

// Builds the command table {"fade", alpha = 0}, placed after the exit node in the boor's last
// travel list.
zorv::Value fadeOut() {
    zorv::Value c = zorv::Value::table();
    c.asTable().push(zorv::Value("fade"));
    c.set("alpha", 0);
    return c;
}

// Places the boor for the given stage and hooks the rest of his visit onto the hero's arrivals.
// The runtime keeps the state object, because the hook holds only a raw pointer to it.
CB startInviterBoor(Runtime& rt, QuestManager& manager, int initialStage) {
    auto inviter = std::make_shared<InviterBoor>();
    rt.keep(inviter);
    InviterBoor* b = inviter.get();
    // A starting stage other than 0 counts as 1, so 2 also puts him at the second place and not
    // out of the scene.
    b->stage = initialStage == 0 ? 0 : 1;
    b->callbacks = std::make_shared<StarterCallbacks>("startInviterBoor", std::vector<CallbackSpec>{{"onBoorMoved", {}}});
    b->boor = rt.setupObject<TravellerBoor>(TravellerBoor::kPackage);
    b->boor->exitNode = kBoorExit;
    b->boor->snapToNode(b->stage == 0 ? kBoorFirstPlace : kBoorSecondPlace);
    b->boor->setStateWithName("GestureOverState", {zorv::Value("SE")});
    hookFunction(manager.getRezuze(), &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([b](int node, int) {
                     // One arrival takes at most one branch, and the stage only rises, so neither
                     // move repeats. From stage 0, node 4 does nothing; node 21 gives stage 1, and
                     // a later arrival at node 4 gives stage 2.
                     if (b->stage == 0 && node == kDoorSignNode) {
                         b->stage = 1;
                         zorv::Value list = zorv::Value::table();
                         // The list reads: node 3, then the beckoning state again.
                         list.asTable().push(kBoorSecondPlace);
                         list.asTable().push(gestureOver());
                         b->boor->setStateWithName("TravelState", {list});
                         b->callbacks->raise("onBoorMoved");
                     } else if (b->stage == 1 && node == kBoorSendOff) {
                         b->stage = 2;
                         // Raised as he is sent off, before the travel state is set, and not when
                         // he reaches node 0.
                         safeCall(b->boor->onDone);
                         zorv::Value list = zorv::Value::table();
                         list.asTable().push(kBoorExit);
                         list.asTable().push(fadeOut());
                         b->boor->setStateWithName("TravelState", {list});
                     }
                 }));
    return b->callbacks;
}

}  // namespace

void registerHomecoming(GameRegistry& registry) {
    registry.addScene(kHomecomingScene, start);
    // The shared families register their starters under this scene's name; the two rows after them
    // use the functions above.
    registerMusicStarters(registry, kHomecomingScene);
    registerWeatherStarters(registry, kHomecomingScene);
    registerHauntingStarters(registry, kHomecomingScene);
    registerDogStarters(registry, kHomecomingScene);
    registerWellStarters(registry, kHomecomingScene);
    registry.addStarter<void>(kHomecomingScene, "startLockedDoor", startLockedDoor);
    registry.addStarter<CB, int>(kHomecomingScene, "startInviterBoor", startInviterBoor);
}

const ExitTable& homecomingExits() {
    static const ExitTable table = {
        {22, 84, 83, "estate", 0, "door"},
        {0, 3, 2, "summittemple7", 31},
        {44, 35, 43, "hugetree", 30},
    };
    return table;
}

}  // namespace lyrecast
