/*
 * Each handler looks up the trunk's own slot when the touch comes, so a hook set after start()
 * still fires. The handlers are bound through lifeline_, and stop() empties the entity's slots,
 * dropping whatever handler is in them at that time.
 */
#include "scenes/upslopewoods2/Trunk.h"

#include "engine/Entity.h"
#include "game/runtime/Callbacks.h"

namespace lyrecast {

void Trunk::start() {
    entity_.onClick = lifeline_.bind([this] { safeCall(onClick); });
    entity_.onClickUp = lifeline_.bind([this] { safeCall(onClickUp); });
    entity_.onMultiTouch = lifeline_.bind<void(int)>([this](int finger) { safeCall(onMultiTouch, finger); });
    entity_.onMultiTouchUp = lifeline_.bind<void(int)>([this](int finger) { safeCall(onMultiTouchUp, finger); });
}

void Trunk::stop() {
    entity_.onClick.clear();
    entity_.onClickUp.clear();
    entity_.onMultiTouch.clear();
    entity_.onMultiTouchUp.clear();
}

std::string Trunk::getName() const { return entity_.name(); }

zorv::Vector3 Trunk::getPosition() const { return entity_.worldPosition(); }

}  // namespace lyrecast
