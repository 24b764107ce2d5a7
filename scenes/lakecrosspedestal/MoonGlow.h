// The glow on the lake under the moon ("moonGlow"): the engine fades it
// (0.8 near, 0.1 far, over the distances 40 to 150) and scales it ((1.1, 0.1,
// 1) near, (0.8, 0.1, 1) far, over 20 to 100) by its distance to the moon,
// its near entity; its range "moonClose" reporting the moon raises
// onMoonClose. stop() clears the range slot and the near entity, so the glow
// no longer tracks the moon; start() again takes it up.
#pragma once

#include "engine/Callback.h"
#include "engine/Math.h"

namespace zorv {
class Entity;
}

namespace lyrecast {

class MoonGlow {
public:
    static constexpr const char* kRange = "moonClose";

    MoonGlow(zorv::Entity& entity, zorv::Entity& moon);
    MoonGlow(const MoonGlow&) = delete;
    MoonGlow& operator=(const MoonGlow&) = delete;

    void start();
    void stop();
    zorv::Vector3 getPosition() const;
    zorv::Entity& getEntity() const { return entity_; }

    zorv::Slot<void()> onMoonClose;

private:
    zorv::Entity& entity_;
    zorv::Entity& moon_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

}  // namespace lyrecast
