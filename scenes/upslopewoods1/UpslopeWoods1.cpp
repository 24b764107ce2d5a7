/*
 * Builds one forest scene and registers the starters that put quest situations into it: a tour
 * through a locked door, a warp-in, a girl and a dog, a three-bird tap puzzle that brings up a
 * gourd, and a wolf ambush. The starters take the hero and shared objects from the quest manager,
 * place characters on numbered walk nodes and hang listeners on slots of the hero, items and
 * cutscene threads, which then carry the action on. Longer visits keep their progress in a struct
 * given to rt.keep(), and the listeners reach it by raw pointer. Ways are shut and opened through
 * the spline map's lock groups.
 */
#include "scenes/upslopewoods1/UpslopeWoods1.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "engine/SceneData.h"
#include "engine/Text.h"
#include "game/adventure/TutorialText.h"
#include "game/characters/TravellerDedaruva.h"
#include "game/characters/TravellerDog.h"
#include "game/characters/TravellerVododAzuz.h"
#include "game/characters/TravellerWolf.h"
#include "game/hero/AdventureSword.h"
#include "game/hero/BattleNode.h"
#include "game/hero/RezuzeHealth.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/hero/UnconsciousController.h"
#include "game/hero/UnlockableDoor.h"
#include "game/particles/ParticleEmitters.h"
#include "game/quests/StarterTable.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/CropBars.h"
#include "game/runtime/CutsceneCommands.h"
#include "game/runtime/Fades.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/UnifiedScript.h"
#include "game/songmagic/Gourd.h"
#include "game/songmagic/OrderedTapPuzzle.h"
#include "game/story/DialogStarter.h"
#include "game/story/Inventory.h"
#include "scenes/shared/AdventureStart.h"
#include "scenes/shared/DogStarters.h"
#include "scenes/shared/MegatomeTutorial.h"
#include "scenes/shared/MegatomeReturnStarters.h"
#include "scenes/shared/MusicStarters.h"
#include "scenes/shared/SceneLoad.h"
#include "scenes/shared/WalkLists.h"
#include "scenes/shared/WeatherStarters.h"
#include "scenes/upslopewoods1/Bird.h"
#include "scenes/upslopewoods1/BirdHouse.h"

namespace lyrecast {

namespace {

using CB = std::shared_ptr<StarterCallbacks>;

constexpr const char* kScene = kUpslopeWoods1Scene;
constexpr const char* kDoor = "door";
// The nodes run 13, 14, 15 through the door: the woodcutter opens it from 13, the lock on 14 is
// lifted when it opens, and 15 is where the hero is sent on to if her walk would end on 14.
constexpr int kDoorNode = 13;
constexpr int kBehindDoor = 14;
constexpr int kPastDoor = 15;
// The lock group given to a node to shut it off; where a way is opened the code sets group 0
// instead.
constexpr int kClosedGroup = 2;
constexpr double kTourCloseDelay = 1;

// ------------------------------------------------------------------ start

void start(Runtime& rt) {
    // The hooks take hero, camera and manager from the AdventureScene they are called with, since
    // none of these is at hand here; they capture rt by reference, so it must outlive them.
    AdventureStartOptions o;
    o.beforeQuests = [&rt](AdventureScene& s) {
        loadPlants(rt, numberedNames({{"shrubLargeA", 30}, {"shrubLargeDarkA", 18}, {"shrubSmallDarkA", 63},
                                      {"shrubPricklyA", 10}, {"shrubSmallA", 8}}));
        DialogStarterSetup nest{.dialogId = std::string("INFO_NESTBOX"), .talker = "birdHouse", .camera = s.camera.get(),
                                .hero = s.hero.get(), .talkNodes = {6}};
        // Loading and starting are separate steps here, so that the line, cursor and distance
        // settings are in place before start(). The sign below changes no settings and goes
        // through setupObject in one call.
        auto box = rt.loadObject<DialogStarter>(DialogStarter::kPackage, nest);
        box->lineSettings = DialogStarter::LineSettings{0.25, {-1.1, -0.5, -5}, std::nullopt, std::string()};
        box->cursorOffset = {0, 0, 0};
        box->closeDistance = 40;
        box->suggestTweet = true;
        box->tapTalker = true;
        box->start();
        DialogStarterSetup sign{.dialogId = std::string("SIGN_WALL"), .talker = "doorSign", .camera = s.camera.get(),
                                .hero = s.hero.get(), .talkNodes = {72}};
        rt.setupObject<DialogStarter>(DialogStarter::kPackage, sign);
        zorv::AudioDriver& audio = rt.engine().audio();
        // The fade depends on this one cue; if other music is playing, this hook leaves it alone.
        if (audio.isCueActive("Dark Flute")) audio.fadeOutMusic();
        makeSplash(rt, {"WaterBox", "WaterBox2"});
    };
    o.afterQuests = [&rt](AdventureScene& s) {
        setupExits(rt, *s.hero, upslopeWoods1Exits());
        // The theme is compared as an optional, so a scene with no theme set also differs from
        // "gloom" and gets its falling leaves.
        if (s.manager->theme() != std::optional<std::string>("gloom"))
            sceneEmitters(rt).setup("LeavesFallWorldStorm", {zorv::Vector3{0, 0, -0.5}, zorv::Vector3{1000, -130, 0}});
    };
    startAdventure(rt, o);
}

// ----------------------------------------------------------- tour intro

// The tour intro's visit: its stage, the tip and the door's way.
struct TourIntro {
    // 1 and 2 are the time before the door is tried; 3 means its opening has begun or is over.
    // open() moves the stage to 3 and returns at once if it is already there.
    int stage = 1;
    int tip = 0;  // 0 not shown, 1 shown, 2 done
    // True from the door's opening until the hero reaches node 14, where it is cleared so that a
    // later pass over that node does not shut the door again.
    bool opened = false;
    std::shared_ptr<TutorialText> text;
    std::shared_ptr<TravellerDedaruva> woodcutter;
    std::shared_ptr<TravellerDog> dog;
    CB callbacks;
    // Captures the tour by raw pointer: a shared_ptr held in here would make the struct own
    // itself, and it would never be freed.
    zorv::Fn<void()> open;
};

// Wrapped as a walk-list entry, so that at stage 1 the talk begins once he has reached node 11.
// Stage 2 sets the same state with the same arguments directly, so the two must be changed
// together.
zorv::Value beforeWallTalk() {
    return walk::state("StandingTalkState", {"DEDARUVA_BEFOREWALL", false, walk::nodes({10})});
}

// Places woodcutter and dog to suit the stage, then hooks up a chain: the hero tries the door or
// his story ends, he opens it, the dog goes through, the hero follows, the door shuts behind her
// and he catches up. startTourDoor() has to run first, because the door it stores under "Door" is
// written to here. The returned callbacks raise onDoorOpened and onDoorClosed.
CB startTourIntro(Runtime& rt, QuestManager& manager, int stage) {
    // Stages 1 and 2 walk him to the wall, 3 has him at the opened door; any
    // other is refused before anything is built, as the fourth wood's tour
    // starters refuse theirs.
    if (stage < 1 || stage > 3)
        throw zorv::GameError("startTourIntro: tour state " + std::to_string(stage) + " is not one of 1 to 3");
    // The locked door comes first; once he has opened it, her walks through
    // its node no longer try it.
    UnlockableDoor* door = manager.get<UnlockableDoor>("Door");
    TravellerRezuze* hero = manager.getRezuze();
    TravelCamera* camera = manager.getCamera();
    zorv::Scene& scene = rt.scene();
    auto tour = std::make_shared<TourIntro>();
    // The listeners below carry just the raw pointer t, so the runtime has to hold the tour for as
    // long as they can fire.
    rt.keep(tour);
    TourIntro* t = tour.get();
    t->stage = stage;
    t->callbacks = makeStarterCallbacks(kScene, "startTourIntro");
    t->text = rt.loadObject<TutorialText>(TutorialText::kPackage);
    t->text->setAnchor({1, 0.5, 0});
    rt.engine().audio().loadSounds("QOV/Teleport");

    t->woodcutter = rt.loadObject<TravellerDedaruva>(TravellerDedaruva::kPackage, hero, camera,
                                                     std::optional<zorv::Colour>());
    t->dog = rt.loadObject<TravellerDog>(TravellerDog::kPackage, hero);
    TravellerDedaruva* w = t->woodcutter.get();
    TravellerDog* dog = t->dog.get();
    w->start();
    dog->start();
    // Stage 2 begins where the walks of stage 1 end: he stands at node 11 in the same talk, and
    // the dog is at node 12.
    if (stage == 1) {
        w->snapToNode(1);
        w->setStateWithName("TravelState", {walk::list({11, beforeWallTalk()})});
        dog->setStateWithName("TravelState", {walk::nodes({2, 12})});
    } else if (stage == 2) {
        w->snapToNode(11);
        w->setStateWithName("StandingTalkState", {"DEDARUVA_BEFOREWALL", false, walk::nodes({10})});
        w->setStandingFrame("E");
        dog->setStateWithName("StandState", {12, "E"});
    } else {
        w->snapToNode(73);
        w->setStateWithName("DoorState", {kDoor, true});
        // A visit that begins at stage 3 gets no onOpenedDoor from an earlier stage, so the lock
        // and both flags are set here as that listener would set them. With t->opened left false,
        // the hero's arrival at node 14 would not close the door.
        scene.splineMap().setLockGroup(kBehindDoor, 0);
        t->opened = true;
        door->opened = true;
        dog->setStateWithName("StandState", {16, "NE"});
    }
    manager.set("Dedaruva", t->woodcutter);
    manager.set("Duvozidi", t->dog);

    Runtime* r = &rt;
    // Reached from two sides, the hero trying the door and the end of his story. Whichever comes
    // first moves the stage to 3, and the other then does nothing; without that check he would be
    // sent to the door twice.
    t->open = zorv::Fn<void()>([t, hero, w] {
        if (t->stage == 3) return;
        t->stage = 3;
        if (t->tip == 1) {
            t->tip = 2;
            t->text->fadeOut();
        }
        // Her control stays off from here until the dog reaches node 14, whose listener gives it
        // back. If the dog's route no longer touched that node, the player would stay locked out.
        hero->stopUserInteraction();
        hero->moveToNode(72);
        w->setStateWithName("TravelState", {walk::list({kDoorNode, walk::state("DoorState", {kDoor})})});
    });
    // Hooked beside what the hero's slot already holds (the quests' own listeners).
    hookFunction(hero, &TravellerRezuze::onTryDoor, t->open);
    hookFunction(w, &TravellerDedaruva::onStoryDone, t->open);
    // The lock on node 14 is lifted before the dog is sent to node 16 beyond the door. Setting
    // t->opened arms the closing, which waits for the hero herself to reach node 14.
    hookFunction(w, &TravellerDedaruva::onOpenedDoor, zorv::Fn<void()>([r, t, dog, door] {
                     r->scene().splineMap().setLockGroup(kBehindDoor, 0);
                     door->opened = true;
                     dog->setStateWithName("TravelState", {walk::nodes({16})});
                     t->opened = true;
                     t->callbacks->raise("onDoorOpened");
                 }));
    // The dog passing node 14 is the cue that the way is free: he steps aside to node 73 and waves
    // her through, and her control returns. Other nodes on its walk are ignored.
    hookFunction(dog, &TravellerDog::onNode, zorv::Fn<void(int, int)>([w, hero](int node, int) {
                     if (node != kBehindDoor) return;
                     w->setStateWithName("TravelState", {walk::list({73, walk::animation("gestureforwardSE")})});
                     hero->startUserInteraction();
                 }));
    // Runs from a timer after the door has shut. Node 13 is in the closed group by then, so he is
    // snapped to node 14 on the far side and walks on from there.
    zorv::Fn<void()> follow([w] {
        w->snapToNode(kBehindDoor);
        w->setStateWithName("TravelState",
                            {walk::list({34, walk::state("WaitAndExitState",
                                                         {walk::nodes({31, 32, 34, 35, 36}), walk::nodes({37})})})});
        w->selectableWhenStopped = true;
    });
    rt.keep(std::make_shared<zorv::Fn<void()>>(follow));
    // Serves two nodes. Node 9 shows the tap tip the first time, while tip is still 0; node 14
    // shuts the door, provided it has been opened.
    hookFunction(hero, &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([r, t, hero, w, dog, follow](int node, int) {
                     if (node == 9 && t->tip == 0) {
                         t->tip = 1;
                         t->text->fadeIn(r->engine().locale().getString("TIP_TAP_QUESTION"),
                                         r->scene().position("doorTipTap"));
                     }
                     if (node != kBehindDoor || !t->opened) return;
                     // She must not stay in the doorway: a walk that ends on 14 is extended to 15,
                     // while one that leads further, say to 34, keeps its own destination.
                     if (hero->destinationNode == kBehindDoor) hero->moveToNode(kPastDoor);
                     r->scene().splineMap().setLockGroup(kDoorNode, kClosedGroup);
                     // Cleared as part of the closing, so that walking back over node 14 does not
                     // restart the music and the woodcutter's follow-up.
                     t->opened = false;
                     t->callbacks->raise("onDoorClosed");
                     r->scene().get(kDoor).setAnimation("DoorOpentoDoorClose");
                     w->getEntity().setAnimation("gestureforwardSE");
                     zorv::AudioDriver& audio = r->engine().audio();
                     // The song parameter and the volume are set before the cue begins, so it
                     // starts with these values and not with those left by earlier music.
                     audio.setMusicParam("songState", 0);
                     audio.setMusicVolume(1);
                     audio.beginMusicCue("Lonestar");
                     dog->setStateWithName("TravelState", {walk::nodes({37})});
                     r->timer().setTimeout(follow, kTourCloseDelay);
                 }));
    // At stage 3 the door already counts as open, so its animation is not set to closed.
    if (stage != 3) scene.get(kDoor).setAnimation("doorClosed");
    return t->callbacks;
}

// ---------------------------------------------------------------- door

void startTourDoor(Runtime& rt, QuestManager& manager) {
    Inventory* inventory = manager.get<Inventory>(kInventoryEntity);
    // hasItem() gives a count, of which the door needs just a yes or no: 0 keys give false, 1 or 2
    // give true.
    const bool hasKey = inventory->hasItem(UnlockableDoor::kKeyItem) > 0;
    auto door = rt.setupObject<UnlockableDoor>(UnlockableDoor::kPackage, &rt.scene().get(kDoor), manager.getRezuze(),
                                               kDoorNode, kBehindDoor, hasKey, static_cast<ItemInventory*>(inventory));
    // startTourIntro() fetches the door by this name, so this starter has to come before it.
    manager.set("Door", door);
}

// The plain open state: the door is drawn open and node 14 unlocked, with no UnlockableDoor built
// and no "Door" entry made in the manager.
void startOpenDoor(Runtime& rt, QuestManager&) {
    rt.scene().get(kDoor).setAnimation("doorOpenHold");
    rt.scene().splineMap().setLockGroup(kBehindDoor, 0);
}

// The story gets no talker and no talk nodes; it is started from the hero's onTryDoor instead,
// beside the listeners that slot already holds.
void startMissingKey(Runtime& rt, QuestManager& manager) {
    TravellerRezuze* hero = manager.getRezuze();
    DialogStarterSetup setup{.dialogId = std::string("INFO_LOCKEDDOORSTONEWALL"), .talker = "",
                             .camera = manager.getCamera(), .hero = hero, .talkNodes = {}};
    auto story = rt.loadObject<DialogStarter>(DialogStarter::kPackage, setup);
    DialogStarter* s = story.get();
    hookFunction(hero, &TravellerRezuze::onTryDoor, zorv::Fn<void()>([s] { s->startStory(); }));
}

// Nothing records that the theme has been played, so it sounds again each time the hero's node
// listener reports node 1.
void startWelcomeNotes(Runtime& rt, QuestManager& manager) {
    Runtime* r = &rt;
    hookFunction(manager.getRezuze(), &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([r](int node, int) {
                     if (node == 1) r->engine().audio().playEvent("QOV/upslopewoods1/welcomeTheme");
                 }));
}

// ------------------------------------------------------------- warp-in

void startWarpIntro(Runtime& rt, QuestManager& manager) {
    TravellerRezuze* hero = manager.getRezuze();
    TravelCamera* camera = manager.getCamera();
    // The hero is healed, placed and stopped first, and stays stopped during the intro; the
    // thread's onDead starts her again.
    hero->health->restoreFullHealth();
    hero->snapToNode(69);
    hero->stop();
    TransitionNode_DisableAutoEntrance(rt);
    auto crop = loadCropBars(rt, std::string("RezuzeCamera"));
    manager.set("Crop", crop);
    camera->setZoom(TravelCamera::zoomLevelOf(1));
    camera->reinitZoom();
    zorv::Entity& focus = rt.scene().get("cameraFocus");
    // The focus entity is moved to the start position before the camera is given it, so cinema
    // mode does not begin from wherever the entity stood.
    focus.setPosition(rt.scene().position("introCameraStart"));
    camera->startCinemaMode(&focus);
    rt.engine().audio().fadeOutMusicLong();
    Runtime* r = &rt;
    CropBars* bars = crop.get();
    zorv::Fn<void()> intro([r, hero, camera, bars] {
        zorv::CutsceneManager& cutscenes = r->scene().cutscenes();
        zorv::CutsceneThread& thread = cutscenes.createThread("intro");
        // Undoes the setup when the cutscene has played out: the camera returns to user mode, the
        // hero starts, the bars go, and the thread is destroyed last. Leaving out hero->start()
        // would leave her standing still.
        thread.onDead = zorv::Fn<void()>([r, hero, camera, bars] {
            camera->startUserMode();
            camera->reinitZoom();
            hero->start();
            bars->setMode("disable");
            r->scene().cutscenes().destroyThread("intro");
        });
        thread.setCurrent("intro");
    });
    rt.keep(std::make_shared<zorv::Fn<void()>>(intro));
    // With a delay of 0 the cutscene is started by the timer and not inside this starter, after
    // the setup above is complete.
    rt.timer().setTimeout(intro, 0);
}

// ------------------------------------------------------ girl and dog

void startLakeVododAzuz(Runtime& rt, QuestManager& manager, const std::string& dialog) {
    auto girl = rt.loadObject<TravellerVododAzuz>(TravellerVododAzuz::kPackage, manager.getRezuze(), manager.getCamera());
    girl->snapToNode(53);
    girl->setDialog(dialog);
    girl->setStateWithName("StandState", {"W", walk::nodes({52})});
    girl->start();
    // The girl's own node is closed, so that the hero cannot be routed through her; node 52, named
    // in her state, is left as it is.
    rt.scene().splineMap().setLockGroup(53, kClosedGroup);
    manager.set("Vododazuz", girl);
}

// Shared by the two dog starters. The dog comes back placed and started but with no state chosen,
// so the caller has to set one. Both callers drop the pointer at once, which is why the runtime is
// given a share of it here.
std::shared_ptr<TravellerDog> sceneDog(Runtime& rt, QuestManager& manager, int node) {
    auto dog = rt.loadObject<TravellerDog>(TravellerDog::kPackage, manager.getRezuze());
    rt.keep(dog);
    dog->snapToNode(node);
    dog->start();
    return dog;
}

void startMoveToGirlDuvozidi(Runtime& rt, QuestManager& manager) {
    // The dog waits at node 5, goes to node 52, waits again and sits facing SE.
    // startGirlDuvozidi() begins with that final pose, so node and facing should be kept equal in
    // both.
    sceneDog(rt, manager, 5)->setStateWithName(
        "TravelState", {walk::list({walk::wait(2), 52, walk::wait(2), walk::state("SitState", {"SE"})})});
}

void startGirlDuvozidi(Runtime& rt, QuestManager& manager) {
    sceneDog(rt, manager, 52)->setStateWithName("SitState", {"SE"});
}

// ------------------------------------------------------------ the birds

struct BirdRow {
    const char* entity;
    const char* prefix;
    const char* perch;  // the perches are <perch>1 to <perch>3
    // Name of the scene position the bird moves to once the puzzle is solved.
    const char* end;
    // Sound event played when this bird is tapped.
    const char* note;
};

// The row index is also the index into BirdPuzzle's birds and pieces, which are filled by one loop
// over this table. Each row needs three numbered perch positions in the scene: "bluePerch" is read
// as bluePerch1, bluePerch2 and bluePerch3.
constexpr BirdRow kBirds[] = {
    {"blueBird", "birdBLUE", "bluePerch", "blueBirdEnd", "QOV/Lyrecast/LyrecastBirdSequence1"},
    {"redBird", "birdRED", "redPerch", "redBirdEnd", "QOV/Lyrecast/LyrecastBirdSequence2"},
    {"yellowBird", "birdYELLOW", "yellowPerch", "yellowBirdEnd", "QOV/Lyrecast/LyrecastBirdSequence3"},
};

constexpr const char* kGourdTutorialKey = "showedGourdTutorial";

// The bird puzzle's visit.
struct BirdPuzzle {
    // Parallel to pieces: pieces[i] wraps birds[i], and both belong to kBirds[i]. Adding to or
    // reordering one alone would make a tap play the wrong note.
    std::vector<std::shared_ptr<Bird>> birds;
    std::vector<Piece> pieces;
    std::shared_ptr<BirdHouse> house;
    std::shared_ptr<OrderedTapPuzzle> puzzle;
    std::shared_ptr<Gourd> gourd;
    std::shared_ptr<TravellerVododAzuz> girl;
    std::shared_ptr<UnifiedScript> script;
    // Set as soon as the puzzle is solved, which keeps the zoom-out hint from starting afterwards.
    bool completed = false;
    // Makes just the first onStand send the girl off, should the slot be raised again.
    bool girlStood = false;
};

// Sets a move element's destination or a zoom element's zoom of a scene action.
void setMove(Runtime& rt, const char* action, const zorv::Vector3& to) {
    // Changes the action's own data, so it has to be called before the action is set on a thread.
    // The action needs an element named "m".
    zorv::actionElement(rt.scene().cutscenes().action(action), "m").params.set("destination", zorv::vectorValue(to));
}
// The zoom is applied equally to both axes and the third stays 1, so 0.5 becomes {0.5, 0.5, 1}.
// Without seconds the element keeps the duration it has.
void setZoomOf(Runtime& rt, const char* action, double z, std::optional<double> seconds = std::nullopt) {
    zorv::ActionElementData& e = zorv::actionElement(rt.scene().cutscenes().action(action), "m");
    e.params.set("zoom", zorv::vectorValue({z, z, 1}));
    if (seconds) e.duration = *seconds;
}

// Builds birds, house, hidden girl, gourd and puzzle, then leaves the sequence to a script: it
// waits for the puzzle's completion, sends the birds off and brings up the gourd. Two listeners
// add cutscenes on the "HidingGourd" thread, the hint at node 5 and the girl's escape after the
// gourd's story.
void startBirdGourd(Runtime& rt, QuestManager& manager) {
    zorv::Scene& scene = rt.scene();
    TravellerRezuze* hero = manager.getRezuze();
    TravelCamera* camera = manager.getCamera();
    auto state = std::make_shared<BirdPuzzle>();
    rt.keep(state);
    BirdPuzzle* p = state.get();
    for (const BirdRow& row : kBirds) {
        std::vector<zorv::Vector3> perches;
        for (int i = 1; i <= 3; ++i) perches.push_back(scene.position(row.perch + std::to_string(i)));
        auto bird = std::make_shared<Bird>(rt, scene.get(row.entity), row.prefix, perches);
        p->birds.push_back(bird);
        p->pieces.push_back(PuzzlePiece::of(std::static_pointer_cast<PieceObject>(bird)));
    }
    p->house = std::make_shared<BirdHouse>(rt, scene.get("birdHouse"));
    // The thread is given its camera and crop bar commands at setup; the hint and the girl's
    // escape later ask for it by the same name.
    zorv::CutsceneThread& thread = scene.cutscenes().createThread("HidingGourd");
    allowCameraControl(rt, thread, manager.cameraCommands);
    allowCropBars(rt, thread);
    zorv::Value root = rt.engine().persistence().root();
    // Written just when the key is missing, so a true stored on an earlier visit is kept and the
    // hint does not come back.
    if (root.get(kGourdTutorialKey).isNil()) root.set(kGourdTutorialKey, false);

    p->girl = rt.loadObject<TravellerVododAzuz>(TravellerVododAzuz::kPackage, hero, static_cast<TravelCamera*>(nullptr));
    p->girl->start();
    // She is hidden from the start and kneels at node 33 until the "walkGirl" point of the later
    // cutscene shows her.
    p->girl->hide();
    p->girl->snapToNode(33);
    p->girl->setStateWithName("KneelState", {"SW"});

    p->gourd = setupGoldGourd(rt, manager, "GOURD_UPSLOPEWOODSONE", "GIRL", "GCLUE_UPSLOPEWOODSONE");

    p->puzzle = rt.loadObjectFromPackage<OrderedTapPuzzle>(PuzzleBase::kPackage, "OrderedTapPuzzle", p->pieces, false);
    p->puzzle->setHighlightSettings(zorv::Vector3{0, 0, 1});
    p->house->start();

    Runtime* r = &rt;
    // Finds bird and table row for a piece by comparing it with each stored piece. A piece that
    // matches none gives two null pointers, which the callers have to test before use.
    const auto birdOf = [p](const Piece& piece) -> std::pair<Bird*, const BirdRow*> {
        for (std::size_t i = 0; i < p->pieces.size(); ++i)
            if (p->pieces[i] == piece) return {p->birds[i].get(), &kBirds[i]};
        return {nullptr, nullptr};
    };
    p->puzzle->onSuccessfulTap = zorv::Fn<void(const Piece&)>([r, birdOf](const Piece& piece) {
        auto [bird, row] = birdOf(piece);
        if (!bird) return;
        r->engine().audio().playEvent(row->note);
        bird->setStateWithName(Bird::kGlow);
    });
    // The any-order puzzle names no bird at a failure: the handler has nothing to do then.
    p->puzzle->onFailedTap = zorv::Fn<void(const Piece&)>([r, birdOf](const Piece& piece) {
        auto [bird, row] = birdOf(piece);
        if (!bird) return;
        r->engine().audio().playEvent(row->note);
        bird->setStateWithName(Bird::kGlow);
    });
    // Birds that are idle already are skipped, so a failure does not restart their idle state.
    p->puzzle->onFailed = zorv::Fn<void()>([p] {
        for (auto& bird : p->birds)
            if (bird->getStateName() != std::optional<std::string>("Idle")) bird->setStateWithName(Bird::kIdle);
    });
    p->script = std::make_shared<UnifiedScript>(rt, std::map<std::string, ScriptObject>{});
    UnifiedScript* script = p->script.get();
    // Completion merely triggers the script, which is waiting at its yield; the steps that follow,
    // with their pause, run there and not inside the puzzle's callback.
    p->puzzle->onCompleted = zorv::Fn<void()>([script] { script->trigger("puzzleCompleted"); });

    // The birds are started and brought to idle before the puzzle, so they are ready for the first
    // tap. After completion the order matters too: the birds leave, a pause follows, the house
    // flashes as the gourd appears, and then the puzzle stops and the birds are hidden.
    script->start([r, p](UnifiedScript& s) -> ScriptRoutine {
        for (auto& bird : p->birds) {
            bird->start();
            if (bird->getStateName() != std::optional<std::string>("Idle")) bird->setStateWithName(Bird::kIdle);
        }
        p->puzzle->start();
        co_await s.yieldUntilTrigger("puzzleCompleted");
        for (std::size_t i = 0; i < p->birds.size(); ++i) p->birds[i]->moveTo(r->scene().position(kBirds[i].end));
        // Set before the wait and not after it: if the hero reached node 5 during the pause, the
        // hint would otherwise start in the middle of the ending.
        p->completed = true;
        co_await s.yieldWait(2);
        p->house->flash();
        p->gourd->appear();
        p->puzzle->stop();
        for (auto& bird : p->birds) bird->setStateWithName(Bird::kHide);
    });

    // The zoom-out hint, once per game.
    hookFunction(hero, &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([r, p, hero, camera](int node, int) {
                     zorv::Value own = r->engine().persistence().root();
                     if (node != 5 || own.get(kGourdTutorialKey).truthy() || p->completed) return;
                     // Marked before the cutscene plays, so the hint counts as shown even if it
                     // does not run to its end.
                     own.set(kGourdTutorialKey, true);
                     hero->stopUserInteraction();
                     const double z = camera->getZoomValue();
                     // Her position and the zoom are known just now, so the actions that lead the
                     // view back are filled in immediately before they play.
                     setMove(*r, "showGourdBackToRezuze", hero->getPosition());
                     // A zoom of 1 or less also sets the duration to 2; at 1.5, say, the scene
                     // data's own duration stays.
                     setZoomOf(*r, "showGourdZoomOUt", z, z <= 1 ? std::optional<double>(2) : std::nullopt);
                     zorv::CutsceneThread& t = r->scene().cutscenes().createThread("HidingGourd");
                     t.onDead = zorv::Fn<void()>([hero] { hero->startUserInteraction(); });
                     t.setCurrent("showGourd");
                 }));

    // The girl sneaks away after the collection story.
    hookFunction(p->gourd.get(), &Gourd::onPostCollectedDialog, zorv::Fn<void()>([r, p, hero, camera] {
                     hero->stopUserInteraction();
                     // The focus entity is put where the camera is at this moment, and the
                     // restoring actions get the hero's position and the current zoom, so the view
                     // ends where it began.
                     r->scene().get("cameraFocus").setPosition(camera->getPosition());
                     setMove(*r, "girlSneakRestore", hero->getPosition());
                     setZoomOf(*r, "girlSneakRestoreZoom", camera->getZoomValue());
                     zorv::CutsceneThread& t = r->scene().cutscenes().createThread("HidingGourd");
                     TravellerVododAzuz* girl = p->girl.get();
                     // The point's present routine is passed to hookFunction and the result stored
                     // back, so the new steps join what was there instead of replacing it. onStand
                     // is hooked before stand() is called, so that her rising cannot be missed.
                     t.point("walkGirl") = hookFunction(t.point("walkGirl"), zorv::Fn<void()>([r, p, girl] {
                                                            r->engine().audio().playEvent("QOV/Vododazuz/discovered");
                                                            girl->show();
                                                            hookFunction(girl, &TravellerVododAzuz::onStand,
                                                                         zorv::Fn<void()>([p, girl] {
                                                                             if (p->girlStood) return;
                                                                             p->girlStood = true;
                                                                             girl->setStateWithName(
                                                                                 "TravelState", {walk::nodes({74})});
                                                                         }));
                                                            // currentAs() gives null if she is in another state,
                                                            // and then no stand is asked for.
                                                            if (auto* k = girl->currentAs<TravellerVododAzuz::KneelState>())
                                                                k->stand();
                                                        }));
                     t.onDead = zorv::Fn<void()>([hero] { hero->startUserInteraction(); });
                     t.setCurrent("girlSneakAway");
                 }));
}

// ---------------------------------------------------------- the wolf

constexpr int kBattleNode = 23;
// The node closed when the wolf takes its place, both in the cutscene and when a visit begins with
// it already there.
constexpr int kWolfLock = 24;
constexpr double kBattleDelay = 2;

struct Ambush {
    // 0 until the hero opens the door, 1 while waiting for the inventory to close, 2 once the
    // ambush has begun. The sword leads to battle at 2 alone.
    int stage = 0;
    std::shared_ptr<TravellerWolf> wolf;
    std::shared_ptr<BattleNode> marker;
    CB callbacks;
    // The camera's zoom level from just before the ambush cutscene, put back when it ends.
    int zoom = 2;
};

// Sets up the battle marker and the wolf's threat, both after the cutscene and on a visit that
// starts past it. a.wolf has to be loaded already, since its entity is passed to the marker.
void threaten(Runtime& rt, Ambush& a, TravellerRezuze& hero, TravelCamera* camera) {
    a.marker = setupBattleNode(rt, hero, kBattleNode, camera, &a.wolf->getEntity(), true);
    a.marker->lineSettings.offset.y = 10;
    a.wolf->setStateWithName("ThreatenState", {kBattleNode, nodeListValue(rt, "behindWolf")});
}

// The stage argument is not the Ambush's own stage: 1 and 2 both mean the wolf is already there
// and set a->stage to 2, while other values leave it at 0 with the wolf loaded but not started.
// Argument 2 also puts the hero at node 22 with the camera at zoom 2 and installs the unconscious
// controller.
CB startAmbushWolfEncounter(Runtime& rt, QuestManager& manager, int stage) {
    TravellerRezuze* hero = manager.getRezuze();
    TravelCamera* camera = manager.getCamera();
    Inventory* inventory = manager.get<Inventory>(kInventoryEntity);
    AdventureSword* sword = manager.get<AdventureSword>("AdvSword");
    auto ambush = std::make_shared<Ambush>();
    rt.keep(ambush);
    Ambush* a = ambush.get();
    a->callbacks = makeStarterCallbacks(kScene, "startAmbushWolfEncounter");
    a->wolf = rt.loadObject<TravellerWolf>(TravellerWolf::kPackage, std::string("wolf"), hero, camera);
    zorv::Scene& scene = rt.scene();
    if (stage == 1 || stage == 2) {
        a->stage = 2;
        a->wolf->start();
        a->wolf->snapToNode(25);
        scene.splineMap().setLockGroup(kWolfLock, kClosedGroup);
        threaten(rt, *a, *hero, camera);
        hero->ignoreUnreachable = false;
        if (stage == 2) {
            TransitionNode_DisableAutoEntrance(rt);
            hero->snapToNode(22);
            camera->setZoom(2);
            UnconsciousController::install(rt, *hero);
        }
    }
    Runtime* r = &rt;
    // Items are blocked from the door's opening until the cutscene is over, where onDead allows
    // them again. Openings at a later stage are ignored, since blocking then would have no
    // matching release.
    hookFunction(hero, &TravellerRezuze::onOpenDoor, zorv::Fn<void()>([a, inventory] {
                     if (a->stage != 0) return;
                     a->stage = 1;
                     inventory->setCanUseItems(false);
                 }));
    QuestManager* m = &manager;
    // The ambush waits for the inventory to close, so it does not start behind an open bag. Calls
    // for opening, and closings at stage 0 or 2, do nothing.
    hookFunction(inventory, &Inventory::callback, zorv::Fn<void(bool)>([r, m, a, hero, camera, inventory](bool opened) {
        if (opened || a->stage != 1) return;
        zorv::CutsceneThread& thread = r->scene().cutscenes().createThread("wolfEncounter");
        allowCameraControl(*r, thread, m->cameraCommands);
        allowCropBars(*r, thread);
        zorv::AudioDriver& audio = r->engine().audio();
        audio.setMusicVolume(1);
        audio.setMusicParam("songState", 0);
        audio.beginMusicCue("WolfSuspense");
        hero->stopUserInteraction();
        // Read before the thread is set going, because the thread is allowed to control the camera
        // and the level could be changed by then.
        a->zoom = camera->zoomLevel();
        // The wolf is first started at this point of the cutscene. It stalks with nodes 37 and 25,
        // the latter being where a resumed visit places it directly.
        thread.point("stalkerWolf") = hookFunction(thread.point("stalkerWolf"), zorv::Fn<void()>([r, a, hero] {
                                                       a->wolf->start();
                                                       a->wolf->setStateWithName("StalkState", {37, 25});
                                                       r->scene().splineMap().setLockGroup(kWolfLock, kClosedGroup);
                                                       hero->ignoreUnreachable = false;
                                                   }));
        // Gives back what was taken for the scene, namely item use, control and zoom, but sets up
        // the threat first, so the marker exists by the time the hero can act.
        thread.onDead = zorv::Fn<void()>([r, a, hero, camera, inventory] {
            threaten(*r, *a, *hero, camera);
            inventory->setCanUseItems(true);
            hero->startUserInteraction();
            camera->setZoom(a->zoom);
        });
        thread.setCurrent("showWolf");
        // With the stage at 2, closing the inventory again cannot start a second ambush, and
        // drawing the sword now counts.
        a->stage = 2;
        a->callbacks->raise("onAmbush");
    }));
    // onBattle is raised before the fade, while this scene is still there to be listened to.
    zorv::Fn<void()> battle([r, a] {
        a->callbacks->raise("onBattle");
        fadeToScene(*r, "combatwolfupslope1", "White");
    });
    rt.keep(std::make_shared<zorv::Fn<void()>>(battle));
    // All three conditions are checked as the sword comes out: drawing it at node 22, or before
    // the ambush, starts nothing. At node 23 the battle follows after kBattleDelay.
    hookFunction(sword, &AdventureSword::callback, zorv::Fn<void(bool)>([r, a, hero, battle](bool opened) {
                     if (!opened || a->stage != 2 || hero->currentNode != kBattleNode) return;
                     r->timer().setTimeout(battle, kBattleDelay);
                 }));
    return a->callbacks;
}

// The return from the fight: the hero is put back on the battle node with her sword started, and
// the wolf, placed at node 28, runs off to node 37. Putting the sword away fades the music.
void startPostWolfEncounter(Runtime& rt, QuestManager& manager) {
    TravellerRezuze* hero = manager.getRezuze();
    AdventureSword* sword = manager.get<AdventureSword>("AdvSword");
    auto wolf = rt.loadObject<TravellerWolf>(TravellerWolf::kPackage, std::string("wolf"), hero, manager.getCamera());
    rt.keep(wolf);
    wolf->start();
    wolf->snapToNode(28);
    wolf->setStateWithName("TravelState", {walk::nodes({37})});
    hero->ignoreUnreachable = false;
    hero->snapToNode(kBattleNode);
    sword->quickStart();
    TransitionNode_DisableAutoEntrance(rt);
    Runtime* r = &rt;
    // Held by shared_ptr because the listener outlives this function, and copies of it must share
    // one flag. The first closing of the sword sets it, so later ones do not fade whatever music
    // plays by then.
    auto faded = std::make_shared<bool>(false);
    hookFunction(sword, &AdventureSword::callback, zorv::Fn<void(bool)>([r, faded](bool opened) {
                     if (opened || *faded) return;
                     *faded = true;
                     r->engine().audio().fadeOutMusicLong();
                 }));
}

}  // namespace

// The strings are the names under which starters are found, and they need not match the function:
// startBirdGourd is registered as "startHidingGourd". The template arguments give the return type
// first, then the types of the extra parameters after runtime and manager.
void registerUpslopeWoods1(GameRegistry& registry) {
    registry.addScene(kScene, start);
    registerMusicStarters(registry, kScene);
    registerWeatherStarters(registry, kScene);
    registerMegatomeReturnStarters(registry, kScene);
    registerDogStarters(registry, kScene);
    registerMegatomeTutorial(registry, kScene);
    registry.addStarter<CB, int>(kScene, "startTourIntro", startTourIntro);
    registry.addStarter<void>(kScene, "startTourDoor", startTourDoor);
    registry.addStarter<void>(kScene, "startOpenDoor", startOpenDoor);
    registry.addStarter<void>(kScene, "startMissingKey", startMissingKey);
    registry.addStarter<void>(kScene, "startWelcomeNotes", startWelcomeNotes);
    registry.addStarter<void>(kScene, "startWarpIntro", startWarpIntro);
    registry.addStarter<void, std::string>(kScene, "startLakeVododAzuz", startLakeVododAzuz);
    registry.addStarter<void>(kScene, "startMoveToGirlDuvozidi", startMoveToGirlDuvozidi);
    registry.addStarter<void>(kScene, "startGirlDuvozidi", startGirlDuvozidi);
    registry.addStarter<void>(kScene, "startHidingGourd", startBirdGourd);
    registry.addStarter<CB, int>(kScene, "startAmbushWolfEncounter", startAmbushWolfEncounter);
    registry.addStarter<void>(kScene, "startPostWolfEncounter", startPostWolfEncounter);
}

// The table is a local static, built on the first call, so the returned reference stays valid for
// callers such as start(), which passes it to setupExits().
const ExitTable& upslopeWoods1Exits() {
    static const ExitTable table = {
        {0, 2, 1, "cabin", 31},
        {37, 35, 36, "upslopewoods2", 0},
    };
    return table;
}

}  // namespace lyrecast
