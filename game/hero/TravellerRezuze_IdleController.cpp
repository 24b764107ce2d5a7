/*
 * Drives what the hero does while she stands: the current state object picks the next idle, and
 * the controller gives it the means to play one. Input calls go to that state, which answers by
 * playing animations or by handing setState a successor. playIdle chains work through the hero
 * thread's onDead, turnTowardsViewer through a timer that edits the hero's own direction string.
 * Each keeps a single follow-up routine, so a later request replaces the earlier one. Input has no
 * effect before start, and stop ends the current state and empties the thread.
 */
#include "game/hero/TravellerRezuze_IdleController.h"

#include "engine/Camera.h"
#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/Scene.h"
#include "engine/Value.h"
#include "engine/Walker.h"
#include "game/hero/RezuzeHealth.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace {

// playIdle, turnTowardsViewer and turnStep share this test. If they disagreed, a turn could end in
// a direction in which playIdle refuses to play.
bool facesViewer(const std::string& d) { return d == "SW" || d == "SE"; }

}  // namespace

// "left" and "2loop" give "lookleft2loop". Only the part is checked; the direction goes into the
// name as it is.
std::string lookAnimationName(const std::string& direction, const std::string& part) {
    const std::string name = "look" + direction + part;
    if (part != "1" && part != "2loop" && part != "3") throw zorv::GameError(name + " is not a look animation");
    return name;
}

// ------------------------------------------------------------------ states

class TravellerRezuze_IdleController::State {
public:
    explicit State(TravellerRezuze_IdleController& c) : c(c) {}
    virtual ~State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    virtual const char* name() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    // Input a state does not override is dropped: Look ignores clicks, Poked ignores looks, and
    // Normal ignores onClickUp and stopLook.
    virtual void onClick() {}
    virtual void onClickUp() {}
    virtual void look(const std::string&) {}
    virtual void stopLook() {}
    virtual bool armsCrossed() const { return false; }

protected:
    TravellerRezuze_IdleController& c;
    // Last: every routine a state hands out does nothing once it is gone.
    zorv::Lifeline lifeline_;
};

namespace {

using Controller = TravellerRezuze_IdleController;
using State = Controller::State;

// The states lead to each other in a circle, Normal to Look or Poked and both back to Normal, so
// these are declared before the classes that call them.
std::shared_ptr<State> makeNormal(Controller& c);
std::shared_ptr<State> makeLook(Controller& c, const std::string& direction);
std::shared_ptr<State> makePoked(Controller& c);

class Normal : public State {
public:
    // Its routines are made once: the controller keeps one Normal and begins
    // it again each time she stands (see normalState()).
    explicit Normal(Controller& c) : State(c) {
        first_ = lifeline_.bind([this] { firstIdle(); });
        second_ = lifeline_.bind([this] { secondIdle(); });
        third_ = lifeline_.bind([this] { thirdIdle(); });
        // Written as this->c because the constructor's parameter c hides the member, and the
        // lambda captures only this.
        fourth_ = lifeline_.bind([this] { this->c.playIdle("armscross2loop"); });
        uncrossed_ = lifeline_.bind([this] { crossed_ = false; });
        fifth_ = lifeline_.bind([this] { this->c.playIdle("armscross3", uncrossed_); });
        turned_ = lifeline_.bind([this] {
            Timer& t = this->c.runtime().timer();
            zorv::Random& rng = this->c.runtime().random();
            // All three delays count from the end of the turn, not from each other, and their
            // ranges do not overlap: the first idle is due by 7 s, the second by 13 s, the third
            // at 23 s.
            t.setTimeout(first_, math::random(rng, 3, 7));
            t.setTimeout(second_, math::random(rng, 7, 13));
            t.setTimeout(third_, 23);
        });
    }
    const char* name() const override { return "Normal"; }

    // Begun afresh: her arms not crossed. Every routine of the last time was
    // ended by its stop (the timers cleared, the turn cancelled, the thread's
    // onDead emptied by the controller).
    void reset() { crossed_ = false; }
    void start() override { c.turnTowardsViewer(turned_); }
    // Normal is kept between stands, so its lifeline does not end here. A timer left running would
    // play idles under the next state.
    void stop() override {
        clearTimers();
        c.cancelRotation();
    }
    void look(const std::string& direction) override {
        Controller* ctl = &c;
        // Held by value, since the switch may wait for "armscross3" and run long after this call
        // has returned.
        const std::string d = direction;
        interrupt(zorv::Fn<void()>([ctl, d] { ctl->setState(makeLook(*ctl, d)); }));
    }
    void onClick() override {
        if (c.hero().inSongMode && c.hero().inSongMode()) return;
        Controller* ctl = &c;
        interrupt(zorv::Fn<void()>([ctl] { ctl->setState(makePoked(*ctl)); }));
    }
    bool armsCrossed() const override { return crossed_; }

private:
    void clearTimers() {
        Timer& t = c.runtime().timer();
        for (const TimerRoutine* r : {&first_, &second_, &third_, &fourth_, &fifth_}) t.clearTimer(*r);
    }
    // Runs callback at once, or after "armscross3" when her arms are crossed. The timers go first
    // so that no idle takes over onDead in the meantime. crossed_ stays true until "armscross3"
    // has played, so a second request before then queues it again and its callback replaces the
    // first.
    void interrupt(const zorv::Fn<void()>& callback) {
        clearTimers();
        if (crossed_) {
            const bool plays = c.playIdle("armscross3", lifeline_.bind<void()>([this, callback] {
                crossed_ = false;
                callback();
            }));
            if (plays) return;
            // Not facing the viewer: nothing can uncross her arms, so go on at once.
            crossed_ = false;
        }
        callback();
    }
    // One draw is tested against both limits. With 1 heart, 0.2 gives "DustOff", 0.5 "coughing"
    // and 0.9 "looking"; with 2 hearts the first test fails, so 0.2 gives "coughing" as well; with
    // 3 or more it is "looking" whatever the draw.
    void firstIdle() {
        const double r = math::random(c.runtime().random());
        const int h = c.hero().health ? c.hero().health() : RezuzeHealth::kStars;
        if (r < 0.33 && h <= 1)
            c.playIdle("DustOff");
        else if (r < 0.66 && h <= 2)
            c.playIdle("coughing");
        else
            c.playIdle("looking");
    }
    // A draw of 0.1 gives "bootknock", 0.5 "hairtoss" and 0.9 "handsonhip".
    void secondIdle() {
        const double r = math::random(c.runtime().random(), 0, 1);
        c.playIdle(r < 0.2 ? "bootknock" : r < 0.7 ? "hairtoss" : "handsonhip");
    }
    void thirdIdle() {
        c.playIdle("armscross1");
        // Set at the request, even if "armscross1" still waits for a running idle, so an interrupt
        // from here on goes through "armscross3".
        crossed_ = true;
        Timer& t = c.runtime().timer();
        // Both delays count from now: a draw of 5 puts the loop at 5 s and the uncrossing at 18 s,
        // which is 28 s and 41 s after the turn ended.
        const double fourthAt = math::random(c.runtime().random(), 3, 7);
        t.setTimeout(fourth_, fourthAt);
        t.setTimeout(fifth_, fourthAt + 13);
    }

    bool crossed_ = false;
    TimerRoutine first_, second_, third_, fourth_, fifth_;
    zorv::Fn<void()> uncrossed_, turned_;
};

class Look : public State {
public:
    Look(Controller& c, std::string direction) : State(c), direction_(std::move(direction)) {
        loop_ = lifeline_.bind<void()>([this] { play("2loop", loop_); });
    }
    const char* name() const override { return "Look"; }

    void start() override { play("1", loop_); }
    // The direction is changed for good here, unlike in play(), so a Normal that follows finds her
    // facing the viewer and starts its timers without a turn. With loop_ empty, a routine still
    // held elsewhere cannot chain another round while this state waits among the retired ones.
    void stop() override {
        c.direction() = direction_ == "left" ? "SW" : "SE";
        loop_ = zorv::Fn<void()>();
    }
    void look(const std::string& direction) override { pending_ = direction; }
    // Looks remembered before this call are dropped. pending_ is read only when "look<d>3" has
    // ended, so look("right") during that animation leads to Look("right"), while another stopLook
    // after it leads to Normal.
    void stopLook() override {
        pending_.reset();
        Controller* ctl = &c;
        interrupt(lifeline_.bind<void()>([this, ctl] {
            const std::optional<std::string> next = pending_;
            if (next)
                ctl->setState(makeLook(*ctl, *next));
            else
                ctl->setState(makeNormal(*ctl));
        }));
    }

private:
    // Part "3" waits for the running part to end. It takes the place of loop_ in onDead, and that
    // is what ends the loop.
    void interrupt(const zorv::Fn<void()>& callback) {
        if (interrupted_) return;
        interrupted_ = true;
        play("3", callback);
    }
    // Plays facing south-west for "left" and south-east for "right", then
    // gives her back her direction.
    void play(const std::string& part, const zorv::Fn<void()>& after) {
        const std::string name = lookAnimationName(direction_, part);
        std::string& d = c.direction();
        const std::string kept = d;
        // playIdle reads the hero's direction both for its test and for the state name, so it is
        // swapped around the call: "left" with part "1" asks for "idleSWlookleft1".
        d = direction_ == "left" ? "SW" : "SE";
        c.playIdle(name, after);
        d = kept;
    }

    std::string direction_;
    std::optional<std::string> pending_;
    bool interrupted_ = false;
    zorv::Fn<void()> loop_;
};

class Poked : public State {
public:
    explicit Poked(Controller& c) : State(c) {
        loop_ = lifeline_.bind<void()>([this] { this->c.playIdle("poke2loop", loop_); });
        poke3Done_ = lifeline_.bind<void()>([this] { safeCall(exit_); });
    }
    const char* name() const override { return "Poked"; }

    void start() override {
        // When she already faces the viewer this runs inside start(), so looping_ is true before
        // start() returns. Otherwise it stays false until the turn ends, which is how onClickUp
        // tells the two cases apart.
        c.turnTowardsViewer(lifeline_.bind<void()>([this] {
            c.playIdle("poke1", loop_);
            looping_ = true;
        }));
    }
    void stop() override {
        c.cancelRotation();
        loop_ = zorv::Fn<void()>();
    }
    void onClickUp() override {
        Controller* ctl = &c;
        if (!looping_) {
            ctl->setState(makeNormal(*ctl));
            return;
        }
        interrupt(zorv::Fn<void()>([ctl] { ctl->setState(makeNormal(*ctl)); }));
    }

private:
    void interrupt(const zorv::Fn<void()>& callback) {
        // "poke3" is started once. Later calls only replace exit_, which poke3Done_ reads when the
        // animation ends, so the last callback given is the one that runs.
        if (!exiting_) {
            exiting_ = true;
            if (!c.playIdle("poke3", poke3Done_, true)) {
                // Not facing the viewer: no way out to wait for.
                exit_ = callback;
                safeCall(exit_);
                return;
            }
        }
        exit_ = callback;
    }

    bool looping_ = false;
    bool exiting_ = false;
    zorv::Fn<void()> loop_, poke3Done_, exit_;
};

std::shared_ptr<State> makeNormal(Controller& c) { return c.normalState(); }
std::shared_ptr<State> makeLook(Controller& c, const std::string& d) { return std::make_shared<Look>(c, d); }
std::shared_ptr<State> makePoked(Controller& c) { return std::make_shared<Poked>(c); }

}  // namespace

// -------------------------------------------------------------- controller

TravellerRezuze_IdleController::TravellerRezuze_IdleController(Runtime& runtime, Hero hero)
    : runtime_(runtime), hero_(std::move(hero)) {
    // These three are dereferenced without further tests from here on. health and inSongMode may
    // be empty and are tested where they are used.
    zorv::check(hero_.entity && hero_.thread && hero_.currentDirection,
                "the idle controller needs the hero's entity, thread and direction");
    zorv::CutsceneManager& cutscenes = runtime_.scene().cutscenes();
    if (!cutscenes.hasAction(kIdleAction)) runtime_.loadPackage(TravellerRezuze::kPackage);
    zorv::actionElement(cutscenes.action(kIdleAction), kIdleElement);  // GameError naming what is missing
    turnTimer_ = lifeline_.bind([this] { turnStep(); });
}

TravellerRezuze_IdleController::~TravellerRezuze_IdleController() {
    // The state works through its reference to this controller, so it is stopped while the members
    // are still there.
    if (current_) current_->stop();
    runtime_.timer().clearTimer(turnTimer_);
}

std::shared_ptr<TravellerRezuze_IdleController::State> TravellerRezuze_IdleController::normalState() {
    if (normal_)
        static_cast<Normal&>(*normal_).reset();
    else
        normal_ = std::make_shared<Normal>(*this);
    return normal_;
}

void TravellerRezuze_IdleController::start(zorv::CutsceneThread& /*thread*/) {
    if (active_) return;
    active_ = true;
    setState(makeNormal(*this));
}

void TravellerRezuze_IdleController::stop() {
    // A second stop returns before the thread is cleared, so it does not cut whatever has been put
    // on the thread since the first.
    if (!active_) return;
    active_ = false;
    if (current_) {
        current_->stop();
        retired_.push_back(std::move(current_));
        current_.reset();
    }
    thread().clear();
    thread().onDead.clear();
}

void TravellerRezuze_IdleController::onStopped() { start(thread()); }

void TravellerRezuze_IdleController::requestInterrupt(const zorv::Fn<void()>& callback) { safeCall(callback); }

void TravellerRezuze_IdleController::onClick() {
    // The local copy keeps the state alive through the call, since its answer may be a setState
    // that replaces current_.
    if (auto s = current_) s->onClick();
}
void TravellerRezuze_IdleController::onClickUp() {
    if (auto s = current_) s->onClickUp();
}
void TravellerRezuze_IdleController::look(const std::string& direction) {
    if (auto s = current_) s->look(direction);
}
void TravellerRezuze_IdleController::stopLook() {
    if (auto s = current_) s->stopLook();
}

// The old state is stopped before the new one starts, because both use the same thread, timer and
// direction. The list is trimmed before the push, so a switch leaves at most three retired states.
void TravellerRezuze_IdleController::setState(std::shared_ptr<State> state) {
    // Keep the replaced states a little longer: the one replaced may be the
    // one whose routine is running now.
    if (retired_.size() > 2) retired_.erase(retired_.begin());
    if (current_) {
        current_->stop();
        retired_.push_back(current_);
    }
    thread().onDead.clear();
    current_ = std::move(state);
    if (current_) current_->start();
}

std::string TravellerRezuze_IdleController::stateName() const { return current_ ? current_->name() : ""; }
bool TravellerRezuze_IdleController::armsCrossed() const { return current_ && current_->armsCrossed(); }
bool TravellerRezuze_IdleController::turning() const { return runtime_.timer().hasTimer(turnTimer_); }

bool TravellerRezuze_IdleController::playIdle(const std::string& name, const zorv::Fn<void()>& after, bool now) {
    const std::string& d = direction();
    if (!facesViewer(d)) return false;
    zorv::CutsceneManager& cutscenes = runtime_.scene().cutscenes();
    // With direction "SW" and name "looking" the state becomes "idleSWlooking".
    zorv::actionElement(cutscenes.action(kIdleAction), kIdleElement).params.set("state", "idle" + d + name);

    zorv::CutsceneThread* th = hero_.thread;
    zorv::Value overrides = zorv::Value::table();
    overrides.set("subject", hero_.entity->name());
    // Once the idle has played: empty onDead, then the routine.
    const zorv::Fn<void()> played([th, after] {
        th->onDead.clear();
        safeCall(after);
    });
    if (!th->isPlaying() || now) {
        th->setCurrent(kIdleAction, overrides);
        th->onDead = played;
    } else {
        // This takes the place of the follow-up already waiting for the running action, so only
        // the latest request goes on from there.
        th->onDead = zorv::Fn<void()>([th, overrides, played] {
            th->setCurrent(kIdleAction, overrides);
            th->onDead = played;
        });
    }
    return true;
}

void TravellerRezuze_IdleController::turnTowardsViewer(const zorv::Fn<void()>& then) {
    if (facesViewer(direction())) {
        safeCall(then);
        return;
    }
    afterTurn_ = then;
    runtime_.timer().setTimer(turnTimer_, kTurnStep);
}

void TravellerRezuze_IdleController::turnStep() {
    std::string& d = direction();
    // Facing "N" with the camera at x 4 and her at x 10, the steps are "NW", "W", "SW". From "S" a
    // single step reaches "SW".
    if (d == "N" || d == "S") {
        const zorv::Camera* camera = runtime_.scene().camera();
        const bool cameraLeft = camera && camera->worldPosition().x < hero_.entity->worldPosition().x;
        d += cameraLeft ? "W" : "E";
    } else if (d == "NE") {
        d = "E";
    } else if (d == "NW") {
        d = "W";
    } else if (d == "E") {
        d = "SE";
    } else if (d == "W") {
        d = "SW";
    }
    // A copy, because d is the hero's own string and the routine called below may change it.
    const std::string now = d;
    if (facesViewer(now)) {
        runtime_.timer().clearTimer(turnTimer_);
        // Taken out of the member before the call, so that a turn begun by the routine keeps the
        // follow-up it stores.
        const zorv::Fn<void()> then = afterTurn_;
        afterTurn_ = zorv::Fn<void()>();
        safeCall(then);
    }
    hero_.entity->setAnimation("travelstanding" + now);
}

// Dropping the routine along with the timer keeps an unfinished turn from acting on behalf of a
// state that has been left.
void TravellerRezuze_IdleController::cancelRotation() {
    runtime_.timer().clearTimer(turnTimer_);
    afterTurn_ = zorv::Fn<void()>();
}

void TravellerRezuze_IdleController::setStoppedFrame() { hero_.entity->setAnimation("travelstanding" + direction()); }

void registerTravellerRezuzeIdleController(GameRegistry& registry) {
    registry.addPackage<IdleController, TravellerRezuze*>(
        TravellerRezuze_IdleController::kPackage, [](Runtime& rt, TravellerRezuze* hero) {
            zorv::check(hero != nullptr, "TravellerRezuze_IdleController needs the hero");
            TravellerRezuze_IdleController::Hero h;
            h.entity = &hero->getEntity();
            h.thread = &hero->getThread();
            h.currentDirection = &hero->currentDirection;
            // Health is asked for at each call, so a change shows in the next idle. A hero without
            // a health object counts as having full stars.
            h.health = zorv::Fn<int()>([hero] { return hero->health ? hero->health->getHealth() : RezuzeHealth::kStars; });
            h.inSongMode = zorv::Fn<bool()>([hero] { return hero->inLyrecastMode; });
            return std::make_shared<TravellerRezuze_IdleController>(rt, std::move(h));
        });
}

}  // namespace lyrecast
