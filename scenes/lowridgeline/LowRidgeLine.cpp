/*
 * Runs the ridge scene and the starters that quests can call on it. The start builds the gate exit
 * ahead of the quests and stores it in the quest manager under the name the locked-gate starter
 * looks up, then sets up exits from the table after them. The cave glow waits for a music segment
 * and then a timer, while the post-megatomb starter acts on the hero at once, using her saved
 * entry node.
 */
#include "scenes/lowridgeline/LowRidgeLine.h"

#include <memory>
#include <string>

#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Rhythm.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Timer.h"
#include "game/story/DialogStarter.h"
#include "scenes/shared/AdventureStart.h"
#include "scenes/shared/ArchetypeGhost.h"
#include "scenes/shared/ChasingGhoul.h"
#include "scenes/shared/MusicStarters.h"

namespace lyrecast {

namespace {

constexpr const char* kGateNode = "GateNode";
constexpr const char* kCaveGlow = "caveGlow";
constexpr int kCaveGlowSegment = 188;
constexpr double kCaveGlowDelay = 2;
constexpr int kLockedGateTalkNode = 54;

void start(Runtime& rt) {
    AdventureStartOptions o;
    // The row is picked by its tag "gate", so that string has to stay in step with the first row
    // of the exit table.
    o.beforeQuests = [&rt](AdventureScene& s) {
        s.manager->set(kGateNode, setupExit(rt, *s.hero, exitRow(lowRidgeLineExits(), "gate")));
    };
    o.afterQuests = [&rt](AdventureScene& s) {
        setupExits(rt, *s.hero, lowRidgeLineExits());
    };
    startAdventure(rt, o);
}

void startCaveGlow(Runtime& rt, QuestManager&) {
    // Shared by the copies of the listener, so the flag lasts from one segment start to the next;
    // a new call of this starter gets a fresh one.
    auto glowed = std::make_shared<bool>(false);
    Runtime* r = &rt;
    const TimerRoutine glow([r] {
        zorv::CutsceneManager& cutscenes = r->scene().cutscenes();
        cutscenes.destroyThread(cutscenes.createThread(kCaveGlow, kCaveGlow));
    });
    rt.rhythm().addListener(SegmentListener([r, glowed, glow](int segment) {
                                if (segment != kCaveGlowSegment || *glowed) return;
                                *glowed = true;
                                // The flag goes up when the timer is set, not when the glow plays,
                                // so a second start of segment 188 within the 2 s wait adds no
                                // second glow.
                                r->timer().setTimeout(glow, kCaveGlowDelay);
                            }),
                            "onSegmentStart");
}

void startPostMegatombMusic(Runtime& rt, QuestManager& manager) {
    TravellerRezuze* hero = manager.getRezuze();
    const zorv::Value node = rt.engine().persistence().common().get(kEnterNodeKey);
    // A saved node this scene lacks leaves her where the exits put her.
    if (!node.isNumber() || !rt.scene().splineMap().has(static_cast<int>(node.asNumber()))) return;
    // An entrance walk already under way (the exit built before the quests)
    // goes on from the entry node to where it was going.
    const int going = hero->destinationNode;
    // The destination was read before the snap, so the snap cannot change the value used here.
    // With entry 53 and destination 54 she is put on 53 and sent on to 54; with -1, or a
    // destination equal to the entry, no walk is started.
    const int entry = static_cast<int>(node.asNumber());
    hero->snapToNode(entry);
    if (going != -1 && going != entry) hero->moveToNode(going);
}

void startLockedGate(Runtime& rt, QuestManager& manager) {
    auto* gate = manager.get<TransitionNode>(kGateNode);
    DialogStarterSetup walkTo;
    walkTo.talker = "LockedGate";
    walkTo.camera = manager.getCamera();
    walkTo.hero = manager.getRezuze();
    walkTo.talkNodes = {kLockedGateTalkNode};
    auto starter = rt.setupObject<DialogStarter>(DialogStarter::kPackage, walkTo);
    starter->lineSettings->scale = 0.5;
    starter->lineSettings->offset = {0.5, 19, -5};
    gate->block(true);
    rt.scene().get("LockedGate").setAlpha(1);
}

}  // namespace

void registerLowRidgeLine(GameRegistry& registry) {
    registry.addScene(kRidgeScene, start);
    registerMusicStarters(registry, kRidgeScene);
    registerChasingGhoul(registry, kRidgeScene);
    registerArchetypeGhost(registry, kRidgeScene);
    registry.addStarter<void>(kRidgeScene, "startCaveGlow", startCaveGlow);
    registry.addStarter<void>(kRidgeScene, "startPostMegatombMusic", startPostMegatombMusic);
    registry.addStarter<void>(kRidgeScene, "startLockedGate", startLockedGate);
}

const ExitTable& lowRidgeLineExits() {
    static const ExitTable table = {
        {53, 54, 52, "lowridgelineback", 12, "gate"},
        {55, 57, 56, "summittemple1", 31},
        {79, 77, 78, "summittemple1", 0},
        {48, 61, 47, "summittemple5", 0},
    };
    return table;
}

}  // namespace lyrecast
