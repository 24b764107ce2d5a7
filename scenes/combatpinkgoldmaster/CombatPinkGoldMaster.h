// The pink boss battle scene "combatpinkgoldmaster": a row of the table in
// scenes/combatyellowgoldmaster/CombatYellowGoldMaster.h.
#pragma once

namespace lyrecast {

class GameRegistry;

void registerCombatPinkGoldMaster(GameRegistry& registry);

}  // namespace lyrecast
