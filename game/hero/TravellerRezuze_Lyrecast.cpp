/*
 * Runs the hero's song mode from the press that starts it to the animation that ends it. A press
 * on her starts the bubble shrinking, and the bubble's onStartLyrecast leads to startSongMode,
 * which swaps the click handlers, hooks the puzzle and rabbit events and starts the halo's
 * emitter. A double tap on her or certain rabbit counts lead to stopLyrecastMode, which undoes
 * this. hero_.inLyrecastMode is the shared switch: it decides which handlers act and makes
 * repeated starts and stops do nothing.
 */
#include "game/hero/TravellerRezuze_Lyrecast.h"

#include <array>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/Input.h"
#include "engine/Persistence.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/Walker.h"
#include "game/hero/LyrecastBubble.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/particles/ParticleEmitters.h"
#include "game/particles/PointRingSpawners.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/LyrecastMode.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace {

// Matched exactly: 7 starts a story, 8 does not.
constexpr std::array<int, 9> kRabbitStoryCounts{3, 7, 13, 17, 23, 37, 53, 91, 107};

// "W", "NW" and "SW" choose the NW animations; everything else, plain "N" and "S" included,
// chooses the NE ones.
bool westward(const TravellerRezuze& hero) { return hero.currentDirection.find('W') != std::string::npos; }

template <class Sig>
void hookOn(zorv::Slot<Sig>& slot, const zorv::Fn<Sig>& f) {
    slot = hookFunction(slot, f);
}
template <class Sig>
void unhookFrom(zorv::Slot<Sig>& slot, const zorv::Fn<Sig>& f) {
    slot = unhookFunction(slot, f);
}

}  // namespace

// The hero and camera are used only when the factory runs; a call that finds the scene's object
// already made ignores them.
std::shared_ptr<TravellerRezuze_Lyrecast> TravellerRezuze_Lyrecast::of(Runtime& runtime, TravellerRezuze& hero,
                                                                       TravelCamera* camera) {
    return runtime.sceneObject<TravellerRezuze_Lyrecast>(
        [&] { return std::make_shared<TravellerRezuze_Lyrecast>(runtime, hero, camera); });
}

TravellerRezuze_Lyrecast::TravellerRezuze_Lyrecast(Runtime& runtime, TravellerRezuze& hero, TravelCamera* camera)
    : runtime_(runtime),
      hero_(hero),
      camera_(camera),
      halo_(runtime.scene().get(kHalo)),
      listener_(&runtime.scene().get(TravellerRezuzeOptions{}.listenerName)) {
    // The halo and the listener are looked up in the initialiser list, before this load, so the
    // scene must already hold both.
    runtime_.loadPackage(kPackage);
    leap_ = &hero_.leapThread();
    // A missing or non-numeric volume counts as 1. stopLyrecastMode writes the volume to return to
    // into the duck-stop action's arguments.
    leap_->registerCommand(kMusicCommand, lifeline_.bind<void(const zorv::Value&)>([this](const zorv::Value& args) {
                               runtime_.engine().audio().setMusicVolume(args.get("volume").numberOr(1));
                           }));
    heroPress_ = lifeline_.bind<void()>([this] { pressOnHer(); });
    heroRelease_ = lifeline_.bind<void()>([this] { releaseOnHer(); });
    songPressOnHer_ = lifeline_.bind<void()>([this] { songPressOnHer(); });
    // Does nothing on purpose: it fills her release slot during the song in place of the handler
    // that was there.
    songReleaseOnHer_ = zorv::Fn<void()>([] {});
    songPressAnywhere_ = lifeline_.bind<void()>([this] { songPressAnywhere(); });
    advanced_ = lifeline_.bind<void()>([this] {
        if (hero_.lyrecastMode().active()) bubble().correct();
    });
    resetted_ = lifeline_.bind<void()>([this] {
        if (hero_.lyrecastMode().active()) bubble().incorrect();
    });
    rabbit_ = lifeline_.bind<void(int)>([this](int count) { rabbitKilled(count); });
    hintTimer_ = lifeline_.bind<void()>([this] { showHint(); });
    // The count is read when the timer fires, so rabbitKilled stores it first: 7 gives
    // "RABBITS_7MURDERS".
    rabbitStory_ = lifeline_.bind<void()>([this] {
        if (stories) stories->startStory("RABBITS_" + std::to_string(rabbitCount_) + "MURDERS");
    });
    hookOn(hero_.onClick, heroPress_);
    hookOn(hero_.onClickUp, heroRelease_);
}

TravellerRezuze_Lyrecast::~TravellerRezuze_Lyrecast() {
    Timer& t = runtime_.timer();
    // During a timer pass the timers are left alone; their routines are bound to the lifeline and
    // do nothing once this object is gone.
    if (!t.inPass()) {
        t.clearTimer(hintTimer_);
        t.clearTimer(rabbitStory_);
    }
    // The leap thread is shared and outlives this object: take its command off.
    if (runtime_.scene().cutscenes().thread(kLeapThread) == leap_) leap_->removeCommand(kMusicCommand);
}

// Asked when she is pressed. startSongMode does not ask again when the bubble has finished.
bool TravellerRezuze_Lyrecast::canActivateLyrecast() const {
    return hero_.lyrecastMode().canActivateMode() && !hero_.disableLyrecast && !hero_.inventoryIsActive() &&
           !hero_.onBattleNode && runtime_.scene().name() != kNoSongScene;
}

bool TravellerRezuze_Lyrecast::hintWaiting() const { return runtime_.timer().hasTimer(hintTimer_); }

LyrecastBubble& TravellerRezuze_Lyrecast::bubble() {
    if (!bubble_)
        bubble_ = runtime_.keep(std::make_shared<LyrecastBubble>(runtime_, halo_, hero_.getEntity(), camera_, hero_));
    return *bubble_;
}

void TravellerRezuze_Lyrecast::pressOnHer() {
    if (hero_.inLyrecastMode || !canActivateLyrecast()) return;
    LyrecastBubble& b = bubble();
    b.startShrink();
    // The slot is emptied before the mode starts, so one press leads to one start.
    b.onStartLyrecast = lifeline_.bind<void()>([this] {
        bubble_->onStartLyrecast.clear();
        startSongMode();
    });
}

void TravellerRezuze_Lyrecast::releaseOnHer() {
    // Tests bubble_ itself, since bubble() would create one just to pop it.
    if (bubble_ && !hero_.inLyrecastMode) bubble_->pop();
}

void TravellerRezuze_Lyrecast::startSongMode() {
    if (hero_.inLyrecastMode) return;
    // Raised first: from here on pressOnHer and releaseOnHer do nothing, so letting go of her no
    // longer pops the bubble.
    hero_.inLyrecastMode = true;
    leap_->setCurrent("TU_lyrecastDuckStart");
    hero_.stop();
    hero_.cancelTravelAnimation();
    hero_.unsetRedundantTravelFlag();
    hero_.getThread().setCurrent(westward(hero_) ? "TU_startLyrecastNW" : "TU_startLyrecastNE");
    LyrecastMode& mode = hero_.lyrecastMode();
    mode.setIsInLyrecastMode(true);
    if (camera_) {
        camera_->startLyrecastMode();
        camera_->useMomentum(false);
    }
    zorv::Walker& body = hero_.getEntity();
    // The three click slots are assigned, which drops what they held. The mode's events below are
    // hooked instead, so that other listeners keep theirs.
    body.onClick = songPressOnHer_;
    body.onClickUp = songReleaseOnHer_;
    listener_->onClick = songPressAnywhere_;
    hookOn(mode.onPuzzleAdvanced, advanced_);
    hookOn(mode.onPuzzleResetted, resetted_);
    hookOn(mode.onRabbitKilled, rabbit_);
    // Made on the first song and reused afterwards. The position is a function, so the emitter can
    // follow the halo as it moves.
    if (!omni_) {
        zorv::Entity* halo = &halo_;
        omni_ = sceneEmitters(runtime_).make(
            "LyrecastOmni", {PositionFn([halo] { return halo->worldPosition(); }), kOmniRadius});
    }
    emitterAs<SpawnerEmitter>(omni_).setColour({181, 240, 255, 100});
    omni_->start();
    zorv::AudioDriver& audio = runtime_.engine().audio();
    // Kept so that stopLyrecastMode can hand it to the duck-stop action.
    hero_.preLyrecastMusicVolume = audio.getMusicVolume();
    if (hero_.doStopLyrecastHint) runtime_.timer().setTimeout(hintTimer_, kHintWait);
    audio.playEvent(kStartSound);
}

void TravellerRezuze_Lyrecast::songPressOnHer() {
    // A double tap leaves the mode, unless leaving is forbidden. The first time it works, the hint
    // has done its job and is switched off in the saved settings too. A single tap frees the
    // camera instead, if she may use it.
    if (runtime_.engine().input().tapCount() > 1) {
        if (!hero_.canStopLyrecastMode) return;
        stopLyrecastMode();
        if (hero_.doStopLyrecastHint) {
            runtime_.engine().persistence().common().set(TravellerRezuze::kStopHintKey, false);
            hero_.doStopLyrecastHint = false;
        }
    } else if (hero_.canUseLyrecastCamera && camera_) {
        camera_->startLyrecastMoveableMode();
    }
}

void TravellerRezuze_Lyrecast::songPressAnywhere() {
    LyrecastMode& mode = hero_.lyrecastMode();
    // tappedPuzzle is used up by this press: after the reset, the next press counts as a miss
    // unless the flag is raised again. When no entity was clicked, the bubble is told nothing and
    // the flag stays.
    if (mode.active() && runtime_.engine().input().lastClickedEntity()) {
        if (mode.tappedPuzzle)
            bubble().tapPuzzlePiece();
        else
            bubble().tapNonPuzzlePiece();
        mode.tappedPuzzle = false;
    }
    if (hero_.doStopLyrecastHint) runtime_.timer().setTimeout(hintTimer_, kHintWait);
    if (hintShown_) {
        hero_.getHelpThread().setCurrent("TU_lyrecastHelpOut");
        hintShown_ = false;
    }
}

void TravellerRezuze_Lyrecast::showHint() {
    // Checked again because the mode may have ended, or leaving it been forbidden, while the timer
    // ran.
    if (hintShown_ || !hero_.inLyrecastMode || !hero_.canStopLyrecastMode) return;
    runtime_.scene().get(kHelpText).setText(runtime_.engine().locale().getString(kHintString));
    hero_.getHelpThread().setCurrent("TU_lyrecastHelpIn");
    hintShown_ = true;
}

void TravellerRezuze_Lyrecast::rabbitKilled(int count) {
    bool story = false;
    for (int c : kRabbitStoryCounts) story = story || c == count;
    if (!story) return;
    // The mode is left before the story is due. The camera is not put back into user mode, but she
    // gets her control back.
    stopLyrecastMode(false, true);
    rabbitCount_ = count;
    runtime_.timer().setTimeout(rabbitStory_, kRabbitStoryDelay);
    if (count == 7) runtime_.engine().platform().unlockAchievement(kBunnyAchievement);
}

// Called only once the closing animation has ended. Until then a double tap still reaches
// songPressOnHer, where stopLyrecastMode returns at once because the flag is already down.
void TravellerRezuze_Lyrecast::removeSongHandlers() {
    zorv::Walker& body = hero_.getEntity();
    unhookFrom(body.onClick, songPressOnHer_);
    unhookFrom(body.onClickUp, songReleaseOnHer_);
    unhookFrom(listener_->onClick, songPressAnywhere_);
}

void TravellerRezuze_Lyrecast::stopLyrecastMode(bool restoreCamera, bool restoreControl, bool exitSound) {
    if (!hero_.inLyrecastMode) return;
    hero_.inLyrecastMode = false;
    if (omni_ && emitterAs<SpawnerEmitter>(omni_).active()) omni_->stop();
    bubble().stopLyrecast();
    LyrecastMode& mode = hero_.lyrecastMode();
    unhookFrom(mode.onRabbitKilled, rabbit_);
    unhookFrom(mode.onPuzzleResetted, resetted_);
    unhookFrom(mode.onPuzzleAdvanced, advanced_);

    zorv::ActionData& duckStop = runtime_.scene().cutscenes().action("TU_lyrecastDuckStop");
    zorv::Value args = zorv::actionElement(duckStop, "music").params.get("args");
    // The action may come without a table of arguments; it is given one here, so that the volume
    // has a place to go before the thread starts the action.
    if (!args.isTable()) {
        args = zorv::Value::table();
        zorv::actionElement(duckStop, "music").params.set("args", args);
    }
    args.set("volume", hero_.preLyrecastMusicVolume);
    leap_->setCurrent("TU_lyrecastDuckStop");

    mode.setIsInLyrecastMode(false);
    if (camera_) {
        camera_->useMomentum(true);
        if (restoreCamera) camera_->startUserMode();
    }
    zorv::CutsceneThread* anim = &hero_.getThread();
    anim->setCurrent(westward(hero_) ? "TU_stopLyrecastNW" : "TU_stopLyrecastNE");
    // She is started only after the closing animation. Without restoreControl, interaction is
    // taken away after hero_.start(), so that the start cannot give it back.
    anim->onDead = lifeline_.bind<void()>([this, anim, restoreControl] {
        anim->onDead.clear();
        removeSongHandlers();
        hero_.start();
        if (!restoreControl) hero_.stopUserInteraction();
    });
    if (exitSound) runtime_.engine().audio().playEvent(kStopSound);
    // Keeps a hint still waiting from firing after the song.
    runtime_.timer().clearTimer(hintTimer_);
}

}  // namespace lyrecast
