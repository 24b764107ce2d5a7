// A seat on a node of the scene's graph.
//
// When the player brings the hero to the seat's node she sits down there
// (facing "W" when the seat's direction contains a W, else "E"), may fall
// asleep, heals one heart every heal interval while seated, and stands up
// when a walk is asked of her. While she is on the seat her idles are run by
// a SitNode_IdleController that the seat installs (the idle-controller
// protocol of IdleController.h):
//   sitState 0 standing -> (doAction) 1 going down -> (sit-down ends)
//   2 seated -> (requestInterrupt) 3 standing up, through the wake animation
//   first when asleep -> (stand-up ends) 0.
// forceSit goes straight to 2, asleep, with no heal timer.
//
// Arrival (the hero's onNode on the seat's node while she has control): a new
// controller is installed; on a walk request (autoWalking) she sits down at
// once, otherwise when the player taps the node she stands on, or when she
// stops there on a walk request. Departure (her next onMoveToNode) gives her
// back her default idle. A walk asked for during the sit-down is dropped; one
// asked for while she stands up replaces any earlier one and runs once she
// is up.
//
// With lineSettings, a double tap within 20 of the seat's node points the
// interest line at the seat and walks her there (the seat wraps her
// doAutowalkToCursor at its first start; the wrapper stays after stop).
//
// Scene content (package "SitNode", data/packages/SitNode.json): the actions
// "SitNode_sitDown", "SitNode_goToSleep", "SitNode_wake" and "SitNode_sitUp",
// each followed by "W" or "E", played on the hero's animation thread; the
// hero's animations "heal_sittingIdle" + facing + "sleep" and
// "heal_sittingtostanding" + facing for the still frame.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/Callback.h"
#include "engine/Math.h"
#include "game/hero/IdleController.h"

namespace zorv {
class CutsceneThread;
}

namespace lyrecast {

class GameRegistry;
class Runtime;
class SitNode;
class TravellerRezuze;

class SitNode_IdleController : public IdleController {
public:
    enum State { kStanding = 0, kGoingDown = 1, kSeated = 2, kStandingUp = 3 };

    SitNode_IdleController(Runtime& runtime, TravellerRezuze& hero, SitNode& seat, std::string facing,
                           double healInterval, bool canSleep);
    ~SitNode_IdleController() override;

    void start(zorv::CutsceneThread& thread) override;
    void stop() override;
    void requestInterrupt(const zorv::Fn<void()>& callback) override;
    void onStopped() override;
    void doAction() override;

    void forceSit();
    void setStoppedFrame();

    int sitState = kStanding;
    bool sleeping = false;
    bool healTimerRunning() const;

private:
    void play(const std::string& action, const zorv::Fn<void()>& then);
    void playSitDown();
    void standUp();
    void healTick();

    Runtime& runtime_;
    TravellerRezuze& hero_;
    SitNode& seat_;
    std::string facing_;
    double healInterval_;
    bool canSleep_;
    zorv::CutsceneThread* thread_ = nullptr;
    zorv::Fn<void()> healTimer_;
    zorv::Fn<void()> callback_;
    zorv::Fn<void()> onDeadHandler_;  // the end handler this controller set last
    bool swordStopped_ = false;
    bool sitDownPending_ = false;
    // Last: every routine handed out does nothing once this object is gone.
    zorv::Lifeline lifeline_;
};

class SitNode : public std::enable_shared_from_this<SitNode> {
public:
    static constexpr const char* kPackage = "SitNode";
    static constexpr double kDefaultHealInterval = 10;
    static constexpr double kLineReach = 20;

    // Settings of the interest line that a double tap near the seat shows.
    struct LineSettings {
        double scale = 1;
        zorv::Vector3 offset{0, 0, 0};
        double duration = 0.5;
        std::optional<std::string> sound;  // the select sound; none: the default selection sound
    };

    SitNode(Runtime& runtime, TravellerRezuze& hero, const std::string& direction, int node,
            double healInterval = kDefaultHealInterval, bool canSleep = false);
    ~SitNode();
    SitNode(const SitNode&) = delete;
    SitNode& operator=(const SitNode&) = delete;

    void start();
    void stop();
    void setCanSleep(bool flag) { canSleep_ = flag; }
    zorv::Vector3 getPosition() const;
    void forceSit();
    void stand();

    int node() const { return node_; }
    const std::string& facing() const { return facing_; }
    double healInterval() const { return healInterval_; }
    // The installed controller, or nullptr.
    SitNode_IdleController* controller() const { return controller_.get(); }

    std::optional<LineSettings> lineSettings;

    zorv::Slot<void()> onSit, onSat, onStand, onStood;
    // The particles of a seat that shows where to sit (the estate's dream
    // chairs set them): start them, and stop them with any pending start.
    // Empty on a plain seat.
    zorv::Fn<void()> startSeatParticles, disableSeatParticles;

private:
    void arrived(int node);
    void departed();
    void install();

    Runtime& runtime_;
    TravellerRezuze& hero_;
    int node_;
    std::string facing_;
    double healInterval_;
    bool canSleep_;
    bool wrapped_ = false;
    std::shared_ptr<SitNode_IdleController> controller_;
    zorv::Fn<void(int, int)> arrivalListener_;
    zorv::Fn<void(int)> departureListener_;
    // Last: every routine handed out does nothing once this object is gone.
    zorv::Lifeline lifeline_;
};

// Registers the package "SitNode"; its constructor takes
// (TravellerRezuze*, direction, node, heal interval, sleep flag).
void registerSitNode(GameRegistry& registry);

}  // namespace lyrecast
