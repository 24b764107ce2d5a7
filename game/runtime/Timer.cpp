#include "game/runtime/Timer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Errors.h"
#include "engine/Time.h"

namespace lyrecast {

// ---------------------------------------------------------------- index

std::size_t Timer::RoutineIndex::home(const void* key) const {
    // Routines are heap objects: the low bits carry no information.
    auto h = reinterpret_cast<std::uintptr_t>(key);
    h ^= h >> 4;
    h *= 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h >> 16) & (buckets_.size() - 1);
}

std::size_t Timer::RoutineIndex::find(const void* key) const {
    if (!key || buckets_.empty()) return kNone;
    for (std::size_t i = home(key);; i = (i + 1) & (buckets_.size() - 1)) {
        if (buckets_[i].key == key) return buckets_[i].value;
        if (!buckets_[i].key) return kNone;
    }
}

void Timer::RoutineIndex::put(const void* key, std::size_t value) {
    if ((used_ + 1) * 4 > buckets_.size() * 3) grow();
    for (std::size_t i = home(key);; i = (i + 1) & (buckets_.size() - 1)) {
        if (buckets_[i].key == key) {
            buckets_[i].value = value;
            return;
        }
        if (!buckets_[i].key) {
            buckets_[i] = {key, value};
            ++used_;
            return;
        }
    }
}

void Timer::RoutineIndex::erase(const void* key) {
    if (!key || buckets_.empty()) return;
    const std::size_t mask = buckets_.size() - 1;
    std::size_t i = home(key);
    while (buckets_[i].key != key) {
        if (!buckets_[i].key) return;
        i = (i + 1) & mask;
    }
    // Shift the rest of the run back so no lookup stops at the hole.
    for (std::size_t j = (i + 1) & mask; buckets_[j].key; j = (j + 1) & mask) {
        const std::size_t h = home(buckets_[j].key);
        // The bucket at j may fill the hole at i when its home is not in (i, j].
        if (((j - h) & mask) >= ((j - i) & mask)) {
            buckets_[i] = buckets_[j];
            i = j;
        }
    }
    buckets_[i] = {};
    --used_;
}

void Timer::RoutineIndex::clear() {
    if (used_ == 0) return;
    for (Bucket& b : buckets_) b = {};
    used_ = 0;
}

void Timer::RoutineIndex::grow() {
    std::vector<Bucket> old = std::move(buckets_);
    buckets_.assign(old.empty() ? 16 : old.size() * 2, Bucket{});
    used_ = 0;
    for (const Bucket& b : old)
        if (b.key) put(b.key, b.value);
}

// ---------------------------------------------------------------- timer

void Timer::set(const TimerRoutine& routine, double seconds, bool oneShot, const char* op) {
    const TimerRoutine& fn = routine ? routine : *calling_;
    zorv::check(static_cast<bool>(fn), [op] { return std::string(op) + ": no routine given and no timer callback running"; });
    if (!inPass_)
        store(fn, seconds, oneShot);
    else
        defer(fn, seconds, oneShot, false);
}

void Timer::setTimer(const TimerRoutine& routine, double period) { set(routine, period, false, "setTimer"); }

void Timer::setTimeout(const TimerRoutine& routine, double delay) { set(routine, delay, true, "setTimeout"); }

void Timer::clearTimer(const TimerRoutine& routine) {
    const TimerRoutine& fn = routine ? routine : *calling_;
    if (!fn) return;
    if (!inPass_)
        remove(fn.id());
    else
        defer(fn, 0, false, true);
}

void Timer::defer(const TimerRoutine& fn, double seconds, bool oneShot, bool clear) {
    // The last call for a routine wins: an earlier one made during this pass
    // no longer counts.
    if (const std::size_t at = pendingOf_.find(fn.id()); at != RoutineIndex::kNone) pending_[at].live = false;
    pendingOf_.put(fn.id(), pending_.size());
    pending_.push_back(Pending{fn, seconds, oneShot, clear, true});
}

void Timer::resetTimer(const TimerRoutine& routine) {
    if (const std::size_t at = find(routine); at != RoutineIndex::kNone) left_[at] = entries_[at].period;
}

void Timer::resetTimer(const TimerRoutine& routine, double period) {
    if (const std::size_t at = find(routine); at != RoutineIndex::kNone) {
        entries_[at].period = period;
        left_[at] = period;
        if (std::isnan(period)) mayHoldNaN_ = true;
    }
}

void Timer::resetTimer(double period) {
    if (*calling_) resetTimer(*calling_, period);
}

bool Timer::hasTimer(const TimerRoutine& routine) const { return find(routine) != RoutineIndex::kNone; }

std::optional<double> Timer::timeLeft(const TimerRoutine& routine) const {
    const std::size_t at = find(routine);
    if (at == RoutineIndex::kNone) return std::nullopt;
    return left_[at];
}

std::optional<double> Timer::period(const TimerRoutine& routine) const {
    const std::size_t at = find(routine);
    if (at == RoutineIndex::kNone) return std::nullopt;
    return entries_[at].period;
}

void Timer::store(const TimerRoutine& fn, double seconds, bool oneShot) {
    remove(fn.id());
    index_.put(fn.id(), entries_.size());
    entries_.push_back(Entry{fn, seconds, oneShot});
    left_.push_back(seconds);
    if (std::isnan(seconds)) mayHoldNaN_ = true;
}

void Timer::remove(const void* id) {
    const std::size_t at = index_.find(id);
    if (at == RoutineIndex::kNone) return;
    index_.erase(id);
    entries_[at].fn = TimerRoutine();
    ++dead_;
}

void Timer::compact() {
    if (dead_ == 0) return;
    std::size_t out = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (!entries_[i].fn) continue;
        if (out != i) {
            entries_[out] = std::move(entries_[i]);
            left_[out] = left_[i];
            index_.put(entries_[out].fn.id(), out);
        }
        ++out;
    }
    entries_.resize(out);
    left_.resize(out);
    dead_ = 0;
}

std::size_t Timer::find(const TimerRoutine& routine) const { return index_.find(routine.id()); }

namespace {
// Frame durations such as 1/30 s do not add up exactly: fifteen of them fall
// short of 0.5 s by a rounding error. A timer whose time left is within this
// tolerance of zero is due, so a half-second timeout fires on the fifteenth
// frame at 30 frames a second rather than one frame late. It is the engine's
// one tolerance of timed changes.
constexpr double kDueTolerance = zorv::kTimeTolerance;
// Timers the pass takes down together while none of them is due.
constexpr std::size_t kRun = 8;
}  // namespace

void Timer::update(double frameDuration) {
    zorv::check(!inPass_, "timer update called from inside a timer callback");
    compact();
    inPass_ = true;
    // The arrays are neither grown nor shrunk while the pass walks them: sets
    // and clears wait in pending_, resetTimer changes a timer in place. So an
    // entry (and its routine) stays where it is while its callback runs.
    // A NaN time is due every pass but may hide from std::min: with one
    // about, the timers are taken one at a time.
    if (!std::isfinite(frameDuration)) mayHoldNaN_ = true;
    const bool fast = !mayHoldNaN_;
    const std::size_t count = left_.size();
    double* const left = left_.data();
    std::size_t i = 0;
    while (i < count) {
        // Eight timers at a time while none of them falls due: their times are
        // stored only then, so a callback never sees a later timer's time
        // already taken down.
        if (fast && i + kRun <= count) {
            const double a = left[i] - frameDuration, b = left[i + 1] - frameDuration;
            const double c = left[i + 2] - frameDuration, d = left[i + 3] - frameDuration;
            const double e = left[i + 4] - frameDuration, f = left[i + 5] - frameDuration;
            const double g = left[i + 6] - frameDuration, h = left[i + 7] - frameDuration;
            // The least of them decides (no time is NaN on this road).
            const double least = std::min(std::min(std::min(a, b), std::min(c, d)), std::min(std::min(e, f), std::min(g, h)));
            if (least > kDueTolerance) {
                left[i] = a;
                left[i + 1] = b;
                left[i + 2] = c;
                left[i + 3] = d;
                left[i + 4] = e;
                left[i + 5] = f;
                left[i + 6] = g;
                left[i + 7] = h;
                i += kRun;
                continue;
            }
        }
        left[i] -= frameDuration;
        if (!(left[i] > kDueTolerance)) fire(i);  // a NaN time is due
        ++i;
    }
    finishPass();
    now_ += frameDuration;
}

void Timer::fire(std::size_t at) {
    const Entry& e = entries_[at];
    calling_ = &e.fn;
    auto afterCall = [&] {
        if (left_[at] <= kDueTolerance) left_[at] = e.period;
        // A fired one-shot goes, unless its callback set a timer for its own
        // routine (or a clear for it is already waiting).
        if (e.oneShot && pendingOf_.find(e.fn.id()) == RoutineIndex::kNone) defer(e.fn, 0, false, true);
        calling_ = &none_;
    };
    try {
        // The entry holds the routine until the pass ends.
        e.fn.callHeld();
    } catch (...) {
        afterCall();
        finishPass();
        throw;
    }
    afterCall();
}

void Timer::finishPass() {
    calling_ = &none_;
    inPass_ = false;
    // At most one live call per routine, so sets and clears do not interfere:
    // the sets are stored in the order they were made.
    for (Pending& p : pending_) {
        if (!p.live) continue;
        if (p.clear)
            remove(p.fn.id());
        else
            store(p.fn, p.delay, p.oneShot);
    }
    // Few calls in a large index: take them out one by one rather than
    // wiping every bucket.
    if (pending_.size() * 8 < pendingOf_.capacity())
        for (const Pending& p : pending_) pendingOf_.erase(p.fn.id());
    else
        pendingOf_.clear();
    pending_.clear();
    compact();
    // Room for every timer to be set again in one pass, so a steady set of
    // timers stops allocating once it has run a pass with its count.
    const std::size_t n = entries_.size();
    if (entries_.capacity() < 2 * n) {
        entries_.reserve(2 * n);
        left_.reserve(2 * n);
    }
    if (pending_.capacity() < n) pending_.reserve(n);
}

}  // namespace lyrecast
