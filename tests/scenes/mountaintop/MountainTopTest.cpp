// The summit as the game plays it: the intro's theme by the moon, its end
// giving the hero and the camera back, and the shrub puzzle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Cutscene.h"
#include "engine/Scene.h"
#include "game/runtime/CropBars.h"
#include "scenes/shared/MoonSceneRig.h"

namespace {

using Strings = std::vector<std::string>;

struct MountainTop : moonrig::MoonSceneRig {};

TEST_F(MountainTop, TheIntroBeginsTheThemeOfTheMoonAndThenGivesThePlayBack) {
    struct Case {
        int moon;
        const char* theme;
        // Only the start of the music log is compared with this list, so later music lines do not
        // fail a case.
        Strings music;  // at the intro's words
    };
    // The theme decides the first two cases: darkmoon expects Maelstrom and brightmoon BrightMoon,
    // neither with a songState line. The last case sets no theme and expects the same pinkDawn
    // lines as pinkdawn does.
    const std::vector<Case> cases = {
        {0, "darkmoon", {"volume 1", "begin Maelstrom"}},
        {4, "brightmoon", {"volume 1", "begin BrightMoon"}},
        {2, "pinkdawn", {"volume 1", "param songState 0", "begin pinkDawn"}},
        {6, nullptr, {"volume 1", "param songState 0", "begin pinkDawn"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moon);
        // The case is captured by value, so the stored callback holds no reference to the loop
        // variable. The theme is set before startIntro runs.
        visit = [c](lyrecast::QuestManager& m) {
            if (c.theme) m.setTheme(std::string(c.theme));
            if (c.moon == 2) m.runtime().callStarter<void>("startPinkDawnMusic", m);
            m.runtime().callStarter<void>("startIntro", m);
        };
        engine->audio().stopMusic();  // the last case's theme carries over
        engine->setMoonSegment(c.moon);
        engine->loadScene("mountaintop");
        run(0.5);
        EXPECT_EQ(hero().currentNode, 0);
        EXPECT_FALSE(hero().userControl);
        ASSERT_NE(scene().cutscenes().thread("intro"), nullptr);
        // Marked half a second into the visit, so music logged during the load stays out of the
        // comparison.
        mark();
        run(3);  // the action's words
        Strings music = musicSince();
        // This must be an ASSERT: the next line steps c.music.size() entries into music, which
        // would run past the end of a shorter list.
        ASSERT_GE(music.size(), c.music.size());
        EXPECT_EQ(Strings(music.begin(), music.begin() + c.music.size()), c.music);
        EXPECT_NE(scene().cutscenes().thread("introText"), nullptr);
        run(6);  // the intro's end
        EXPECT_TRUE(hero().userControl);
        EXPECT_EQ(scene().cutscenes().thread("intro"), nullptr);
        EXPECT_EQ(scene().cutscenes().thread("introText"), nullptr);
        EXPECT_DOUBLE_EQ(manager->get<lyrecast::CropBars>("Crop")->level(), -1);  // "disable"
    }
}

// A sound's number belongs to the shrub, not to its turn: shrubLargeA2 gives 2 even when tapped
// first. A repeat clears the count, so after A, A, A2, A3 only two shrubs count, and a further A
// makes three and reveals the gourd.
TEST_F(MountainTop, TheShrubsCountOnceEachInAnyOrderAndRevealTheGourd) {
    struct Case {
        Strings taps;
        Strings sounds;  // the sequence sounds, by their numbers
        bool revealed;
    };
    const std::vector<Case> cases = {
        {{"shrubLargeA2", "shrubLargeA", "shrubLargeA3"}, {"2", "1", "3"}, true},
        {{"shrubLargeA3", "shrubLargeA2", "shrubLargeA"}, {"3", "2", "1"}, true},
        // A shrub tapped twice fails the puzzle without its sound.
        {{"shrubLargeA", "shrubLargeA", "shrubLargeA2", "shrubLargeA3"}, {"1", "2", "3"}, false},
        {{"shrubLargeA", "shrubLargeA", "shrubLargeA2", "shrubLargeA3", "shrubLargeA"}, {"1", "2", "3", "1"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taps.size());
        load("mountaintop", 0, {"startHidingGourd"});
        for (int i = 1; i <= 3; ++i) EXPECT_EQ(scene().get("redpixel" + std::to_string(i)).getAlpha(), 1);
        sing();
        mark();
        for (const auto& shrub : c.taps) {
            tap(at(shrub));
            run(0.2);
        }
        Strings numbers;
        // The number is taken from the last character of the sound's name, which holds for single
        // digits only.
        for (const auto& s : played("QOV/Lyrecast/LyrecastPinkSequence")) numbers.push_back(s.substr(s.size() - 1));
        EXPECT_EQ(numbers, c.sounds);
        EXPECT_EQ(played("QOV/Lyrecast/GourdAppears").size(), c.revealed ? 1u : 0u);
        // Checked 0.2 seconds after the last tap, while the fade's thread still exists.
        EXPECT_EQ(scene().cutscenes().thread("fadeOutRedPixels") != nullptr, c.revealed);
    }
}

}  // namespace
