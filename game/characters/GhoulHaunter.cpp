/*
 * Brings a ghoul into a room once the hero has lingered there without music, and carries the
 * encounter through to a battle or the hero's death. A delay falls due, the code waits for the
 * hero to stand still under user control, and a cutscene then spawns the ghoul at the entrance
 * node. When the ghoul catches the hero, timers and a sword listener compete: drawing the sword
 * leads to the battle, running out of time kills the hero. The save's common record remembers the
 * haunted room, so that start() can haunt it sooner on a return.
 */
#include "game/characters/GhoulHaunter.h"

#include <algorithm>
#include <utility>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Errors.h"
#include "engine/NodeGraph.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "engine/Value.h"
#include "engine/Walker.h"
#include "game/characters/TravellerGhoul.h"
#include "game/hero/AdventureSword.h"
#include "game/hero/BattleNode.h"
#include "game/hero/InterestLine.h"
#include "game/hero/RezuzeHealth.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/CutsceneCommands.h"
#include "game/runtime/Fades.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/SceneHelpers.h"
#include "game/runtime/Timer.h"

namespace lyrecast {

namespace {

// The record, made when missing; a record of another kind is refused.
zorv::Value record(Runtime& runtime, bool make) {
    // Callers change the returned value and do not store it in common again, so they rely on a
    // table Value sharing its contents with the save. Without make, the result may be nil.
    zorv::Value common = runtime.engine().persistence().common();
    zorv::Value rec = common.get(GhoulHaunterHooks::kRecordKey);
    if (rec.isNil() && make) {
        rec = zorv::Value::table();
        common.set(GhoulHaunterHooks::kRecordKey, rec);
    }
    if (!rec.isNil() && !rec.isTable())
        throw zorv::DataError(std::string("the save's common.") + GhoulHaunterHooks::kRecordKey +
                              " is a " + rec.kindName() + ", not a table");
    const zorv::Value rooms = rec.get(GhoulHaunterHooks::kRoomsKey);
    if (!rooms.isNil() && !rooms.isTable())
        throw zorv::DataError(std::string("the save's common.") + GhoulHaunterHooks::kRecordKey + "." +
                              GhoulHaunterHooks::kRoomsKey + " is a " + rooms.kindName() + ", not a list");
    return rec;
}

}  // namespace

std::shared_ptr<GhoulHaunterHooks> GhoulHaunterHooks::of(Runtime& runtime) {
    return runtime.sceneObject<GhoulHaunterHooks>([&runtime] { return std::make_shared<GhoulHaunterHooks>(runtime); });
}

void GhoulHaunterHooks::clearHauntedRooms() {
    const zorv::Value rec = record(runtime_, true);
    // The list is replaced by an empty table, not removed, and the record is made first if the
    // save has none.
    rec.set(kRoomsKey, zorv::Value::table());
}

void GhoulHaunter_clearHauntedRooms(Runtime& runtime) { GhoulHaunterHooks::of(runtime)->clearHauntedRooms(); }

void GhoulHaunter_resetTimer(Runtime& runtime) { GhoulHaunterHooks::of(runtime)->resetTimer(); }

std::vector<std::string> GhoulHaunter_hauntedRooms(Runtime& runtime) {
    std::vector<std::string> out;
    // Asking for the rooms must not change the save, so no record is made here; a missing one
    // simply gives an empty result.
    const zorv::Value rec = record(runtime, false);
    const zorv::Value rooms = rec.get(GhoulHaunterHooks::kRoomsKey);
    if (rooms.isTable())
        for (const zorv::Value& v : rooms.asTable().list) out.push_back(v.stringOr(v.toString()));
    return out;
}

// ------------------------------------------------------------------ the haunter

namespace {

constexpr const char* kFadeColour = "Black";
const zorv::Vector3 kBoneColourRay(20, 0, 0);

zorv::Value commonBranch(Runtime& rt) { return rt.engine().persistence().common(); }

// The moon counts only in side B scenes: segments 0 and 4 give the short wait, so 4 is short and 3
// is long. Elsewhere the wait is kWaitTime whatever the moon.
double waitTimeFor(Runtime& rt) {
    if (!isSideB(rt.scene().name())) return GhoulHaunter::kWaitTime;
    const int moon = rt.engine().moonSegment();
    return moon == 0 || moon == 4 ? GhoulHaunter::kSideBShortWait : GhoulHaunter::kSideBLongWait;
}

// This overwrites a parameter of the scene's own action, so it has to run before that action is
// played.
void setVector(zorv::CutsceneManager& cutscenes, const std::string& action, const std::string& element,
               const zorv::Vector3& v) {
    zorv::actionElement(cutscenes.action(action), element).params.set("destination", zorv::vectorValue(v));
}

}  // namespace

// Without a ghoul from the caller the haunter makes its own. The comma expression in thread_'s
// initialiser loads the package before the cutscene thread is created. Callbacks are kept as
// members because timers and hooks are later cleared by handing over the same object.
GhoulHaunter::GhoulHaunter(Runtime& runtime, std::shared_ptr<TravellerGhoul> ghoul, TravellerRezuze& hero,
                           TravelCamera* camera, int entranceNode, std::optional<zorv::Vector3> moonPosition)
    : runtime_(runtime),
      hero_(hero),
      camera_(camera),
      ghoul_(ghoul ? std::move(ghoul) : std::make_shared<TravellerGhoul>(runtime, hero, camera, nullptr)),
      entrance_(entranceNode),
      moon_(moonPosition),
      killer_(runtime),
      timer_(runtime, kTimerName),
      thread_((runtime.loadPackage(kPackage),
               runtime.scene().cutscenes().createThread(kThread, camera ? camera->getName() : std::string()))),
      tiltThread_(runtime.scene().cutscenes().createThread(kTiltThread)),
      self_(std::make_shared<GhoulHaunter*>(this)) {
    const zorv::Value rec = record(runtime_, true);
    if (rec.get(GhoulHaunterHooks::kRoomsKey).isNil()) rec.set(GhoulHaunterHooks::kRoomsKey, zorv::Value::table());
    waitTime = waitTimeFor(runtime_);
    // The shared pointer is built on an empty owner, so it refers to the camera without ever
    // deleting it; the camera has to outlive its use by the thread.
    if (camera_) allowCameraControl(runtime_, thread_, std::shared_ptr<CameraControl>(std::shared_ptr<void>(), camera_));
    allowCropBars(runtime_, thread_);

    due_ = lifeline_.bind([this] { fallDue(); });
    // Repeats until no music is playing, then ends its own polling and counts the full waitTime
    // from that moment, whatever the timer showed before.
    poll_ = lifeline_.bind([this] {
        if (runtime_.engine().audio().isMusicPlaying()) return;
        runtime_.timer().clearTimer(poll_);
        timer_.restart();
        armDue(waitTime);
    });
    // wait2Mark_ keeps a second start of interaction from arming the pause again. The unhooking is
    // put off with a zero timeout, so that the hero's callback is not replaced from inside its own
    // call.
    control_ = lifeline_.bind([this] {
        if (!wait2Mark_) {
            wait2Mark_ = true;
            runtime_.timer().setTimeout(wait2_, kControlWait);
        }
        runtime_.timer().setTimeout(unhookControl_, 0);
    });
    // Reached both from the timeout and directly from unlisten(); controlHooked_ makes the later
    // of the two do nothing.
    unhookControl_ = lifeline_.bind([this] {
        if (!controlHooked_) return;
        controlHooked_ = false;
        hero_.onStartedUserInteraction = unhookFunction(hero_.onStartedUserInteraction, control_);
    });
    // Looks at the hero afresh after the pause. Speed is tested before control here, unlike in
    // calm(): a hero moving without user control goes to listenSpeed() here, but to
    // listenControl() there.
    wait2_ = lifeline_.bind([this] {
        wait2Mark_ = false;
        if (hero_.userControl && hero_.currentSpeed == 0)
            timedAppear();
        else if (hero_.currentSpeed != 0)
            listenSpeed();
        else
            listenControl();
    });
    // Standing still starts the stand wait and moving again cancels it, so the hero has to stay at
    // speed 0 for all of kStandWait.
    speed_ = lifeline_.bind<void(double)>([this](double speed) {
        if (speed == 0) {
            wait5Mark_ = true;
            runtime_.timer().setTimeout(wait5_, kStandWait);
        } else if (wait5Mark_) {
            wait5Mark_ = false;
            runtime_.timer().clearTimer(wait5_);
        }
    });
    // The speed hook comes off first, or later stops would start further stand waits. If control
    // was lost meanwhile, the wait begins again from the control side.
    wait5_ = lifeline_.bind([this] {
        wait5Mark_ = false;
        if (speedHooked_) {
            speedHooked_ = false;
            hero_.onSpeed = unhookFunction(hero_.onSpeed, speed_);
        }
        if (hero_.userControl)
            timedAppear();
        else
            listenControl();
    });
    // Sets the reset-music key when the chase begins; startBattle() sets it back to false.
    chase_ = lifeline_.bind([this] {
        zorv::AudioDriver& audio = runtime_.engine().audio();
        commonBranch(runtime_).set(zorv::kResetMusicKey, true);
        audio.stopMusic();
        audio.setMusicVolume(1);
        audio.beginMusicCue(kKnots);
    });
    spawn_ = lifeline_.bind([this] { spawnGhoul(); });
    // The cutscene thread decides when the ghoul comes: spawn_ runs from this point and not from a
    // timer.
    thread_.point(kSpawnPoint) = spawn_;

    caughtBg_ = lifeline_.bind([this] { thread_.setCurrent("GhoulHaunter_BGIn"); });
    caughtBattleIn_ = lifeline_.bind([this] { thread_.addCurrent("GhoulHaunter_battleIn"); });
    caughtLine_ = lifeline_.bind([this] {
        if (hero_.interestLine) hero_.interestLine->target(runtime_.scene().get(kBone), 0.5, zorv::Vector3(-4, 15, -5));
    });
    // Covers a sword that was already out when the hero was caught, since swordDrawn_ hears only
    // what happens after it is hooked. The battle then starts without the kBattleAfterDraw delay.
    drawnCheck_ = lifeline_.bind([this] {
        AdventureSword* s = sword();
        if (!s || !s->advSwordActive()) return;
        runtime_.timer().clearTimer(kill_);
        startBattle();
    });
    kill_ = lifeline_.bind([this] {
        killRezuze();
        if (marker_) marker_->stop(true, false);
        if (hero_.interestLine) hero_.interestLine->cancel();
    });
    battle_ = lifeline_.bind([this] { startBattle(); });
    // Both deadlines are cleared at once, so the kill cannot fall in the delay before battle_.
    // canClose is turned off so that the sword stays drawn until then.
    swordDrawn_ = lifeline_.bind<void(bool)>([this](bool opened) {
        if (!opened) return;
        Timer& t = runtime_.timer();
        t.clearTimer(kill_);
        t.clearTimer(drawnCheck_);
        dropSwordListener();
        if (AdventureSword* s = sword()) s->canClose = false;
        if (camera_) camera_->startCinemaMode(&runtime_.scene().get(kFocus), false, false);
        if (marker_) marker_->stop();
        if (doTiltHint) tiltThread_.setCurrent("GhoulHaunter_unsheatheOut");
        t.setTimeout(battle_, kBattleAfterDraw);
    });
    // Either the killer's fade to the cabin ends the scene, or the same scene is loaded again by
    // name. In the second case the health is set to 0 in the callback given to the fade, not
    // before it.
    leave_ = lifeline_.bind([this] {
        if (!killRezuzeAndReloadScene) {
            killer_.fadeToCabin();
            return;
        }
        TravellerRezuze* hero = &hero_;
        fadeToScene(runtime_, runtime_.scene().name(), kFadeColour, zorv::Fn<void()>([hero] {
                        if (hero->health) hero->health->setHealth(0);
                    }));
    });
    sparksEnd_ = lifeline_.bind([this] {
        if (smashSparks_) smashSparks_->stop();
        if (smashSpikes_) smashSpikes_->stop();
    });
    // The position is read again and only z is put back, so any x or y movement since
    // restoreFromCombat() is kept.
    depthBack_ = lifeline_.bind([this] {
        zorv::Entity& e = hero_.getEntity();
        zorv::Vector3 p = e.getPosition();
        p.z = heroDepth_;
        e.setPosition(p);
    });
    // Works once: opening the sword is ignored, and the first closing fades the music and removes
    // this listener.
    firstSheath_ = lifeline_.bind<void(bool)>([this](bool opened) {
        if (opened) return;
        runtime_.engine().audio().fadeOutMusic();
        if (AdventureSword* s = sword()) unhookFunction(s, &AdventureSword::callback, firstSheath_);
    });

    // The hook is held by the scene's hooks object, which may live on after the haunter. It
    // therefore keeps a weak reference to the self_ cell and does nothing once the cell is gone or
    // holds null.
    std::weak_ptr<GhoulHaunter*> self = self_;
    GhoulHaunterHooks::of(runtime_)->resetHook.replace(zorv::Fn<void()>([self] {
        if (auto h = self.lock(); h && *h) (*h)->resetTimer();
    }));
}

// The self_ cell is emptied first, so that a reset request can no longer reach an object being
// torn down. The timers, hooks and spawn point that follow are removed because their callbacks use
// this object.
GhoulHaunter::~GhoulHaunter() {
    *self_ = nullptr;
    stop();
    unlisten();
    dropSwordListener();
    Timer& t = runtime_.timer();
    for (const auto* f : {&poll_, &caughtBg_, &caughtBattleIn_, &caughtLine_, &drawnCheck_, &kill_, &battle_, &leave_,
                          &sparksEnd_, &depthBack_})
        t.clearTimer(*f);
    thread_.point(kSpawnPoint).clear();
    if (chaseHooked_) ghoul_->onChase = unhookFunction(ghoul_->onChase, chase_);
}

AdventureSword* GhoulHaunter::sword() const { return dynamic_cast<AdventureSword*>(hero_.advSword); }

// A return from battle is handled first, and clearRecordedScene() has to come before the
// isHauntedRoom() test. With only this room recorded, the list becomes empty and the normal wait
// applies instead of the short kHauntedDelay. When shouldHaunt is off, the ghoul's kill handler
// and the timer are still set, but no apparition is armed.
void GhoulHaunter::start() {
    if (const auto node = killer_.getRezuzeAdventureNode(); node && shouldRestoreFromCombat) {
        restoreFromCombat(*node);
        killer_.reset();
        clearRecordedScene();
    }
    ghoul_->onKill = lifeline_.bind([this] { onCaught(); });
    timer_.start();
    if (!shouldHaunt) return;
    if (isHauntedRoom()) {
        runtime_.scene().get(kOverlay).setBaseAlpha(kHauntedTint);
        armDue(kHauntedDelay);
    } else if (!runtime_.engine().audio().isMusicPlaying()) {
        // Time already on the timer is taken off the wait: with a wait of 60 and 45 elapsed, 15
        // remain. With 70 elapsed the difference is -10, and max makes it 0.
        armDue(std::max(0.0, waitTime - timer_.getElapsed()));
    } else {
        runtime_.timer().setTimer(poll_, kMusicPoll);
    }
}

void GhoulHaunter::stop() {
    runtime_.timer().clearTimer(due_);
    cancelWaits();
}

// Returns to the music poll instead of arming due_ directly, so the new wait begins only when the
// poll finds silence. The haunted tint and the hooks on the hero are undone as well.
void GhoulHaunter::resetTimer() {
    timer_.restart();
    runtime_.timer().clearTimer(due_);
    runtime_.timer().setTimer(poll_, kMusicPoll);
    cancelWaits();
    runtime_.scene().get(kOverlay).setBaseAlpha(0);
    unlisten();
}

// The marks have to fall together with their timers. If wait2Mark_ stayed true, control_ would
// take the pause as already running and never arm it again.
void GhoulHaunter::cancelWaits() {
    wait2Mark_ = false;
    wait5Mark_ = false;
    runtime_.timer().clearTimer(wait2_);
    runtime_.timer().clearTimer(wait5_);
}

bool GhoulHaunter::apparitionDue() const { return runtime_.timer().hasTimer(due_); }

bool GhoulHaunter::waiting() const { return runtime_.timer().hasTimer(wait2_) || runtime_.timer().hasTimer(wait5_); }

void GhoulHaunter::armDue(double delay) { runtime_.timer().setTimeout(due_, delay); }

// The wait is over, but the ghoul appears only if calm() finds the hero standing under user
// control; otherwise a listener takes over.
void GhoulHaunter::fallDue() {
    timer_.stop();
    calm();
}

void GhoulHaunter::calm() {
    if (hero_.userControl && hero_.currentSpeed == 0)
        timedAppear();
    else if (!hero_.userControl)
        listenControl();
    else
        listenSpeed();
}

// One flag stands for one hook, so hooking twice would leave a hook that unhookControl_ does not
// remove. listenSpeed() keeps the same rule with speedHooked_.
void GhoulHaunter::listenControl() {
    if (controlHooked_) return;
    controlHooked_ = true;
    hero_.onStartedUserInteraction = hookFunction(hero_.onStartedUserInteraction, control_);
}

void GhoulHaunter::listenSpeed() {
    if (speedHooked_) return;
    speedHooked_ = true;
    hero_.onSpeed = hookFunction(hero_.onSpeed, speed_);
}

// Unhooks at once instead of waiting for the zero timeout, then clears that timeout in case
// control_ had already asked for it.
void GhoulHaunter::unlisten() {
    unhookControl_();
    runtime_.timer().clearTimer(unhookControl_);
    if (speedHooked_) {
        speedHooked_ = false;
        hero_.onSpeed = unhookFunction(hero_.onSpeed, speed_);
    }
}

void GhoulHaunter::timedAppear() {
    // shouldHaunt is read again here because it may have been turned off since the wait was armed.
    if (shouldHaunt) appear(true);
}

void GhoulHaunter::appear(bool haunt) {
    zorv::AudioDriver& audio = runtime_.engine().audio();
    if (audio.isMusicPlaying()) return;
    audio.fadeOutMusic();
    // User control is taken away for the whole sequence and comes back only when the second
    // cutscene action, the one following GhoulHaunter_appear, has ended.
    hero_.stopUserInteraction();
    zorv::Scene& scene = runtime_.scene();
    zorv::CutsceneManager& cutscenes = scene.cutscenes();
    // The camera targets lie above the entrance node: for a node at (100, 20, 0) the first is
    // (100, 30, 0) and the look-up is (100, 70, 0).
    const zorv::Vector3 p = scene.splineMap().getPosition(entrance_);
    setVector(cutscenes, "GhoulHaunt_moveToGhoul", "move", p + zorv::Vector3(0, 10, 0));
    setVector(cutscenes, "GhoulHaunter_lookUpGhoul", "move", p + zorv::Vector3(0, 50, 0));
    const std::string cameraName = camera_ ? camera_->getName() : std::string();
    cutscenes.action("GhoulHaunter_zoomOutCamera").subject = cameraName;
    cutscenes.action("GhoulHaunter_zoomInCamera").subject = cameraName;
    zorv::CutsceneThread* thread = &thread_;
    TravellerRezuze* hero = &hero_;
    const std::optional<zorv::Vector3> moon = moon_;
    thread_.setCurrent("GhoulHaunter_appear");
    thread_.onDead = zorv::Fn<void()>([thread, hero, moon, &cutscenes] {
        if (moon) setVector(cutscenes, "GhoulHaunt_moveToMoon", "move", *moon);
        thread->setCurrent(moon ? "GhoulHaunt_moveToMoon" : "GhoulHaunter_postMoveToMoon");
        thread->onDead = zorv::Fn<void()>([thread, hero] {
            thread->onDead.clear();
            hero->startUserInteraction();
        });
    });
    zorv::Value rec = record(runtime_, true);
    // The list is replaced, not extended, so after an appearance it holds this room alone, or
    // nothing when haunt is false.
    zorv::Value rooms = zorv::Value::table();
    if (haunt) rooms.asTable().push(scene.name());
    rec.set(GhoulHaunterHooks::kRoomsKey, rooms);
    safeCall(onAppear);
}

// The ghoul is put back and started on each spawn, but chase_ is hooked only the first time, or
// one chase would start the music cue more than once.
void GhoulHaunter::spawnGhoul() {
    TravellerGhoul_resetPosition(runtime_);
    ghoul_->start();
    ghoul_->setStateWithName("MistAppearState", {zorv::Value(entrance_)});
    if (!chaseHooked_) {
        chaseHooked_ = true;
        ghoul_->onChase = hookFunction(ghoul_->onChase, chase_);
    }
}

bool GhoulHaunter::isHauntedRoom() const {
    const auto rooms = GhoulHaunter_hauntedRooms(runtime_);
    return std::find(rooms.begin(), rooms.end(), runtime_.scene().name()) != rooms.end();
}

void GhoulHaunter::clearRecordedScene() {
    zorv::Value rec = record(runtime_, true);
    zorv::Value rooms = zorv::Value::table();
    // Other rooms keep their order, and every entry with this scene's name is dropped, duplicates
    // included.
    for (const std::string& r : GhoulHaunter_hauntedRooms(runtime_))
        if (r != runtime_.scene().name()) rooms.asTable().push(r);
    rec.set(GhoulHaunterHooks::kRoomsKey, rooms);
}

// Both callers move the hero to depth -45 before this, so the props are set around the battle
// position. For a hero at world position (100, 10, -45), the bone goes to (108, 13, -45) and the
// focus to (115, 30, -45).
void GhoulHaunter::setBattleElementPositions() {
    zorv::Scene& scene = runtime_.scene();
    const zorv::Vector3 at = hero_.getEntity().worldPosition();
    const std::pair<const char*, zorv::Vector3> placed[] = {{kBone, {8, 3, 0}},
                                                            {kMoon, {30, 60, 0}},
                                                            {kEvilGlow, {0, 100, 5}},
                                                            {kFocus, {15, 20, 0}},
                                                            {kEvilGround, {5, 0, 2}}};
    for (const auto& [name, offset] : placed) scene.get(name).setPosition(at + offset);
}

// Freezes the hero, dresses the scene for battle and starts a race. The timeouts all count from
// the catch: background at 0.5, battle entry at 2, interest line at 2.5, then the check for a
// drawn sword and the kill. Drawing the sword in time cancels the last two through swordDrawn_.
void GhoulHaunter::onCaught() {
    zorv::Scene& scene = runtime_.scene();
    Timer& t = runtime_.timer();
    zorv::Walker& heroWalker = hero_.getEntity();
    if (camera_) {
        camera_->setZoom(2);
        camera_->startCinemaMode(&heroWalker, false, true, false);
    }
    marker_ = setupBattleNode(runtime_, hero_, -1, camera_, nullptr);
    marker_->slideInFight();
    ghoul_->getEntity().forceStop();
    ghoul_->setStateWithName("EncompassState");
    hero_.stop();
    hero_.currentSpeed = 0;
    heroWalker.forceStop();
    heroWalker.setAnimation("travelStandingNE");
    zorv::Vector3 p = heroWalker.getPosition();
    p.z = -45;
    heroWalker.setPosition(p);
    t.setTimeout(caughtBg_, 0.5);
    t.setTimeout(caughtBattleIn_, 2);
    scene.get(kOverlay).setBaseAlpha(0);
    if (AdventureSword* s = sword()) s->setRequiresUserControl(false);
    setBattleElementPositions();
    if (doTiltHint) tiltThread_.setCurrent("GhoulHaunter_unsheatheIn");
    const zorv::Vector3 at = heroWalker.worldPosition();
    ParticleEmitters& fx = sceneEmitters(runtime_);
    fx.setup("BoneUpward", {at + zorv::Vector3(0, 0, 2), kBoneColourRay, zorv::Colour(255, 175, 165, 155), 0.4});
    fx.setup("EvilBits", {at + zorv::Vector3(-8, 0, 2), zorv::Vector3(40, 0, 0), 0.25});
    t.setTimeout(caughtLine_, 2.5);
    t.setTimeout(drawnCheck_, kDrawnCheck);
    t.setTimeout(kill_, kKillAt);
    if (AdventureSword* s = sword(); s && !swordHooked_) {
        swordHooked_ = true;
        hookFunction(s, &AdventureSword::callback, swordDrawn_);
    }
}

// Several endings call this, so it does nothing when no listener is hooked. The flag is cleared
// even if the hero's sword is no longer an AdventureSword.
void GhoulHaunter::dropSwordListener() {
    if (!swordHooked_) return;
    swordHooked_ = false;
    if (AdventureSword* s = sword()) unhookFunction(s, &AdventureSword::callback, swordDrawn_);
}

// Reached from battle_ and from drawnCheck_, so it clears the listener and both deadlines itself,
// whichever way it came. The hero's current node goes to the killer; start() asks the killer for a
// node to restore.
void GhoulHaunter::startBattle() {
    dropSwordListener();
    runtime_.timer().clearTimer(kill_);
    runtime_.timer().clearTimer(drawnCheck_);
    commonBranch(runtime_).set(zorv::kResetMusicKey, false);
    killer_.fadeToSkeleton(hero_.currentNode);
}

// The sword listener goes before the sword is stopped, so that the stopping cannot be heard as a
// draw. The two emitters are kept for sparksEnd_ to stop after 0.5, and leave_ counts from here,
// not from the end of the cutscene.
void GhoulHaunter::killRezuze() {
    dropSwordListener();
    if (AdventureSword* s = sword()) s->stop();
    const zorv::Vector3 at = hero_.getEntity().worldPosition() + zorv::Vector3(0, 15, 0);
    ParticleEmitters& fx = sceneEmitters(runtime_);
    smashSparks_ = fx.setup("SmashSparks", {at});
    smashSpikes_ = fx.setup("SmashSpikes", {at});
    runtime_.timer().setTimeout(sparksEnd_, 0.5);
    hero_.getEntity().setAnimation("travelStandingNEattacked");
    zorv::CutsceneThread* thread = &thread_;
    thread_.setCurrent("GhoulHaunter_killRezuze");
    thread_.onDead = zorv::Fn<void()>([thread] {
        thread->onDead.clear();
        thread->setCurrent("GhoulHaunter_Attack");
    });
    runtime_.timer().setTimeout(leave_, kLeaveAfterKill);
}

// Rebuilds the battle picture at the node where the fight began, then plays the way out of it. The
// sword is brought out with quickStart() and may not be closed until GhoulHaunter_battleOut has
// ended; after that firstSheath_ waits for it to be put away.
void GhoulHaunter::restoreFromCombat(int node) {
    hero_.snapToNode(node);
    AdventureSword* s = sword();
    if (s) {
        s->quickStart();
        s->canClose = false;
    }
    zorv::Scene& scene = runtime_.scene();
    if (camera_) camera_->startCinemaMode(&scene.get(kFocus), false, false);
    zorv::Entity& e = hero_.getEntity();
    zorv::Vector3 p = e.getPosition();
    // The depth has to be saved before it is overwritten: a hero at -20 is held at -45 and returns
    // to -20 when depthBack_ runs after 3.
    heroDepth_ = p.z;
    p.z = -45;
    e.setPosition(p);
    runtime_.timer().setTimeout(depthBack_, 3);
    TransitionNode_DisableAutoEntrance(runtime_);
    setBattleElementPositions();
    // These elements are shown at full strength at once, because the battle entry that onCaught()
    // times is not played on this path.
    scene.get(kMoon).setAlpha(1);
    scene.get(kBG).setAlpha(1);
    scene.get(kEvilGlow).setBaseAlpha(1);
    scene.get(kEvilGround).setBaseAlpha(1);
    zorv::CutsceneThread* thread = &thread_;
    thread_.setCurrent("GhoulHaunter_battleOut");
    thread_.onDead = lifeline_.bind([this, thread] {
        thread->onDead.clear();
        AdventureSword* sw = sword();
        if (!sw) return;
        sw->canClose = true;
        hookFunction(sw, &AdventureSword::callback, firstSheath_);
    });
}

void registerGhoulHaunter(GameRegistry& registry) {
    registry.addConstructor<GourdHaunting>(GhoulHaunterHooks::kPackage, GhoulHaunterHooks::kHooksConstructor,
                                           [](Runtime& rt) -> std::shared_ptr<GourdHaunting> {
                                               return GhoulHaunterHooks::of(rt);
                                           });
    registry.addPackage<GhoulHaunter, TravellerGhoul*, TravellerRezuze*, TravelCamera*, int, std::optional<zorv::Vector3>>(
        GhoulHaunter::kPackage, [](Runtime& rt, TravellerGhoul* ghoul, TravellerRezuze* hero, TravelCamera* camera,
                                   int entrance, std::optional<zorv::Vector3> moon) {
            // This has to stand before the constructor call, which dereferences hero. The camera
            // and the moon position may be absent, and a null ghoul makes the haunter create its
            // own.
            zorv::check(hero != nullptr, "GhoulHaunter needs the hero");
            // A ghoul given is the caller's: held without being owned.
            std::shared_ptr<TravellerGhoul> held(std::shared_ptr<void>(), ghoul);
            return std::make_shared<GhoulHaunter>(rt, ghoul ? held : nullptr, *hero, camera, entrance, moon);
        });
}

}  // namespace lyrecast
