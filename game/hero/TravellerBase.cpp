/*
 * Turns a walker's speed and direction into standing or walking animations on the owner's thread.
 * A direction change enters through updateTravelAnimation, which compares it with the last
 * direction played, starts a frame and, while the walker moves, keeps the loop hook in the
 * thread's onDead. The hook calls the same method with loop set, so the speed is read again at
 * each repeat and a walker that has stopped ends on its standing frame.
 */
#include "game/hero/TravellerBase.h"

#include <utility>

#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Value.h"
#include "engine/Walker.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace {

// A slot may hold one routine or a dispatcher with several listeners, so both forms are searched;
// an empty slot gives false.
bool slotHolds(const zorv::Slot<void()>& slot, const zorv::Fn<void()>& f) {
    if (slot.holdsRoutine()) return slot.routine() == f;
    if (slot.holdsDispatcher())
        for (const auto& l : slot.dispatcher()->listeners())
            if (l == f) return true;
    return false;
}

}  // namespace

TravellerBase::TravellerBase(Runtime& runtime, std::string animationSheet, zorv::CutsceneThread& thread,
                             zorv::Entity* entity, zorv::Walker* walker)
    : runtime_(runtime), sheet_(std::move(animationSheet)), thread_(thread), entity_(entity), walker_(walker) {
    runtime_.loadPackage(kPackage);
    if (entity_ && !walker_) walker_ = dynamic_cast<zorv::Walker*>(entity_);
    // A copy: the update forgets the last direction before it reads its argument again.
    loopHook_ = lifeline_.bind<void()>([this] {
        const std::string direction = lastDirection_;
        updateTravelAnimation(direction, true);
    });
}

TravellerBase::~TravellerBase() = default;

zorv::Entity& TravellerBase::travelEntity() const {
    // getEntity is pure virtual and cannot be called while the base is being built, so the lookup
    // waits for the first use. A walker given at construction is kept.
    if (!entity_) {
        entity_ = &getEntity();
        if (!walker_) walker_ = dynamic_cast<zorv::Walker*>(entity_);
    }
    return *entity_;
}

zorv::Walker* TravellerBase::travelWalker() const {
    travelEntity();
    return walker_;
}

void TravellerBase::play(const std::string& animation) {
    static const std::string kElement = "anim";
    thread_.setCurrentAnimation(kAnimationAction, travelEntity().name(), kElement, animation, &sheet_);
}

void TravellerBase::setStandingFrame(const std::string& direction) { play(standingType_ + direction); }

void TravellerBase::setWalkingFrame(const std::string& direction) { play(walkingType_ + direction); }

std::optional<std::string> TravellerBase::updateTravelAnimation(const std::string& directionArg, bool loop) {
    const std::string direction = directionArg;  // the caller may pass a field this changes
    zorv::Walker* walker = travelWalker();
    const double speed = walker ? walker->speed() : 0.0;
    if (speed == 0) {
        unsetRedundantTravelFlag();
        // The call above has just emptied lastDirection_, so only an empty direction skips the
        // standing frame.
        if (direction != lastDirection_) {
            setStandingFrame(direction);
            lastDirection_ = direction;
        }
        return std::nullopt;
    }
    // An unchanged direction leaves the running animation alone. The loop hook passes true because
    // its animation has ended and must be started again.
    if (direction == lastDirection_ && !loop) return direction;
    setWalkingFrame(direction);
    lastDirection_ = direction;
    travelDirection_ = direction;
    // The test keeps a turn in mid-walk from adding the hook a second time.
    if (!slotHolds(thread_.onDead, loopHook_)) thread_.onDead = hookFunction(thread_.onDead, loopHook_);
    return direction;
}

void TravellerBase::removeLoopHook() {
    if (slotHolds(thread_.onDead, loopHook_)) thread_.onDead = unhookFunction(thread_.onDead, loopHook_);
}

void TravellerBase::unsetRedundantTravelFlag() {
    lastDirection_.clear();
    if (zorv::Walker* w = travelWalker()) w->resetDirection();
    removeLoopHook();
}

void TravellerBase::cancelTravelAnimation() {
    // The hook goes first, so that clearing the thread cannot replay the walk through it.
    removeLoopHook();
    thread_.clear();
    unsetRedundantTravelFlag();
}

void TravellerBase::setTravelSpeed(double speed) {
    if (zorv::Walker* w = travelWalker()) w->setTravelSpeed(speed);
}

void TravellerBase::show() { travelEntity().setAlpha(1); }

void TravellerBase::hide() { travelEntity().setAlpha(0); }

}  // namespace lyrecast
