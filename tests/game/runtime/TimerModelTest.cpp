// The timer against a plain model of its rules: the model keeps its timers in
// ordered maps by the sequence of their setting, the simplest form of the pass
// described in Timer.h. Seeded runs of many timers whose callbacks set, clear,
// re-arm and reset themselves and each other (inside and between passes) must
// give the same calls, in the same order, and the same times left.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/runtime/Timer.h"

using lyrecast::Timer;
using lyrecast::TimerRoutine;

namespace {

class ModelTimer {
public:
    void setTimer(const TimerRoutine& r, double period) { set(r, period, false); }
    void setTimeout(const TimerRoutine& r, double delay) { set(r, delay, true); }
    void clearTimer(const TimerRoutine& routine) {
        const TimerRoutine fn = routine ? routine : calling_;
        if (!fn) return;
        if (!inPass_) {
            remove(fn.id());
            return;
        }
        if (auto it = newSeqOf_.find(fn.id()); it != newSeqOf_.end()) {
            added_.erase(it->second);
            newSeqOf_.erase(it);
        }
        deleted_.emplace(fn.id(), fn);
    }
    void resetTimer(const TimerRoutine& r) {
        if (Entry* e = find(r)) e->left = e->period;
    }
    void resetTimer(const TimerRoutine& r, double period) {
        if (Entry* e = find(r)) e->left = e->period = period;
    }
    bool hasTimer(const TimerRoutine& r) const { return r && seqOf_.count(r.id()); }
    std::optional<double> timeLeft(const TimerRoutine& r) const {
        auto it = seqOf_.find(r.id());
        if (!r || it == seqOf_.end()) return std::nullopt;
        return entries_.at(it->second).left;
    }
    std::size_t size() const { return entries_.size(); }
    void update(double frame) {
        inPass_ = true;
        for (auto& [seq, e] : entries_) {
            e.left -= frame;
            if (e.left > 1e-9) continue;
            calling_ = e.fn;
            const TimerRoutine fn = e.fn;
            fn();
            if (e.left <= 1e-9) e.left = e.period;
            if (e.oneShot && newSeqOf_.count(fn.id()) == 0) deleted_.emplace(fn.id(), fn);
            calling_ = TimerRoutine();
        }
        inPass_ = false;
        auto added = std::move(added_);
        added_.clear();
        newSeqOf_.clear();
        auto deleted = std::move(deleted_);
        deleted_.clear();
        for (auto& [seq, p] : added) store(p.fn, p.delay, p.oneShot);
        for (auto& [id, fn] : deleted) remove(id);
    }

private:
    struct Entry {
        TimerRoutine fn;
        double left = 0, period = 0;
        bool oneShot = false;
    };
    struct Pending {
        TimerRoutine fn;
        double delay = 0;
        bool oneShot = false;
    };
    void set(const TimerRoutine& routine, double s, bool oneShot) {
        const TimerRoutine fn = routine ? routine : calling_;
        if (!inPass_) {
            store(fn, s, oneShot);
            return;
        }
        if (auto it = newSeqOf_.find(fn.id()); it != newSeqOf_.end()) added_.erase(it->second);
        const std::uint64_t seq = next_++;
        added_[seq] = Pending{fn, s, oneShot};
        newSeqOf_[fn.id()] = seq;
        deleted_.erase(fn.id());
    }
    void store(const TimerRoutine& fn, double s, bool oneShot) {
        remove(fn.id());
        const std::uint64_t seq = next_++;
        entries_[seq] = Entry{fn, s, s, oneShot};
        seqOf_[fn.id()] = seq;
    }
    void remove(const void* id) {
        auto it = seqOf_.find(id);
        if (it == seqOf_.end()) return;
        entries_.erase(it->second);
        seqOf_.erase(it);
    }
    Entry* find(const TimerRoutine& r) {
        auto it = seqOf_.find(r.id());
        return !r || it == seqOf_.end() ? nullptr : &entries_.at(it->second);
    }

    std::map<std::uint64_t, Entry> entries_;
    std::unordered_map<const void*, std::uint64_t> seqOf_;
    std::uint64_t next_ = 0;
    bool inPass_ = false;
    TimerRoutine calling_;
    std::map<std::uint64_t, Pending> added_;
    std::unordered_map<const void*, std::uint64_t> newSeqOf_;
    std::unordered_map<const void*, TimerRoutine> deleted_;
};

// One seeded run on a timer of either kind; returns everything it saw.
template <class T>
std::string drive(unsigned seed, int routines, int passes) {
    T timer;
    std::mt19937 rng(seed);
    std::ostringstream trace;
    std::vector<TimerRoutine> fns;
    const bool withNaN = seed % 4 == 0;
    auto seconds = [&] {
        static constexpr double kChoices[] = {0.0, 1.0 / 30, 0.07, 0.1, 0.25, 0.5, 1.0, 1e9};
        if (withNaN && rng() % 200 == 0) return std::numeric_limits<double>::quiet_NaN();
        return kChoices[rng() % 8];
    };
    auto other = [&]() -> const TimerRoutine& { return fns[rng() % fns.size()]; };
    auto act = [&](const TimerRoutine& self) {
        switch (rng() % 11) {
            case 0: timer.setTimeout(self, seconds()); break;
            case 1: timer.setTimer(self, seconds()); break;
            case 2: timer.clearTimer(self); break;
            case 3: timer.clearTimer(other()); break;
            case 4: timer.setTimer(other(), seconds()); break;
            case 5: timer.setTimeout(other(), seconds()); break;
            case 6: timer.resetTimer(other()); break;
            case 7: timer.resetTimer(other(), seconds()); break;
            case 8: {
                const TimerRoutine& o = other();
                trace << " has " << timer.hasTimer(o) << " " << timer.timeLeft(o).value_or(-1);
                break;
            }
            default: break;
        }
    };
    fns.reserve(static_cast<std::size_t>(routines));
    for (int i = 0; i < routines; ++i) {
        fns.emplace_back([&, i] {
            trace << " " << i;
            // A callback that runs its own routine's timer again by name, or
            // through the empty routine (the running one's).
            if (rng() % 5 == 0) timer.setTimeout(TimerRoutine(), seconds());
            for (unsigned n = rng() % 3; n > 0; --n) act(fns[static_cast<std::size_t>(i)]);
        });
        if (rng() % 3) (rng() % 2 ? timer.setTimer(fns.back(), seconds()) : timer.setTimeout(fns.back(), seconds()));
    }
    for (int p = 0; p < passes; ++p) {
        trace << "\npass " << p << ":";
        timer.update(1.0 / 30);
        trace << " | size " << timer.size();
        for (unsigned n = rng() % 4; n > 0; --n) act(other());
        if (p % 10 == 9)
            for (const TimerRoutine& f : fns) trace << " " << timer.timeLeft(f).value_or(-1);
    }
    return trace.str();
}

TEST(TimerModel, SeededRunsGiveTheModelsCallsAndTimes) {
    for (unsigned seed = 1; seed <= 24; ++seed) {
        const int routines = seed % 3 == 0 ? 200 : 40;
        const std::string got = drive<Timer>(seed, routines, 150);
        const std::string want = drive<ModelTimer>(seed, routines, 150);
        ASSERT_EQ(got, want) << "seed " << seed;
    }
}

// Runs of timers none of which is due are taken down together; one due in the
// middle of a run, a reset of a later one from its callback, and a NaN time
// keep the rules of the one-by-one pass.
TEST(TimerModel, ALaterTimerResetFromACallbackIsTakenDownAfterTheReset) {
    Timer timer;
    std::vector<TimerRoutine> fns;
    for (int i = 0; i < 16; ++i) fns.emplace_back([] {});
    for (int i = 0; i < 16; ++i) timer.setTimer(fns[static_cast<std::size_t>(i)], 1.0);
    TimerRoutine resetter([&] { timer.resetTimer(fns[12], 2.0); });
    timer.setTimer(resetter, 0.0);  // stored last: fires after the others were taken down
    timer.update(0.25);
    EXPECT_DOUBLE_EQ(*timer.timeLeft(fns[12]), 2.0);  // reset after its own turn
    Timer second;
    TimerRoutine early([&] { second.resetTimer(fns[15], 2.0); });
    second.setTimer(early, 0.0);  // stored first: fires before the rest's turn
    for (const TimerRoutine& f : fns) second.setTimer(f, 1.0);
    second.update(0.25);
    EXPECT_DOUBLE_EQ(*second.timeLeft(fns[15]), 1.75);  // reset, then its turn came
    EXPECT_DOUBLE_EQ(*second.timeLeft(fns[14]), 0.75);
}

TEST(TimerModel, ATimeOfNaNAmongManyIsDueEveryPass) {
    Timer timer;
    int calls = 0;
    std::vector<TimerRoutine> fns;
    for (int i = 0; i < 20; ++i) fns.emplace_back([] {});
    for (int i = 0; i < 20; ++i) timer.setTimer(fns[static_cast<std::size_t>(i)], 5.0);
    TimerRoutine odd([&calls] { ++calls; });
    timer.setTimer(odd, std::numeric_limits<double>::quiet_NaN());
    timer.resetTimer(fns[3]);
    for (int i = 0; i < 3; ++i) timer.update(0.1);
    EXPECT_EQ(calls, 3);
    EXPECT_NEAR(*timer.timeLeft(fns[0]), 4.7, 1e-12);
}

}  // namespace
