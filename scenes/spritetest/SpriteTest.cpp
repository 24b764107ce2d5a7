#include "scenes/spritetest/SpriteTest.h"

#include "engine/Camera.h"
#include "engine/Scene.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace {

void start(Runtime& rt) {
    rt.scene().getAs<zorv::Camera>("MainCamera").setCurrentCamera();
    // The HUD camera must be there; the engine draws every camera's view
    // itself and has no separate HUD view to hand it.
    rt.scene().getAs<zorv::Camera>("HudCamera");
}

}  // namespace

void registerSpriteTest(GameRegistry& registry) { registry.addScene("spritetest", start); }

}  // namespace lyrecast
