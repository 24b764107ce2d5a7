/*
 * Fades the beam in and out on its own thread, with hiding making repeated calls harmless to the
 * running fade.
 */
#include "scenes/lakecrosspedestal/MoonLine.h"

#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Scene.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace {
constexpr double kLinePulseLow = 0.95, kLinePulseHigh = 1.05, kLinePulsePeriod = 1;
}  // namespace

MoonLine::MoonLine(Runtime& runtime, zorv::Entity& entity)
    : entity_(entity), thread_(runtime.scene().cutscenes().createThread(entity.name(), entity.name())) {}

void MoonLine::fadeIn() {
    if (!hiding) return;
    hiding = false;
    thread_.onDead = lifeline_.bind([this] {
        thread_.onDead = {};
        entity_.doPulse(kLinePulseLow, kLinePulseHigh, kLinePulsePeriod);
    });
    thread_.setCurrent(kFadeIn);
}

void MoonLine::fadeOut() {
    if (hiding) return;
    hiding = true;
    entity_.stopPulse();
    thread_.setCurrent(kFadeOut);
    // A fade-in cut short leaves its hook behind; kept, it would start the pulse when the fade-out
    // ends.
    thread_.onDead = {};
}

}  // namespace lyrecast
