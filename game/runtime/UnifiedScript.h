// A waiting sequence: one straight routine that waits in the middle for
// times, range entries and named triggers, one condition or a batch of them
// at a time.
//
// The routine is a C++ coroutine returning ScriptRoutine and taking the
// script; it runs until it co_awaits a wait, the script hooks what the wait
// depends on, and the routine goes on, inside the event handler or timer
// callback that completed the wait, from where it stopped:
//
//   script.start([](UnifiedScript& s) -> ScriptRoutine {
//       co_await s.yieldWait(2);                       // two seconds
//       co_await s.yieldUntilTrigger("birdHouse");     // a trigger("birdHouse")
//       s.startYieldBatch();                           // gather ...
//       co_await s.yieldUntilInRange("Gourd", "nearTadpole1");
//       co_await s.yieldUntilInRange("Gourd", "nearTadpole2");
//       co_await s.yield();                            // ... and wait for all
//   });
//
// Rules the scene scripts rely on:
//   - conditions are tested only when a hooked range event, a wait's timer or
//     a trigger occurs, never when the wait begins; a wait whose conditions
//     already hold goes on at the next such event;
//   - a range entered since the script hooked its object stays entered for
//     the rest of the run, so a batch of two ranges is satisfied once both
//     were entered, in any order, even if the object left the first;
//   - a trigger fired while the routine is not waiting for it is lost;
//   - each object's range slot is hooked at most once per run, from the first
//     wait that needs it until the run ends or stop().
// When the routine returns, the script stops. An error raised by the routine
// reaches the handler that resumed it (start, a range event, a timer pass or
// trigger), and the run ends with it. stop() may be called at any time, from
// inside the routine too: no further wait of that run begins, its hooks and
// timers are removed.
// The lambda (and what it captures) is kept by the script while the run lasts.
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Callback.h"
#include "engine/Math.h"
#include "game/runtime/Timer.h"

namespace zorv {
class Scene;
}

namespace lyrecast {

class GameRegistry;
class Runtime;
class UnifiedScript;

// The coroutine type of a script's routine.
class ScriptRoutine {
public:
    struct promise_type {
        std::exception_ptr error;
        ScriptRoutine get_return_object() {
            return ScriptRoutine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    ScriptRoutine() = default;
    explicit ScriptRoutine(Handle h) : handle_(h) {}
    ScriptRoutine(ScriptRoutine&& o) noexcept : handle_(o.handle_) { o.handle_ = nullptr; }
    ScriptRoutine& operator=(ScriptRoutine&& o) noexcept;
    ScriptRoutine(const ScriptRoutine&) = delete;
    ScriptRoutine& operator=(const ScriptRoutine&) = delete;
    ~ScriptRoutine() {
        if (handle_) handle_.destroy();
    }
    Handle handle() const { return handle_; }

private:
    Handle handle_;
};

using ScriptEntry = std::function<ScriptRoutine(UnifiedScript&)>;
using RangeSlot = zorv::Slot<void(const std::string&, const zorv::Vector3&)>;

// What a script needs of an object its waits name: the slot that reports its
// range entries, found at every use (nullptr once the object is gone), and
// its node (optional).
struct ScriptObject {
    std::function<RangeSlot*()> rangeSlot;
    std::function<int()> currentNode;

    // The scene's entity of that name: its onInRange, and its node when it is
    // a walker.
    static ScriptObject entity(zorv::Scene& scene, std::string name);
    // A game object with a range slot member (and a currentNode field or
    // operation, when it has one).
    template <class T>
    static ScriptObject object(std::weak_ptr<T> weak, RangeSlot T::*slot) {
        ScriptObject o;
        o.rangeSlot = [weak, slot]() -> RangeSlot* {
            auto p = weak.lock();
            return p ? &((*p).*slot) : nullptr;
        };
        if constexpr (requires(T& t) { static_cast<int>(t.currentNode()); }) {
            o.currentNode = [weak] { auto p = weak.lock(); return p ? static_cast<int>(p->currentNode()) : -1; };
        } else if constexpr (requires(T& t) { static_cast<int>(t.currentNode); }) {
            o.currentNode = [weak] { auto p = weak.lock(); return p ? static_cast<int>(p->currentNode) : -1; };
        }
        return o;
    }
};

class UnifiedScript {
public:
    // What the routine co_awaits.
    struct [[nodiscard]] Wait {
        UnifiedScript* script;
        bool ready;
        bool await_ready() const noexcept { return ready; }
        void await_suspend(std::coroutine_handle<>) { script->beginWait(); }
        void await_resume() const noexcept {}
    };

    UnifiedScript(Runtime& runtime, std::map<std::string, ScriptObject> objects, ScriptEntry entry = {});
    ~UnifiedScript();
    UnifiedScript(const UnifiedScript&) = delete;
    UnifiedScript& operator=(const UnifiedScript&) = delete;

    // ---- owner side
    // Runs the routine (the given one replaces the stored one) from its
    // beginning until its first wait or its end; a run in progress is dropped
    // first. No routine, or a start from inside the running routine: an
    // AssertionFailure.
    void start(ScriptEntry entry);
    void start();
    // Removes every hook and timer of the run and drops it.
    void stop();
    // Satisfies the current wait's trigger conditions of that name and checks
    // the wait; nothing (and nothing remembered) when it holds none.
    void trigger(const std::string& name);

    // ---- routine side
    // Waits until the object has entered the range. An object not in the map:
    // GameError "No object by the name \"<name>\"" when the wait begins (in a
    // batch: at yield, not when it is gathered).
    Wait yieldUntilInRange(const std::string& object, const std::string& range);
    // Waits that many seconds (a negative or non-finite count: AssertionFailure).
    Wait yieldWait(double seconds);
    Wait yieldUntilTrigger(const std::string& name);
    // Opens a batch: the following waits are gathered, not waited for.
    // GameError "already batching" when one is open.
    void startYieldBatch();
    // Closes the batch and waits for every gathered condition; goes on at once
    // without an open batch or with an empty one.
    Wait yield();

    // ---- state
    bool isRunning() const { return run_ != nullptr; }
    bool isWaiting() const { return waiting_; }
    bool isBatching() const { return batching_; }
    std::size_t hookedObjects() const { return hooks_.size(); }
    // The ranges the object entered during this run.
    std::set<std::string> enteredRanges(const std::string& object) const;

private:
    enum class Kind { InRange, Wait, Trigger };
    struct Condition {
        Kind kind;
        std::string object, range;  // InRange
        double seconds = 0;         // Wait
        std::string trigger;        // Trigger
        bool satisfied = false;
        bool dead = false;
        TimerRoutine timer;
    };
    using ConditionPtr = std::shared_ptr<Condition>;
    struct Status {
        std::set<std::string> entered;
        int node = -1;
    };
    struct Run {
        ScriptRoutine routine;
        std::shared_ptr<const ScriptEntry> entry;  // keeps the lambda while it runs
    };
    using RangeHook = zorv::Fn<void(const std::string&, const zorv::Vector3&)>;

    Wait request(ConditionPtr condition);
    bool current() const;  // the routine asking is the script's current run
    void beginWait();
    void hookObject(const std::string& name);
    void check();
    void resume();
    void unhookAll();
    bool satisfied(const Condition& c) const;

    Runtime& runtime_;
    std::map<std::string, ScriptObject> objects_;
    std::shared_ptr<const ScriptEntry> entry_;

    std::unique_ptr<Run> run_;
    Run* executing_ = nullptr;
    std::vector<std::unique_ptr<Run>> dropped_;  // dropped while executing
    int resuming_ = 0;

    std::vector<ConditionPtr> instructions_;  // the current wait
    std::vector<ConditionPtr> currentBatch_;
    std::vector<ConditionPtr> pending_;       // asked for, to begin at suspension
    bool batching_ = false;
    bool waiting_ = false;
    std::map<std::string, Status> objectStatus_;
    std::map<std::string, RangeHook> hooks_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// Registers the package "UnifiedScript" (constructor: objects, routine).
void registerUnifiedScript(GameRegistry& registry);

}  // namespace lyrecast
