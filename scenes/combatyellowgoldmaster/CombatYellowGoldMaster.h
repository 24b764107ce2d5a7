// The three boss battle scenes, one per trigon colour (the battle itself is
// game/boss/GoldMasterBattle.h): "combatyellowgoldmaster" (this folder),
// "combatpinkgoldmaster" and "combatbluegoldmaster" (their folders register
// through the same table).
//
//   scene    colour stage        triangle tint         hero tint             return scene
//   yellow   tri-beam            none                  none                  mountainmeadow
//   pink     sky strike          (255, 205, 170, 255)  (245, 205, 190, 255)  islandcave
//   blue     rainbow ground beam (140, 255, 255, 255)  (180, 190, 235, 255)  hugetree
//
// start: the package "goldmasterbattle"; the set-up with the scene's tint
// (the hero's tint on "Rezuze"); the dressing emitters, started at once; the
// three "lightningStorm" emitters (ray (150, 0, 0), not started), whose bolt
// raises the arena's ambient light to full for 1 s; the storms bound to the
// arena's hooks; both return scenes; the arena's start; the fade in. The
// yellow scene dresses itself before the set-up and names its return scene
// after the start (the arena reads it only when the battle ends).
//
// Storms (origin; scale y): 1 (-40, 80, 20; 0.57), 2 (-40, 90, 20; 0.65),
// 3 (-40, 130, 20; 1); in pink storm 2 stands where storm 1 does. Starting a
// storm sets its frequency to 2; the hooks:
//   onIntroStart                  start storm 1
//   onPingPongGather              stop all
//   the colour stage's start      start storm 2 (onTriBeamStart, onDFAStart,
//                                 onRainbowStart)
//   the colour stage's blow       stop all (onTriBeamShoot, onDFABeforeImpact,
//                                 onSpawnRainbow)
//   onFinalePatternStart          start storm 3
//   onFinaleOutlinesFilled        stop all
//
// A combat scene has no traveller, quest manager, inventory or exits: the
// arena is the whole scene, and every visit fights from the beginning.
//
// Scene data (data/scenes/<scene>.json): the triangle's family, the hero, the
// camera and its focus, the HUD, the overlays, the colour stages' entities
// and the named positions; the actions are the package's.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace lyrecast {

class Emitter;
class GameRegistry;
class Runtime;

namespace goldmaster {
class Arena;
}

// What a boss scene keeps for its life: the arena, the dressing and the
// storms (the scene's one object of this type).
struct TrigonBattleScene {
    std::shared_ptr<goldmaster::Arena> arena;
    std::vector<std::shared_ptr<Emitter>> dressing;
    std::array<std::shared_ptr<Emitter>, 3> storms;

    // Storm n (1 to 3) at frequency 2; all three stopped.
    void startStorm(int n);
    void stopStorms();
};

// The scene's TrigonBattleScene; nullptr outside a boss scene.
TrigonBattleScene* trigonBattleScene(Runtime& runtime);

// Registers the boss scene of that name (one of the table's).
void registerGoldMasterScene(GameRegistry& registry, const std::string& scene);
void registerCombatYellowGoldMaster(GameRegistry& registry);

}  // namespace lyrecast
