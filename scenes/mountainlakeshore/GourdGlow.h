// The lakeshore's glow over the duckling being led: it follows the duckling
// the player picked and grows with each reunion.
//
//   start()            glow level 1
//   setGlowLevel(n)    far and near opacity of its fading by nearness
//                      (its data's "fadeFarAlpha" and "fadeNearAlpha"):
//                      1: 0.2 and 0.4, 2: 0.4 and 0.6, 3: 0.6 and 0.8
//   startGlowing(name) follows that entity; the first time only it
//                      remembers it (current), fades to 0.2 and, when that
//                      fade has ended, switches its fading by nearness on
//   fadeOut()          fading by nearness off, fades to 0
//   fadeTo(a)          "gourdGlowFade" on its thread (named after the
//                      entity), its fade element `a` given the target
// A glow entity the scene lacks is a GameError naming it.
#pragma once

#include <string>

#include "engine/Callback.h"

namespace zorv {
class CutsceneThread;
class Entity;
}  // namespace zorv

namespace lyrecast {

class Runtime;

namespace lakeshore {

class GourdGlow {
public:
    static constexpr const char* kFadeAction = "gourdGlowFade";
    static constexpr const char* kFadeElement = "a";
    static constexpr double kFirstAlpha = 0.2;

    GourdGlow(Runtime& runtime, const std::string& entity);
    GourdGlow(const GourdGlow&) = delete;
    GourdGlow& operator=(const GourdGlow&) = delete;

    void start();
    void stop() {}
    void setGlowLevel(int level);
    void startGlowing(const std::string& target);
    void fadeOut();
    void fadeTo(double alpha);

    const std::string& current() const { return current_; }
    zorv::CutsceneThread& thread() const { return thread_; }

private:
    Runtime& runtime_;
    zorv::Entity& entity_;
    zorv::CutsceneThread& thread_;
    std::string current_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

}  // namespace lakeshore

}  // namespace lyrecast
