/*
 * Runs the puzzle in which the hero splits the huge tree, and the starters that show the tree
 * already split. The puzzle keeps one TreeSplit as a scene object, and its stage decides which
 * input counts: 0 waits for a shake in song mode, 1 plays the lightning, 2 lets the halves be
 * pulled, 3 rips them apart, and 4 covers the trigon's descent and the hand-over to the battle.
 * The end of one cutscene action calls the step that starts the next. The later starters skip the
 * stages and share one layout function.
 */
#include "scenes/hugetree/BlueMiracle.h"

#include <vector>

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/MoverGadgets.h"
#include "engine/Persistence.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/hero/TravellerRezuze_Lyrecast.h"
#include "game/particles/ParticleEmitters.h"
#include "game/quests/QuestKit.h"
#include "game/quests/StarterTable.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/CutsceneCommands.h"
#include "game/runtime/LyrecastMode.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/songmagic/OrderedTapPuzzle.h"
#include "game/story/LogbookDatabase.h"
#include "scenes/shared/PinchPoint.h"
#include "scenes/shared/PullHalf.h"
#include "scenes/shared/TrigonFamily.h"
#include "scenes/shared/WorldMovers.h"

namespace lyrecast {

namespace {

using namespace bluemiracle;

constexpr const char* kTreeScene = "hugetree";

// The left mover must stay first: splitTreeLayout walks this table by index beside its own list of
// leaders.
const std::vector<WorldMoverRow> kTreeMovers = {
    {"leftTreeMover", "hugetreeleft", "leftTreeMin", "leftTreeMax", "leftTreeFinal", "leftTreeMax",
     {{"thicktree5", 0.7}, {"thicktree2", 0.8}, {"hugetreeleft", 1}, {"hugetreelefteye", 1}}},
    {"rightTreeMover", "hugetreeright", "rightTreeMin", "rightTreeMax", "rightTreeFinal", "rightTreeMax",
     {{"thicktree6", 1.015}, {"thicktree4", 1.01}, {"hugetreeright", 0}, {"hugetreerighteye", 0}}},
};

struct EmitterRow {
    const char* name;
    zorv::Vector3 origin, ray;
};
// "lightningStorm" is listed twice with different origins and rays, so two emitters of that name
// are set up.
const EmitterRow kLightningEmitters[] = {
    {"lightningsparks", {498, -407, -2}, {0, 10, 0}},     {"lightningboltghost", {438, 0, -2}, {80, -407, 0}},
    {"splintersFall", {458, 0, -2}, {20, -367, 0}},       {"splintersFallR", {470, 0, -2}, {50, -367, 0}},
    {"lightningStorm", {0, -100, 20}, {377, 0, 0}},       {"lightningStorm", {607, -100, 20}, {110, 0, 0}},
};
// Kept apart from the lightning's emitters because these belong to the rip, where a timer stops
// them.
const EmitterRow kSplinterEmitters[] = {
    {"splintersExplode", {450, 0, -2}, {0, -367, 0}},
    {"splintersExplodeR", {560, 0, -2}, {0, -367, 0}},
};
const char* const kLightningPieces[] = {"Lightning",          "lightningGround",    "lightningGround2",
                                        "lightningBoltGlow1", "lightningBoltGlow2", "lightningBoltGlow3",
                                        "treeIllumination1",  "LightningOverlay"};
const char* const kEyeGlows[] = {"hugetreeLeftEyeGlow", "hugetreeRightEyeGlow"};
const char* const kHalfGlows[] = {"hugetreeLeftillumination", "hugetreeRightillumination", "illumination"};

void pulse(zorv::Scene& scene, const char* name, bool on) {
    zorv::Entity& e = scene.get(name);
    if (on)
        e.doPulse(1, 1, 1);
    else
        e.stopPulse();
}

// Does nothing when the manager has no "TreeEntrance", so it can be called whether or not the
// entrance was set up.
void stopTreeEntrance(QuestManager& m) {
    if (auto* tree = m.get<TransitionNode>("TreeEntrance", true)) tree->stop();
}

// Likewise passes over a manager that has no "Exits".
void blockTreeExits(QuestManager& m) {
    if (auto* exits = m.get<SceneExits>("Exits", true)) exits->block(true);
}

// The split tree: the solved layout and the first step of the later starters.
void splitTreeLayout(Runtime& rt, QuestManager& m) {
    stopTreeEntrance(m);
    // The puzzle makes the same call with true; this layout passes false and then places the
    // leaders itself.
    setupWorldMovers(rt, kTreeMovers, false);
    zorv::Scene& scene = rt.scene();
    const std::pair<const char*, const char*> leaders[] = {{"leftTreeMoverLeader", "leftTreeFinal"},
                                                           {"rightTreeMoverLeader", "rightTreeFinal"}};
    for (std::size_t i = 0; i < 2; ++i) {
        // The leader is moved to its final place before the mover is told to follow it, so the
        // mover never chases an old position.
        scene.get(leaders[i].first).setPosition(scene.position(leaders[i].second));
        auto& mover = scene.getAs<zorv::WorldMover>(kTreeMovers[i].mover);
        mover.followEntity(leaders[i].first);
    }
    scene.get("insideshadow").setAlpha(0);
}

}  // namespace

// ---------------------------------------------------------------- the puzzle

namespace {

// The puzzle's steps, bundled with raw pointers to what they work on. It is copied by value into
// the listeners, so its methods are const and change the puzzle only through those pointers. The
// runtime, manager and TreeSplit must outlive the hooks.
struct SplitWiring {
    Runtime* rt;
    QuestManager* m;
    TreeSplit* s;

    zorv::Scene& scene() const { return rt->scene(); }
    TravelCamera* camera() const { return m->getCamera(); }
    bool pc() const { return !rt->engine().platform().isTouch(); }
    bool song() const { return LyrecastMode::of(*rt)->active(); }

    // Both timers are cleared first, so a hint still waiting cannot appear later and a pending
    // fade-out cannot play again. The "hintOut" action runs only if the hint is on screen.
    void hideHint() const {
        rt->timer().clearTimer(s->hintIn);
        rt->timer().clearTimer(s->hintOut);
        if (s->hintShown) s->hint->setCurrent("hintOut");
        s->hintShown = false;
    }
    // In stage 0 this only arms the hint. In stage 2 it sets the shake range back to 0, because
    // leaving song mode restores the camera's shake settings.
    void songStarted() const {
        if (s->stage == 0) rt->timer().setTimeout(s->hintIn, kHintDelay);
        if (s->stage == 2)
            if (TravelCamera* c = camera()) c->setShakeRange(0);
    }
    void songStopped() const {
        hideHint();
        if (TravelCamera* c = camera()) c->restoreShakeSettings();
    }
    // Accepts one shake, and only in song mode during stage 0. The stage rises before the
    // lightning plays, so further shakes in the meantime return at the first line.
    void shaken() const {
        if (s->stage != 0 || !song()) return;
        s->stage = 1;
        hideHint();
        zorv::CutsceneThread& t = *s->thread;
        Runtime* r = rt;
        // The points are filled in before setCurrent below, so they are in place when the action
        // reaches them.
        t.point("startPulse") = zorv::Fn<void()>([r] {
            for (const char* name : kLightningPieces) pulse(r->scene(), name, true);
        });
        t.point("stopPulse") = zorv::Fn<void()>([r] {
            for (const char* name : kLightningPieces) pulse(r->scene(), name, false);
        });
        t.point("startEyesGlow") = zorv::Fn<void()>([r] {
            for (const char* name : kEyeGlows) pulse(r->scene(), name, true);
        });
        // Shared by the two points below: the first fills the list, the second stops what is in it
        // and empties it. Both run after this method has returned, so they hold the list through a
        // shared pointer.
        auto sparks = std::make_shared<std::vector<EmitterPtr>>();
        t.point("startParticles") = zorv::Fn<void()>([r, sparks] {
            for (const EmitterRow& row : kLightningEmitters)
                sparks->push_back(sceneEmitters(*r).setup(row.name, {row.origin, row.ray}));
        });
        t.point("stopParticles") = zorv::Fn<void()>([sparks] {
            for (const EmitterPtr& e : *sparks)
                if (e) e->stop();
            sparks->clear();
        });
        t.setCurrent("lightningTree");
    }
    // Called when "lightningTree" ends. Stage 2 is what makes multiTouched, springBack and the rip
    // test in limit take effect.
    void lightningOver() const {
        s->stage = 2;
        s->left->start();
        s->right->start();
        if (TravelCamera* c = camera()) c->setShakeRange(0);
    }
    void multiTouched() const {
        if (s->stage != 2) return;
        // On a touch device both halves must be held before either is selected. With only the left
        // held, touch returns here, while a device without touch goes on and passes each half its
        // own value.
        if (!(s->left->multiTouch && s->right->multiTouch) && !pc()) return;
        s->left->select(s->left->multiTouch);
        s->right->select(s->right->multiTouch);
    }
    // Letting go of one half releases both, so the tree cannot be pulled open one side at a time.
    // Outside stage 2 it does nothing, which leaves the ripped halves alone.
    void springBack() const {
        if (s->stage != 2) return;
        s->left->deselect(true);
        s->right->deselect(true);
    }
    // Records whether one half stands at its limit and starts the rip once both do. If the left
    // arrives and then leaves before the right arrives, its flag is false again and nothing
    // happens. The rip moves the stage to 3, so this test cannot start it twice.
    void limit(bool left, bool at) const {
        (left ? s->leftAtLimit : s->rightAtLimit) = at;
        if (at && s->stage == 2 && s->leftAtLimit && s->rightAtLimit) rip();
    }
    void rip() const;
    void descent() const;
    void descentOver() const;
};

void SplitWiring::rip() const {
    // Set before anything moves: the pull listeners act only in stage 2, so touches no longer
    // select or release the halves.
    s->stage = 3;
    zorv::Scene& sc = scene();
    zorv::AudioDriver& audio = rt->engine().audio();
    // 1. The halves stop where they are.
    for (PullHalf* t : {s->left.get(), s->right.get()}) {
        t->followEntity("");
        t->useConstraints(false);
        t->mover().stopRubble();
    }
    audio.playEvent(kSplintersAuto);
    // 2. Each follows its leader from its own place, one to one from the next frame.
    const char* leaders[] = {"leftTreeMoverLeader", "rightTreeMoverLeader"};
    PullHalf* halves[] = {s->left.get(), s->right.get()};
    for (int i = 0; i < 2; ++i) {
        // The leader is brought to where its half stopped before the half follows it, so the half
        // does not jump when the leader takes over.
        sc.get(leaders[i]).setPosition(halves[i]->mover().getPosition());
        halves[i]->stop();
        halves[i]->followEntity(leaders[i]);
    }
    // The later callback captures the TreeSplit itself, so it does not depend on this copy of the
    // wiring.
    TreeSplit* ts = s;
    nextFrame(*m, zorv::Fn<void()>([ts] {
                  ts->left->setFollowSpeed(0);
                  ts->right->setFollowSpeed(0);
              }));
    // 3. The splinters.
    Runtime* r = rt;
    // Registered before "treeRip" is set at the end, so the command exists when the action calls
    // it.
    s->thread->registerCommand("splinterParticles", zorv::Fn<void(const zorv::Value&)>([r](const zorv::Value& args) {
        const zorv::Value d = args.get("duration");
        // A missing or non-numeric duration counts as 0, which leaves the bursts to a timeout of
        // zero.
        const double duration = d.isNumber() ? d.asNumber() : 0;
        std::vector<EmitterPtr> bursts;
        for (const EmitterRow& row : kSplinterEmitters)
            bursts.push_back(sceneEmitters(*r).setup(row.name, {row.origin, row.ray}));
        // The callback takes its own copy of the list, so each use of the command stops just the
        // bursts it started.
        r->timer().setTimeout(zorv::Fn<void()>([bursts] {
                                  for (const EmitterPtr& e : bursts)
                                      if (e) e->stop();
                              }),
                              duration);
    }));
    // 4. The shake.
    if (TravelCamera* c = camera()) {
        // The shake range was set to 0 for stage 2, so the normal settings come back before the
        // growing shake begins.
        c->restoreShakeSettings();
        c->doIncreasedShake(kRipShake, kRipShakeSeconds);
    }
    // 5. The rip.
    s->thread->setCurrent("treeRip");
}

// Called when "treeRip" ends. It starts the trigon's descent and, without waiting for it, places
// the battle marker and closes the ways out; what must wait for the trigon's landing is in
// descentOver.
void SplitWiring::descent() const {
    zorv::Scene& sc = scene();
    zorv::AudioDriver& audio = rt->engine().audio();
    // 1. The camera held, the music told.
    zorv::Entity& focus = sc.get("IntroFocus");
    // The focus is placed where the camera already stands, so cinema mode takes over from the
    // current view.
    focus.setPosition(sc.get("MainCamera").worldPosition());
    if (TravelCamera* c = camera()) c->startCinemaMode(&focus);
    audio.setParameter("triangleState", 1);
    rt->engine().persistence().common().set("resetMusic", true);
    // 2. The descent's points.
    zorv::CutsceneThread& t = *s->thread;
    Runtime* r = rt;
    QuestManager* mp = m;
    t.point("maxMusicVolume") = zorv::Fn<void()>([r] { r->engine().audio().setMusicVolume(1); });
    t.point("outOfLyrecast") = zorv::Fn<void()>([r, mp] {
        TravellerRezuze& h = *mp->getRezuze();
        h.preLyrecastMusicVolume = 1;
        // Stopped only if she is still in song mode, as she may have left it during the rip.
        if (h.inLyrecastMode) TravellerRezuze_Lyrecast::of(*r, h, mp->getCamera())->stopLyrecastMode(false, false);
        r->engine().audio().stopMusic();
    });
    t.point("startIlluminationPulse") = zorv::Fn<void()>([r] {
        for (const char* name : kHalfGlows) pulse(r->scene(), name, true);
    });
    // 3. The trigon comes down.
    t.setCurrent("goldMasterAppears");
    // 4. At once: the marker, the tree shut, the trigon out, nobody leaves.
    s->marker = placeBattleMarker(*rt, *m, handOverRow(HandOver::TreeSplit));
    sc.splineMap().setLockGroup(kClosedNode, 2);
    stopTreeEntrance(*m);
    // Raised once the marker stands and the entrance is shut, but before the exits are blocked and
    // the stage becomes 4.
    s->callbacks->raise("onRevealed");
    blockTreeExits(*m);
    // Set last: the glow listener and the hand-over both test for stage 4, so neither can act
    // before the marker is placed.
    s->stage = 4;
}

// Called when "goldMasterAppears" ends. It takes the camera out of the cinema mode begun in
// descent, gives the player control again, writes the logbook entry and leaves the eyes glowing
// until a timer puts them out.
void SplitWiring::descentOver() const {
    if (TravelCamera* c = camera()) {
        c->startUserMode();
        c->reinitZoom();
        c->startCameraMoveMode();
    }
    m->getRezuze()->startUserInteraction();
    addLogBookEntry(rt->engine(), "REZUZE", "MIRACLE3_HUGETREE");
    rt->timer().setTimeout(s->eyesOut, kEyesDelay);
}

// Builds the whole puzzle at once and leaves it in stage 0; from then on only the listeners set at
// the end move it forward. The order follows what each part takes: the pinch points, movers and
// song mode must exist before the halves, which are given references to them. The TreeSplit is a
// scene object because the listeners keep raw pointers to it after this function returns.
std::shared_ptr<StarterCallbacks> startGoldMasterPuzzle(Runtime& rt, QuestManager& m) {
    zorv::Scene& scene = rt.scene();
    TravelCamera* camera = m.getCamera();
    TravellerRezuze* hero = m.getRezuze();
    auto split = rt.sceneObject<TreeSplit>([] { return std::make_shared<TreeSplit>(); });
    TreeSplit* s = split.get();
    s->callbacks = makeStarterCallbacks(kTreeScene, "startGoldMasterPuzzle");
    // 1. Song mode; the trigon hidden.
    std::shared_ptr<LyrecastMode> mode = LyrecastMode::of(rt);
    scene.get("goldMaster").setAlpha(0);
    // 2. The spotlights.
    s->base = rt.loadObjectFromPackage<PuzzleBase>(PuzzleBase::kPackage, PuzzleBase::kConstructor);
    // 3. The threads.
    s->thread = &scene.cutscenes().createThread("goldmasterPuzzle");
    // Only the puzzle's thread is given the camera and crop-bar commands; the hint thread just
    // plays "hintIn" and "hintOut".
    allowCameraControl(rt, *s->thread, m.cameraCommands);
    allowCropBars(rt, *s->thread);
    s->hint = &scene.cutscenes().createThread("shakeHint");
    // 4. The pinch points.
    const zorv::Vector3 centre = scene.position("treeCenter");
    s->pinchLeft = std::make_unique<PinchPoint>(scene.getAs<zorv::PinchPoint>("leftPinchPoint"), centre, camera,
                                                kTreeHalf.pinch);
    s->pinchRight = std::make_unique<PinchPoint>(scene.getAs<zorv::PinchPoint>("rightPinchPoint"), centre, camera,
                                                 kTreeHalf.pinch);
    // Each point needs the other, so they are linked once both exist and before either is started.
    s->pinchLeft->setOther(s->pinchRight.get());
    s->pinchRight->setOther(s->pinchLeft.get());
    for (PinchPoint* p : {s->pinchLeft.get(), s->pinchRight.get()}) {
        p->start();
        p->setStateWithName(PinchPoint::kDraggable);
    }
    // 5. Stage 0: the movers.
    s->stage = 0;
    setupWorldMovers(rt, kTreeMovers, true);
    auto& leftMover = scene.getAs<zorv::WorldMover>("leftTreeMover");
    auto& rightMover = scene.getAs<zorv::WorldMover>("rightTreeMover");
    // The rubble sound and its key-off are set on the left mover alone.
    leftMover.setRubbleSound(kSplinters);
    leftMover.setRubbleKeyOff("stop", 0.04, 0.05);
    // 6. The halves.
    s->left = std::make_unique<PullHalf>(rt, kTreeHalf, leftMover, *mode, *s->pinchLeft);
    s->left->setSpotlight(s->base->getSpotlight(1), {{5, -4, -15}, 0.7});
    s->right = std::make_unique<PullHalf>(rt, kTreeHalf, rightMover, *mode, *s->pinchRight);
    s->right->setSpotlight(s->base->getSpotlight(2), {{0, 0, -15}, 0.7});
    const bool pc = !rt.engine().platform().isTouch();
    // Without touch the halves are tied to the leaders from the start. On a touch device this
    // function does not tie them, and the rip does so later.
    if (pc) {
        s->left->followEntity("leftTreeMoverLeader");
        s->right->followEntity("rightTreeMoverLeader");
    }
    // Each half is also given the other one, so both have to be built before the glows are set.
    s->left->setGlow(scene.get("hugetreeLeftillumination"), s->right.get());
    s->right->setGlow(scene.get("hugetreeRightillumination"), s->left.get());

    // 7. The listeners.
    SplitWiring w{&rt, &m, s};
    // Kept in the TreeSplit, like hintIn, because hideHint clears a timer with the same function
    // object that armed it. The flag test makes a late call harmless after the hint has been
    // hidden.
    s->hintOut = zorv::Fn<void()>([s] {
        if (!s->hintShown) return;
        s->hintShown = false;
        s->hint->setCurrent("hintOut");
    });
    Runtime* r = &rt;
    s->hintIn = zorv::Fn<void()>([r, s] {
        // Tested again here because the shake may have come while the delay was running.
        if (s->stage != 0) return;
        s->hintShown = true;
        s->hint->setCurrent("hintIn");
        r->timer().setTimeout(s->hintOut, kHintShown);
    });
    s->eyesOut = zorv::Fn<void()>([r, s] {
        for (const char* name : kEyeGlows) pulse(r->scene(), name, false);
        s->thread->addCurrent("fadeOutEyes");
    });
    hookFunction(mode.get(), &LyrecastMode::onModeStart, zorv::Fn<void()>([w] { w.songStarted(); }));
    hookFunction(mode.get(), &LyrecastMode::onModeStop, zorv::Fn<void()>([w] { w.songStopped(); }));
    scene.getAs<zorv::ShakeListener>("shakeListener").onShakeStop = zorv::Fn<void()>([w] { w.shaken(); });
    // This is the chain that drives the puzzle: the lightning's end opens the pulling, the rip's
    // end starts the descent, and the descent's end gives control back. Other actions on the
    // thread, such as "fadeOutEyes", match no branch.
    hookFunction(s->thread, &zorv::CutsceneThread::onActionEnd, zorv::Fn<void(const std::string&)>(
                                                                    [w](const std::string& action) {
                                                                        if (action == "lightningTree")
                                                                            w.lightningOver();
                                                                        else if (action == "treeRip")
                                                                            w.descent();
                                                                        else if (action == "goldMasterAppears")
                                                                            w.descentOver();
                                                                    }));
    for (PullHalf* t : {s->left.get(), s->right.get()}) {
        t->onMultiTouch = zorv::Fn<void(int)>([w](int) { w.multiTouched(); });
        t->onMultiTouchUp = zorv::Fn<void(int)>([w](int) { w.springBack(); });
        // A lost pinch releases the halves on touch devices only; without touch, onMultiTouchUp
        // does it.
        t->onPinchLost = zorv::Fn<void()>([w] {
            if (!w.pc()) w.springBack();
        });
    }
    // The flags: the left half at its lower limit, the right at its upper;
    // any other arrival or a departure clears the half's flag.
    struct LimitRow {
        bool left;
        zorv::Slot<void()> PullHalf::*event;
        bool atLimit;
    };
    // Two halves by three events. The left half's onMin sets its flag to true, while its onMax or
    // onStopConstraint sets it to false; the right half swaps the parts of onMin and onMax.
    const LimitRow limits[] = {
        {true, &PullHalf::onMin, true},   {true, &PullHalf::onMax, false},  {true, &PullHalf::onStopConstraint, false},
        {false, &PullHalf::onMax, true},  {false, &PullHalf::onMin, false}, {false, &PullHalf::onStopConstraint, false},
    };
    // Each listener captures its row by value, since the table is local and gone by the time the
    // events arrive.
    for (const LimitRow& row : limits) {
        PullHalf& half = row.left ? *s->left : *s->right;
        half.*row.event = zorv::Fn<void()>([w, row] { w.limit(row.left, row.atLimit); });
    }
    // Stage 4: the glows fade at the first arrival on the battle node; the sword there hands over.
    hookFunction(hero, &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([s](int node, int) {
                     // Visits to the battle node before stage 4 do not count, and glowsFaded keeps
                     // later visits from starting the fade again.
                     if (s->stage != 4 || node != kBattleNode || s->glowsFaded) return;
                     s->glowsFaded = true;
                     s->thread->addCurrent("fadeOutTreeGlows");
                 }));
    // Armed already here, but its condition is false until descent sets stage 4.
    armHandOver(rt, m, handOverRow(HandOver::TreeSplit), zorv::Fn<bool()>([s] { return s->stage == 4; }),
                zorv::Fn<void()>([s] { s->callbacks->raise("onBattle"); }));
    return s->callbacks;
}

// ---------------------------------------------------------------- the family's rows

std::shared_ptr<StarterCallbacks> startPostGoldMaster(Runtime& rt, QuestManager& m) {
    // The split layout is the whole of this starter, and nothing here raises an event on the
    // callbacks it returns.
    splitTreeLayout(rt, m);
    return makeStarterCallbacks(kTreeScene, "startPostGoldMaster");
}

std::shared_ptr<StarterCallbacks> startGoldMasterDefeat(Runtime& rt, QuestManager& m) {
    auto callbacks = makeStarterCallbacks(kTreeScene, "startGoldMasterDefeat");
    QuestManager* mp = &m;
    Runtime* r = &rt;
    StarterCallbacks* cb = callbacks.get();
    // The battle callback below holds only a raw pointer, so the runtime is made to keep the
    // callbacks even if the caller drops them.
    rt.keep(callbacks);
    // The layout is passed as a step for the shared defeat to run, not run here.
    startTrigonDefeat(rt, m, defeatRow(kTreeScene), [r, mp] { splitTreeLayout(*r, *mp); },
                      zorv::Fn<void()>([cb] { cb->raise("onBattle"); }));
    return callbacks;
}

std::shared_ptr<StarterCallbacks> startGoldMasterVictory(Runtime& rt, QuestManager& m) {
    // Here the layout is applied directly, before the victory plays on it.
    splitTreeLayout(rt, m);
    playTrigonVictory(rt, m, victoryValues(rt, trigonRow(kTreeScene)));
    return makeStarterCallbacks(kTreeScene, "startGoldMasterVictory");
}

std::shared_ptr<StarterCallbacks> startGoldMasterRecover(Runtime& rt, QuestManager& m) {
    QuestManager* mp = &m;
    Runtime* r = &rt;
    // As with the defeat, the shared recovery receives the layout as a step of its own.
    startTrigonRecover(rt, m, recoverRow(kTreeScene), [r, mp] { splitTreeLayout(*r, *mp); });
    return makeStarterCallbacks(kTreeScene, "startGoldMasterRecover");
}

}  // namespace

// Gives the puzzle's state for reading, or null when this scene has none. The test comes first so
// that asking never creates one; the factory passed below is only a filler and would yield a null
// pointer.
const TreeSplit* treeSplitOf(Runtime& rt) {
    if (!rt.hasSceneObject<TreeSplit>()) return nullptr;
    return rt.sceneObject<TreeSplit>([] { return std::shared_ptr<TreeSplit>(); }).get();
}

void registerBlueMiracle(GameRegistry& registry) {
    using CB = std::shared_ptr<StarterCallbacks>;
    // Each name is also the one its starter passes to makeStarterCallbacks, so a rename has to be
    // made in both places.
    registry.addStarter<CB>(kTreeScene, "startGoldMasterPuzzle", startGoldMasterPuzzle);
    registry.addStarter<CB>(kTreeScene, "startGoldMasterDefeat", startGoldMasterDefeat);
    registry.addStarter<CB>(kTreeScene, "startGoldMasterVictory", startGoldMasterVictory);
    registry.addStarter<CB>(kTreeScene, "startGoldMasterRecover", startGoldMasterRecover);
    registry.addStarter<CB>(kTreeScene, "startPostGoldMaster", startPostGoldMaster);
}

}  // namespace lyrecast
