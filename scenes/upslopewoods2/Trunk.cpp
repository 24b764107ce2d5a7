#include "scenes/upslopewoods2/Trunk.h"

#include "engine/Entity.h"
#include "game/runtime/Callbacks.h"

namespace lyrecast {

void Trunk::start() {
    entity_.onClick = zorv::Fn<void()>([this] { safeCall(onClick); });
    entity_.onClickUp = zorv::Fn<void()>([this] { safeCall(onClickUp); });
    entity_.onMultiTouch = zorv::Fn<void(int)>([this](int finger) { safeCall(onMultiTouch, finger); });
    entity_.onMultiTouchUp = zorv::Fn<void(int)>([this](int finger) { safeCall(onMultiTouchUp, finger); });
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
