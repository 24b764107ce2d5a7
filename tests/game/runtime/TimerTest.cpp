#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Errors.h"
#include "game/runtime/Timer.h"

using namespace lyrecast;

namespace {

// Runs passes of a fixed frame and records at which passes each routine fired.
struct TimerFixture : ::testing::Test {
    Timer timer{10.0};
    int pass = 0;
    std::vector<std::pair<std::string, int>> fired;

    TimerRoutine recorder(const std::string& name) {
        return TimerRoutine([this, name] { fired.emplace_back(name, pass); });
    }
    void run(int passes, double frame) {
        for (int i = 0; i < passes; ++i) {
            ++pass;
            timer.update(frame);
        }
    }
    std::vector<int> passesOf(const std::string& name) const {
        std::vector<int> out;
        for (const auto& [n, p] : fired)
            if (n == name) out.push_back(p);
        return out;
    }
};

}  // namespace

TEST_F(TimerFixture, OvershootIsDropped) {
    auto tick = recorder("tick");
    timer.setTimer(tick, 1.0);
    run(9, 0.4);
    // 1.2 s at the third pass; the 0.2 s overshoot is dropped, so three passes later again.
    EXPECT_EQ(passesOf("tick"), (std::vector<int>{3, 6, 9}));
    EXPECT_NEAR(timer.currentTime(), 10.0 + 9 * 0.4, 1e-9);
}

TEST_F(TimerFixture, PeriodShorterThanAFrameFiresOncePerPass) {
    auto fast = recorder("fast");
    timer.setTimer(fast, 0.05);
    run(4, 0.4);
    EXPECT_EQ(passesOf("fast"), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(TimerFixture, OneShotFiresOnceAndZeroDelayRunsAtTheNextPass) {
    auto once = recorder("once"), zero = recorder("zero");
    timer.setTimeout(once, 1.0);
    timer.setTimeout(zero, 0);
    run(6, 0.4);
    EXPECT_EQ(passesOf("once"), (std::vector<int>{3}));
    EXPECT_EQ(passesOf("zero"), (std::vector<int>{1}));
    EXPECT_FALSE(timer.hasTimer(once));
    EXPECT_EQ(timer.size(), 0u);

    // Set while handling a callback, a zero-second timeout waits for the next pass.
    auto late = recorder("late");
    TimerRoutine setter([&] { timer.setTimeout(late, 0); });
    timer.setTimeout(setter, 0);
    run(2, 0.4);
    EXPECT_EQ(passesOf("late"), (std::vector<int>{8}));
}

TEST_F(TimerFixture, TimeoutOverARepeatingTimerMakesItAOneShot) {
    auto t = recorder("t");
    timer.setTimer(t, 0.4);
    run(1, 0.4);
    timer.setTimeout(t, 0.8);
    EXPECT_EQ(timer.period(t), std::optional<double>(0.8));
    run(5, 0.4);
    EXPECT_EQ(passesOf("t"), (std::vector<int>{1, 3}));
    EXPECT_FALSE(timer.hasTimer(t));
}

TEST_F(TimerFixture, CallbackReArmsOrClearsItself) {
    // A one-shot that sets itself again with 2 s fires again 2 s later.
    int rearms = 0;
    TimerRoutine rearm([&] {
        fired.emplace_back("rearm", pass);
        if (++rearms < 2) timer.setTimeout(TimerRoutine(), 2.0);
    });
    // One that sets itself again and then clears itself does not.
    TimerRoutine quits([&] {
        fired.emplace_back("quits", pass);
        timer.setTimeout(TimerRoutine(), 2.0);
        timer.clearTimer();
    });
    timer.setTimeout(rearm, 0.5);
    timer.setTimeout(quits, 0.5);
    run(10, 0.5);
    EXPECT_EQ(passesOf("rearm"), (std::vector<int>{1, 5}));
    EXPECT_EQ(passesOf("quits"), (std::vector<int>{1}));
    EXPECT_EQ(timer.size(), 0u);
}

TEST_F(TimerFixture, ResetTimerFormsAndNoOps) {
    auto r = recorder("r");
    // resetTimer of a routine without a timer, and with a number outside a callback: no change.
    timer.resetTimer(r);
    timer.resetTimer(r, 3);
    timer.resetTimer(5.0);
    EXPECT_FALSE(timer.hasTimer(r));
    EXPECT_EQ(timer.size(), 0u);

    timer.setTimer(r, 1.0);
    run(2, 0.4);  // 0.2 left
    timer.resetTimer(r);
    EXPECT_NEAR(*timer.timeLeft(r), 1.0, 1e-12);
    timer.resetTimer(r, 0.4);
    run(2, 0.4);
    EXPECT_EQ(passesOf("r"), (std::vector<int>{3, 4}));

    // Inside its callback, a repeating timer changes its own period for good.
    int calls = 0;
    TimerRoutine slow([&] {
        fired.emplace_back("slow", pass);
        if (++calls == 1) timer.resetTimer(0.75);
    });
    timer.clearTimer(r);
    timer.setTimer(slow, 0.25);
    run(7, 0.25);
    EXPECT_EQ(passesOf("slow"), (std::vector<int>{5, 8, 11}));
}

TEST_F(TimerFixture, HasTimerInsideAPass) {
    auto fresh = recorder("fresh"), gone = recorder("gone"), oneShot = recorder("oneShot");
    std::vector<std::string> seen;
    timer.setTimer(gone, 0.4);
    TimerRoutine probe([&] {
        timer.setTimer(fresh, 1);
        timer.clearTimer(gone);
        seen.push_back(std::string(timer.hasTimer(fresh) ? "fresh" : "-") + (timer.hasTimer(gone) ? "gone" : "-") +
                       (timer.hasTimer(oneShot) ? "oneShot" : "-"));
        timer.clearTimer();
    });
    timer.setTimeout(oneShot, 0.4);
    timer.setTimer(probe, 0.4);
    run(1, 0.4);
    // Set and cleared during the pass: not yet seen; the fired one-shot still is.
    EXPECT_EQ(seen, (std::vector<std::string>{"-gone" "oneShot"}));
    EXPECT_TRUE(timer.hasTimer(fresh));
    EXPECT_FALSE(timer.hasTimer(gone));
    EXPECT_FALSE(timer.hasTimer(oneShot));
    EXPECT_FALSE(timer.hasTimer(probe));
    // "gone" was due before the probe ran and fired in that pass.
    EXPECT_EQ(passesOf("gone"), (std::vector<int>{1}));
}

TEST_F(TimerFixture, ClearedLaterInThePassStillFiresWhenDue) {
    auto victim = recorder("victim");
    TimerRoutine killer([&] { timer.clearTimer(victim); });
    timer.setTimer(killer, 0.4);
    timer.setTimer(victim, 0.4);
    run(2, 0.4);
    EXPECT_EQ(passesOf("victim"), (std::vector<int>{1}));
}

TEST_F(TimerFixture, VisitsInTheOrderSetAndTheClockLagsInsideAPass) {
    std::vector<double> clocks;
    auto a = recorder("a"), b = recorder("b");
    TimerRoutine c([&] {
        fired.emplace_back("c", pass);
        clocks.push_back(timer.currentTime());
    });
    timer.setTimer(a, 0.1);
    timer.setTimer(c, 0.1);
    timer.setTimer(b, 0.1);
    timer.setTimer(a, 0.1);  // set again: moves to the end
    run(1, 0.5);
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_EQ(fired[0].first, "c");
    EXPECT_EQ(fired[1].first, "b");
    EXPECT_EQ(fired[2].first, "a");
    EXPECT_EQ(clocks, (std::vector<double>{10.0})) << "currentTime holds the value before this frame";
    EXPECT_DOUBLE_EQ(timer.currentTime(), 10.5);
}

TEST_F(TimerFixture, DistinctRoutinesAreDistinctTimers) {
    auto body = [this] { fired.emplace_back("same", pass); };
    TimerRoutine one(body), two(body);
    timer.setTimer(one, 0.4);
    timer.setTimer(two, 0.4);
    timer.setTimer(one, 0.4);
    EXPECT_EQ(timer.size(), 2u);
    run(1, 0.4);
    EXPECT_EQ(passesOf("same").size(), 2u);
}

TEST_F(TimerFixture, MisuseAndErrors) {
    EXPECT_THROW(timer.setTimer(0.5), zorv::AssertionFailure) << "no routine outside a callback";
    timer.clearTimer();  // no running callback: nothing

    TimerRoutine nested([&] { timer.update(0.1); });
    timer.setTimeout(nested, 0);
    EXPECT_THROW(run(1, 0.1), zorv::AssertionFailure);

    // A throwing callback: the timer finishes its bookkeeping and keeps working.
    auto after = recorder("after");
    TimerRoutine bad([&] {
        timer.setTimeout(after, 0);
        throw zorv::GameError("bad");
    });
    timer.setTimer(bad, 0.1);
    EXPECT_THROW(run(1, 0.1), zorv::GameError);
    EXPECT_FALSE(timer.inPass());
    EXPECT_TRUE(timer.hasTimer(after));
    timer.clearTimer(bad);
    run(1, 0.1);
    EXPECT_EQ(passesOf("after"), (std::vector<int>{pass}));
    EXPECT_EQ(timer.size(), 0u);
}

// Frame durations that do not add up exactly in binary must not delay a timer
// by a frame: a timeout of a whole number of frames fires on that frame.
TEST(TimerRounding, TimeoutsOfWholeFramesFireOnTheirFrame) {
    struct Case { double fps; double delay; int frame; };
    const Case cases[] = {{30, 0.5, 15}, {30, 0.1, 3}, {60, 1.0, 60}, {10, 0.3, 3}};
    for (const auto& c : cases) {
        lyrecast::Timer timer;
        int firedAt = 0;
        int frame = 0;
        timer.setTimeout(lyrecast::TimerRoutine([&] { firedAt = frame; }), c.delay);
        for (frame = 1; frame <= c.frame + 2 && firedAt == 0; ++frame) timer.update(1.0 / c.fps);
        EXPECT_EQ(firedAt, c.frame) << c.delay << " s at " << c.fps << " fps";
    }
}
