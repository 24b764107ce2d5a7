/*
 * Registers three quiet scenes, each of which makes one dawn-music object for its cue when it
 * starts and keeps it in the scene's cast.
 */
#include "scenes/fixturedawn/FixtureDawn.h"

#include <string>

#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/songmagic/PinkDawnMusic.h"

namespace lyrecast {

void registerFixtureDawn(GameRegistry& registry) {
    const std::pair<const char*, const char*> scenes[] = {
        {"fixturedawna", "pinkDawn"}, {"fixturedawnb", "pinkDawn"}, {"fixturedawnc", "pinkDawn2Lakeshore"}};
    for (const auto& [scene, cue] : scenes) {
        // The start runs after this loop has ended, so it captures its own string copy of the cue.
        const std::string region = cue;
        registry.addScene(scene, [region](Runtime& rt) {
            auto cast = rt.sceneObject<FixtureDawnCast>([] { return std::make_shared<FixtureDawnCast>(); });
            cast->dawnMusic = rt.setupObject<PinkDawnMusic>(PinkDawnMusic::kPackage, region);
        });
    }
}

}  // namespace lyrecast
