#include "game/runtime/FingerShadow.h"

#include <memory>

#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace {

// The scene's shadow, kept as the runtime's one object of this type.
struct SceneFingerShadow {
    FingerShadow* shadow = nullptr;
};

SceneFingerShadow& holder(Runtime& rt) {
    return *rt.sceneObject<SceneFingerShadow>([] { return std::make_shared<SceneFingerShadow>(); });
}

}  // namespace

FingerShadow* fingerShadow(Runtime& rt) {
    if (!rt.hasSceneObject<SceneFingerShadow>()) return nullptr;
    return holder(rt).shadow;
}

void setFingerShadow(Runtime& rt, FingerShadow* shadow) { holder(rt).shadow = shadow; }

}  // namespace lyrecast
