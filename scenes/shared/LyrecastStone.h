// A stone that the sword wakes: one of the summit's three triangle stones
// (the grove's stones share it). Built from its triangle entity, it plays on
// its own thread "Stone<triangle>" (the triangle its subject) and holds the
// two emitters it starts once awake.
//
//   "StoneState"  -> "Stone"   asleep: nothing
//   "ActiveState" -> "Active"  the thread plays "stoneActivate"; at its point
//                              "startParticles" "ConcentricCircles" starts at
//                              the triangle's position and "LyrecastOmni"
//                              there with radius 1, the triangle's colour at
//                              alpha 128 and particle scale 0.025
//
// A state machine without entity events: start() starts it, stop() stops it
// and both emitters. Nothing is saved: every visit begins with sleeping
// stones. Scene content: the triangle entity and the action.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/Callback.h"
#include "engine/Value.h"
#include "game/runtime/StatefulEntity.h"

namespace zorv {
class CutsceneThread;
}

namespace lyrecast {

class Emitter;
class Runtime;

class LyrecastStone {
public:
    static constexpr const char* kThreadPrefix = "Stone";
    static constexpr const char* kActivate = "stoneActivate";
    static constexpr const char* kParticlesPoint = "startParticles";
    static constexpr double kOmniAlpha = 128;

    // A triangle the scene lacks is a GameError naming it.
    LyrecastStone(Runtime& runtime, std::string triangle);
    ~LyrecastStone();
    LyrecastStone(const LyrecastStone&) = delete;
    LyrecastStone& operator=(const LyrecastStone&) = delete;

    void start();
    void stop();
    void setStateWithName(const std::string& key, const zorv::ScriptArgs& args = {});
    std::optional<std::string> getStateName() const { return machine_.getStateName(); }
    const StatePtr& currentState() const { return machine_.currentState(); }
    bool awake() const { return getStateName() == std::optional<std::string>("Active"); }

    const std::string& triangle() const { return triangle_; }
    zorv::CutsceneThread& thread() const { return thread_; }

private:
    void startParticles();

    Runtime& runtime_;
    std::string triangle_;
    zorv::CutsceneThread& thread_;
    std::shared_ptr<Emitter> circles_, omni_;
    StatefulEntity machine_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

}  // namespace lyrecast
