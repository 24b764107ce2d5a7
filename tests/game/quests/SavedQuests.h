// Small steps on the save of a quest scenario that the megatome quests' tests
// share: the saved quest list before the first scene, and a look-up in a list
// of names.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "QuestScenario.h"

namespace questtest {

inline void setQuestList(QuestScenario& s, const std::vector<std::string>& names) {
    zorv::Value list = zorv::Value::table();
    for (const auto& n : names) list.asTable().push(n);
    s.common().set(lyrecast::kQuestListKey, list);
}

inline bool holds(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace questtest
