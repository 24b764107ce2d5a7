// Falling rocks off a moving cliff: a "CliffsMove" emitter whose origin is
// read at every emission as the anchor entity's position plus the offset,
// spraying west ((-30, 0, 0), direction "W") or east ((30, 0, 0)), and every
// 0.4 s taking the cliff's speed, held within 0 to 1, as its velocity (so it
// sheds nothing while the cliff stands). start makes and starts it; stop
// ends the timer and the emitter.
#pragma once

#include <memory>
#include <string>

#include "engine/Callback.h"
#include "engine/Math.h"

namespace zorv {
class Entity;
}

namespace lyrecast {

class PullHalf;
class Emitter;
class Runtime;

class RockEmitter {
public:
    static constexpr double kPeriod = 0.4;

    RockEmitter(Runtime& rt, PullHalf& cliff, const std::string& direction, zorv::Entity& anchor,
                const zorv::Vector3& offset);
    ~RockEmitter();
    RockEmitter(const RockEmitter&) = delete;
    RockEmitter& operator=(const RockEmitter&) = delete;

    void start();
    void stop();
    bool running() const { return emitter_ != nullptr; }
    const std::shared_ptr<Emitter>& emitter() const { return emitter_; }

private:
    Runtime& rt_;
    PullHalf& cliff_;
    zorv::Vector3 ray_;
    zorv::Entity& anchor_;
    zorv::Vector3 offset_;
    std::shared_ptr<Emitter> emitter_;
    zorv::Fn<void()> tick_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

}  // namespace lyrecast
