/*
 * Drives each fighter as a small state machine on top of a cutscene thread, and supplies the touch
 * input and button layout that go with it. A state change enters through the setState slot and
 * reaches apply(), which stops the old state, empties the thread and starts the new one. The state
 * plays entries through its parent, setAction() arms the thread's end slot, and that slot calls
 * back into onAnimationDone() of the current state, which picks the next entry. States and
 * combatants must therefore be held by shared pointers, and a state needs its parent before it
 * plays anything.
 */
#include "game/combat/Combat.h"

#include <utility>

#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

// ------------------------------------------------------------------ entries

AnimEntry AnimEntry::pair(std::string sheet, std::string animation) {
    // The kind decides which fields count: each factory fills those of its own kind and leaves the
    // others empty, so readers must look at kind first.
    AnimEntry e;
    e.kind = Kind::Pair;
    e.sheet = std::move(sheet);
    e.animation = std::move(animation);
    return e;
}

AnimEntry AnimEntry::action(std::string action) {
    AnimEntry e;
    e.kind = Kind::Action;
    e.actionName = std::move(action);
    return e;
}

AnimEntry AnimEntry::routine(zorv::Fn<bool(Combat_CombatantState&)> routine) {
    AnimEntry e;
    e.kind = Kind::Routine;
    e.call = std::move(routine);
    return e;
}

// ------------------------------------------------------------------- states

void Combat_CombatantState::set(const AnimEntry& entry) {
    zorv::check(parent != nullptr, "combat state '" + name + "' plays an animation without a combatant");
    switch (entry.kind) {
        case AnimEntry::Kind::Action:
            parent->setAction(entry.actionName);
            break;
        case AnimEntry::Kind::Pair:
            setAnimation(entry.sheet, entry.animation);
            break;
        case AnimEntry::Kind::Routine:
            // Only the queued controller runs routine entries, and it does so before reaching
            // set(). A looping state whose first entry is a routine ends up here.
            zorv::check(false, "combat state '" + name + "': a routine entry is not an animation");
            break;
    }
}

void Combat_CombatantState::setAnimation(const std::string& sheet, const std::string& animation) {
    zorv::check(parent != nullptr, "combat state '" + name + "' plays an animation without a combatant");
    if (!onPlayAnimation) {
        parent->setAnimation(sheet, animation);
        return;
    }
    // The hook may change the parent's state; keep this state alive meanwhile.
    const auto keep = shared_from_this();
    const PlayChoice choice = onPlayAnimation(*this, sheet, animation);
    switch (choice.kind) {
        case PlayChoice::Kind::Keep:
            parent->setAnimation(sheet, animation);
            break;
        case PlayChoice::Kind::Replace:
            parent->setAnimation(choice.sheet, choice.animation);
            break;
        case PlayChoice::Kind::Veto:
            break;
    }
}

// A state that was left through a change keeps its parent pointer, so a set parent does not prove
// that the state is current; the identity test does.
bool Combat_CombatantState::isCurrent() const { return parent != nullptr && parent->state().get() == this; }

Combat_LoopAnimController::Combat_LoopAnimController(std::string stateName, std::vector<AnimEntry> animations)
    : Combat_CombatantState(std::move(stateName)), animations_(std::move(animations)) {
    // Tests the member because the parameter has already been moved from. A non-empty list is what
    // makes front() valid in onAnimationDone().
    zorv::check(!animations_.empty(), "looping state '" + name + "' needs an animation");
}

void Combat_LoopAnimController::onAnimationDone() { set(animations_.front()); }

Combat_IdleState::Combat_IdleState(std::vector<AnimEntry> animations)
    : Combat_LoopAnimController("idle", std::move(animations)) {}

// An empty list is accepted here: current_ 1 is then already past count 0, so the first
// onAnimationDone() goes straight to the end branch unless the hook leaves the state.
Combat_QueuedAnimController::Combat_QueuedAnimController(std::string stateName, std::vector<AnimEntry> animations)
    : Combat_CombatantState(std::move(stateName)), animations_(std::move(animations)) {}

// Does not run by itself at the start, since this class leaves start() empty: a derived state or
// an owner makes the first call. With a routine and then a pair, and no hook, that call runs entry
// 1, loops if it returned true, plays entry 2 and leaves current_ at 3; the next end finds 3 > 2
// and finishes.
void Combat_QueuedAnimController::onAnimationDone() {
    const auto keep = shared_from_this();
    const int count = static_cast<int>(animations_.size());
    for (;;) {
        current_ = queueAnimationHook(current_);
        // A hook whose event handed the combatant over plays nothing more.
        if (parent && !isCurrent()) return;
        // A hook may answer zero or less; that means the first entry, and it keeps the subtraction
        // below from producing a huge unsigned index.
        if (current_ < 1) current_ = 1;
        // current_ stays past the end, so another call asks the hook again, and a smaller answer
        // then replays from that entry.
        if (current_ > count) {
            if (hasAllAnimationsPlayed()) onAllAnimationsPlayed();
            return;
        }
        const AnimEntry& entry = animations_[static_cast<std::size_t>(current_ - 1)];
        // Raised before the entry runs, so a routine that calls onAnimationDone() itself goes on
        // with the following entry instead of calling itself again.
        ++current_;
        if (entry.kind != AnimEntry::Kind::Routine) {
            set(entry);
            return;
        }
        // An empty routine counts as one that returned false: the queue waits for an outside call
        // to onAnimationDone().
        if (!(entry.call && entry.call(*this))) return;
    }
}

// ---------------------------------------------------------------- combatant

Combat_Combatant::Combat_Combatant(Runtime& runtime, std::string entity, std::string thread, std::string debug)
    : debugText(std::move(debug)), runtime_(runtime), entity_(std::move(entity)) {
    runtime_.loadPackage(kPackage);
    runtime_.scene().get(entity_);  // GameError naming a missing entity
    thread_ = &runtime_.scene().cutscenes().createThread(thread);
    thread_->setDefaultSubject(entity_);
    setState = SetStateSlot(zorv::Fn<void(Combat_Combatant&, const CombatStatePtr&)>(
        [this](Combat_Combatant&, const CombatStatePtr& s) { apply(s); }));
}

// Does not run the current state's stop(); an owner that relies on that cleanup calls the
// combatant's stop() first.
Combat_Combatant::~Combat_Combatant() {
    // A state kept elsewhere (a stage's, a timer's) no longer reaches us.
    if (state_) state_->parent = nullptr;
    // The thread is only borrowed from the scene's cutscenes, so the end slot and whatever still
    // plays are removed by hand.
    thread_->onDead.clear();
    thread_->clear();
}

// Looks the entity up by name on each call instead of keeping a reference, so a missing entity
// raises the error at the time of use.
zorv::Entity& Combat_Combatant::getEntity() const { return runtime_.scene().get(entity_); }

const std::string& Combat_Combatant::stateName() const {
    // Gives the returned reference something lasting to point to when there is no state.
    static const std::string none;
    return state_ ? state_->name : none;
}

void Combat_Combatant::apply(const CombatStatePtr& s) {
    // A null state is refused here; stop() is the way to leave a combatant without one.
    zorv::check(s != nullptr, "combatant '" + entity_ + "' was given no state");
    if (state_) {
        const CombatStatePtr old = state_;
        lastStateName = old->name;
        // state_ still holds the old state here, so isCurrent() is true inside its stop(). In
        // Combat_Combatant::stop() the pointer is emptied first and isCurrent() is false there.
        old->stop();
        thread_->clear();
        thread_->onDead.clear();
    }
    if (!debugText.empty())
        if (zorv::Entity* text = runtime_.scene().find(debugText)) text->setText(s->name);
    s->setParent(*this);
    // The switch may come from the old state's own routine, which runs on
    // after it: the runtime keeps the state left to the next pass.
    runtime_.retire(std::exchange(state_, s));
    // Must come last: start() may change the state again, and the nested apply() has to find this
    // state as the current one in order to stop and retire it.
    s->start();
}

void Combat_Combatant::stop() {
    if (state_) {
        // Unlike apply(), this leaves lastStateName and the debug text as they were.
        const CombatStatePtr old = std::exchange(state_, nullptr);
        old->stop();
        runtime_.retire(old);
    }
    thread_->clear();
    thread_->onDead.clear();
}

void Combat_Combatant::setAnimation(const std::string& sheet, const std::string& animation) {
    zorv::ActionData& action = runtime_.scene().cutscenes().action(kAnimationAction);
    zorv::Value& params = zorv::actionElement(action, "animation").params;
    params.set("view", sheet);
    params.set("state", animation);
    action.subject = entity_;
    // The shared action must be completely rewritten before this call, because the play takes its
    // copy of the values when it starts.
    setAction(kAnimationAction);
    if (!debugAnimate.empty())
        if (zorv::Entity* text = runtime_.scene().find(debugAnimate)) text->setText(sheet + "/" + animation);
}

void Combat_Combatant::setAction(const std::string& action) {
    thread_->setCurrent(action);
    armEndSlot();
}

void Combat_Combatant::armEndSlot() {
    thread_->onDead = zorv::Slot<void()>(lifeline_.bind([this] {
        // Emptied before the callback, because onAnimationDone() usually plays the next entry and
        // so arms the slot again; clearing afterwards would drop that new routine and the chain
        // would stop.
        thread_->onDead.clear();
        // The state is read when the thread ends, not when the slot was armed, and the local copy
        // keeps it alive if it replaces itself during the call.
        if (const CombatStatePtr s = state_) s->onAnimationDone();
    }));
}

void Combat_Combatant::hide() { getEntity().setAlpha(0); }
// Sets full alpha whatever the value was before hide(); a partial alpha is not remembered.
void Combat_Combatant::show() { getEntity().setAlpha(1); }
zorv::Vector3 Combat_Combatant::getPosition() const { return getEntity().getPosition(); }
void Combat_Combatant::setPosition(const zorv::Vector3& position) { getEntity().setPosition(position); }
void Combat_Combatant::setScale(const zorv::Vector3& scale) { getEntity().setScale(scale); }
void Combat_Combatant::setColour(double r, double g, double b, double a) { getEntity().setColour({r, g, b, a}); }
void Combat_Combatant::setColour(const zorv::Colour& colour) { getEntity().setColour(colour); }
zorv::Colour Combat_Combatant::getColour() const { return getEntity().getColour(); }
// Nothing in this class turns looping on again afterwards.
void Combat_Combatant::prepareForCutscene() { getEntity().setAnimationLoop(false); }

// -------------------------------------------------------------------- input

Combat_UserInput::Combat_UserInput(Runtime& runtime) : runtime_(runtime) {
    runtime_.loadPackage(Combat_Combatant::kPackage);
    const bool twoHands = runtime_.engine().input().hands() == 2;
    attackArea = twoHands ? "Combat_AttackArea2" : "Combat_AttackArea";
    defenseArea = twoHands ? "Combat_DefenseArea2" : "Combat_DefenseArea";
}

Combat_UserInput::~Combat_UserInput() { stop(); }

void Combat_UserInput::bind(const std::string& area, zorv::Slot<void()> Combat_UserInput::*press,
                            zorv::Slot<void()> Combat_UserInput::*release) {
    zorv::Entity& e = runtime_.scene().get(area);
    // The routines hold a pointer to the member slot and read it at the press, so listeners hooked
    // or replaced after start() are still heard. Assigning replaces whatever the area's touch
    // slots held before.
    e.onClick = lifeline_.bind([this, press] { (this->*press)(); });
    e.onClickUp = lifeline_.bind([this, release] { (this->*release)(); });
    e.onMultiTouch = lifeline_.bind<void(int)>([this, press](int) { (this->*press)(); });
    e.onMultiTouchUp = lifeline_.bind<void(int)>([this, release](int) { (this->*release)(); });
}

void Combat_UserInput::unbind(const std::string& area) {
    // Uses find() where bind() uses get(): stop() also runs from the destructor, and an area that
    // has left the scene is simply skipped.
    if (zorv::Entity* e = runtime_.scene().find(area)) {
        e->onClick.clear();
        e->onClickUp.clear();
        e->onMultiTouch.clear();
        e->onMultiTouchUp.clear();
    }
}

void Combat_UserInput::start() {
    bind(attackArea, &Combat_UserInput::onStartAttack, &Combat_UserInput::onStopAttack);
    bind(defenseArea, &Combat_UserInput::onStartDefend, &Combat_UserInput::onStopDefend);
    bound_ = true;
}

void Combat_UserInput::stop() {
    // Makes repeated calls harmless, such as stop() followed by the destructor. The area names
    // must not change between start() and stop(), since unbinding looks the areas up by their
    // present names.
    if (!bound_) return;
    bound_ = false;
    unbind(attackArea);
    unbind(defenseArea);
}

// ------------------------------------------------------------------- layout

namespace {

// One placed thing: an entity, or the move element "m" of an action. x is
// base + sign * w in each layout; y and z are the same in both.
struct Place {
    const char* entity;  // nullptr for an action row
    const char* action;  // nullptr for an entity row
    double twoX, twoSign, oneX, oneSign, y, z;
};

// With w = 10, "DefendIcon" lands at x = 70 + 10 = 80 for two hands and at 182 - 10 = 172 for one,
// while "AttackIcon" is at 265 - 10 = 255 in both. Each row names either an entity or an action;
// start() tests the action first. A button's rows share their x values, so change them together or
// its moves will end beside it.
constexpr Place kLayout[] = {
    {"AttackIcon", nullptr, 265, -1, 265, -1, 400, -40},
    {"AttackIconHighlight", nullptr, 265, -1, 265, -1, 422, -38},
    {"DefendIcon", nullptr, 70, 1, 182, -1, 450, -70},
    {nullptr, "ClickUpDefendIcon1", 70, 1, 182, -1, 450, -70},
    {nullptr, "ClickDefendIcon1", 70, 1, 182, -1, 435, -70},
    {"DefendIconShadow", nullptr, 70, 1, 182, -1, 460, -69},
    {nullptr, "ClickUpDefendIcon2", 70, 1, 182, -1, 460, -69},
    {nullptr, "ClickDefendIcon2", 70, 1, 182, -1, 440, -69},
    {"DefendIconHighlight", nullptr, 68, 1, 180, -1, 422, -68},
    {"DodgeIcon", nullptr, 73, 1, 185, -1, 412, -69},
};

constexpr const char* kPlainAreas[] = {"Combat_AttackArea", "Combat_DefenseArea"};

}  // namespace

void Combat_ButtonPositions::start() {
    zorv::Engine& engine = runtime_.engine();
    zorv::Scene& scene = runtime_.scene();
    const double w = engine.platform().widthAdjust();
    const bool oneHand = engine.input().hands() == 1;
    for (const Place& p : kLayout) {
        const double x = oneHand ? p.oneX + p.oneSign * w : p.twoX + p.twoSign * w;
        const zorv::Vector3 at{x, p.y, p.z};
        if (p.action) {
            zorv::ActionData& action = scene.cutscenes().action(p.action);  // required
            // Moves nothing now: it sets where the button will travel to in plays of the action
            // that start later.
            zorv::actionElement(action, "m").params.set("destination", zorv::vectorValue(at));
        } else if (zorv::Entity* e = scene.find(p.entity)) {
            e->setPosition(at);
        } else {
            runtime_.log().log(std::string("missing entity ") + p.entity);
        }
    }
    // The plain areas are shifted for one hand only; with w = 10 both go to x = -10. Otherwise
    // they keep the position they already have.
    if (!oneHand) return;
    for (const char* area : kPlainAreas) {
        if (zorv::Entity* e = scene.find(area))
            e->setPosition({-w, 0, 0});
        else
            runtime_.log().log(std::string("missing entity ") + area);
    }
}

// ------------------------------------------------------------- registration

void registerCombat(GameRegistry& registry) {
    // The types after the class are the constructor's arguments in order: entity, thread, debug
    // text. The result is made as a shared pointer, which the combatant's shared_from_this base
    // needs.
    registry.addConstructor<Combat_Combatant, std::string, std::string, std::string>(
        Combat_Combatant::kPackage, "Combat_Combatant",
        [](Runtime& rt, std::string entity, std::string thread, std::string debug) {
            return std::make_shared<Combat_Combatant>(rt, std::move(entity), std::move(thread), std::move(debug));
        });
    registry.addConstructor<Combat_UserInput>(Combat_Combatant::kPackage, "Combat_UserInput",
                                              [](Runtime& rt) { return std::make_shared<Combat_UserInput>(rt); });
    registry.addConstructor<Combat_ButtonPositions>(
        Combat_Combatant::kPackage, "Combat_ButtonPositions",
        [](Runtime& rt) { return std::make_shared<Combat_ButtonPositions>(rt); });
}

}  // namespace lyrecast
