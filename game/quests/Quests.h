// The story quests: registerQuests registers every quest of game/quests/ by
// name with the game's registry (registerGame calls it). A peer adding a
// quest adds its file pair (see game/quests/QuestKit.h for the layout) and one
// line to registerQuests, in the order of the list there; a starter the quest
// calls gets its row in the starter table (game/quests/StarterTable.cpp).
#pragma once

namespace lyrecast {

class GameRegistry;

void registerQuests(GameRegistry& registry);

}  // namespace lyrecast
