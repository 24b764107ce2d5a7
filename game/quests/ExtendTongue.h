// ExtendTongue: the stone head's tongue bridge in upslopewoods4 and the
// drag-move tutorial of mountainpassback. In the new game's list from the
// start; UpslopeWoodsTour adds it again on entering upslopewoods3 (no change
// while the list holds it).
//
// upslopewoods4, slot tongue: the bridge shown and passable once extended
// (startExtendedTongue); before, the extendable tongue, whose
// onTongueExtended adds ChaseOldBones, records `extended` and unlocks
// "ACTIVATE_RAINBOW_BRIDGE". mountainpassback, slot tutorial: the drag-move
// tutorial once.
//
// Data (common.Quest_Data.ExtendTongue): moveTutorial 0 (1 once shown);
// extended absent until the tongue extends (read by UpslopeWoodsTour).
#pragma once

#include <string>

#include "game/runtime/Registry.h"

namespace lyrecast {

class QuestManager;

inline constexpr const char* kExtendTongueQuest = "ExtendTongue";

void Quest_ExtendTongue(const std::string& scene, SetupSlots& slots, QuestManager& manager);

}  // namespace lyrecast
