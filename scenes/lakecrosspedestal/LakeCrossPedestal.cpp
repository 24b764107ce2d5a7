/*
 * Builds the lake scene and runs its moon miracle as a chain of handlers over one shared
 * MoonMiracle, which startGoldMasterPuzzle fills and hooks to the two moons, the glow, two range
 * triggers, the world mover and the mode. The stage field orders them: crossing takes the moon
 * down past the glow, lock prepares the two-finger hold, hold and release switch its effects,
 * reveal ends the puzzle and a timer then runs islandStep. The cutscenes play on one thread,
 * "GMPuzzle", with a single onDead hook, so each step that uses the hook sets it before setCurrent
 * and clears it when it fires.
 */
#include "scenes/lakecrosspedestal/LakeCrossPedestal.h"

#include <string>
#include <utility>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Gadgets.h"
#include "engine/MoverGadgets.h"
#include "engine/NodeGraph.h"
#include "engine/Persistence.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/hero/TravellerRezuze_Lyrecast.h"
#include "game/particles/ParticleEmitters.h"
#include "game/quests/StarterTable.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/CutsceneCommands.h"
#include "game/runtime/LyrecastMode.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Timer.h"
#include "game/songmagic/GourdExodus.h"
#include "game/songmagic/OrderedTapPuzzle.h"
#include "game/story/LogbookDatabase.h"
#include "scenes/lakecrosspedestal/MoonGlow.h"
#include "scenes/lakecrosspedestal/MoonLine.h"
#include "scenes/lakecrosspedestal/PuzzleMoon.h"
#include "scenes/lakecrosspedestal/ReflectionPuzzleMoon.h"
#include "scenes/shared/AdventureStart.h"
#include "scenes/shared/MusicStarters.h"
#include "scenes/shared/SceneLoad.h"

namespace lyrecast {

namespace {

using CB = std::shared_ptr<StarterCallbacks>;
using S = MoonStage;

// These keys have to match the names in lakeCrossPedestalExits, since start looks up the rows and
// stores the corners by them.
constexpr const char* kCorners[] = {"TLExit", "TRExit", "BLExit", "BRExit"};
constexpr int kPedestalClosed = 2, kPedestalOpen = 0;
constexpr int kIslandGate = 26;
constexpr double kHintDelay = 3, kIslandStepDelay = 3;
// Used as the x limits of the moon's confines, far beyond the scene, so that in practice the y
// limits alone hold the moon.
constexpr double kUnbounded = 1e6;
constexpr const char* kMoon = "Moon";


// The result is dereferenced unchecked, so start must have stored a corner under this key before
// the call.
TransitionNode& corner(QuestManager& manager, const char* key) { return *manager.get<TransitionNode>(key); }

zorv::Vector3 at(Runtime& rt, const char* position) { return rt.scene().position(position); }

void start(Runtime& rt) {
    AdventureStartOptions o;
    o.beforeQuests = [&rt](AdventureScene& s) {
        rt.loadPackage(kTransitionNodePackage);
        // The corners are started by the lake's stage (setExits), two at a time.
        for (const char* key : {"TLExit", "BLExit", "TRExit", "BRExit"}) {
            const ExitRow& c = exitRow(lakeCrossPedestalExits(), key);
            // The arguments come from the row: BLExit enters at 40, walks to 38, exits at 39 and
            // leads to node 14 of "lakeshorelake".
            s.manager->set(key, std::make_shared<TransitionNode>(rt, *s.hero, c.enter, c.walk, c.exit,
                                                                 std::string(c.target), c.entry));
        }
    };
    o.afterQuests = [&rt](AdventureScene&) { pokeWaterOnTap(rt); };
    startAdventure(rt, o);
}

// Called once the lake is lowered, from islandStep during play or from startPostGoldMaster on a
// later load.
void islandExit(Runtime& rt, QuestManager& manager) {
    setupExit(rt, *manager.getRezuze(), exitRow(lakeCrossPedestalExits(), "island"));
}

// ---- the miracle's handlers

void crossing(MoonMiracle& m) {
    // Drag, Crossing and Crossed (0 to 2) pass, so a moon dragged back above the glow can cross
    // again. From Lock (3) on, the glow's report is ignored.
    if (static_cast<int>(m.stage) > static_cast<int>(S::Crossed)) return;
    // The glow also reports a moon that nears it from below; that one has the smaller y and must
    // not play the downward crossing.
    if (m.moon->getPosition().y <= m.glow->getPosition().y) return;
    m.stage = S::Crossing;
    // The Cross state takes a release but no new touch, so the player can let go of the moon but
    // can't pick it up while the cutscene moves it.
    m.moon->setStateWithName(PuzzleMoon::kCross);
    m.glow->stop();
    MoonMiracle* mp = &m;
    m.thread->onDead = zorv::Fn<void()>([mp] {
        mp->thread->onDead = {};
        mp->stage = S::Crossed;
        // If the finger was never lifted, dragging is still true and the start hook of Draggable
        // makes the moon follow the cursor again.
        mp->moon->setStateWithName(PuzzleMoon::kDraggable);
        mp->glow->start();
    });
    m.thread->setCurrent("moonCrossDown");
}

// Reached when the moon comes into range of GhostMoonReflection. The stage test keeps it from
// running before a crossing has finished and from running twice.
void lock(MoonMiracle& m) {
    if (m.stage != S::Crossed) return;
    m.stage = S::Lock;
    // A held moon is let go and takes no touches during the lock; the hook below starts it again
    // when the thread has ended.
    m.moon->stop();
    if (TravelCamera* camera = m.manager->getCamera()) camera->doIncreasedShake(3, 3);
    MoonMiracle* mp = &m;
    m.thread->onDead = zorv::Fn<void()>([mp] {
        mp->thread->onDead = {};
        Runtime& rt = *mp->rt;
        mp->stage = S::Hold;
        mp->moon->start();
        // Replaces the upper confines from startGoldMasterPuzzle: from here on the moon stays
        // between the ghost reflection and the lower map boundary.
        mp->moon->setConfines({-kUnbounded, at(rt, "GhostMoonReflection").y, 0},
                              {kUnbounded, at(rt, "BRMapBoundary").y, 0});
        mp->moon->setStateWithName(PuzzleMoon::kMultiTouch);
        mp->reflection->selectable = true;
    });
    m.thread->setCurrent("moonLock");
}

// Runs on a multi-touch report from either moon. The first finger's report ends at the flag test,
// because the other moon isn't touched yet, and the second one passes. On PC one report is enough.
void hold(MoonMiracle& m) {
    if (m.stage != S::Hold) return;
    Runtime& rt = *m.rt;
    const bool pc = rt.engine().platform().platformName() == "PC";
    if (!pc && !(m.moon->multiTouching && m.reflection->multiTouching)) return;
    zorv::Scene& scene = rt.scene();
    // Holds can begin and end many times, but the fade and the glow's link to the moon are set up
    // on the first one only.
    if (!m.glowsFaded) {
        m.glowsFaded = true;
        m.thread->addCurrent("fadeInGlows");
        zorv::Entity& lakeGlow = scene.get("MiracleLakeGlow");
        lakeGlow.setFadeNearAlphas(0.8, 0.0);
        lakeGlow.setProgressionPoints("y", at(rt, "moonFinal").y, at(rt, "GhostMoonReflection").y);
        lakeGlow.setProgressionEntity(kMoon);
    }
    // A click in the MultiTouch state may have marked the moon as dragging without a follow; this
    // select then starts the follow. Cursor 0 stands in when no touch index is kept.
    m.moon->select(m.moon->touchIndex.value_or(0));
    m.reflection->select();
    m.line->fadeIn();
    m.beamLines->start();
    // Tested when a touch report arrives, not while the moon moves. Once it holds, the mover
    // follows the moon, so dragging the moon moves the world layers with it.
    if (m.moon->getPosition().y < at(rt, "Horizon").y) {
        m.waterfall->start();
        scene.getAs<zorv::FingerFollower>("MoonReflection").disableMirrorPositioning();
        m.mover->follow(kMoon);
    }
}

// Lifting either finger lets go of both moons. The moon's own multiTouching stays true while its
// finger is down, so touching the reflection again is enough for hold to resume with the kept
// touch index. The mover's follow isn't undone here.
void release(MoonMiracle& m) {
    if (m.stage != S::Hold) return;
    m.moon->deselect();
    m.reflection->deselect();
    m.line->fadeOut();
    m.beamLines->stop();
    m.waterfall->stop();
}

// Hooked to the mover's lower limit. It stops the moons but leaves the stage at Hold, since reveal
// accepts no other stage and may still be to come.
void lowerBound(MoonMiracle& m) {
    if (m.lowered) return;
    m.lowered = true;
    Runtime& rt = *m.rt;
    // Cleared along with the lowered flag, so reaching the limit again does nothing.
    m.mover->onConstraintMin = {};
    rt.scene().splineMap().setLockGroup(kIslandGate, kPedestalOpen);
    m.moon->stop();
    m.reflection->stop();
    m.waterfall->stop();
    Runtime* r = &rt;
    sceneEmitters(rt).setup("WaterDrip", {PositionFn([r] { return at(*r, "MaxHorizon"); }), zorv::Vector3{200, 0, 0}});
    TransitionNode_DisableAutoEntrance(rt);
    // This starts the two lower corners, so the blocking of all four comes after it.
    setExits(rt, *m.manager, false);
    for (const char* key : kCorners) corner(*m.manager, key).block(true);
}

// Runs from the timer, kIslandStepDelay after the reveal cutscene has ended, and gives control
// back to the player in two parts: the mode is ended now, camera and hero are freed when
// "postReveal" is over.
void islandStep(MoonMiracle& m) {
    Runtime& rt = *m.rt;
    QuestManager& manager = *m.manager;
    TravellerRezuze& hero = *manager.getRezuze();
    TravelCamera* camera = manager.getCamera();
    hero.preLyrecastMusicVolume = 1;
    // Takes back the false that reveal set, and has to come before the request to stop the mode.
    hero.canStopLyrecastMode = true;
    if (hero.inLyrecastMode) TravellerRezuze_Lyrecast::of(rt, hero, camera)->stopLyrecastMode(false, false);
    zorv::Entity& focus = rt.scene().get("cameraFocus");
    if (camera) {
        camera->reinitZoom();
        camera->startCinemaMode(&focus, false, false);
    }
    rt.engine().audio().stopMusic();
    rt.engine().audio().setParameter("triangleState", 1);
    // The hero's place is known only at run time, so the action's destination is written before
    // the thread plays.
    zorv::actionElement(rt.scene().cutscenes().action("focusOnRezuze"), "m")
        .params.set("destination", zorv::vectorValue(hero.getFocusPosition()));
    Runtime* r = &rt;
    QuestManager* mp = &manager;
    m.thread->onDead = zorv::Fn<void()>([r, mp] {
        r->scene().cutscenes().thread("GMPuzzle")->onDead = {};
        if (TravelCamera* c = mp->getCamera()) {
            c->startUserMode();
            c->reinitZoom();
        }
        mp->getRezuze()->startUserInteraction();
        // Made last, after the hero can be controlled again.
        islandExit(*r, *mp);
        addLogBookEntry(r->engine(), "REZUZE", "MIRACLE2_ISLAND");
    });
    m.thread->setCurrent("postReveal");
}

void reveal(MoonMiracle& m) {
    if (m.stage != S::Hold) return;
    // Set before anything is let go, so a repeated trigger report, or a release raised by a lifted
    // finger, returns at its stage test.
    m.stage = S::Revealed;
    Runtime& rt = *m.rt;
    zorv::Scene& scene = rt.scene();
    // This must come before stop(), which calls deselect() with its default sound argument; after
    // deselect(false) the moon is no longer dragging, and that second call returns at once.
    m.moon->deselect(false);
    m.moon->stop();
    m.reflection->deselect(false);
    m.reflection->stop();
    scene.get("MiracleLakeGlow").setProgressionEntity("");
    // Keeps the mode from being ended until islandStep allows it again.
    m.manager->getRezuze()->canStopLyrecastMode = false;
    m.beamLines->stop();
    m.line->fadeOut();
    m.mover->setRubbleKeyOff("", 0.1, 0.2);
    m.mover->stopRubble();
    rt.engine().audio().playEvent("QOV/miracles/IslandRumble_auto");
    Runtime* r = &rt;
    sceneEmitters(rt).setup("MiraclePinkWaterfall",
                            {PositionFn([r] { return zorv::Vector3{-358, r->scene().get("PedestalBottom").worldPosition().y, -2}; }),
                             zorv::Vector3{980, 0, 0}});
    MoonMiracle* mp = &m;
    // The points and the end hook are in place before setCurrent, so none can be reached while
    // still unset.
    m.thread->point("startIslandGlow") = zorv::Fn<void()>([r] { r->scene().get("islandglow").doPulse(1, 1.2, 2); });
    m.thread->point("moveFocusToRezuze") = zorv::Fn<void()>([mp] {
        mp->rt->scene().get("cameraFocus").setPosition(mp->manager->getRezuze()->getFocusPosition());
    });
    // Replaces the "onRipple" of lockPoints: during the lock the ripple is at the glow, from now
    // on one is at each moon.
    m.thread->point("onRipple") = zorv::Fn<void()>([mp] {
        sceneEmitters(*mp->rt).setup("LyrecastRipple", {&mp->moon->getEntity()});
        sceneEmitters(*mp->rt).setup("LyrecastRipple", {&mp->reflection->getEntity()});
    });
    m.thread->onDead = zorv::Fn<void()>([mp] {
        mp->thread->onDead = {};
        Runtime& run = *mp->rt;
        mp->thread->setCurrent("flashIslandGlow");
        // Counterpart of the doIncreasedShake in lock.
        if (TravelCamera* c = mp->manager->getCamera()) c->restoreShakeSettings();
        run.scene().get("MiracleLakeGlow").doPulse(1, 1.1, 2);
        // The emitters were kept by "startMoonRays"; if that point was never reached the list is
        // empty and the loop does nothing.
        for (auto& ray : mp->rays) ray->stop();
        run.timer().setTimeout(mp->islandStep, kIslandStepDelay);
    });
    m.thread->setCurrent("revealIsland");
}

// The hint is for a player who enters the mode under the mushroom's effect with the moon not yet
// crossed; otherwise no timer is set.
void modeStart(MoonMiracle& m) {
    if (m.stage != S::Drag || !m.manager->getRezuze()->beingAffectedByMushroom) return;
    m.rt->timer().setTimeout(m.hint, kHintDelay);
}

// Leaving the mode drops a held moon at any stage, but sends it back only in Drag and Hold. The
// other stages keep it where the cutscene or the player left it.
void modeStop(MoonMiracle& m) {
    // Before goTo, because deselect sets the rest speed and would overwrite the travel speed.
    if (m.moon->dragging) m.moon->deselect();
    if (m.stage != S::Drag && m.stage != S::Hold) return;
    const zorv::Vector3 ghost = at(*m.rt, "GhostMoon");
    // Takes x and y from the ghost and keeps the moon's own depth: a ghost at (10, 20, 3) and a
    // moon at z 5 give (10, 20, 5).
    m.moon->goTo({ghost.x, ghost.y, m.moon->getPosition().z});
}

// The lock's rays and camera: the moon's and the reflection's rays and flares.
void lockPoints(MoonMiracle& m) {
    MoonMiracle* mp = &m;
    m.thread->point("startMoonRays") = zorv::Fn<void()>([mp] {
        Runtime& rt = *mp->rt;
        zorv::Entity* moon = &mp->moon->getEntity();
        zorv::Entity* image = &mp->reflection->getEntity();
        // Passed as functions, so the emitters can ask for the position anew as the moons move.
        const PositionFn moonAt([moon] { return moon->getPosition() + zorv::Vector3{0, 0, -1}; });
        const PositionFn imageAt([image] { return image->getPosition() + zorv::Vector3{0, 0, 10}; });
        // The rays are kept because reveal has to stop them; the flares aren't kept.
        mp->rays = {sceneEmitters(rt).setup("PinkMoonLines", {moonAt}), sceneEmitters(rt).setup("PinkMoonLines", {imageAt})};
        sceneEmitters(rt).setup("TriangleFlare", {moonAt, 1.5});
        sceneEmitters(rt).setup("TriangleFlare", {imageAt, 1.5});
    });
    m.thread->point("adjustCamera") = zorv::Fn<void()>([mp] {
        TravelCamera* camera = mp->manager->getCamera();
        zorv::Entity& focus = mp->rt->scene().get("cameraFocus");
        if (camera) {
            // The focus is first put where the camera already is, so cinema mode begins from the
            // current view and "centerCamera" does the moving.
            focus.setPosition(camera->getPosition());
            camera->startCinemaMode(&focus, false, false);
            camera->stopUserZoom();
        }
        mp->thread->addCurrent("centerCamera");
    });
    m.thread->point("onSplash") = zorv::Fn<void()>([mp] {
        Runtime& rt = *mp->rt;
        const double duration = rt.scene().data().extra.get("splashDuration").numberOr(1);
        sceneEmitters(rt).setup("MoonSplash", {mp->glow->getPosition(), 14.0, duration});
    });
    m.thread->point("onRipple") = zorv::Fn<void()>(
        [mp] { sceneEmitters(*mp->rt).setup("LyrecastRipple", {mp->glow->getPosition()}); });
}

CB startGoldMasterPuzzle(Runtime& rt, QuestManager& manager) {
    for (const char* key : kCorners) corner(manager, key);
    zorv::Scene& scene = rt.scene();
    // The handlers capture a plain pointer to this object, so it has to outlive each slot, thread
    // hook and timer that holds one of them.
    auto& m = *rt.sceneObject<MoonMiracle>([] { return std::make_shared<MoonMiracle>(); });
    m.rt = &rt;
    m.manager = &manager;
    // islandStep finds the thread again by this name.
    m.thread = &scene.cutscenes().createThread("GMPuzzle");
    if (manager.cameraCommands) allowCameraControl(rt, *m.thread, manager.cameraCommands);
    allowCropBars(rt, *m.thread);
    rt.loadPackage(PuzzleBase::kPackage);
    // Comes before the moons, which take spotlights 1 and 2 from it.
    m.base = rt.setupObjectFromPackage<PuzzleBase>(PuzzleBase::kPackage, PuzzleBase::kConstructor);
    m.mode = LyrecastMode::of(rt);
    auto& moonEntity = scene.getAs<zorv::FingerFollower>(kMoon);
    m.moon = rt.keep(std::make_shared<PuzzleMoon>(rt, moonEntity, m.base->getSpotlight(1), m.mode));
    m.reflection = rt.keep(std::make_shared<ReflectionPuzzleMoon>(rt, scene.get("MoonReflection"),
                                                                  m.base->getSpotlight(2), m.mode));
    m.glow = rt.keep(std::make_shared<MoonGlow>(scene.get("moonGlow"), moonEntity));
    m.line = rt.keep(std::make_shared<MoonLine>(rt, scene.get("MoonLine3")));
    Runtime* r = &rt;
    // Made but not started: hold starts it, release and reveal stop it.
    m.beamLines = sceneEmitters(rt).make(
        "PinkMoonLines", {PositionFn([r] { return r->scene().get("PedestalBottom").worldPosition() + zorv::Vector3{0, -5, -10}; })});
    m.stage = S::Drag;
    m.moon->start();
    m.moon->setConfines({-kUnbounded, at(rt, "TLMapBoundary").y, 0}, {kUnbounded, at(rt, "moonCrossUp").y, 0});
    m.moon->setStateWithName(PuzzleMoon::kDraggable);
    m.reflection->start();
    m.glow->start();
    m.mover = &setupWorldMover(rt);
    m.waterfall = sceneEmitters(rt).make(
        "Waterfall", {PositionFn([r] { return at(*r, "Horizon") + zorv::Vector3{-100, 0, 0}; }), zorv::Vector3{200, 0, 0}});

    MoonMiracle* mp = &m;
    // Both moons share one handler and the finger index is dropped, since hold reads the state of
    // the moons themselves.
    const auto onHold = zorv::Fn<void(int)>([mp](int) { hold(*mp); });
    const auto onRelease = zorv::Fn<void(int)>([mp](int) { release(*mp); });
    hookFunction(m.moon.get(), &PuzzleMoon::onMultiTouch, onHold);
    hookFunction(m.reflection.get(), &ReflectionPuzzleMoon::onMultiTouch, onHold);
    hookFunction(m.moon.get(), &PuzzleMoon::onMultiTouchUp, onRelease);
    hookFunction(m.reflection.get(), &ReflectionPuzzleMoon::onMultiTouchUp, onRelease);
    scene.get("revealTrigger").onInRange =
        zorv::Fn<void(const std::string&, const zorv::Vector3&)>([mp](const std::string&, const zorv::Vector3&) { reveal(*mp); });
    // Unlike the reveal trigger, which accepts any range, this one answers to "moonClose" alone.
    scene.get("GhostMoonReflection").onInRange = zorv::Fn<void(const std::string&, const zorv::Vector3&)>(
        [mp](const std::string& range, const zorv::Vector3&) {
            if (range == MoonGlow::kRange) lock(*mp);
        });
    hookFunction(m.glow.get(), &MoonGlow::onMoonClose, zorv::Fn<void()>([mp] { crossing(*mp); }));
    m.hint = zorv::Fn<void()>([mp] { mp->thread->addCurrent("moonSignal"); });
    m.islandStep = zorv::Fn<void()>([mp] { islandStep(*mp); });
    hookFunction(m.mode.get(), &LyrecastMode::onModeStart, zorv::Fn<void()>([mp] { modeStart(*mp); }));
    hookFunction(m.mode.get(), &LyrecastMode::onModeStop, zorv::Fn<void()>([mp] { modeStop(*mp); }));
    m.mover->onConstraintMin = zorv::Fn<void()>([mp] { lowerBound(*mp); });
    lockPoints(m);
    setExits(rt, manager, true);
    return std::make_shared<StarterCallbacks>("startGoldMasterPuzzle", std::vector<CallbackSpec>{});
}

void startPreGoldMasterPuzzle(Runtime& rt, QuestManager& manager) { setExits(rt, manager, true); }

void startGourdExodus(Runtime& rt, QuestManager& manager) {
    TravellerRezuze* hero = manager.getRezuze();
    // Shares no ownership: built on an empty owner, the pointer never deletes the camera, which
    // belongs to others and must outlive its use here.
    const std::shared_ptr<TravelCamera> camera(std::shared_ptr<void>(), manager.getCamera());
    std::vector<zorv::Vector3> positions;
    for (int i = 1; i <= 5; ++i) positions.push_back(rt.scene().position("exodus" + std::to_string(i)));
    rt.setupObject<GourdExodus>(GourdExodus::kPackage, std::string("pink"), hero, camera,
                                rt.scene().position("exodusCamera"), positions);
}

// The lowered lake with its island, after the pink trigon is won.
void startPostGoldMaster(Runtime& rt, QuestManager& manager) {
    for (const char* key : kCorners) corner(manager, key);
    zorv::Scene& scene = rt.scene();
    // Nothing is dragged on this path: the mover is tied to the moon, and the moon is then set
    // straight to "moonFinal".
    setupWorldMover(rt).follow(kMoon);
    for (const char* name : {"GhostMoon", "GhostMoonReflection", "RezuzeReflection", "moonGlow"})
        if (zorv::Entity* e = scene.find(name)) e->setAlpha(0);
    scene.get(kMoon).setPosition(at(rt, "moonFinal"));
    scene.get("MiracleLakeGlow").doPulse(1, 1.1, 2);
    scene.splineMap().setLockGroup(kIslandGate, kPedestalOpen);
    if (rt.engine().audio().isCueActive("triangle")) rt.engine().persistence().common().set("resetMusic", true);
    setExits(rt, manager, false);
    islandExit(rt, manager);
}

}  // namespace

// The corners and the lock groups change together; the closed nodes belong to the rows of the
// corners being stopped, such as 38 to BLExit and 10 to BRExit.
void setExits(Runtime& rt, QuestManager& manager, bool top) {
    zorv::NodeGraph& map = rt.scene().splineMap();
    if (top) {
        corner(manager, "TLExit").start();
        corner(manager, "TRExit").start();
        corner(manager, "BLExit").stop();
        corner(manager, "BRExit").stop();
        map.setLockGroup(38, kPedestalClosed);
        map.setLockGroup(10, kPedestalClosed);
        return;
    }
    zorv::Value common = rt.engine().persistence().common();
    // With no saved entry the value is -1, which matches neither test below.
    const int entry = static_cast<int>(common.get(kEnterNodeKey).numberOr(-1));
    // A hero due at an upper corner is moved to the lower one with the same target: 0 (TLExit)
    // becomes 40 (BLExit), 37 (TRExit) becomes 27 (BRExit). Any other entry stays.
    if (entry == 0) common.set(kEnterNodeKey, 40);
    if (entry == 37) common.set(kEnterNodeKey, 27);
    corner(manager, "TLExit").stop();
    corner(manager, "TRExit").stop();
    corner(manager, "BLExit").start();
    corner(manager, "BRExit").start();
    map.setLockGroup(1, kPedestalClosed);
    map.setLockGroup(37, kPedestalClosed);
    map.setLockGroup(10, kPedestalOpen);
    map.setLockGroup(38, kPedestalOpen);
}

zorv::WorldMover& setupWorldMover(Runtime& rt) {
    zorv::Scene& scene = rt.scene();
    auto& mover = scene.getAs<zorv::WorldMover>("worldMover");
    mover.placeAt(scene.position("Horizon"));
    // Both limits are read from the scene; startGoldMasterPuzzle hooks lowerBound to the lower
    // one.
    mover.setConstraints("y", scene.position("MinHorizon").y, scene.position("MaxHorizon").y);
    for (const char* layer : {"SkyGradient", "SkyGradientReflection", "MiracleLakeGlow", "PedestalBottom", "StarField",
                              "WaterBox", "moonGlow"})
        mover.addEntity(layer);
    mover.setRubbleSound("QOV/miracles/IslandRumble", "time", 0.02, 0.025);
    return mover;
}

void registerLakeCrossPedestal(GameRegistry& registry) {
    registry.addScene(kLakeCrossPedestalScene, start);
    registerMusicStarters(registry, kLakeCrossPedestalScene);
    registry.addStarter<void>(kLakeCrossPedestalScene, "startPreGoldMasterPuzzle", startPreGoldMasterPuzzle);
    // Registered with CB because it returns a callback table; the other three return nothing.
    registry.addStarter<CB>(kLakeCrossPedestalScene, "startGoldMasterPuzzle", startGoldMasterPuzzle);
    registry.addStarter<void>(kLakeCrossPedestalScene, "startGourdExodus", startGourdExodus);
    registry.addStarter<void>(kLakeCrossPedestalScene, "startPostGoldMaster", startPostGoldMaster);
}

// Built on the first call and shared by reference afterwards. Upper and lower corners on one side
// have the same target and entry, 14 or 32, so the neighbouring scene needs no knowledge of the
// lake's level.
const ExitTable& lakeCrossPedestalExits() {
    static const ExitTable table = {
        {0, 14, 1, "lakeshorelake", 14, "TLExit"},
        {40, 38, 39, "lakeshorelake", 14, "BLExit"},
        {37, 25, 3, "brisklywalking", 32, "TRExit"},
        {27, 19, 10, "brisklywalking", 32, "BRExit"},
        {8, 6, 7, "islandcave", 0, "island"},
    };
    return table;
}

}  // namespace lyrecast
