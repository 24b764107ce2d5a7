/*
 * Sprays falling rocks from a cliff as it moves, polling the cliff's speed on a repeating timer
 * while the emitter exists.
 */
#include "scenes/mountainmeadow/RockEmitter.h"

#include <algorithm>

#include "engine/Entity.h"
#include "game/particles/ParticleEmitters.h"
#include "game/particles/ShapedRaySpawners.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Timer.h"
#include "scenes/shared/PullHalf.h"

namespace lyrecast {

RockEmitter::RockEmitter(Runtime& rt, PullHalf& cliff, const std::string& direction, zorv::Entity& anchor,
                         const zorv::Vector3& offset)
    : rt_(rt),
      cliff_(cliff),
      ray_(direction == "W" ? zorv::Vector3{-30, 0, 0} : zorv::Vector3{30, 0, 0}),
      anchor_(anchor),
      offset_(offset) {
    tick_ = lifeline_.bind([this] {
        if (!emitter_) return;
        // Speeds above 1 count as 1: a cliff moving at 0.3 gives 0.3, one at 5 gives 1.
        const double speed = std::clamp(cliff_.getVelocity().magnitude2d(), 0.0, 1.0);
        emitterAs<ShapedRayEmitter>(emitter_).setVelocity(speed);
    });
}

RockEmitter::~RockEmitter() { stop(); }

void RockEmitter::start() {
    if (emitter_) return;
    // The origin closure takes the anchor's address and a copy of the offset, so it doesn't depend
    // on this object.
    zorv::Entity* anchor = &anchor_;
    const zorv::Vector3 offset = offset_;
    PositionFn origin([anchor, offset] { return anchor->worldPosition() + offset; });
    emitter_ = sceneEmitters(rt_).make("CliffsMove", {origin, ray_});
    emitterAs<ShapedRayEmitter>(emitter_).setVelocity(0);
    emitter_->start();
    rt_.timer().setTimer(tick_, kPeriod);
}

void RockEmitter::stop() {
    rt_.timer().clearTimer(tick_);
    if (emitter_) emitter_->stop();
    // Dropping the pointer makes running() false and lets start() build a new emitter.
    emitter_.reset();
}

}  // namespace lyrecast
