// The meadow ("mountainmeadow"): the first explorable scene of a new game and
// the home of the yellow trigon, between the cabin (the exit to the east,
// nodes 31, 28, 30 into the cabin's node 0) and the song gate to the grove.
//
// Load: touchable shrubs ("shrubSmallDarkA1".."9", "shrubLargeA", "shrubLargeA1"
// .."3") and the eight sheep facing W W E W W W E E.
// Start, in this order: hero and camera; bag and sword; the cabin exit, the
// only member of the exit list registered as "Exits" (SceneExits of
// scenes/shared/TrigonVictory.h; made before the quests,
// so its entrance walk may have begun when the starters run); the interesting
// props (flag pole, the two eye sculptures, the sun); the quests; a playing
// "Dark Flute" lowered to 0.2; "GlowGroup" lit on a "day" theme; the adventure
// set-up; a story on each sheep the starters left; two flower-bit emitters
// unless the theme is "gloom"; the splash on "WaterBox"; the fade-in.
//
// The opening's starters (the meeting quest calls them on a new game's first
// visit):
//   startIntro              the teleport: the hero stopped on node 9 facing
//                           "SE", the bank "QOV/Teleport", no automatic
//                           entrance, full crop bars ("Crop"), the camera at
//                           zoom 2 in cinema mode on "IntroFocus"; the thread
//                           "intro" plays "intro", whose point
//                           "startIntroText" plays "introText" on a thread of
//                           its own; the music fades; at the end the camera,
//                           the hero and the player's control come back and
//                           the bars slide out.
//   startDog                the dog barking on node 38 facing "W"
//                           ("Duvozidi"); while it barks, her arrival at node
//                           37, or petting it (1.1 s later), sends it leading
//                           to the cabin exit (31).
//   startRockVododazuz      the story girl sitting on her rock (node 1, facing
//                           "SW", talk node 6, kneeling to talk) with the
//                           dialog given ("Vododazuz"); she stands when the
//                           hero reaches node 41 and sits again at node 40.
//   startControlsTutorial   the controls tutorial (ControlsTutorial.h); no
//                           zoom for the visit.
// The gate, the gate dog and the sheep gourd are MeadowGate.h's, the yellow
// trigon's starters YellowMiracle.h's; the music, weather, prop and fetch-dog
// rows are the shared families'.
#pragma once

#include <memory>

#include "scenes/shared/TrigonVictory.h"
#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;
class Runtime;
class TravelCamera;
class TravellerRezuze;

inline constexpr const char* kMeadowScene = "mountainmeadow";

// What the meadow's start built that its starters share (a scene object).
struct MeadowCast {
    std::shared_ptr<TravellerRezuze> hero;
    std::shared_ptr<TravelCamera> camera;

    static MeadowCast& of(Runtime& rt);
};

// Its exits, the table its start and its starters build (the song gate's way to the safe room among them).
const ExitTable& mountainMeadowExits();
void registerMountainMeadow(GameRegistry& registry);

}  // namespace lyrecast
