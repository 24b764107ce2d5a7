/*
 * Lets a plant entity answer to touch by swapping between the three animations of a sprite record,
 * which is looked up from the animation the entity shows at construction. start() puts on the
 * click, click-up and delete hooks; a release hands the settling over to a cutscene thread, whose
 * onDead brings the idle loop back. Once the entity is deleted, gone_ makes the remaining routines
 * leave it alone.
 */
#include "game/hero/SimpleTouchable.h"

#include <vector>

#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/Scene.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace {

// Builds the names by appending to the base: "clumpRoundA" gives the record
// "SimpleTouchable_clumpRoundA" with the animations "clumpRoundA", "clumpRoundAPoke" and
// "clumpRoundAPoked".
std::vector<SimpleTouchableSprite> makeRecords() {
    const char* bases[] = {"shrubSmallA",     "clumpLeafyA",      "clumpLeafyB",       "clumpRoundA",
                           "clumpRoundB",     "clumpSolidA",      "clumpSolidB",       "shrubLargeA",
                           "shrubLargeDarkA", "shrubPricklyA",    "shrubSmallDarkA",   "treeLittleRoundA",
                           "treeTinyRoundASmall"};
    std::vector<SimpleTouchableSprite> out;
    for (const char* b : bases) {
        const std::string base = b;
        out.push_back({"SimpleTouchable_" + base, SimpleTouchable::kSheet, {base, base + "Poke", base + "Poked"}});
    }
    return out;
}

}  // namespace

// The match is exact and on the idle name alone, so "clumpRoundAPoke" finds nothing. The table is
// built once and not changed afterwards, which keeps the returned pointers valid for the objects
// that store them.
const SimpleTouchableSprite* simpleTouchableSprite(const std::string& animation) {
    static const std::vector<SimpleTouchableSprite> records = makeRecords();
    for (const auto& r : records)
        if (r.animations[0] == animation) return &r;
    return nullptr;
}

SimpleTouchable::SimpleTouchable(Runtime& runtime, zorv::Entity& plant) : runtime_(runtime), plant_(plant) {
    runtime.loadPackage(kPackage);
    record_ = simpleTouchableSprite(plant.getAnimation());
    pressHandler_ = lifeline_.bind<void()>([this] { press(); });
    releaseHandler_ = lifeline_.bind<void()>([this] { release(); });
    deleteHandler_ = lifeline_.bind<void()>([this] {
        // Must come before gone_ is set, because stop() returns at once on a gone plant and would
        // skip the unhooking.
        stop();
        gone_ = true;  // the engine drops the entity: nothing touches it from here on
    });
    // The delayed half of stop(). stop() can run from inside onDelete, so the delete handler is
    // not taken out of that slot while it is being run; after a deletion gone_ is already set when
    // the timer fires.
    unhookLater_ = lifeline_.bind<void()>([this] {
        if (!gone_) unhookFunction(&plant_, &zorv::Entity::onDelete, deleteHandler_);
    });
}

SimpleTouchable::~SimpleTouchable() {
    runtime_.timer().clearTimer(unhookLater_);
    if (!gone_ && !plant_.isDeleted()) {
        unhookFunction(&plant_, &zorv::Entity::onClick, pressHandler_);
        unhookFunction(&plant_, &zorv::Entity::onClickUp, releaseHandler_);
        unhookFunction(&plant_, &zorv::Entity::onDelete, deleteHandler_);
    }
    if (thread_ && thread_->onDead.holdsRoutine()) thread_->onDead.clear();
}

zorv::CutsceneThread& SimpleTouchable::thread() {
    if (!thread_) thread_ = &runtime_.scene().cutscenes().createThread("SimpleTouchable_" + plant_.name());
    return *thread_;
}

void SimpleTouchable::start() {
    if (gone_) return;
    if (!record_)
        throw zorv::GameError("SimpleTouchable: plant '" + plant_.name() + "' of scene '" + runtime_.scene().name() +
                              "' shows '" + plant_.getAnimation() + "', which has no sprite record");
    plant_.setAnimationLoop(true);
    if (!hooked_) {
        // A start soon after a stop finds the delayed unhook still pending; left alone, it would
        // take the delete hook off a running plant.
        runtime_.timer().clearTimer(unhookLater_);
        hookFunction(&plant_, &zorv::Entity::onClick, pressHandler_);
        hookFunction(&plant_, &zorv::Entity::onClickUp, releaseHandler_);
        // The delete hook outlives stop() until the timer fires, so it may still be on here.
        // Taking it off first leaves it hooked once.
        unhookFunction(&plant_, &zorv::Entity::onDelete, deleteHandler_);
        hookFunction(&plant_, &zorv::Entity::onDelete, deleteHandler_);
        hooked_ = true;
    }
    plant_.setAnimation(record_->sprite, record_->animations[0]);
    plant_.setAnimationLoop(true);
}

void SimpleTouchable::stop() {
    if (gone_) return;
    plant_.setAlpha(0);
    if (!hooked_) return;
    hooked_ = false;
    unhookFunction(&plant_, &zorv::Entity::onClick, pressHandler_);
    unhookFunction(&plant_, &zorv::Entity::onClickUp, releaseHandler_);
    runtime_.timer().setTimeout(unhookLater_, 0);
}

void SimpleTouchable::press() {
    plant_.setAnimation(record_->sprite, record_->animations[1]);
    plant_.setAnimationLoop(false);
    sceneEmitters(runtime_).setup("Leaves");
}

void SimpleTouchable::release() {
    plant_.setAnimationLoop(false);
    // The overrides put this plant's name, sheet and settling animation into the action, so the
    // same action can serve plants with different records.
    zorv::Value overrides = zorv::Value::table();
    overrides.set("subject", plant_.name());
    zorv::Value anim = zorv::Value::table();
    anim.set("state", record_->animations[2]);
    anim.set("view", record_->sprite);
    overrides.set("animation", anim);
    zorv::CutsceneThread& t = thread();
    t.setCurrent(kUntouchedAction, overrides);
    t.onDead = lifeline_.bind<void()>([this] {
        thread_->onDead.clear();
        if (gone_) return;
        plant_.setAnimation(record_->sprite, record_->animations[0]);
        plant_.setAnimationLoop(true);
    });
}

void registerSimpleTouchable(GameRegistry& registry) {
    registry.addPackage<SimpleTouchable, zorv::Entity*>(SimpleTouchable::kPackage, [](Runtime& rt, zorv::Entity* plant) {
        zorv::check(plant != nullptr, "SimpleTouchable needs its plant entity");
        return std::make_shared<SimpleTouchable>(rt, *plant);
    });
}

}  // namespace lyrecast
