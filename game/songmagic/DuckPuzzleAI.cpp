/*
 * Drives a baby duck and its mother through states that share one base object, ReunionDuck. The
 * base owns the state machine and uses two cutscene threads, one for animations and one for moves,
 * so a duck can paddle while it travels. States start animations mainly through playOnce and
 * playLoop, and both reset the animation thread's onDead slot. The facing is stored in the duck,
 * so it carries over from one state to the next.
 */
#include "game/songmagic/DuckPuzzleAI.h"

#include <memory>
#include <utility>

#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/Gadgets.h"
#include "engine/Scene.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace {

using Vec = zorv::Vector3;

// Any direction containing 'W' faces left, so "NW" gives "L"; everything else, including "N" and
// an empty string, gives "R".
std::string facingOf(const std::string& direction) { return direction.find('W') != std::string::npos ? "L" : "R"; }

// The swim, feed and turn cycle of an idle duck, baby or mother.
class IdleState : public State {
public:
    // The baby's state is named "Idle" while the mother's has no name. The entity's position at
    // this moment becomes the centre of the baby's swims.
    explicit IdleState(ReunionDuck& duck)
        : State(duck.isBaby() ? std::optional<std::string>("Idle") : std::nullopt),
          duck_(duck),
          origin_(duck.getEntity().getPosition()) {
        step_ = lifeline_.bind([this] { step(); });
        on<>("onClick", [this] {
            // While a swim runs, tappable is false and a tap is ignored, so the feeding animation
            // does not replace the paddling.
            if (tappable) duck_.playOnce(duck_.animation(duck_.facing() + "Feed"));
        });
    }
    void start() override {
        active_ = true;
        duck_.playOnce(duck_.animation(duck_.facing()));
        // The first step comes through the timer as well, so stop() can cancel it like every later
        // one.
        timer().setTimer(step_, 0);
    }
    // For the mother only the pending step is cancelled, and what her threads play is left
    // running. The baby's threads are emptied too, so that a state entered next starts with both
    // free.
    void stop(const zorv::ScriptArgs&) override {
        timer().clearTimer(step_);
        if (!duck_.isBaby()) return;
        active_ = false;
        duck_.animThread().clear();
        duck_.animThread().onDead.clear();
        duck_.moveThread().clear();
        duck_.moveThread().onDead.clear();
    }

    bool tappable = true;
    int stage() const { return stage_; }

private:
    Timer& timer() { return duck_.runtime().timer(); }
    void step() {
        // A baby's step outside start() and stop() ends the cycle here instead of arming the timer
        // again.
        if (duck_.isBaby() && !active_) {
            timer().clearTimer(step_);
            return;
        }
        zorv::Random& rng = duck_.runtime().random();
        double next = 0;
        // The six stages are swim left, feed, turn right, swim right, feed, turn left. A swim
        // lasts 2 to 4 s and the wait after it 4 to 8 s, so the move is over by the time the duck
        // feeds. A full round takes between 12.8 and 20.8 s.
        switch (stage_) {
            case 0: swim("L"); next = math::random(rng, 4, 8); break;
            case 1: feed(); next = 2; break;
            case 2: turn("R"); next = 0.4; break;
            case 3: swim("R"); next = math::random(rng, 4, 8); break;
            case 4: feed(); next = 2; break;
            default: turn("L"); next = 0.4; break;
        }
        // Stage 5 wraps to 0. The stage belongs to the state object, so a newly built idle state
        // begins with the swim to the left.
        stage_ = (stage_ + 1) % 6;
        timer().setTimer(step_, next);
    }
    void swim(const char* side) {
        // The baby uses the position it had when this state was built, the mother the duck's own
        // origin, which setPosition() can move during the state.
        const Vec o = duck_.isBaby() ? origin_ : duck_.origin;
        // Targets are measured from the origin and not from the current place, so the swims do not
        // drift: with an origin at x = 100 the duck goes to 93, then 107, then 93 again.
        const double dx = std::string(side) == "L" ? -7 : 7;
        const double time = math::random(duck_.runtime().random(), 2, 4);
        tappable = false;
        duck_.setFacing(side);
        duck_.playLoop(duck_.animation(duck_.facing() + "_paddle"));
        zorv::Value m = zorv::Value::table();
        m.set("duration", time);
        m.set("destination", zorv::vectorValue({o.x + dx, o.y, o.z}));
        zorv::Value overrides = zorv::Value::table();
        overrides.set("subject", duck_.entityName());
        overrides.set("duration", time);
        overrides.set("m", m);
        // When the move ends, taps count again and the resting animation replaces the paddling,
        // which would otherwise keep looping. The slot empties itself first, so this runs once per
        // swim.
        duck_.moveThread().onDead = lifeline_.bind([this] {
            duck_.moveThread().onDead.clear();
            tappable = true;
            duck_.playOnce(duck_.animation(duck_.facing()));
        });
        duck_.moveThread().setCurrent("DuckPuzzle_shortMove", overrides);
    }
    void feed() { duck_.playOnce(duck_.animation(duck_.facing() + "Feed")); }
    void turn(const char* side) {
        // Taken before setFacing(), because the animation's name needs both sides: a mother
        // turning from left to right plays "duckMamaLtoduckMamaR".
        const std::string old = duck_.facing();
        if (duck_.isBaby() && old == side) return;
        duck_.setFacing(side);
        duck_.playOnce(duck_.animation(old) + "to" + duck_.animation(side));
    }

    ReunionDuck& duck_;
    Vec origin_;
    int stage_ = 0;
    bool active_ = false;
    zorv::Fn<void()> step_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// Lets the baby follow the finger and matches its animation to direction and speed. The field sub_
// is 0 at rest, 1 while paddling and 2 during a turn; in 2 speed changes have no effect until the
// animation ends.
class FollowCursorState : public State {
public:
    explicit FollowCursorState(ReunionDuck& duck) : State(std::string("FollowCursor")), duck_(duck) {
        on<const std::string&>("onDirectionChanged", [this](const std::string& direction) {
            const std::string now = facingOf(direction);
            // The turn is played only when the side changes: going from "NW" to "W" keeps "L" and
            // plays nothing new.
            if (now != duck_.facing()) duck_.playOnce(duck_.animation(duck_.facing()) + "to" + duck_.animation(now));
            duck_.setFacing(now);
            sub_ = 2;
            // Must come after playOnce(), which clears this slot. If no turn was played, this
            // replaces the routine that repeats the paddling, so the current pass runs out and a
            // later speed change can start it again.
            duck_.animThread().onDead = lifeline_.bind([this] { sub_ = 0; });
        });
        on<double>("onSpeedChanged", [this](double speed) {
            // Starting and resting have separate thresholds, each tested only in its own
            // sub-state, so the paddling is not restarted on every speed report.
            if (sub_ == 0 && speed > BabyDuck::kPaddleAbove) {
                duck_.playLoop(duck_.animation(duck_.facing() + "_paddle"));
                sub_ = 1;
            } else if (sub_ == 1 && speed <= BabyDuck::kRestAtOrBelow) {
                duck_.playLoop(duck_.animation(duck_.facing()));
                sub_ = 0;
            }
        });
    }
    void start() override { follower().startFollow(); }
    void stop(const zorv::ScriptArgs&) override { follower().stopFollow(); }

private:
    // Looked up by name at each use, so the state holds no reference to the entity.
    zorv::FingerFollower& follower() { return duck_.runtime().scene().getAs<zorv::FingerFollower>(duck_.entityName()); }

    ReunionDuck& duck_;
    int sub_ = 0;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

class FollowMamaState : public State {
public:
    FollowMamaState(ReunionDuck& duck, std::string mama) : State(std::string("FollowMama")), duck_(duck), mama_(std::move(mama)) {}
    void start() override {
        // The animation is set directly on the entity below, so the animation thread is emptied
        // first; an action or a repeat routine still there could change it again.
        duck_.animThread().clear();
        duck_.animThread().onDead.clear();
        zorv::Entity& e = duck_.getEntity();
        e.setAnimation("duckBabyR");
        e.setAnimationLoop(true);
        const zorv::Entity& mama = duck_.runtime().scene().get(mama_);
        // The offset is the distance between the two at this moment, so the baby keeps its place:
        // at x = 30 with the mother at 50, it follows at -20.
        e.setFollow(mama_, e.worldPosition() - mama.worldPosition());
        e.startFollowing();
    }

private:
    ReunionDuck& duck_;
    std::string mama_;
};

// Sends the duck to a given point with the "DuckPuzzle_move" action. Only subject and destination
// are overridden, so unlike the idle swims it sets no duration of its own.
class SwimOffState : public State {
public:
    SwimOffState(ReunionDuck& duck, Vec to) : duck_(duck), to_(to) {}
    void start() override {
        duck_.playOnce("duckMamaR");
        zorv::Value move = zorv::Value::table();
        move.set("destination", zorv::vectorValue(to_));
        zorv::Value overrides = zorv::Value::table();
        overrides.set("subject", duck_.entityName());
        overrides.set("move", move);
        duck_.moveThread().setCurrent("DuckPuzzle_move", overrides);
    }

private:
    ReunionDuck& duck_;
    Vec to_;
};

// The mother object an argument names (a MamaDuck held in a value as its entity's name).
std::string mamaArg(const zorv::ScriptArgs& a) {
    // The mother is passed by name, so anything but a string as first argument is refused before
    // the state is built.
    zorv::check(!a.empty() && a[0].isString(), "FollowMamaState needs the mother's entity name");
    return a[0].asString();
}

}  // namespace

// ----------------------------------------------------------------- shared

ReunionDuck::ReunionDuck(Runtime& runtime, zorv::Entity& entity, const std::string& direction, bool baby)
    : origin(entity.getPosition()),
      runtime_(runtime),
      entityName_(entity.name()),
      facing_(facingOf(direction)),
      baby_(baby),
      machine_(runtime, (baby ? "BabyDuck " : "MamaDuck ") + entity.name(), entityEvents(runtime.scene(), entity.name())) {
    zorv::CutsceneManager& cuts = runtime.scene().cutscenes();
    // A baby's thread names include its entity's name, so several babies do not share them: for an
    // entity "A" they are "BabyDuck_A" and "BabyDuck_Amove". The mother's names are fixed.
    const std::string base = baby ? "BabyDuck_" + entityName_ : std::string("MamaDuck");
    anim_ = &cuts.createThread(base, entityName_);
    move_ = &cuts.createThread(baby ? base + "move" : std::string("MamaDuckMove"), entityName_);
    // The idle state is common to both kinds, and the derived constructors add their own. No state
    // is entered here, so the duck's user has to choose the first one.
    machine_.addState("IdleState", [this](const zorv::ScriptArgs&) -> StatePtr { return std::make_shared<IdleState>(*this); });
}

// The threads come from the scene's cutscene manager, so the routines this duck left in their
// slots are removed before it goes.
ReunionDuck::~ReunionDuck() {
    anim_->onDead.clear();
    move_->onDead.clear();
}

zorv::Entity& ReunionDuck::getEntity() const { return runtime_.scene().get(entityName_); }

void ReunionDuck::hide() { getEntity().setAlpha(0); }

// The origin moves along, so the mother's next idle swim is centred on the new place. A baby
// already idling keeps the centre its state recorded.
void ReunionDuck::setPosition(const zorv::Vector3& p) {
    getEntity().setPosition(p);
    origin = p;
}

std::string ReunionDuck::animation(const std::string& suffix) const { return (baby_ ? "duckBaby" : "duckMama") + suffix; }

void ReunionDuck::play(const char* action, const std::string& animation) {
    // Cleared before the new action starts, so the end of an earlier animation cannot trigger its
    // follow-up on this one. A caller that wants its own end routine must set it after this call.
    anim_->onDead.clear();
    zorv::Value anim = zorv::Value::table();
    anim.set("state", animation);
    zorv::Value overrides = zorv::Value::table();
    overrides.set("subject", entityName_);
    overrides.set("anim", anim);
    anim_->setCurrent(action, overrides);
}

void ReunionDuck::playOnce(const std::string& animation) { play("DuckPuzzle_anim", animation); }

// The mother has an action that loops by itself. The baby's loop is built by hand: each time the
// animation ends, the routine in onDead plays it again, until another play() clears the slot.
void ReunionDuck::playLoop(const std::string& animation) {
    if (!baby_) {
        play("DuckPuzzle_mamaAnimLoop", animation);
        return;
    }
    playOnce(animation);
    anim_->onDead = lifeline_.bind([this, animation] {
        // playOnce() empties the slot this routine sits in, so the slot is copied first and put
        // back afterwards; without that the animation would repeat only once.
        const zorv::Slot<void()> keep = anim_->onDead;
        playOnce(animation);
        anim_->onDead = keep;
    });
}

// ------------------------------------------------------------------ baby

BabyDuck::BabyDuck(Runtime& runtime, zorv::Entity& entity, const std::string& direction)
    : ReunionDuck(runtime, entity, direction, true) {
    // Asks for the entity as a FingerFollower already at construction, the type that setConfines()
    // and the cursor state request later.
    runtime.scene().getAs<zorv::FingerFollower>(entity.name());
    machine_.addState("FollowCursorState",
                      [this](const zorv::ScriptArgs&) -> StatePtr { return std::make_shared<FollowCursorState>(*this); });
    // This state adds no handlers or actions of its own; it only gives the machine a named state.
    machine_.addState("WithMamaState", [](const zorv::ScriptArgs&) -> StatePtr { return std::make_shared<State>("WithMama"); });
    machine_.addState("FollowMamaState", [this](const zorv::ScriptArgs& a) -> StatePtr {
        return std::make_shared<FollowMamaState>(*this, mamaArg(a));
    });
    machine_.exposeSlot("onClick", onClick);
    machine_.exposeSlot("onClickUp", onClickUp);
    machine_.exposeSlot("onDirectionChanged", onDirectionChanged);
    machine_.exposeSlot("onSpeedChanged", onSpeedChanged);
}

// These are the same four events whose slots the constructor exposes, so a new event has to be
// added in both places.
void BabyDuck::start() { machine_.start({"onClick", "onClickUp", "onDirectionChanged", "onSpeedChanged"}); }

void BabyDuck::setConfines(const zorv::Vector3& topLeft, const zorv::Vector3& bottomRight) {
    runtime_.scene().getAs<zorv::FingerFollower>(entityName_).setConfines(topLeft, bottomRight);
}

// ---------------------------------------------------------------- mother

MamaDuck::MamaDuck(Runtime& runtime, zorv::Entity& entity, const std::string& direction)
    : ReunionDuck(runtime, entity, direction, false) {
    machine_.addState("SwimOffScreen", [this](const zorv::ScriptArgs& a) -> StatePtr {
        // The destination travels as a table value and is turned back into a vector here; a
        // missing or different argument is refused.
        zorv::check(!a.empty() && a[0].isTable(), "SwimOffScreen needs the destination");
        return std::make_shared<SwimOffState>(*this, zorv::vectorFromValue(a[0], "SwimOffScreen's destination"));
    });
    machine_.exposeSlot("onInRange", onInRange);
    machine_.exposeSlot("onOutOfRange", onOutOfRange);
    machine_.exposeSlot("onClick", onClick);
    machine_.exposeSlot("onClickUp", onClickUp);
}

void MamaDuck::start() { machine_.start({"onInRange", "onOutOfRange", "onClick", "onClickUp"}); }

zorv::Vector3 MamaDuck::getPosition() const { return getEntity().getPosition(); }

// Both constructors are registered under one package name, so the second name tells baby from
// mother. The entity pointer is checked before it is dereferenced.
void registerDuckPuzzleAI(GameRegistry& registry) {
    registry.addConstructor<BabyDuck, zorv::Entity*, std::string>(
        BabyDuck::kPackage, "BabyDuck", [](Runtime& rt, zorv::Entity* entity, std::string direction) {
            zorv::check(entity != nullptr, "BabyDuck needs the duck's entity");
            return std::make_shared<BabyDuck>(rt, *entity, direction);
        });
    registry.addConstructor<MamaDuck, zorv::Entity*, std::string>(
        BabyDuck::kPackage, "MamaDuck", [](Runtime& rt, zorv::Entity* entity, std::string direction) {
            zorv::check(entity != nullptr, "MamaDuck needs the duck's entity");
            return std::make_shared<MamaDuck>(rt, *entity, direction);
        });
}

}  // namespace lyrecast
