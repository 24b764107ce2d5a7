/*
 * Runs the yellow trigon's part of the meadow: the cliff puzzle, the lost battle, the victory and
 * the recovery after it. In the puzzle, locking the sun frees two cliffs, and having both in place
 * at once reveals the trigon; points on the cutscene thread then end song mode, move the hero and
 * place the battle. Pieces and flags are kept in scene objects, which the handlers reach through
 * raw pointers. The other starters don't replay the puzzle but rebuild its solved layout with
 * shared helpers.
 */
#include "scenes/mountainmeadow/YellowMiracle.h"

#include <algorithm>
#include <array>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Gadgets.h"
#include "engine/MoverGadgets.h"
#include "engine/Persistence.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "game/characters/TravellerDedaruva.h"
#include "game/hero/AdventureSword.h"
#include "game/hero/BattleNode.h"
#include "game/hero/RezuzeHealth.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/hero/TravellerRezuze_Lyrecast.h"
#include "game/hero/UnconsciousController.h"
#include "game/particles/ParticleEmitters.h"
#include "game/quests/QuestKit.h"
#include "game/quests/StarterTable.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/CropBars.h"
#include "game/runtime/Fades.h"
#include "game/runtime/LyrecastMode.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/songmagic/OrderedTapPuzzle.h"
#include "game/songmagic/SimpleLyrecastGate.h"
#include "game/story/DialogStarter.h"
#include "game/story/InterestingObject.h"
#include "game/story/LogbookDatabase.h"
#include "scenes/mountainmeadow/MeadowGate.h"
#include "scenes/shared/LyrecastStone.h"
#include "scenes/shared/SceneLoad.h"
#include "scenes/shared/TrigonFamily.h"
#include "scenes/shared/TrigonVictory.h"
#include "scenes/shared/WorldMovers.h"

namespace lyrecast {

namespace {

constexpr const char* kRowScene = "mountainmeadow";  // the starter table's rows
constexpr const char* kTrigon = "goldMaster";
constexpr int kBattleNode = 52, kLandNode = 22, kBeforeNode = 19, kUnderNode = 51, kLieNode = 18;
constexpr int kKneelNode = 46, kCabinExitNode = 31, kHintNode = 29;
// The lock group closeNodes() uses unless it is given another.
constexpr int kClosed = 2;
constexpr double kSunSignalDelay = 3, kSunSignalPeriod = 10, kWakeDelay = 3, kMiracleHintDelay = 1;
constexpr double kRecoverSickTime = 3.5;
const zorv::Colour kSunColour{255, 245, 225, 255};
const zorv::Vector3 kWaterfallAt{358, -437, -2}, kWaterfallRay{380, 0, 0};
const zorv::Vector3 kMaskAt{956, -357, -2};

// The side decides both which cliff's speed drives the emitter and which way it sprays: "W" for
// left, "E" for right.
struct RockRow {
    bool left;
    const char* anchor;
    zorv::Vector3 offset;
};
// Each offset is added to the anchor's current world position, so rocks anchored to a foreground
// piece follow that piece and not the main cliff.
constexpr std::array<RockRow, 10> kRocks = {{
    {true, "mountainmeadowLeft", {30, -193, -5}},
    {true, "mountainmeadowLeft", {-10, -193, -5}},
    {true, "mountainmeadowLeftForeground", {80, -50, -5}},
    {true, "mountainmeadowLeftForeground", {0, -50, -5}},
    {true, "mountainmeadowLeftForeground", {60, -50, -5}},
    {false, "mountainmeadowRight", {-30, -195, -5}},
    {false, "mountainmeadowRight", {10, -195, -5}},
    {false, "mountainmeadowRightForeground", {-30, -53, -5}},
    {false, "mountainmeadowRightForeground", {0, -53, -5}},
    {false, "mountainmeadowRightForeground", {60, -53, -5}},
}};

// The order matters: mover() is called with 0 for the left cliff and 1 for the right, and the
// leader table in reveal() follows the same order.
const std::vector<WorldMoverRow> kMovers = {
    {"leftCliffMover", "mountainmeadowLeft", "leftCliffMin", "leftCliffMax", "leftCliffMin", "leftCliffFinal",
     {{"mountainmeadowLeft", 1}, {"mountainmeadowLeftEye", 1}, {"eyeglowL", 1}, {"blockerL", 1},
      {"mountainmeadowLeftForeground", 0.985}, {"foregroundTL", 1}}},
    {"rightCliffMover", "mountainmeadowRight", "rightCliffMin", "rightCliffMax", "rightCliffMax", "rightCliffFinal",
     {{"mountainmeadowRight", 1}, {"mountainmeadowRightEye", 1}, {"eyeglowR", 1}, {"blockerR", 1},
      {"mountainmeadowRightForeground", 3.0}, {"foregroundTR", 1}}},
};

// The index isn't checked, so it must be 0 or 1.
zorv::WorldMover& mover(Runtime& rt, int i) {
    return rt.scene().getAs<zorv::WorldMover>(kMovers[static_cast<std::size_t>(i)].mover);
}

// The world movers placed, carrying their scenery, with constraints on or off.
void setupMovers(Runtime& rt, bool constrained) { setupWorldMovers(rt, kMovers, constrained); }

void closeNodes(Runtime& rt, std::initializer_list<int> nodes, int group = kClosed) {
    for (int n : nodes) rt.scene().splineMap().setLockGroup(n, group);
}

// The lake after the miracle: the glow pulsing, the waves and sparkles still.
void lakeFadeIn(Runtime& rt) {
    zorv::Scene& scene = rt.scene();
    scene.get("MiracleLakeGlow").doPulse(1, 1.1, 2);
    for (int i = 1; i <= 3; ++i) {
        zorv::Entity& w = scene.get("waves" + std::to_string(i));
        w.setBaseAlpha(0);
        w.disableFollowAlpha();
    }
    for (int i = 1; i <= 5; ++i) {
        zorv::Entity& s = scene.get("sparklies" + std::to_string(i));
        s.setBaseAlpha(0);
        s.disableFollowAlpha();
    }
    scene.get("waves4").setBaseAlpha(0);
    scene.get("sparklies6").setAlpha(0);
}

// Shared by the "onSnapRezuze" point and the defeat, so the battle's first try and its repeat have
// the same scenery and the same closed node 25.
void snapRezuzeScenery(Runtime& rt) {
    zorv::Scene& scene = rt.scene();
    scene.get("mountainmeadowRightFPMask").setPosition(kMaskAt);
    scene.get("mountainmeadowRightFP").setAlpha(0);
    scene.get("RezuzeReflection").setAlpha(0);
    closeNodes(rt, {25});
}

void startWaterfall(Runtime& rt) {
    sceneEmitters(rt).setup("MiracleYellowWaterfall", {kWaterfallAt, kWaterfallRay});
}

// The movers follow their leaders, placed at the positions given.
void leadCliffs(Runtime& rt, const char* leftLeader, const char* rightLeader) {
    zorv::Scene& scene = rt.scene();
    // The leaders are placed before the movers start to follow them, so the movers are led to the
    // final positions and not to wherever the leaders stood.
    scene.get(leftLeader).setPosition(scene.position("leftCliffFinal"));
    scene.get(rightLeader).setPosition(scene.position("rightCliffFinal"));
    mover(rt, 0).followEntity(leftLeader);
    mover(rt, 1).followEntity(rightLeader);
}

// The solved layout without the trigon (moved scenery at its final places).
void startPostGoldMaster(Runtime& rt) {
    setupMovers(rt, false);
    // The same two nodes that reveal() closes when the cliffs come to rest, so the later visits
    // match the solved puzzle.
    closeNodes(rt, {5, 0});
    leadCliffs(rt, "leftCliffLeader", "rightCliffLeader");
    // No Sun object is built on this path, so the entity is put straight on its glow.
    rt.scene().get("sun1").setPosition(rt.scene().position("sunglow1"));
}

void blockExits(QuestManager& m, SceneExits* exits) {
    (void)m;
    // A null pointer is skipped, so a caller may pass on a lookup that found nothing.
    if (exits) exits->block(true);
}

std::shared_ptr<BattleNode> placeBattleNode(Runtime& rt, QuestManager& m) {
    // The caller has to hold the returned battle: the puzzle stores it in its scene object, the
    // defeat gives it to rt.keep().
    auto battle = setupBattleNode(rt, *m.getRezuze(), kBattleNode, m.getCamera(), &rt.scene().get(kTrigon), true);
    closeNodes(rt, {17, 4});
    return battle;
}

// ---------------------------------------------------------------- the puzzle

struct PuzzleWiring {
    // The handlers each capture a copy of this struct. The copy has its own node list but doesn't
    // own what the pointers lead to, so the runtime, the quest manager and the scene object must
    // outlive the handlers.
    Runtime* rt;
    QuestManager* m;
    YellowMiracle* y;
    std::vector<int> moveable;

    TravellerRezuze& hero() const { return *m->getRezuze(); }
    // With an empty list no node counts, and neither the sun nor the cliffs can be moved.
    bool onMoveable(int node) const { return std::find(moveable.begin(), moveable.end(), node) != moveable.end(); }
    // The cliffs start out inactive and are freed in wake(), so the press and touch handlers that
    // ask this do nothing before the sun is locked.
    bool bothFree() const { return y->left->getStateName() == "Free" && y->right->getStateName() == "Free"; }

    void setMoveable(bool on) const {
        y->sun->setMoveable(on);
        y->left->setMoveable(on);
        y->right->setMoveable(on);
    }
    void arrived(int node) const {
        // Both conditions are needed: standing on a listed node without song mode, or singing on
        // another node, leaves everything fixed.
        setMoveable(onMoveable(node) && hero().inLyrecastMode);
        // Once the sun is locked, the hero's steps no longer change the sky.
        if (y->sun->getStateName() != "Locked") {
            // The overlay flag lets each action play only on a change. From 0, the first listed
            // node sets 1 and plays brightenStorm; a second listed node plays nothing; the next
            // unlisted node sets 0 and plays darkenStorm.
            if (onMoveable(node) && y->overlay == 0) {
                y->overlay = 1;
                y->storm->setCurrent("brightenStorm");
            } else if (!onMoveable(node) && y->overlay == 1) {
                y->overlay = 0;
                y->storm->setCurrent("darkenStorm");
            }
        }
        if (node == kHintNode) addLogBookEntry(rt->engine(), "ARCHETYPE", "ARCHETYPE_MEADOWHINT");
    }
    void songStarted() const {
        if (!onMoveable(hero().currentNode)) return;
        if (y->sun->getStateName() == "Free") {
            y->signalFlag = true;
            Sun* sun = y->sun.get();
            YellowMiracle* ym = y;
            // The flag and the state are tested again when the 3 seconds are over, because the
            // song may have stopped or the sun may have left Free by then.
            rt->timer().setTimeout(zorv::Fn<void()>([sun, ym] {
                                       if (ym->signalFlag && sun->getStateName() == "Free") sun->signal();
                                   }),
                                   kSunSignalDelay);
        }
        setMoveable(true);
    }
    void songStopped() const {
        // This applies wherever the hero stands. Clearing the flag below also silences the
        // periodic signal.
        setMoveable(false);
        y->signalFlag = false;
        addLogBookEntry(rt->engine(), "ARCHETYPE", "ARCHETYPE_MEADOWHINTTWO");
    }
    void locked() const {
        TravellerRezuze& h = hero();
        // Control stays away through the cliff stage and the trigon's appearance; it comes back
        // when the action "lakeShimmer2" ends, in the handler set by reveal().
        h.stopUserInteraction();
        zorv::Scene& scene = rt->scene();
        zorv::Entity& focus = scene.get("IntroFocus");
        // The focus is put where the camera already is, so cinema mode starts from the present
        // view and "centerCamera" does the moving.
        focus.setPosition(scene.get("MainCamera").worldPosition());
        if (TravelCamera* c = m->getCamera()) c->startCinemaMode(&focus);
        y->thread->setCurrent("centerCamera");
        // The delayed call gets its own copy of the wiring, since this object may be gone when the
        // 3 seconds are over.
        PuzzleWiring w = *this;
        rt->timer().setTimeout(zorv::Fn<void()>([w] { w.wake(); }), kWakeDelay);
    }
    void wake() const {
        // From here on bothFree() holds, and the player's touches reach the cliffs.
        y->left->setStateWithName(PullHalf::kFree);
        y->right->setStateWithName(PullHalf::kFree);
        // The emitters can start now because they shed nothing while a cliff's speed is 0.
        for (auto& rock : y->rocks) rock->start();
        TravelCamera* c = m->getCamera();
        if (c) c->stopUserZoom();
        zorv::AudioDriver& audio = rt->engine().audio();
        // The event's handle is stored as the ambiance, which is how reveal() finds it and stops
        // it.
        audio.setAmbiance(audio.playEvent("QOV/env/envForestDusk"));
        audio.fadeOutMusic();
        if (c) {
            // Speed and range stay at 0 until reveal() restores the shake settings.
            c->setShakeSpeed(0);
            c->setShakeRange(0);
        }
    }
    void eyePressed(PullHalf& cliff) const {
        if (!bothFree()) return;
        cliff.select(std::nullopt, false);
        PullHalf* other = &cliff == y->left.get() ? y->right.get() : y->left.get();
        Runtime* r = rt;
        // The old hint must be cleared before the next statement replaces it, because the timer is
        // cleared by the function it was set with.
        rt->timer().clearTimer(y->hint);
        y->hint = zorv::Fn<void()>([r, other] {
            // The position is read when the ripple fires, so it appears at the other eye's place
            // at that moment. It shows the player that the second cliff has to be held too.
            sceneEmitters(*r).setup("LyrecastRipple", {other->getPosition() + other->getSpotlightOffset()});
        });
        rt->timer().setTimeout(y->hint, kMiracleHintDelay);
    }
    void eyeReleased(PullHalf& cliff) const {
        // A release within the first second cancels the hint, so a short tap shows no ripple.
        rt->timer().clearTimer(y->hint);
        cliff.deselect(false);
    }
    void multiTouched() const {
        if (!bothFree()) return;
        // The lake answers the first touch and no later one.
        if (!y->shimmered) {
            y->shimmered = true;
            y->thread->setCurrent("lakeShimmer1");
        }
        const bool pc = rt->engine().platform().platformName() == "PC";
        // Away from the PC, a finger on the left eye alone does nothing; when the right eye is
        // touched as well, both halves are selected, each with its own finger. On a PC a touch on
        // one eye is enough to select both.
        if ((y->left->multiTouch && y->right->multiTouch) || pc) {
            y->left->select(y->left->multiTouch);
            y->right->select(y->right->multiTouch);
        }
    }
    void released() const {
        // One lifted finger lets go of both cliffs, since the pull needs the pair.
        y->left->deselect();
        y->right->deselect();
    }
    void inPlace(bool left, bool in) const {
        (left ? y->leftInPlace : y->rightInPlace) = in;
        // With the left cliff in place and the right one not, nothing happens; if the left then
        // slips off its limit, its flag falls back to false. Both flags have to be true at the
        // same moment, and the revealed flag keeps the sequence from running twice.
        if (in && y->leftInPlace && y->rightInPlace && !y->revealed) reveal();
    }
    void reveal() const;
};

void PuzzleWiring::reveal() const {
    // Set before anything else, so a cliff event raised during the steps below can't start the
    // reveal again.
    y->revealed = true;
    zorv::Scene& scene = rt->scene();
    zorv::AudioDriver& audio = rt->engine().audio();
    // 1. The cliffs come to rest.
    for (auto& rock : y->rocks) rock->stop();
    closeNodes(*rt, {5, 0});
    // Spotlights 2 and 3 belong to the cliffs; number 1 is the sun's. A missing one is skipped.
    for (int i : {2, 3})
        if (Spotlight* s = y->puzzle->getSpotlight(i)) s->hide();
    y->left->stopRubble();
    y->right->stopRubble();
    audio.playEvent("QOV/miracles/cliffrumble_auto");
    // 2. The music carries the trigon.
    if (int amb = audio.getAmbiance()) audio.stopEvent(amb);
    // With the handle at 0, later code won't try to stop an event that has already been stopped.
    audio.setAmbiance(0);
    audio.setParameter("triangleState", 1);
    rt->engine().persistence().common().set("resetMusic", true);
    // 3. Nothing leaves the meadow now.
    blockExits(*m, m->get<SceneExits>("Exits", true));
    // The halves are stopped before their movers are handed to the leaders, so the player's pull
    // and the leaders don't compete.
    y->left->stop(true);
    y->right->stop(true);
    // 4. The cliffs are led the rest of the way.
    const std::array<std::pair<const char*, const char*>, 2> leaders = {
        {{"leftCliffLeader", "leftCliffMax"}, {"rightCliffLeader", "rightCliffMin"}}};
    for (int i = 0; i < 2; ++i) {
        zorv::WorldMover& mv = mover(*rt, i);
        const zorv::Vector3 at = mv.getPosition();
        // The leader takes the mover's present x and y and only the limit's depth. A mover at
        // (100, 50, -3) with a limit at z = -5 gives a leader at (100, 50, -5), so following it
        // causes no sideways jump.
        scene.get(leaders[i].first).setPosition({at.x, at.y, scene.position(leaders[i].second).z});
        // Taken off before the mover starts to follow, so the puzzle's limits can't hold it back
        // from its leader.
        mv.useConstraints(false);
        mv.followEntity(leaders[i].first);
    }
    // 5. The trigon is there.
    y->callbacks->raise("onRevealed");
    startWaterfall(*rt);
    TravelCamera* camera = m->getCamera();
    if (camera) camera->restoreShakeSettings();
    audio.setMusicVolume(1);
    // 6. Its appearance, with the points of its actions.
    zorv::CutsceneThread& t = *y->thread;
    // The points below run long after this call, so they capture these plain pointers and not the
    // wiring object itself.
    Runtime* r = rt;
    QuestManager* mp = m;
    YellowMiracle* ym = y;
    // The points and the end handler are set before "goldMasterAppears" is started, so none can be
    // reached while still empty.
    t.point("maxMusicVolume") = zorv::Fn<void()>([r] { r->engine().audio().setMusicVolume(1); });
    t.point("outOfLyrecast") = zorv::Fn<void()>([r, mp] {
        TravellerRezuze& h = *mp->getRezuze();
        // This undoes the lock set when the sun snapped. Song mode is then ended only if the hero
        // is still in it.
        h.canStopLyrecastMode = true;
        r->engine().persistence().common().set("preLyrecastMusicVolume", 1);
        if (h.inLyrecastMode)
            TravellerRezuze_Lyrecast::of(*r, h, mp->getCamera())->stopLyrecastMode(false, false);
    });
    t.point("onLakeFadeIn") = zorv::Fn<void()>([r] { lakeFadeIn(*r); });
    t.point("onSnapRezuze") = zorv::Fn<void()>([r, mp, ym] {
        snapRezuzeScenery(*r);
        // The hero is taken to node 22 before the battle node is set up. Keeping the battle in the
        // scene object makes it outlive this callback.
        mp->getRezuze()->snapToNode(kLandNode, false);
        ym->battle = placeBattleNode(*r, *mp);
    });
    t.point("startGroundGlowPulse") = zorv::Fn<void()>([r] { r->scene().get("goldMasterGroundGlow").doPulse(1, 1.1, 2); });
    // The counterpart of locked(): camera and player control come back together. The end of
    // another action, such as "goldMasterAppears", is ignored.
    t.onActionEnd = zorv::Fn<void(const std::string&)>([r, mp](const std::string& action) {
        if (action != "lakeShimmer2") return;
        if (TravelCamera* c = mp->getCamera()) {
            c->startUserMode();
            c->startUserZoom();
            c->startCameraMoveMode();
            c->restoreShakeSettings();
            c->reinitZoom();
        }
        mp->getRezuze()->startUserInteraction();
    });
    t.setCurrent("goldMasterAppears");
    t.addCurrent("lakeShimmer2", zorv::Value());
}

std::shared_ptr<StarterCallbacks> startGoldMasterPuzzle(Runtime& rt, QuestManager& m) {
    SceneExits* exits = m.get<SceneExits>("Exits");
    (void)exits;
    TravellerRezuze* hero = m.getRezuze();
    TravelCamera* camera = m.getCamera();
    zorv::Scene& scene = rt.scene();
    auto y = rt.sceneObject<YellowMiracle>([] { return std::make_shared<YellowMiracle>(); });
    YellowMiracle* ym = y.get();
    // Made before any handler is connected, because the reveal and the hand-over raise their
    // events through it.
    ym->callbacks = makeStarterCallbacks(kRowScene, "startGoldMasterPuzzle");

    // 1. Threads, the puzzle's spotlights, song mode, the signal off, the sky dark.
    ym->thread = &scene.cutscenes().createThread("goldmaster");
    ym->storm = &scene.cutscenes().createThread("stormOverlay");
    ym->puzzle = rt.loadObjectFromPackage<PuzzleBase>(PuzzleBase::kPackage, PuzzleBase::kConstructor);
    std::shared_ptr<LyrecastMode> mode = LyrecastMode::of(rt);
    ym->signalFlag = false;
    ym->overlay = 0;
    // 2. The sun.
    ym->sun = std::make_unique<Sun>(rt, scene.getAs<zorv::FingerFollower>("sun1"), scene.get("sunglow1"),
                                    scene.get("beam"), scene.get("groundglow"));
    ym->sun->setSpotlight(ym->puzzle->getSpotlight(1));
    // The handlers are hooked before the Free state is set. The sun still can't be dragged until a
    // song starts on a listed node and makes it moveable.
    ym->sun->start();
    ym->sun->setStateWithName(Sun::kFree);
    closeNodes(rt, {47});
    Runtime* r = &rt;
    nextFrame(m, zorv::Fn<void()>([r] { r->scene().get("sun1").setColour(kSunColour); }));
    // 3. The pinch points and the movers.
    const zorv::Vector3 centre = scene.position("cliffCenter");
    ym->pinchLeft = std::make_unique<PinchPoint>(scene.getAs<zorv::PinchPoint>("leftPinchPoint"), centre, camera,
                                                 kCliffHalf.pinch);
    ym->pinchRight = std::make_unique<PinchPoint>(scene.getAs<zorv::PinchPoint>("rightPinchPoint"), centre, camera,
                                                  kCliffHalf.pinch);
    // The partners are linked before the draggable state is set, because entering that state reads
    // the partner's entity.
    ym->pinchLeft->setOther(ym->pinchRight.get());
    ym->pinchRight->setOther(ym->pinchLeft.get());
    for (PinchPoint* p : {ym->pinchLeft.get(), ym->pinchRight.get()}) {
        p->start();
        p->setStateWithName(PinchPoint::kDraggable);
    }
    // While the player pulls, the limits are on; reaching them is what marks a cliff as in place.
    setupMovers(rt, true);
    // 4. The cliffs and their rocks.
    ym->left = std::make_unique<PullHalf>(rt, kCliffHalf, mover(rt, 0), scene.get("mountainmeadowLeftEye"),
                                          scene.get("eyeglowL"), *ym->pinchLeft);
    ym->left->shouldRumble = true;
    // The two spotlight offsets mirror each other: x is -54 on the left and 54 on the right.
    ym->left->setSpotlight(ym->puzzle->getSpotlight(2), {{-54, 26, -5}, 0.8});
    ym->right = std::make_unique<PullHalf>(rt, kCliffHalf, mover(rt, 1), scene.get("mountainmeadowRightEye"),
                                           scene.get("eyeglowR"), *ym->pinchRight);
    ym->right->setSpotlight(ym->puzzle->getSpotlight(3), {{54, 26, -5}, 0.8});
    for (PullHalf* c : {ym->left.get(), ym->right.get()}) {
        c->start();
        // The cliffs stay inactive until wake() frees them, 3 seconds after the sun has locked.
        c->setStateWithName(PullHalf::kInactive);
    }
    for (const RockRow& row : kRocks)
        ym->rocks.push_back(std::make_unique<RockEmitter>(rt, row.left ? *ym->left : *ym->right,
                                                          row.left ? "W" : "E", scene.get(row.anchor), row.offset));

    // 5. The handlers.
    PuzzleWiring w{r, &m, ym, nodeList(rt, "moveableCliff")};
    // The hero and song mode exist outside this puzzle, so their slots are hooked and not
    // overwritten. The sun and the cliffs below were built here, so their slots are simply
    // assigned.
    hookFunction(hero, &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([w](int node, int) { w.arrived(node); }));
    hookFunction(mode.get(), &LyrecastMode::onModeStart, zorv::Fn<void()>([w] { w.songStarted(); }));
    hookFunction(mode.get(), &LyrecastMode::onModeStop, zorv::Fn<void()>([w] { w.songStopped(); }));
    // If song mode could end while the sun glides, songStopped() would make the cliffs immovable
    // just as the puzzle needs them. The point "outOfLyrecast" lifts the ban.
    ym->sun->onSnapState = zorv::Fn<void()>([w] { w.hero().canStopLyrecastMode = false; });
    ym->sun->onLocked = zorv::Fn<void()>([w] { w.locked(); });
    for (PullHalf* c : {ym->left.get(), ym->right.get()}) {
        c->onClick = zorv::Fn<void()>([w, c] { w.eyePressed(*c); });
        c->onClickUp = zorv::Fn<void()>([w, c] { w.eyeReleased(*c); });
        c->onMultiTouch = zorv::Fn<void(int)>([w](int) { w.multiTouched(); });
        c->onMultiTouchUp = zorv::Fn<void(int)>([w](int) { w.released(); });
        // On a PC a lost pinch is ignored, as one press selects both halves there. Elsewhere it
        // counts as a lifted finger.
        c->onPinchLost = zorv::Fn<void()>([w] {
            if (w.rt->engine().platform().platformName() != "PC") w.released();
        });
    }
    // The cliffs mirror each other: the left is in place at its maximum, the right at its minimum.
    // Leaving the limit or reaching the opposite one clears the flag.
    ym->left->onMax = zorv::Fn<void()>([w] { w.inPlace(true, true); });
    ym->left->onStopConstraint = zorv::Fn<void()>([w] { w.inPlace(true, false); });
    ym->left->onMin = zorv::Fn<void()>([w] { w.inPlace(true, false); });
    ym->right->onMin = zorv::Fn<void()>([w] { w.inPlace(false, true); });
    ym->right->onStopConstraint = zorv::Fn<void()>([w] { w.inPlace(false, false); });
    ym->right->onMax = zorv::Fn<void()>([w] { w.inPlace(false, false); });
    // The hand-over's condition reads the same two flags that trigger the reveal, and its action
    // raises "onBattle" for whoever listens to this starter.
    armHandOver(rt, m, handOverRow(HandOver::MeadowPuzzle),
                zorv::Fn<bool()>([ym] { return ym->leftInPlace && ym->rightInPlace; }),
              zorv::Fn<void()>([ym] { ym->callbacks->raise("onBattle"); }));
    // Repeats the sun's signal every 10 seconds while the hero sings and the sun is free, after
    // the first one that songStarted() sends at 3 seconds.
    ym->signalTimer = zorv::Fn<void()>([ym] {
        if (ym->signalFlag && ym->sun->getStateName() == "Free") ym->sun->signal();
    });
    rt.timer().setTimer(ym->signalTimer, kSunSignalPeriod);

    // 6. The sky.
    scene.get("GlowGroup").setBaseAlpha(1);
    scene.get("StormSky").setColour({255, 255, 255, 255});
    return ym->callbacks;
}

// ---------------------------------------------------------------- the defeat

void startGoldMasterDefeat(Runtime& rt, QuestManager& m) {
    SceneExits* exits = m.get<SceneExits>("Exits");
    TravellerRezuze* hero = m.getRezuze();
    zorv::Scene& scene = rt.scene();
    // 1. Entrance off, exits blocked, control back.
    TransitionNode_DisableAutoEntrance(rt);
    blockExits(m, exits);
    hero->startUserInteraction();
    // 2. The solved layout.
    scene.get("StormOverlay").setAlpha(0);
    closeNodes(rt, {5, 0});
    // Without constraints the cliffs can be led straight to their final places.
    setupMovers(rt, false);
    scene.get("mountainmeadowLeftEye").setAlpha(1);
    scene.get("mountainmeadowRightEye").setAlpha(1);
    // This path has leaders of its own, the "auto" pair, placed at the same final positions as in
    // the other solved layouts.
    leadCliffs(rt, "autoLeftCliffLeader", "autoRightCliffLeader");
    snapRezuzeScenery(rt);
    lakeFadeIn(rt);
    // 3. The trigon waiting.
    zorv::Entity& beam = scene.get("beam");
    beam.setAlpha(0.8);
    beam.setScale(zorv::Vector3{1, 3.5, 1});
    scene.get("GlowGroup").setBaseAlpha(1);
    zorv::Entity& trigon = scene.get(kTrigon);
    trigon.setAlpha(1);
    trigon.setPosition(scene.position("goldmasterDest"));
    auto battle = placeBattleNode(rt, m);
    // No puzzle scene object is made here to hold the battle, so the runtime keeps it alive.
    rt.keep(battle);
    // 4. The music low, the waterfall, the sun in its place.
    rt.engine().audio().setMusicVolume(0.25);
    startWaterfall(rt);
    Runtime* r = &rt;
    nextFrame(m, zorv::Fn<void()>([r] {
                    zorv::Scene& s = r->scene();
                    zorv::Entity& sun = s.get("sun1");
                    sun.setColour(kSunColour);
                    sun.setPosition(s.position("sunglow1"));
                    s.get("sunglow1").setAlpha(1);
                    // The flare is made directly because no Sun object exists here; its scale,
                    // 1.5, is the one a locked sun uses.
                    sceneEmitters(*r).setup("TriangleFlare", {sun.worldPosition(), 1.5});
                }));
    // 5. The hero lying on node 18.
    hero->snapToNode(kLieNode);
    // She may have no health object; if she has one it goes to 0, to match her lying unconscious.
    if (hero->health) hero->health->setHealth(0);
    UnconsciousController::install(rt, *hero);
    if (TravelCamera* c = m.getCamera()) {
        c->setZoom(2);
        c->reinitZoom();
    }
    // 6. The battle again.
    armHandOver(rt, m, handOverRow(HandOver::MeadowDefeat), {}, {});
}

// ---------------------------------------------------------------- the victory

std::shared_ptr<StarterCallbacks> startGoldMasterVictory(Runtime& rt, QuestManager& m) {
    SceneExits* exits = m.get<SceneExits>("Exits");
    (void)exits;
    // The solved layout has to stand before the victory plays in front of it.
    startPostGoldMaster(rt);
    TrigonVictoryValues v;
    v.scene = kRowScene;
    v.trigon = kTrigon;
    v.colourName = "gold";
    v.colour = {255, 235, 185, 255};
    v.battleNode = kBattleNode;
    v.beforeNode = kBeforeNode;
    v.underNode = kUnderNode;
    v.openNodes = {40};
    v.illuminations = {"illumination", "hugetreeLeftillumination", "hugetreeRightillumination"};
    v.thread = "goldMasterVictory";
    v.cameraThread = "victoryCamera";
    v.book = "ARCHETYPE";
    v.entry = "ARCHETYPE_YELLOWTRIGONCOLLECTED";
    v.progressId = "GOT_GOLD_TRIGON";
    v.achievement = "ACHIEVEMENT_FIRST_TRIGON";
    v.dialog = "YELLOWTRIGON_COLLECTED";
    v.screenColour = {255, 235, 185, 255};
    v.nextScene = "archetype";
    // Like lakeFadeIn() but not the same: the waves are left alone, and the glow group and the
    // hero's reflection are hidden.
    v.dress = [](Runtime& r) {
        zorv::Scene& s = r.scene();
        for (int i = 1; i <= 5; ++i) {
            zorv::Entity& e = s.get("sparklies" + std::to_string(i));
            e.setBaseAlpha(0);
            e.disableFollowAlpha();
        }
        s.get("sparklies6").setAlpha(0);
        s.get("GlowGroup").setBaseAlpha(0);
        s.get("RezuzeReflection").setAlpha(0);
        s.get("MiracleLakeGlow").doPulse(1, 1.1, 2);
    };
    // The values are moved away here, so v must not be read afterwards.
    playTrigonVictory(rt, m, std::move(v));
    return makeStarterCallbacks(kRowScene, "startGoldMasterVictory");
}

// ---------------------------------------------------------------- the recovery

std::shared_ptr<StarterCallbacks> startGoldMasterRecover(Runtime& rt, QuestManager& m) {
    // The gate, the dog and the two interests are used later without a null check, so the scene's
    // start must have registered them under these names.
    SimpleLyrecastGate* gate = m.get<SimpleLyrecastGate>("Gate");
    CuriousGateDog* dog = m.get<CuriousGateDog>("CuriousDog");
    InterestingObject* triangleInterest = m.get<InterestingObject>("TriangleInterest");
    InterestingObject* gateInterest = m.get<InterestingObject>("GateInterest");
    TravellerRezuze* hero = m.getRezuze();
    TravelCamera* camera = m.getCamera();
    zorv::Scene& scene = rt.scene();
    startPostGoldMaster(rt);
    // Its subState orders the whole recovery: 0 lying, 1 getting up, 2 being sick, 3 talking, 4
    // Dedaruva leaving, 5 the hero at the gate. The hooked handlers go on only from the step
    // before their own, so an event that repeats or comes too early does nothing.
    auto rec = rt.sceneObject<YellowRecover>([] { return std::make_shared<YellowRecover>(); });
    YellowRecover* rc = rec.get();
    Runtime* r = &rt;

    // 1. Bars, the thread, Dedaruva, the hero lying on node 51.
    auto crop = loadCropBars(rt);
    // The bars are used again when the hero reaches node 19, so they must outlive this call.
    rt.keep(crop);
    zorv::CutsceneThread* thread = &scene.cutscenes().createThread("recover");
    rc->dedaruva = rt.loadObject<TravellerDedaruva>(TravellerDedaruva::kPackage, hero, camera,
                                                    std::optional<zorv::Colour>());
    rc->dedaruva->setHasBackpack(false);
    auto idle = UnconsciousController::install(rt, *hero);
    if (hero->health) hero->health->setHealth(0);
    // Group 0 replaces the closed group on this node, before the hero is snapped onto it.
    closeNodes(rt, {kUnderNode}, 0);
    // She lies still; her own speed comes back when she is started again.
    const double speed = hero->getEntity().getTravelSpeed();
    // The old speed must be read before this line, or the value given back later would be 0 and
    // she could not walk.
    hero->setTravelSpeed(0);
    hero->startUserInteraction();
    hero->onlyInterruptIdle = true;
    hero->snapToNode(kUnderNode);
    // 2. The camera's way from the trigon's place to the gate.
    TransitionNode_DisableAutoEntrance(rt);
    rt.engine().audio().fadeOutMusic();
    if (camera) camera->startCameraMoveMode();
    nextFrame(m, zorv::Fn<void()>([r, thread] {
                    r->scene().get("MainCamera").setPosition(r->scene().position("postCollectCameraStart"));
                    r->engine().audio().playEvent("QOV/trigon/megabeamscream");
                    thread->setCurrent("zoomCameraOut");
                    thread->addCurrent("moveCameraGate", zorv::Value());
                }));
    // 3. Dedaruva's story.
    DialogStarterSetup talk;
    talk.dialogId = "DEDARUVA_YELLOWTRIGONCOLLECTED";
    talk.camera = camera;
    talk.hero = hero;
    talk.defaultDirection = "W";
    // The get-up handler below captures this shared pointer, which keeps the dialog alive until it
    // is told.
    auto story = rt.loadObject<DialogStarter>(DialogStarter::kPackage, talk);
    // 4. Dedaruva kneeling by the gate.
    rc->dedaruva->start();
    rc->dedaruva->snapToNode(kKneelNode);
    rc->dedaruva->setStateWithName("KneelState");
    // 5.-7. Getting up, being sick, the talk, his leaving.
    TravellerDedaruva* ded = rc->dedaruva.get();
    hookFunction(idle.get(), &Unconscious_Idle::onGetUp, zorv::Fn<void()>([r, rc, hero, ded] {
                     // Getting up counts once; a second event would restart the music and
                     // Dedaruva's standing up.
                     if (rc->subState != 0) return;
                     rc->subState = 1;
                     hero->stopUserInteraction();
                     ded->stand();
                     r->engine().audio().beginMusicCue("Dark Flute 2");
                 }));
    hookFunction(idle.get(), &Unconscious_Idle::onGotUp, zorv::Fn<void()>([r, rc, hero, story, speed] {
                     if (rc->subState != 1) return;
                     rc->subState = 2;
                     // She is stopped first, so her own behaviour doesn't replace the animation;
                     // the timeout starts her again after 3.5 seconds.
                     hero->stop();
                     hero->getEntity().setAnimation("idleSEVomitBlood");
                     r->timer().setTimeout(zorv::Fn<void()>([rc, hero, story, speed] {
                                               // Set before the story starts, because the handler
                                               // for its end accepts step 3 only.
                                               rc->subState = 3;
                                               hero->start();
                                               hero->setTravelSpeed(speed);
                                               hero->setStandingFrame("SE");
                                               hero->currentDirection = "S";
                                               hero->onlyInterruptIdle = false;
                                               story->startStory();
                                           }),
                                           kRecoverSickTime);
                 }));
    hookFunction(story.get(), &DialogStarter::onStoryDone, zorv::Fn<void()>([rc, ded] {
                     if (rc->subState != 3) return;
                     rc->subState = 4;
                     // Brings his speed to 30 whatever it was: at 60 the factor is 0.5, at 15 it
                     // is 2. A speed of 0 is left alone, which avoids dividing by it.
                     if (ded->getTravelSpeed() > 0) ded->scaleTravelSpeed(30 / ded->getTravelSpeed());
                     ded->setStateWithName("TravelState");
                     ded->moveToNode(kCabinExitNode);
                 }));
    // 8. The trigon lights up on the gate.
    thread->point("onTriangleIn") = zorv::Fn<void()>([r, rc, gateInterest, triangleInterest, dog] {
        // The thread may reach this point more than once; the flag keeps the sound, the new
        // dialogs and the ripple to a single time.
        if (rc->triangleIn) return;
        rc->triangleIn = true;
        r->engine().audio().playEvent("QOV/miracles/eyesGlow");
        gateInterest->setDialog("INFO_MEADOWGATEACTIVE");
        triangleInterest->setDialog("INFO_MEADOWGATETRIGONACTIVE");
        dog->setState(2);
        sceneEmitters(*r).setup("trigonGateOutlineRipple",
                                {&r->scene().get("hint1"), zorv::Colour{255, 240, 170, 255}, 1.0});
    });
    hookFunction(hero, &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([rc, hero, crop, thread](int node, int) {
                     // Reaching node 19 counts only after the talk has ended; an earlier visit
                     // leaves the gate dark, and she has to arrive there again.
                     if (node != kBeforeNode || rc->subState != 4) return;
                     rc->subState = 5;
                     // Control is taken here and given back when "doorTriangleIn" ends, together
                     // with the crop bars.
                     hero->stopUserInteraction();
                     crop->setLevel(1);
                     thread->setCurrent("doorTriangleIn");
                 }));
    hookFunction(thread, &zorv::CutsceneThread::onActionEnd,
                 zorv::Fn<void(const std::string&)>([hero, crop, gate](const std::string& action) {
                     // Other actions end on this thread too, such as the camera's opening moves,
                     // and they must not start the gate.
                     if (action != "doorTriangleIn") return;
                     hero->startUserInteraction();
                     crop->setLevel(0);
                     gate->start();
                 }));
    return makeStarterCallbacks(kRowScene, "startGoldMasterRecover");
}

// ---------------------------------------------------------------- the beams

void startPedestalBeams(Runtime& rt, QuestManager&) { showPedestalBeams(rt); }

}  // namespace

const YellowMiracle* yellowMiracleOf(Runtime& rt) {
    // The check comes first because the factory below yields an empty pointer. Asking for the
    // object this way reads an existing one and doesn't create one.
    if (!rt.hasSceneObject<YellowMiracle>()) return nullptr;
    return rt.sceneObject<YellowMiracle>([] { return std::shared_ptr<YellowMiracle>(); }).get();
}

const YellowRecover* yellowRecoverOf(Runtime& rt) {
    // The same read-only lookup for the recovery: null means its starter hasn't run in this scene.
    if (!rt.hasSceneObject<YellowRecover>()) return nullptr;
    return rt.sceneObject<YellowRecover>([] { return std::shared_ptr<YellowRecover>(); }).get();
}

void registerYellowMiracle(GameRegistry& registry, const std::string& scene) {
    using CB = std::shared_ptr<StarterCallbacks>;
    // The type given to addStarter has to match what the starter returns: a callback set for the
    // puzzle, the victory and the recovery, void for the rest. The callback sets keep the meadow's
    // row name whatever scene is passed here.
    registry.addStarter<CB>(scene, "startGoldMasterPuzzle", startGoldMasterPuzzle);
    registry.addStarter<void>(scene, "startGoldMasterDefeat", startGoldMasterDefeat);
    registry.addStarter<CB>(scene, "startGoldMasterVictory", startGoldMasterVictory);
    registry.addStarter<CB>(scene, "startGoldMasterRecover", startGoldMasterRecover);
    registry.addStarter<void>(scene, "startPedestalBeams", startPedestalBeams);
}

// Registers the starters under the meadow itself, the same name their rows use.
void registerYellowMiracle(GameRegistry& registry) { registerYellowMiracle(registry, kRowScene); }

}  // namespace lyrecast
