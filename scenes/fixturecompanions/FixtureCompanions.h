// The fixture scene "fixturecompanions": the companions and encounters road.
// The hero on node 1 (an explorable scene as buildFixtureAdventure makes it,
// with her thoughts and song-mode stories), and the characters of the world
// on their walkers, each registered with the quest manager:
//   main line 1 - 10 (x -450 .. 450, y 0); the woodcutter's branch 5 - 11 -
//   12 - 13 - 14 with the door between 13 and 14; the boor's branch 8 - 15 -
//   16 - 17; the wolf's end 10 - 18 - 19 - 20; the girl's seat 21 between 5
//   and 6.
//   "TD_Dog"          ranges "wait" (120) and "fetch" (50) on the hero: the
//                     dog ("Duvozidi") on node 4 fetching her, leading to
//                     node 10, with the thoughts "FIXTURE_THOUGHT"
//   "DedAruva_fella"  range "near" (120); his axe "DedAruva_axe" is a child:
//                     the woodcutter ("Dedaruva") on node 12 chopping, with
//                     the dialog "FIXTURE_DEDARUVA" and the talk node 11,
//                     selectable while he stands still
//   "TSG_VododAzuz"   seated on node 21 facing SW with "FIXTURE_GIRL" and the
//                     talk nodes 5 and 6 (registered as "VododAzuz")
//   "TB_Boor"         range "spook" (100), dancing on node 16, his exit 17
//                     (registered as "Boor")
//   "TW_Wolf"         range "wolfNear" (100), guarding on node 19
// The scene's objects are kept in its FixtureCompanionsCast.
#pragma once

#include <memory>

#include "scenes/fixtureexit/FixtureExit.h"

namespace lyrecast {

class GameRegistry;
class TravellerDedaruva;
class TravellerDog;
class TravellerBoor;
class TravellerVododAzuz;
class TravellerWolf;

inline constexpr const char* kFixtureCompanionsScene = "fixturecompanions";
inline constexpr const char* kFixtureDogThoughts = "FIXTURE_THOUGHT";
inline constexpr const char* kFixtureWoodcutterDialog = "FIXTURE_DEDARUVA";
inline constexpr const char* kFixtureGirlDialog = "FIXTURE_GIRL";
inline constexpr const char* kFixtureWolf = "TW_Wolf";

// The adventure build (buildFixtureAdventure) and the characters.
struct FixtureCompanionsCast : FixtureAdventure {
    std::shared_ptr<TravellerDog> dog;
    std::shared_ptr<TravellerDedaruva> woodcutter;
    std::shared_ptr<TravellerVododAzuz> girl;
    std::shared_ptr<TravellerBoor> boor;
    std::shared_ptr<TravellerWolf> wolf;
};

void registerFixtureCompanions(GameRegistry& registry);

}  // namespace lyrecast
