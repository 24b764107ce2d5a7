// The runner over the living world's fixtures: data/input/woods.txt over
// fixturewoods for 40 s (the wind from the load, the chimes in the gust, a
// rabbit rubbed in song mode) and data/input/wellroad.txt over fixturewell
// for 20 s (the mushroom, the jump, the splash and the carried cue).
#include <gtest/gtest.h>

#include <string>

#include "apps/RunnerRig.h"

namespace {

using runnertest::expectInOrder;
using runnertest::runRunner;

int occurrences(const std::string& out, const std::string& text) {
    int n = 0;
    for (std::size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + text.size())) ++n;
    return n;
}

TEST(LivingWorldRoad, TheWoodsWindChimesAndARubbedRabbit) {
    const std::string out = runRunner(std::string("--scene fixturewoods --seconds 40 --input '") + LYRECAST_DATA_DIR +
                                      "/input/woods.txt'");
    expectInOrder(out, {"sound play QOV/envWind/envWind", "sound play QOV/Lyrecast/LyrecastModeStart",
                        "sound play QOV/rainbows/rainbowRub1", "sound play QOV/rainbows/rainbowComplete1",
                        "sound play QOV/chimes/chime1"});
    EXPECT_EQ(occurrences(out, "QOV/envWind/envWind"), 1);
    EXPECT_EQ(occurrences(out, "QOV/chimes/chime1"), 1);
}

TEST(LivingWorldRoad, TheWellJumpWithItsSplashAndCue) {
    const std::string out = runRunner(std::string("--scene fixturewell --seconds 20 --input '") + LYRECAST_DATA_DIR +
                                      "/input/wellroad.txt'");
    expectInOrder(out, {"walker TU_Rezuze arrived 1", "music begin Mushroom", "walker TU_Rezuze arrived 3",
                        "sound play QOV/theWell/Splash", "music begin Mushroom_Filt",
                        "sound ambiance", "music fadeOut Mushroom_Filt", "scene load fixturewellbottom",
                        "music end Mushroom_Filt"});
    EXPECT_EQ(occurrences(out, "music begin FixtureMarch"), 0) << "the carried cue keeps the next scene's own from beginning";
}

}  // namespace
