// combatwolfupslope: a wolf battle scene; its row of the table, its start and its
// data are described in scenes/combatwolfmountain/CombatWolfMountain.h.
#pragma once

namespace lyrecast {

class GameRegistry;

void registerCombatWolfUpslope(GameRegistry& registry);

}  // namespace lyrecast
