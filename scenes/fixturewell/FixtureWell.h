// The fixture scene "fixturewell": the well set piece. The hero on node 2
// with her camera and the adventure set-up (its touch shadow); the well
// (entities Well_interest, Well_interior, Well_reflection, Well_front) at
// node 3 with the story "INFO_CABINWELL" and its three fall points. Node 1
// stands in for the mushroom: arriving there, she eats one. Hitting the well's
// bottom switches to the fixture scene "fixturewellbottom" (data only, its own
// cue "FixtureMarch"), into which the well's cue carries. The objects are kept
// in the scene's FixtureWellCast.
#pragma once

#include <memory>

namespace lyrecast {

class GameRegistry;
class QuestManager;
class TravelCamera;
class TravellerRezuze;
class UnwellWell;

inline constexpr const char* kFixtureWellScene = "fixturewell";
inline constexpr const char* kFixtureWellBottomScene = "fixturewellbottom";
inline constexpr const char* kFixtureWellDialog = "INFO_CABINWELL";

struct FixtureWellCast {
    std::shared_ptr<TravellerRezuze> hero;
    std::shared_ptr<TravelCamera> camera;
    std::shared_ptr<QuestManager> manager;
    std::shared_ptr<UnwellWell> well;
};

void registerFixtureWell(GameRegistry& registry);

}  // namespace lyrecast
