/*
 * Moves a bird between perches and switches its behaviour by state. IdleState owns the timer that
 * launches flights, flyToNextPerch picks the perch, moveTo plays the shared action on the bird's
 * own thread, and landed_ ends the flight when that thread dies. The states reach the bird by
 * reference, so the bird has to outlive them.
 */
#include "scenes/upslopewoods1/Bird.h"

#include <utility>

#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/SceneData.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/LyrecastMode.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

// Flies about: one flight on the next frame, then one after every flight.
class Bird::IdleState : public State {
public:
    explicit IdleState(Bird& bird) : State("Idle"), bird_(bird) {
        flight_ = lifeline_.bind([this] {
            bird_.flyToNextPerch();
            // The flight arms its own successor. moveTo returns at once, so the 3 to 8 seconds
            // count from take-off, not from landing.
            bird_.runtime().timer().setTimeout(flight_, bird_.runtime().random().randFloat(kMinDelay, kMaxDelay));
        });
        on<>("onClick", [this] {
            if (bird_.songMode()) return;
            // Removes the waiting flight first, since flight_ sets a new timeout and two chains
            // would otherwise run.
            bird_.runtime().timer().clearTimer(flight_);
            flight_();
        });
    }
    void start() override { bird_.runtime().timer().setTimeout(flight_, 0); }
    // Without this the bird would take off while in another state. A flight already under way is
    // not cut short and still lands.
    void stop(const zorv::ScriptArgs&) override { bird_.runtime().timer().clearTimer(flight_); }

private:
    Bird& bird_;
    zorv::Fn<void()> flight_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

Bird::Bird(Runtime& runtime, zorv::Entity& entity, std::string prefix, std::vector<zorv::Vector3> idlePoints)
    : runtime_(runtime),
      entity_(entity),
      prefix_(std::move(prefix)),
      points_(std::move(idlePoints)),
      mode_(LyrecastMode::of(runtime)),
      thread_(runtime.scene().cutscenes().createThread(entity.name(), entity.name())),
      machine_("Bird " + entity.name(), entityEvents(runtime.scene(), entity.name())) {
    machine_.addState(kIdle, [this](const zorv::ScriptArgs&) -> StatePtr { return std::make_shared<IdleState>(*this); });
    machine_.addState(kGlow, [](const zorv::ScriptArgs&) -> StatePtr { return std::make_shared<State>("Glow"); });
    machine_.addState(kHide, [this](const zorv::ScriptArgs&) -> StatePtr {
        auto hide = std::make_shared<State>("Hide");
        hide->whenStarted = lifeline_.bind([this] { entity_.setAlpha(0); });
        return hide;
    });
    machine_.exposeSlot("onClick", onClick);
    landed_ = lifeline_.bind([this] {
        // Reset before onMoved is raised, so that a listener sees the bird as landed.
        isFlying = false;
        entity_.setAnimation(prefix_ + "_perched");
        entity_.setAnimationLoop(true);
        safeCall(onMoved);
    });
}

// Drops the state while the members it refers to still exist.
Bird::~Bird() { machine_.setState(nullptr); }

void Bird::start() {
    mode_->start();
    machine_.start({"onClick"});
}

void Bird::stop() { machine_.stop(); }

std::string Bird::getName() const { return entity_.name(); }

bool Bird::songMode() const { return mode_->active(); }

void Bird::moveTo(const zorv::Vector3& position) {
    zorv::ActionData& action = runtime_.scene().cutscenes().action(kMoveAction);
    // The destination has to be written before the action is started below.
    zorv::actionElement(action, kMoveElement).params.set("destination", zorv::vectorValue(position));
    isFlying = true;
    entity_.setAnimation(prefix_ + "_flying");
    entity_.setAnimationLoop(true);
    thread_.onDead = landed_;
    thread_.setCurrent(kMoveAction);
}

void Bird::flyToNextPerch() {
    const int count = static_cast<int>(points_.size());
    // With a single perch the loop below would never find a different one.
    if (count < 2) return;
    int next = pointIndex;
    while (next == pointIndex) next = static_cast<int>(runtime_.random().randInt(1, count));
    // Perches count from 1 and the index changes at take-off. From perch 1 of 3, draws of 1 and 3
    // give perch 3, stored at points_[2].
    pointIndex = next;
    moveTo(points_[static_cast<std::size_t>(next - 1)]);
}

}  // namespace lyrecast
