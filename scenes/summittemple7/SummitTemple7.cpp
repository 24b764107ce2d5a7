/*
 * Prepares the temple court and runs the visit in which a boor leads the hero to a glowing door.
 * The scene start puts the blockable exits into the quest manager as "Exits"; startLeadingBoor
 * fetches them from there, so they must be registered before it runs. From then on a shared
 * DoorLead carries the state: arrival hooks on the hero and the boor test and advance it, and
 * timers begun when she reaches the door play the steps. The last step sets up the door's own exit
 * and gives control back.
 */
#include "scenes/summittemple7/SummitTemple7.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "game/characters/TravellerBoor.h"
#include "game/hero/PickupableMushroom.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/CropBars.h"
#include "game/runtime/CutsceneCommands.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/story/Inventory.h"
#include "game/story/LogbookDatabase.h"
#include "scenes/shared/AdventureStart.h"
#include "scenes/shared/HauntingStarters.h"
#include "scenes/shared/MusicStarters.h"
#include "scenes/shared/SceneLoad.h"
#include "scenes/shared/TrigonVictory.h"
#include "scenes/shared/WalkLists.h"
#include "scenes/shared/WeatherStarters.h"

namespace lyrecast {

namespace {

using namespace glowingdoor;

// The mushroom is given a bare pointer to writer, so the logbook has to outlive the setup code; as
// a scene object it is held by the runtime, not by the lambda that asks for it.
struct CourtLogbook {
    explicit CourtLogbook(zorv::Engine& engine) : writer(engine) {}
    Logbook writer;
};

// The door is required up front because startLeadingBoor later takes its address and animates it.
void start(Runtime& rt) {
    requireEntities(rt, {kDoor});
    loadPlants(rt, {"shrubSmallDarkA"});
    AdventureStartOptions o;
    // Runs before the quests, since a quest starter such as startLeadingBoor looks up "Exits" and
    // blocks them straight away.
    o.beforeQuests = [&rt](AdventureScene& s) {
        auto exits = std::make_shared<SceneExits>();
        exits->exits = setupExits(rt, *s.hero, summitTemple7Exits());
        s.manager->set("Exits", exits);
    };
    o.afterQuests = [&rt](AdventureScene& s) {
        auto* logbook =
            &rt.sceneObject<CourtLogbook>([&rt] { return std::make_shared<CourtLogbook>(rt.engine()); })->writer;
        rt.setupObject<PickupableMushroom>(PickupableMushroom::kPackage, &rt.scene().get("Mushrooms"), s.hero.get(),
                                           std::string("NE"), kMushroomNode,
                                           static_cast<ItemInventory*>(s.inventory.get()),
                                           static_cast<LogbookWriter*>(logbook), std::vector<int>{19, 41});
    };
    startAdventure(rt, o);
}

// The lead of one visit: 0 by the entrance, 1 by the door, 2 the door open.
struct DoorLead {
    // Only moves up. The hero's hook tests it, so coming back to a call node after stage 0 does
    // not send the boor off again.
    int stage = 0;
    // knocking is true only between his being sent to the knock node and his arrival there.
    // sequence is never cleared: stage stays 1 until the door exit is live, so without it a second
    // arrival at the door node would start the timers again.
    bool knocking = false, sequence = false;
    std::shared_ptr<TravellerBoor> boor;
    std::shared_ptr<CropBars> bars;
    TimerRoutine walkToDoor, knock, doorOpens, goIn, doorExit;
};

// Needs the hero, the camera and "Exits" in the manager.
void startLeadingBoor(Runtime& rt, QuestManager& manager) {
    TravellerRezuze* hero = manager.getRezuze();
    TravelCamera* camera = manager.getCamera();
    SceneExits* exits = manager.get<SceneExits>("Exits");
    auto lead = std::make_shared<DoorLead>();
    // The runtime owns the lead. Hooks and routines hold the plain pointer l, because a shared
    // pointer captured by a routine stored inside the lead would keep the lead alive for ever.
    rt.keep(lead);
    DoorLead* l = lead.get();
    zorv::CutsceneThread* thread = &rt.scene().cutscenes().createThread(kThread);
    allowCameraControl(rt, *thread, manager.cameraCommands);
    l->bars = allowCropBars(rt, *thread);
    exits->block(true);

    l->boor = rt.setupObject<TravellerBoor>(TravellerBoor::kPackage);
    // A missing entry node reads as -1, which is not the tree entrance, so the boor then waits on
    // the home side, beckoning east.
    const bool fromTree = rt.engine().persistence().common().get(kEnterNodeKey).numberOr(-1) == kTreeEnter;
    l->boor->snapToNode(fromTree ? kBoorTreeSide : kBoorHomeSide);
    l->boor->setStateWithName("GestureOverState", {zorv::Value(fromTree ? "W" : "E")});

    Runtime* r = &rt;
    zorv::Entity* door = &rt.scene().get(kDoor);
    // The flag is raised before the walk is ordered, so the arrival hook finds it set however
    // short the walk is.
    l->walkToDoor = [l] {
        l->knocking = true;
        l->boor->setStateWithName("TravelState", {walk::nodes({kBoorKnock})});
    };
    l->knock = [r, l] {
        r->engine().audio().playEvent(kKnockSound, l->boor->getEntity().getPosition());
        l->boor->getEntity().setAnimation("travelStandingNEknock");
    };
    l->doorOpens = [thread, door] {
        thread->addCurrent("doorGlowIn");
        door->setAnimation("dooropens");
    };
    l->goIn = [l] {
        l->boor->setStateWithName(
            "TravelState",
            {walk::list({zorv::Value(kBoorInside), walk::fade(0)})});
    };
    // The exit is set up before her control returns, so she cannot reach the door's nodes while
    // they still lead nowhere.
    l->doorExit = [r, l, hero, camera] {
        setupExit(*r, *hero, exitRow(summitTemple7Exits(), "door"));
        hero->startUserInteraction();
        camera->startUserMode();
        camera->startCameraMoveMode();
        l->bars->setLevel(0);
        l->stage = 2;
    };
    // The knock is timed from his real arrival, not from the start of the sequence. He sets off at
    // 2 s and waits 1.5 s at the door, so a walk of 3 s puts the knock at 6.5 s, just ahead of the
    // door opening at 7 s.
    hookFunction(l->boor.get(), &TravellerBoor::onNode, zorv::Fn<void(int, int)>([r, l](int node, int) {
                     if (!l->knocking || node != kBoorKnock) return;
                     l->knocking = false;
                     r->timer().setTimeout(l->knock, kKnockWait);
                 }));
    // Reaching the door node during stage 0 does nothing; she has to pass a call node first.
    hookFunction(hero, &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([r, l, hero, thread](int node, int) {
                     if (l->stage == 0 && (node == kCallNodeA || node == kCallNodeB)) {
                         l->stage = 1;
                         l->boor->setStateWithName(
                             "TravelState",
                             {walk::list({zorv::Value(kBoorByDoor), walk::animation("travelStandingW"),
                                         walk::state("GestureOverState", {zorv::Value("SW")})})});
                     } else if (l->stage == 1 && node == kDoorNode && !l->sequence) {
                         l->sequence = true;
                         thread->setCurrent("cameraMove");
                         hero->stopUserInteraction();
                         l->bars->setLevel(1);
                         Timer& timer = r->timer();
                         // All four delays count from this moment and are not chained: the door
                         // opens 5 s after he sets off, and its exit goes live 0.5 s after he is
                         // sent inside.
                         timer.setTimeout(l->walkToDoor, kWalkToDoor);
                         timer.setTimeout(l->doorOpens, kDoorOpens);
                         timer.setTimeout(l->goIn, kBoorGoesIn);
                         timer.setTimeout(l->doorExit, kDoorExit);
                     }
                 }));
}

}  // namespace

void registerSummitTemple7(GameRegistry& registry) {
    registry.addScene(kSummitTemple7Scene, start);
    registerMusicStarters(registry, kSummitTemple7Scene);
    registerWeatherStarters(registry, kSummitTemple7Scene);
    registerHauntingStarters(registry, kSummitTemple7Scene);
    registry.addStarter<void>(kSummitTemple7Scene, "startLeadingBoor", startLeadingBoor);
}

// Built on the first call and kept, so the reference stays valid. The third row is named because
// doorExit looks it up by "door"; its nodes are the ones the boor himself uses.
const ExitTable& summitTemple7Exits() {
    static const ExitTable table = {
        {kTreeEnter, 12, 13, "hugetree", 3},
        {31, 30, 8, "homecoming", 0},
        {kBoorInside, kBoorByDoor, kBoorKnock, "amphitheatre", 0, "door"},
    };
    return table;
}

}  // namespace lyrecast
