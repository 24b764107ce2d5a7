/*
 * Turns screen touches and walker events into the hero's node walks, animations, sounds and hook
 * calls. A press or tap sets timers or asks for a target node, the request passes through
 * throughIdle, and the step that comes out calls moveToNode on the walker. The walker answers
 * through handlers hooked on its slots, which update currentNode, currentSpeed and
 * currentDirection before raising her own hooks. The speed decides whether she counts as standing,
 * while autoWalking, followingEntity and the walk timers tell which kind of walk is under way.
 * start() and stop() hook and unhook most of these handlers, so they must have been bound before
 * either runs.
 */
#include "game/hero/TravellerRezuze.h"

#include <utility>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Errors.h"
#include "engine/Input.h"
#include "engine/NodeGraph.h"
#include "engine/Persistence.h"
#include "engine/Ranges.h"
#include "engine/Scene.h"
#include "engine/Value.h"
#include "engine/Walker.h"
#include "game/hero/IdleController.h"
#include "game/hero/InterestLine.h"
#include "game/hero/RezuzeHealth.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/FingerShadow.h"
#include "game/runtime/LyrecastMode.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/SceneHelpers.h"

namespace lyrecast {

namespace {

constexpr const char* kFollowableOldBones = "TOB_oldBones";
constexpr const char* kGoHereSound = "QOV/other/input/inputPathGoHere";
constexpr const char* kSelectPathSound = "QOV/UI/selectPath";
constexpr const char* kStandingFrame = "travelstanding";
// Shared by the walker's forward offset set in start() and by getFocusPosition(), so a change here
// moves both.
const zorv::Vector3 kFocusOffset{0, 35, 0};

// Usable in an initialiser list, where the base class takes its thread before the constructor body
// runs.
zorv::CutsceneThread& makeThread(Runtime& rt, const char* name) { return rt.scene().cutscenes().createThread(name); }

// A slot may hold one routine, a dispatcher with a list of listeners, or neither; an empty slot
// gives false.
template <class Sig>
bool slotHolds(const zorv::Slot<Sig>& slot, const zorv::Fn<Sig>& f) {
    if (slot.holdsRoutine()) return slot.routine() == f;
    if (slot.holdsDispatcher())
        for (const auto& l : slot.dispatcher()->listeners())
            if (l == f) return true;
    return false;
}

// Adds the listener unless the slot already calls it.
template <class Sig>
void hookOnce(zorv::Slot<Sig>& slot, const zorv::Fn<Sig>& f) {
    if (!slotHolds(slot, f)) slot = hookFunction(slot, f);
}

// Also called for handlers that were never added: the constructor ends in stop(), which unhooks
// before any start() has hooked.
template <class Sig>
void unhook(zorv::Slot<Sig>& slot, const zorv::Fn<Sig>& f) {
    slot = unhookFunction(slot, f);
}

// The saved stop-hint flag: true when absent; anything but true or false is
// a broken save.
bool readStopHint(zorv::Engine& engine) {
    const zorv::Value v = engine.persistence().common().get(TravellerRezuze::kStopHintKey);
    if (v.isNil()) return true;
    if (!v.isBool())
        throw zorv::DataError(std::string("save key common.") + TravellerRezuze::kStopHintKey +
                              ": expected true or false, found " + v.kindName());
    return v.asBool();
}

}  // namespace

TravellerRezuze::TravellerRezuze(Runtime& runtime, TravellerRezuzeOptions options)
    : TravellerBase(runtime, "Rezuze", makeThread(runtime, kAnimThread)),
      runtime_(runtime),
      options_(std::move(options)) {
    zorv::Scene& scene = runtime_.scene();
    entity_ = &scene.getAs<zorv::Walker>(options_.entityName);
    listener_ = &scene.get(options_.listenerName);
    runtime_.loadPackage(kPackage);

    animThread_ = &scene.cutscenes().createThread(kAnimThread);
    animThread_->setDefaultSubject(entity_->name());
    helpThread_ = &makeThread(runtime_, kHelpThread);

    lyrecastMode_ = LyrecastMode::of(runtime_);
    lyrecastMode_->start();

    health = runtime_.loadObject<RezuzeHealth>(RezuzeHealth::kPackage);
    interestLine = runtime_.loadObject<TravellerRezuze_Line>(TravellerRezuze_Line::kPackage);
    doStopLyrecastHint = readStopHint(runtime_.engine());
    // The controller is handed a hero still under construction: health, interestLine and
    // doStopLyrecastHint are set, but the field routines and handlers bound below are still empty.
    defaultIdle_ = runtime_.loadObject<IdleController>("TravellerRezuze_IdleController", this);
    // currentIdle() dereferences defaultIdle_ without a test whenever no custom controller is
    // installed, so a null one is refused here.
    if (!defaultIdle_) throw zorv::GameError("TravellerRezuze_IdleController made no idle controller");

    entity_->addLock(2);
    entity_->addLock(3);
    entity_->addLock(4);
    entity_->setColour(options_.colour);
    healthyColour_ = options_.colour;

    doAutowalkToCursor = lifeline_.bind<void(Line*)>([this](Line* line) { autowalkToCursor(line); });
    doAutowalkToNode = lifeline_.bind<void(int, Line*)>([this](int node, Line* line) { autowalkToNode(node, line); });
    doCancelPathing = lifeline_.bind<void(bool)>([this](bool fadeLine) { cancelPathing(fadeLine); });

    // Each handler is bound once and kept as a member because slotHolds compares routines and the
    // timers are set and cleared by the same object. A lambda bound anew at each call would not be
    // recognised as the one already in place.
    arrivalHandler_ = lifeline_.bind<void(int, int)>([this](int node, int from) { handleArrival(node, from); });
    nextNodeHandler_ = lifeline_.bind<void(int)>([this](int node) { handleNextNode(node); });
    directionHandler_ = lifeline_.bind<void(const std::string&)>([this](const std::string& d) { handleDirection(d); });
    speedHandler_ = lifeline_.bind<void(double)>([this](double s) { handleSpeed(s); });
    slowToStopHandler_ = lifeline_.bind<void()>([this] { handleSlowToStop(); });
    pressAnywhereHandler_ = lifeline_.bind<void()>([this] { pressAnywhere(); });
    releaseAnywhereHandler_ = lifeline_.bind<void()>([this] { releaseAnywhere(); });
    pressOnHerHandler_ = lifeline_.bind<void()>([this] { pressOnHer(); });
    releaseOnHerHandler_ = lifeline_.bind<void()>([this] { releaseOnHer(); });
    firstMoveTimer_ = lifeline_.bind<void()>([this] { firstMoveStep(); });
    holdWalkTimer_ = lifeline_.bind<void()>([this] { holdWalkStep(); });
    followTimer_ = lifeline_.bind<void()>([this] { followStep(); });
    // The conditions are tested when the wait ends, not when it begins: within that second the
    // inventory may have opened or control may have been taken away.
    openButtonTimer_ = lifeline_.bind<void()>([this] {
        if (inventory && !inventory->inventoryActive() && userControl) inventory->showOpen();
    });
    sickFitTimer_ = lifeline_.bind<void()>([this] { onWoozyOrVomit(std::nullopt); });

    // Must stay last: stop() goes through doCancelPathing, health, interestLine, the default idle
    // and the bound handlers, all of which have to exist by now.
    stop();
}

TravellerRezuze::~TravellerRezuze() {
    // The scene outlives the game objects; take her routines off its entities.
    zorv::Scene& scene = runtime_.scene();
    // Looks the entity up by name and compares pointers before touching it, because the scene may
    // have dropped or replaced it; entity_ alone would not show that.
    if (scene.find(options_.entityName) == entity_) {
        unhook(entity_->onArrivedAt, arrivalHandler_);
        unhook(entity_->onMoveToNode, nextNodeHandler_);
        unhook(entity_->onTravelDirectionChanged, directionHandler_);
        unhook(entity_->onTravelSpeedChanged, speedHandler_);
        unhook(entity_->onSlowToStop, slowToStopHandler_);
        unhook(entity_->onClick, pressOnHerHandler_);
        unhook(entity_->onClickUp, releaseOnHerHandler_);
        entity_->onInRange.clear();
        entity_->onOutOfRange.clear();
    }
    if (scene.find(options_.listenerName) == listener_) {
        unhook(listener_->onClick, pressAnywhereHandler_);
        unhook(listener_->onClickUp, releaseAnywhereHandler_);
    }
    // During a timer pass the timers are left in place. They do no harm there, since lifeline_ is
    // the last member declared and so the first destroyed, which turns their routines into no-ops.
    Timer& t = runtime_.timer();
    if (!t.inPass())
        for (const auto* f : {&firstMoveTimer_, &holdWalkTimer_, &followTimer_, &openButtonTimer_, &sickFitTimer_})
            t.clearTimer(*f);
}

// ------------------------------------------------------------------ lifecycle

void TravellerRezuze::start() {
    // While the sword is active, start() and stop() change nothing on her and only record the
    // wish, which the sword applies when it closes. The last call before that wins.
    if (advSwordIsActive()) {
        advSword->setOwnerWasActive(true);
        return;
    }
    isActive = true;
    // hookOnce matters here because stop() leaves the arrival and slow-to-stop handlers on the
    // walker. Plain adding would make a second start() report each arrival twice.
    hookOnce(entity_->onArrivedAt, arrivalHandler_);
    hookOnce(entity_->onSlowToStop, slowToStopHandler_);
    hookOnce(entity_->onTravelDirectionChanged, directionHandler_);
    hookOnce(entity_->onTravelSpeedChanged, speedHandler_);
    hookOnce(entity_->onMoveToNode, nextNodeHandler_);
    entity_->setConstantSpeed(false);
    entity_->setSlowCurves(true);
    entity_->setForwardOffset(kFocusOffset);

    interestLine->start();
    startUserInteraction();
    startIdle();
    // Speed changes were not heard while she was stopped: catch up with the
    // walker, so a hero stopped mid-walk is not taken for walking ever after.
    handleSpeed(entity_->speed());

    // Set before health->start() so that health begins with the right kind of room.
    health->inSafeRoom = isSafeRoom(runtime_.scene().name());
    health->start();
}

void TravellerRezuze::stop() {
    if (advSwordIsActive()) {
        advSword->setOwnerWasActive(false);
        return;
    }
    isActive = false;
    unsetRedundantTravelFlag();
    cancelTravelAnimation();
    stopWalkSound();
    health->stop();
    // stopUserInteraction() below cancels the move again, so a listener on onMoveCancelled can
    // hear it twice for one stop().
    cancelMove();
    animThread_->clear();
    interestLine->stop();
    if (stopBloodDrip) stopBloodDrip();
    stopUserInteraction();
    stopIdle();
    // Arrivals and slow-to-stop stay heard: scripted walks while she is
    // stopped still keep currentNode and raise onNode.
    unhook(entity_->onMoveToNode, nextNodeHandler_);
    unhook(entity_->onTravelDirectionChanged, directionHandler_);
    unhook(entity_->onTravelSpeedChanged, speedHandler_);
}

// -------------------------------------------------------------------- walking

void TravellerRezuze::snapToNode(int node, bool snapCamera) {
    entity_->snapToNode(node);
    currentNode = node;
    if (camera_ && snapCamera) camera_->recenterOnFollowee();
    // Drives the normal stop handling by hand; when currentSpeed is already 0 this returns at once
    // and raises no onSpeed.
    handleSpeed(0);
}

void TravellerRezuze::moveToNode(int node) {
    if (node == -1 || node == currentNode) return;
    // The step captures the node by value because an idle controller may keep it and run it after
    // this call has returned.
    const zorv::Fn<void()> step = lifeline_.bind([this, node] {
        doCancelPathing(true);
        entity_->moveToNode(node);
        destinationNode = node;
    });
    throughIdle(step);
}

// Timers go first so that no later tick sends her off again. destinationNode and followingEntity
// are reset only after doCancelPathing, so a listener on onMoveCancelled still sees the old
// values. autoWalking is not touched; callers that need it changed set it themselves.
void TravellerRezuze::cancelMove(bool fadeLine) {
    Timer& t = runtime_.timer();
    t.clearTimer(holdWalkTimer_);
    t.clearTimer(firstMoveTimer_);
    t.clearTimer(followTimer_);
    doCancelPathing(fadeLine);
    destinationNode = -1;
    followingEntity = nullptr;
}

// The default behind doCancelPathing. It raises onMoveCancelled even when she was not walking.
void TravellerRezuze::cancelPathing(bool fadeLine) {
    entity_->cancelPathing();
    if (fadeLine) cancelLine();
    safeCall(onMoveCancelled);
}

bool TravellerRezuze::isNodeReachable(int node) const { return entity_->isNodeReachable(node) != 0; }

int TravellerRezuze::getClosestPointToCursor(double maxDistance) const {
    return entity_->getClosestPointToCursor(maxDistance);
}

// --------------------------------------------------------------- walker events

void TravellerRezuze::handleArrival(int node, int from) {
    currentNode = node;
    safeCall(onNode, node, from);
}

void TravellerRezuze::handleNextNode(int node) {
    immediateDestination = node;
    safeCall(onMoveToNode, node);
}

void TravellerRezuze::handleDirection(const std::string& direction) {
    // Turns reported while she stands are ignored, so currentDirection keeps the way she last
    // walked and the standing frame faces that way.
    if (currentSpeed == 0) return;
    updateTravelAnimation(direction);
    currentDirection = direction;
}

void TravellerRezuze::handleSpeed(double speed) {
    // Repeated reports of the same speed end here, so animation, idle and onSpeed react to changes
    // only. Going from 1 to 1.6 passes, and takes the walking branch again.
    if (speed == currentSpeed) return;
    // Stored before anything else because standing() reads it: an idle controller called below, or
    // a hook, must already see the new state.
    currentSpeed = speed;
    if (speed == 0) {
        unsetRedundantTravelFlag();
        // Joins the prefix and the last walking direction: with the initial "SW" the frame is
        // "travelstandingSW".
        standingFrame_.assign(kStandingFrame).append(currentDirection);
        entity_->setAnimation(standingFrame_);
        if (camera_) camera_->notifyRezuzeStopped();
        cancelTravelAnimation();
        if (idlesRun()) {
            stopped_ = true;
            currentIdle().onStopped();
        }
        if (!onlyLyrecast && userControl) restartOpenButtonWait();
        stopWalkSound();
        if (damageTrail) damageTrail->stop();
    } else {
        if (inventory) inventory->hideOpen();
        if (damageTrail) damageTrail->start();
        if (idlesRun()) {
            stopped_ = false;
            currentIdle().onGo();
        }
        startWalkSound();
    }
    safeCall(onSpeed, speed);
}

// Ends the walk sound without waiting for speed 0; the stopWalkSound() in handleSpeed then finds
// nothing left to stop.
void TravellerRezuze::handleSlowToStop() { stopWalkSound(); }

void TravellerRezuze::handleOutOfRange(const std::string&, const zorv::Vector3& difference) {
    // She looks aside only while standing with idles running and a camera known, and not at zoom
    // level 1.
    if (!standing() || !idlesRun() || !camera_ || camera_->zoomLevel() == 1) return;
    // Only the sign of x counts: -12 gives "left", while 12 and exactly 0 give "right".
    const std::string direction = difference.x < 0 ? "left" : "right";
    // Remembered so that setCustomIdle can pass the look on to a new controller; handleInRange
    // clears it.
    lookDirection_ = direction;
    currentIdle().look(direction);
    unsetRedundantTravelFlag();
}

void TravellerRezuze::handleInRange(const std::string&, const zorv::Vector3&) {
    if (!standing() || !idlesRun()) return;
    lookDirection_.reset();
    currentIdle().stopLook();
}

// -------------------------------------------------------------------- control

void TravellerRezuze::startUserInteraction() {
    userControl = true;
    hookOnce(listener_->onClick, pressAnywhereHandler_);
    hookOnce(listener_->onClickUp, releaseAnywhereHandler_);
    runtime_.scene().ranges().renotify(listener_->name());
    restartOpenButtonWait();
    entity_->enableSendPosition();
    hookOnce(entity_->onClick, pressOnHerHandler_);
    hookOnce(entity_->onClickUp, releaseOnHerHandler_);
    // The two range slots are assigned, not hooked: whatever they held is replaced, so giving
    // control repeatedly does not pile up handlers.
    entity_->onInRange = lifeline_.bind<void(const std::string&, const zorv::Vector3&)>(
        [this](const std::string& r, const zorv::Vector3& d) { handleInRange(r, d); });
    entity_->onOutOfRange = lifeline_.bind<void(const std::string&, const zorv::Vector3&)>(
        [this](const std::string& r, const zorv::Vector3& d) { handleOutOfRange(r, d); });
    // The sick fit is scheduled only when her maximum health is exactly 1, after a random wait of
    // 120 to 360 drawn anew each time control is given.
    if (health->maxHealth == 1)
        runtime_.timer().setTimeout(sickFitTimer_, runtime_.random().randFloat(kSickFitMin, kSickFitMax));
    safeCall(onStartedUserInteraction);
}

void TravellerRezuze::stopUserInteraction() {
    cancelLine();
    cancelMove();
    if (inventory) {
        // An open inventory is closed unless page 2 is showing or is the next one; the open button
        // is hidden either way.
        if (inventory->inventoryActive() && inventory->currPage() != 2 && inventory->nextPage() != 2)
            inventory->close();
        inventory->hideOpen();
    }
    // A press on her that is still held gets its release now, because the handler that would bring
    // it is unhooked below. Otherwise clicked would stay true and the idle controller would wait
    // for onClickUp.
    if (clicked) releaseOnHer();
    // Steps of touch walks still waiting in an idle controller test this flag when they run, so
    // clearing it also calls those off.
    userControl = false;
    autoWalking = false;
    unhook(listener_->onClick, pressAnywhereHandler_);
    unhook(listener_->onClickUp, releaseAnywhereHandler_);
    unhook(entity_->onClick, pressOnHerHandler_);
    unhook(entity_->onClickUp, releaseOnHerHandler_);
    safeCall(onStoppedUserInteraction);
}

void TravellerRezuze::restartOpenButtonWait() { runtime_.timer().setTimeout(openButtonTimer_, kOpenButtonDelay); }

// Without a camera nothing holds her back.
bool TravellerRezuze::cameraLetsHerMove() const { return !camera_ || camera_->canMoveRezuze(); }

void TravellerRezuze::throughIdle(const zorv::Fn<void()>& step) {
    if (standing() && idlesRun())
        currentIdle().requestInterrupt(step);
    else
        step();
}

void TravellerRezuze::pressAnywhere() {
    if (onlyLyrecast) return;
    const zorv::Vector3 touch = runtime_.engine().input().getCursorInWorldSpace(0);
    // The distance is measured in two dimensions and must exceed 30, so a touch at exactly 30 or
    // nearer arms no hold walk.
    if (shouldMove && (touch - entity_->worldPosition()).magnitude2d() > kHoldArmDistance)
        runtime_.timer().setTimer(firstMoveTimer_, kFirstMovePeriod);
    touchFlag_ = true;
}

void TravellerRezuze::firstMoveStep() {
    if (!cameraLetsHerMove()) return;  // polls again while the player drags the camera
    // Hands over from the waiting poll to the walking timer; the two are not meant to run side by
    // side.
    runtime_.timer().clearTimer(firstMoveTimer_);
    runtime_.timer().setTimer(holdWalkTimer_, kHoldWalkPeriod);
}

void TravellerRezuze::holdWalkStep() {
    const int target = getClosestPointToCursor(kHoldWalkReach);
    // Holding ends a follow. followStep finds the null pointer at its next tick and clears its own
    // timer.
    followingEntity = nullptr;
    if (cameraLetsHerMove() && target != -1 && target != currentNode &&
        (!ignoreUnreachable || isNodeReachable(target))) {
        // The idle controller may answer late, so control, interruption and the finger are all
        // tested again inside the step, not only when it is requested.
        throughIdle(lifeline_.bind<void()>([this, target] {
            if (!userControl || onlyInterruptIdle) return;
            cancelLine();
            autoWalking = false;
            doCancelPathing(true);
            if (touchFlag_) {
                if (camera_) camera_->startTravelMode(true);
                entity_->doCursorSpeed(true);
                entity_->moveToNode(target);
                destinationNode = target;
                playSound(kGoHereSound);
            } else if (idlesRun()) {
                currentIdle().onGo();
                currentIdle().onStopped();
            }
        }));
    }
    if (fingerShadow) fingerShadow->setControlMode("Travel");
}

void TravellerRezuze::stopWalkTimersForTap() {
    Timer& t = runtime_.timer();
    // A walk by holding ends with the release. A walk to a node chosen by an earlier double tap
    // goes on, and loses only the timers that this press may have armed.
    if (!autoWalking) {
        cancelMove();
    } else if (!followingEntity) {
        t.clearTimer(firstMoveTimer_);
        t.clearTimer(holdWalkTimer_);
    } else {
        t.clearTimer(followTimer_);
    }
}

void TravellerRezuze::releaseAnywhere() {
    if (onlyLyrecast) return;
    // Lowered before the tap count is read, so a hold step still waiting in the idle controller
    // will not start a walk, whatever the count.
    touchFlag_ = false;
    const int count = runtime_.engine().input().tapCount();
    if (count == 1) {
        entity_->doCursorSpeed(false);
        stopWalkTimersForTap();
    } else if (count == 2) {
        doubleTapAction();
    }
}

void TravellerRezuze::doubleTapAction() {
    entity_->doCursorSpeed(false);
    stopWalkTimersForTap();
    zorv::Entity* tapped = runtime_.engine().input().lastClickedEntity();
    if (tapped && isFollowable(tapped->name())) {
        auto it = followables_.find(tapped->name());
        // A followable name with no traveller registered falls through to an ordinary walk to the
        // touched spot.
        if (it != followables_.end() && it->second) {
            follow(*it->second, *tapped);
            return;
        }
    }
    doAutowalkToCursor(interestLine.get());
}

// Only records the traveller, points the line at it and sets the timer; the walks themselves come
// from followStep.
void TravellerRezuze::follow(FollowedTraveller& traveller, zorv::Entity& entity) {
    autoWalking = true;
    followingEntity = &traveller;
    lineTargetEntity(entity);
    runtime_.timer().setTimer(followTimer_, kFollowPeriod);
}

void TravellerRezuze::followStep() {
    if (!followingEntity) {
        runtime_.timer().clearTimer(followTimer_);
        return;
    }
    const int target = followingEntity->currentNode();
    // Being on the traveller's node is no reason to end the follow. With both on node 7 nothing
    // happens, and once the traveller is on node 8 the next tick sends her there.
    if (!cameraLetsHerMove() || target == -1 || target == currentNode) return;
    throughIdle(lifeline_.bind<void()>([this, target] {
        if (!userControl || onlyInterruptIdle) return;
        if (camera_) camera_->startTravelMode(false);
        doCancelPathing(true);
        entity_->moveToNode(target);
        destinationNode = target;
        playSound(kGoHereSound);
    }));
}

void TravellerRezuze::autowalkToCursor(Line* line) {
    if (!shouldMove) return;
    const int target = getClosestPointToCursor(kDoubleTapReach);
    if (target != -1 && (!ignoreUnreachable || isNodeReachable(target))) doAutowalkToNode(target, line);
}

void TravellerRezuze::autowalkToNode(int node, Line* line) {
    // Called before autoWalking and the target are set, so that leftovers of the previous walk are
    // gone. Without a line the interest line already shown is not cancelled here.
    cancelMove(line != nullptr);
    autoWalking = true;
    followingEntity = nullptr;
    // A request for her own node acts instead of walking. It is answered before the camera is
    // asked, so it works even while the camera holds her back.
    if (node == currentNode && standing()) {
        currentIdle().doAction();
        safeCall(onDoAction);
        return;
    }
    if (!cameraLetsHerMove() || node == -1) return;
    if (camera_) camera_->startTravelMode(true);
    // The pointer only says whether to show the line; the drawing goes through interestLine. It
    // happens before the idle is interrupted, so the player gets an answer at once.
    if (line) {
        lineTargetPath(node);
        playSound(kSelectPathSound);
    }
    throughIdle(lifeline_.bind<void()>([this, node] {
        if (!userControl || onlyInterruptIdle) return;
        double scale = 1;
        // The one-time scale is used up only here, when the step really runs; a request refused
        // earlier leaves it for the next walk.
        if (nextNodeSpeedScale) {
            scale = *nextNodeSpeedScale;
            nextNodeSpeedScale.reset();
        } else {
            const zorv::Vector3 to = runtime_.scene().splineMap().getPosition(node);
            // Measured from where she is when the step runs: 450 away gives scale 1.6, while
            // exactly 400 gives 1.
            if ((to - getPosition()).magnitude2d() > kFarWalkDistance) scale = kFarWalkScale;
        }
        entity_->moveToNode(node, scale);
        // The walker may not set off, for example when it has no way to the node; then the line
        // drawn above is taken back and destinationNode stays -1.
        if (entity_->isMoving()) {
            destinationNode = node;
            playSound(kGoHereSound);
        } else {
            cancelLine();
        }
    }));
}

void TravellerRezuze::pressOnHer() {
    if (!onlyLyrecast) {
        // A press while she stands goes to the idle controller; in the other cases it stops her
        // walk. With onlyLyrecast set neither happens, but clicked and onClick still follow.
        if (standing() && idlesRun())
            currentIdle().onClick();
        else
            doCancelPathing(true);
    }
    clicked = true;
    safeCall(onClick);
}

void TravellerRezuze::releaseOnHer() {
    if (standing() && idlesRun()) currentIdle().onClickUp();
    clicked = false;
    safeCall(onClickUp);
}

bool TravellerRezuze::holdWalkRunning() const {
    // True in both phases of a hold, the wait for the camera and the walking itself.
    return runtime_.timer().hasTimer(holdWalkTimer_) || runtime_.timer().hasTimer(firstMoveTimer_);
}

bool TravellerRezuze::followRunning() const { return runtime_.timer().hasTimer(followTimer_); }

// ------------------------------------------------------------ reading her

const std::string& TravellerRezuze::getName() const { return entity_->name(); }

zorv::Vector3 TravellerRezuze::getPosition() const { return entity_->getPosition(); }

zorv::CutsceneThread& TravellerRezuze::leapThread() const {
    // Looked up by name at each call and not kept as a pointer, so a thread the scene no longer
    // has is made again. An existing one is returned with its default subject untouched.
    zorv::CutsceneManager& cutscenes = runtime_.scene().cutscenes();
    if (zorv::CutsceneThread* live = cutscenes.thread(kLeapThread)) return *live;
    zorv::CutsceneThread& thread = cutscenes.createThread(kLeapThread);
    thread.setDefaultSubject(kGhost);
    return thread;
}

zorv::Vector3 TravellerRezuze::getFocusPosition() const { return getPosition() + kFocusOffset; }

// ------------------------------------------------------- camera, other parts

void TravellerRezuze::setTravelCamera(HeroCamera* camera) {
    camera_ = camera;
    // Ties her range events, and so the looks to the side, to the camera's entity. Passing nullptr
    // only drops the pointer and leaves that tie as it was.
    if (camera_) runtime_.scene().ranges().setRangeListenerEntityName(entity_->name(), camera_->getName());
}

void TravellerRezuze::setTravelSpeed(double speed) { entity_->setTravelSpeed(speed); }

void TravellerRezuze::setSoundFolderSuffix(const std::string& suffix) { entity_->setSoundFolderSuffix(suffix); }

bool TravellerRezuze::inventoryIsActive() const { return inventory && inventory->inventoryActive(); }

bool TravellerRezuze::advSwordIsActive() const { return advSword && advSword->advSwordActive(); }

bool TravellerRezuze::isFollowable(const std::string& entityName) { return entityName == kFollowableOldBones; }

void TravellerRezuze::setFollowedTraveller(const std::string& entityName, FollowedTraveller* traveller) {
    if (!isFollowable(entityName))
        throw zorv::GameError("entity '" + entityName + "' is not one the hero can follow (followable: " +
                              kFollowableOldBones + ")");
    auto it = followables_.find(entityName);
    // followStep dereferences followingEntity at each tick, so a traveller being replaced or
    // forgotten must be let go first. Registering the same pointer again keeps the follow going.
    if (it != followables_.end() && followingEntity == it->second && it->second != traveller)
        followingEntity = nullptr;
    if (traveller)
        followables_[entityName] = traveller;
    else if (it != followables_.end())
        followables_.erase(it);
}

// ---------------------------------------------------------------------- idles

IdleController& TravellerRezuze::currentIdle() const { return idles ? *idles : *defaultIdle_; }

void TravellerRezuze::startIdle() {
    noIdles = false;
    currentIdle().start(*animThread_);
}

void TravellerRezuze::stopIdle() {
    // From now on throughIdle runs steps at once and speed changes no longer reach the controller,
    // so stopped_ keeps its last value.
    noIdles = true;
    currentIdle().stop();
}

void TravellerRezuze::setCustomIdle(std::shared_ptr<IdleController> controller) {
    if (!controller) {
        if (&currentIdle() == defaultIdle_.get()) return;
        controller = defaultIdle_;
    }
    // The old controller must stop before idles changes, because currentIdle() picks by that
    // pointer. Passing the controller already in use stops and restarts it.
    currentIdle().stop();
    // The default is stored as nullptr, so a null idles means that the default is current.
    idles = controller == defaultIdle_ ? nullptr : controller;
    IdleController& now = currentIdle();
    now.start(*animThread_);
    // A new controller knows nothing of what came before, so a walk in progress and a pending look
    // are told to it after its start.
    if (!stopped_) now.onGo();
    if (lookDirection_) now.look(*lookDirection_);
}

// ------------------------------------------------------------ sound and look

void TravellerRezuze::startWalkSound() {
    zorv::AudioDriver& audio = runtime_.engine().audio();
    // Runs at each change to a walking speed: an event still playing is only moved to her
    // position, and a new one starts when there is none or the old one has ended.
    if (!walkSound || !audio.isValidEvent(*walkSound))
        walkSound = audio.playEvent(walkSoundPath, getPosition());
    else
        audio.setEventLocation(*walkSound, getPosition());
}

void TravellerRezuze::stopWalkSound() {
    if (!walkSound) return;
    runtime_.engine().audio().stopEvent(*walkSound);
    walkSound.reset();
}

void TravellerRezuze::hide() {
    entity_->setAlpha(0);
    entity_->setBaseAlpha(0);
    if (damageTrail) damageTrail->stop();
}

void TravellerRezuze::show() {
    entity_->setAlpha(1);
    entity_->setBaseAlpha(1);
    health->notify();
}

void TravellerRezuze::playSound(const std::string& path) { runtime_.engine().audio().playEvent(path); }

// ---------------------------------------------------------- the interest line

void TravellerRezuze::cancelLine() { interestLine->cancel(); }

void TravellerRezuze::lineTargetPath(int node) {
    interestLine->targetPath(runtime_.scene().splineMap().getPosition(node));
}

void TravellerRezuze::lineTargetEntity(zorv::Entity& entity) { interestLine->target(entity); }

// ---------------------------------------------------------------- registration

void registerTravellerRezuze(GameRegistry& registry) {
    // The factory only constructs her; as the constructor ends in stop(), she is inactive until
    // start() is called.
    registry.addPackage<TravellerRezuze, TravellerRezuzeOptions>(
        TravellerRezuze::kPackage,
        [](Runtime& rt, TravellerRezuzeOptions options) { return std::make_shared<TravellerRezuze>(rt, std::move(options)); });
}

}  // namespace lyrecast
