// The meadow's sun, which the hero drags onto its pole in song mode: the sun
// entity (a "fingerfollower" gadget), its glow (the pole's place), the beam
// and the ground glow, with a puzzle spotlight.
//
// States ("key" -> name):
//   "FreeState" -> "Free"     a press on the sun while moveable shows the
//                              spotlight, plays "QOV/miracles/sunSelected",
//                              stops any destination move and follows the
//                              finger; made not moveable it hides the
//                              spotlight and stops following. The sun's range
//                              "pole" (watching the glow) switches to Snap.
//                              Leaving it stops both moves.
//   "SnapState" -> "Snap"      raises onSnapState, then glides to the glow;
//                              arriving there switches to Locked. Leaving it
//                              hides the spotlight.
//   "LockedState" -> "Locked"  a "TriangleFlare" (scale 1.5) 10 above the sun,
//                              the thread "Sun" plays brightenSun, the glow
//                              fades to 0.8 in 0.5 s, a "LyrecastRipple" of
//                              scale 2 at the sun, "QOV/miracles/miraclesound1",
//                              onLocked. Leaving it stops the flare.
// signal(): the thread "Sun" plays sunSignal and a ripple bursts at the sun.
#pragma once

#include <memory>
#include <string>

#include "engine/Callback.h"
#include "engine/Math.h"

namespace zorv {
class CutsceneThread;
class Entity;
class FingerFollower;
}  // namespace zorv

namespace lyrecast {

class Emitter;
class Runtime;
class Spotlight;

class Sun {
public:
    static constexpr const char* kFree = "FreeState";
    static constexpr const char* kSnap = "SnapState";
    static constexpr const char* kLocked = "LockedState";
    static constexpr const char* kPoleRange = "pole";
    static constexpr const char* kSelected = "QOV/miracles/sunSelected";
    static constexpr const char* kMiracle = "QOV/miracles/miraclesound1";

    Sun(Runtime& rt, zorv::FingerFollower& sun, zorv::Entity& glow, zorv::Entity& beam, zorv::Entity& groundGlow);
    ~Sun();
    Sun(const Sun&) = delete;
    Sun& operator=(const Sun&) = delete;

    void start();
    void stop();
    void signal();
    void setMoveable(bool on);
    bool moveable() const { return moveable_; }
    void setSpotlight(Spotlight* s) { spotlight_ = s; }
    // A key other than the three is a GameError naming it.
    void setStateWithName(const std::string& key);
    std::string getStateName() const;

    zorv::FingerFollower& entity() const { return sun_; }
    zorv::Slot<void()> onSnapState, onLocked;

private:
    enum class State { None, Free, Snap, Locked };
    void enter(State s);
    void leave();

    Runtime& rt_;
    zorv::FingerFollower& sun_;
    zorv::Entity& glow_;
    zorv::CutsceneThread& thread_;
    Spotlight* spotlight_ = nullptr;
    State state_ = State::None;
    bool moveable_ = false;
    bool hooked_ = false;
    std::shared_ptr<Emitter> flare_;
    zorv::Fn<void()> press_, arrived_;
    zorv::Fn<void(const std::string&, const zorv::Vector3&)> inRange_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

}  // namespace lyrecast
