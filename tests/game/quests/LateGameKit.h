// What the late-game quest tests share: a saved quest list to start from,
// won trigons and lit pedestals.
#pragma once

#include <string>
#include <vector>

#include "QuestScenario.h"
#include "engine/Persistence.h"
#include "engine/Value.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Statistics.h"

namespace questtest {

// The saved quest list a game resumes with (set before the first scene).
inline void useQuests(QuestScenario& s, const std::vector<std::string>& names) {
    zorv::Value list = zorv::Value::table();
    for (const auto& n : names) list.asTable().push(n);
    s.common().set(lyrecast::kQuestListKey, list);
}

// A won trigon of the colour ("gold", "pink", "blue"), counted in the
// statistics (a scene must be running).
inline void winTrigon(QuestScenario& s, const std::string& colour) {
    s.stats()->addTriangle("trigon_" + colour, colour);
}
inline void winAllTrigons(QuestScenario& s) {
    for (const char* c : {"gold", "pink", "blue"}) winTrigon(s, c);
}

// The grove's pedestal of the colour lit.
inline void lightPedestal(QuestScenario& s, const std::string& colour) {
    s.engine().persistence().setScene("summittowercaves").set(colour + "Active", true);
}

// The resume-scene override of the engine branch ("" when none).
inline std::string resumeScene(QuestScenario& s) {
    return s.engine().persistence().engineBranch().get(zorv::Persistence::kResumeOverrideKey).stringOr("");
}

// Runs frames until the scene has been loaded once more (false after the
// seconds given): the end of a capture's fade, into the restart scene.
inline bool runToNextStartOf(QuestScenario& s, const std::string& scene, double seconds, std::size_t loadsBefore) {
    for (double t = 0; t < seconds; t += 0.1) {
        if (s.logTexts("scene", "load " + scene).size() > loadsBefore) return s.scene() == scene;
        s.run(0.1);
    }
    return false;
}
// A capture by the ghoul of that starter's latest set-up, played to the next
// start of the restart scene.
inline bool captureInto(QuestScenario& s, const std::string& ghoulStarter, const std::string& restart) {
    const std::size_t loads = s.logTexts("scene", "load " + restart).size();
    s.raise(ghoulStarter, "onKill");
    return runToNextStartOf(s, restart, 20, loads);
}

inline int intOf(const zorv::Value& record, const std::string& field) {
    return static_cast<int>(record.get(field).numberOr(-1));
}

}  // namespace questtest
