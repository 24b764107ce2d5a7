// The three wolf battle scenes (the family in game/combat/wolf/WolfBattle.h):
// "combatwolfmountain" (this folder), "combatwolfupslope" and
// "combatwolfupslope1" (their folders register through the same table).
//
//   scene                 victory          defeat          flag          leap at once  weather
//   combatwolfmountain    summithead       switchback      neverLeave    yes           "SnowFallWorldStorm" at
//                                                                                      (-100, 150, -0.5), ray (300, -130, 0)
//   combatwolfupslope     upslopewoods2    upslopewoods2   alwaysLeave   no            "LeavesFallWorld" at
//   combatwolfupslope1    upslopewoods1    upslopewoods1   alwaysLeave   yes           (-83, 226, -0.5), ray (120, -30, 0)
//
// start: the upslope scenes write persistence.common.volatile.resetMusic
// false; the package "wolfbattle" (the shared entities and actions of the
// duel) is loaded and WolfBattle_start builds and starts the battle; the
// scenes, the flag and the leap at once (no pause before a leap, the
// arena's leapAtOnce) of the table are set; the weather emitter starts; the
// scene fades in from the colour of the switch that led here.
//
// Scene data (data/scenes/<scene>.json): only what a scene has of its own (its
// background); everything of the duel is in data/packages/wolfbattle.json.
#pragma once

#include <string>

namespace lyrecast {

class GameRegistry;

// Registers the wolf battle scene of that name (one of the table's).
void registerWolfBattleScene(GameRegistry& registry, const std::string& scene);
void registerCombatWolfMountain(GameRegistry& registry);

}  // namespace lyrecast
