/*
 * Seats the hero on a graph node and runs her there until she walks on. The seat listens to her
 * arrivals and departures, and on arrival hands her a fresh idle controller, which plays sitting,
 * sleeping and standing as a chain of actions on her animation thread, each step started by the
 * end of the one before. sitState decides what a tap, a walk request or a heal tick may do at that
 * moment. The seat and the hero share the controller, and a departure makes both let go of it.
 */
#include "game/hero/SitNode.h"

#include <utility>

#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Errors.h"
#include "engine/Input.h"
#include "engine/NodeGraph.h"
#include "engine/Scene.h"
#include "engine/Walker.h"
#include "game/hero/AdventureSword.h"
#include "game/hero/InterestLine.h"
#include "game/hero/RezuzeHealth.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace {

// A single W anywhere decides: "NW" gives "W", while "N", "SE" and an empty text give "E".
std::string facingOf(const std::string& direction) {
    return direction.find('W') != std::string::npos ? "W" : "E";
}

}  // namespace

// ------------------------------------------------------------ the controller

SitNode_IdleController::SitNode_IdleController(Runtime& runtime, TravellerRezuze& hero, SitNode& seat,
                                               std::string facing, double healInterval, bool canSleep)
    : runtime_(runtime),
      hero_(hero),
      seat_(seat),
      facing_(std::move(facing)),
      healInterval_(healInterval),
      canSleep_(canSleep) {
    // Bound once and kept, because the timer is set, asked after and cleared by this same routine.
    healTimer_ = lifeline_.bind<void()>([this] { healTick(); });
}

// stop() clears the heal timer; a controller is only let go after its stop
// (or with the scene, whose timer goes too), so nothing is touched here.
SitNode_IdleController::~SitNode_IdleController() = default;

bool SitNode_IdleController::healTimerRunning() const { return runtime_.timer().hasTimer(healTimer_); }

// Called with the thread the sit actions will play on; until then doAction() does nothing. A sword
// that is active is stopped and noted in swordStopped_, so that stop() starts again just what was
// stopped here.
void SitNode_IdleController::start(zorv::CutsceneThread& thread) {
    thread_ = &thread;
    hero_.disableLyrecast = true;
    if (auto* sword = dynamic_cast<AdventureSword*>(hero_.advSword); sword && sword->active) {
        sword->stop();
        swordStopped_ = true;
    }
}

void SitNode_IdleController::stop() {
    runtime_.timer().clearTimer(healTimer_);
    if (swordStopped_) {
        if (auto* sword = dynamic_cast<AdventureSword*>(hero_.advSword)) sword->start();
        swordStopped_ = false;
    }
    hero_.disableLyrecast = false;
    // Taken off the seat without standing up (a walk that goes on past the
    // seat, a scripted walk): she is no longer sitting.
    if (sitState != kStanding) {
        hero_.sitting = false;
        sleeping = false;
        sitState = kStanding;
    }
    sitDownPending_ = false;
    // The thread is the hero's, so the end handler is cleared only while the slot still holds the
    // one set by play(); a handler put there by someone else stays.
    if (thread_ && onDeadHandler_ && thread_->onDead.holdsRoutine() && thread_->onDead.routine() == onDeadHandler_)
        thread_->onDead.clear();
    onDeadHandler_ = {};
    thread_ = nullptr;
}

void SitNode_IdleController::play(const std::string& action, const zorv::Fn<void()>& then) {
    zorv::CutsceneThread* t = thread_;
    t->setCurrent(action);
    // The slot is emptied before the next step runs, since that step may call play() again and set
    // a new handler, which a later clear would wipe out. The handler captures the thread rather
    // than the controller; the steps passed in are bound to the lifeline.
    onDeadHandler_ = zorv::Fn<void()>([t, then] {
        t->onDead.clear();
        then();
    });
    t->onDead = onDeadHandler_;
}

void SitNode_IdleController::doAction() {
    if (sitState != kStanding || !thread_) return;
    // Set before onSit is called, so a second doAction() from inside that callback is turned away
    // by the check above.
    sitState = kGoingDown;
    safeCall(seat_.onSit);
    // The interval counts from the start of the sit-down, not from being seated. With 10 seconds
    // and a sit-down of 2, the first heart comes about 8 seconds after she is seated.
    runtime_.timer().setTimer(healTimer_, healInterval_);
    hero_.sitting = true;
    sleeping = false;
    // Her stop clears her animation thread: while she is still moving the
    // sit-down waits for her to stand.
    if (hero_.currentSpeed > 0)
        sitDownPending_ = true;
    else
        playSitDown();
}

void SitNode_IdleController::playSitDown() {
    sitDownPending_ = false;
    play("SitNode_sitDown" + facing_, lifeline_.bind<void()>([this] {
             // Falling asleep is started before she counts as seated, but sleeping turns true at
             // its end. A walk asked for in between therefore finds her seated and awake and skips
             // the wake action; the stand-up then replaces the pending end handler.
             if (canSleep_) {
                 play("SitNode_goToSleep" + facing_, lifeline_.bind<void()>([this] {
                          sleeping = true;
                          safeCall(hero_.onSleep);
                      }));
             }
             safeCall(seat_.onSat);
             sitState = kSeated;
         }));
}

void SitNode_IdleController::healTick() {
    // The timer runs on until stop(), so ticks that fall while she is going down, standing up or
    // standing are ignored here.
    if (sitState == kSeated) hero_.health->heal(1);
}

void SitNode_IdleController::requestInterrupt(const zorv::Fn<void()>& callback) {
    callback_ = callback;
    if (sitState == kSeated && thread_) {
        sitState = kStandingUp;
        safeCall(seat_.onStand);
        if (sleeping) {
            sleeping = false;
            safeCall(hero_.onWake);
            play("SitNode_wake" + facing_, lifeline_.bind<void()>([this] { standUp(); }));
        } else {
            standUp();
        }
    } else if (sitState == kStanding) {
        // She is already up, so the callback runs at once and is not kept for a later stand-up.
        callback_ = {};
        safeCall(callback);
    }
    // Going down: the request is dropped. Standing up: the latest one runs
    // when she is up.
}

void SitNode_IdleController::standUp() {
    play("SitNode_sitUp" + facing_, lifeline_.bind<void()>([this] {
             sitState = kStanding;
             hero_.sitting = false;
             // Taken out of callback_ before it is called, so a request made from inside the
             // callback is not lost. The state is already standing by then, which lets the walk it
             // starts go through without another interrupt.
             const zorv::Fn<void()> callback = std::exchange(callback_, {});
             safeCall(callback);
             safeCall(seat_.onStood);
         }));
}

void SitNode_IdleController::onStopped() {
    // The waiting sit-down comes first: doAction() has already moved the state to going down and
    // would refuse a second call.
    if (sitDownPending_ && thread_ && sitState == kGoingDown)
        playSitDown();
    else if (hero_.autoWalking)
        doAction();
}

void SitNode_IdleController::forceSit() {
    hero_.sitting = true;
    // Must be set before setStoppedFrame(), which picks the frame by it: facing "W" gives
    // "heal_sittingIdleWsleep" asleep and "heal_sittingtostandingW" awake.
    sleeping = true;
    sitState = kSeated;
    setStoppedFrame();
    safeCall(hero_.onSleep);
}

void SitNode_IdleController::setStoppedFrame() {
    hero_.getEntity().setAnimation(sleeping ? "heal_sittingIdle" + facing_ + "sleep"
                                            : "heal_sittingtostanding" + facing_);
}

// ------------------------------------------------------------------ the seat

SitNode::SitNode(Runtime& runtime, TravellerRezuze& hero, const std::string& direction, int node,
                 double healInterval, bool canSleep)
    : runtime_(runtime),
      hero_(hero),
      node_(node),
      facing_(facingOf(direction)),
      healInterval_(healInterval),
      canSleep_(canSleep) {
    // Written as a negation so that a NaN is refused as well as zero and negative values.
    if (!(healInterval > 0))
        throw zorv::GameError("SitNode on node " + std::to_string(node) + ": heal interval must be above 0, not " +
                              std::to_string(healInterval));
    (void)runtime_.scene().splineMap().getPosition(node);  // an unknown node fails here, naming it
    runtime_.loadPackage(kPackage);
    arrivalListener_ = lifeline_.bind<void(int, int)>([this](int n, int) { arrived(n); });
    departureListener_ = lifeline_.bind<void(int)>([this](int) { departed(); });
}

// The hero may be gone already at the scene's end; nothing of hers is touched.
SitNode::~SitNode() = default;

void SitNode::start() {
    hookFunction(&hero_, &TravellerRezuze::onNode, arrivalListener_);
    hookFunction(&hero_, &TravellerRezuze::onMoveToNode, departureListener_);
    if (!wrapped_) {
        wrapped_ = true;
        // The wrapper stays in the hero's slot, so it holds the seat weakly and passes calls on
        // once the seat is gone. This needs the seat to be owned by a shared_ptr before start().
        std::weak_ptr<SitNode> self = weak_from_this();
        // The wrapper has to exist before replaceFunction can return the routine it replaces, so
        // both share this holder, which is filled right afterwards.
        auto previous = std::make_shared<zorv::Fn<void(TravellerRezuze::Line*)>>();
        *previous = replaceFunction(hero_.doAutowalkToCursor,
                                    zorv::Fn<void(TravellerRezuze::Line*)>([self, previous](TravellerRezuze::Line* line) {
                                        auto seat = self.lock();
                                        if (seat && seat->lineSettings && line) {
                                            const zorv::Vector3 touch =
                                                seat->runtime_.engine().input().getCursorInWorldSpace(0);
                                            const zorv::Vector3 at = seat->getPosition();
                                            // The edge counts as near: a seat at (100, 50) and a
                                            // tap at (112, 66) are 12 and 16 apart, which makes
                                            // exactly 20.
                                            if ((touch - at).magnitude2d() <= kLineReach) {
                                                const LineSettings& s = *seat->lineSettings;
                                                line->targetInteractable(
                                                    at, s.scale, s.offset, s.duration,
                                                    TravellerRezuze_Line::Sound::givenOrStandard(s.sound));
                                                seat->hero_.doAutowalkToNode(seat->node_, nullptr);
                                                return;
                                            }
                                        }
                                        safeCall(*previous, line);
                                    }));
    }
    // She may already be standing here when the seat starts, and no arrival would be reported for
    // that.
    if (hero_.currentNode == node_) arrived(node_);
}

void SitNode::stop() {
    unhookFunction(&hero_, &TravellerRezuze::onNode, arrivalListener_);
    unhookFunction(&hero_, &TravellerRezuze::onMoveToNode, departureListener_);
}

zorv::Vector3 SitNode::getPosition() const { return runtime_.scene().splineMap().getPosition(node_); }

void SitNode::install() {
    // The sleep flag is copied into the controller, so setCanSleep() takes effect from the next
    // install, not on the one she is using.
    controller_ = std::make_shared<SitNode_IdleController>(runtime_, hero_, *this, facing_, healInterval_, canSleep_);
    hero_.setCustomIdle(controller_);
}

void SitNode::arrived(int node) {
    // An arrival without user control, as in a scripted walk, does not install the seat.
    if (node != node_ || !hero_.userControl) return;
    install();
    if (hero_.autoWalking) controller_->doAction();
}

void SitNode::departed() {
    if (!controller_) return;
    // Another idle may have been installed since; hers is reset only if it is still this seat's.
    if (hero_.idles == controller_) hero_.setCustomIdle(nullptr);
    controller_.reset();
}

void SitNode::forceSit() {
    hero_.snapToNode(node_);
    // Called directly because arrived() would refuse while she has no user control, and the next
    // line needs a controller.
    install();
    controller_->forceSit();
}

void SitNode::stand() {
    // The empty routine means she stands up with nothing to do afterwards. Without a controller
    // there is no one to raise.
    if (controller_) controller_->requestInterrupt(zorv::Fn<void()>([] {}));
}

void registerSitNode(GameRegistry& registry) {
    registry.addPackage<SitNode, TravellerRezuze*, std::string, int, double, bool>(
        SitNode::kPackage,
        [](Runtime& rt, TravellerRezuze* hero, std::string direction, int node, double healInterval, bool canSleep) {
            zorv::check(hero != nullptr, "SitNode needs the hero");
            return std::make_shared<SitNode>(rt, *hero, direction, node, healInterval, canSleep);
        });
}

}  // namespace lyrecast
