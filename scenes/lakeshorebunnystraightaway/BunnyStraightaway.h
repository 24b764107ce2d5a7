// The bunny straightaway of the lakeshore chain ("lakeshorebunnystraightaway"),
// a side-B scene between "mountainlakeshore" (over 0, 7, 6; entry node 6
// there) and "lakeshorelake" (over 5, 37, 38; entry node 0).
//
// Start: the audio file ("songState" 5, the music carries on); the 50
// touchable plants; the rabbits "Rabbit1" (at once), "Rabbit2" and "Rabbit4"
// (1 s later) and "Rabbit3" (1.5 s later) and the doe "Deer1" on "deer1";
// the hero and her camera (the last scene's zoom); both exits; the bag and
// the sword; the quests; the mushroom on "Mushrooms" (node 33, facing NW);
// the splash on "WaterBox"; the adventure set-up; the spline map's lock(1);
// the fade-in.
//
// startHidingGourd (bright moon): the pink gourd behind "treeTinyRoundASmall",
// "shrubPricklyA" and "clumpSolidB1", each with its own spotlight, the notes
// "QOV/Lyrecast/LyrecastPinkSequence1" to 3, the story
// "GOURD_LAKESHOREBUNNYSTRAIGHTAWAY", the clue in "DUVOZIDI"; and the echo
// "Reflect" at node 7, once a launch (scenes/shared/TapGourd).
// The rain, haunting, dawn music, drones and the running boor come from the
// shared families. Scene content: data/scenes/lakeshorebunnystraightaway.json.
#pragma once

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kBunnyStraightawayScene = "lakeshorebunnystraightaway";

// Its exits, the table its start and its starters build.
const ExitTable& bunnyStraightawayExits();
void registerBunnyStraightaway(GameRegistry& registry);

}  // namespace lyrecast
