#include "scenes/emptytest/EmptyTest.h"

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace {

constexpr int kPlays = 50;
constexpr double kSpacing = 0.5;
const char* const kSound = "QOV/trigon/groundBeamShatter";

void start(Runtime& rt) {
    rt.scene().getAs<zorv::Camera>("MainCamera").setCurrentCamera();
    zorv::Engine* engine = &rt.engine();
    // Every play has its own routine, so the fifty timeouts are fifty timers.
    for (int i = 1; i <= kPlays; ++i)
        rt.timer().setTimeout(TimerRoutine([engine] { engine->audio().playEvent(kSound); }), i * kSpacing);
}

}  // namespace

void registerEmptyTest(GameRegistry& registry) { registry.addScene("emptytest", start); }

}  // namespace lyrecast
