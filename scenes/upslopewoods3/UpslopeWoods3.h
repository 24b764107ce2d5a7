// The third of the upslope woods ("upslopewoods3"): between "upslopewoods2"
// below and the stone head's "upslopewoods4" above; a tree house with a
// weathered nest box and a sign in an old script, a door in the rock onto the
// moon grotto ("mountainmeadowback"), rabbits and two bucks.
//
// Start: the hero and camera; the tree house sign (the story "SIGN_BIRDTREE"
// on "doorSign", read from node 52 or 53), registered as "TreeHouse"; the
// falling leaves; bag, sword, quest manager; the weathered nest box (an
// interesting object on "birdHouse", "INFO_NESTBOXWEATHERED"); the quests;
// the exits (0, 2, 1) to "upslopewoods2" at 61 and (34, 32, 33) to
// "upslopewoods4" at 0; the adventure set-up and the fade-in. The animals
// (four rabbits, two bucks) and the 165 shrubs come with the scene's load.
//
// The grotto door ("door" at node 62, whose lock group closes the doorway;
// closed in the scene data) is registered as "Door" by whichever of its two
// starters runs, always as a GrottoDoor, so that a reader of either kind finds
// one type:
//   startDoor      the locked door (UnlockableDoor) tried from node 61 before
//                  the doorway, node 62 the node it opens, with the key as
//                  the bag holds it at set-up (a closed node can be neither
//                  reached nor tried from, so she tries it from the node in
//                  front of it, as at the wall door of the first wood). Unlocked: the
//                  platform achievement "ACHIEVEMENT_MOON_GROTTO" and, 1 s
//                  later, a black fade into the grotto at its node 0. Tried
//                  without the key: the story "DOOR_UPSLOPEWOODS3" at once,
//                  the hero facing N.
//   startOpenDoor  the door standing open (muted, "doorOpen"), node 62 open,
//                  the exit (62, 60, 61) into the grotto at 0, and a double
//                  tap on "doorEntranceHelper" walks her into the doorway.
// startDecodedTreeHouse gives the sign its deciphered story
// ("SIGN_BIRDTREEDECIPHERED").
//
// The scene's members of the shared families: music (startWolfMusic),
// weather (rain, storm, the oncoming storm, the five-gourd sky), props (the
// mushroom), the haunting (haunter, haunted door, grotto exit), the megatome
// return's companions and the tour.
#pragma once

#include <memory>

#include "scenes/shared/ExitTable.h"

namespace zorv {
class Entity;
}

namespace lyrecast {

class GameRegistry;
class UnlockableDoor;

inline constexpr const char* kUpslopeWoods3 = "upslopewoods3";

// The grotto door as the registry holds it ("Door"): the entity, and the lock
// while the door is still locked (none once it stands open).
struct GrottoDoor {
    zorv::Entity* entity = nullptr;
    std::shared_ptr<UnlockableDoor> lock;
};

// Its exits, the table its start and its starters build.
const ExitTable& upslopeWoods3Exits();
void registerUpslopeWoods3(GameRegistry& registry);

}  // namespace lyrecast
