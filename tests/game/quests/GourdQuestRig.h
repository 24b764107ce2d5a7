// What the gourd quests' scenarios share: a game whose list holds only the
// quests under test, the gourd intro's record where the chapter stands, a
// probe for the slots the quests hold empty, and readers of the counters.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "QuestScenario.h"
#include "engine/Log.h"
#include "engine/Value.h"
#include "game/quests/QuestKit.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Runtime.h"

namespace questtest {

// A quest asked after every other (first in the list): it fills each of its
// slots still empty with a routine that logs "<slot>" on the channel "probe",
// so a slot another quest holds (even with a routine that does nothing) is
// never logged.
inline constexpr const char* kProbeQuest = "SlotProbe";
inline constexpr const char* kProbeChannel = "probe";

inline void addSlotProbe(QuestScenario& s, std::vector<std::string> slots) {
    s.registry().addQuest(kProbeQuest, [slots](const std::string&, lyrecast::SetupSlots& setup,
                                               lyrecast::QuestManager& manager) {
        lyrecast::Runtime* rt = &manager.runtime();
        for (const std::string& slot : slots)
            lyrecast::claim(setup, slot, [rt, slot] { rt->log().write(kProbeChannel, slot); });
    });
}

// Before the first scene: the saved list (the probe, when added, first) and the
// gourd intro's record.
inline void startGame(QuestScenario& s, std::initializer_list<const char*> quests,
                      std::initializer_list<std::pair<const char*, zorv::Value>> intro = {}) {
    zorv::Value list = zorv::Value::table();
    if (s.registry().hasQuest(kProbeQuest)) list.asTable().push(zorv::Value(kProbeQuest));
    for (const char* q : quests) list.asTable().push(zorv::Value(q));
    s.common().set(lyrecast::kQuestListKey, list);
    zorv::Value data = zorv::Value::table();
    zorv::Value record = zorv::Value::table();
    for (const auto& [field, value] : intro) record.set(field, value);
    data.set("GourdIntro", record);
    s.common().set(lyrecast::kQuestDataKey, data);
}

// The probe's slots of the last scene start.
inline std::vector<std::string> probed(QuestScenario& s) { return s.sceneLog(kProbeChannel); }
inline bool probedSlot(QuestScenario& s, const std::string& slot) {
    const auto p = probed(s);
    return std::find(p.begin(), p.end(), slot) != p.end();
}

inline int field(QuestScenario& s, const std::string& quest, const std::string& name) {
    return lyrecast::intField(s.data(quest), name);
}

// How often a starter call was logged in the whole run.
inline int timesCalled(QuestScenario& s, const std::string& call) {
    int n = 0;
    for (const auto& text : s.logTexts(kStarterChannel))
        if (text == call) ++n;
    return n;
}

inline bool hasEntry(QuestScenario& s, const std::string& book, const std::string& entry) {
    const auto entries = s.logbook(book);
    return std::find(entries.begin(), entries.end(), entry) != entries.end();
}

}  // namespace questtest
