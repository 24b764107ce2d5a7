/*
 * Registers the combatwolfupslope battle by name through the wolf scenes' shared table and start.
 */
#include "scenes/combatwolfupslope/CombatWolfUpslope.h"

#include "scenes/combatwolfmountain/CombatWolfMountain.h"

namespace lyrecast {

void registerCombatWolfUpslope(GameRegistry& registry) { registerWolfBattleScene(registry, "combatwolfupslope"); }

}  // namespace lyrecast
