// The narrator controller on the stage: the variant drawn never repeats the
// one just drawn, a plain animation forgets it, a count of one takes its one
// variant, a one-shot gives way to the latest call and its idle, and taps
// reach the starter whatever their count while only single taps react.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/Cutscene.h"
#include "engine/Errors.h"
#include "scenes/archetype/Archetype.h"
#include "scenes/archetype/StageRig.h"

namespace {

using lyrecast::Archetype;

// A stage no quest claims (a list of the base quest alone): nothing of a
// chapter runs, so the test's own controller is the only one.
struct Narrator : stagerig::StageRig {
    std::shared_ptr<Archetype> narrator;
    int clickUps = 0;

    void SetUp() override {
        StageRig::SetUp();
        quests({"Base"});
        load("archetype");
        narrator = std::make_shared<Archetype>(rt());
        narrator->onClickUp = zorv::Fn<void()>([this] { ++clickUps; });
        narrator->start();
    }
    std::string shown(const char* action) {
        return zorv::actionElement(scene().cutscenes().action(action), "anim").params.get("state").stringOr("");
    }
};

TEST_F(Narrator, NumberedAnimationsNeverRepeatTheNumberJustDrawnAcrossStems) {
    std::set<int> seen;
    std::optional<int> last;
    for (int i = 0; i < 200; ++i) {
        const char* stem = i % 3 == 0 ? "tapped" : "gesture";
        narrator->animate(stem, 4);
        ASSERT_TRUE(narrator->lastAnimationIndex);
        const int n = *narrator->lastAnimationIndex;
        ASSERT_GE(n, 1);
        ASSERT_LE(n, 4);
        if (last) {
            ASSERT_NE(n, *last) << "call " << i;
        }
        EXPECT_EQ(shown("animArchetype"), stem + std::to_string(n));
        last = n;
        seen.insert(n);
        frames(1);
    }
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(Narrator, APlainAnimationForgetsTheNumberSoTheNextMayRepeatIt) {
    int repeats = 0;
    for (int i = 0; i < 100; ++i) {
        narrator->animate("gesture", 4);
        const int before = *narrator->lastAnimationIndex;
        narrator->animate("noticeLeft");
        EXPECT_FALSE(narrator->lastAnimationIndex);
        EXPECT_EQ(shown("animArchetype"), "noticeLeft");
        narrator->animate("gesture", 4);
        if (*narrator->lastAnimationIndex == before) ++repeats;
    }
    EXPECT_GT(repeats, 0);
}

TEST_F(Narrator, ACountOfOneTakesItsOneVariantEveryTimeAndACountBelowOneIsRefused) {
    narrator->animate("sittinggesture", 1);
    narrator->animate("sittinggesture", 1);  // never waits for another number
    EXPECT_EQ(shown("animArchetype"), "sittinggesture1");
    EXPECT_EQ(narrator->lastAnimationIndex, std::optional<int>(1));
    EXPECT_THROW(narrator->animate("gesture", 0), zorv::GameError);
}

TEST_F(Narrator, ALaterCallReplacesAPlayingOneShotAndItsIdleIsTheOneThatFollows) {
    narrator->animate("gesture", 4);
    run(0.3);
    narrator->animate("sitdownonthrone", std::nullopt, "sittingIdle");
    frames(1);
    EXPECT_EQ(entity("Archetype").getAnimation(), "sitdownonthrone");
    EXPECT_EQ(thread("archThread").playing(), std::vector<std::string>{"animArchetype"});
    run(2.5);  // the seating's length, and the gesture's long over
    EXPECT_EQ(entity("Archetype").getAnimation(), "sittingIdle");
    EXPECT_EQ(thread("archThread").playing(), std::vector<std::string>{"idleArchetype"});
    EXPECT_EQ(shown("idleArchetype"), "sittingIdle");
}

struct TapCase {
    const char* what;
    std::vector<bool> doubles;  // one entry a gesture: a double tap (true) or a single tap
    int clickUps;
    int reactions;
};

TEST_F(Narrator, EveryClickUpReachesTheStarterAndOnlySingleTapsReact) {
    const TapCase cases[] = {
        {"one tap", {false}, 1, 1},
        {"two taps", {false, false}, 2, 2},
        {"a double tap", {true}, 2, 1},
        {"a tap and a double tap", {false, true}, 3, 2},
    };
    for (const TapCase& c : cases) {
        SCOPED_TRACE(c.what);
        narrator->lastAnimationIndex.reset();
        clickUps = 0;
        int reactions = 0;
        for (bool twice : c.doubles) {
            narrator->lastAnimationIndex.reset();
            twice ? doubleTapOn("Archetype") : tapOn("Archetype");
            if (narrator->lastAnimationIndex) ++reactions;
            run(0.6);
        }
        EXPECT_EQ(clickUps, c.clickUps);
        EXPECT_EQ(reactions, c.reactions);
    }
}

TEST_F(Narrator, AfterStopTapsDoNothingButTheStartersAnimationsStillPlay) {
    narrator->stop();
    tapOn("Archetype");
    EXPECT_EQ(clickUps, 0);
    EXPECT_EQ(entity("Archetype").getAnimation(), "standingWaiting");
    narrator->animate("sittingIdle", std::nullopt, "sittingIdle");
    frames(1);
    EXPECT_EQ(entity("Archetype").getAnimation(), "sittingIdle");
}

}  // namespace
