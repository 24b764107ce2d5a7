/*
 * Starts the wolf duels from one static table. Registration looks a row up by scene name and binds
 * a pointer to it; on entry the scene's start reads that row to load the package, begin the battle
 * and place the weather. A new duel of this family needs a row here and a registration call, with
 * no start code of its own.
 */
#include "scenes/combatwolfmountain/CombatWolfMountain.h"

#include <array>

#include "engine/Engine.h"
#include "engine/Errors.h"
#include "engine/Persistence.h"
#include "game/combat/wolf/WolfBattle.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Fades.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace {

struct WolfScene {
    const char* name;
    const char* victory;
    const char* defeat;
    bool upslope;  // alwaysLeave and the music hand-over flag; else neverLeave
    bool leapAtOnce;
    const char* weather;
    zorv::Vector3 at, ray;
};

const std::array<WolfScene, 3>& wolfScenes() {
    static const std::array<WolfScene, 3> rows = {{
        {"combatwolfmountain", "summithead", "switchback", false, true, "SnowFallWorldStorm", {-100, 150, -0.5},
         {300, -130, 0}},
        {"combatwolfupslope", "upslopewoods2", "upslopewoods2", true, false, "LeavesFallWorld", {-83, 226, -0.5},
         {120, -30, 0}},
        {"combatwolfupslope1", "upslopewoods1", "upslopewoods1", true, true, "LeavesFallWorld", {-83, 226, -0.5},
         {120, -30, 0}},
    }};
    return rows;
}

const WolfScene& wolfScene(const std::string& name) {
    for (const auto& row : wolfScenes())
        if (name == row.name) return row;
    // A misspelt name fails here, while scenes are being registered, not later when the player
    // enters the battle.
    throw zorv::DataError("no wolf battle scene '" + name + "'");
}

void start(Runtime& rt, const WolfScene& s) {
    // Written for the upslope rows alone; the mountain scene leaves the flag as it finds it.
    if (s.upslope) rt.engine().persistence().commonVolatile().set("resetMusic", false);
    rt.loadPackage(wolfbattle::kPackage);
    // The arena comes back from its start, so the row's fields are filled in afterwards, still
    // before the fade in.
    auto arena = wolfbattle::WolfBattle_start(rt);
    arena->victoryScene = s.victory;
    arena->defeatScene = s.defeat;
    arena->leapAtOnce = s.leapAtOnce;
    if (s.upslope)
        arena->alwaysLeave = true;
    else
        arena->neverLeave = true;
    rt.loadPackage("ParticleEmitters");
    sceneEmitters(rt).setup(s.weather, {s.at, s.ray});
    transitionScene(rt);
}

}  // namespace

void registerWolfBattleScene(GameRegistry& registry, const std::string& scene) {
    // The row sits in a function-local static array, so the pointer held by the scene's start
    // stays valid for the rest of the program.
    const WolfScene* s = &wolfScene(scene);
    registry.addScene(s->name, [s](Runtime& rt) { start(rt, *s); });
}

void registerCombatWolfMountain(GameRegistry& registry) { registerWolfBattleScene(registry, "combatwolfmountain"); }

}  // namespace lyrecast
