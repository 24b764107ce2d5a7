/*
 * Runs a character's instruction list step by step, and holds the tour that moves a guide when the
 * hero arrives at given nodes. doNextStep takes the front item, and run either finishes it at once
 * or leaves it open. An open walk is closed by onNode, a polled condition by poll and a cutscene
 * by its thread's onDead, and each of them calls doNextStep again. step_ and cutscene_ tell what
 * is being waited for, while running_, again_ and halted_ let routines called by an item ask for
 * the next step or stop. TourGuide works apart from this, through a listener on the hero's onNode.
 */
#include "game/hero/TravellerDirector.h"

#include <algorithm>
#include <cmath>

#include "engine/Cutscene.h"
#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

// ------------------------------------------------------------ items

DirectorItem DirectorItem::walk(int node) {
    DirectorItem item;
    item.node = node;
    return item;
}

DirectorItem DirectorItem::make(std::string command, const zorv::Value& fields) {
    DirectorItem item;
    item.command = std::move(command);
    // Anything but a table leaves the default empty table in place, so run can look up fields
    // without testing for one.
    if (fields.isTable()) item.fields = fields;
    return item;
}

DirectorItem DirectorItem::call(zorv::Fn<void()> callback) {
    DirectorItem item = make("call");
    item.callback = std::move(callback);
    return item;
}

DirectorItem DirectorItem::cutscene(zorv::CutsceneThread& thread) {
    DirectorItem item = make("cutscene");
    item.thread = &thread;
    return item;
}

DirectorItem DirectorItem::cutscene(zorv::Fn<zorv::CutsceneThread*()> makeThread) {
    DirectorItem item = make("cutscene");
    item.makeThread = std::move(makeThread);
    return item;
}

// Nil is an empty list, while any other value that is not a table is an error. Positions in the
// messages count from 1, so a bad entry at index 0 is reported as "instruction 1".
InstructionList instructionsFromValue(const zorv::Value& list) {
    InstructionList out;
    if (list.isNil()) return out;
    if (!list.isTable()) throw zorv::GameError(std::string("instruction list is a ") + list.kindName() + ", not a list");
    const auto& t = list.asTable();
    for (std::size_t i = 0; i < t.list.size(); ++i) {
        const zorv::Value& v = t.list[i];
        const std::string where = "instruction " + std::to_string(i + 1);
        if (v.isNumber()) {
            const double n = v.asNumber();
            // 3.0 is taken as node 3, while 3.5 is refused.
            if (n != std::floor(n)) throw zorv::GameError(where + ": node " + v.toString() + " is not a whole number");
            out.push_back(DirectorItem::walk(static_cast<int>(n)));
        } else if (v.isTable()) {
            const zorv::Value name = v.get(1);
            if (!name.isString()) throw zorv::GameError(where + ": a command record without a command name");
            zorv::Value fields = zorv::Value::table();
            // Only the named fields are copied; list elements after the command name are dropped.
            // The name itself is not checked here: an unknown command throws when run reaches it.
            for (const auto& [k, f] : v.asTable().fields) fields.set(k, f);
            out.push_back(DirectorItem::make(name.asString(), fields));
        } else {
            throw zorv::GameError(where + ": a " + std::string(v.kindName()) + " is neither a node nor a command");
        }
    }
    return out;
}

// ------------------------------------------------------------ director

TravellerDirector::TravellerDirector(Runtime& runtime, DirectedCharacter character,
                                     zorv::Fn<zorv::Entity*()> heroEntity, InstructionList instructions,
                                     zorv::CutsceneThread* thread)
    : runtime_(runtime),
      character_(std::move(character)),
      heroEntity_(std::move(heroEntity)),
      list_(std::move(instructions)),
      thread_(thread) {
    // The required routines are checked once here, so later calls to them need no test; the two
    // optional ones are tested where they are used.
    zorv::check(static_cast<bool>(character_.moveToNode) && static_cast<bool>(character_.snapToNode) &&
                    static_cast<bool>(character_.getEntity) && static_cast<bool>(character_.setCurrentNode),
                "TravellerDirector: the character needs moveToNode, snapToNode, getEntity and setCurrentNode");
    runtime.loadPackage(kPackage);
    // Bound once and kept, because the timer is set, cleared and looked up by this same routine.
    pollRoutine_ = lifeline_.bind<void()>([this] { poll(); });
}

TravellerDirector::~TravellerDirector() {
    runtime_.timer().clearTimer(pollRoutine_);
    releaseCutscene();
}

void TravellerDirector::start() { doNextStep(); }

void TravellerDirector::start(InstructionList instructions) {
    list_ = std::move(instructions);
    doNextStep();
}

// The list and the entered ranges are kept, so a later start() goes on with the item after the
// interrupted one, which was already removed when it began.
void TravellerDirector::stop() {
    // A stop from inside a step (a "setState" or "call" item) ends the walk
    // through the list there; a start made after it walks on.
    halted_ = running_;
    again_ = false;
    runtime_.timer().clearTimer(pollRoutine_);
    if (thread_) thread_->clear();
    releaseCutscene();
    step_ = {};
}

void TravellerDirector::setInstructions(InstructionList instructions) { list_ = std::move(instructions); }

void TravellerDirector::snapToFirstNode() {
    // Acts only when the list begins with a walk, and uses that item up: with nodes 4 and 7 the
    // character is placed at 4 and the first walk goes to 7.
    if (list_.empty() || !list_.front().node) return;
    const int node = *list_.front().node;
    list_.pop_front();
    character_.setCurrentNode(node);
    character_.snapToNode(node);
}

void TravellerDirector::doNextStep() {
    // A routine called by an immediate item may itself ask for the next step;
    // the loop below takes it, so the list is walked without recursion.
    if (running_) {
        again_ = true;
        halted_ = false;
        return;
    }
    running_ = true;
    halted_ = false;
    // Clears running_ on every way out, also when an item throws. If it stayed set, later calls to
    // doNextStep would only set again_ and return.
    struct Reset {
        TravellerDirector* d;
        ~Reset() { d->running_ = false; }
    } reset{this};
    do {
        again_ = false;
        step_ = {};
        releaseCutscene();
        if (list_.empty()) {
            safeCall(onOutOfInstructions);
            return;
        }
        // The item is moved out of the list before it runs, because a routine it calls may replace
        // the list.
        DirectorItem item = std::move(list_.front());
        list_.pop_front();
        // again_ may already be true here, for instance when moveToNode reported the arrival at
        // once through onNode. Setting it again still takes just one more item.
        if (run(item) && !halted_) again_ = true;
    } while (again_);
}

bool TravellerDirector::run(DirectorItem& item) {
    if (item.node) {
        // The step is recorded before moveToNode, so an arrival reported from inside that call
        // already matches in onNode.
        step_.kind = StepKind::Walk;
        step_.node = *item.node;
        character_.moveToNode(*item.node);
        return false;
    }
    const std::string& cmd = item.command;
    const zorv::Value& f = item.fields;
    if (cmd == "waitPassRight") {
        Step s;
        s.kind = StepKind::WaitPassRight;
        const zorv::Value t = f.get("verticalThreshold");
        // Without this field the threshold stays empty and poll accepts the hero at any height.
        if (!t.isNil()) s.threshold = t.asNumber();
        beginPolling(s);
        return false;
    }
    if (cmd == "inRange") {
        const zorv::Value name = f.get("name");
        zorv::check(name.isString(), "inRange without a range name");
        if (ranges_.count(name.asString())) return true;
        Step s;
        s.kind = StepKind::InRange;
        s.range = name.asString();
        beginPolling(s);
        return false;
    }
    if (cmd == "animation") {
        const zorv::Value state = f.get("state");
        if (!state.isString()) throw zorv::GameError("wrong arguments for animation");
        // A walk animation that still loops could replace the one set below, so it is cancelled
        // first when the character has a routine for that.
        if (character_.cancelTravelAnimation) character_.cancelTravelAnimation();
        zorv::Entity& e = entity();
        const zorv::Value sheet = f.get("type");
        if (sheet.isString())
            e.setAnimation(sheet.asString(), state.asString());
        else
            e.setAnimation(state.asString());
        const zorv::Value speed = f.get("speed");
        if (speed.isNumber()) e.setAnimationSpeed(speed.asNumber());
        const zorv::Value loop = f.get("loop");
        // loop may be a boolean or a number, where 0 means off. If it is absent or of another
        // kind, the entity's setting stays as it is.
        if (loop.isBool()) e.setAnimationLoop(loop.asBool());
        if (loop.isNumber()) e.setAnimationLoop(loop.asNumber() != 0);
        return true;
    }
    if (cmd == "wait") {
        const zorv::Value d = f.get("duration");
        zorv::check(d.isNumber(), "wait without a duration");
        Step s;
        s.kind = StepKind::Wait;
        s.remaining = d.asNumber();
        beginPolling(s);
        return false;
    }
    if (cmd == "fade") {
        const zorv::Value a = f.get("alpha");
        zorv::check(a.isNumber(), "fade without an alpha");
        // The thread may be null for a character that never fades, so it is checked here and not
        // in the constructor.
        zorv::check(thread_ != nullptr, "fade without a thread of the character");
        const double duration = f.get("duration").numberOr(kDefaultFadeDuration);
        zorv::Value overrides = zorv::Value::table();
        overrides.set("subject", entity().name());
        zorv::Value element = zorv::Value::table();
        element.set("duration", duration);
        element.set("alpha", a);
        overrides.set("alpha", element);
        thread_->setCurrent(kFadeAction, overrides);
        Step s;
        s.kind = StepKind::Fade;
        // The entity holds its alpha within 0 to 1 and the fade lands exactly there.
        s.target = std::clamp(a.asNumber(), 0.0, 1.0);
        beginPolling(s);
        return false;
    }
    if (cmd == "snapToNode") {
        const zorv::Value n = f.get("node");
        zorv::check(n.isNumber(), "snapToNode without a node");
        character_.snapToNode(static_cast<int>(n.asNumber()));
        return true;
    }
    if (cmd == "setState") {
        const zorv::Value name = f.get("name");
        zorv::check(name.isString(), "setState without a name");
        // A character without this routine only causes a log line and the list goes on, whereas an
        // unknown command throws.
        if (!character_.setStateWithName) {
            runtime_.log().log("Warn: setState encountered without setStateWithName defined");
            return true;
        }
        zorv::ScriptArgs args;
        const zorv::Value list = f.get("args");
        if (list.isTable())
            for (const auto& v : list.asTable().list) args.push_back(v);
        character_.setStateWithName(name.asString(), args);
        return true;
    }
    if (cmd == "call") {
        if (!item.callback) {
            runtime_.log().log("Warn: call encountered without a callback defined");
            return true;
        }
        item.callback();
        // The callback may have called stop(), which sets halted_; doNextStep then ignores the
        // true returned here.
        return true;
    }
    if (cmd == "cutscene") {
        zorv::CutsceneThread* t = item.thread;
        if (!t && item.makeThread) t = item.makeThread();
        zorv::check(t != nullptr, "cutscene without a thread");
        // Set before play(), so that an onDead raised inside play() finds the thread. The routine
        // then clears cutscene_ and its doNextStep call only sets again_, since running_ is true.
        cutscene_ = t;
        cutsceneDone_ = lifeline_.bind<void()>([this] {
            // An end reported after releaseCutscene has let go of the thread must not move the
            // list on.
            if (!cutscene_) return;
            cutscene_->onDead.clear();
            cutscene_ = nullptr;
            doNextStep();
        });
        // This replaces whatever onDead held, and the slot is cleared when the item ends.
        t->onDead = cutsceneDone_;
        t->play();
        // A thread with nothing to play never raises onDead: go straight on.
        if (!t->isPlaying()) {
            releaseCutscene();
            return true;
        }
        return false;
    }
    throw zorv::GameError("unknown director command: " + cmd);
}

// One timer serves all the polled steps; poll reads step_.kind to know what to test.
void TravellerDirector::beginPolling(Step step) {
    step_ = std::move(step);
    runtime_.timer().setTimer(pollRoutine_, kPollPeriod);
}

bool TravellerDirector::polling() const { return runtime_.timer().hasTimer(pollRoutine_); }

// Lets go of the thread without stopping it. onDead is cleared only while it still holds this
// director's routine, so a handler placed there since then stays.
void TravellerDirector::releaseCutscene() {
    if (!cutscene_) return;
    if (cutscene_->onDead == zorv::Slot<void()>(cutsceneDone_)) cutscene_->onDead.clear();
    cutscene_ = nullptr;
}

zorv::Entity& TravellerDirector::entity() const {
    // The entity is asked for at each use and not kept, so the character may create or change it
    // between steps.
    zorv::Entity* e = character_.getEntity();
    if (!e) throw zorv::MissingObjectError("TravellerDirector: the character has no entity");
    return *e;
}

void TravellerDirector::poll() {
    bool next = false;
    switch (step_.kind) {
        case StepKind::None:
            runtime_.timer().clearTimer(pollRoutine_);
            return;
        case StepKind::WaitPassRight: {
            zorv::Entity* hero = heroEntity_ ? heroEntity_() : nullptr;
            // Without a hero entity the timer keeps running and the next poll looks again.
            if (!hero) return;
            const zorv::Vector3 h = hero->getPosition();
            const zorv::Vector3 c = entity().getPosition();
            // With a threshold of 50 and the character at (100, 40), a hero at (120, 80) passes,
            // being 40 away vertically; at (120, 95) she is 55 away and does not. An equal x does
            // not count as passed.
            next = h.x > c.x && (!step_.threshold || std::fabs(h.y - c.y) <= *step_.threshold);
            break;
        }
        case StepKind::InRange:
            next = ranges_.count(step_.range) != 0;
            break;
        case StepKind::Wait:
            // Time is counted in whole polls: a duration of 1.2 leaves 0.7, 0.2 and then -0.3, so
            // the step ends at the third poll. A duration of 0 still waits for the first one.
            step_.remaining -= kPollPeriod;
            next = step_.remaining <= 0;
            break;
        case StepKind::Fade:
            // Only the alpha is tested, so an entity already at the target goes on at the first
            // poll. Clearing the thread ends whatever it still plays before the next item starts.
            if (entity().getAlpha() == step_.target) {
                if (thread_) thread_->clear();
                next = true;
            }
            break;
        // Nothing to test: a walk is ended by onNode.
        case StepKind::Walk:
            break;
    }
    if (next) {
        // The timer is cleared before the next step, because that step may start polling with the
        // same routine and clearing afterwards would end its timer.
        runtime_.timer().clearTimer(pollRoutine_);
        doNextStep();
    }
}

void TravellerDirector::onNode(int node, int /*from*/) {
    // Nodes passed on the way to the target, and arrivals while another kind of step is open, are
    // ignored.
    if (step_.kind == StepKind::Walk && step_.node == node) doNextStep();
}

void TravellerDirector::onInRange(const std::string& range, const zorv::Vector3& /*difference*/) {
    ranges_.insert(range);
    // An open "inRange" step is not ended here but at its next poll, which finds the name in
    // ranges_. With no step open, as before the first start(), the entry itself takes the next
    // item.
    if (step_.kind == StepKind::None && !cutscene_) doNextStep();
}

void TravellerDirector::onOutOfRange(const std::string& range, const zorv::Vector3& /*difference*/) {
    ranges_.erase(range);
}

// ------------------------------------------------------------ tour guide

TourGuide::TourGuide(Runtime& /*runtime*/, TourGuideCharacter& guide, TravellerRezuze& hero,
                     std::vector<std::pair<int, int>> pairs)
    : guide_(guide), hero_(hero), pairs_(pairs.begin(), pairs.end()) {
    // Kept as a member so that stop() can unhook the very routine that start() hooked.
    listener_ = lifeline_.bind<void(int, int)>([this](int node, int) { heroArrived(node); });
}

TourGuide::~TourGuide() { stop(); }

void TourGuide::start() {
    guide_.setPettable(false);
    // Guards against a second start() hooking the listener twice, which would run heroArrived
    // twice for each arrival.
    if (!hooked_) {
        hookFunction(&hero_, &TravellerRezuze::onNode, listener_);
        hooked_ = true;
    }
}

void TourGuide::stop() {
    // Makes a repeated stop() harmless, including the one from the destructor. The remaining pairs
    // are kept, so another start() goes on from the first unused one.
    if (!hooked_) return;
    guide_.setPettable(true);
    unhookFunction(&hero_, &TravellerRezuze::onNode, listener_);
    hooked_ = false;
}

void TourGuide::heroArrived(int node) {
    // Only the front pair counts, so the order matters. With pairs {3, 5} and {6, 8}, a hero who
    // reaches 6 first changes nothing; at 3 the guide is sent to 5, and a later arrival at 6 sends
    // it to 8.
    if (pairs_.empty() || pairs_.front().first != node) return;
    // Copied out first, since pop_front destroys the pair.
    const int guideNode = pairs_.front().second;
    pairs_.pop_front();
    zorv::Value list = zorv::Value::table();
    list.asTable().push(guideNode);
    // The state gets a single argument, which is itself a list with the node in it.
    guide_.setStateWithName("TravelState", {list});
}

void registerTravellerDirector(GameRegistry& registry) {
    registry.addPackage<TravellerDirector, DirectedCharacter, zorv::Fn<zorv::Entity*()>, InstructionList,
                        zorv::CutsceneThread*>(
        TravellerDirector::kPackage,
        [](Runtime& rt, DirectedCharacter c, zorv::Fn<zorv::Entity*()> hero, InstructionList list,
           zorv::CutsceneThread* thread) {
            return std::make_shared<TravellerDirector>(rt, std::move(c), std::move(hero), std::move(list), thread);
        });
    registry.addPackage<TourGuide, TourGuideCharacter*, TravellerRezuze*, std::vector<std::pair<int, int>>>(
        TourGuide::kPackage, [](Runtime& rt, TourGuideCharacter* guide, TravellerRezuze* hero,
                                std::vector<std::pair<int, int>> pairs) {
            // The package takes pointers while TourGuide holds references, so null has to be
            // refused before they are dereferenced.
            zorv::check(guide != nullptr && hero != nullptr, "TourGuide needs a guide and the hero");
            return std::make_shared<TourGuide>(rt, *guide, *hero, std::move(pairs));
        });
}

}  // namespace lyrecast
