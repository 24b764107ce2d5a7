#include "game/hero/TravellerRezuze_Effects.h"

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Walker.h"
#include "game/hero/MushroomController.h"
#include "game/hero/RezuzeHealth.h"
#include "game/hero/TravellerRezuze.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Statistics.h"

namespace lyrecast {

std::shared_ptr<TravellerRezuze_Effects> TravellerRezuze_Effects::of(Runtime& runtime, TravellerRezuze& hero) {
    return runtime.sceneObject<TravellerRezuze_Effects>(
        [&] { return std::make_shared<TravellerRezuze_Effects>(runtime, hero); });
}

TravellerRezuze_Effects::TravellerRezuze_Effects(Runtime& runtime, TravellerRezuze& hero)
    : runtime_(runtime), hero_(hero) {
    ParticleEmitters& emitters = sceneEmitters(runtime_);
    zorv::Entity* body = &hero_.getEntity();
    flowerTrail_ = emitters.make("SpriteTrail", {body, 0.3});
    mushroomDots_ = emitters.make("MushroomDots");
    flowerTimer_ = zorv::Fn<void()>([this] { stopFlower(); });
    mushroomTimer_ = zorv::Fn<void()>([this] { stopMushroom(); });
    loopTimer_ = zorv::Fn<void()>([this] { startLoop(); });
}

TravellerRezuze_Effects::~TravellerRezuze_Effects() {
    Timer& t = runtime_.timer();
    if (!t.inPass())
        for (const auto* f : {&flowerTimer_, &mushroomTimer_, &loopTimer_}) t.clearTimer(*f);
}

void TravellerRezuze_Effects::eatFlower() {
    hero_.beingAffectedByFlower = true;
    runtime_.timer().setTimeout(flowerTimer_, kFlowerTime);
    flowerTrail_->start();
}

void TravellerRezuze_Effects::stopFlower() {
    hero_.beingAffectedByFlower = false;
    runtime_.timer().clearTimer(flowerTimer_);
    flowerTrail_->stop();
}

void TravellerRezuze_Effects::eatMushroom() {
    getStats(runtime_)->addMushroomEaten();
    hero_.beingAffectedByMushroom = true;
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
    if (loop_ && audio.isValidEvent(*loop_)) return;
    loop_ = audio.playEvent(kMushroomLoop);
}

void TravellerRezuze_Effects::stopMushroom() {
    hero_.beingAffectedByMushroom = false;
    Timer& t = runtime_.timer();
    t.clearTimer(mushroomTimer_);
    t.clearTimer(loopTimer_);
    mushroomDots_->stop();
    flowerTrail_->stop();
    zorv::AudioDriver& audio = runtime_.engine().audio();
    if (loop_) {
        audio.stopEvent(*loop_);
        loop_.reset();
    }
    audio.playEvent(kMushroomStop);
    if (MushroomController* vision = MushroomController::find(runtime_)) vision->deactivate();
}

}  // namespace lyrecast
