// The fixture scene "fixturewoods": the living world of a wood. The hero on
// node 1 with her camera, song mode unlocked; two rabbits (rabbit1 started at
// once, rabbit2 1.5 s later so they do not move in step), a buck and a doe,
// two grazing sheep, the wind of pattern 1 with its overlay (registered as
// "Wind") and chimes hung at the position "chimes", started and registered to
// the wind (registered as "ChimeSound"). The objects are kept in the scene's
// FixtureWoodsCast.
#pragma once

#include <memory>
#include <vector>

namespace lyrecast {

class ChimeSound;
class DeerAI;
class GameRegistry;
class QuestManager;
class RabbitAI;
class SheepAI;
class TravelCamera;
class TravellerRezuze;
class WindManager;

inline constexpr const char* kFixtureWoodsScene = "fixturewoods";
inline constexpr double kFixtureWoodsLateRabbit = 1.5;

struct FixtureWoodsCast {
    std::shared_ptr<TravellerRezuze> hero;
    std::shared_ptr<TravelCamera> camera;
    std::shared_ptr<QuestManager> manager;
    std::vector<std::shared_ptr<RabbitAI>> rabbits;
    std::vector<std::shared_ptr<DeerAI>> deer;
    std::vector<std::shared_ptr<SheepAI>> sheep;
    std::shared_ptr<WindManager> wind;
    std::shared_ptr<ChimeSound> chimes;
};

void registerFixtureWoods(GameRegistry& registry);

}  // namespace lyrecast
