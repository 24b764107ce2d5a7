/*
 * Ties one particle emitter to the hero's presence on a node by listening to
 * TravellerRezuze::onNode. The constructor fixes the place and builds the listener, but nothing
 * reacts until start() hooks it. From then on arrived() creates and drops the emitter.
 */
#include "game/hero/EffectNode.h"

#include "engine/Errors.h"
#include "engine/NodeGraph.h"
#include "engine/Scene.h"
#include "game/hero/TravellerRezuze.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

EffectNode::EffectNode(Runtime& runtime, TravellerRezuze& hero, int node, std::string emitter, zorv::Vector3 offset)
    : runtime_(runtime), hero_(hero), node_(node), name_(std::move(emitter)) {
    if (!runtime.scene().splineMap().has(node))
        throw zorv::GameError("EffectNode '" + name_ + "': scene '" + runtime.scene().name() + "' has no node " +
                              std::to_string(node));
    // Computed once, so every visit starts its emitter at the same place.
    position_ = runtime.scene().splineMap().getPosition(node) + offset;
    listener_ = lifeline_.bind<void(int, int)>([this](int n, int from) { arrived(n, from); });
}

EffectNode::~EffectNode() {
    // Unhooking comes first so that no arrival can start another emitter during teardown. stop()
    // leaves a running emitter alone, hence the separate call for it.
    stop();
    if (emitter_) emitter_->stop();
}

void EffectNode::start() {
    // hooked_ keeps hook and unhook paired when start() or stop() is called twice.
    if (hooked_) return;
    hookFunction(&hero_, &TravellerRezuze::onNode, listener_);
    hooked_ = true;
}

void EffectNode::stop() {
    if (!hooked_) return;
    unhookFunction(&hero_, &TravellerRezuze::onNode, listener_);
    hooked_ = false;
}

void EffectNode::arrived(int node, int from) {
    if (node == node_) {
        // One effect at a time: an emitter still running from an earlier
        // visit (she was placed elsewhere without walking off) is stopped.
        if (emitter_) emitter_->stop();
        emitter_ = sceneEmitters(runtime_).setup(name_, {position_});
    } else if (from == node_ && emitter_) {
        emitter_->stop();
        // Dropping the pointer makes emitter() null between visits and keeps the destructor from
        // stopping the same emitter again.
        emitter_.reset();
    }
}

void registerEffectNode(GameRegistry& registry) {
    registry.addPackage<EffectNode, TravellerRezuze*, int, std::string, zorv::Vector3>(
        EffectNode::kPackage, [](Runtime& rt, TravellerRezuze* hero, int node, std::string emitter, zorv::Vector3 offset) {
            zorv::check(hero != nullptr, "EffectNode needs the hero");
            return std::make_shared<EffectNode>(rt, *hero, node, std::move(emitter), offset);
        });
}

}  // namespace lyrecast
