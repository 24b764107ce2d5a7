/*
 * Moves a lead duck by handing timed moves to a cutscene thread, and gives its followers their
 * places in the line. Both of the lead's swims go through swim(), which turns distance and speed
 * into a duration. Followers enter themselves in the lead's public list, and their position in it
 * at that moment picks the offset.
 */
#include "game/songmagic/DuckAI.h"

#include <algorithm>
#include <memory>

#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/Scene.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

DuckAI_LeadDuck::DuckAI_LeadDuck(Runtime& runtime, zorv::Entity& entity, zorv::CutsceneThread* thread,
                                 const zorv::Vector3& destination, const zorv::Vector3& pokedDestination, double speed)
    : runtime_(runtime),
      entityName_(entity.name()),
      thread_(thread ? *thread : runtime.scene().cutscenes().createThread("LeadDuck_Main")),
      destination_(destination),
      poked_(pokedDestination),
      speed_(speed) {
    // swim() divides by the speed, so zero must be refused; a negative one would give a negative
    // duration.
    zorv::check(speed > 0, "DuckAI_LeadDuck " + entityName_ + ": the speed must be above 0");
}

DuckAI_LeadDuck::~DuckAI_LeadDuck() { stop(); }

void DuckAI_LeadDuck::start() {
    if (zorv::Entity* e = runtime_.scene().find(entityName_)) e->onClick = lifeline_.bind([this] { tapped(); });
    swim(destination_, speed_, "duckMamaR");
}

// Only the tap slots are cleared; a move already handed to the thread is not cancelled.
void DuckAI_LeadDuck::stop() {
    if (zorv::Entity* e = runtime_.scene().find(entityName_)) {
        e->onClick.clear();
        e->onClickUp.clear();
    }
}

// The flag is not reset by start() or stop(), so the hurried swim happens once in the object's
// life.
void DuckAI_LeadDuck::tapped() {
    if (wasClicked) return;
    wasClicked = true;
    swim(poked_, speed_ * kPokedFactor, "duckMamaR_paddle");
}

void DuckAI_LeadDuck::swim(const zorv::Vector3& to, double speed, const char* animation) {
    zorv::Entity* e = runtime_.scene().find(entityName_);
    if (!e) return;
    // The time follows from the current position: 100 units take 5 s at speed 20, and 1.25 s at
    // the poked speed of 80. A tap in mid-swim thus counts only the distance left to the new
    // point.
    const double time = (to - e->getPosition()).magnitude2d() / speed;
    zorv::Value move = zorv::Value::table();
    move.set("destination", zorv::vectorValue(to));
    move.set("duration", time);
    zorv::Value overrides = zorv::Value::table();
    overrides.set("subject", entityName_);
    // The action and its "move" element get the same duration, so neither ends before the other.
    overrides.set("duration", time);
    overrides.set("move", move);
    thread_.setCurrent("DuckAI_MoveLead", overrides);
    moveSpeed_ = speed;
    e->setAnimation(kView, animation);
    e->setAnimationLoop(true);
}

DuckAI_FollowDuck::DuckAI_FollowDuck(Runtime& runtime, zorv::Entity& entity, DuckAI_LeadDuck& lead)
    : runtime_(runtime), entityName_(entity.name()), lead_(lead) {}

DuckAI_FollowDuck::~DuckAI_FollowDuck() = default;

void DuckAI_FollowDuck::start() {
    // A duck already in the list returns here, so a repeated start() neither takes a second place
    // nor changes its offset.
    if (std::find(lead_.followers.begin(), lead_.followers.end(), this) != lead_.followers.end()) return;
    zorv::check(lead_.followers.size() < DuckAI_LeadDuck::kMaxFollowers,
                "DuckAI_FollowDuck " + entityName_ + ": the lead duck " + lead_.getName() + " already has three followers");
    lead_.followers.push_back(this);
    // The duck has just been added, so size - 1 is its own index: the first gets offset 0, (-13,
    // 0).
    if (zorv::Entity* e = runtime_.scene().find(entityName_))
        e->setFollowOffset(DuckAI_LeadDuck::kOffsets[lead_.followers.size() - 1]);
}

// Erasing a duck that never joined does nothing. The offsets already set on the other followers
// stay as they are.
void DuckAI_FollowDuck::stop() { std::erase(lead_.followers, this); }

void registerDuckAI(GameRegistry& registry) {
    registry.addConstructor<DuckAI_LeadDuck, zorv::Entity*, zorv::CutsceneThread*, zorv::Vector3, zorv::Vector3, double>(
        DuckAI_LeadDuck::kPackage, "DuckAI_LeadDuck",
        [](Runtime& rt, zorv::Entity* entity, zorv::CutsceneThread* thread, zorv::Vector3 to, zorv::Vector3 poked,
           double speed) {
            zorv::check(entity != nullptr, "DuckAI_LeadDuck needs the duck's entity");
            return std::make_shared<DuckAI_LeadDuck>(rt, *entity, thread, to, poked, speed);
        });
    registry.addConstructor<DuckAI_FollowDuck, zorv::Entity*, DuckAI_LeadDuck*>(
        DuckAI_LeadDuck::kPackage, "DuckAI_FollowDuck", [](Runtime& rt, zorv::Entity* entity, DuckAI_LeadDuck* lead) {
            zorv::check(entity != nullptr && lead != nullptr, "DuckAI_FollowDuck needs the duck's entity and its lead");
            return std::make_shared<DuckAI_FollowDuck>(rt, *entity, *lead);
        });
}

}  // namespace lyrecast
