// The slope as the game plays it: the strum over its three falls, the key
// thought, and its own boor ("BoorWalker"): the spook by range, tap and
// nodes, the cancel, the hint words once a launch, and one spook a visit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Scene.h"
#include "game/story/LogbookDatabase.h"
#include "scenes/shared/MoonSceneRig.h"

namespace {

using Strings = std::vector<std::string>;

struct MountainSide : moonrig::MoonSceneRig {
    // A swipe through the fall: the finger enters it and leaves it.
    void strum(const std::string& fall) {
        zorv::Entity& water = scene().get(fall);
        lyrecast::safeCall(water.onPassThroughStart);
        lyrecast::safeCall(water.onPassThroughEnd);
        frames(1);
    }
    Strings fallSounds() {
        Strings out;
        for (const auto& s : played("QOV/Lyrecast/LyrecastWaterfallSequence")) out.push_back(s.substr(s.size() - 1));
        return out;
    }
};

// The rig's singing is the hero's: her camera follows her into song mode and out.
TEST_F(MountainSide, SingingTakesTheHeroAndHerCameraIntoSongModeAndOut) {
    using Mode = lyrecast::TravelCamera::Mode;
    load("mountainside", 0, {"startHidingGourd"});
    lyrecast::TravelCamera& camera = *manager->getCamera();
    ASSERT_EQ(camera.mode(), Mode::User);
    sing();
    EXPECT_TRUE(hero().inLyrecastMode);
    EXPECT_TRUE(lyrecast::LyrecastMode::of(rt())->active());
    EXPECT_EQ(camera.mode(), Mode::Song);
    sing(false);
    EXPECT_FALSE(hero().inLyrecastMode);
    EXPECT_FALSE(lyrecast::LyrecastMode::of(rt())->active());
    run(1);  // the camera zooms back in first
    EXPECT_EQ(camera.mode(), Mode::User);
}

TEST_F(MountainSide, TheFallsCountInTheirOrderThirdFirstSecond) {
    struct Case {
        Strings strums;
        Strings sounds;  // the sequence sounds heard, by their numbers
        bool revealed;
    };
    const std::vector<Case> cases = {
        {{"waterfall3", "waterfall1", "waterfall2"}, {"1", "2", "3"}, true},
        // A wrong fall plays its own sound and starts the puzzle over.
        {{"waterfall1"}, {"2"}, false},
        {{"waterfall3", "waterfall2", "waterfall3", "waterfall1", "waterfall2"}, {"1", "3", "1", "2", "3"}, true},
        {{"waterfall3", "waterfall1", "waterfall1", "waterfall2"}, {"1", "2", "2", "3"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strums.size());
        load("mountainside", 0, {"startHidingGourd"});
        sing();
        mark();
        for (const auto& fall : c.strums) strum(fall);
        EXPECT_EQ(fallSounds(), c.sounds);
        EXPECT_EQ(played("QOV/Lyrecast/GourdAppears").size(), c.revealed ? 1u : 0u);
    }
}

TEST_F(MountainSide, LeavingSongModeStartsTheStrumOverWithoutAFallsSound) {
    load("mountainside", 0, {"startHidingGourd"});
    sing();
    strum("waterfall3");
    strum("waterfall1");
    mark();
    sing(false);
    frames(1);
    EXPECT_TRUE(fallSounds().empty());
    sing();
    for (const char* fall : {"waterfall3", "waterfall1", "waterfall2"}) strum(fall);
    EXPECT_EQ(fallSounds(), (Strings{"1", "2", "3"}));
    EXPECT_EQ(played("QOV/Lyrecast/GourdAppears").size(), 1u);
}

TEST_F(MountainSide, TheKeyThoughtIsLoggedAtItsNodeOnce) {
    load("mountainside", 2, {"startKeyThoughts"});
    arrive(14);
    EXPECT_EQ(entries("DEDARUVA", "DEDARUVA_MORELOSTKEYTHOUGHTS"), 0);
    arrive(3);
    arrive(3);
    EXPECT_EQ(entries("DEDARUVA", "DEDARUVA_MORELOSTKEYTHOUGHTS"), 1);
}

TEST_F(MountainSide, TheBoorTakesFrightByRangeTapOrNodeUnlessHerLeavingCancelledIt) {
    struct Step {
        const char* what;  // "in", "out", "tap", "node", "wait"
        double value = 0;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool spooked;
    };
    const std::vector<Case> cases = {
        {"in range for the delay", {{"in"}, {"wait", 3.1}}, true},
        {"in range not long enough", {{"in"}, {"wait", 2.5}}, false},
        {"out before the delay", {{"in"}, {"wait", 2}, {"out"}, {"wait", 2}}, false},
        {"node 14 shortens the delay", {{"node", 14}, {"in"}, {"wait", 2.1}}, true},
        {"node 27 shortens it more", {{"node", 27}, {"in"}, {"wait", 1.1}}, true},
        {"node 30 at once", {{"node", 30}, {"wait", 0.1}}, true},
        {"node 39 at once", {{"node", 39}, {"wait", 0.1}}, true},
        {"node 39 after leaving", {{"in"}, {"out"}, {"node", 39}, {"wait", 4}}, false},
        {"a tap", {{"tap"}, {"wait", 0.6}}, true},
        {"a tap after leaving", {{"in"}, {"out"}, {"tap"}, {"wait", 0.6}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load("mountainside", 2, {"startRunningBoor"});
        zorv::Entity& boor = scene().get("BoorWalker");
        EXPECT_EQ(boor.getAlpha(), 1);
        mark();
        for (const Step& s : c.steps) {
            const std::string what = s.what;
            if (what == "in") lyrecast::safeCall(boor.onInRange, std::string("near"), zorv::Vector3{});
            if (what == "out") lyrecast::safeCall(boor.onOutOfRange, std::string("near"), zorv::Vector3{});
            if (what == "tap") lyrecast::safeCall(boor.onClick);
            if (what == "node") arrive(static_cast<int>(s.value));
            if (what == "wait") run(s.value);
        }
        const zorv::CutsceneThread* dance = scene().cutscenes().thread("dance");
        ASSERT_NE(dance, nullptr);
        const Strings playing = dance->playing();
        EXPECT_EQ(playing == Strings{"boorSpooked"}, c.spooked);
        // She leaves (a pending alarm does nothing now); a spooked boor's
        // action ends: he is gone and the water splashes.
        lyrecast::safeCall(boor.onOutOfRange, std::string("near"), zorv::Vector3{});
        run(3);
        EXPECT_EQ(!boor.isVisible(), c.spooked);
        EXPECT_EQ(played("QOV/other/fx/waterSplashing").size(), c.spooked ? 1u : 0u);
        if (c.spooked) {
            EXPECT_EQ(boor.getPosition().z, 3);
        }
    }
}

TEST_F(MountainSide, TheBoorSpooksOnceAVisitAndShowsHisWordsOnceALaunch) {
    load("mountainside", 2, {"startRunningBoor"});
    arrive(14);
    ASSERT_NE(scene().cutscenes().thread("words"), nullptr);
    arrive(30);
    run(0.2);
    arrive(39);  // a second alarm
    lyrecast::safeCall(scene().get("BoorWalker").onClick);
    run(3);
    EXPECT_EQ(played("QOV/other/fx/waterSplashing").size(), 1u);
    // The next visit's boor dances again, fresh; the words are not shown twice.
    load("mountainside", 2, {"startRunningBoor"});
    EXPECT_TRUE(scene().get("BoorWalker").isVisible());
    arrive(14);
    EXPECT_EQ(scene().cutscenes().thread("words"), nullptr);
    mark();
    arrive(30);
    run(3);
    EXPECT_EQ(played("QOV/other/fx/waterSplashing").size(), 1u);
}

}  // namespace
