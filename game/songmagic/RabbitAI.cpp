/*
 * Runs a rabbit as a state machine, with the end of an action on its cutscene thread often driving
 * the next step. It idles and hops, turns alert when approached or tapped, then calms down or
 * escapes. In song mode a tap on a calm or alert rabbit starts a rub, which ends in a pop if the
 * press is held and in an escape if it is let go. The states act through the rabbit that owns
 * them, sharing its thread, facing and hop count, and ask it for the next state.
 */
#include "game/songmagic/RabbitAI.h"

#include <utility>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/Scene.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/LyrecastMode.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Statistics.h"

namespace lyrecast {

namespace {

// Keys under which the machine builds its states. They differ from the names the states carry,
// such as "calm", and tapped() compares the latter.
constexpr const char* kCalm = "CalmState";
constexpr const char* kAlert = "AlertState";
constexpr const char* kEscape = "EscapeState";
constexpr const char* kRub = "LyrecastState";
constexpr const char* kPop = "ExplodeState";

using Vec = zorv::Vector3;

// A state of the rabbit with the thread's end handler it sets and drops.
class RabbitState : public State {
public:
    RabbitState(RabbitAI& rabbit, std::optional<std::string> name) : State(std::move(name)), rabbit_(rabbit) {}
    // The tap outside song mode; states without one ignore it.
    virtual void startle() {}

protected:
    // The thread has a single end handler, so setting one replaces whatever an earlier step or
    // state left there.
    void onEnd(zorv::Fn<void()> f) { rabbit_.thread().onDead = std::move(f); }
    void dropEnd() { rabbit_.thread().onDead.clear(); }
    Timer& timer() { return rabbit_.runtime().timer(); }

    RabbitAI& rabbit_;
};

class CalmState : public RabbitState {
public:
    CalmState(RabbitAI& rabbit, bool autoHop, std::optional<std::string> facing)
        : RabbitState(rabbit, "calm"), autoHop_(autoHop), forced_(std::move(facing)) {
        step_ = lifeline_.bind([this] { idleStep(); });
        // Only these two range names matter here: the outer reaction is an alert without a forced
        // escape, the other skips the alert altogether.
        on<const std::string&, const Vec&>("onInRange", [this](const std::string& range, const Vec&) {
            if (range == "startle")
                rabbit_.setStateWithName(kAlert, {false});
            else if (range == "escape")
                rabbit_.setStateWithName(kEscape);
        });
    }
    void start() override {
        // The handler stays set while the state lasts, so each action that ends triggers another
        // idle step and the idling sustains itself.
        onEnd(step_);
        idleStep();
        if (forced_)
            rabbit_.setFacing(*forced_);
        else
            rabbit_.setFacing(rabbit_.draw() > 0.5 ? "L" : "R");
    }
    void stop(const zorv::ScriptArgs&) override { dropEnd(); }
    void startle() override { rabbit_.setStateWithName(kAlert, {true}); }

private:
    void idleStep() {
        // One draw settles both questions. 0.3 plays idle2 and 0.6 plays idle1; 0.95 moves the
        // rabbit if autoHop_ is set and otherwise plays idle1 as well.
        const double r = rabbit_.draw();
        if (r < 0.9 || !autoHop_) {
            rabbit_.play(r > 0.45 ? "RabbitAI_idle1" : "RabbitAI_idle2");
            return;
        }
        std::string wish = rabbit_.draw() > 0.5 ? "L" : "R";
        // Keeps the rabbit near its starting place by turning back a wish that leads further out.
        // If kHopBound were 3, bound would be 2, so at a hop count of -3 a wish for L becomes R,
        // while at -2 it still stands.
        const int bound = RabbitAI::kHopBound - 1;
        if (wish == "L" && rabbit_.hopCount() < -bound) wish = "R";
        else if (wish == "R" && rabbit_.hopCount() > bound) wish = "L";
        // A turn uses up the whole step. The hop itself waits for a later step whose wish matches
        // the facing.
        if (wish != rabbit_.facing()) {
            const std::string old = rabbit_.facing();
            rabbit_.play("RabbitAI_" + wish + "to" + old);
            rabbit_.setFacing(wish);
        } else {
            rabbit_.doHop();
        }
    }

    bool autoHop_;
    std::optional<std::string> forced_;
    zorv::Fn<void()> step_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

class AlertState : public RabbitState {
public:
    AlertState(RabbitAI& rabbit, bool forced) : RabbitState(rabbit, "alert"), forced_(forced) {
        escape_ = lifeline_.bind([this] { rabbit_.setStateWithName(kEscape); });
        // Entering calm already starts an idle step, so the transition action is played after the
        // state change to take its place. When it ends, calm's own end handler carries on with the
        // idling.
        calm_ = lifeline_.bind([this] {
            RabbitAI& r = rabbit_;  // this state ends in the next line
            r.setStateWithName(kCalm, {true});
            r.play("RabbitAI_alertToIdle");
        });
        // Once alert, coming into range escapes whatever the range is called. Leaving range only
        // starts the calm delay, and an escape in the meantime cancels it through stop().
        on<const std::string&, const Vec&>("onInRange",
                                           [this](const std::string&, const Vec&) { rabbit_.setStateWithName(kEscape); });
        on<const std::string&, const Vec&>("onOutOfRange",
                                           [this](const std::string&, const Vec&) { timer().setTimeout(calm_, RabbitAI::kCalmDelay); });
    }
    void start() override {
        rabbit_.play("RabbitAI_idleToAlert");
        // Runs once, after the transition. It drops itself before the alert action, so the end of
        // that action starts nothing further.
        onEnd([this] {
            dropEnd();
            rabbit_.play("RabbitAI_alert");
        });
        // Only an alert caused by a tap escapes by itself; one caused by range waits for another
        // event. The timer is cleared when the escape leaves this state.
        if (forced_) timer().setTimer(escape_, RabbitAI::kForcedEscapeDelay);
    }
    void stop(const zorv::ScriptArgs&) override {
        timer().clearTimer(escape_);
        timer().clearTimer(calm_);
        dropEnd();
    }
    // A second tap outside song mode does not wait for the forced escape.
    void startle() override { rabbit_.setStateWithName(kEscape); }

private:
    bool forced_;
    zorv::Fn<void()> escape_, calm_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

class EscapeState : public RabbitState {
public:
    explicit EscapeState(RabbitAI& rabbit) : RabbitState(rabbit, "escape") {}
    void start() override {
        if (zorv::Entity* e = rabbit_.entity()) e->setListenerIsBlocking(false);
        // Each entry draws again: above 0.5 the rabbit leaves for good, otherwise it hops once and
        // re-enters this state. Draws of 0.3, 0.4 and 0.8 give two hops and then the final escape.
        if (rabbit_.draw() > 0.5) {
            rabbit_.play("RabbitAI_escape");
            onEnd([this] {
                RabbitAI& r = rabbit_;
                if (zorv::Entity* e = r.entity()) e->setAlpha(0);
                // Comes last because it ends the machine and clears the very handler that is
                // running.
                r.stop();
            });
            return;
        }
        const zorv::Entity* hero = rabbit_.runtime().scene().find(RabbitAI::kHero);
        const zorv::Entity* self = rabbit_.entity();
        // Faces away from the hero: a hero at x 10 and a rabbit at x 30 give R. When either entity
        // is missing, the rabbit goes L.
        const bool heroLeft = hero && self && hero->worldPosition().x < self->worldPosition().x;
        rabbit_.setFacing(heroLeft ? "R" : "L");
        rabbit_.doHop();
        onEnd([this] { rabbit_.setStateWithName(kEscape); });
    }
    void stop(const zorv::ScriptArgs&) override { dropEnd(); }
};

class RubState : public RabbitState {
public:
    // The sound ramps get a thread of their own, so they run beside the rabbit's animation. The
    // rabbit's name is part of the thread's name to keep it apart from those of other rabbits.
    explicit RubState(RabbitAI& rabbit)
        : RabbitState(rabbit, "lyrecast"),
          soundThread_(rabbit.runtime().scene().cutscenes().createThread("RabbitAI_sound" + rabbit.getName())) {
        resolve_ = lifeline_.bind([this] { resolve(); });
        // Pressing again before the downward ramp ends turns it upward, so a brief release does
        // not yet lose the rub.
        on<>("onClick", [this] {
            held_ = true;
            rampUp();
        });
        on<>("onClickUp", [this] {
            held_ = false;
            rampDown();
        });
    }
    void start() override {
        rabbit_.play("RabbitAI_idleToAlert");
        onEnd([this] {
            dropEnd();
            rabbit_.play("RabbitAI_vibration");
        });
        rampUp();
        // Upper limit for the rub, however often the press is released and resumed; held_ at that
        // moment decides the outcome.
        timer().setTimeout(resolve_, RabbitAI::kRubLimit);
    }
    void stop(const zorv::ScriptArgs&) override {
        // The handler is cleared before the thread is destroyed, so a ramp cut off here cannot
        // resolve a rub that is already over.
        soundThread_.onDead.clear();
        rabbit_.runtime().scene().cutscenes().destroyThread(soundThread_);
        if (sound_) rabbit_.runtime().engine().audio().stopEvent(*sound_);
        timer().clearTimer(resolve_);
    }

private:
    void rampUp() {
        zorv::AudioDriver& audio = rabbit_.runtime().engine().audio();
        // The sound event is created on the first rise and kept for later ramps, so the start
        // value of the parameter is set just once.
        if (!sound_) {
            const zorv::Entity* e = rabbit_.entity();
            sound_ = audio.playEvent(RabbitAI::kRubSound, e ? std::optional<Vec>(e->worldPosition()) : std::nullopt);
            audio.setParam(*sound_, RabbitAI::kFriction, RabbitAI::kStartFriction);
        }
        ramp("RabbitAI_paramUp", [this] {
            dropEnd();
            resolve();
        });
    }
    void rampDown() {
        if (!sound_) return;
        ramp("RabbitAI_paramDown", resolve_);
    }
    // Points the action's element "s" at the running sound event, so that the ramp changes that
    // event. The new end handler replaces the previous one: a release during the rise therefore
    // leads to resolve_ at the end of the fall, and the rise's handler is gone.
    void ramp(const char* action, zorv::Fn<void()> done) {
        zorv::Value element = zorv::Value::table();
        element.set("soundEvent", *sound_);
        zorv::Value overrides = zorv::Value::table();
        overrides.set("s", element);
        soundThread_.onDead = std::move(done);
        soundThread_.setCurrent(action, overrides);
    }
    // Reached from a finished ramp or from the time limit. Either way the state changes, and
    // stop() then clears the timer so that it does not resolve a second time.
    void resolve() {
        if (held_) {
            rabbit_.runtime().engine().audio().playEvent(RabbitAI::kCompleteSound);
            rabbit_.setStateWithName(kPop);
        } else {
            rabbit_.setStateWithName(kEscape);
        }
    }

    zorv::CutsceneThread& soundThread_;
    std::optional<int> sound_;
    // Starts true because tapped() enters this state on a press, which has yet to be released.
    bool held_ = true;
    zorv::Fn<void()> resolve_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

class PopState : public RabbitState {
public:
    // Has no name, so tapped() cannot match it to calm or alert and a popping rabbit cannot be
    // rubbed again.
    explicit PopState(RabbitAI& rabbit) : RabbitState(rabbit, std::nullopt) {}
    void start() override {
        rabbit_.play("RabbitAI_shake");
        // The shake's end leads to the pop and its particles. The handler is dropped first, so the
        // end of the pop action does not repeat them.
        onEnd([this] {
            RabbitAI& r = rabbit_;
            dropEnd();
            r.play("RabbitAI_pop");
            if (const zorv::Entity* e = r.entity()) sceneEmitters(r.runtime()).setup("RabbitPop", {e->worldPosition()});
        });
        auto stats = getStats(rabbit_.runtime());
        // Counted on entry rather than at the visible pop, and added before the total is read, so
        // the mode is told a number that includes this rabbit.
        stats->addRabbitKilled();
        LyrecastMode::of(rabbit_.runtime())->rabbitKilled(stats->getRabbitsKilled());
        if (zorv::Entity* e = rabbit_.entity()) e->setListenerIsBlocking(false);
    }
    void stop(const zorv::ScriptArgs&) override {}
};

// A missing argument or one of another type counts as no forced facing, which leaves calm to draw
// a side.
std::optional<std::string> facingArg(const zorv::ScriptArgs& a, std::size_t i) {
    if (i < a.size() && a[i].isString()) return a[i].asString();
    return std::nullopt;
}
// The fallback also covers a non-boolean value. Calm falls back to hopping by itself, alert to no
// forced escape.
bool flagArg(const zorv::ScriptArgs& a, std::size_t i, bool fallback) {
    return i < a.size() && a[i].isBool() ? a[i].asBool() : fallback;
}

}  // namespace

RabbitAI::RabbitAI(Runtime& runtime, zorv::Entity& entity, zorv::CutsceneThread& thread, bool autoHopFirstState,
                   std::optional<std::string> direction)
    : runtime_(runtime),
      entityName_(entity.name()),
      thread_(thread),
      mode_(LyrecastMode::of(runtime)),
      machine_(runtime, "RabbitAI " + entity.name(), entityEvents(runtime.scene(), entity.name())) {
    zorv::check(!direction || *direction == "L" || *direction == "R",
                "RabbitAI " + entityName_ + ": the direction must be \"L\" or \"R\"");
    machine_.addState(kCalm, [this](const zorv::ScriptArgs& a) -> StatePtr {
        return std::make_shared<CalmState>(*this, flagArg(a, 0, true), facingArg(a, 1));
    });
    machine_.addState(kAlert, [this](const zorv::ScriptArgs& a) -> StatePtr {
        return std::make_shared<AlertState>(*this, flagArg(a, 0, false));
    });
    machine_.addState(kEscape, [this](const zorv::ScriptArgs&) -> StatePtr { return std::make_shared<EscapeState>(*this); });
    machine_.addState(kRub, [this](const zorv::ScriptArgs&) -> StatePtr { return std::make_shared<RubState>(*this); });
    machine_.addState(kPop, [this](const zorv::ScriptArgs&) -> StatePtr { return std::make_shared<PopState>(*this); });
    machine_.exposeSlot("onInRange", onInRange);
    machine_.exposeSlot("onOutOfRange", onOutOfRange);
    machine_.exposeSlot("onClick", onClick);
    machine_.exposeSlot("onClickUp", onClickUp);
    // Belongs to the rabbit rather than to one state, because the choice between startling and
    // rubbing depends on song mode.
    onClick = lifeline_.bind([this] { tapped(); });
    // After the flag is set, entity() yields nullptr and start() does nothing, so late calls do
    // not look for the deleted entity.
    entity.onDelete = lifeline_.bind([this] {
        stop();
        deleted_ = true;
    });
    playOverrides_ = zorv::Value::table();
    playOverrides_.set("subject", entityName_);
    // This table is nested in hopOverrides_ and shared with it. doHop() rewrites its coordinates
    // in place, which reaches the hop action without building new overrides.
    hopDestination_ = zorv::vectorValue({});
    zorv::Value move = zorv::Value::table();
    move.set("destination", hopDestination_);
    hopOverrides_ = zorv::Value::table();
    hopOverrides_.set("subject", entityName_);
    hopOverrides_.set("move", move);
    // Its seldom moves readied: the first turn or hop allocates nothing.
    for (const char* turn : {"RabbitAI_LtoR", "RabbitAI_RtoL"}) thread_.prepare(turn, playOverrides_);
    thread_.prepare("RabbitAI_hop", hopOverrides_);
    zorv::ScriptArgs first{autoHopFirstState};
    if (direction) first.emplace_back(*direction);
    // Calm is chosen here, but the input and range events are only connected by start().
    machine_.setStateWithName(kCalm, first);
}

RabbitAI::~RabbitAI() {
    // The thread and the entity are not owned by the rabbit and may outlive it, so the handlers
    // that point back to it are removed.
    thread_.onDead.clear();
    if (zorv::Entity* e = entity()) e->onDelete.clear();
}

void RabbitAI::start() {
    if (deleted_) return;
    started_ = true;
    machine_.start({"onInRange", "onOutOfRange", "onClick", "onClickUp"});
    if (zorv::Entity* e = entity()) e->setInputListenerRange(kTouchRadius);
}

void RabbitAI::stop() {
    started_ = false;
    machine_.stop();
    thread_.clear();
    // Needed besides the states' own cleanup, since the rub and pop states leave the rabbit's end
    // handler in place when they stop.
    thread_.onDead.clear();
}

void RabbitAI::doHop() {
    zorv::Entity* e = entity();
    if (!e) return;
    // The hop count is a net position: two hops L and one R leave -1. Facing L from x 100, the
    // destination is 100 minus kHopLength with y and z unchanged. Without an entity nothing is
    // counted.
    const int step = facing_ == "L" ? -1 : 1;
    hops_ += step;
    const Vec p = e->getPosition();
    zorv::Table& destination = hopDestination_.asTable();
    destination.set("x", p.x + step * kHopLength);
    destination.set("y", p.y);
    destination.set("z", p.z);
    thread_.setCurrent("RabbitAI_hop", hopOverrides_);
}

void RabbitAI::setFacing(const std::string& facing) {
    facing_ = facing;
    if (zorv::Entity* e = entity()) {
        Vec s = e->getScale();
        // Mirrors the rabbit by the sign of its x scale. The value becomes exactly -1 or 1
        // whatever it was before, while y and z are kept.
        s.x = facing == "L" ? -1 : 1;
        e->setScale(s);
    }
}

void RabbitAI::play(const std::string& action) { thread_.setCurrent(action, playOverrides_); }

// Looked up by name on each call instead of keeping a pointer, so callers have to handle nullptr.
zorv::Entity* RabbitAI::entity() const { return deleted_ ? nullptr : runtime_.scene().find(entityName_); }

double RabbitAI::draw() const { return math::random(runtime_.random()); }

void RabbitAI::startle() {
    // With no current state the cast gives nullptr and the tap is ignored.
    if (auto* s = dynamic_cast<RabbitState*>(machine_.currentState().get())) s->startle();
}

void RabbitAI::tapped() {
    if (!mode_->active()) {
        startle();
        return;
    }
    const auto name = getStateName();
    // An escaping or popping rabbit ignores the tap, and during a rub the state's own click
    // handler deals with it.
    if (name == "calm" || name == "alert") setStateWithName(kRub);
}

void registerRabbitAI(GameRegistry& registry) {
    registry.addPackage<RabbitAI, zorv::Entity*, zorv::CutsceneThread*, bool, std::optional<std::string>>(
        RabbitAI::kPackage,
        [](Runtime& rt, zorv::Entity* entity, zorv::CutsceneThread* thread, bool autoHop,
           std::optional<std::string> direction) {
            // Both pointers are checked before they are dereferenced for the constructor, which
            // takes references.
            zorv::check(entity != nullptr, "RabbitAI needs the rabbit's entity");
            zorv::check(thread != nullptr, "RabbitAI needs a cutscene thread");
            return std::make_shared<RabbitAI>(rt, *entity, *thread, autoHop, std::move(direction));
        });
}

}  // namespace lyrecast
