// The frame timer and the game clock of one scene.
//
// A timer belongs to a routine: setting a timer for a routine that has one
// replaces it, so two routines made separately are two timers even when they
// do the same thing. A timer is repeating (setTimer: called every time its
// period has run out, first after one period) or a one-shot (setTimeout:
// called once after the delay, then gone). Callbacks get no arguments.
//
// One pass (update, once per frame):
//   1. every timer, in the order the timers were set (a timer set again moves
//      to the end; resetTimer does not move it), has the frame's duration
//      taken off its time left; when that reaches 0 or less the routine is
//      called, and if the callback did not restart it, its time left becomes
//      its full period: a timer fires at most once per pass and the overshoot
//      is dropped. A one-shot that fired is removed after the pass unless its
//      callback set a timer for its own routine during the pass;
//   2. the timers set during the pass are stored (time left = period = the
//      delay given), in the order they were set;
//   3. the timers cleared during the pass, and the fired one-shots, are removed;
//   4. the frame's duration is added to the game clock.
// During a pass setTimer/setTimeout/clearTimer are recorded and applied after
// the pass, the last call for a routine winning; so hasTimer does not see them
// until the pass has ended, a timer cleared during a pass may still fire later
// in it when due, and a fired one-shot is still seen until the pass ends.
// resetTimer acts at once, on a timer already stored. A delay of 0 is due at
// the next pass. The engine runs the pass before the frame's input, music and
// scene updates, so a zero-second timeout set while handling any event runs at
// the next frame's pass, once the current frame's handlers are done.
//
// An error raised by a callback leaves the pass at that callback and travels
// to the caller of update(); the timer first completes its bookkeeping (what
// was set or cleared so far is applied, the failed one-shot is removed, a
// failed repeating timer starts a new period), so it is usable afterwards.
// The game clock is advanced only by a pass that completed.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>

#include "engine/Callback.h"

namespace lyrecast {

using TimerRoutine = zorv::Fn<void()>;

class Timer {
public:
    // The game clock starts at the time given (the engine's running time when
    // the scene loaded).
    explicit Timer(double startTime = 0) : now_(startTime) {}
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // A repeating timer of the period. An empty routine means the running
    // callback's; outside a callback that is an AssertionFailure.
    void setTimer(const TimerRoutine& routine, double period);
    void setTimer(double period) { setTimer(TimerRoutine(), period); }
    // A one-shot timer of the delay (empty routine: as for setTimer).
    void setTimeout(const TimerRoutine& routine, double delay);
    void setTimeout(double delay) { setTimeout(TimerRoutine(), delay); }
    // Removes the routine's timer; nothing when it has none. No routine (or an
    // empty one) means the running callback's; nothing outside a callback.
    void clearTimer(const TimerRoutine& routine);
    void clearTimer() { clearTimer(TimerRoutine()); }
    // Starts the routine's period over (time left = the stored period); with a
    // new period, stores it and sets the time left to it. Nothing when the
    // routine has no stored timer.
    void resetTimer(const TimerRoutine& routine);
    void resetTimer(const TimerRoutine& routine, double period);
    // Inside a callback: resetTimer(running callback, period); outside: nothing.
    void resetTimer(double period);
    // True when the routine has a stored timer (see the pass rules above).
    bool hasTimer(const TimerRoutine& routine) const;

    // Runs one pass with the frame's duration, then advances the clock by it.
    // Calling it from inside a callback is an AssertionFailure.
    void update(double frameDuration);

    // The game clock (currentTime), in seconds. During a pass it still holds
    // the value before this frame's duration is added.
    double currentTime() const { return now_; }

    bool inPass() const { return inPass_; }
    // The routine whose callback is running, else empty.
    const TimerRoutine& callingFunction() const { return calling_; }
    std::size_t size() const { return entries_.size(); }
    // Time left and period of a stored timer (tests, tools).
    std::optional<double> timeLeft(const TimerRoutine& routine) const;
    std::optional<double> period(const TimerRoutine& routine) const;

private:
    struct Entry {
        TimerRoutine fn;
        double left = 0;
        double period = 0;
        bool oneShot = false;
    };
    struct Pending {
        TimerRoutine fn;
        double delay = 0;
        bool oneShot = false;
    };
    // Entries by a sequence number that grows with every set, so walking the
    // map visits the timers in the order they were set.
    using Seq = std::uint64_t;

    void set(const TimerRoutine& routine, double seconds, bool oneShot, const char* op);
    void store(const TimerRoutine& fn, double seconds, bool oneShot);
    void remove(const void* id);
    Entry* find(const TimerRoutine& routine);
    void finishPass();

    std::map<Seq, Entry> entries_;
    std::unordered_map<const void*, Seq> seqOf_;
    Seq nextSeq_ = 0;

    bool inPass_ = false;
    TimerRoutine calling_;
    std::map<Seq, Pending> newTimers_;
    std::unordered_map<const void*, Seq> newSeqOf_;
    // Cleared during the pass; the routine is kept so its identity stays unique.
    std::unordered_map<const void*, TimerRoutine> deleted_;

    double now_;
};

}  // namespace lyrecast
