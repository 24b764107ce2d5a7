/*
 * Puts Dedaruva, the dog and, in some scenes, the wolf at their nodes and scripts them against the
 * hero's arrivals, door events and the ends of cutscenes. The registration at the end ties the
 * routines to scene and starter names. Each walk is a list of node numbers and action tables
 * handed to TravelState. The dog's starters in upslopewoods1 to 3 look Dedaruva up in the manager,
 * so his own starter has to register him there. Steps that must happen once are guarded by shared
 * flags or a stage number.
 */
#include "scenes/shared/MegatomeReturnStarters.h"

#include <memory>
#include <optional>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/NodeGraph.h"
#include "engine/Scene.h"
#include "engine/Value.h"
#include "game/characters/TravellerDedaruva.h"
#include "game/characters/TravellerDog.h"
#include "game/characters/TravellerWolf.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerDirector.h"
#include "game/hero/TravellerRezuze.h"
#include "game/particles/ParticleEmitters.h"
#include "game/quests/StarterTable.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/CutsceneCommands.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/story/DialogStarter.h"

namespace lyrecast {

namespace megatomereturn {

const std::vector<EscortRow>& escortRows() {
    // Static, so that the row pointers captured at registration stay valid when the starters run
    // later. Only the upslopewoods3 row brings the stalking wolf.
    static const std::vector<EscortRow> rows = {
        {"upslopewoods2", {6, 56, {{57, 36}, {39, 17}, {20, 4}, {9, 0}}}, {6, 55, {{57, 35}, {39, 16}, {20, 3}, {9, 0}}},
         false},
        {"upslopewoods3", {32, 30, {{31, 14}, {16, 0}}}, {28, 29, {{31, 13}, {16, 0}}}, true},
    };
    return rows;
}

}  // namespace megatomereturn

namespace {

using namespace megatomereturn;
using CB = std::shared_ptr<StarterCallbacks>;
using zorv::Value;

constexpr const char* kDedaruva = "Dedaruva";
constexpr const char* kDuvozidi = "Duvozidi";
constexpr const char* kSongState = "songState";

// ---- instruction lists
Value items(std::initializer_list<Value> entries) {
    Value list = Value::table();
    for (const Value& e : entries) list.asTable().push(e);
    return list;
}
Value animationItem(const char* state) {
    Value v = items({Value("animation")});
    v.set("state", state);
    return v;
}
// Gives a table with the kind in its first slot and the rest by key, so a DoorState item made with
// items({"door", false}) carries its two state arguments as one nested list.
Value setStateItem(const char* name, Value args) {
    Value v = items({Value("setState")});
    v.set("name", name);
    v.set("args", std::move(args));
    return v;
}
template <class Traveller>
void walk(Traveller& t, Value list) {
    // The outer braces make the whole list the state's single argument; its entries are not spread
    // out as arguments of their own.
    t.setStateWithName("TravelState", {std::move(list)});
}

// ---- the cast
TravellerDedaruva& woodcutterAt(Runtime& rt, QuestManager& manager, int node) {
    auto w = rt.setupObject<TravellerDedaruva>(TravellerDedaruva::kPackage, manager.getRezuze(),
                                               manager.getCamera(true), std::optional<zorv::Colour>());
    w->snapToNode(node);
    manager.set(kDedaruva, w);
    return *w;
}
std::shared_ptr<TravellerDog> dogAt(Runtime& rt, QuestManager& manager, int node) {
    // Does not register the dog, unlike woodcutterAt: the three callers that want it found by name
    // do so as their last step.
    auto dog = rt.setupObject<TravellerDog>(TravellerDog::kPackage, manager.getRezuze());
    dog->snapToNode(node);
    return dog;
}
TravellerWolf& wolf(Runtime& rt, QuestManager& manager) {
    return *rt.setupObject<TravellerWolf>(TravellerWolf::kPackage, std::string(kWolf), manager.getRezuze(),
                                          manager.getCamera(true));
}
void stalk(TravellerWolf& wolf, int entrance, int destination, bool howl = true) {
    wolf.setStateWithName("StalkState", {Value(entrance), Value(destination), Value(howl)});
}
void guide(Runtime& rt, TourGuideCharacter& character, TravellerRezuze& hero, std::vector<std::pair<int, int>> pairs) {
    rt.setupObject<TourGuide>(TourGuide::kPackage, &character, &hero, std::move(pairs));
}
// A listener of her arrivals at one node.
void onArrival(TravellerRezuze& hero, int at, zorv::Fn<void()> then) {
    // Calls then at every arrival, so a caller that must act once keeps a flag of its own.
    hookFunction(&hero, &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([at, then](int node, int) {
                     if (node == at) then();
                 }));
}
void hookOnStoryStart(TravellerDedaruva& w, zorv::Fn<void()> then) {
    hookFunction(&w, &TravellerDedaruva::onStoryStart, zorv::Fn<bool()>([then] {
                     then();
                     return true;
                 }));
}

// ---- cabin
void cabinWoodcutter(Runtime& rt, QuestManager& manager) {
    DialogStarter* sign = manager.get<DialogStarter>(kCabinSign);
    TravellerRezuze* hero = manager.getRezuze();
    sign->stop();
    TravellerDedaruva& w = woodcutterAt(rt, manager, 21);
    walk(w, items({Value(13), animationItem("gestureforwardSE"),
                   setStateItem("StandingTalkState", items({Value("DEDARUVA_CABINMEGATOME"), Value(false),
                                                            items({Value(51)})}))}));
    Runtime* r = &rt;
    hookOnStoryStart(w, zorv::Fn<void()>([r] {
                         zorv::AudioDriver& audio = r->engine().audio();
                         // If the story starts again while the cue is active, this check keeps the
                         // music from being cut and begun anew.
                         if (audio.isCueActive("CabinSad")) return;
                         audio.stopMusic();
                         audio.beginMusicCue("CabinSad");
                     }));
    auto left = std::make_shared<bool>(false);
    TravellerDedaruva* pw = &w;
    onArrival(*hero, 50, zorv::Fn<void()>([r, pw, left] {
                  // The flag is set at the arrival and not when the timer ends, so a second
                  // arrival during the delay queues no further walk.
                  if (*left) return;
                  *left = true;
                  r->timer().setTimeout(zorv::Fn<void()>([pw] { walk(*pw, items({Value(14)})); }), 1);
              }));
}

void cabinDog(Runtime& rt, QuestManager& manager) {
    auto dog = dogAt(rt, manager, 39);
    walk(*dog, items({Value(12), setStateItem("SitState", items({Value("E")}))}));
    manager.set(kDuvozidi, dog);
}

// ---- upslopewoods1: the wall door
struct WallDoor {
    // Shared by the two wallDoor starters through the scene object. Each flag turns true once and
    // is not reset here. dogLed is separate from opened because both starters hook the same door
    // event: with one flag, whichever hook ran first would shut the other out.
    bool opened = false;
    bool closed = false;
    bool dogLed = false;
};
constexpr const char* kWallDoor = "door";

CB wallDoorWoodcutter(Runtime& rt, QuestManager& manager, int stage) {
    TravellerRezuze* hero = manager.getRezuze();
    zorv::NodeGraph* map = &rt.scene().splineMap();
    CB callbacks = makeStarterCallbacks(rt.scene().name(), "startMegatomeDedaruva");
    rt.keep(callbacks);
    StarterCallbacks* c = callbacks.get();
    auto door = rt.sceneObject<WallDoor>([] { return std::make_shared<WallDoor>(); });
    // Stage 2 begins with the door already open and Dedaruva at it on node 13. Any other stage
    // starts him at 30 and walks him to 73, where he enters DoorState to open it.
    TravellerDedaruva* w = &woodcutterAt(rt, manager, stage == 2 ? 13 : 30);
    if (stage == 2) {
        w->setStateWithName("DoorState", {Value(kWallDoor), Value(true)});
        map->setLockGroup(14, 0);
        // Marks the opening as done, so that an onOpenedDoor event does not send him on the walk
        // to 13, where he already stands.
        door->opened = true;
    } else {
        walk(*w, items({Value(73), setStateItem("DoorState", items({Value(kWallDoor), Value(false)}))}));
    }
    // After the opening he goes to node 13 and enters DoorState with true, which is the position
    // stage 2 starts from. Lock group 14 is set to 0 here and goes to 2 when the hero's arrival
    // has the door closed.
    hookFunction(w, &TravellerDedaruva::onOpenedDoor, zorv::Fn<void()>([w, map, door] {
                     if (door->opened) return;
                     door->opened = true;
                     walk(*w, items({Value(13), setStateItem("DoorState", items({Value(kWallDoor), Value(true)}))}));
                     map->setLockGroup(14, 0);
                 }));
    Runtime* r = &rt;
    hookFunction(w, &TravellerDedaruva::onClosedDoor, zorv::Fn<void()>([r, w, hero, c, door] {
                     if (door->closed) return;
                     door->closed = true;
                     c->raise("onDoorClosed");
                     guide(*r, *w, *hero, {{11, 3}, {4, 0}});
                     walk(*w, items({Value(10)}));
                     w->selectableWhenStopped = true;
                 }));
    onArrival(*hero, 12, zorv::Fn<void()>([w, map] {
                  // An arrival at 12 outside the Door state does nothing and is not remembered.
                  // The lock is set before closeDoor, so it is in force while the door closes.
                  if (w->getStateName() != "Door") return;
                  map->setLockGroup(14, 2);
                  w->closeDoor();
              }));
    return callbacks;
}

void wallDoorDog(Runtime& rt, QuestManager& manager) {
    TravellerDedaruva* w = manager.get<TravellerDedaruva>(kDedaruva);
    TravellerRezuze* hero = manager.getRezuze();
    auto dog = dogAt(rt, manager, 30);
    walk(*dog, items({Value(17)}));
    auto door = rt.sceneObject<WallDoor>([] { return std::make_shared<WallDoor>(); });
    Runtime* r = &rt;
    TravellerDog* d = dog.get();
    hookFunction(w, &TravellerDedaruva::onOpenedDoor, zorv::Fn<void()>([r, d, hero, door] {
                     if (door->dogLed) return;
                     door->dogLed = true;
                     walk(*d, items({Value(9)}));
                     guide(*r, *d, *hero, {{11, 2}, {4, 0}});
                 }));
    manager.set(kDuvozidi, dog);
}

// The hero's first arrival at 12 takes her control and plays showWolf, the thread's point
// stalkerWolf sends the wolf in at 37 towards 25, and the thread's end gives zoom and control
// back. In the same scene node 12 also closes the wall door; the two hooks have separate guards.
CB stalkerWolf(Runtime& rt, QuestManager& manager) {
    TravellerRezuze* hero = manager.getRezuze();
    TravelCamera* camera = manager.getCamera(true);
    CB callbacks = makeStarterCallbacks(rt.scene().name(), "startStalkerWolf");
    rt.keep(callbacks);
    StarterCallbacks* c = callbacks.get();
    TravellerWolf* wolfp = &wolf(rt, manager);
    zorv::CutsceneThread* thread = &cinemaThread(rt, manager.cameraCommands, "stalkerWolf");
    // This reading is a starting value; it is taken again at node 12, just before the action can
    // change the zoom. It is shared because one hook writes it and the other reads it.
    auto zoom = std::make_shared<int>(camera ? camera->zoomLevel() : 0);
    thread->point("stalkerWolf") =
        hookFunction(thread->point("stalkerWolf"), zorv::Fn<void()>([wolfp] { stalk(*wolfp, 37, 25, false); }));
    Runtime* r = &rt;
    // No flag guards this: every end of the thread restores the zoom and gives control back, which
    // the hero would otherwise stay without after node 12.
    hookFunction(thread, &zorv::CutsceneThread::onDead, zorv::Fn<void()>([r, hero, camera, zoom] {
                     if (camera) camera->setZoom(*zoom);
                     hero->startUserInteraction();
                     r->engine().audio().setMusicParam(kSongState, 3);
                 }));
    auto shown = std::make_shared<bool>(false);
    onArrival(*hero, 12, zorv::Fn<void()>([c, hero, camera, thread, zoom, shown] {
                  if (*shown) return;
                  *shown = true;
                  c->raise("onStalkerWolf");
                  hero->stopUserInteraction();
                  if (camera) *zoom = camera->zoomLevel();
                  thread->setCurrent("showWolf");
              }));
    return callbacks;
}

// ---- upslopewoods2 and 3: the escort
void escortWoodcutter(Runtime& rt, QuestManager& manager, const EscortRow& row) {
    TravellerRezuze* hero = manager.getRezuze();
    TravellerDedaruva& w = woodcutterAt(rt, manager, row.woodcutter.start);
    w.selectableWhenStopped = true;
    guide(rt, w, *hero, row.woodcutter.guide);
    walk(w, items({Value(row.woodcutter.walk)}));
    // A row without the wolf creates none. The nodes 31, 64 and 65 below are fixed and not part of
    // the row, so another row with the wolf would use the same numbers.
    if (!row.stalkingWolf) return;
    TravellerWolf* wolfp = &wolf(rt, manager);
    auto shown = std::make_shared<bool>(false);
    onArrival(*hero, 31, zorv::Fn<void()>([wolfp, shown] {
                  if (*shown) return;
                  *shown = true;
                  stalk(*wolfp, 64, 65);
              }));
}

void escortDog(Runtime& rt, QuestManager& manager, const EscortRow& row) {
    // The result is dropped: the call makes the dog's set-up depend on Dedaruva being registered.
    manager.get<TravellerDedaruva>(kDedaruva);
    TravellerRezuze* hero = manager.getRezuze();
    auto dog = dogAt(rt, manager, row.dog.start);
    guide(rt, *dog, *hero, row.dog.guide);
    walk(*dog, items({Value(row.dog.walk)}));
    manager.set(kDuvozidi, dog);
}

// ---- upslopewoods4: the mouth closes
struct MouthStage {
    // 0 until the tongue cutscene ends, 1 during the story, 2 once it is done, 3 after the hero
    // reaches node 34, 4 after node 4. It rises by one at a time, so an arrival out of turn has no
    // effect.
    int value = 0;
};

const zorv::Vector3 kSmoke[3][2] = {{{620, -300, -24}, {30, 0, 0}},
                                    {{845, -280, -24}, {10, -10, 0}},
                                    {{710, -220, -24}, {20, 0, 0}}};

CB mouthWoodcutter(Runtime& rt, QuestManager& manager) {
    TravellerRezuze* hero = manager.getRezuze();
    TravelCamera* camera = manager.getCamera(true);
    zorv::Scene& scene = rt.scene();
    CB callbacks = makeStarterCallbacks(scene.name(), "startMegatomeDedaruva");
    rt.keep(callbacks);
    StarterCallbacks* c = callbacks.get();
    const int talkNode = scene.namedNode("logMegatomeTalk");
    TravellerDedaruva* w = &woodcutterAt(rt, manager, talkNode);
    w->setStateWithName("StandingTalkState", {Value("DEDARUVA_DOWNSLOPE"), Value(false), items({Value(talkNode)})});
    w->setStandingFrame("SE");
    auto dog = dogAt(rt, manager, scene.namedNode("dogMegatomeStart"));
    dog->shouldFetch = false;
    dog->setStateWithName("SitState", {Value("E")});
    TravellerDog* d = dog.get();
    TravellerWolf* wolfp = &wolf(rt, manager);
    zorv::CutsceneThread* thread = &cinemaThread(rt, manager.cameraCommands, "megatomeTongue");
    auto stage = std::make_shared<MouthStage>();
    Runtime* r = &rt;
    const int tongueLock = scene.namedNode("tongueLock");

    thread->point("wolfStalker") =
        hookFunction(thread->point("wolfStalker"), zorv::Fn<void()>([wolfp] { stalk(*wolfp, 44, 45); }));
    thread->point("startFaceSmoke") = hookFunction(thread->point("startFaceSmoke"), zorv::Fn<void()>([r] {
                                                       r->scene().get("upslopewoods3HeadMouthClosed").setAlpha(1);
                                                       for (const auto& [at, spread] : kSmoke)
                                                           sceneEmitters(*r).setup("SmokeMaw", {at, spread});
                                                   }));
    zorv::Fn<void()> storyDone([r, w, d, camera, c, stage] {
        // Lets through just the first end of the story that the cutscene's end started. Stage 2 is
        // set at once, while the two walks begin after the delay.
        if (stage->value != 1) return;
        stage->value = 2;
        zorv::AudioDriver& audio = r->engine().audio();
        audio.setMusicParam(kSongState, 0);
        audio.beginMusicCue("Downslope");
        r->timer().setTimeout(zorv::Fn<void()>([w, d] {
                                  w->selectableWhenStopped = true;
                                  walk(*w, items({Value(10)}));
                                  walk(*d, items({Value(9), setStateItem("SitState", Value::table())}));
                              }),
                              2);
        if (camera) camera->setZoom(1);
        c->raise("onDedaruvaExit");
    });
    hookFunction(thread, &zorv::CutsceneThread::onDead, zorv::Fn<void()>([r, hero, camera, d, stage, storyDone] {
                     if (stage->value != 0) return;
                     // Has to come before StandState below: should that raise onStand, the hook
                     // would still see stage 0 and make the dog bark.
                     stage->value = 1;
                     hero->startUserInteraction();
                     d->setStateWithName("StandState", {Value(), Value("E")});
                     DialogStarterSetup setup;
                     setup.dialogId = "DEDARUVA_DOWNSLOPE";
                     setup.camera = camera;
                     setup.hero = hero;
                     setup.defaultDirection = "W";
                     auto story = r->loadObject<DialogStarter>(DialogStarter::kPackage, setup);
                     // The delay and the hook are set before startStory, so they hold even for a
                     // story that ends at once. storyDone is added to what onStoryDone already
                     // held.
                     story->onStoryDoneDelay = 0;
                     story->onStoryDone = hookFunction(story->onStoryDone, storyDone);
                     story->startStory();
                 }));
    hookFunction(d, &TravellerDog::onStand, zorv::Fn<void()>([d, stage] {
                     // The bark belongs to the time before the cutscene ends; the state check
                     // keeps a stand event during the bark from starting it again.
                     if (stage->value == 0 && d->getStateName() != "Bark") d->setStateWithName("BarkState", {Value("E")});
                 }));
    hookFunction(hero, &TravellerRezuze::onNode,
                 zorv::Fn<void(int, int)>([r, hero, w, d, thread, stage, tongueLock](int node, int) {
                     // The stage stays 0 while the tongue closes, so isPlaying is what stops a
                     // second arrival at 15 from starting the action again.
                     if (stage->value == 0 && node == 15 && !thread->isPlaying()) {
                         // the bark follows once the dog stands (onStand)
                         hero->stopUserInteraction();
                         d->getUp();
                         w->playAnimation("gestureForwardSE");
                         r->engine().audio().fadeOutMusic();
                         r->scene().splineMap().setLockGroup(tongueLock, 2);
                         thread->setCurrent("closeTongue");
                     } else if (stage->value == 2 && node == 34) {
                         // Node 34 counts only after the story. Arriving at 15, 34 and 4 in that
                         // order leaves the stage at 0, 3 and 4, with 1 and 2 set in between by
                         // the ends of the cutscene and the story.
                         stage->value = 3;
                         walk(*w, items({Value(0)}));
                         walk(*d, items({Value(0)}));
                     } else if (stage->value == 3 && node == 4) {
                         stage->value = 4;
                         r->engine().audio().setMusicParam(kSongState, 1);
                     }
                 }));
    return callbacks;
}

}  // namespace

// A scene that matches no branch and no escort row gets nothing. Only the wall door's Dedaruva
// starter takes an argument, the stage.
void registerMegatomeReturnStarters(GameRegistry& registry, const std::string& scene) {
    if (scene == "cabin") {
        registry.addStarter<void>(scene, "startMegatomeDedaruva", cabinWoodcutter);
        registry.addStarter<void>(scene, "startMegatomeDuvozidi", cabinDog);
    } else if (scene == "upslopewoods1") {
        registry.addStarter<CB, int>(scene, "startMegatomeDedaruva", wallDoorWoodcutter);
        registry.addStarter<void>(scene, "startMegatomeDuvozidi", wallDoorDog);
        registry.addStarter<CB>(scene, "startStalkerWolf", stalkerWolf);
    } else if (scene == "upslopewoods4") {
        registry.addStarter<CB>(scene, "startMegatomeDedaruva", mouthWoodcutter);
    }
    for (const EscortRow& row : escortRows()) {
        if (scene != row.scene) continue;
        const EscortRow* e = &row;
        registry.addStarter<void>(scene, "startMegatomeDedaruva",
                                  [e](Runtime& rt, QuestManager& manager) { escortWoodcutter(rt, manager, *e); });
        registry.addStarter<void>(scene, "startMegatomeDuvozidi",
                                  [e](Runtime& rt, QuestManager& manager) { escortDog(rt, manager, *e); });
    }
}

}  // namespace lyrecast
