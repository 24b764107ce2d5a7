// The blue boss battle scene "combatbluegoldmaster": a row of the table in
// scenes/combatyellowgoldmaster/CombatYellowGoldMaster.h.
#pragma once

namespace lyrecast {

class GameRegistry;

void registerCombatBlueGoldMaster(GameRegistry& registry);

}  // namespace lyrecast
