// fixturequest: a small scene of our own data set up by quests. Its start
// makes the quest manager (no hero, no camera) and starts it; its starters:
//   startWell(manager)     registers the scene entity "Well" under "Well";
//   startLantern(manager)  asks the manager for "Well" (so it waits for
//                          startWell), fades "Lantern" in on the thread
//                          "Lantern" and returns the lantern's slots, whose
//                          onLit is raised when the lantern is fully lit.
// Both write a line on the log channel "fixturequest".
#pragma once

#include <memory>

#include "engine/Callback.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kFixtureQuestScene = "fixturequest";

struct FixtureLantern {
    zorv::Slot<void()> onLit;
};

void registerFixtureQuest(GameRegistry& registry);

}  // namespace lyrecast
