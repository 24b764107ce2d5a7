/*
 * Runs a grave's ghost through two kinds of dialog: an interest dialog made in the constructor,
 * and a talk built when setTalkable is called with true. The talk's story slots lead back here:
 * the story's start plays the fade-in, and its end plays the fade-out and sets a timer for the
 * ghoul's sound. Both fades share one cutscene thread, whose onDead slot takes the ghost from
 * appearing to idling. start() belongs before setTalkable, since it sets the interest dialog going
 * again.
 */
#include "game/characters/GraveGhost.h"

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/Scene.h"
#include "game/hero/TravellerRezuze.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/story/InterestingObject.h"

namespace lyrecast {

GraveGhost::GraveGhost(Runtime& runtime, const std::string& entity, const std::string& ghostGlow,
                       const std::string& dialog, zorv::Vector3 particlePosition, TravellerRezuze& hero,
                       TravelCamera* camera)
    : runtime_(runtime),
      entity_(entity),
      glow_(ghostGlow),
      hero_(hero),
      camera_(camera),
      thread_(runtime.scene().cutscenes().createThread("GraveGhost_" + entity)) {
    runtime.loadPackage(kPackage);
    runtime.scene().get(ghostGlow);
    interest_ = runtime.loadObject<InterestingObject>(InterestingObject::kPackage, entity, dialog, kInterestOffset,
                                                      &hero, camera);
    emitter_ = sceneEmitters(runtime).make(kEmitter, {particlePosition, kSpread});
    starting_ = lifeline_.bind<bool()>([this] { return talkStarting(); });
    done_ = lifeline_.bind([this] { talkDone(); });
    ghoul_ = lifeline_.bind([this] { runtime_.engine().audio().playEvent(kGhoulSound); });
    // Follows the fade-in on the thread. It empties onDead first, so the end of a later action
    // does not bring the idle loop back, and a ghost that is no longer found is passed over.
    appeared_ = lifeline_.bind([this] {
        thread_.onDead.clear();
        if (zorv::Entity* ghost = runtime_.scene().find(entity_)) {
            ghost->setAnimation("ghostIdle");
            ghost->setAnimationLoop(true);
        }
    });
}

GraveGhost::~GraveGhost() {
    stop();
    // stop() leaves this timer running, so a sound already due still comes after a stop; only the
    // destructor takes it back.
    runtime_.timer().clearTimer(ghoul_);
    // The slot is emptied only while it holds this object's own routine, so a routine put there by
    // others stays.
    if (thread_.onDead == zorv::Slot<void()>(appeared_)) thread_.onDead.clear();
}

void GraveGhost::start() {
    active = true;
    interest_->start();
}

void GraveGhost::stop() {
    active = false;
    if (emitter_) emitter_->stop();
    interest_->stop();
    if (starter_) starter_->stop();
}

void GraveGhost::setTalkable(bool makeTalkable, const std::string& dialog, std::vector<int> talkNodes) {
    if (!makeTalkable) return;
    interest_->stop();
    emitter_->start();
    if (starter_) {
        // Holders of dialogStarter() can keep the old starter alive, so it is unhooked as well as
        // stopped; otherwise its story could still drive the fades.
        starter_->stop();
        unhookFunction(starter_.get(), &DialogStarter::onStoryStart, starting_);
        unhookFunction(starter_.get(), &DialogStarter::onStoryDone, done_);
    }
    DialogStarterSetup setup;
    setup.dialogId = dialog;
    setup.talker = entity_;
    setup.camera = camera_;
    setup.hero = &hero_;
    setup.talkNodes = std::move(talkNodes);
    starter_ = runtime_.loadObject<DialogStarter>(DialogStarter::kPackage, std::move(setup));
    starter_->onStoryDoneDelay = 0;
    starter_->lineSettings = lineSettings;
    hookFunction(starter_.get(), &DialogStarter::onStoryStart, starting_);
    hookFunction(starter_.get(), &DialogStarter::onStoryDone, done_);
    starter_->start();
    talkable = true;
}

bool GraveGhost::talkStarting() {
    safeCall(onStoryStart);
    // The story slot above is raised in any case, but the ghost appears only between start() and
    // stop().
    if (active && talkable) {
        fadeIn();
        runtime_.engine().audio().playEvent(kVisionSound);
    }
    return true;
}

void GraveGhost::talkDone() {
    safeCall(onStoryDone);
    fadeOut();
    runtime_.timer().setTimeout(ghoul_, kGhoulDelay);
}

void GraveGhost::play(const char* action) {
    zorv::Value onGhost = zorv::Value::table();
    onGhost.set("subject", entity_);
    // setCurrent replaces what the thread was playing, so the ghost's action goes first;
    // addCurrent then sets the glow's action beside it.
    thread_.setCurrent(action, onGhost);
    zorv::Value onGlow = zorv::Value::table();
    onGlow.set("subject", glow_);
    thread_.addCurrent(action, onGlow);
}

void GraveGhost::fadeIn() {
    play(kFadeIn);
    zorv::Entity& ghost = runtime_.scene().get(entity_);
    ghost.setAnimation("ghostAppears");
    ghost.setAnimationLoop(false);
    thread_.onDead = appeared_;
}

void GraveGhost::fadeOut() {
    // A story can end before the ghost has fully appeared. Left in place, appeared_ would then run
    // at the end of the fade-out and put the ghost back into its looping idle animation.
    if (thread_.onDead == zorv::Slot<void()>(appeared_)) thread_.onDead.clear();
    play(kFadeOut);
    zorv::Entity& ghost = runtime_.scene().get(entity_);
    ghost.setAnimation("ghostDisappears");
    ghost.setAnimationLoop(false);
}

void registerGraveGhost(GameRegistry& registry) {
    registry.addPackage<GraveGhost, std::string, std::string, std::string, zorv::Vector3, TravellerRezuze*,
                        TravelCamera*>(
        GraveGhost::kPackage, [](Runtime& rt, std::string entity, std::string glow, std::string dialog,
                                 zorv::Vector3 at, TravellerRezuze* hero, TravelCamera* camera) {
            // The constructor takes the hero by reference, so a null pointer has to be caught
            // before it is dereferenced below.
            zorv::check(hero != nullptr, "GraveGhost needs the hero");
            return std::make_shared<GraveGhost>(rt, entity, glow, dialog, at, *hero, camera);
        });
}

}  // namespace lyrecast
