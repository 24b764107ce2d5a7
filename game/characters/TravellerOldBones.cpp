/*
 * Walks one scripted thief through the scene. The constructor builds a director around callbacks
 * that move the walker, and binds handlers that start() hooks into the walker's slots and stop()
 * takes out again. Control then runs in a ring: the director orders a move, the walker reports its
 * arrival, and arrived() hands that back to the director and on to onNode. The hero holds a
 * pointer to this object from construction to destruction, whether or not it is started.
 */
#include "game/characters/TravellerOldBones.h"

#include "engine/Cutscene.h"
#include "engine/Errors.h"
#include "engine/Scene.h"
#include "engine/Walker.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

// The thread is created inside the call to the base, so thread_ is read back from
// animationThread(); the director and the walk frames share it.
TravellerOldBones::TravellerOldBones(Runtime& runtime, TravellerRezuze& hero, InstructionList instructions)
    : TravellerBase(runtime, kView, runtime.scene().cutscenes().createThread(kThread, kEntity),
                    &runtime.scene().getAs<zorv::Walker>(kEntity)),
      runtime_(runtime),
      hero_(hero),
      walker_(runtime.scene().getAs<zorv::Walker>(kEntity)),
      thread_(animationThread()) {
    DirectedCharacter me;
    me.moveToNode = [this](int node) { moveToNode(node); };
    me.snapToNode = [this](int node) { snapToNode(node); };
    me.getEntity = [this]() -> zorv::Entity* { return &walker_; };
    me.setCurrentNode = [this](int node) { currentNode_ = node; };
    me.cancelTravelAnimation = [this] { cancelTravelAnimation(); };
    // The hero's entity is fetched through a lambda whenever the director asks, not once here.
    director_ = std::make_unique<TravellerDirector>(
        runtime, std::move(me), [this]() -> zorv::Entity* { return &hero_.getEntity(); }, std::move(instructions),
        &thread_);
    // This happens at construction, so the walker is in place before start(): with the list 5, 8
    // it snaps to 5 and start() goes on with 8.
    director_->snapToFirstNode();
    // The handlers are kept as members because stop() must pass unhookFunction the same ones that
    // start() hooked.
    arrival_ = lifeline_.bind<void(int, int)>([this](int node, int from) { arrived(node, from); });
    direction_ = lifeline_.bind<void(const std::string&)>([this](const std::string& d) { updateTravelAnimation(d); });
    inRange_ = lifeline_.bind<void(const std::string&, const zorv::Vector3&)>(
        [this](const std::string& range, const zorv::Vector3& d) { director_->onInRange(range, d); });
    click_ = lifeline_.bind([this] { safeCall(onClick); });
    outOfRange_ = lifeline_.bind<void(const std::string&, const zorv::Vector3&)>(
        [this](const std::string& range, const zorv::Vector3& d) { director_->onOutOfRange(range, d); });
    hero_.setFollowedTraveller(kEntity, this);
}

TravellerOldBones::~TravellerOldBones() {
    stop();
    // The hero was given a raw pointer to this object, which would dangle if it were not cleared
    // here.
    hero_.setFollowedTraveller(kEntity, nullptr);
}

void TravellerOldBones::start() {
    walker_.setSlowToStop(false);
    director_->start();
    // Only the hooking is guarded: a second start() reaches the director again but adds no second
    // set of handlers.
    if (!started_) {
        walker_.onArrivedAt = hookFunction(walker_.onArrivedAt, arrival_);
        walker_.onTravelDirectionChanged = hookFunction(walker_.onTravelDirectionChanged, direction_);
        walker_.onInRange = hookFunction(walker_.onInRange, inRange_);
        walker_.onOutOfRange = hookFunction(walker_.onOutOfRange, outOfRange_);
        walker_.onClick = hookFunction(walker_.onClick, click_);
    }
    started_ = true;
}

void TravellerOldBones::stop() {
    if (!started_) return;
    started_ = false;
    director_->stop();
    unsetRedundantTravelFlag();
    walker_.onArrivedAt = unhookFunction(walker_.onArrivedAt, arrival_);
    walker_.onTravelDirectionChanged = unhookFunction(walker_.onTravelDirectionChanged, direction_);
    walker_.onInRange = unhookFunction(walker_.onInRange, inRange_);
    walker_.onOutOfRange = unhookFunction(walker_.onOutOfRange, outOfRange_);
    walker_.onClick = unhookFunction(walker_.onClick, click_);
}

// Unlike the constructor, this does not call snapToFirstNode.
void TravellerOldBones::setInstructions(InstructionList instructions) {
    director_->setInstructions(std::move(instructions));
    director_->doNextStep();
}

void TravellerOldBones::snapToNode(int node) { walker_.snapToNode(node); }
void TravellerOldBones::moveToNode(int node) { walker_.moveToNode(node); }
void TravellerOldBones::addLock(int group) { walker_.addLock(group); }
void TravellerOldBones::removeLock(int group) { walker_.removeLock(group); }

// Arriving at 7 from 4, the director runs while currentNode_ is still the old value; the
// assignment then overrides anything the director set, so onNode listeners read 7.
void TravellerOldBones::arrived(int node, int from) {
    director_->onNode(node, from);
    currentNode_ = node;
    safeCall(onNode, node, from);
}

void registerTravellerOldBones(GameRegistry& registry) {
    registry.addPackage<TravellerOldBones, TravellerRezuze*, InstructionList>(
        TravellerOldBones::kPackage, [](Runtime& rt, TravellerRezuze* hero, InstructionList list) {
            // The check must precede *hero, since the object keeps a reference and cannot do
            // without a hero.
            zorv::check(hero != nullptr, "TravellerOldBones needs the hero");
            return std::make_shared<TravellerOldBones>(rt, *hero, std::move(list));
        });
}

}  // namespace lyrecast
