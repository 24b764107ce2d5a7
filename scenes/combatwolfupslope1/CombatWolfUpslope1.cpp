/*
 * Registers the combatwolfupslope1 battle by name through the wolf scenes' shared table and start.
 */
#include "scenes/combatwolfupslope1/CombatWolfUpslope1.h"

#include "scenes/combatwolfmountain/CombatWolfMountain.h"

namespace lyrecast {

void registerCombatWolfUpslope1(GameRegistry& registry) { registerWolfBattleScene(registry, "combatwolfupslope1"); }

}  // namespace lyrecast
