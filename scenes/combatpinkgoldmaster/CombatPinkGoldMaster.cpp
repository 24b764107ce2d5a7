/*
 * Passes the pink battle's scene name to registerGoldMasterScene, which the blue battle uses too.
 */
#include "scenes/combatpinkgoldmaster/CombatPinkGoldMaster.h"

#include "scenes/combatyellowgoldmaster/CombatYellowGoldMaster.h"

namespace lyrecast {

void registerCombatPinkGoldMaster(GameRegistry& registry) { registerGoldMasterScene(registry, "combatpinkgoldmaster"); }

}  // namespace lyrecast
