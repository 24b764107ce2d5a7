// What every story quest uses: its slots, its data, its starters and its
// next-frame changes.
//
// A quest is a routine (scene, slots, manager) registered by name in
// registerQuests (game/quests/Quests.h). The manager calls every quest of the
// saved list at each scene start, from the last to the first (collection),
// and then runs the filled slots in passes, in no defined order (execution).
// A quest's collection
//   1. gives its data's missing fields their defaults (giveDefaults: an older
//      save is upgraded in place), then does its collection work (adding
//      quests, test values, changes made on entering the scene);
//   2. claims slots (claim): a slot a later quest of the list filled first is
//      left as it is.
// A slot routine reaches the scene only through the scene's starters
// (startScene / startSceneWithCallbacks, whose arguments are those of the
// starter's row, game/quests/StarterTable.h). A change that another slot of
// the same scene start reads is made on the next frame (nextFrame), so every
// slot of the start sees the value of the collection.
//
// Layout of a quest file pair game/quests/<Quest>.h/.cpp:
//   header: what the quest carries in the story, its data table (field,
//     default, meaning), the quests it adds, then
//       inline constexpr const char* k<Quest>Quest = "<Quest>";
//       void Quest_<Quest>(const std::string& scene, SetupSlots& slots, QuestManager& manager);
//   source: the defaults as one table, one routine per scene (or a table of
//     rows where the scenes share a shape), and Quest_<Quest> calling them.
// Registering: one line in registerQuests (Quests.cpp), in the list's order.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "engine/Callback.h"
#include "engine/Value.h"
#include "game/quests/StarterTable.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

// A field and its default.
struct QuestDefault {
    const char* field;
    zorv::Value value;
};

// Sets each field the data lacks (nil) to its default; fields already there
// are kept as they are.
void giveDefaults(const zorv::Value& data, std::initializer_list<QuestDefault> defaults);

// Fills the slot with the routine unless a quest filled it first. Returns
// whether this call filled it.
bool claim(SetupSlots& slots, const std::string& slot, zorv::Fn<void()> routine);

// Runs the routine in a zero-second timeout: at the next frame's timer pass.
void nextFrame(QuestManager& manager, zorv::Fn<void()> routine);

// Unlocks one of the game's own progress achievements.
void unlockProgress(QuestManager& manager, const std::string& id);

// Calls the scene's starter of that name with the manager and the arguments
// (each passed as its starter row's type: a text literal as std::string, a
// stage as int). A starter without a result:
template <class... A>
void startScene(QuestManager& manager, const std::string& starter, A&&... args) {
    manager.runtime().callStarter<void>(starter, manager, std::forward<A>(args)...);
}
// A starter that returns its callbacks table.
template <class... A>
std::shared_ptr<StarterCallbacks> startSceneWithCallbacks(QuestManager& manager, const std::string& starter,
                                                          A&&... args) {
    auto callbacks =
        manager.runtime().callStarter<std::shared_ptr<StarterCallbacks>>(starter, manager, std::forward<A>(args)...);
    if (!callbacks) throw zorv::GameError("starter " + starter + " returned no callbacks");
    return callbacks;
}

// The number field as a whole number (0 when absent).
int intField(const zorv::Value& data, const std::string& field);

// Whether the name is one of the names (an array of C strings, or any range).
template <class Names>
bool among(const Names& names, const std::string& name) {
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

}  // namespace lyrecast
