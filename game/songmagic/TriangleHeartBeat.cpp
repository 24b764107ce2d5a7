/*
 * Lights a trigon with two glows and sounds a beat from it on a timer that start() sets and beat()
 * serves. The trigon is kept by name and looked up anew at each beat, so the timer may outlast the
 * entity. liftOff() and shrink() play their actions on one thread, and of the two only shrink()
 * ends the timer.
 */
#include "game/songmagic/TriangleHeartBeat.h"

#include <memory>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/Scene.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

TriangleHeartBeat::TriangleHeartBeat(Runtime& runtime, zorv::Entity& trigon)
    : runtime_(runtime), trigon_(trigon.name()), thread_(runtime.scene().cutscenes().createThread(kThread)) {
    // The results are dropped: these calls make a missing glow fail at construction and not later
    // in start().
    runtime.scene().get(kGlow);
    runtime.scene().get(kGroundGlow);
    beat_ = lifeline_.bind([this] { beat(); });
}

TriangleHeartBeat::~TriangleHeartBeat() { stop(); }

void TriangleHeartBeat::start() {
    zorv::Scene& scene = runtime_.scene();
    const zorv::Entity& trigon = scene.get(trigon_);
    zorv::Entity& glow = scene.get(kGlow);
    glow.setFollow(trigon_);
    glow.setBaseAlpha(1);
    glow.setColour(trigon.getColour());
    zorv::Entity& ground = scene.get(kGroundGlow);
    ground.setColour(trigon.getColour());
    // A trigon at (10, 20, 5) puts the ground glow at (10, 13, 4).
    ground.setPosition(trigon.worldPosition() + kGroundOffset);
    runtime_.timer().setTimer(beat_, kBeatPeriod);
}

void TriangleHeartBeat::stop() { runtime_.timer().clearTimer(beat_); }

void TriangleHeartBeat::liftOff() {
    // Cut before the fade starts, so that the leader's opacity does not compete with the action.
    runtime_.scene().get(kGroundGlow).disableFollowAlpha();
    thread_.setCurrent(kFadeGroundAction);
}

void TriangleHeartBeat::shrink() {
    thread_.setCurrent(kShrinkAction);
    stop();
}

bool TriangleHeartBeat::beating() const { return runtime_.timer().hasTimer(beat_); }

void TriangleHeartBeat::beat() {
    // find() and not get(), because a missing trigon is an expected end here and not an error.
    const zorv::Entity* trigon = runtime_.scene().find(trigon_);
    if (!trigon) {
        stop();
        return;
    }
    runtime_.engine().audio().playEvent(kBeatSound, trigon->worldPosition());
}

void registerTriangleHeartBeat(GameRegistry& registry) {
    registry.addPackage<TriangleHeartBeat, zorv::Entity*>(TriangleHeartBeat::kPackage,
                                                          [](Runtime& rt, zorv::Entity* trigon) {
                                                              zorv::check(trigon != nullptr, "TriangleHeartBeat needs the trigon entity");
                                                              return std::make_shared<TriangleHeartBeat>(rt, *trigon);
                                                          });
}

}  // namespace lyrecast
