// The little mountain lake below the slope ("mountainlakeshore"), with a
// family of ducks: it joins "mountainside", the glade
// "secret1_footofmountain" and "lakeshorebunnystraightaway", and is the
// second leg of the boor's chase.
//
// Start: the audio file ("songState" 3, the music playing carries on); the
// touchable plants; the rabbits "Rabbit1" (at once) and "Rabbit2" (2 s later,
// where the scene has it); the ducks "LeadDuck" and "FollowDuck1" to 3 must
// stand in the data (a scene-data error naming the one missing); the hero
// and her camera; the exits over 0, 11, 10 to "mountainside" (node 35), over
// 7, 25, 26 to "secret1_footofmountain" (node 51) and over 6, 39, 40 to
// "lakeshorebunnystraightaway" (node 0); the bag and the sword; the quests;
// the mushroom on "Mushrooms" (facing NW from node 35, node 34 near it, into
// the bag); the splash at every tap on "WaterBox"; the adventure set-up; the
// fade-in.
//
// Starters of its own:
//   startSwimmingDucks  the lead duck "LeadDuck" swims to "LeadDuckDest" (a
//                       first tap sends it four times as fast to
//                       "LeadDuckDestPoked"), the ducklings 1 to 3 join it in
//                       that order.
//   startHidingGourd    the reunion (DuckReunion): in song mode a tap picks a
//                       duckling up (the select sound "QOV/Lyrecast/DuckSelected",
//                       its spotlight, the finger leading it within "lakeTL" to
//                       "lakeBR", the glow over it at the number reunited plus
//                       one); the mother's range "baby<i>Close" takes duckling
//                       i home once, playing "QOV/Lyrecast/DuckCollected" and
//                       the count so far; the third shows the pink gourd
//                       (story "GOURD_MOUNTAINLAKESHORE", clue
//                       "GCLUE_MOUNTAINLAKESHORE" in "DUVOZIDI"; registered as
//                       "Gourd") and 1 s later the family swims off. Leaving
//                       song mode puts a led duckling down and resets the
//                       puzzle progress; the reunited stay home.
// The rain, haunting, dawn music, pink drone and running boor rows come
// from the shared families. Scene content: data/scenes/mountainlakeshore.json.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;
class BabyDuck;
class MamaDuck;
class PuzzleBase;
class Gourd;
class LyrecastMode;

namespace lakeshore {

class GourdGlow;

inline constexpr const char* kSelectSound = "QOV/Lyrecast/DuckSelected";
inline constexpr const char* kCollectedSound = "QOV/Lyrecast/DuckCollected";
inline constexpr double kSwimOffDelay = 1;
inline constexpr double kSpotlightScale = 0.4;

// The scene object of the reunion.
struct DuckReunion {
    std::shared_ptr<PuzzleBase> base;
    std::shared_ptr<GourdGlow> glow;
    std::shared_ptr<Gourd> gourd;
    std::shared_ptr<LyrecastMode> mode;
    std::shared_ptr<MamaDuck> mother;
    std::array<std::shared_ptr<BabyDuck>, 3> babies;
    int selected = 0;  // the duckling led (1 to 3), 0 for none
    bool done = false;
};

}  // namespace lakeshore

inline constexpr const char* kMountainLakeshoreScene = "mountainlakeshore";

// Its exits, the table its start and its starters build.
const ExitTable& mountainLakeshoreExits();
void registerMountainLakeshore(GameRegistry& registry);

}  // namespace lyrecast
