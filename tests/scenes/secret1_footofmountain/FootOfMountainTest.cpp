// The foot of the mountain as the game plays it: the four trees in any order,
// a repeat or leaving song mode starting the attempt over; the hint at node
// 32 once a launch and never after the solution; the theme's music restored
// on the way back from the stone shelter, with and without dawn music.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Scene.h"
#include "game/songmagic/PinkDawnMusic.h"
#include "scenes/shared/MoonSceneRig.h"

namespace {

using Strings = std::vector<std::string>;

constexpr const char* kScene = "secret1_footofmountain";
const Strings kTrees = {"treeLittleRoundA", "treeTinyRoundASmall3", "treeTinyRoundASmall4", "treeTinyRoundASmall"};

struct FootOfMountain : moonrig::MoonSceneRig {
    // Taps by tree number; 0 leaves song mode and enters it again.
    void play(const std::vector<int>& taps) {
        for (int t : taps) {
            if (t == 0) {
                sing(false);
                run(0.2);
                sing(true);
            } else {
                tap(at(kTrees[t - 1]));
            }
            run(0.2);
        }
    }
    // A new launch of the game on the same quest list.
    void freshLaunch() {
        relaunch();
        zorv::Value list = zorv::Value::table();
        for (const char* q : {"Base", "MoonVisit"}) list.asTable().push(zorv::Value(q));
        engine->persistence().common().set(lyrecast::kQuestListKey, list);
        engine->persistence().common().set(lyrecast::LyrecastMode::kUnlockedKey, true);
    }
    Strings notes() {
        Strings out;
        for (const auto& s : played("QOV/Lyrecast/LyrecastPinkSequence")) out.push_back(s.substr(s.size() - 1));
        return out;
    }
};

TEST_F(FootOfMountain, TheTreesCountOnceEachInAnyOrderAndRevealTheGourd) {
    struct Case {
        std::vector<int> taps;
        Strings notes;
        bool revealed;
        int deselects;
    };
    const std::vector<Case> cases = {
        {{4, 1, 3, 2}, {"4", "1", "3", "2"}, true, 0},
        {{1, 2, 3, 4}, {"1", "2", "3", "4"}, true, 0},
        // A repeat fails the attempt with the deselect sound and no tree note.
        {{2, 2}, {"2"}, false, 1},
        {{2, 2, 1, 2, 3, 4}, {"2", "1", "2", "3", "4"}, true, 1},
        // Leaving song mode frees every tree again.
        {{1, 2, 3, 0, 4}, {"1", "2", "3", "4"}, false, 3},
        {{1, 2, 0, 3, 4, 1, 2}, {"1", "2", "3", "4", "1", "2"}, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.taps));
        load(kScene, 0, {"startHidingGourd"});
        sing();
        mark();
        play(c.taps);
        EXPECT_EQ(notes(), c.notes);
        EXPECT_EQ(played("QOV/Lyrecast/GourdAppears").size(), c.revealed ? 1u : 0u);
        EXPECT_EQ(played("QOV/Lyrecast/Deselect").size(), static_cast<std::size_t>(c.deselects));
    }
}

TEST_F(FootOfMountain, TreesOutsideSongModeAreOnlyPlants) {
    load(kScene, 0, {"startHidingGourd"});
    mark();
    play({1, 2, 3, 4});
    EXPECT_TRUE(notes().empty());
    EXPECT_TRUE(played("QOV/Lyrecast/GourdAppears").empty());
}

TEST_F(FootOfMountain, TheHintShowsOnceALaunchAndNotAfterTheSolution) {
    auto hinted = [this] {
        const bool shown = scene().cutscenes().thread("words") != nullptr;
        if (shown) scene().cutscenes().destroyThread("words");
        return shown;
    };
    load(kScene, 0, {"startHidingGourd"});
    arrive(32);
    EXPECT_TRUE(hinted());
    arrive(31);
    arrive(32);
    EXPECT_FALSE(hinted());
    load(kScene, 0, {"startHidingGourd"});  // back in the same launch
    arrive(32);
    EXPECT_FALSE(hinted());

    freshLaunch();
    load(kScene, 0, {"startHidingGourd"});
    sing();
    play({1, 2, 3, 4});
    arrive(32);
    EXPECT_FALSE(hinted());  // solved first

    freshLaunch();
    load(kScene, 0, {});  // no puzzle this visit: no hint either
    arrive(32);
    EXPECT_FALSE(hinted());
}

TEST_F(FootOfMountain, TheWayBackFromTheShelterRestoresTheThemesMusic) {
    struct Case {
        int moon;
        const char* theme;
        bool restore;
        Strings music;  // from the restore on
    };
    const std::vector<Case> cases = {
        {0, "darkmoon", true, {"stop pinkDawn2Lakeshore", "begin Maelstrom"}},
        {4, "brightmoon", true, {"stop pinkDawn2Lakeshore", "begin BrightMoon"}},
        {2, "pinkdawn", true, {"stop pinkDawn2Lakeshore", "param themeState 1", "begin pinkDawn"}},
        {0, nullptr, true, {"stop pinkDawn2Lakeshore"}},
        {0, "darkmoon", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moon);
        engine->audio().beginMusicCue("pinkDawn2Lakeshore");
        visit = [c](lyrecast::QuestManager& m) {
            if (c.theme) m.setTheme(std::string(c.theme));
            if (c.restore) m.runtime().callStarter<void>("startRestoreMusicFromSecret2", m);
        };
        engine->setMoonSegment(c.moon);
        mark();
        engine->loadScene(kScene);
        run(0.5);
        Strings music;
        for (const auto& line : musicSince())
            if (line.rfind("param songState", 0) != 0) music.push_back(line);
        EXPECT_EQ(music, c.music);
    }
}

TEST_F(FootOfMountain, OffTheMoonNightsTheRestoreRechecksTheDawnMusicOnlyWhenThereIsOne) {
    for (const bool dawn : {true, false}) {
        SCOPED_TRACE(dawn);
        visit = [dawn](lyrecast::QuestManager& m) {
            m.setTheme(std::string("pinkdawn"));
            if (dawn) m.runtime().callStarter<void>("startPinkDawnMusic", m);
            m.runtime().callStarter<void>("startRestoreMusicFromSecret2", m);
        };
        engine->setMoonSegment(2);
        engine->loadScene(kScene);
        run(0.5);
        EXPECT_LE(manager->passesRun(), 2);  // nothing retried to the limit
        auto* music = manager->get<lyrecast::PinkDawnMusic>("PinkDawnMusic", true);
        EXPECT_EQ(music != nullptr, dawn);
        if (music) {
            EXPECT_TRUE(music->polling());
        }
    }
}

}  // namespace
