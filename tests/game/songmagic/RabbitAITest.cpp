// The rabbit's states over seeded draws: calm idles and hops, the startle,
// the escape, the song-mode rub and the pop.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "AnimalRig.h"
#include "engine/Audio.h"
#include "engine/Particles.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Statistics.h"
#include "game/songmagic/RabbitAI.h"

using lyrecast::RabbitAI;

namespace animaltest {
namespace {

// Puts one RabbitAI on the entity rabbit1 and checks it from outside, through its state name, the
// animations playing, its hop count, the kill statistics and the sound log. make() loads a scene
// for a seed and builds the rabbit without starting it, so a test that needs reactions calls
// start() next. Calm behaviour is sampled frame by frame over several seeds, while the timed
// reactions are checked shortly before and shortly after the moment they are due. The tables of
// cases build a new rabbit for each row, so no state carries over.
struct Rabbit : AnimalRig {
    std::shared_ptr<RabbitAI> rabbit;
    void make(std::uint64_t seed = 1, bool autoHop = true, std::optional<std::string> facing = std::nullopt) {
        rabbit.reset();  // before its scene goes
        load(seed);
        rabbit = rt().loadObject<RabbitAI>(RabbitAI::kPackage, &get("rabbit1"), &thread("rabbit1"), autoHop, facing);
    }
    // An empty state name reads as "(pop)", so a test that expects "(pop)" is really checking that
    // the rabbit no longer has a named state.
    std::string state() { return rabbit->getStateName().value_or("(pop)"); }
    int kills() { return lyrecast::getStats(rt())->getRabbitsKilled(); }
};

TEST_F(Rabbit, BuiltButNotStartedItIdlesAndHopsButIgnoresTheHeroAndTaps) {
    make(3, true, std::string("L"));
    EXPECT_EQ(rabbit->facing(), "L");
    EXPECT_EQ(get("rabbit1").getScale().x, -1);
    EXPECT_EQ(state(), "calm");
    heroNear("rabbit1", 100);  // inside "startle"
    tap("rabbit1");
    run(3);
    EXPECT_EQ(state(), "calm");
    EXPECT_FALSE(playing("rabbit1").empty()) << "it idles";
    rabbit->start();
    EXPECT_EQ(get("rabbit1").inputListenerRange(), RabbitAI::kTouchRadius);
    // The hero already stood at 100 before the start, so it is moved out to 300 first; the step
    // back to 100 is then a fresh entry into the range.
    heroNear("rabbit1", 300);
    heroNear("rabbit1", 100);
    EXPECT_EQ(state(), "alert") << "started, it hears the range";
}

TEST_F(Rabbit, CalmHopsStayWithinThreeHopsWhateverTheDraws) {
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        make(seed);
        int hops = 0, lowest = 0, highest = 0;
        for (int f = 0; f < 30 * 120; ++f) {
            frames(1);
            // This counts frames that show a hop, not separate hops, so the total is only good for
            // the check that it is above zero.
            if (playing("rabbit1") == std::vector<std::string>{"RabbitAI_hop"}) ++hops;
            // The count is signed and is sampled each frame, because a look at the end alone would
            // miss an excursion past the bound that was already undone.
            lowest = std::min(lowest, rabbit->hopCount());
            highest = std::max(highest, rabbit->hopCount());
        }
        EXPECT_GT(hops, 0) << "it hops";
        EXPECT_GE(lowest, -RabbitAI::kHopBound);
        EXPECT_LE(highest, RabbitAI::kHopBound);
        // Position and count must agree, sign included: a count of -2 requires x to be -2 *
        // kHopLength, measured from a start at 0.
        EXPECT_NEAR(get("rabbit1").getPosition().x, rabbit->hopCount() * RabbitAI::kHopLength, 1e-6);
    }
}

TEST_F(Rabbit, WithAutoHopOffItOnlyIdlesUntilAlertedAndCalmedDown) {
    make(2, false);
    rabbit->start();
    run(60);
    EXPECT_EQ(rabbit->hopCount(), 0);
    EXPECT_EQ(get("rabbit1").getScale().x == -1 ? "L" : "R", rabbit->facing());
    heroNear("rabbit1", 100);
    EXPECT_EQ(state(), "alert");
    heroNear("rabbit1", 400);  // out again: calm after 5 s
    // 4.9 s and then 0.2 s more put the two checks on either side of the 5 s mark, at 4.9 and 5.1
    // s after the hero left.
    run(4.9);
    EXPECT_EQ(state(), "alert");
    run(0.2);
    EXPECT_EQ(state(), "calm");
    int moves = 0;
    for (int f = 0; f < 30 * 60; ++f) {
        frames(1);
        const auto p = playing("rabbit1");
        // Turns count as moves too, since a short run of draws may turn the rabbit before it hops.
        // The empty check has to come first because p[0] is read after it.
        if (!p.empty() && (p[0] == "RabbitAI_hop" || p[0] == "RabbitAI_LtoR" || p[0] == "RabbitAI_RtoL")) ++moves;
    }
    EXPECT_GT(moves, 0) << "calmed down, it hops and turns";
}

TEST_F(Rabbit, StartlesAndEscapes) {
    struct Case {
        const char* label;
        std::function<void(Rabbit&)> act;
        double wait;
        const char* after;
    };
    const std::vector<Case> cases = {
        {"a tap outside song mode: alert for one second", [](Rabbit& r) { r.tap("rabbit1"); }, 0.9, "alert"},
        {"... then the escape", [](Rabbit& r) { r.tap("rabbit1"); }, 1.1, "escape"},
        {"a second tap within the second: the escape at once",
         [](Rabbit& r) {
             r.tap("rabbit1");
             r.tap("rabbit1");
         },
         0, "escape"},
        {"the escape range: straight off", [](Rabbit& r) { r.heroNear("rabbit1", 50); }, 0, "escape"},
        {"the startle range, out and in again within 5 s: off",
         [](Rabbit& r) {
             // The rabbit is still alert after these 3 s, as calming takes 5 s, so the second
             // entry meets an already startled rabbit and sends it off.
             r.heroNear("rabbit1", 100);
             r.heroNear("rabbit1", 400);
             r.run(3);
             r.heroNear("rabbit1", 100);
         },
         0, "escape"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        make(4);
        rabbit->start();
        c.act(*this);
        run(c.wait);
        EXPECT_EQ(state(), c.after);
    }
}

TEST_F(Rabbit, EveryEscapeEndsWithTheRabbitGoneAndTapsPassThrough) {
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        make(seed);
        rabbit->start();
        heroNear("rabbit1", 50);
        // Blocking ends as the escape begins, not when the rabbit has vanished, so this is checked
        // before any time is run.
        EXPECT_FALSE(get("rabbit1").isListenerBlocking());
        run(20);
        EXPECT_EQ(get("rabbit1").getAlpha(), 0);
        EXPECT_FALSE(rabbit->started());
        EXPECT_TRUE(playing("rabbit1").empty());
        // The finished rabbit keeps "escape" as its state name although it is stopped, so an
        // unchanged name shows that neither the tap nor the hero woke it.
        tap("rabbit1");
        heroNear("rabbit1", 300);
        EXPECT_EQ(state(), "escape");
    }
}

TEST_F(Rabbit, ASongModeRubPopsOnlyUnderAHeldFinger) {
    struct Case {
        const char* label;
        std::function<void(Rabbit&)> act;
        const char* after;
        int kills;
    };
    const std::vector<Case> cases = {
        {"a quick tap ends in the escape once the down-ramp completes",
         [](Rabbit& r) {
             r.tap("rabbit1");
             EXPECT_EQ(r.state(), "lyrecast");
             // The down-ramp lasts about 2 s: the rabbit is still in "lyrecast" after 1.9 s and
             // has left it after 2.1 s.
             r.run(1.9);
             EXPECT_EQ(r.state(), "lyrecast");
             r.run(0.2);
         },
         "escape", 0},
        {"held to the end of the up-ramp: the pop",
         [](Rabbit& r) {
             r.press("rabbit1");
             r.run(2.1);
         },
         "(pop)", 1},
        {"released, pressed again during the down-ramp, held: the pop",
         [](Rabbit& r) {
             r.press("rabbit1");
             r.run(0.5);
             r.release("rabbit1");
             r.run(1);
             r.press("rabbit1");
             // The second press starts a full ramp of its own. If it resumed the first one, the
             // 0.5 s already held would bring the pop before this 1.9 s is over.
             r.run(1.9);
             EXPECT_EQ(r.state(), "lyrecast") << "a new up-ramp began";
             r.run(0.2);
         },
         "(pop)", 1},
        {"held at 12 s with the up-ramp stalled: the pop",
         [](Rabbit& r) {
             r.press("rabbit1");
             // Stopping the thread keeps the up-ramp from completing, which leaves the 12 s limit
             // as the only way to the pop. The press must come first, because the thread is looked
             // up and used directly.
             r.scene().cutscenes().thread("RabbitAI_soundrabbit1")->stop();
             r.run(11.8);
             EXPECT_EQ(r.state(), "lyrecast");
             r.run(0.3);
         },
         "(pop)", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        make(5);
        rabbit->start();
        songMode(true);
        c.act(*this);
        EXPECT_EQ(state(), c.after);
        EXPECT_EQ(kills(), c.kills);
        // One start is expected in every row, including the one with two presses: pressing again
        // during the down-ramp must not play the rub sound anew.
        EXPECT_EQ(count("sound", "play QOV/rainbows/rainbowRub1"), 1);
        EXPECT_EQ(count("sound", "play QOV/rainbows/rainbowComplete1"), c.kills);
        EXPECT_EQ(scene().cutscenes().thread("RabbitAI_soundrabbit1"), nullptr) << "the rub's sound thread is gone";
        EXPECT_EQ(engine->audio().playingEvents(RabbitAI::kRubSound).size(), 0u) << "the rub sound stopped";
    }
}

TEST_F(Rabbit, ThePopCountsTheKillAndReportsTheTotalBeforeItPlays) {
    make(6);
    rabbit->start();
    songMode(true);
    // With one kill already counted, the reported number must be 2; a report of this rabbit's kill
    // alone would give 1.
    lyrecast::getStats(rt())->addRabbitKilled();  // one from before
    std::vector<std::string> seen;
    auto mode = lyrecast::LyrecastMode::of(rt());
    // The hook notes the total together with the animation playing at the moment of the call,
    // which is how the order of report, shake and pop becomes visible.
    hookFunction(mode.get(), &lyrecast::LyrecastMode::onRabbitKilled, zorv::Fn<void(int)>([&](int total) {
                     seen.push_back(std::to_string(total) + " " + (playing("rabbit1").empty() ? "" : playing("rabbit1")[0]));
                 }));
    press("rabbit1");
    EXPECT_EQ(count("sound", "param #"), 1) << "the rub sound starts at friction 0.3";
    EXPECT_EQ(count("sound", std::string("friction ") + "0.3"), 1);
    run(2.1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "2 RabbitAI_shake") << "the total is reported as the shake begins, before the pop";
    EXPECT_FALSE(get("rabbit1").isListenerBlocking());
    EXPECT_EQ(scene().particles().liveCount(), 0u);
    run(0.6);  // the shake has played
    EXPECT_EQ(playing("rabbit1"), std::vector<std::string>{"RabbitAI_pop"});
    EXPECT_EQ(scene().particles().liveCount(), 8u) << "the pop's eight chunks";
    tap("rabbit1");
    EXPECT_EQ(state(), "(pop)") << "a popped rabbit ignores taps";
}

TEST_F(Rabbit, TheEnginesDeletionStopsItForGood) {
    make(7);
    rabbit->start();
    get("rabbit1").deleteThis();
    frames(1);
    EXPECT_TRUE(rabbit->deleted());
    EXPECT_TRUE(playing("rabbit1").empty());
    // The fixture still holds the rabbit after its entity is deleted, so start() can be called; it
    // must leave the rabbit stopped.
    rabbit->start();
    EXPECT_FALSE(rabbit->started());
}

}  // namespace
}  // namespace animaltest
