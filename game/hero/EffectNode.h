// A named particle effect that runs while the hero stands on one node: her
// arrival at the node starts a new emitter at the node's position plus the
// offset; her arrival anywhere from that node stops it.
#pragma once

#include <memory>
#include <string>

#include "engine/Callback.h"
#include "engine/Math.h"

namespace lyrecast {

class Emitter;
class GameRegistry;
class Runtime;
class TravellerRezuze;

class EffectNode {
public:
    static constexpr const char* kPackage = "EffectNode";

    EffectNode(Runtime& runtime, TravellerRezuze& hero, int node, std::string emitter, zorv::Vector3 offset = {});
    ~EffectNode();
    EffectNode(const EffectNode&) = delete;
    EffectNode& operator=(const EffectNode&) = delete;

    void start();
    void stop();

    const zorv::Vector3& position() const { return position_; }
    const std::shared_ptr<Emitter>& emitter() const { return emitter_; }

private:
    void arrived(int node, int from);

    Runtime& runtime_;
    TravellerRezuze& hero_;
    int node_;
    std::string name_;
    zorv::Vector3 position_;
    std::shared_ptr<Emitter> emitter_;
    zorv::Fn<void(int, int)> listener_;
    bool hooked_ = false;
    // Last: every routine handed out does nothing once this object is gone.
    zorv::Lifeline lifeline_;
};

// Registers "EffectNode" (TravellerRezuze*, int node, std::string emitter, zorv::Vector3 offset).
void registerEffectNode(GameRegistry& registry);

}  // namespace lyrecast
