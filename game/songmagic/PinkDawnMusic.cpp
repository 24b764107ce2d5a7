/*
 * Watches for silence and begins the region's cue once it has lasted long enough. The poll waits
 * for music to end, then starts the count and schedules the try. The try plays the cue if nothing
 * else is sounding and hands back to the poll, so the two alternate until stop(). The silent spell
 * and the last cue live outside this object, so a new scene can resume the count.
 */
#include "game/songmagic/PinkDawnMusic.h"

#include "engine/Audio.h"
#include "engine/Errors.h"
#include "engine/Persistence.h"
#include "game/runtime/PersistentTimer.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

PinkDawnMusic::PinkDawnMusic(Runtime& runtime, std::string cue) : runtime_(runtime), cue_(std::move(cue)) {
    zorv::check(!cue_.empty(), "PinkDawnMusic needs a music cue");
    spell_ = runtime.setupObject<PersistentTimer>("PersistentTimer", std::string(kTimerName));
    poll_ = lifeline_.bind([this] { poll(); });
    try_ = lifeline_.bind([this] { tryCue(); });
    // Same work as try_ but a separate timer key, so clearing try_ leaves this one pending.
    newCueTry_ = lifeline_.bind([this] { tryCue(); });
}

PinkDawnMusic::~PinkDawnMusic() {
    stop();
    // stop() leaves this try running, so it has to be cancelled here.
    runtime_.timer().clearTimer(newCueTry_);
}

bool PinkDawnMusic::musicPlaying() const { return runtime_.engine().audio().isMusicPlaying(); }

void PinkDawnMusic::start() {
    Timer& timer = runtime_.timer();
    if (musicPlaying()) {
        timer.setTimer(poll_, kPollPeriod);
        return;
    }
    zorv::Value common = runtime_.engine().persistence().common();
    const zorv::Value last = common.get(kLastCueKey);
    if (!last.isString() || last.asString() != cue_) {
        spell_->restart();
        timer.setTimeout(newCueTry_, kNewCueDelay);
    } else {
        // A remainder of 0 or less is due at the next pass.
        timer.setTimeout(try_, waitTime - spell_->getElapsed());
    }
    common.set(kLastCueKey, cue_);
}

void PinkDawnMusic::stop() {
    runtime_.timer().clearTimer(poll_);
    runtime_.timer().clearTimer(try_);
}

void PinkDawnMusic::recheckMusic() {
    runtime_.timer().clearTimer(try_);
    runtime_.timer().setTimer(poll_, kPollPeriod);
}

void PinkDawnMusic::poll() {
    if (musicPlaying()) return;
    runtime_.timer().clearTimer(poll_);
    // The count runs from the moment the poll notices silence, which can be up to one poll period
    // after the music ended.
    spell_->restart();
    runtime_.timer().setTimeout(try_, waitTime);
}

void PinkDawnMusic::tryCue() {
    // Music may have begun since the try was scheduled; it is then left alone and only the polling
    // resumes.
    if (!musicPlaying()) {
        zorv::AudioDriver& audio = runtime_.engine().audio();
        audio.stopMusic();
        audio.setMusicVolume(1);
        audio.beginMusicCue(cue_);
        spell_->stop();
    }
    recheckMusic();
}

bool PinkDawnMusic::polling() const { return runtime_.timer().hasTimer(poll_); }
bool PinkDawnMusic::tryScheduled() const { return runtime_.timer().hasTimer(try_); }
bool PinkDawnMusic::newCueTryScheduled() const { return runtime_.timer().hasTimer(newCueTry_); }

void PinkDawnMusic_unsetLastCue(Runtime& runtime) {
    // An empty value is not a string, so start() takes the new-cue branch.
    runtime.engine().persistence().common().set(PinkDawnMusic::kLastCueKey, zorv::Value());
}

void registerPinkDawnMusic(GameRegistry& registry) {
    registry.addPackage<PinkDawnMusic, std::string>(PinkDawnMusic::kPackage, [](Runtime& rt, std::string cue) {
        return std::make_shared<PinkDawnMusic>(rt, std::move(cue));
    });
}

}  // namespace lyrecast
