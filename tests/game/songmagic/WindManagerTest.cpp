// The wind's pattern and its listeners: the crossings of a threshold, each
// reported once, paused or not.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AnimalRig.h"
#include "game/songmagic/WindManager.h"

using lyrecast::WindManager;

namespace animaltest {
namespace {

struct Call {
    double time;
    bool falling;
};

struct Wind : AnimalRig {
    std::shared_ptr<WindManager> wind;
    std::vector<Call> calls;
    WindManager::Listener listener;

    void make(int pattern, double threshold, bool overlay = false) {
        wind.reset();
        load();
        wind = rt().loadObject<WindManager>(WindManager::kPackage, pattern, overlay,
                                            static_cast<zorv::CutsceneThread*>(nullptr));
        listener = WindManager::Listener([this](bool falling) { calls.push_back({rt().currentTime(), falling}); });
        wind->addListener(listener, threshold);
        calls.clear();
    }
    void expectCalls(const std::vector<Call>& expected) {
        ASSERT_EQ(calls.size(), expected.size());
        for (std::size_t i = 0; i < calls.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(calls[i].time, expected[i].time, 0.05);
            EXPECT_EQ(calls[i].falling, expected[i].falling);
        }
    }
};

TEST_F(Wind, EachCrossingIsReportedOncePerLoop) {
    struct Case {
        const char* label;
        int pattern;
        double threshold;
        std::vector<Call> expected;
    };
    const std::vector<Case> cases = {
        {"pattern 1 at 0.85: up 0.75 s into the gust, down 0.25 s into its end", 1, 0.85,
         {{23.75, false}, {34.25, true}, {59.75, false}, {70.25, true}}},
        {"pattern 2 at -0.85: the way to -1 falls, the way back rises", 2, -0.85,
         {{23.75, true}, {34.25, false}, {59.75, true}, {70.25, false}}},
        {"pattern 1 at 0.25: the breeze rises in keyframe 2; after the first loop it falls back past it", 1, 0.25,
         {{21.0, false}, {36 + 0.5 * 19, true}, {57.0, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        make(c.pattern, c.threshold);
        wind->start();
        run(c.expected.back().time + 1);
        expectCalls(c.expected);
    }
}

TEST_F(Wind, APausedWindStillReportsEachCrossingOnceFromItsFrozenIntensity) {
    // Paused during the gust: the sound stays at full strength, the fall is
    // still reported 0.25 s into keyframe 4, and only once.
    make(1, 0.85);
    wind->start();
    run(25);
    wind->pause();
    run(25);
    EXPECT_NEAR(*wind->getIntensity(), 1.0, 1e-9);
    expectCalls({{23.75, false}, {34.25, true}});  // keyframes 5 and 1 ramp from 1.0 again: no second fall

    // Paused from the start: the intensity stands at 0, the gust's ramp is
    // still met once per loop, and nothing is called again and again.
    make(1, 0.85);
    wind->start();
    wind->pause();
    run(38);
    EXPECT_EQ(*wind->getIntensity(), 0);
    expectCalls({{23.85, false}});
}

TEST_F(Wind, ListenersAddedLateTwoAtOneThresholdAndRemoved) {
    make(1, 0.85);
    std::vector<double> second;
    WindManager::Listener other([&](bool) { second.push_back(rt().currentTime()); });
    wind->addListener(other, 0.85);
    wind->start();
    run(24);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(second.size(), 1u) << "both listeners of the threshold are called";
    wind->removeListener(other);
    EXPECT_EQ(wind->listenerCount(), 1u);

    // Added during keyframe 2's rise past 0.25: first heard at the next ramp that crosses it.
    make(1, 0.85);
    wind->start();
    run(20.5);
    std::vector<Call> weak;
    WindManager::Listener late([&](bool falling) { weak.push_back({rt().currentTime(), falling}); });
    wind->addListener(late, wind->weak);
    run(30);
    ASSERT_EQ(weak.size(), 1u);
    EXPECT_NEAR(weak[0].time, 36 + 0.5 * 19, 0.05);
    EXPECT_TRUE(weak[0].falling);
}

// What a listener hears is its own: taken away it hears nothing, hung again
// it hears the next crossing whichever way the wind crossed meanwhile, and a
// wind started again begins every listener afresh. The listener `listener`
// is at 0.85 with pattern 1, started at 0; a second one stays all along.
TEST_F(Wind, EachListenerHearsEachCrossingOnceAcrossRemovalsAndRestarts) {
    struct Case {
        const char* label;
        std::function<void(Wind&)> during;  // at 25 s, in the gust
        std::function<void(Wind&)> after;   // at 40 s, after the gust
        std::vector<Call> expected;          // of `listener`, up to 72 s
        std::vector<Call> stayer;            // of the second listener
    };
    const std::vector<Case> cases = {
        {"taken off in the gust and hung again after it: the next gust is heard, rise and fall",
         [](Wind& w) { w.wind->removeListener(w.listener); },
         [](Wind& w) { w.wind->addListener(w.listener, 0.85); },
         {{23.75, false}, {59.75, false}, {70.25, true}},
         {{23.75, false}, {34.25, true}, {59.75, false}, {70.25, true}}},
        {"taken off in the gust and hung again in it: the fall is heard, then the next gust",
         [](Wind& w) {
             w.wind->removeListener(w.listener);
             w.wind->addListener(w.listener, 0.85);
         },
         {},
         {{23.75, false}, {34.25, true}, {59.75, false}, {70.25, true}},
         {{23.75, false}, {34.25, true}, {59.75, false}, {70.25, true}}},
        {"moved to another threshold in the gust and back after it",
         [](Wind& w) { w.wind->addListener(w.listener, 0.25); },
         [](Wind& w) { w.wind->addListener(w.listener, 0.85); },
         {{23.75, false}, {59.75, false}, {70.25, true}},
         {{23.75, false}, {34.25, true}, {59.75, false}, {70.25, true}}},
        {"stopped in the gust and started again: the new loop's gust is heard",
         [](Wind& w) {
             w.wind->stop();
             w.wind->start();
         },
         {},
         {{23.75, false}, {25 + 23.75, false}, {25 + 34.25, true}},
         {{23.75, false}, {25 + 23.75, false}, {25 + 34.25, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        make(1, 0.85);
        std::vector<Call> stayed;
        WindManager::Listener stayer([&](bool falling) { stayed.push_back({rt().currentTime(), falling}); });
        wind->addListener(stayer, 0.85);
        wind->start();
        const double t0 = rt().currentTime();
        run(25);
        c.during(*this);
        run(15);
        if (c.after) c.after(*this);
        run(72 - (rt().currentTime() - t0));
        for (Call& k : calls) k.time -= t0;
        expectCalls(c.expected);
        calls = stayed;
        for (Call& k : calls) k.time -= t0;
        expectCalls(c.stayer);
    }
}

TEST_F(Wind, AStoppedWindCallsNoOneEvenWithACallOnItsWay) {
    make(1, 0.85);
    wind->start();
    run(23.5);  // the rise past 0.85 is due at 23.75
    ASSERT_TRUE(wind->pendingCall().has_value());
    wind->stop();
    EXPECT_FALSE(wind->pendingCall().has_value());
    run(5);
    EXPECT_TRUE(calls.empty());
}

TEST_F(Wind, TheSoundTheOverlayAndWhatTheEngineCannotReport) {
    make(1, 0.85, true);
    EXPECT_FALSE(wind->getIntensity().has_value()) << "no sound before start";
    wind->start();
    EXPECT_EQ(count("sound", "play QOV/envWind/envWind"), 1);
    run(30);
    EXPECT_NEAR(*wind->getIntensity(), 1.0, 1e-9);
    EXPECT_NEAR(get("WindOverlay").getAlpha(), 0.15, 1e-9);
    wind->stop();
    EXPECT_FALSE(wind->getIntensity().has_value());
    run(40);
    EXPECT_EQ(calls.size(), 1u) << "a stopped wind applies no more keyframes";
}

}  // namespace
}  // namespace animaltest
