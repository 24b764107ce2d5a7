/*
 * Picks the scene a launch goes on to, falling back to the title screen when no usable saved scene
 * is found.
 */
#include "scenes/quickstart/QuickStart.h"

#include <string>

#include "engine/DataIndex.h"
#include "engine/Engine.h"
#include "engine/Errors.h"
#include "engine/Log.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "scenes/titlescreen/TitleScreen.h"

namespace lyrecast {

namespace {

void chooseScene(zorv::Engine& engine) {
    std::string scene;
    try {
        // If this throws, the assignment does not happen and scene stays empty, which leads to the
        // title below.
        scene = engine.resumeScene();
    } catch (const zorv::DataError& e) {
        engine.log().write("log", std::string(e.what()) + ": opening the title");
    }
    if (!scene.empty() && !engine.dataIndex().hasScene(scene)) {
        engine.log().write("log", "unknown saved scene '" + scene + "': opening the title");
        scene.clear();
    }
    if (scene.empty()) {
        engine.switchScene(kTitleScreenScene);
        return;
    }
    // Set before the switch, since it applies to the next scene load.
    engine.setRestoreSoundOnNextScene(true);
    engine.switchScene(scene);
}

void start(Runtime& rt) {
    zorv::Engine* engine = &rt.engine();
    // The zero-delay timer keeps the switch from happening while this scene is still starting.
    rt.timer().setTimeout(TimerRoutine([engine] { chooseScene(*engine); }), 0);
}

}  // namespace

void registerQuickStart(GameRegistry& registry) { registry.addScene(kQuickStartScene, start); }

}  // namespace lyrecast
