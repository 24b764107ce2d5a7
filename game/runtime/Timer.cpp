#include "game/runtime/Timer.h"

#include <string>

#include "engine/Errors.h"
#include "engine/Time.h"

namespace lyrecast {

void Timer::set(const TimerRoutine& routine, double seconds, bool oneShot, const char* op) {
    const TimerRoutine fn = routine ? routine : calling_;
    zorv::check(static_cast<bool>(fn), std::string(op) + ": no routine given and no timer callback running");
    if (!inPass_) {
        store(fn, seconds, oneShot);
        return;
    }
    if (auto it = newSeqOf_.find(fn.id()); it != newSeqOf_.end()) newTimers_.erase(it->second);
    const Seq seq = nextSeq_++;
    newTimers_[seq] = Pending{fn, seconds, oneShot};
    newSeqOf_[fn.id()] = seq;
    deleted_.erase(fn.id());
}

void Timer::setTimer(const TimerRoutine& routine, double period) { set(routine, period, false, "setTimer"); }

void Timer::setTimeout(const TimerRoutine& routine, double delay) { set(routine, delay, true, "setTimeout"); }

void Timer::clearTimer(const TimerRoutine& routine) {
    const TimerRoutine fn = routine ? routine : calling_;
    if (!fn) return;
    if (!inPass_) {
        remove(fn.id());
        return;
    }
    if (auto it = newSeqOf_.find(fn.id()); it != newSeqOf_.end()) {
        newTimers_.erase(it->second);
        newSeqOf_.erase(it);
    }
    deleted_.emplace(fn.id(), fn);
}

void Timer::resetTimer(const TimerRoutine& routine) {
    if (Entry* e = find(routine)) e->left = e->period;
}

void Timer::resetTimer(const TimerRoutine& routine, double period) {
    if (Entry* e = find(routine)) {
        e->period = period;
        e->left = period;
    }
}

void Timer::resetTimer(double period) {
    if (calling_) resetTimer(calling_, period);
}

bool Timer::hasTimer(const TimerRoutine& routine) const { return routine && seqOf_.count(routine.id()) != 0; }

std::optional<double> Timer::timeLeft(const TimerRoutine& routine) const {
    auto it = seqOf_.find(routine.id());
    if (!routine || it == seqOf_.end()) return std::nullopt;
    return entries_.at(it->second).left;
}

std::optional<double> Timer::period(const TimerRoutine& routine) const {
    auto it = seqOf_.find(routine.id());
    if (!routine || it == seqOf_.end()) return std::nullopt;
    return entries_.at(it->second).period;
}

void Timer::store(const TimerRoutine& fn, double seconds, bool oneShot) {
    remove(fn.id());
    const Seq seq = nextSeq_++;
    entries_[seq] = Entry{fn, seconds, seconds, oneShot};
    seqOf_[fn.id()] = seq;
}

void Timer::remove(const void* id) {
    auto it = seqOf_.find(id);
    if (it == seqOf_.end()) return;
    entries_.erase(it->second);
    seqOf_.erase(it);
}

Timer::Entry* Timer::find(const TimerRoutine& routine) {
    if (!routine) return nullptr;
    auto it = seqOf_.find(routine.id());
    return it == seqOf_.end() ? nullptr : &entries_.at(it->second);
}

namespace {
// Frame durations such as 1/30 s do not add up exactly: fifteen of them fall
// short of 0.5 s by a rounding error. A timer whose time left is within this
// tolerance of zero is due, so a half-second timeout fires on the fifteenth
// frame at 30 frames a second rather than one frame late. It is the engine's
// one tolerance of timed changes.
constexpr double kDueTolerance = zorv::kTimeTolerance;
}  // namespace

void Timer::update(double frameDuration) {
    zorv::check(!inPass_, "timer update called from inside a timer callback");
    inPass_ = true;
    // Entries are neither added nor removed while the pass walks them: sets and
    // clears wait in newTimers_/deleted_, resetTimer changes an entry in place.
    for (auto& entry : entries_) {
        Entry& e = entry.second;
        e.left -= frameDuration;
        if (e.left > kDueTolerance) continue;
        calling_ = e.fn;
        const TimerRoutine fn = e.fn;
        auto afterCall = [&] {
            if (e.left <= kDueTolerance) e.left = e.period;
            if (e.oneShot && newSeqOf_.count(fn.id()) == 0) deleted_.emplace(fn.id(), fn);
            calling_ = TimerRoutine();
        };
        try {
            fn();
        } catch (...) {
            afterCall();
            finishPass();
            throw;
        }
        afterCall();
    }
    finishPass();
    now_ += frameDuration;
}

void Timer::finishPass() {
    calling_ = TimerRoutine();
    auto added = std::move(newTimers_);
    newTimers_.clear();
    newSeqOf_.clear();
    auto removed = std::move(deleted_);
    deleted_.clear();
    inPass_ = false;
    for (auto& [seq, p] : added) store(p.fn, p.delay, p.oneShot);
    for (auto& [id, fn] : removed) remove(id);
}

}  // namespace lyrecast
