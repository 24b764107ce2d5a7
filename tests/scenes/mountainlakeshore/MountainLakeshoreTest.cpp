// The mountain lake as the game plays it: the duck reunion (selection in song
// mode only, the count sounds, a duckling drifting out and in, song mode left
// half way), the glow's levels, and the swimming ducks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Entity.h"
#include "engine/Scene.h"
#include "scenes/mountainlakeshore/GourdGlow.h"
#include "scenes/mountainlakeshore/MountainLakeshore.h"
#include "game/songmagic/DuckPuzzleAI.h"
#include "scenes/shared/MoonSceneRig.h"

namespace {

using Strings = std::vector<std::string>;

struct Lakeshore : moonrig::MoonSceneRig {
    lyrecast::lakeshore::DuckReunion& reunion() {
        return *rt().sceneObject<lyrecast::lakeshore::DuckReunion>(
            [] { return std::make_shared<lyrecast::lakeshore::DuckReunion>(); });
    }
    void pick(int i) {
        tap(at("FollowDuck" + std::to_string(i)));
        run(0.1);
    }
    void home(int i, bool in = true) {
        zorv::Entity& mother = scene().get("LeadDuck");
        const std::string range = "baby" + std::to_string(i) + "Close";
        if (in)
            lyrecast::safeCall(mother.onInRange, range, zorv::Vector3{});
        else
            lyrecast::safeCall(mother.onOutOfRange, range, zorv::Vector3{});
        run(0.1);
    }
    std::string stateOf(int i) { return reunion().babies[i - 1]->getStateName().value_or(""); }
    Strings counts() {
        Strings out;
        for (const auto& s : played("QOV/Lyrecast/DuckCollected")) out.push_back(s.substr(s.size() - 1));
        return out;
    }
};

TEST_F(Lakeshore, EachReunionCountsOnceAndTheThirdShowsTheGourd) {
    load("mountainlakeshore", 4, {"startHidingGourd"});
    sing();
    mark();
    pick(2);
    EXPECT_EQ(stateOf(2), "FollowCursor");
    EXPECT_EQ(played("QOV/Lyrecast/DuckSelected").size(), 1u);
    home(2);
    EXPECT_EQ(stateOf(2), "WithMama");
    // The reunited duckling drifts out of her range and back: not counted again.
    home(2, false);
    home(2);
    pick(2);  // a reunited duckling is not picked up
    EXPECT_EQ(stateOf(2), "WithMama");
    // A duckling led or not, its range counts; the sounds follow the count.
    home(3);
    pick(1);
    home(1);
    EXPECT_EQ(counts(), (Strings{"1", "2", "3"}));
    EXPECT_EQ(played("QOV/Lyrecast/GourdAppears").size(), 1u);
    run(1.1);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(stateOf(i), "FollowMama");
}

TEST_F(Lakeshore, OutsideSongModeATapOnlyMarksThePuzzleAndLeavingItKeepsTheReunited) {
    load("mountainlakeshore", 4, {"startHidingGourd"});
    auto mode = lyrecast::LyrecastMode::of(rt());
    pick(1);
    EXPECT_TRUE(mode->tappedPuzzle);
    EXPECT_EQ(stateOf(1), "Idle");
    sing();
    mark();
    pick(1);
    home(1);
    pick(2);
    home(2);
    pick(3);
    EXPECT_EQ(stateOf(3), "FollowCursor");
    sing(false);  // song mode left after two: the led one is put down
    run(0.1);
    EXPECT_EQ(stateOf(3), "Idle");
    EXPECT_EQ(stateOf(1), "WithMama");
    EXPECT_EQ(stateOf(2), "WithMama");
    sing();
    pick(3);
    home(3);
    EXPECT_EQ(counts(), (Strings{"1", "2", "3"}));
    EXPECT_EQ(played("QOV/Lyrecast/GourdAppears").size(), 1u);
}

TEST_F(Lakeshore, TheGlowFollowsThePickedDucklingAtTheLevelOfTheReunitedPlusOne) {
    load("mountainlakeshore", 4, {"startHidingGourd"});
    zorv::Entity& glow = scene().get("gourdGlow");
    sing();
    pick(1);
    EXPECT_EQ(glow.getFollow(), "FollowDuck1");
    EXPECT_EQ(glow.data.get("fadeNearAlpha").asNumber(), 0.4);
    run(0.6);  // the first fade to 0.2 has ended
    EXPECT_TRUE(glow.fadesNear());
    home(1);
    pick(2);
    EXPECT_EQ(glow.getFollow(), "FollowDuck2");
    EXPECT_EQ(glow.data.get("fadeFarAlpha").asNumber(), 0.4);
    home(2);
    pick(3);
    EXPECT_EQ(glow.data.get("fadeNearAlpha").asNumber(), 0.8);
    home(3);
    EXPECT_FALSE(glow.fadesNear());
    run(0.6);
    EXPECT_EQ(glow.getAlpha(), 0);
}

TEST_F(Lakeshore, TheSwimmingDucksFollowTheirLeadInLine) {
    load("mountainlakeshore", 2, {"startSwimmingDucks"});
    const zorv::Vector3 start = at("LeadDuck");
    run(2);
    EXPECT_NE(at("LeadDuck"), start);
    const zorv::Vector3 offsets[] = {{-13, 0, 0}, {-23, 2, 0}, {-35, -1, 0}};
    for (int i = 1; i <= 3; ++i) {
        const zorv::Entity& duckling = scene().get("FollowDuck" + std::to_string(i));
        EXPECT_EQ(duckling.getFollow(), "LeadDuck");
        EXPECT_EQ(duckling.getFollowOffset(), offsets[i - 1]);
    }
}

}  // namespace
