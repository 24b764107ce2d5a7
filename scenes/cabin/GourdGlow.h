// A glow of the cabin's tadpole puzzle: it follows the tadpole the player
// has picked, and stays half lit once that tadpole has reached the gourd.
//
//   "InactiveState"            -> "Inactive"  nothing shown
//   "ActiveState" (tadpole)    -> "Active"    follows the tadpole's entity,
//                                             fades to the glow's own near-fade
//                                             alpha, then switches its near-fade
//                                             on; stopped: near-fade off and a
//                                             pending fade end is dropped
//   "DoneState"                -> "Done"      fades to 0.5; stopped: to 0
//
// A fade plays "gourdGlowFade" (its element "alpha" given the target) on the
// thread named after the glow entity. start() switches the near-fade off and
// starts the machine. Scene content: the glow entity and the action.
#pragma once

#include <optional>
#include <string>

#include "engine/Callback.h"

#include "engine/Entity.h"
#include "game/runtime/StatefulEntity.h"

namespace zorv {
class CutsceneThread;
}

namespace lyrecast {

class Runtime;

namespace cabin {

class GourdGlow {
public:
    static constexpr const char* kFadeAction = "gourdGlowFade";
    static constexpr double kDoneAlpha = 0.5;

    // A glow entity the scene lacks is a GameError naming it.
    GourdGlow(Runtime& runtime, std::string entity);
    GourdGlow(const GourdGlow&) = delete;
    GourdGlow& operator=(const GourdGlow&) = delete;

    void start();
    void stop();
    void setStateWithName(const std::string& key, const zorv::ScriptArgs& args = {});
    std::optional<std::string> getStateName() const { return machine_.getStateName(); }

    const std::string& entityName() const { return entity_; }
    zorv::CutsceneThread& thread() const { return thread_; }

private:
    class ActiveState;
    void fadeTo(double alpha);

    Runtime& runtime_;
    std::string entity_;
    zorv::CutsceneThread& thread_;
    StatefulEntity machine_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

}  // namespace cabin
}  // namespace lyrecast
