/*
 * Sprays particles while something passes through a water entity. start() and stop() only connect
 * and disconnect two routines in the entity's slots; the water's events then call the owner's slot
 * first and switch the emitter after it.
 */
#include "game/songmagic/Waterfall.h"

#include "engine/Entity.h"
#include "engine/Errors.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

Waterfall::Waterfall(Runtime& runtime, zorv::Entity& water)
    : water_(water),
      spray_(sceneEmitters(runtime).make(kEmitter, {std::monostate{}, kSprayScale, kSprayVelocityScale})) {
    start_ = lifeline_.bind([this] {
        safeCall(onPassThroughStart);
        spray_->start();
    });
    end_ = lifeline_.bind([this] {
        safeCall(onPassThroughEnd);
        spray_->stop();
    });
}

Waterfall::~Waterfall() {
    stop();
    // stop() only disconnects the routines, so a spray begun by a passage still under way has to
    // be ended separately.
    spray_->stop();
}

void Waterfall::start() {
    // Assignment replaces whatever these slots held, and stop() empties them without putting it
    // back.
    water_.onPassThroughStart = start_;
    water_.onPassThroughEnd = end_;
}

void Waterfall::stop() {
    water_.onPassThroughStart.clear();
    water_.onPassThroughEnd.clear();
}

std::string Waterfall::getName() const { return water_.name(); }

zorv::Slot<void()>* Waterfall::pieceSlot(PieceSlot which) {
    // Only the end of a passage is offered as a piece slot; any other request gives nullptr, which
    // the caller must expect.
    return which == PieceSlot::PassThroughEnd ? &onPassThroughEnd : nullptr;
}

void registerWaterfall(GameRegistry& registry) {
    registry.addPackage<Waterfall, zorv::Entity*>(Waterfall::kPackage, [](Runtime& rt, zorv::Entity* water) {
        zorv::check(water != nullptr, "a waterfall needs its water entity");
        return std::make_shared<Waterfall>(rt, *water);
    });
}

}  // namespace lyrecast
