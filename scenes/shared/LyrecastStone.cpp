/*
 * Drives one triangle stone: a state machine starts actions on the stone's own cutscene thread,
 * and a point inside the waking action brings the particles. The states are added at construction,
 * start() sets the machine going, and callers pick the state by name. A pedestal also wraps the
 * hero's walk function; that wrapper can outlive the stone, so it reaches back through a shared
 * link which the destructor empties.
 */
#include "scenes/shared/LyrecastStone.h"

#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Input.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "game/hero/InterestLine.h"
#include "game/hero/TravellerRezuze.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

LyrecastStone::LyrecastStone(Runtime& runtime, std::string triangle)
    : runtime_(runtime),
      triangle_(std::move(triangle)),
      thread_(runtime.scene().cutscenes().createThread(kThreadPrefix + triangle_, runtime.scene().get(triangle_).name())),
      machine_(runtime, "LyrecastStone '" + triangle_ + "'") {
    addStates();
}

LyrecastStone::LyrecastStone(Runtime& runtime, std::string triangle, Pedestal pedestal)
    : LyrecastStone(runtime, std::move(triangle)) {
    runtime.scene().get(pedestal.dark);
    runtime.scene().get(pedestal.illumination);
    pedestal_ = std::move(pedestal);
}

void LyrecastStone::addStates() {
    machine_.addState("InactiveState", [this](const zorv::ScriptArgs&) -> StatePtr {
        auto inactive = std::make_shared<State>("Inactive");
        inactive->whenStarted = lifeline_.bind([this] { darkShown(); });
        return inactive;
    });
    machine_.addState("StoneState", [this](const zorv::ScriptArgs&) -> StatePtr {
        auto stone = std::make_shared<State>("Stone");
        stone->whenStarted = lifeline_.bind([this] {
            darkShown();
            if (pedestal_ && pedestal_->spume) pedestal_->spume->start();
        });
        return stone;
    });
    machine_.addState("ActiveState", [this](const zorv::ScriptArgs&) -> StatePtr {
        auto lit = std::make_shared<State>("Active");
        lit->whenStarted = lifeline_.bind([this] {
            darkShown();
            // Set before the action starts, so the point finds its handler even if it comes at
            // once. Plain assignment means that waking again replaces the handler and does not
            // stack a second one.
            thread_.point(kParticlesPoint) = lifeline_.bind([this] { startParticles(); });
            thread_.setCurrent(kActivate);
            if (pedestal_) {
                zorv::Value subject = zorv::Value::table();
                subject.set("subject", pedestal_->illumination);
                thread_.addCurrent(kIllumination, subject);
            }
            safeCall(onActivated);
        });
        return lit;
    });
}

LyrecastStone::~LyrecastStone() {
    if (link_) *link_ = nullptr;
    stop();
}

void LyrecastStone::start() {
    machine_.start();
    active = true;
    // A set link_ means the wrapper is already on the hero, so a stop and a new start do not wrap
    // the walk function twice; the old wrapper works again because active is true.
    if (pedestal_ && pedestal_->hero && !link_) claimWalks();
}

void LyrecastStone::stop() {
    active = false;
    machine_.stop();
    if (circles_) circles_->stop();
    if (omni_) omni_->stop();
    circles_.reset();
    omni_.reset();
}

void LyrecastStone::setStateWithName(const std::string& key, const zorv::ScriptArgs& args) {
    machine_.setStateWithName(key, args);
}

void LyrecastStone::darkShown() {
    if (pedestal_) runtime_.scene().get(pedestal_->dark).setAlpha(1);
}

void LyrecastStone::claimWalks() {
    link_ = std::make_shared<LyrecastStone*>(this);
    TravellerRezuze& hero = *pedestal_->hero;
    // The wrapper needs the function it replaces, which is known only once replaceFunction
    // returns. The shared cell lets the lambda be built first and filled afterwards.
    auto previous = std::make_shared<zorv::Fn<void(TravellerRezuze::Line*)>>();
    *previous = replaceFunction(
        hero.doAutowalkToCursor,
        zorv::Fn<void(TravellerRezuze::Line*)>([link = link_, previous](TravellerRezuze::Line* line) {
            LyrecastStone* stone = *link;
            if (stone && stone->active && line) {
                zorv::Vector3 touch = stone->runtime_.engine().input().getCursorInWorldSpace(0);
                touch.z = 0;
                zorv::Vector3 at = stone->runtime_.scene().get(stone->triangle_).worldPosition();
                at.z = 0;
                // Both z values are zero, so the distance is flat: a touch 20 across and 10 up is
                // about 22.4 away and is claimed, while 20 and 20 gives about 28.3 and is not.
                if ((touch - at).magnitude() <= kWalkReach) {
                    line->targetInteractable(at, 0.5, zorv::Vector3{0, 0, 0}, TravellerRezuze_Line::kDefaultDuration,
                                             TravellerRezuze_Line::Sound::none());
                    // With the line gone, the wrapped function still gets the walk request but has
                    // no line to aim again, and another stone's wrapper further down skips its own
                    // claim.
                    line = nullptr;
                }
            }
            safeCall(*previous, line);
        }));
}

void LyrecastStone::startParticles() {
    zorv::Entity& triangle = runtime_.scene().get(triangle_);
    const zorv::Vector3 at = triangle.worldPosition();
    zorv::Colour colour = triangle.getColour();
    colour.a = kOmniAlpha;
    ParticleEmitters& fx = sceneEmitters(runtime_);
    // Waking again would otherwise drop the handles of the earlier pair without stopping it.
    if (circles_) circles_->stop();
    if (omni_) omni_->stop();
    circles_ = fx.setup("ConcentricCircles", {at});
    omni_ = fx.setup("LyrecastOmni", {at, 1.0, colour, 0.025});
}

bool groveLit(Runtime& rt, const char* key) {
    const zorv::Value v = rt.engine().persistence().sceneBranch("summittowercaves").get(key);
    return v.isBool() && v.asBool();
}

void showPedestalBeams(Runtime& rt) {
    for (const auto& [beam, key] : {std::pair{"triangle1beam", "pinkActive"}, std::pair{"triangle2beam", "goldActive"},
                                    std::pair{"triangle3beam", "blueActive"}})
        if (groveLit(rt, key)) rt.scene().get(beam).setBaseAlpha(1);
}

}  // namespace lyrecast
