// A stone that the sword wakes: one of the summit's three triangle stones or
// one of the trigon grove's pedestals. Built from its triangle entity, it
// plays on its own thread "Stone<triangle>" (the triangle its subject) and
// holds the two emitters it starts once awake.
//
//   "InactiveState" -> "Inactive"  (pedestal) its trigon is missing, or the
//                                  gold pedestal is not lit yet
//   "StoneState"    -> "Stone"     asleep, ready to be lit; a pedestal's spume
//                                  starts (and keeps running once it is lit)
//   "ActiveState"   -> "Active"    the thread plays "stoneActivate" (with a
//                                  pedestal "stoneIllumination" beside it on
//                                  its illumination); onActivated is raised; at
//                                  the point "startParticles" "ConcentricCircles"
//                                  starts at the triangle's position and
//                                  "LyrecastOmni" there with radius 1, the
//                                  triangle's colour at alpha 128 and particle
//                                  scale 0.025
// Every state of a pedestal shows its dark triangle fully opaque.
//
// A pedestal's stone also claims the walks aimed at it: while it is active
// (started), a walk request whose touch lies within 24 units of the triangle
// aims the hero's interest line at the triangle (scale 0.5, no offset, no
// select sound) and goes on without the line. The wrapper stays on the hero
// for the scene and does nothing once the stone is gone or stopped.
//
// A state machine without entity events: start() starts it, stop() stops it
// and both emitters. Nothing is saved here: the grove keeps its lit keys
// itself. Scene content: the triangle entity and the actions (a pedestal's
// dark triangle and illumination too).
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
class TravellerRezuze;

class LyrecastStone {
public:
    static constexpr const char* kThreadPrefix = "Stone";
    static constexpr const char* kActivate = "stoneActivate";
    static constexpr const char* kParticlesPoint = "startParticles";
    static constexpr const char* kIllumination = "stoneIllumination";
    static constexpr double kOmniAlpha = 128;
    static constexpr double kWalkReach = 24;

    // What a grove pedestal adds to the stone.
    struct Pedestal {
        TravellerRezuze* hero = nullptr;
        std::string dark, illumination;
        std::shared_ptr<Emitter> spume;
    };

    // A triangle (or a pedestal's entity) the scene lacks is a GameError naming it.
    LyrecastStone(Runtime& runtime, std::string triangle);
    LyrecastStone(Runtime& runtime, std::string triangle, Pedestal pedestal);
    ~LyrecastStone();
    LyrecastStone(const LyrecastStone&) = delete;
    LyrecastStone& operator=(const LyrecastStone&) = delete;

    void start();
    void stop();
    void setStateWithName(const std::string& key, const zorv::ScriptArgs& args = {});
    std::optional<std::string> getStateName() const { return machine_.getStateName(); }
    const StatePtr& currentState() const { return machine_.currentState(); }
    bool awake() const { return getStateName() == std::optional<std::string>("Active"); }
    bool asleep() const { return getStateName() == std::optional<std::string>("Stone"); }
    bool inactive() const { return getStateName() == std::optional<std::string>("Inactive"); }

    bool active = false;                // started
    std::optional<std::string> vision;  // a pedestal's vision entity, set by the grove
    zorv::Slot<void()> onActivated;

    const std::string& triangle() const { return triangle_; }
    zorv::CutsceneThread& thread() const { return thread_; }

private:
    void addStates();
    void darkShown();
    void claimWalks();
    void startParticles();

    Runtime& runtime_;
    std::string triangle_;
    zorv::CutsceneThread& thread_;
    std::optional<Pedestal> pedestal_;
    std::shared_ptr<LyrecastStone*> link_;  // the walk wrapper's way to the stone, emptied at its end
    std::shared_ptr<Emitter> circles_, omni_;
    StatefulEntity machine_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// The grove's lit keys as other scenes read them: the branch
// "summittowercaves" holds pinkActive, goldActive and blueActive, true once
// that pedestal is lit; anything else (or no branch) is unlit. The pedestal
// beams of the meadow and the safe room show them: "triangle1beam" (pink),
// "triangle2beam" (gold) and "triangle3beam" (blue) at base opacity 1 when
// lit, the others as the scene data has them.
bool groveLit(Runtime& rt, const char* key);
void showPedestalBeams(Runtime& rt);

}  // namespace lyrecast
