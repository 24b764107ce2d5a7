/*
 * Sets up the second wood and registers its starters, which work by hooking callbacks of the hero,
 * sword, companions and camera. The wolf starters share one Bridge per visit: its stage and flags
 * decide which hooks act, and its shared pointers hold the party that the hooks reach through raw
 * pointers. A wolf must be in the Bridge before its marker, hooks or ambush are set up. The trunk
 * starter keeps a TrunkPuzzle of its own in the same way, and leads from song mode through the
 * paired taps to a cutscene that shows the gourd.
 */
#include "scenes/upslopewoods2/UpslopeWoods2.h"

#include <algorithm>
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
#include "game/characters/TravellerDedaruva.h"
#include "game/characters/TravellerDog.h"
#include "game/characters/TravellerWolf.h"
#include "game/hero/AdventureSword.h"
#include "game/hero/BattleNode.h"
#include "game/hero/RezuzeHealth.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/hero/UnconsciousController.h"
#include "game/particles/ParticleEmitters.h"
#include "game/quests/GourdKit.h"
#include "game/quests/StarterTable.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/CutsceneCommands.h"
#include "game/runtime/Fades.h"
#include "game/runtime/LyrecastMode.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Statistics.h"
#include "game/songmagic/Gourd.h"
#include "game/songmagic/OrderedTapPuzzle.h"
#include "game/story/DialogStarter.h"
#include "game/story/InterestingObject.h"
#include "game/story/LogbookDatabase.h"
#include "scenes/shared/AdventureStart.h"
#include "scenes/shared/HauntingStarters.h"
#include "scenes/shared/MegatomeReturnStarters.h"
#include "scenes/shared/MusicStarters.h"
#include "scenes/shared/PropStarters.h"
#include "scenes/shared/SceneLoad.h"
#include "scenes/shared/WalkLists.h"
#include "scenes/shared/WeatherStarters.h"
#include "scenes/shared/MusicTrunk.h"

namespace lyrecast {

namespace {

using CB = std::shared_ptr<StarterCallbacks>;

constexpr const char* kScene = kUpslopeWoods2Scene;
constexpr const char* kBattleScene = "combatwolfupslope";
// One node serves three ends: the battle marker sits here, the wolf threatens it, and a draw here
// can start the fight.
constexpr int kBattleNode = 32;
// Put into kClosedGroup as soon as the wolf takes its place or sets off for it.
constexpr int kWolfLock = 33;
constexpr int kClosedGroup = 2;
constexpr const char* kWolfHint = "DEDARUVA_WOLF_HINT";

// ------------------------------------------------------------------ start

void start(Runtime& rt) {
    // Both steps capture rt by reference, while the hero and camera come from the AdventureScene
    // handed to them.
    AdventureStartOptions o;
    o.beforeQuests = [&rt](AdventureScene& s) {
        loadPlants(rt, numberedNames({{"shrubLargeA", 26}, {"shrubSmallDarkA", 22}, {"shrubSmallA", 21},
                                      {"shrubPricklyA", 7}, {"shrubLargeDarkA", 16}, {"treeTinyRoundASmall", 0}}));
        rt.setupObject<InterestingObject>(InterestingObject::kPackage, std::string("flagInterest"),
                                          std::string("INFO_FLAGPOLELOGBRIDGE"), zorv::Vector3{0, 20, 0}, s.hero.get(),
                                          s.camera.get());
    };
    o.afterQuests = [&rt](AdventureScene& s) {
        setupExits(rt, *s.hero, upslopeWoods2Exits());
        DialogStarterSetup sign{.dialogId = std::string("SIGN_WOLF"), .talker = "doorSign", .camera = s.camera.get(),
                                .hero = s.hero.get(), .talkNodes = {25, 26}};
        rt.setupObject<DialogStarter>(DialogStarter::kPackage, sign);
        sceneEmitters(rt).setup("Waterfall", {zorv::Vector3{468, -456, -0.5}, zorv::Vector3{60, 0, 0}});
        sceneEmitters(rt).setup("LeavesFallWorld", {zorv::Vector3{0, 0, -0.5}, zorv::Vector3{1000, -100, 0}});
    };
    startAdventure(rt, o);
}

// ----------------------------------------------------------- the party

// The wolf business of one visit.
struct Bridge {
    // Moves 0, 1, 2, 3 in startWolfEncounter alone. The other starters leave it at 0, so their
    // hooks must not wait for a stage.
    int stage = 0;
    // Set by the first call of wolfTour, which can be asked for by the hero's arrival or by the
    // woodcutter's.
    bool tourStarted = false;
    bool intoCombat = false;  // a draw on the battle node is under way
    // Set by the first sword callback after the battle, whether it reports a draw or a sheathing.
    bool walkedOn = false;
    bool resumed = false;
    bool musicFaded = false;
    // The player's zoom level, saved before the tour takes the camera and put back after the look
    // at the wolf.
    int zoom = 2;
    std::shared_ptr<TravellerDedaruva> woodcutter;
    std::shared_ptr<TravellerDog> dog;
    std::shared_ptr<TravellerWolf> wolf;
    std::shared_ptr<BattleNode> marker;
    // Stays null when newBridge gets no starter name, so code shared with startResumableTour must
    // test it.
    CB callbacks;
};

// Loads and starts both companions and publishes them to the quest manager, leaving their places
// and states to the caller. The wolf and marker are still null on return.
Bridge& newBridge(Runtime& rt, QuestManager& manager, const char* starter) {
    auto bridge = std::make_shared<Bridge>();
    // The returned reference and the raw pointers in the hooks outlive this function, so the
    // runtime has to hold the Bridge.
    rt.keep(bridge);
    bridge->woodcutter = rt.loadObject<TravellerDedaruva>(TravellerDedaruva::kPackage, manager.getRezuze(),
                                                          manager.getCamera(), std::optional<zorv::Colour>());
    bridge->dog = rt.loadObject<TravellerDog>(TravellerDog::kPackage, manager.getRezuze());
    bridge->woodcutter->start();
    bridge->dog->start();
    manager.set("Dedaruva", bridge->woodcutter);
    manager.set("Duvozidi", bridge->dog);
    if (starter) bridge->callbacks = makeStarterCallbacks(kScene, starter);
    return *bridge;
}

// Call this before placeMarker and runToAmbush: the first ties the marker to this wolf's entity,
// the second uses the pointer without a null test.
void makeWolf(Runtime& rt, QuestManager& manager, Bridge& b, int node) {
    b.wolf = rt.loadObject<TravellerWolf>(TravellerWolf::kPackage, std::string("wolf"), manager.getRezuze(),
                                          manager.getCamera());
    b.wolf->start();
    b.wolf->snapToNode(node);
    manager.set("Wolf", b.wolf);
}

void placeMarker(Runtime& rt, QuestManager& manager, Bridge& b) {
    // Without a wolf in the Bridge the marker falls back on the scene entity named "wolf".
    b.marker = setupBattleNode(rt, *manager.getRezuze(), kBattleNode, manager.getCamera(),
                               b.wolf ? &b.wolf->getEntity() : rt.scene().find("wolf"));
    b.marker->lineSettings.offset.y = 10;
}

// The woodcutter's hint at the bridge, talked from `talkNode`; each talk
// re-arms the same talk.
void standingHint(TravellerDedaruva& w, int talkNode) {
    w.setStateWithName("StandingTalkState", {kWolfHint, false, walk::nodes({talkNode})});
    w.setStandingFrame("E");
}
void rearmHint(TravellerDedaruva* w, int talkNode) {
    // This starts no talk; it sets what follows the end of a story. It is assigned, not hooked, so
    // it replaces an earlier onStoryDone handler.
    w->onStoryDone = zorv::Fn<void()>([w, talkNode] { standingHint(*w, talkNode); });
}

// While the wolf threatens: a growl at 62, 31 and 32, the idle elsewhere.
void growlRule(TravellerRezuze* hero, Bridge* b, std::optional<int> fromStage) {
    // With fromStage empty the rule holds from the start; with 3, arrivals during the walk in and
    // the tour leave the wolf alone.
    hookFunction(hero, &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([b, fromStage](int node, int) {
                     if (fromStage && b->stage != *fromStage) return;
                     // Asked anew at each arrival, because the wolf enters ThreatenState later, at
                     // the end of its run. A null answer leaves it undisturbed.
                     TravellerWolf::ThreatenState* threat = b->wolf ? b->wolf->threatenState() : nullptr;
                     if (!threat) return;
                     if (node == 62 || node == 31 || node == kBattleNode)
                         threat->goToGrowl();
                     else
                         threat->goToIdle();
                 }));
}

// A draw on one of the nodes leads into the battle once the hero is ready.
void battleOnDraw(Runtime& rt, QuestManager& manager, Bridge* b, std::vector<int> nodes, std::optional<int> stage,
                  bool unsheath) {
    // The draw and the battle are two steps: the first hook checks the place and stage and sets
    // intoCombat, the second waits for the hero to be ready and acts on that flag. With nodes {32}
    // and stage 3, a draw on 31 sets nothing, so the second hook returns at once.
    TravellerRezuze* hero = manager.getRezuze();
    AdventureSword* sword = manager.get<AdventureSword>("AdvSword");
    Runtime* r = &rt;
    hookFunction(sword, &AdventureSword::callback, zorv::Fn<void(bool)>([r, b, hero, nodes, stage, unsheath](bool opened) {
                     // Sheathing, a draw after the battle has been claimed and a draw in the wrong
                     // stage all end here.
                     if (!opened || b->intoCombat || (stage && b->stage != *stage)) return;
                     if (std::find(nodes.begin(), nodes.end(), hero->currentNode) == nodes.end()) return;
                     b->intoCombat = true;
                     if (b->marker) b->marker->stop();
                     if (unsheath) r->scene().cutscenes().createThread("unsheathThread").setCurrent("unsheathOut");
                 }));
    hookFunction(sword, &AdventureSword::onRezuzeReady, zorv::Fn<void()>([r, b, sword, unsheath] {
                     // The hero also gets ready after draws elsewhere in the wood; without this
                     // test those would lead into the battle too.
                     if (!b->intoCombat) return;
                     zorv::CutsceneThread& thread = r->scene().cutscenes().createThread("intoCombat");
                     // The scene change hangs on the end of the cutscene thread, so the handler is
                     // set before the action starts. onBattle is raised ahead of the fade, while
                     // this scene's callbacks still exist. Both callers give newBridge a starter
                     // name, so callbacks is not null here.
                     thread.onDead = zorv::Fn<void()>([r, b] {
                         b->callbacks->raise("onBattle");
                         fadeToScene(*r, kBattleScene, "White");
                     });
                     thread.setCurrent("intoCombat");
                     sword->stop();
                     if (unsheath) sword->buttonsDisabled = true;
                 }));
}

// The wolf runs to its place at the bridge and bars the way there.
void runToAmbush(Runtime& rt, TravellerRezuze* hero, Bridge* b) {
    // Node 46 is the wolf's last stop before it threatens. startAmbushWolfEncounter, where the
    // wolf begins on 46, clears the same flag straight away.
    hookFunction(b->wolf.get(), &TravellerWolf::onNode, zorv::Fn<void(int, int)>([hero](int node, int) {
                     if (node == 46) hero->ignoreUnreachable = false;
                 }));
    // The list turns the wolf, waits 0.8, sends it to 46, turns it again and ends in ThreatenState
    // for node 32 with the scene's "behindWolf" nodes. That last state is what growlRule looks
    // for.
    b->wolf->setStateWithName(
        "TravelState", {walk::list({walk::animation("travellingWtotravellingE"), walk::wait(0.8), 46,
                                    walk::animation("travellingWtotravellingE"),
                                    walk::state("ThreatenState", {kBattleNode, nodeListValue(rt, "behindWolf")})})});
    // The way is closed when the run begins, not when the wolf arrives, so the hero cannot slip
    // past during the run.
    rt.scene().splineMap().setLockGroup(kWolfLock, kClosedGroup);
    b->callbacks->raise("onMoveToAmbush");
}

// Plays "lookAtWolf", whose point "wolfWalk" starts the woodcutter's hint and the wolf's run, then
// "lookAtRezuze", whose end moves the visit to stage 3 and gives the camera back to the player.
// Callers must have set stage 2 first, or that last step is skipped.
void wolfTour(Runtime& rt, TravelCamera* camera, TravellerRezuze* hero, Bridge* b) {
    if (b->tourStarted) return;
    b->tourStarted = true;
    zorv::Scene& scene = rt.scene();
    TravellerDedaruva* w = b->woodcutter.get();
    // Read before cinema mode begins, since the cutscene may change the zoom.
    b->zoom = camera->zoomLevel();
    zorv::Entity& focus = scene.get("CameraFocus");
    // The focus entity is moved first, so that cinema mode starts on the place where the party has
    // stopped.
    focus.setPosition(scene.position("gangStoppedFocus"));
    camera->startCinemaMode(&focus, false, false);
    w->playAnimation("gestureforwardSE");
    w->selectableWhenStopped = false;
    zorv::CutsceneThread& thread = scene.cutscenes().createThread("wolfTour");
    Runtime* r = &rt;
    thread.point("wolfWalk") = hookFunction(thread.point("wolfWalk"), zorv::Fn<void()>([r, hero, b, w] {
                                                standingHint(*w, 20);
                                                runToAmbush(*r, hero, b);
                                            }));
    thread.onActionEnd = zorv::Fn<void(const std::string&)>([r, camera, hero, b](const std::string& action) {
        // The thread is looked up by name each time, and a null result is allowed for, instead of
        // holding on to the reference from above.
        zorv::CutsceneThread* t = r->scene().cutscenes().thread("wolfTour");
        if (action == "lookAtWolf") {
            camera->setZoom(b->zoom);
            camera->reinitZoom();
            if (t) t->setCurrent("lookAtRezuze");
            // Ends the stop put on the hero at node 20. The camera follows later, after the look
            // back at her.
            hero->startUserInteraction();
        } else if (action == "lookAtRezuze") {
            if (t) r->scene().cutscenes().destroyThread(*t);
            if (b->stage != 2) return;
            // From here growlRule and battleOnDraw, both set up for stage 3, begin to act.
            b->stage = 3;
            camera->startUserMode();
            hero->startUserInteraction();
        }
    });
    // Started last, once the point and the end handler are in place.
    thread.setCurrent("lookAtWolf");
}

// The tour needs the dog past node 14, then the hero at 20 and the woodcutter at 22, these two in
// either order. If she reaches 20 in stage 1 while he is still walking, stage becomes 2 and she is
// held; his arrival at 22 then starts the tour. If he is there already, her own arrival starts it.
CB startWolfEncounter(Runtime& rt, QuestManager& manager) {
    TravellerRezuze* hero = manager.getRezuze();
    TravelCamera* camera = manager.getCamera();
    Bridge& bridge = newBridge(rt, manager, "startWolfEncounter");
    Bridge* b = &bridge;
    TravellerDedaruva* w = b->woodcutter.get();
    TravellerDog* dog = b->dog.get();
    rt.scene().cutscenes().createThread("unsheathThread");
    w->snapToNode(1);
    w->setStateWithName("TravelState", {walk::nodes({22})});
    // Set now although the first hint comes only with the tour: a story of his that ends earlier
    // also leaves him in the standing hint at 20.
    rearmHint(w, 20);
    // The hero takes the woodcutter's pace, so the party can keep together on the way in.
    hero->setTravelSpeed(w->getTravelSpeed());
    w->selectableWhenStopped = true;
    // The dog walks over 2 to 23 and then barks facing east; the hook below watches this walk for
    // node 14.
    dog->setStateWithName("TravelState", {walk::list({2, 23, walk::state("BarkState", {"E"})})});
    dog->shouldFetch = false;
    makeWolf(rt, manager, bridge, 27);
    placeMarker(rt, manager, bridge);
    Runtime* r = &rt;
    hookFunction(dog, &TravellerDog::onNode, zorv::Fn<void(int, int)>([b](int node, int) {
                     if (node == 14 && b->stage == 0) b->stage = 1;
                 }));
    hookFunction(hero, &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([r, b, hero, camera, w](int node, int) {
                     // An arrival at 20 before the dog has reached 14 is ignored, and she must
                     // arrive there again for the tour to start.
                     if (node != 20 || b->stage != 1) return;
                     b->stage = 2;
                     hero->stopUserInteraction();
                     // currentNode is optional, so a woodcutter without a node compares unequal
                     // and the tour waits for him.
                     if (w->currentNode == std::optional<int>(22)) wolfTour(*r, camera, hero, b);
                 }));
    hookFunction(w, &TravellerDedaruva::onNode, zorv::Fn<void(int, int)>([r, b, hero, camera](int node, int) {
                     if (node == 22 && b->stage == 2) wolfTour(*r, camera, hero, b);
                 }));
    growlRule(hero, b, 3);
    battleOnDraw(rt, manager, b, {kBattleNode}, 3, true);
    return b->callbacks;
}

// Builds directly what runToAmbush reaches by a walk: the wolf on 46 in ThreatenState, the lock
// closed and ignoreUnreachable off. No tour runs and stage stays 0, which is why the growl and
// draw rules get no stage here.
CB startAmbushWolfEncounter(Runtime& rt, QuestManager& manager) {
    TravellerRezuze* hero = manager.getRezuze();
    Bridge& bridge = newBridge(rt, manager, "startAmbushWolfEncounter");
    Bridge* b = &bridge;
    TravellerDedaruva* w = b->woodcutter.get();
    w->snapToNode(22);
    // There is no tour to start the first hint, so it is started at once; the re-arming covers the
    // talks after it.
    standingHint(*w, 20);
    // The re-armed talk keeps the first meeting's node 20 (by the wolf), not
    // the entrance's walk node.
    rearmHint(w, 20);
    b->dog->setStateWithName("StandState", {23, "E"});
    makeWolf(rt, manager, bridge, 46);
    placeMarker(rt, manager, bridge);
    b->wolf->setStateWithName("ThreatenState", {kBattleNode, nodeListValue(rt, "behindWolf")});
    rt.scene().splineMap().setLockGroup(kWolfLock, kClosedGroup);
    hero->ignoreUnreachable = false;
    growlRule(hero, b, std::nullopt);
    // A draw on node 31 counts here as well as one on 32, and the unsheathing cutscene is left
    // out.
    battleOnDraw(rt, manager, b, {31, kBattleNode}, std::nullopt, false);
    return b->callbacks;
}

// The companions set off again, to the trigger of the next wood.
void resumeTour(Bridge* b, TravellerRezuze* hero) {
    TravellerDedaruva* w = b->woodcutter.get();
    TravellerDog* dog = b->dog.get();
    hookFunction(hero, &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([b, w, dog](int node, int) {
                     // Node 35 can be reached many times in a visit, but new orders would restart
                     // companions who are already on their way.
                     if (node != 35 || b->resumed) return;
                     b->resumed = true;
                     // After the battle the dog may still be walking to 35 when the hero gets
                     // there, so its old path is dropped before the new one is set.
                     dog->cancelPathing();
                     dog->setStateWithName("TravelState", {walk::nodes({61})});
                     // The woodcutter goes to 58, then waits with the nodes 57 to 60 and the exit
                     // list {61}; 61 is also the dog's goal and the first node of the exit to
                     // "upslopewoods3".
                     w->setStateWithName("TravelState",
                                         {walk::list({58, walk::state("WaitAndExitState",
                                                                      {walk::nodes({57, 58, 59, 60}), walk::nodes({61})})})});
                     if (b->callbacks) b->callbacks->raise("onResumeTour");
                 }));
}

// After a battle she survived, a cutscene plays and the companions stay put until the first sword
// callback. After a lost one she lies unconscious and they leave at once. Both cases then wait for
// her at node 35 through resumeTour.
CB startPostWolfEncounter(Runtime& rt, QuestManager& manager) {
    TravellerRezuze* hero = manager.getRezuze();
    TravelCamera* camera = manager.getCamera();
    AdventureSword* sword = manager.get<AdventureSword>("AdvSword");
    Bridge& bridge = newBridge(rt, manager, "startPostWolfEncounter");
    Bridge* b = &bridge;
    TravellerDedaruva* w = b->woodcutter.get();
    TravellerDog* dog = b->dog.get();
    w->setStateWithName("StandState", {25, "E"});
    w->selectableWhenStopped = true;
    dog->setStateWithName("StandState", {24, "E"});
    dog->shouldFetch = false;
    hero->setTravelSpeed(w->getTravelSpeed());
    hero->snapToNode(kBattleNode);
    TransitionNode_DisableAutoEntrance(rt);

    // Held by value in the sword hook, while the companions it points to are owned by the Bridge.
    const zorv::Fn<void()> walkOn([w, dog] {
        w->setStateWithName("TravelState", {walk::nodes({36})});
        dog->setStateWithName("TravelState", {walk::nodes({35})});
    });
    rt.keep(std::make_shared<zorv::Fn<void()>>(walkOn));
    const bool survived = survivedWolfBattle(manager, kBattleScene);
    Runtime* r = &rt;
    hookFunction(sword, &AdventureSword::callback, zorv::Fn<void(bool)>([r, b, survived, walkOn](bool opened) {
                     if (!b->walkedOn) {
                         b->walkedOn = true;
                         walkOn();
                     }
                     // The music fades when she sheathes the sword after a battle she survived,
                     // and once at most.
                     if (opened || !survived || b->musicFaded) return;
                     // This return leaves musicFaded false, so a later sheathing can still fade
                     // the cue if it is playing by then.
                     if (!r->engine().audio().isCueActive("Lonestar")) return;
                     b->musicFaded = true;
                     r->engine().audio().fadeOutMusicLong();
                 }));
    if (survived) {
        zorv::CutsceneThread& thread = rt.scene().cutscenes().createThread("outOfCombat");
        // The sword comes back through quickStart only when the cutscene has ended, after its
        // thread is removed.
        thread.onDead = zorv::Fn<void()>([r, sword] {
            r->scene().cutscenes().destroyThread("outOfCombat");
            sword->quickStart();
        });
        thread.setCurrent("outOfCombat");
    } else {
        UnconsciousController::install(rt, *hero);
        walkOn();
        camera->setZoom(2);
    }
    resumeTour(b, hero);
    return b->callbacks;
}

// Places the companions where walkOn would have brought them, 36 and 35, facing west, so a new
// visit takes up the tour from there. It raises no callbacks.
void startResumableTour(Runtime& rt, QuestManager& manager) {
    Bridge& bridge = newBridge(rt, manager, nullptr);
    bridge.woodcutter->setStateWithName("StandState", {36, "W"});
    bridge.dog->setStateWithName("StandState", {35, "W"});
    bridge.dog->shouldFetch = false;
    manager.getRezuze()->setTravelSpeed(bridge.woodcutter->getTravelSpeed());
    resumeTour(&bridge, manager.getRezuze());
}

// ------------------------------------------------------------ the trunks

const std::vector<TrunkRow> kTrunks = {
    {{0, 110, -2}, 2.3, 4}, {{0, 70, -2}, 0.6, 3}, {{0, 60, -2}, 2.3, 4}, {{0, 60, -2}, 0.6, 3},
    {{8, 50, -2}, 1.0, 2},  {{0, 70, -2}, 1.7, 1}, {{8, 50, -2}, 1.0, 2}, {{0, 70, -2}, 1.7, 1},
};
// The numbers count the rows of kTrunks from 1. Pair (6, 8) means the sixth and eighth rows, which
// both hold 1.7 and 1; in the other pairs, too, the two rows agree in their second and third
// values. Keep this when moving rows.
const std::vector<std::pair<int, int>> kPairs = {{6, 8}, {5, 7}, {1, 3}, {2, 4}};
constexpr double kHelpDelay = 5;
constexpr double kHelpShown = 10;
constexpr double kGourdMusicVolume = 0.05;

// The trunk puzzle's visit.
struct TrunkPuzzle {
    std::shared_ptr<SingingTrunks> trunks;
    // Points into trunks, which owns the puzzle; it must be set before done() is called.
    PairedTapPuzzle* puzzle = nullptr;
    std::shared_ptr<Gourd> gourd;
    std::shared_ptr<LyrecastMode> mode;
    // 0 while the caption is hidden, 1 while it is shown.
    int helpStage = 0;
    bool completed = false;
    // Members, because setTimeout and clearTimer are given the same function object, and the two
    // refer to each other's timers.
    zorv::Fn<void()> helpIn, helpOut;

    bool done() const { return completed || puzzle->completed; }
    void stopLoops(zorv::AudioDriver& audio) { trunks->stopLoops(audio); }
};

// Song mode's start and stop drive the help caption, the puzzle's completion drives the gourd's
// cutscene, and done() silences hint and help after that. The hooks share the TrunkPuzzle kept by
// the runtime.
void startTrunkGourd(Runtime& rt, QuestManager& manager) {
    zorv::Scene& scene = rt.scene();
    TravellerRezuze* hero = manager.getRezuze();
    TravelCamera* camera = manager.getCamera();
    auto state = std::make_shared<TrunkPuzzle>();
    rt.keep(state);
    TrunkPuzzle* p = state.get();
    p->mode = LyrecastMode::of(rt);
    zorv::CutsceneThread* help = &scene.cutscenes().createThread("cameraMoveText");
    help->setCurrent("cameraTextOut");

    p->gourd = setupGoldGourd(rt, manager, "GOURD_UPSLOPEWOODSTWO", "DEDARUVA", "GCLUE_UPSLOPEWOODSTWO");

    p->trunks = buildSingingTrunks(rt, kTrunks, kPairs, false);
    p->puzzle = p->trunks->puzzle.get();
    Runtime* r = &rt;
    QuestManager* m = &manager;
    // Marks the puzzle done before the cutscene is built, so that no hint or caption can come in
    // during it. The cutscene's points then stop the loops and show the gourd.
    p->puzzle->onCompleted = zorv::Fn<void()>([r, m, p, hero, camera] {
        p->completed = true;
        zorv::CutsceneThread& thread = r->scene().cutscenes().createThread("gourdAppear");
        allowCameraControl(*r, thread, m->cameraCommands);
        allowCropBars(*r, thread);
        thread.point("stopPuzzle") = hookFunction(thread.point("stopPuzzle"), zorv::Fn<void()>([r, p] {
                                                      p->stopLoops(r->engine().audio());
                                                      p->puzzle->stop();
                                                  }));
        thread.point("gourdAppear") = hookFunction(thread.point("gourdAppear"), zorv::Fn<void()>([p, hero] {
                                                       p->gourd->appear();
                                                       hero->preLyrecastMusicVolume = kGourdMusicVolume;
                                                   }));
        thread.onDead = zorv::Fn<void()>([r, hero, camera] {
            hero->canStopLyrecastMode = true;
            camera->stopUserZoom();
            r->scene().cutscenes().destroyThread("gourdAppear");
        });
        // Song mode is locked for the length of the cutscene and freed in onDead, so this must
        // come before the action starts.
        hero->canStopLyrecastMode = false;
        thread.setCurrent("gourdAppear");
    });

    // The narrator's hint in the logbook.
    const zorv::Fn<void()> hint([r, p] {
        if (!p->done()) addLogBookEntry(r->engine(), "ARCHETYPE", "ARCHETYPE_TREEHINT");
    });
    hookFunction(hero, &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([hint](int node, int) {
                     if (node == 16) hint();
                 }));

    // The help caption.
    p->helpOut = zorv::Fn<void()>([r, p, help] {
        // A caption that is not showing must not play its way out; this also makes repeated calls
        // harmless.
        if (p->helpStage == 0) return;
        p->helpStage = 0;
        help->setCurrent("cameraTextOut");
        // Removes the pending timeout when the caption goes early. Say it came in at 5 and left at
        // 8, and a second one came in at 14: the old timeout, due at 15, would hide that one after
        // 1 second.
        r->timer().clearTimer(p->helpOut);
    });
    p->helpIn = zorv::Fn<void()>([r, p, help] {
        // Tested again because the puzzle can be solved during the 5 seconds of delay.
        if (p->done()) return;
        p->helpStage = 1;
        help->setCurrent("cameraTextIn");
        r->timer().setTimeout(p->helpOut, kHelpShown);
    });
    hookFunction(p->mode.get(), &LyrecastMode::onModeStart, zorv::Fn<void()>([r, p] {
                     if (!p->done()) r->timer().setTimeout(p->helpIn, kHelpDelay);
                 }));
    // Song mode ending takes the caption away, the one still to come too.
    hookFunction(p->mode.get(), &LyrecastMode::onModeStop, zorv::Fn<void()>([r, p, hint] {
                     hint();
                     r->timer().clearTimer(p->helpIn);
                     p->helpOut();
                 }));
    // A camera move before the caption is in finds helpStage 0 and changes nothing, so the caption
    // still comes.
    hookFunction(camera, &TravelCamera::onCameraMoveMode, zorv::Fn<void()>([p] { p->helpOut(); }));

    addLogBookEntry(rt.engine(), "GIRL", "GIRL_FOUNDKEYTHOUGHTS");
    hookFunction(p->gourd.get(), &Gourd::onCollected, zorv::Fn<void()>([r, hero] {
                     // The closing music needs the full share of gold gourds: 0.75 returns here, 1
                     // goes on.
                     if (getStats(*r)->getGourdPercentage("gold") < 1) return;
                     hero->preLyrecastMusicVolume = kGourdMusicVolume;
                     zorv::AudioDriver& audio = r->engine().audio();
                     audio.setMusicVolume(kGourdMusicVolume);
                     audio.setMusicParam("songState", 0);
                     audio.beginMusicCue("trigonAmbiance");
                 }));
    // Started last, when the completion handler and the hooks are in place.
    p->puzzle->start();
}

}  // namespace

void registerUpslopeWoods2(GameRegistry& registry) {
    registry.addScene(kScene, start);
    registerMusicStarters(registry, kScene);
    registerWeatherStarters(registry, kScene);
    registerPropStarters(registry, kScene);
    registerMegatomeReturnStarters(registry, kScene);
    registerHauntingStarters(registry, kScene);
    // The template argument is the starter's return type: CB for the battle starters, whose
    // callbacks others can listen to, and void for the rest.
    registry.addStarter<CB>(kScene, "startWolfEncounter", startWolfEncounter);
    registry.addStarter<CB>(kScene, "startAmbushWolfEncounter", startAmbushWolfEncounter);
    registry.addStarter<CB>(kScene, "startPostWolfEncounter", startPostWolfEncounter);
    registry.addStarter<void>(kScene, "startResumableTour", startResumableTour);
    // The registered name differs from the function's; quests must ask for "startHidingGourd".
    registry.addStarter<void>(kScene, "startHidingGourd", startTrunkGourd);
}

const ExitTable& upslopeWoods2Exits() {
    // Built at the first call and kept, so the returned reference stays valid. The rows must agree
    // with the neighbours: node 61 leads to "upslopewoods3" at 0, and that wood's own table leads
    // back to 61.
    static const ExitTable table = {
        {0, 2, 1, "upslopewoods1", 37},
        {61, 59, 60, "upslopewoods3", 0},
    };
    return table;
}

}  // namespace lyrecast
