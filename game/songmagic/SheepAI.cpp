/*
 * Plays a sheep as a state machine whose states start animations on one cutscene thread and move
 * on when that thread reports its end. Grazing runs itself: a move starts an animation and sets a
 * continuation, the continuation picks the idle loop, and the idle arms a random timer for the
 * next move. Glow and freak-out are simpler, with one end handler each. The public calls are
 * passed to whichever state is current, and every animation name is put together from parts and
 * the facing in one shared play routine. start() must run before taps or glow calls have an
 * effect.
 */
#include "game/songmagic/SheepAI.h"

#include <memory>
#include <utility>

#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/Scene.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace {

constexpr const char* kGraze = "GrazeState";
constexpr const char* kGlow = "GlowState";
constexpr const char* kFreakOut = "FreakOutState";

// Anything but "W" gives "W", so this is a true flip only while the facing is "W" or "E", which
// the constructor checks.
std::string opposite(const std::string& d) { return d == "W" ? "E" : "W"; }

// Base of the three states. The operations do nothing by default, so a call that the current state
// has no use for is simply ignored.
class SheepState : public State {
public:
    SheepState(SheepAI& sheep, const char* name) : State(std::string(name)), sheep_(sheep) {}
    virtual void startGlow() {}
    virtual void stopGlow() {}
    virtual void startFreakOut() {}
    virtual void calmDown() {}

protected:
    // The end handler belongs to the thread and is shared by the states, so each state clears it
    // in stop(); otherwise the old state's routine could run during the next one.
    zorv::Slot<void()>& end() { return sheep_.thread().onDead; }
    Timer& timer() { return sheep_.runtime().timer(); }
    const std::string& d() const { return sheep_.facing(); }

    SheepAI& sheep_;
};

class GrazeState : public SheepState {
public:
    GrazeState(SheepAI& sheep, std::string from) : SheepState(sheep, "Graze"), from_(std::move(from)) {
        // Each routine is bound once and kept, because the same object is also the key by which
        // the timer sets, finds and clears it. A fresh binding per call could not be cancelled
        // later.
        lift_ = lifeline_.bind([this] { liftHead(); });
        lower_ = lifeline_.bind([this] { lowerHead(); });
        turn_ = lifeline_.bind([this] { turnAround(); });
        look_ = lifeline_.bind([this] { lookAround(); });
        headChanged_ = lifeline_.bind([this] { onHeadChanged(); });
        directionChanged_ = lifeline_.bind([this] { onDirectionChanged(); });
        tappedDone_ = lifeline_.bind([this] { onTappedDone(); });
        on<>("onClick", [this] { tapped(); });
    }

    // The way in decides the first move. Glow and freak-out end with the head up, so grazing turns
    // or lowers from there; a first start has an empty from_ and draws between lifting and
    // lowering.
    void start() override {
        if (from_ == "Glow") {
            sub_ = "lifted";
            turnAround();
        } else if (from_ == "FreakOut") {
            sub_ = "lifted";
            lowerHead();
        } else if (math::random(sheep_.runtime().random()) > 0.5) {
            liftHead();
        } else {
            lowerHead();
        }
    }
    void stop(const zorv::ScriptArgs&) override {
        sheep_.thread().clear();
        end().clear();
        cancelMoves();
        // The fallback timeouts must go too, or one still running could continue a grazing move
        // after another state has taken over.
        for (const auto* f : {&headChanged_, &directionChanged_, &tappedDone_}) timer().clearTimer(*f);
    }
    // With the head up the glow starts at once. Otherwise the head is lifted first, even in the
    // middle of a lowering or a turn, and glowWaiting_ makes the end of that move enter the glow.
    void startGlow() override {
        if (sub_ == "lifted" || sub_ == "tapped") {
            sheep_.setStateWithName(kGlow);
            return;
        }
        liftHead();
        glowWaiting_ = true;
    }
    // Only withdraws the waiting glow; a lift already under way plays on and ends in the ordinary
    // idle.
    void stopGlow() override { glowWaiting_ = false; }

    const std::string& sub() const { return sub_; }
    bool glowWaiting() const { return glowWaiting_; }
    int pending() {
        int n = 0;
        for (const auto* f : {&lift_, &lower_, &turn_, &look_}) n += timer().hasTimer(*f) ? 1 : 0;
        return n;
    }

private:
    // ---- moves
    void liftHead() {
        sheep_.playOnce({"Grazing", d(), "toTravelStanding", d()});
        continueWith(headChanged_);
        sub_ = "lifting";
    }
    void lowerHead() {
        sheep_.playOnce({"travelStanding", d(), "toGrazing", d()});
        continueWith(headChanged_);
        sub_ = "lowering";
    }
    void turnAround() {
        // Copied because d() refers to the very field that setFacing rewrites. Facing "W", this
        // plays "turnfromWtoE" and sets "E" straight away, so whatever plays next already uses the
        // new side.
        const std::string from = d();
        sheep_.playOnce({"turnfrom", from, "to", opposite(from)});
        sheep_.setFacing(opposite(from));
        continueWith(directionChanged_);
        sub_ = "turning";
    }
    void lookAround() {
        // Sets no continuation and leaves sub_ alone: the next timed move takes over from the
        // look.
        sheep_.playOnce({"travelStanding", d(), "Look"});
        scheduleNext();
    }
    void tapReaction() {
        if (!tapWaiting_) return;
        tapWaiting_ = false;
        // A pending lower, turn or look would otherwise fire during the reaction and replace its
        // animation.
        cancelMoves();
        sheep_.playOnce({"travelStanding", d(), "tapped"});
        continueWith(tappedDone_);
        sub_ = "tapped";
    }
    void idle() {
        // Settles a finished move into its resting sub-state. The tap reaction counts as head up,
        // so "tapped" becomes "lifted" here.
        if (sub_ == "lifting" || sub_ == "lifted" || sub_ == "tapped") {
            sheep_.playLoop({"travelStanding", d()});
            sub_ = "lifted";
        } else if (sub_ == "lowering" || sub_ == "lowered") {
            sheep_.playLoop({"Grazing", d()});
            sub_ = "lowered";
        }
        scheduleNext();
    }
    void scheduleNext() {
        zorv::Random& rng = sheep_.runtime().random();
        if (sub_ == "lifting" || sub_ == "lifted") {
            // With the head up, a draw of 0.95 looks about, 0.7 turns around and 0.3 lowers the
            // head. The first two wait 1.5 to 3 seconds, the lowering 4 to 8.
            const double r = math::random(rng);
            if (r > 0.9)
                timer().setTimeout(look_, math::random(rng, 1.5, 3));
            else if (r > 0.5)
                timer().setTimeout(turn_, math::random(rng, 1.5, 3));
            else
                timer().setTimeout(lower_, math::random(rng, 4, 8));
        } else if (sub_ == "lowering" || sub_ == "lowered") {
            timer().setTimeout(lift_, math::random(rng, 4, 6));
        } else if (sub_ == "turning") {
            timer().setTimeout(lower_, math::random(rng, 2, 3));
        }
    }
    void cancelMoves() {
        for (const auto* f : {&lift_, &lower_, &turn_, &look_}) timer().clearTimer(*f);
    }

    // ---- continuations
    void continueWith(const zorv::Fn<void()>& f) {
        // Replaces the previous move's end handler but not its timeout, which may still fire
        // later. The continuations for head and direction therefore test sub_ before acting.
        end() = f;
        timer().setTimeout(f, SheepAI::kFallback);
    }
    void complete(const zorv::Fn<void()>& f) {
        // Clears the handler only while it is still f, so a continuation set by a newer move
        // survives.
        if (end().routine() == f) end().clear();
        timer().clearTimer(f);
    }
    void onHeadChanged() {
        if (sub_ == "lowering") {
            sub_ = "lowered";
            if (glowWaiting_) {
                // glowWaiting_ stays set here, so the end of this new lift enters the glow.
                liftHead();
                return;
            }
        } else if (sub_ == "lifting") {
            sub_ = "lifted";
            // The glow is tested before the tap, so when both wait the glow wins. The return
            // matters: idle() would play a grazing loop over the glow's animation.
            if (glowWaiting_) {
                glowWaiting_ = false;
                sheep_.setStateWithName(kGlow);
                return;
            }
            if (tapWaiting_) {
                tapReaction();
                return;
            }
        } else {
            // Reached by a late timeout, for instance when the thread's end has already led from
            // the lift into the tap reaction and sub_ is "tapped".
            return;
        }
        idle();
        complete(headChanged_);
    }
    void onDirectionChanged() {
        // Ignores a timeout left from a turn that another move has replaced, such as the lift
        // begun by startGlow().
        if (sub_ != "turning") return;
        sub_ = "lifted";
        complete(directionChanged_);
        if (glowWaiting_) {
            glowWaiting_ = false;
            sheep_.setStateWithName(kGlow);
            return;
        }
        idle();
    }
    void onTappedDone() {
        idle();
        scheduleNext();
        complete(tappedDone_);
    }

    // A lowered head must come up before the reaction can play, so the tap is remembered and
    // onHeadChanged() picks it up. During a lift it just waits; with the head up it plays at once,
    // restarting a reaction in progress. Taps while lowering or turning are dropped.
    void tapped() {
        if (sub_ == "lowered") {
            tapWaiting_ = true;
            cancelMoves();
            liftHead();
        } else if (sub_ == "lifting") {
            tapWaiting_ = true;
        } else if (sub_ == "lifted" || sub_ == "tapped") {
            tapWaiting_ = true;
            tapReaction();
        }
    }

    // Name of the state left for this one, "Glow" or "FreakOut"; empty on a first start.
    std::string from_;
    std::string sub_;
    bool glowWaiting_ = false;
    bool tapWaiting_ = false;
    zorv::Fn<void()> lift_, lower_, turn_, look_;
    zorv::Fn<void()> headChanged_, directionChanged_, tappedDone_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

class GlowState : public SheepState {
public:
    explicit GlowState(SheepAI& sheep) : SheepState(sheep, "Glow") {}
    void start() override {
        sheep_.playOnce({"travelStanding", d(), "tapped"});
        // The tap animation plays once, then its end starts the looping look, which holds until
        // the state is left. The handler removes itself first so that it runs for the first
        // animation only.
        end() = lifeline_.bind([this] {
            end().clear();
            sheep_.playLoop({"travelStanding", d(), "Look"});
        });
    }
    void stop(const zorv::ScriptArgs&) override { end().clear(); }
    // The argument tells the new graze state where it came from, which makes it begin with a turn.
    void stopGlow() override { sheep_.setStateWithName(kGraze, {"Glow"}); }
    void startFreakOut() override { sheep_.setStateWithName(kFreakOut); }
private:
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

class FreakOutState : public SheepState {
public:
    explicit FreakOutState(SheepAI& sheep) : SheepState(sheep, "FreakOut") {}
    void start() override {
        sheep_.playOnce({"travelStanding", d(), "FreakOut"});
        // The end of the animation takes the same path as an outside calmDown() call, so both
        // return to grazing with the head going down.
        end() = lifeline_.bind([this] { calmDown(); });
    }
    void stop(const zorv::ScriptArgs&) override { end().clear(); }
    void calmDown() override { sheep_.setStateWithName(kGraze, {"FreakOut"}); }
private:
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// Null when there is no current state, which makes the forwarding calls below do nothing.
SheepState* stateOf(const StatefulEntity& m) { return dynamic_cast<SheepState*>(m.currentState().get()); }

}  // namespace

SheepAI::SheepAI(Runtime& runtime, zorv::Entity& entity, const std::string& direction, zorv::CutsceneThread* thread)
    : runtime_(runtime),
      entityName_(entity.name()),
      thread_(thread ? thread : &runtime.scene().cutscenes().createThread("SheepAI_" + entity.name())),
      facing_(direction),
      machine_(runtime, "SheepAI " + entity.name(), entityEvents(runtime.scene(), entity.name())) {
    zorv::check(direction == "W" || direction == "E", "SheepAI " + entityName_ + ": the direction must be \"W\" or \"E\"");
    machine_.addState(kGraze, [this](const zorv::ScriptArgs& a) -> StatePtr {
        // A missing or non-string argument becomes an empty origin, which selects the random first
        // move.
        return std::make_shared<GrazeState>(*this, !a.empty() && a[0].isString() ? a[0].asString() : std::string());
    });
    machine_.addState(kGlow, [this](const zorv::ScriptArgs&) -> StatePtr { return std::make_shared<GlowState>(*this); });
    machine_.addState(kFreakOut, [this](const zorv::ScriptArgs&) -> StatePtr { return std::make_shared<FreakOutState>(*this); });
    machine_.exposeSlot("onClick", onClick);
    // Once the entity is gone, deleted_ turns start() into a no-op and tells the destructor not to
    // look for the entity again.
    entity.onDelete = lifeline_.bind([this] {
        stop();
        deleted_ = true;
    });
}

SheepAI::~SheepAI() {
    // The thread can outlive the sheep, as it may be passed in by the owner, so no handler that
    // reaches into this object may stay on it.
    thread_->onDead.clear();
    if (!deleted_)
        if (zorv::Entity* e = runtime_.scene().find(entityName_)) e->onDelete.clear();
}

void SheepAI::start() {
    if (deleted_) return;
    machine_.start({"onClick"});
    machine_.setStateWithName(kGraze);
}

void SheepAI::stop() { machine_.stop(); }

void SheepAI::startGlow() {
    if (auto* s = stateOf(machine_)) s->startGlow();
}
void SheepAI::stopGlow() {
    if (auto* s = stateOf(machine_)) s->stopGlow();
}
void SheepAI::startFreakOut() {
    if (auto* s = stateOf(machine_)) s->startFreakOut();
}
void SheepAI::calmDown() {
    if (auto* s = stateOf(machine_)) s->calmDown();
}

std::optional<std::string> SheepAI::grazeState() const {
    if (const auto* g = dynamic_cast<const GrazeState*>(machine_.currentState().get())) return g->sub();
    return std::nullopt;
}

bool SheepAI::glowWaiting() const {
    const auto* g = dynamic_cast<const GrazeState*>(machine_.currentState().get());
    return g && g->glowWaiting();
}

int SheepAI::pendingMoves() const {
    auto* g = dynamic_cast<GrazeState*>(machine_.currentState().get());
    return g ? g->pending() : 0;
}

void SheepAI::playOnce(NameParts animation) { play("SheepAI_Animation", animation); }

void SheepAI::playLoop(NameParts animation) { play("SheepAI_AnimationLoop", animation); }

void SheepAI::play(const char* action, NameParts animation) {
    // The tables are built on the first play. playAnimation_ and the "anim" entry are the same
    // table, so writing "state" through the former changes what the overrides carry.
    if (!playOverrides_.isTable()) {
        playAnimation_ = zorv::Value::table();
        playAnimation_.set("view", kView);
        playOverrides_ = zorv::Value::table();
        playOverrides_.set("subject", entityName_);
        playOverrides_.set("anim", playAnimation_);
    }
    animationName_.clear();
    // For example "Grazing", "W", "toTravelStanding", "W" become "GrazingWtoTravelStandingW". The
    // parts are only views, so they are joined before the call returns.
    for (std::string_view part : animation) animationName_ += part;
    playAnimation_.asTable().fields["state"].setString(animationName_);
    thread_->setCurrent(action, playOverrides_);
}

void registerSheepAI(GameRegistry& registry) {
    registry.addPackage<SheepAI, zorv::Entity*, std::string, zorv::CutsceneThread*>(
        SheepAI::kPackage, [](Runtime& rt, zorv::Entity* entity, std::string direction, zorv::CutsceneThread* thread) {
            // Checked before the entity is dereferenced below. A null thread is allowed, since the
            // constructor then creates one named after the entity.
            zorv::check(entity != nullptr, "SheepAI needs the sheep's entity");
            return std::make_shared<SheepAI>(rt, *entity, direction, thread);
        });
}

}  // namespace lyrecast
