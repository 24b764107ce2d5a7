/*
 * Lets a scene load a stored save: its start arms a one-second timer, whose callback looks the
 * snapshot up by name, restores it over the engine's persistence and switches to the scene it
 * names. The configuration check and the lookup both come before the restore, so a refusal or an
 * unknown name leaves the save untouched.
 */
#include "scenes/warpzone/WarpZone.h"

#include "engine/Config.h"
#include "engine/DataIndex.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Persistence.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

const std::map<std::string, std::string>& warpZoneSnapshots() {
    static const std::map<std::string, std::string> snapshots = {
        {"ExitVerarUva.bin", "snapshots/ExitVerarUva.bin"},
    };
    return snapshots;
}

namespace {

void restore(zorv::Engine& engine) {
    zorv::EventLog& log = engine.log();
    if (!engine.config().flag("developer")) {
        log.write("error", std::string("warpzone: restoring the save snapshot ") + kWarpZoneSnapshot +
                               " is refused: it needs \"developer\": true in the configuration file");
        return;
    }
    const auto it = warpZoneSnapshots().find(kWarpZoneSnapshot);
    if (it == warpZoneSnapshots().end())
        throw zorv::DataError(std::string("warpzone: no save snapshot named ") + kWarpZoneSnapshot);
    // Whether a scene was saved must be read before restoreSnapshot; afterwards "theScene" is the
    // snapshot's own.
    zorv::Persistence& save = engine.persistence();
    // A saved game's sound settings are applied on the scene the snapshot opens.
    const bool hadScene = !save.engineBranch().get("theScene").isNil();
    if (hadScene) engine.setRestoreSoundOnNextScene(true);
    save.restoreSnapshot(engine.dataIndex().dataDir() + "/" + it->second);
    log.write("log", std::string("warpzone: restored ") + kWarpZoneSnapshot + (hadScene ? " over a saved game" : ""));
    // Read from the restored tree. If it is missing or empty, the warp zone stays open with the
    // save already replaced.
    const std::string scene = save.engineBranch().get("theScene").stringOr("");
    if (scene.empty()) {
        log.write("error", std::string("warpzone: the snapshot ") + kWarpZoneSnapshot + " names no scene to open");
        return;
    }
    engine.switchScene(scene);
}

void start(Runtime& rt) {
    zorv::Engine* engine = &rt.engine();
    // The pointer is captured by value because the callback runs after start has returned.
    rt.timer().setTimeout(TimerRoutine([engine] { restore(*engine); }), 1.0);
}

}  // namespace

void registerWarpZone(GameRegistry& registry) { registry.addScene("warpzone", start); }

}  // namespace lyrecast
