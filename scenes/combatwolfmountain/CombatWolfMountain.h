// The three wolf battle scenes (the family in game/combat/wolf/WolfBattle.h):
// "combatwolfmountain" (this folder), "combatwolfupslope" and
// "combatwolfupslope1" (their folders register through the same table).
//
//   scene                 victory          defeat          flag          weather
//   combatwolfmountain    summithead       switchback      neverLeave    "SnowFallWorldStorm" at
//                                                                        (-100, 150, -0.5), ray (300, -130, 0)
//   combatwolfupslope     upslopewoods2    upslopewoods2   alwaysLeave   "LeavesFallWorld" at
//   combatwolfupslope1    upslopewoods1    upslopewoods1   alwaysLeave   (-83, 226, -0.5), ray (120, -30, 0)
//
// start: the upslope scenes write persistence.common.volatile.resetMusic
// false; the package "wolfbattle" (the shared entities and actions of the
// duel) is loaded and WolfBattle_start builds and starts the battle; the
// scenes and the flag of the table are set; the weather emitter starts; the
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
