// The clearing outside the cabin in the later chapters ("homecoming"), on the
// moon-phase world: the cabin door leads into the cabin's inside ("estate"),
// two paths lead to the temple lake ("summittemple7") and the huge tree
// ("hugetree"), and the sick well beside the cabin leads down into the well
// temple.
//
// Start: the audio file ("songState" 13, the music playing carries on); the
// fades; the hero and her camera; the cabin door, a door exit over nodes 22,
// 84, 83 to "estate" (entry node 0 there) on the entity "Door", unlocked and
// registered as "Door" before the quests; the quests; the exits over 0, 3, 2
// to "summittemple7" (node 31) and over 44, 35, 43 to "hugetree" (node 30);
// the door sign ("SIGN_TADPOL" on "doorSign", talked to from node 21); the
// adventure set-up; the mushroom pick-up on "Mushrooms" (facing NE from node
// 77, into the bag); "CabinSmoke" at "CabinSmoke" every 0.8 s; a splash at
// every tap on "WaterBox"; the fade-in.
//
// Starters of its own:
//   startLockedDoor            the registered door is locked: heading through
//                              it plays the locked-door reaction and sends her
//                              back (the door still raises onExit);
//   startInviterBoor(stage)    the boor beckons over his shoulder facing SE:
//                              stage 0 from node 19, where her arrival at node
//                              21 sends him to node 3 (stage 1, onBoorMoved);
//                              stage 1 from node 3, where her arrival at node
//                              4 sends him off to node 0, fading out (stage 2,
//                              his onDone).
// The music, weather and haunting rows come from the shared families.
// Scene content: data/scenes/homecoming.json.
#pragma once

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kHomecomingScene = "homecoming";

// Its exits, the table its start and its starters build.
const ExitTable& homecomingExits();
void registerHomecoming(GameRegistry& registry);

}  // namespace lyrecast
