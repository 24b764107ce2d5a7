// The deer: calm until the hero or a tap startles it, alert looking right
// first, bolting on a second startle or 2 s after a tap, then gone.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AnimalRig.h"
#include "game/songmagic/DeerAI.h"

using lyrecast::DeerAI;

namespace animaltest {
namespace {

// A deer is built on the entity "buck1" of a fresh engine, then startled by moving the hero's
// walker near it or by tapping it. The tests read the outcome from the deer's state kind and from
// the actions its thread plays. make() only builds the deer; the tests of startling call start()
// after it, since an unstarted deer reacts to nothing.
struct Deer : AnimalRig {
    std::shared_ptr<DeerAI> deer;
    void make(bool buck = true, std::uint64_t seed = 1) {
        // The old deer is let go before load() replaces the engine it was built on.
        deer.reset();
        load(seed);
        deer = rt().loadObject<DeerAI>(DeerAI::kPackage, &get("buck1"), &thread("buck1"), buck);
    }
    std::vector<std::string> now() { return playing("buck1"); }
};

TEST_F(Deer, BuiltButNotStartedItIdlesAndIgnoresTheHeroAndTaps) {
    for (bool buck : {true, false}) {
        SCOPED_TRACE(buck ? "buck" : "doe");
        make(buck);
        const std::string idle = buck ? "DeerAI_buck_idle" : "DeerAI_doe_idle";
        EXPECT_EQ(now(), std::vector<std::string>{idle});
        run(5);
        EXPECT_EQ(now(), std::vector<std::string>{idle}) << "the idle loops";
        tap("buck1");
        // A distance of 50 sends a started deer straight into its escape, so staying calm here
        // shows that nothing is listening yet.
        heroNear("buck1", 50);
        EXPECT_EQ(deer->stateKind(), "calm");
    }
}

TEST_F(Deer, StartlesAndBolts) {
    struct Case {
        const char* label;
        std::function<void(Deer&)> act;
        const char* kind;
    };
    // The two timed taps bracket the 2 s wait: 1.9 s is 57 frames and 2.1 s is 63, around the 60
    // frames of 2 s. Alert from the hero's approach has no such timer, as the 30 s case shows.
    const std::vector<Case> cases = {
        {"the startle range: alert", [](Deer& d) { d.heroNear("buck1", 100); }, "alert"},
        {"alert stays alert after she walks away",
         [](Deer& d) {
             d.heroNear("buck1", 100);
             d.heroNear("buck1", 500);
             d.run(30);
         },
         "alert"},
        {"the escape range: straight off", [](Deer& d) { d.heroNear("buck1", 50); }, "escape"},
        {"a tap: alert ...", [](Deer& d) { d.tap("buck1"); d.run(1.9); }, "alert"},
        {"... and bolts 2 s later by itself", [](Deer& d) { d.tap("buck1"); d.run(2.1); }, "escape"},
        {"a second tap at once: bolts",
         [](Deer& d) {
             d.tap("buck1");
             d.tap("buck1");
         },
         "escape"},
        {"alert, then any range entry: bolts",
         [](Deer& d) {
             d.heroNear("buck1", 100);
             d.heroNear("buck1", 60);
         },
         "escape"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Every case gets a new engine and deer, so no startle carries over from the case before.
        make();
        deer->start();
        c.act(*this);
        EXPECT_EQ(deer->stateKind(), c.kind);
    }
}

TEST_F(Deer, AnAlertDeerLooksRightFirstThenLeft) {
    make(true, 9);
    deer->start();
    heroNear("buck1", 100);
    EXPECT_EQ(now(), std::vector<std::string>{"DeerAI_buck_goToAlert"});
    std::vector<std::string> looks;
    // 480 frames are 16 s, watched one by one so that no look is missed between samples.
    for (int f = 0; f < 30 * 16; ++f) {
        frames(1);
        const auto p = now();
        // A look plays over many frames, so it is noted only when it differs from the last one
        // noted: R, R, L gives R, L. The empty check comes first because p[0] needs an element.
        if (!p.empty() && (p[0] == "DeerAI_buck_lookL" || p[0] == "DeerAI_buck_lookR") &&
            (looks.empty() || looks.back() != p[0]))
            looks.push_back(p[0]);
    }
    ASSERT_GE(looks.size(), 2u);
    EXPECT_EQ(looks[0], "DeerAI_buck_lookR");
    EXPECT_EQ(looks[1], "DeerAI_buck_lookL");
}

TEST_F(Deer, TheEscapeEndsWithTheDeerGoneAndDeaf) {
    make();
    deer->start();
    heroNear("buck1", 50);
    EXPECT_EQ(now(), std::vector<std::string>{"DeerAI_buck_escape1"});
    run(0.7);
    EXPECT_EQ(now(), std::vector<std::string>{"DeerAI_buck_escape2"});
    // 0.7 + 1.3 = 2 s after the startle both escape actions are over and the deer is invisible,
    // with nothing left playing.
    run(1.3);
    EXPECT_EQ(get("buck1").getAlpha(), 0);
    EXPECT_TRUE(now().empty());
    tap("buck1");
    EXPECT_EQ(deer->stateKind(), "escape");
}

}  // namespace
}  // namespace animaltest
