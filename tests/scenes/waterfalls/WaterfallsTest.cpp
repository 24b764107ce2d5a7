// The ravine of five falls as the game plays it: the strum whose sounds
// follow the falls, not the order, and its running boor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Entity.h"
#include "engine/Ranges.h"
#include "engine/Scene.h"
#include "game/characters/TravellerBoor.h"
#include "scenes/shared/MoonSceneRig.h"

namespace {

using Strings = std::vector<std::string>;

// Plays the falls by firing an entity's pass-through callbacks, then judges the outcome by the
// sounds that were played. One test runs a table of strum orders, loading the scene again for
// each, and the other loads the scene with the boor and checks its settings.
struct Waterfalls : moonrig::MoonSceneRig {
    void strum(int fall) {
        zorv::Entity& water = scene().get("waterfallStrum" + std::to_string(fall));
        lyrecast::safeCall(water.onPassThroughStart);
        lyrecast::safeCall(water.onPassThroughEnd);
        frames(1);
    }
    Strings fallSounds() {
        Strings out;
        // Only the last character is kept, which is enough while the sound numbers have one digit.
        for (const auto& s : played("QOV/Lyrecast/LyrecastWaterfallSequence")) out.push_back(s.substr(s.size() - 1));
        return out;
    }
};

TEST_F(Waterfalls, TheFiveFallsPlayTheirOwnSoundsAndAWrongOneStartsOver) {
    struct Case {
        std::vector<int> strums;
        Strings sounds;
        bool revealed;
    };
    // Each fall keeps its sound wherever it comes: 2 gives 3, 4 gives 1, 5 gives 4, 1 gives 2 and
    // 3 gives 5. The last row has five strums but misses the reveal, as its right run 2, 4, 5, 1
    // lacks the final 3.
    const std::vector<Case> cases = {
        {{2, 4, 5, 1, 3}, {"3", "1", "4", "2", "5"}, true},
        {{2, 4, 1}, {"3", "1", "2"}, false},                                    // a wrong third fall
        {{2, 4, 1, 2, 4, 5, 1, 3}, {"3", "1", "2", "3", "1", "4", "2", "5"}, true},  // then from the first
        {{4, 2, 4, 5, 1}, {"1", "3", "1", "4", "2"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strums.size());
        load("waterfalls", 0, {"startHidingGourd"});
        sing();
        mark();
        for (int fall : c.strums) strum(fall);
        EXPECT_EQ(fallSounds(), c.sounds);
        EXPECT_EQ(played("QOV/Lyrecast/GourdAppears").size(), c.revealed ? 1u : 0u);
    }
}

TEST_F(Waterfalls, TheBoorDancesOnEightAndIsRegistered) {
    load("waterfalls", 2, {"startRunningBoor"});
    auto* boor = manager->get<lyrecast::TravellerBoor>("Boor");
    // Stops here on null, since the lines below dereference boor.
    ASSERT_NE(boor, nullptr);
    EXPECT_EQ(boor->spookedDelay, 1);
    EXPECT_EQ(boor->exitNode, 4);
    EXPECT_EQ(boor->getEntity().getPosition(), scene().splineMap().getPosition(8));
    EXPECT_EQ(scene().ranges().find(lyrecast::TravellerBoor::kEntity, "near")->radius, 256);
}

}  // namespace
