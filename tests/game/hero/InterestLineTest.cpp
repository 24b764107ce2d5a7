/*
 * Drives the line that marks a target in the scene and checks what it leaves on the scene's
 * entities. A target call places the point, queues fades on two cutscene threads, one for the line
 * and one for the point and dot, and later fades the line out by itself. The fixture loads the
 * object through its package and starts it; tests then run frames and read alphas, positions and
 * the names of playing actions. Many checks come straight after a call, before a frame has run, so
 * they also pin down what happens synchronously.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/Walker.h"
#include "game/hero/InterestLine.h"
#include "game/hero/HeroTestScene.h"

using namespace lyrecast;

namespace {

using Line = TravellerRezuze_Line;

struct LineFixture : herotest::HeroScene {
    Line* line = nullptr;  // owned by the scene's runtime
    std::vector<std::string> pointActions;  // actions of the point thread as they start

    // The package is registered before the scene loads so that loadObject can find it by name. The
    // line has to be started here because loadObject leaves that to its caller.
    void SetUp() override {
        registerTravellerRezuzeLine(registry);
        load();
        line = rt->loadObject<Line>(Line::kPackage).get();
        line->start();
    }
    zorv::Entity& point() { return scene().get(Line::kPoint); }
    zorv::Entity& dot() { return scene().get(Line::kDot); }
    zorv::Entity& lineEntity() { return scene().get(Line::kLine); }
    zorv::CutsceneThread& lineThread() { return *scene().cutscenes().thread(Line::kLineThread); }
    zorv::CutsceneThread& pointThread() { return *scene().cutscenes().thread(Line::kPointThread); }
    // Turns the handles of the events now playing into their paths, keeping the audio engine's
    // order, so back() is read as the latest sound.
    std::vector<std::string> sounds() {
        std::vector<std::string> out;
        for (int h : engine->audio().playingEvents()) out.push_back(engine->audio().eventPath(h));
        return out;
    }
    // Runs frames until the line has started fading out; the seconds taken.
    double untilLineFadesOut(double limit = 5) {
        // The time is counted in whole frames, so a result can be late by up to a frame. On a
        // timeout the -1 fails the callers' EXPECT_NEAR, for instance 1.7 away from an expected
        // 0.7 with 0.15 allowed.
        double t = 0;
        while (t < limit) {
            engine->frame();
            t += 1 / kFps;
            // The list may be empty between fade-in and fade-out, so it is tested before front()
            // is read.
            const auto playing = lineThread().playing();
            if (!playing.empty() && playing.front() == "TU_fadeOutInterest") return t;
        }
        return -1;
    }
};

TEST_F(LineFixture, TargetPlacesThePointAndFadesTheLineOutAfterTheDuration) {
    zorv::Vector3 where{100, 40, 0};
    line->target(where, 0.3, {0, 0, -5}, 0.5);
    where.x = 999;  // a position passed in is copied
    // The offset is added to the position: z is 0 + -5 = -5, while x keeps the 100 given before
    // the caller changed its own copy.
    EXPECT_EQ(point().getPosition(), (zorv::Vector3{100, 40, -5}));
    EXPECT_EQ(line->interest(), Line::kPoint);
    EXPECT_EQ(lineThread().playing(), (std::vector<std::string>{"TU_fadeInInterest"}));
    EXPECT_EQ(pointThread().playing(), (std::vector<std::string>{"TU_fadeInInterestPoint", "TU_rotateInterestPoint"}));
    EXPECT_EQ(point().getScale(), (zorv::Vector3{1, 1, 1})) << "the scale is not applied";
    // fade-in 0.2 s (data) + 0.5 s
    EXPECT_NEAR(untilLineFadesOut(), 0.7, 0.15);
    // One more second lets the fade-out, which has just begun, reach alpha 0.
    run(1);
    EXPECT_EQ(lineEntity().getAlpha(), 0);
    EXPECT_EQ(point().getPosition(), (zorv::Vector3{100, 40, -5})) << "the point stays until reached or cancelled";
    EXPECT_GT(point().getAlpha(), 0);
}

TEST_F(LineFixture, ASecondTargetCancelsTheFirstFadeOut) {
    // The fade-out is due after 0.2 s of fade-in plus 0.2 s of duration, so at 0.3 s it is still
    // waiting.
    line->target(zorv::Vector3{0, 0, 0}, 1, Line::kDefaultOffset, 0.2);
    run(0.3);  // the first fade-in has ended: its fade-out is pending
    EXPECT_TRUE(line->lineFadeOutPending());
    line->target(zorv::Vector3{50, 0, 0}, 1, Line::kDefaultOffset, 1.0);
    EXPECT_FALSE(line->lineFadeOutPending());
    // Expected is 0.2 + 1.0 = 1.2 s. Had the first fade-out survived, it would have come about 0.1
    // s after the second call.
    EXPECT_NEAR(untilLineFadesOut(), 1.2, 0.15) << "the second call's duration after the second fade-in";
    EXPECT_EQ(point().getPosition(), (zorv::Vector3{50, 0, -25})) << "the default offset";
}

TEST_F(LineFixture, TargetingAnEntityUsesItsPositionAtTheCall) {
    zorv::Entity& sign = scene().get("Sign");
    line->targetPath(sign);
    // The sign stood at (0, 120, 0) when it was targeted; moving it afterwards must not drag the
    // point along.
    sign.setPosition({-500, -500, 0});
    EXPECT_EQ(point().getPosition(), (zorv::Vector3{0, 120, -25}));
    EXPECT_EQ(dot().getPosition(), point().getPosition());
    const auto playing = pointThread().playing();
    // Marking a path also shows the dot, whose fade-in is queued behind the point's own actions.
    EXPECT_EQ(playing.back(), "TU_fadeInInterestDot");
    run(0.5);
    EXPECT_EQ(dot().getAlpha(), 1);
}

TEST_F(LineFixture, UnknownSubjectsAreRefusedByKind) {
    struct Case {
        zorv::Value subject;
        std::string message;
    };
    // A table counts as a position by its contents: a text in x makes it as unusable as a bare
    // string.
    zorv::Value notAVector = zorv::Value::table();
    notAVector.set("x", "left");
    for (const Case& c : {Case{zorv::Value("Sign"), "unknown type to target: string"},
                          Case{zorv::Value(true), "unknown type to target: boolean"},
                          Case{zorv::Value(), "unknown type to target: nil"},
                          Case{notAVector, "unknown type to target: table"}}) {
        try {
            line->target(c.subject);
            // ADD_FAILURE does not end the test, so the remaining kinds are still tried.
            ADD_FAILURE() << "accepted " << c.subject.toString();
        } catch (const zorv::GameError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    // A table without z is accepted and z counts as 0, which the default offset turns into -25.
    zorv::Value v = zorv::Value::table();
    v.set("x", 10);
    v.set("y", 20);
    line->target(v);
    EXPECT_EQ(point().getPosition(), (zorv::Vector3{10, 20, -25}));
}

TEST_F(LineFixture, InteractableSoundDefaultOtherOrNone) {
    line->targetInteractable(scene().get("Sign"), 0.3, {0, 0, -5}, 0.3, Line::Sound::none());
    EXPECT_TRUE(sounds().empty());
    line->targetInteractable(scene().get("Sign"));
    EXPECT_EQ(sounds(), (std::vector<std::string>{"QOV/other/input/SelectEntity"}));
    const int handle = engine->audio().playingEvents().back();
    // The sound is placed at (0, 120, 0), without the -25 offset that the point gets.
    EXPECT_EQ(engine->audio().eventLocation(handle), (zorv::Vector3{0, 120, 0})) << "at the subject's position";
    line->targetInteractable(zorv::Vector3{1, 2, 3}, 1, Line::kDefaultOffset, 0.3, Line::Sound::path("QOV/door"));
    EXPECT_EQ(sounds().back(), "QOV/door");
}

TEST_F(LineFixture, CancelTwiceFadesThePointOnceAndTheDotTwice) {
    line->targetPath(zorv::Vector3{0, 0, 0});
    run(0.5);
    // Only the point's fade-out is guarded by pointFadingOut; the dot's is queued again by a
    // second cancel, hence the counts of 1 and 2.
    line->cancel();
    EXPECT_TRUE(line->pointFadingOut());
    line->cancel();
    const auto playing = pointThread().playing();
    EXPECT_EQ(std::count(playing.begin(), playing.end(), "TU_fadeOutInterestPoint"), 1);
    EXPECT_EQ(std::count(playing.begin(), playing.end(), "TU_fadeOutInterestDot"), 2);
    run(1);
    EXPECT_EQ(point().getAlpha(), 0);
    EXPECT_EQ(dot().getAlpha(), 0);
}

TEST_F(LineFixture, AWatchedEntityNearTheTargetFadesThePointRightAway) {
    line->watch("Hero");
    const zorv::Vector3 hero = scene().get("Hero").worldPosition();
    // The zero offset puts the point exactly on the hero, well inside its range.
    line->targetPath(hero, 1, {0, 0, 0});
    run(0.1);
    EXPECT_TRUE(line->pointFadingOut()) << "marking a target she stands at fades the point right after it appeared";
    run(1);
    // Marked again at the same place: she never left the range, so only the
    // test made once the line has faded in sees her there.
    line->targetPath(hero, 1, {0, 0, 0});
    // At 0.1 s the line is still in its 0.2 s fade-in; the next 0.3 s go past its end, where the
    // retest is made.
    run(0.1);
    EXPECT_FALSE(line->pointFadingOut());
    run(0.3);
    EXPECT_TRUE(line->pointFadingOut()) << "the point was retested after the fade-in";
    EXPECT_EQ(pointThread().playing().front(), "TU_fadeOutInterestPoint");

    // A target far away stays until she gets there.
    line->target(hero + zorv::Vector3{300, 0, 0}, 1, {0, 0, 0});
    run(1);
    EXPECT_FALSE(line->pointFadingOut());
    // Watching a name that the scene does not have throws at the call.
    EXPECT_THROW(line->watch("Dragon"), zorv::GameError);
}

TEST_F(LineFixture, StopSilencesTheMarkers) {
    line->watch("Hero");
    line->target(scene().get("Hero"), 1, {0, 0, 0});
    // Stopped before a frame has run, with the hero already in range. The second that follows also
    // covers the moment of the retest after the fade-in, which must not fire either.
    line->stop();
    run(1);
    EXPECT_FALSE(line->pointFadingOut()) << "a stopped line's point does not react";
    EXPECT_TRUE(point().onInRange.empty());
    EXPECT_TRUE(dot().onInRange.empty());
    // A restart begins with point and line hidden, whatever the interrupted fades left behind.
    line->start();
    EXPECT_EQ(point().getAlpha(), 0);
    EXPECT_EQ(lineEntity().getAlpha(), 0);
}

}  // namespace
