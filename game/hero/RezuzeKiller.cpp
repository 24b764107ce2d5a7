/*
 * Routes the hero to another scene after a capture or a defeat, and records in the save tree where
 * she came from and which state the cabin should find her in. The object holds nothing but the
 * runtime, so what one killer writes in the adventure scene another can read in the battle scene.
 * fadeToSkeleton() writes the scene and node, fadeToAdventure() later follows that scene, and
 * fadeToCabin() leaves for the cabin once updateCabinState() has settled the state.
 */
#include "game/hero/RezuzeKiller.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/Errors.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "engine/Value.h"
#include "game/runtime/Fades.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/SceneHelpers.h"

namespace lyrecast {

namespace {

std::string keyName(const char* key) { return std::string("save key persistence.common.") + key; }

}  // namespace

RezuzeKiller::RezuzeKiller(Runtime& runtime) : runtime_(runtime) {}

void RezuzeKiller::start() {
    zorv::Value common = runtime_.engine().persistence().common();
    if (common.get(kCabinStateKey).isNil()) common.set(kCabinStateKey, kNothing);
    else (void)cabinState();  // a broken value is reported here, not at the cabin
}

std::string RezuzeKiller::presentScene() const { return runtime_.scene().name(); }

int RezuzeKiller::cabinState() const {
    const zorv::Value v = runtime_.engine().persistence().common().get(kCabinStateKey);
    if (v.isNil()) return kNothing;
    // Past this test the value is exactly 0, 1 or 2, so the cast loses nothing; 1.5 is reported as
    // broken.
    if (!v.isNumber() || (v.asNumber() != 0 && v.asNumber() != 1 && v.asNumber() != 2))
        throw zorv::DataError(keyName(kCabinStateKey) + ": expected 0, 1 or 2, found " + v.toString());
    return static_cast<int>(v.asNumber());
}

std::optional<std::string> RezuzeKiller::rememberedScene() const {
    const zorv::Value v = runtime_.engine().persistence().common().get(kAdventureSceneKey);
    if (v.isNil()) return std::nullopt;
    if (!v.isString()) throw zorv::DataError(keyName(kAdventureSceneKey) + ": expected a scene name, found " + v.kindName());
    return v.asString();
}

std::optional<int> RezuzeKiller::getRezuzeAdventureNode() const {
    const zorv::Value v = runtime_.engine().persistence().common().get(kNodeKey);
    if (v.isNil()) return std::nullopt;
    if (!v.isNumber() || std::floor(v.asNumber()) != v.asNumber())
        throw zorv::DataError(keyName(kNodeKey) + ": expected a node number, found " + v.toString());
    return static_cast<int>(v.asNumber());
}

// With no scene remembered, the empty optional differs from the name, so the answer is true.
bool RezuzeKiller::shouldFadeToCabin() const { return rememberedScene() != std::string(kNoCabinScene); }

void RezuzeKiller::updateCabinState() {
    const std::string scene = presentScene();
    // In the battle scene the state set at the capture has to stand: fadeToSkeleton() settled it
    // from the scene she was caught in, and the battle's own name says nothing about that.
    if (scene == kBattleScene || scene == kNoCabinScene || rememberedScene() == std::string(kNoCabinScene)) return;
    runtime_.engine().persistence().common().set(kCabinStateKey, isSideB(scene) ? kWakeUp : kUnconscious);
}

void RezuzeKiller::fadeToSkeleton(int node) {
    updateCabinState();
    zorv::Value common = runtime_.engine().persistence().common();
    // Written before the fade, as fadeToAdventure() takes its way back from this key.
    common.set(kAdventureSceneKey, presentScene());
    common.set(kNodeKey, node);
    fadeToScene(runtime_, kBattleScene, kFadeColour);
}

void RezuzeKiller::fadeToCabin() {
    updateCabinState();
    fadeToScene(runtime_, kCabinScene, kFadeColour);
}

void RezuzeKiller::fadeToAdventure() {
    zorv::check(presentScene() == kBattleScene, std::string("RezuzeKiller.fadeToAdventure is only for the scene ") +
                                                    kBattleScene + ", not '" + presentScene() + "'");
    const std::optional<std::string> scene = rememberedScene();
    if (!scene) {
        // The battle was opened by name, not by a capture: nothing to go back
        // to, so she goes where a beaten hero goes.
        runtime_.log().write("log", "RezuzeKiller.fadeToAdventure: no adventure scene remembered (" +
                                        keyName(kAdventureSceneKey) + " is absent): to " + kCabinScene);
        fadeToScene(runtime_, kCabinScene, kFadeColour);
        return;
    }
    // The keys are not cleared here, so getRezuzeAdventureNode() can still give the node in the
    // scene she returns to.
    fadeToScene(runtime_, *scene, kFadeColour);
}

void RezuzeKiller::reset() {
    zorv::Value common = runtime_.engine().persistence().common();
    // Empty values read as absent: cabinState() then gives kNothing, and the readers of the scene
    // and the node give nullopt.
    common.set(kCabinStateKey, zorv::Value());
    common.set(kAdventureSceneKey, zorv::Value());
    common.set(kNodeKey, zorv::Value());
}

void registerRezuzeKiller(GameRegistry& registry) {
    registry.addPackage<RezuzeKiller>(RezuzeKiller::kPackage,
                                      [](Runtime& rt) { return std::make_shared<RezuzeKiller>(rt); });
}

}  // namespace lyrecast
