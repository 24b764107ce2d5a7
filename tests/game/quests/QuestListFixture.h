// A scenario that starts from a saved quest list of its own, for tests of a
// few quests without the rest of the story around them.
#pragma once

#include <initializer_list>
#include <string>

#include "QuestScenario.h"
#include "engine/Value.h"
#include "game/runtime/QuestManager.h"

namespace questtest {

// Saves the list as the game's active quests, before the first scene starts.
inline void saveQuestList(QuestScenario& s, std::initializer_list<const char*> quests) {
    zorv::Value list = zorv::Value::table();
    for (const char* q : quests) list.asTable().push(zorv::Value(q));
    s.common().set(lyrecast::kQuestListKey, list);
}

// Quests that another quest adds, registered as quests that claim nothing, so
// that adding them is seen and their own claims stay out of the test.
inline void standInQuests(QuestScenario& s, std::initializer_list<const char*> quests) {
    for (const char* q : quests)
        s.registry().addQuest(q, lyrecast::Quest([](const std::string&, lyrecast::SetupSlots&,
                                                    lyrecast::QuestManager&) {}));
}

// The record field as a whole number; -1 when it is missing.
inline int field(QuestScenario& s, const char* quest, const char* name) {
    return static_cast<int>(s.data(quest).get(name).numberOr(-1));
}

}  // namespace questtest
