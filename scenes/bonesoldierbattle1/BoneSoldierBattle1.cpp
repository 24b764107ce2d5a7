/*
 * Sets up the bone-soldier duel and decides where the hero goes afterwards. The RezuzeKiller
 * object answers whether a defeat leads to the cabin, and that answer picks both the difficulty
 * and the route out. Smoke, music and drifting particles are added once the battle has been
 * started.
 */
#include "scenes/bonesoldierbattle1/BoneSoldierBattle1.h"

#include <memory>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "game/combat/bonesoldier/BoneSoldierBattle.h"
#include "game/hero/RezuzeKiller.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace {

void start(Runtime& rt) {
    rt.loadPackage("bonesoldierbattle");
    // Reset before the battle starts, so that a value left by an earlier duel does not carry over.
    rt.engine().persistence().root().set(bone::kInitiallyHitKey, false);
    auto killer = rt.sceneObject<RezuzeKiller>([&rt] { return std::make_shared<RezuzeKiller>(rt); });
    killer->start();

    const bool easy = !killer->shouldFadeToCabin();
    RezuzeKiller* k = killer.get();
    Runtime* r = &rt;
    bone::BattleOptions options;
    options.onBattleEnd = zorv::Fn<void()>([r, k] {
        // Only the exact result "victory" counts as a win; a missing result reads as "" and is
        // treated as a defeat. A defeat leads to the cabin only if shouldFadeToCabin() holds, so
        // in easy mode both outcomes return to the adventure.
        const bool victory = r->engine().persistence().root().get(bone::kResultKey).stringOr("") == "victory";
        if (victory || !k->shouldFadeToCabin())
            k->fadeToAdventure();
        else
            k->fadeToCabin();
    });
    options.easyMode = easy;
    bone::bonesoldierbattle_start(rt, options);

    ParticleEmitters& emitters = sceneEmitters(rt);
    emitters.setup("BoneSmoke1", {rt.scene().position("smoke1")});
    emitters.setup("BoneSmoke2", {rt.scene().position("smoke2")});
    emitters.setup("BoneSmoke3", {rt.scene().position("smoke3")});

    // The game's music level, not the player's music setting.
    rt.engine().audio().setMusicVolume(1);
    rt.engine().audio().beginMusicCue("Bones");

    emitters.setup("BoneUpward", {zorv::Vector3{-20, -10, 10}, zorv::Vector3{40, 0, 0}, zorv::Colour{255, 175, 165, 155}, 0.4});
    emitters.setup("EvilBits", {zorv::Vector3{-20, -10, 20}, zorv::Vector3{40, 0, 0}});
}

}  // namespace

void registerBoneSoldierBattle1(GameRegistry& registry) { registry.addScene(bone::kScene, start); }

}  // namespace lyrecast
