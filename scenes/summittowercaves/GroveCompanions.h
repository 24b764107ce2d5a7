// The trigon grove's companions: the dog that leads to the pedestal to light
// next (startLeadingDog(manager, state)) and Dedaruva in the final chapter
// (startAscentDedaruva(manager)). Both ask the registry for what they hook
// ("Stones", "Grave", "WarpEvents"; "WarpEvents") before they build anything.
//
// The dog's state (kept by the calling quest through onStateChanged):
//   0 coming in: 1 s after the load at node 0; the first pedestal asleep, in
//     the order gold, pink, blue, picks 1 (node 12, barking "W"), 4 (node 6,
//     barking "W", waiting for pink's lighting) or 5 (node 20, barking "E",
//     waiting for blue's); none: it stays at node 0
//   1 barking at the gold pedestal (node 12); the sheathing after gold is lit
//     sends it to bark at node 17 and 4 s later to sit at node 36 (3)
//   3 waiting for the hero, seated at node 36 facing "W"
//   4, 5 barking at the pink or blue pedestal: an entry in them takes the
//     route state 0 takes to that pedestal; its lighting seats it (3)
//   6 barking at the warp, wandering between nodes 22 and 36 facing "N"; any
//     state goes there when all three are lit (its glow hidden)
// The grove's dog highlight shows its glow and sets its thoughts again; a
// thought story begun while it sits stands it up barking, and at the story's
// end it sits again and the logbook gets "DUVOZIDI_TRUTHBOMB".
//
// Dedaruva's stage, saved in the grove's "ascentDedaruva" at every change:
//   0 not in yet; the hero's arrival at node 3 calls him in from node 0 to
//     node 11 to talk standing ("DEDARUVA_TRIGONGROVETIPS", talk node 3): 1
//   1 the warp opening (WarpEvents.onActivated) seats him at node 10
//     ("DEDARUVA_TRIFECTATIPS", talk node 34): 2
//   2 the charge (onSwordCharge) stands him up, upset: 3
//   3 the warp-out (onWarpOut): he looks to the warp, "E" then "NE": 4
// A saved stage above 2 is read, and stored back, as 2. He walks at 0.7 of
// his speed, without his backpack.
#pragma once

namespace lyrecast {

class GameRegistry;

// Registers the grove's startLeadingDog and startAscentDedaruva.
void registerGroveCompanions(GameRegistry& registry);

}  // namespace lyrecast
