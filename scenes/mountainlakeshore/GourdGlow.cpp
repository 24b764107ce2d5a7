/*
 * Keeps one glow entity following the picked duckling and drives its opacity through a single
 * cutscene thread. setGlowLevel() only writes the data for fading by nearness and fadeTo() only
 * starts a fade. startGlowing() joins the two on its first call, and later calls just change whom
 * it follows.
 */
#include "scenes/mountainlakeshore/GourdGlow.h"

#include <algorithm>

#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Scene.h"
#include "engine/Value.h"
#include "game/runtime/Runtime.h"

namespace lyrecast::lakeshore {

namespace {

struct Level {
    double far, near;
};
constexpr Level kLevels[] = {{0.2, 0.4}, {0.4, 0.6}, {0.6, 0.8}};

}  // namespace

GourdGlow::GourdGlow(Runtime& runtime, const std::string& entity)
    : runtime_(runtime), entity_(runtime.scene().get(entity)), thread_(runtime.scene().cutscenes().createThread(entity, entity)) {}

void GourdGlow::start() { setGlowLevel(1); }

void GourdGlow::setGlowLevel(int level) {
    // Levels outside 1 to 3 are clamped: 0 uses the first row, 5 the last.
    const Level& l = kLevels[std::clamp(level, 1, 3) - 1];
    entity_.data.set("fadeFarAlpha", l.far);
    entity_.data.set("fadeNearAlpha", l.near);
}

void GourdGlow::startGlowing(const std::string& target) {
    entity_.setFollow(target);
    if (!current_.empty()) return;
    current_ = target;
    thread_.onDead = lifeline_.bind([this] {
        thread_.onDead.clear();
        entity_.enableFadeNear();
    });
    fadeTo(kFirstAlpha);
}

void GourdGlow::fadeOut() {
    // The first fade's handler goes first, or the end of this fade could switch fading by nearness
    // back on.
    thread_.onDead.clear();
    entity_.disableFadeNear();
    fadeTo(0);
}

void GourdGlow::fadeTo(double alpha) {
    zorv::Value params = zorv::Value::table();
    params.set("alpha", alpha);
    zorv::Value overrides = zorv::Value::table();
    overrides.set(kFadeElement, params);
    thread_.setCurrent(kFadeAction, overrides);
}

}  // namespace lyrecast::lakeshore
