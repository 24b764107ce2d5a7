// MoonEffects: the moon-phase scenes at the dark and the bright moon.
//
// In every side-B scene (isSideB), by the engine's moon segment at the
// collection: at the dark moon (0) the "darkmoon" theme, the storm ambiance
// (over the pond, in the hollow tree or plain; the flooded temples keep their
// well ambiance) and the scene's rain where it has a "startRain" starter (not
// in the hollow tree); at the bright moon (4) the "brightmoon" theme only.
// Nothing in other segments, nothing outside side B. It keeps no data, so a
// segment change counts from the next scene start on.
//
// The last quest of the new game's list: among those quests it claims first.
#pragma once

#include <string>

#include "game/runtime/Registry.h"

namespace lyrecast {

class QuestManager;

inline constexpr const char* kMoonEffectsQuest = "MoonEffects";

void Quest_MoonEffects(const std::string& scene, SetupSlots& slots, QuestManager& manager);

}  // namespace lyrecast
