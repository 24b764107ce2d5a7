/*
 * Runs a coroutine that pauses on conditions and is resumed by the event that completes them. A
 * wait call only records its condition; suspension then calls beginWait(), which hooks range slots
 * and sets timers. Range events, timers and triggers mark progress and call check(), which resumes
 * the routine once every condition of the wait holds. stop() takes all of this down, and a run
 * that is still executing is set aside in dropped_ until its resume returns.
 */
#include "game/runtime/UnifiedScript.h"

#include <cmath>
#include <utility>

#include "engine/Errors.h"
#include "engine/Scene.h"
#include "engine/Walker.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

// The old coroutine frame is destroyed before the new one is taken, and the source is emptied so
// that a frame has one owner. The self-assignment test keeps a routine from destroying its own
// frame.
ScriptRoutine& ScriptRoutine::operator=(ScriptRoutine&& o) noexcept {
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = o.handle_;
        o.handle_ = nullptr;
    }
    return *this;
}

// Both functions look the entity up by name at each call, so a missing entity yields nullptr or -1
// instead of a stale pointer. The scene itself is held by plain pointer and must outlive them.
ScriptObject ScriptObject::entity(zorv::Scene& scene, std::string name) {
    zorv::Scene* s = &scene;
    ScriptObject o;
    o.rangeSlot = [s, name]() -> RangeSlot* {
        zorv::Entity* e = s->find(name);
        return e ? &e->onInRange : nullptr;
    };
    o.currentNode = [s, name] {
        auto* w = s->findAs<zorv::Walker>(name);
        return w ? w->currentNode() : -1;
    };
    return o;
}

// Only stores the routine; nothing runs until start(). Without a routine entry_ stays null, which
// start() rejects.
UnifiedScript::UnifiedScript(Runtime& runtime, std::map<std::string, ScriptObject> objects, ScriptEntry entry)
    : runtime_(runtime), objects_(std::move(objects)) {
    if (entry) entry_ = std::make_shared<const ScriptEntry>(std::move(entry));
}

UnifiedScript::~UnifiedScript() {
    *alive_ = false;
    if (resuming_ == 0) stop();
}

void UnifiedScript::start(ScriptEntry entry) {
    zorv::check(static_cast<bool>(entry), "a waiting sequence needs a routine");
    zorv::check(resuming_ == 0, "a waiting sequence cannot start again from inside its routine");
    entry_ = std::make_shared<const ScriptEntry>(std::move(entry));
    start();
}

void UnifiedScript::start() {
    zorv::check(entry_ != nullptr && static_cast<bool>(*entry_), "a waiting sequence needs a routine");
    zorv::check(resuming_ == 0, "a waiting sequence cannot start again from inside its routine");
    stop();
    auto run = std::make_unique<Run>();
    // The run shares ownership of the callable because a coroutine lambda reads its captures from
    // the closure object, not from its own frame. Replacing entry_ therefore leaves an older run's
    // captures alive.
    run->entry = entry_;
    run->routine = (*run->entry)(*this);
    zorv::check(static_cast<bool>(run->routine.handle()), "the routine of a waiting sequence made no run");
    // The coroutine starts suspended, so its body has not run yet. run_ must be set before
    // resume(), or current() would be false and the first wait would never begin.
    run_ = std::move(run);
    resume();
}

void UnifiedScript::stop() {
    unhookAll();
    for (const auto& c : instructions_) {
        // clearTimer is deferred during a timer pass, so a due timer may still fire after this.
        // The dead flag makes its callback do nothing.
        c->dead = true;
        if (c->timer) runtime_.timer().clearTimer(c->timer);
    }
    instructions_.clear();
    currentBatch_.clear();
    pending_.clear();
    batching_ = false;
    waiting_ = false;
    objectStatus_.clear();
    if (run_) {
        // A coroutine frame must not be destroyed while its body is executing, as happens when the
        // routine itself calls stop().
        if (run_.get() == executing_ || resuming_ > 0)
            dropped_.push_back(std::move(run_));  // destroyed once the resume returns
        else
            run_.reset();
    }
}

void UnifiedScript::unhookAll() {
    std::map<std::string, RangeHook> hooks;
    // Emptying hooks_ first makes the hook callbacks ignore events, as they look for their name
    // there. Each slot is then fetched afresh, since its object may be gone.
    hooks.swap(hooks_);
    for (const auto& [name, hook] : hooks) {
        auto it = objects_.find(name);
        if (it == objects_.end() || !it->second.rangeSlot) continue;
        if (RangeSlot* slot = it->second.rangeSlot()) *slot = unhookFunction(*slot, hook);
    }
}

// One call satisfies every trigger condition of that name in the wait. check() comes after the
// loop because it may clear instructions_.
void UnifiedScript::trigger(const std::string& name) {
    if (!waiting_) return;
    bool found = false;
    for (const auto& c : instructions_) {
        if (c->kind == Kind::Trigger && c->trigger == name) {
            c->satisfied = true;
            found = true;
        }
    }
    if (found) check();
}

// The null test matters: outside a resume with no run, both pointers are null and would compare
// equal.
bool UnifiedScript::current() const { return run_ != nullptr && executing_ == run_.get(); }

UnifiedScript::Wait UnifiedScript::request(ConditionPtr condition) {
    if (!current()) return Wait{this, false};  // a dropped run: it waits for ever, then goes
    if (batching_) {
        // Ready is true here, so co_await does not suspend and the routine goes on to gather the
        // next condition.
        currentBatch_.push_back(std::move(condition));
        return Wait{this, true};
    }
    pending_ = {std::move(condition)};
    return Wait{this, false};
}

UnifiedScript::Wait UnifiedScript::yieldUntilInRange(const std::string& object, const std::string& range) {
    auto c = std::make_shared<Condition>();
    c->kind = Kind::InRange;
    c->object = object;
    c->range = range;
    return request(std::move(c));
}

UnifiedScript::Wait UnifiedScript::yieldWait(double seconds) {
    zorv::check(std::isfinite(seconds) && seconds >= 0, "yieldWait takes a number of seconds of 0 or more");
    auto c = std::make_shared<Condition>();
    c->kind = Kind::Wait;
    c->seconds = seconds;
    return request(std::move(c));
}

UnifiedScript::Wait UnifiedScript::yieldUntilTrigger(const std::string& name) {
    auto c = std::make_shared<Condition>();
    c->kind = Kind::Trigger;
    c->trigger = name;
    return request(std::move(c));
}

void UnifiedScript::startYieldBatch() {
    if (!current()) return;
    if (batching_) throw zorv::GameError("already batching");
    batching_ = true;
    currentBatch_.clear();
}

UnifiedScript::Wait UnifiedScript::yield() {
    if (!current()) return Wait{this, false};
    if (!batching_) return Wait{this, true};
    batching_ = false;
    pending_.swap(currentBatch_);
    currentBatch_.clear();
    if (pending_.empty()) return Wait{this, true};
    return Wait{this, false};
}

// Runs from await_suspend, so an exception thrown here surfaces inside the routine at its
// co_await.
void UnifiedScript::beginWait() {
    if (!current()) return;
    // Every object named must be there before anything is hooked; a batch's
    // names are looked at here, when it begins to wait.
    for (const auto& c : pending_) {
        if (c->kind == Kind::InRange && objects_.find(c->object) == objects_.end())
            throw zorv::GameError("No object by the name \"" + c->object + "\"");
    }
    instructions_.swap(pending_);
    pending_.clear();
    for (const auto& c : instructions_) {
        if (c->kind == Kind::InRange) hookObject(c->object);
    }
    for (const auto& c : instructions_) {
        if (c->kind != Kind::Wait) continue;
        std::weak_ptr<bool> alive = alive_;
        std::weak_ptr<Condition> weak = c;
        // Timers start together when the wait begins: a batch of 1 and 3 seconds ends with the
        // 3-second timer, not after 4. The weak pointers let a late callback notice that the
        // script or condition is gone.
        c->timer = lifeline_.bind([this, alive, weak] {
            auto a = alive.lock();
            auto cond = weak.lock();
            if (!a || !*a || !cond || cond->dead) return;
            cond->satisfied = true;
            check();
        });
        runtime_.timer().setTimeout(c->timer, c->seconds);
    }
    waiting_ = true;
}

void UnifiedScript::hookObject(const std::string& name) {
    // One hook serves all conditions on an object and stays for later waits, so the ranges already
    // entered are kept.
    if (hooks_.count(name)) return;
    ScriptObject& object = objects_.at(name);
    Status& status = objectStatus_[name];
    if (object.currentNode) status.node = object.currentNode();
    std::weak_ptr<bool> alive = alive_;
    RangeHook hook([this, alive, name](const std::string& range, const zorv::Vector3&) {
        auto a = alive.lock();
        if (!a || !*a || !hooks_.count(name)) return;
        objectStatus_[name].entered.insert(range);
        check();
    });
    hooks_[name] = hook;
    if (object.rangeSlot) {
        if (RangeSlot* slot = object.rangeSlot()) *slot = hookFunction(*slot, hook);
    }
}

// Range conditions are read from the object's history, while timer and trigger conditions carry
// their own flag.
bool UnifiedScript::satisfied(const Condition& c) const {
    if (c.kind != Kind::InRange) return c.satisfied;
    auto it = objectStatus_.find(c.object);
    return it != objectStatus_.end() && it->second.entered.count(c.range) != 0;
}

void UnifiedScript::check() {
    if (!waiting_ || !run_) return;
    for (const auto& c : instructions_)
        if (!satisfied(*c)) return;
    // Cleared before resuming, so that events raised by the routine itself cannot resume it again
    // while it runs.
    waiting_ = false;
    instructions_.clear();
    resume();
}

void UnifiedScript::resume() {
    Run* run = run_.get();
    if (!run) return;
    Run* outer = executing_;
    executing_ = run;
    ++resuming_;
    run->routine.handle().resume();
    --resuming_;
    executing_ = outer;
    // The error lives in the coroutine frame, which stop() or dropped_.clear() may destroy, so it
    // is copied out first. It is rethrown last, when the bookkeeping is complete.
    std::exception_ptr error = run->routine.handle().promise().error;
    const bool ended = run->routine.handle().done();
    if (run_.get() == run && ended) stop();  // the routine returned or failed: the run ends
    if (resuming_ == 0) dropped_.clear();
    if (error) std::rethrow_exception(error);
}

// Returns a copy, empty for an object not hooked in this run; stop() forgets the ranges.
std::set<std::string> UnifiedScript::enteredRanges(const std::string& object) const {
    auto it = objectStatus_.find(object);
    return it == objectStatus_.end() ? std::set<std::string>{} : it->second.entered;
}

void registerUnifiedScript(GameRegistry& registry) {
    registry.addPackage<UnifiedScript, std::map<std::string, ScriptObject>, ScriptEntry>(
        "UnifiedScript", [](Runtime& rt, std::map<std::string, ScriptObject> objects, ScriptEntry entry) {
            return std::make_shared<UnifiedScript>(rt, std::move(objects), std::move(entry));
        });
}

}  // namespace lyrecast
