// The marker under the player's finger, as the layers below the adventure
// set-up see it.
//
// The adventure set-up (and any battle set-up with a shadow of its own)
// publishes its shadow as the scene's fingerShadow; the hero, the travel camera
// and the pause menu reach it from handlers of the running scene without
// knowing what draws it. It is nullptr until a set-up has published one, and
// a shadow that goes with its scene unpublishes itself.
#pragma once

#include <string>

namespace lyrecast {

class Runtime;

class FingerShadow {
public:
    virtual ~FingerShadow() = default;
    // "Travel" or "Camera": what a hold is doing.
    virtual void setControlMode(const std::string& mode) = 0;
    // Shows the shadow under touches again, and stops showing it (the pause
    // menu stops it while its box is open).
    virtual void start() = 0;
    virtual void stop() = 0;
};

// The scene's published shadow (nullptr until set).
FingerShadow* fingerShadow(Runtime& rt);
void setFingerShadow(Runtime& rt, FingerShadow* shadow);

}  // namespace lyrecast
