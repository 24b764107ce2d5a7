#include "scenes/shared/LyrecastStone.h"

#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Scene.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

LyrecastStone::LyrecastStone(Runtime& runtime, std::string triangle)
    : runtime_(runtime),
      triangle_(std::move(triangle)),
      thread_(runtime.scene().cutscenes().createThread(kThreadPrefix + triangle_, runtime.scene().get(triangle_).name())),
      machine_(runtime, "LyrecastStone '" + triangle_ + "'") {
    machine_.addState("StoneState", [](const zorv::ScriptArgs&) -> StatePtr { return std::make_shared<State>("Stone"); });
    machine_.addState("ActiveState", [this](const zorv::ScriptArgs&) -> StatePtr {
        auto active = std::make_shared<State>("Active");
        active->whenStarted = lifeline_.bind([this] {
            thread_.point(kParticlesPoint) = lifeline_.bind([this] { startParticles(); });
            thread_.setCurrent(kActivate);
        });
        return active;
    });
}

LyrecastStone::~LyrecastStone() { stop(); }

void LyrecastStone::start() { machine_.start(); }

void LyrecastStone::stop() {
    machine_.stop();
    if (circles_) circles_->stop();
    if (omni_) omni_->stop();
}

void LyrecastStone::setStateWithName(const std::string& key, const zorv::ScriptArgs& args) {
    machine_.setStateWithName(key, args);
}

void LyrecastStone::startParticles() {
    zorv::Entity& triangle = runtime_.scene().get(triangle_);
    const zorv::Vector3 at = triangle.worldPosition();
    zorv::Colour colour = triangle.getColour();
    colour.a = kOmniAlpha;
    ParticleEmitters& fx = sceneEmitters(runtime_);
    if (circles_) circles_->stop();
    if (omni_) omni_->stop();
    circles_ = fx.setup("ConcentricCircles", {at});
    omni_ = fx.setup("LyrecastOmni", {at, 1.0, colour, 0.025});
}

}  // namespace lyrecast
