/*
 * Lists the bridge's exits and touchable plants, and registers a start that loads the animals and
 * plants first, then hands over to the shared start with the quest manager switched off. The exit
 * table is built on the first call and the same object is returned afterwards, so references to it
 * stay valid.
 */
#include "scenes/lakeshorestonebridge/LakeshoreStoneBridge.h"

#include <string>
#include <vector>

#include "game/runtime/Registry.h"
#include "scenes/shared/SceneLoad.h"

namespace lyrecast {

const ExitTable& lakeshoreStoneBridgeExits() {
    static const ExitTable table = {
        {0, 9, 8, "mountainlakeshore", 41},
        {28, 26, 27, "lakeshorebunnystraightaway", 0},
    };
    return table;
}

namespace {

// The touchable plants: each family's bare name where it has one, then its
// numbers.
std::vector<std::string> bridgePlants() {
    struct Family {
        const char* stem;
        bool bare;
        std::vector<int> numbers;
    };
    const Family families[] = {
        {"shrubPricklyA", true, {1, 3, 4, 5, 6, 7}},
        {"shrubLargeA", true, {1, 3, 4, 5, 6, 7, 8}},
        {"shrubSmallDarkA", true, {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {"clumpLeafyA", true, {}},
        {"clumpRoundA", false, {1, 3, 4}},
        {"clumpRoundB", true, {1, 2, 3, 4, 5}},
        {"treeLittleRoundA", true, {}},
        {"clumpSolidB", true, {1}},
        {"shrubLargeDarkA", true, {}},
    };
    std::vector<std::string> names;
    for (const Family& f : families) {
        // A family with the flag set adds its bare stem before the numbered names: clumpSolidB
        // with {1} gives clumpSolidB and clumpSolidB1, while clumpRoundA with {1, 3, 4} gives
        // three numbered names and no bare one.
        if (f.bare) names.emplace_back(f.stem);
        for (int n : f.numbers) names.push_back(f.stem + std::to_string(n));
    }
    return names;
}

void start(Runtime& rt) {
    loadRabbits(rt, {{"Rabbit1", 0}, {"Rabbit2", 2}});
    loadDucks(rt, "LeadDuck", {"FollowDuck1", "FollowDuck2", "FollowDuck3"});
    loadPlants(rt, bridgePlants());
    AdventureStartOptions o;
    o.questManager = false;
    o.afterSetup = [&rt](AdventureScene&) { makeSplash(rt); };
    startWithExits(rt, lakeshoreStoneBridgeExits(), o);
}

}  // namespace

void registerLakeshoreStoneBridge(GameRegistry& registry) {
    registry.addScene(kLakeshoreStoneBridgeScene, start);
}

}  // namespace lyrecast
