/*
 * Plays temporary effects on the hero: health-dependent looks, floating and landing, sick fits,
 * eaten flowers and mushrooms, a sword glow and petting a dog. A public call or a hook on her
 * health, speed or animation thread sets up the visible state, starts an action or a timer, and
 * records what must be undone. A later callback, such as a timer running out, a thread's onDead or
 * onActionEnd, then undoes it. The callbacks are bound once through the lifeline and kept as
 * members, because the same objects are needed again to clear a timer or take off a hook.
 */
#include "game/hero/TravellerRezuze_Effects.h"

#include <utility>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Errors.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Value.h"
#include "engine/Walker.h"
#include "game/hero/MushroomController.h"
#include "game/hero/RezuzeHealth.h"
#include "game/hero/TravellerRezuze.h"
#include "game/hero/TravellerRezuze_IdleController.h"
#include "game/runtime/Callbacks.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Statistics.h"

namespace lyrecast {

std::shared_ptr<TravellerRezuze_Effects> TravellerRezuze_Effects::of(Runtime& runtime, TravellerRezuze& hero) {
    return runtime.sceneObject<TravellerRezuze_Effects>(
        [&] { return std::make_shared<TravellerRezuze_Effects>(runtime, hero); });
}

namespace {

const char* const kHeightElement = "height";
const char* const kGhostElement = "ghost";
const char* const kHeightCommand = "TU_height";
const char* const kLandEnd = "TU_landDeadHack";
// The two greys differ only in alpha: the trail is about half transparent (128 of 255), while the
// tint on her body is opaque.
const zorv::Colour kGrey(128, 128, 128, 128);
const zorv::Colour kGreyTint(128, 128, 128, 255);

// Steps count from 1, so the loop index 0 in stopFloat belongs to "TU_landGhost1".
std::string landStep(int i) { return "TU_landGhost" + std::to_string(i); }

}  // namespace

// The order matters: the package is loaded first, then the emitters and routines are made, and
// only then is anything hooked to the hero, so a hook that fires finds its routine in place. The
// destructor takes the hooks off again.
TravellerRezuze_Effects::TravellerRezuze_Effects(Runtime& runtime, TravellerRezuze& hero)
    : runtime_(runtime), hero_(hero), health_(hero.health), animThread_(&hero.getThread()),
      animThreadName_(hero.getThread().name()) {
    runtime_.loadPackage(kPackage);
    ParticleEmitters& emitters = sceneEmitters(runtime_);
    zorv::Entity* body = &hero_.getEntity();
    flowerTrail_ = emitters.make("SpriteTrail", {body, 0.3});
    mushroomDots_ = emitters.make("MushroomDots");
    flowerTimer_ = lifeline_.bind<void()>([this] { stopFlower(); });
    mushroomTimer_ = lifeline_.bind<void()>([this] { stopMushroom(); });
    loopTimer_ = lifeline_.bind<void()>([this] { startLoop(); });
    // The timer goes through the replaceable dripBlood rather than calling drip directly, so a
    // replacement routine takes effect for a timer that is already running. healthListener_ does
    // the same for onHealthChanged.
    dripTimer_ = lifeline_.bind<void()>([this] { dripBlood(); });
    stopDrip_ = lifeline_.bind<void()>([this] { runtime_.timer().clearTimer(dripTimer_); });
    fitSpeed_ = lifeline_.bind<void(double)>([this](double speed) { fitSpeed(speed); });
    unhookFitSpeed_ = lifeline_.bind<void()>([this] { unhookFunction(&hero_, &TravellerRezuze::onSpeed, fitSpeed_); });
    actionEnd_ = lifeline_.bind<void(const std::string&)>([this](const std::string& a) { actionEnded(a); });
    healthListener_ = lifeline_.bind<void(int)>([this](int h) { onHealthChanged(h); });

    onHealthChanged = lifeline_.bind<void(int)>([this](int h) { applyHealthLook(h); });
    dripBlood = lifeline_.bind<void()>([this] { drip(); });
    fitRoutine_ = lifeline_.bind<void(std::optional<std::string>)>([this](std::optional<std::string> kind) { sickFit(kind); });
    hero_.onWoozyOrVomit = fitRoutine_;
    hero_.stopBloodDrip = stopDrip_;

    animThread_->onActionEnd = hookFunction(animThread_->onActionEnd, actionEnd_);
    // The health object may be null. Then no look is applied here and there is nothing to unhook
    // at the end; the other effects are still set up.
    if (health_) {
        health_->onHealthChanged = hookFunction(health_->onHealthChanged, healthListener_);
        onHealthChanged(health_->health);
    }
}

TravellerRezuze_Effects::~TravellerRezuze_Effects() {
    Timer& t = runtime_.timer();
    // During a timer pass the timers are left registered. Their routines were bound through the
    // lifeline, so one that still comes due after this object is gone does nothing.
    if (!t.inPass())
        for (const auto* f : {&flowerTimer_, &mushroomTimer_, &loopTimer_, &dripTimer_, &unhookFitSpeed_})
            t.clearTimer(*f);
    if (health_) health_->onHealthChanged = unhookFunction(health_->onHealthChanged, healthListener_);
    // The scene outlives the game objects; take the routine off her thread
    // while it is still the scene's.
    zorv::CutsceneManager& cutscenes = runtime_.scene().cutscenes();
    // The pointer kept since construction is used only if the scene still has that very thread
    // under the saved name. Comparing the pointers first avoids touching a thread that has been
    // replaced or removed.
    if (cutscenes.thread(animThreadName_) == animThread_)
        animThread_->onActionEnd = unhookFunction(animThread_->onActionEnd, actionEnd_);
    // The leap thread is shared, so only what this object put on it is taken off: the end handler
    // and the height command. It is looked up by name, and a missing one is skipped.
    if (zorv::CutsceneThread* leap = cutscenes.thread(kLeapThread)) {
        leap->onDead = {};
        leap->removeCommand(kHeightCommand);
    }
    // The hero is made before this object and so outlives it.
    unhookFunction(&hero_, &TravellerRezuze::onSpeed, fitSpeed_);
    // The hero's two slots are emptied only while they still hold this object's routines; a
    // routine that someone else installed later stays.
    if (hero_.onWoozyOrVomit.get() == fitRoutine_) hero_.onWoozyOrVomit = {};
    if (hero_.stopBloodDrip == stopDrip_) hero_.stopBloodDrip = {};
}

// ---------------------------------------------------------------- health look

void TravellerRezuze_Effects::applyHealthLook(int h) {
    // Any count above 3 gives the healthy look, so 5 sends oxygen mode into the first branch
    // whatever her real count is.
    if (health_ && health_->oxygen) h = 5;
    if (hero_.damageTrail) {
        hero_.damageTrail->stop();
        hero_.damageTrail.reset();
    }
    // Cleared on each change, before the branches. Going from 1 heart to 2 therefore ends the
    // drips, and going from 1 to 0 starts them again with a newly drawn interval.
    runtime_.timer().clearTimer(dripTimer_);

    zorv::Walker& body = hero_.getEntity();
    const zorv::Colour own = hero_.healthyColour();
    ParticleEmitters& emitters = sceneEmitters(runtime_);
    zorv::Entity* sprite = &body;
    // This branch must return early: it leaves damageTrail empty, and the start at the end of the
    // method uses it without a null test. The three branches below each make a new trail.
    if (h > 3) {
        body.setColour(own);
        body.setFilter("POINT");
        body.stopFlicker();
        return;
    }
    if (h == 3) {
        hero_.damageTrail = emitters.make("SpriteTrail", {sprite, 1.0, 1.0, zorv::Colour(own.r, own.g, own.b, 128), 1.0});
        body.setColour(own);
        body.setFilter("POINT");
        body.stopFlicker();
    } else if (h == 2) {
        hero_.damageTrail = emitters.make("SpriteTrail", {sprite, 0.4, 1.0, kGrey, 1.0});
        body.setColour(kGreyTint);
        body.setFilter("POINT");
        body.stopFlicker();
    } else {
        hero_.damageTrail = emitters.make("SpriteTrail", {sprite, 0.4, 1.0, kGrey, 1.0, false, true});
        body.setColour(kGreyTint);
        body.setFilter("LINEAR");
        body.doFlicker(0.4, 1, 15);
        runtime_.timer().setTimer(dripTimer_, runtime_.random().randFloat(kDripMin, kDripMax));
    }
    // The trail runs while she walks: a change met mid-walk shows it at once.
    if (hero_.currentSpeed > 0) hero_.damageTrail->start();
}

// The registered timer is itself the record of bleeding, so there is no separate flag to keep in
// step when the drips are stopped.
bool TravellerRezuze_Effects::bloodDripping() const { return runtime_.timer().hasTimer(dripTimer_); }

void TravellerRezuze_Effects::drip() {
    sceneEmitters(runtime_).setup("Sprite", {hero_.getPosition(), std::string(kSheet), std::string("bloodDrip"), 1.0, 10.0});
}

// ----------------------------------------------------------- float and landing

zorv::Entity& TravellerRezuze_Effects::ghost() const { return runtime_.scene().get(kGhost); }

// A W anywhere in the direction counts: "W", "NW" and "SW" give "W". All other directions, plain
// "N" and "S" included, give "E", so there is always a side to add to an animation name.
std::string TravellerRezuze_Effects::sideOfHer() const {
    return hero_.currentDirection.find('W') != std::string::npos ? "W" : "E";
}

zorv::CutsceneThread& TravellerRezuze_Effects::leapThread() {
    zorv::CutsceneThread& thread = hero_.leapThread();
    // The ghost rises and sinks by following her at the height element's
    // offset; the command is this object's own on the shared thread.
    if (!thread.hasCommand(kHeightCommand)) {
        const std::string heroName = hero_.getName();
        thread.registerCommand(kHeightCommand, lifeline_.bind<void(const zorv::Value&)>([this, heroName](const zorv::Value& args) {
                                   ghost().setFollow(heroName, zorv::vectorFromValue(args.get("offset"), "offset"));
                               }));
    }
    return thread;
}

// Writes the offset into the scene's action data, making the args table if the element has none.
// That data is also where the leap height is remembered: stopFloat reads it back from
// "TU_leapGhost" to choose the landing.
void TravellerRezuze_Effects::setHeight(const std::string& action, const zorv::Vector3& offset) {
    zorv::ActionElementData& e = zorv::actionElement(runtime_.scene().cutscenes().action(action), kHeightElement);
    zorv::Value args = e.params.get("args");
    if (!args.isTable()) {
        args = zorv::Value::table();
        e.params.set("args", args);
    }
    args.set("offset", zorv::vectorValue(offset));
}

// The heights must be written before "TU_leap" starts, because the height command reads its offset
// from the action's arguments. With the default of 500 the ghost's offsets are 500, 503 and 500.
void TravellerRezuze_Effects::doFloat(double height) {
    if (hero_.isFloating) return;
    setHeight("TU_leapGhost", {0, height, -5});
    setHeight("TU_floatGhost", {0, height + 3, -5});
    setHeight("TU_floatGhost2", {0, height, -5});
    hero_.stop();
    zorv::Entity& g = ghost();
    g.setAnimation(kSheet, "mf_state_twinkletoes" + sideOfHer());
    g.setAnimationLoop(true);
    // The ghost carries her look while she is in the air.
    hero_.getEntity().setAlpha(0);
    zorv::CutsceneThread& thread = leapThread();
    // Takes itself off before it starts the float, so it runs once per leap. If stopFloat comes
    // while the leap still plays, it puts its own handler here and the float is not started.
    thread.onDead = lifeline_.bind<void()>([this] {
        zorv::CutsceneThread& t = leapThread();
        t.onDead = {};
        t.setCurrent("TU_floatGhost");
    });
    thread.setCurrent("TU_leap");
    hero_.isFloating = true;
}

void TravellerRezuze_Effects::stopFloat() {
    if (!hero_.isFloating) return;
    zorv::CutsceneManager& cutscenes = runtime_.scene().cutscenes();
    const std::string d = sideOfHer();
    const double height = zorv::vectorFromValue(
        zorv::actionElement(cutscenes.action("TU_leapGhost"), kHeightElement).params.get("args").get("offset"),
        "offset").y;

    zorv::Random& random = runtime_.random();
    std::vector<std::string> steps;
    // Both limits are exclusive: a height of exactly 80 gets the middle landing and exactly 40 the
    // short one. The default leap of 500 gives four steps, or five when the extra one is drawn.
    if (height > kMediumAbove) {
        steps = {"mf_fallingtoonground" + d, "mf_ongroundtositonground" + d, "KN" + d + "kneeltostand"};
        if (height > kHardAbove) {
            steps.push_back("mf_standingWoozy" + d);
            if (random.randFloat(1, 10) <= 2) steps.push_back("mf_standingVomitBlood" + d);
        } else if (random.randFloat(1, 10) <= 2) {
            steps.push_back("mf_standingDustOff" + d);
        }
    } else {
        steps = {"mf_fallingtokneeling" + d, "KN" + d + "kneeltostand"};
    }
    // Every link of this landing is written now, so no landing depends on
    // the links an earlier one left.
    cutscenes.action("TU_fall").after = landStep(1);
    // Puts the chosen animations into the numbered actions and chains them. With three steps,
    // "TU_landGhost1" leads to 2, 2 to 3, and 3 to the closing action. A longer chain from an
    // earlier landing is cut off because the last step's link is rewritten too.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        zorv::ActionData& step = cutscenes.action(landStep(static_cast<int>(i) + 1));
        zorv::actionElement(step, kGhostElement).params.set("state", steps[i]);
        step.after = i + 1 < steps.size() ? landStep(static_cast<int>(i) + 2) : std::string(kLandEnd);
    }
    landing_ = steps;

    zorv::Entity& g = ghost();
    g.setAnimation(kSheet, "mf_state_falling" + d);
    g.setAnimationLoop(false);
    zorv::CutsceneThread& thread = leapThread();
    // Replaces whatever handler the leap left and runs when the whole landing has played. The
    // ghost is hidden and her own body shown before she is started again, so she does not walk
    // while invisible.
    thread.onDead = lifeline_.bind<void()>([this] {
        leapThread().onDead = {};
        ghost().setAlpha(0);
        hero_.getEntity().setAlpha(1);
        hero_.isFloating = false;
        stopFlower();
        hero_.start();
    });
    thread.setCurrent("TU_fall");
    hero_.isFloating = false;
}

// ------------------------------------------------------------------ sick fits

void TravellerRezuze_Effects::sickFit(const std::optional<std::string>& kind) {
    // The kind is checked before anything else, so an unknown one throws even when she has no
    // control, and leaves her state as it was.
    if (kind && *kind != "woozy" && *kind != "vomit")
        throw zorv::GameError("onWoozyOrVomit: unknown kind '" + *kind + "' (known: woozy, vomit, or none)");
    // Without control the request is dropped, not kept for later.
    if (!hero_.userControl) return;
    hero_.stopUserInteraction();
    hero_.stopIdle();
    // Kept in a member because the fit may start only after this call has returned, from fitSpeed.
    // The side she faces is read at that later moment, in playFit.
    fitKind_ = kind;
    if (hero_.currentSpeed == 0) {
        playFit();
        return;
    }
    fitWaiting_ = true;
    hookFunction(&hero_, &TravellerRezuze::onSpeed, fitSpeed_);
}

void TravellerRezuze_Effects::fitSpeed(double speed) {
    // Speeds other than 0 are passed over while she slows down. The flag also stops a second
    // report of 0, arriving before the hook is off, from playing the fit twice.
    if (speed != 0 || !fitWaiting_) return;
    fitWaiting_ = false;
    // This method runs from inside the onSpeed hook, so the unhooking is put off to a timer of 0 s
    // instead of changing the hook while it is being called.
    runtime_.timer().setTimeout(unhookFitSpeed_, 0);
    playFit();
}

void TravellerRezuze_Effects::playFit() {
    const std::string d = sideOfHer();
    const bool woozy = fitKind_ ? *fitKind_ == "woozy" : runtime_.random().unit() > 0.5;
    // The name is remembered as well as played: actionEnded compares it with the action that ended
    // to know when to give control back.
    fitAction_ = (woozy ? "TU_woozy" : "TU_vomit") + d;
    animThread_->setCurrent(fitAction_);
}

// Hears of actions ending on her animation thread whoever started them, so it reacts only to the
// names stored by playFit and petDog. Each name is cleared on its match, before control returns,
// so one fit or petting is finished once.
void TravellerRezuze_Effects::actionEnded(const std::string& action) {
    if (!fitAction_.empty() && action == fitAction_) {
        fitAction_.clear();
        hero_.startUserInteraction();
        hero_.startIdle();
    }
    if (!petAction_.empty() && action == petAction_) {
        petAction_.clear();
        // A petting without a thought took no control, so there is none to give back.
        if (!petTakesControl_) return;
        petTakesControl_ = false;
        hero_.startUserInteraction();
        // The service is tested again because it can be set to null while the pet plays; control
        // has then returned already and no story starts. The thought is copied out and cleared
        // before the start, so it is used once.
        if (thought_ && stories_) {
            const std::string dialog = *thought_;
            thought_.reset();
            stories_->startThought(dialog, lifeline_.bind<void()>([this] { safeCall(hero_.onDogThoughtsStoryDone); }));
            safeCall(hero_.onDogThoughtsStoryStart);
        }
    }
}

// ------------------------------------------------------------ sword and dog

void TravellerRezuze_Effects::chargedSwordGlow(bool left) {
    zorv::Entity& g = ghost();
    g.setAlpha(1);
    g.setAnimation("chargingTglow");
    // A scale of -1 on x mirrors the picture, so one animation serves both sides. The follow
    // offset and the explosion's position have their own values for each side.
    g.setScale(left ? zorv::Vector3(-1, 1, 1) : zorv::Vector3(1, 1, 1));
    g.setFollowOffset(left ? zorv::Vector3(3, 5, 1) : zorv::Vector3(0, 0, 1));
    const zorv::Vector3 at = g.worldPosition() + (left ? zorv::Vector3(-5, 50, 0) : zorv::Vector3(7, 45, 0));
    glow_ = sceneEmitters(runtime_).setup("Explosion", {at, 0.4, false});
}

void TravellerRezuze_Effects::petDog(const std::optional<std::string>& thought) {
    // Checked before anything changes, so a refused call leaves her direction, action and control
    // untouched.
    if (thought && !stories_)
        throw zorv::GameError("petDog: a thought ('" + *thought + "') needs the story service, and none is set");
    if (auto* idle = dynamic_cast<TravellerRezuze_IdleController*>(&hero_.defaultIdle())) idle->cancelRotation();
    // Reduces her direction to the two that are used for petting, before the action name is built
    // from it: "NW" becomes "SW" and plays "TU_petSW", while "N" becomes "SE".
    hero_.currentDirection = hero_.currentDirection.find('W') != std::string::npos ? "SW" : "SE";
    petAction_ = "TU_pet" + hero_.currentDirection;
    animThread_->setCurrent(petAction_);
    thought_ = thought;
    petTakesControl_ = thought.has_value();
    if (petTakesControl_) hero_.stopUserInteraction();
    hero_.cancelMove();
    safeCall(hero_.onPetDog);
}

void TravellerRezuze_Effects::eatFlower() {
    hero_.beingAffectedByFlower = true;
    runtime_.timer().setTimeout(flowerTimer_, kFlowerTime);
    flowerTrail_->start();
}

// Reached from the timer and also from the end of a landing. The timer is cleared for that second
// case, where some of the 25 s may be left.
void TravellerRezuze_Effects::stopFlower() {
    hero_.beingAffectedByFlower = false;
    runtime_.timer().clearTimer(flowerTimer_);
    flowerTrail_->stop();
}

void TravellerRezuze_Effects::eatMushroom() {
    getStats(runtime_)->addMushroomEaten();
    hero_.beingAffectedByMushroom = true;
    // The end is counted from the latest mushroom: one eaten at 0 s and another at 10 s move the
    // end from 68 s to 78 s, while a loop already playing goes on.
    runtime_.timer().setTimeout(mushroomTimer_, kMushroomTime);
    mushroomDots_->start();
    flowerTrail_->start();
    if (MushroomController* vision = MushroomController::find(runtime_)) vision->activate();
    hero_.health->restoreFullHealth();
    runtime_.engine().audio().playEvent(kMushroomStart);
    // One loop for the whole effect: a second mushroom leaves a playing loop
    // alone, and a loop still waiting keeps its one timer.
    zorv::AudioDriver& audio = runtime_.engine().audio();
    if (!(loop_ && audio.isValidEvent(*loop_))) runtime_.timer().setTimeout(loopTimer_, kLoopDelay);
}

void TravellerRezuze_Effects::startLoop() {
    zorv::AudioDriver& audio = runtime_.engine().audio();
    // Starting another loop here would overwrite the id in loop_, and stopMushroom could then no
    // longer stop the first one.
    if (loop_ && audio.isValidEvent(*loop_)) return;
    loop_ = audio.playEvent(kMushroomLoop);
}

void TravellerRezuze_Effects::stopMushroom() {
    hero_.beingAffectedByMushroom = false;
    Timer& t = runtime_.timer();
    t.clearTimer(mushroomTimer_);
    // If the effect is stopped within the first 2 s the loop is still waiting; without this it
    // would begin after the effect had ended.
    t.clearTimer(loopTimer_);
    mushroomDots_->stop();
    flowerTrail_->stop();
    zorv::AudioDriver& audio = runtime_.engine().audio();
    // An id is held only once the loop has started. The stop sound below plays either way.
    if (loop_) {
        audio.stopEvent(*loop_);
        loop_.reset();
    }
    audio.playEvent(kMushroomStop);
    if (MushroomController* vision = MushroomController::find(runtime_)) vision->deactivate();
}

}  // namespace lyrecast
