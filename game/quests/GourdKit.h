// What the gourd quests share (GoldGourds, PinkGourds, BlueGourds): the
// hidden gourd of a scene, the colour's progress, and the outcome of a trigon
// battle as the scene the battle returns to reads it.
//
// The hidden gourd (hideGourd, run inside a `gourd` slot): when the scene's
// gourd is not collected yet, the scene's startHidingGourd sets up its
// song-mode puzzle and registers the gourd as "Gourd"; one frame later the
// scene's mushroom controller, when it has one, learns that a gourd waits
// (gourdAvailable), so a mushroom vision shows it. Returns the gourd, or
// nullptr when it was collected before.
//
// Colour progress (statistics of getStats): a colour's gourds are complete
// when its gourd share is at least 1; its trigon is not yet collected while
// its trigon share is at most 0.
//
// Battle outcomes: persistedHearts is the hero's hearts as this scene start
// found them (the hero's health when the scene has a hero, else the saved
// hearts); 0 means the battle the hero comes back from was lost.
// battleResult is the key "battleResult" of a combat scene's save branch (nil
// when the scene never ran). survivedWolfBattle reads a wolf battle's own
// outcome ("leave" or "murdered": survived, "won": lost) and the hearts only
// where the branch holds none, since a moon refill at the start may have
// restored the hearts after a lost battle.
//
// A trigon defeat's hint: addTrigonHint adds the entry of the loss count (1
// for the first loss, ...) from the list given to the narrator's book
// "ARCHETYPE"; counts beyond the list add nothing.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/Value.h"
#include "game/runtime/Registry.h"

namespace lyrecast {

class Gourd;
class QuestManager;

inline constexpr const char* kGourdObject = "Gourd";
inline constexpr const char* kArchetypeBook = "ARCHETYPE";
inline constexpr int kDarkMoon = 0;
inline constexpr int kBrightMoon = 4;

// Whether the scene is one of the list.
bool sceneAmong(const std::string& scene, std::initializer_list<std::string_view> scenes);

// The engine's moon segment now (0 to 7).
int moonSegment(QuestManager& manager);

Gourd* hideGourd(QuestManager& manager, const std::string& scene);
// Claims the slot `gourd` of a moon gourd: hidden (hideGourd) only while the
// moon, read when the slot runs, is the colour's moon.
void claimMoonGourd(SetupSlots& slots, QuestManager& manager, const std::string& scene, int moon);

bool gourdsComplete(QuestManager& manager, const std::string& colour);
bool trigonNotCollected(QuestManager& manager, const std::string& colour);
// The colour's trigon share is at least 1.
bool trigonComplete(QuestManager& manager, const std::string& colour);
bool gourdCollected(QuestManager& manager, const std::string& scene);
bool trigonCollected(QuestManager& manager, const std::string& scene);

int persistedHearts(QuestManager& manager);
zorv::Value battleResult(QuestManager& manager, const std::string& combatScene);
bool survivedWolfBattle(QuestManager& manager, const std::string& combatScene);

// Another quest's record as it stands in the save (nil when it has none),
// read without making one.
zorv::Value peekQuestData(QuestManager& manager, const std::string& quest);

void addTrigonHint(QuestManager& manager, int lossCount, std::initializer_list<const char*> hints);
void addLogbook(QuestManager& manager, const std::string& book, const std::string& entry, bool notify = true);

}  // namespace lyrecast
