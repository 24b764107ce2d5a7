/*
 * Passes the blue battle's scene name to registerGoldMasterScene, which the pink battle uses too.
 */
#include "scenes/combatbluegoldmaster/CombatBlueGoldMaster.h"

#include "scenes/combatyellowgoldmaster/CombatYellowGoldMaster.h"

namespace lyrecast {

void registerCombatBlueGoldMaster(GameRegistry& registry) { registerGoldMasterScene(registry, "combatbluegoldmaster"); }

}  // namespace lyrecast
