// The fixture scene "fixturetalk": the talk and prop road. The hero on node 1
// with her camera, her thoughts and song-mode stories; a talker ("Talker")
// with the talk nodes 6 and 7; a sign; the archetype ghost blocking node 8
// (walks to 8 and 9 become a talk at node 5); a grave, made talkable (talk
// node 10) once the talker's story is done; the old bones walking
// 11 -> 13 -> 3 -> 11 with locks 3 and 4 (so round node 12); a beating
// trigon; and the dawn music "pinkDawn". The scene's objects are kept in its
// FixtureTalkCast, registered with the quest manager as well.
#pragma once

#include <memory>

#include "scenes/fixtureexit/FixtureExit.h"

namespace lyrecast {

class ArchetypeGhost;
class DialogStarter;
class GameRegistry;
class GraveGhost;
class InterestingObject;
class PinkDawnMusic;
class TravellerOldBones;
class TriangleHeartBeat;

inline constexpr const char* kFixtureTalkScene = "fixturetalk";
inline constexpr const char* kFixtureTalkDialog = "FIXTURE_TALK";
inline constexpr const char* kFixtureSignDialog = "INFO_FIXTURESIGN";
inline constexpr const char* kFixtureGhostDialog = "FIXTURE_GHOST";
inline constexpr const char* kFixtureGraveInterest = "INFO_FIXTUREGRAVE";
inline constexpr const char* kFixtureGraveDialog = "FIXTURE_GRAVE";

// The hero, her camera and the quest manager (no bag, no sword) and the talkers.
struct FixtureTalkCast : FixtureAdventure {
    std::shared_ptr<DialogStarter> talker;
    std::shared_ptr<InterestingObject> sign;
    std::shared_ptr<ArchetypeGhost> ghost;
    std::shared_ptr<GraveGhost> grave;
    std::shared_ptr<TravellerOldBones> oldBones;
    std::shared_ptr<TriangleHeartBeat> heartBeat;
    std::shared_ptr<PinkDawnMusic> dawnMusic;
};

void registerFixtureTalk(GameRegistry& registry);

}  // namespace lyrecast
