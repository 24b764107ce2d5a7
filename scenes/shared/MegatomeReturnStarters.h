// The megatome return's companions: on the walk home with the megatome the
// woodcutter ("Dedaruva") and the dog ("Duvozidi") escort the hero down from
// the stone head through the four upslope woods to the cabin, and the wolf
// stalks them twice. One family of starters, a row per scene:
//   startMegatomeDedaruva   the woodcutter (TravellerDedaruva), registered as
//                           "Dedaruva"; what else by scene below
//   startMegatomeDuvozidi   the dog (TravellerDog), registered as "Duvozidi";
//                           in the woods it asks for the "Dedaruva" first
//   startStalkerWolf        (upslopewoods1) the wolf shown stalking
//
// The escort (upslopewoods2, upslopewoods3: the rows of escortRows()): each
// companion starts on its node, walks its walk list, and a TourGuide leads it
// on as the hero reaches each pair's node; the woodcutter may be selected
// while he stands. In upslopewoods3 the woodcutter's starter also brings the
// wolf, which stalks from 64 to 65 (and howls) at her first arrival at 31.
//
// cabin (the end of the walk): the registered "CabinSign" is stopped; he
// comes in from 21 to 13, gestures and stands ready to talk ("the cabin's
// megatome story", talk node 51); its start begins the cue "CabinSad" unless
// it plays; 1 s after her first arrival at 50 he walks to the estate exit 14.
// The dog comes in from 39 to 12 and sits facing E.
//
// upslopewoods1 (the wall door, entity "door"; the quest passes the stage):
//   stage 1   he comes in from 30 to 73 and opens the door; at his first
//             opening (onOpenedDoor while it does not count as open) the door
//             counts as open, he walks to 13 and holds it, node 14 opens
//   stage 2   he holds the door at 13 at once, node 14 open
//   each arrival of hers at 12 while he is in the "Door" state closes node 14
//   and has him close the door; when he has (once) onDoorClosed is raised, a
//   TourGuide (11, 3), (4, 0) starts, he walks to 10 and is selectable.
//   The dog comes in from 30 to 17; at his first opening it walks to 9 behind
//   a TourGuide (11, 2), (4, 0). The stalker wolf: at her first arrival at
//   12, onStalkerWolf, her control and the zoom level taken, "showWolf" on the
//   thread "stalkerWolf" (its point "stalkerWolf" sets the wolf stalking from
//   37 to 25 without a howl); when it has played out the zoom and her control
//   come back and the music's songState becomes 3.
//
// upslopewoods4 (the stone head's mouth closes behind them): he stands
// talk-ready at logMegatomeTalk facing SE, the dog sits at dogMegatomeStart
// facing E (not registered, not fetching), the wolf waits. Stages: 0 at the
// tongue, 1 the story, 2 walking down, 3 past 34, 4 past 4.
//   0 -> 1  her arrival at 15: her control taken, the dog up and barking E,
//           his gesture, the music fading, node tongueLock closed, and
//           "closeTongue" on the thread "megatomeTongue" (points: wolfStalker
//           sets the wolf stalking 44 to 45; startFaceSmoke shows the closed
//           mouth and starts three "SmokeMaw"); when it has played out her
//           control comes back, the dog stands facing E and the story
//           "DEDARUVA_DOWNSLOPE" is told at once
//   1 -> 2  the story's end: songState 0, cue "Downslope", zoom level 1,
//           onDedaruvaExit; 2 s later he is selectable and walks to 10, the
//           dog walks to 9 and sits
//   2 -> 3  her arrival at 34: both walk to 0
//   3 -> 4  her arrival at 4: songState 1
//
// Everything lives for one visit; the quest keeps the stage across visits.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace lyrecast {

class GameRegistry;

namespace megatomereturn {

struct Companion {
    int start;
    int walk;
    std::vector<std::pair<int, int>> guide;
};

struct EscortRow {
    const char* scene;
    Companion woodcutter;
    Companion dog;
    bool stalkingWolf;  // upslopewoods3: the wolf from 64 to 65 at 31
};
const std::vector<EscortRow>& escortRows();

inline constexpr const char* kWolf = "wolf";
inline constexpr const char* kCabinSign = "CabinSign";

}  // namespace megatomereturn

void registerMegatomeReturnStarters(GameRegistry& registry, const std::string& scene);

}  // namespace lyrecast
