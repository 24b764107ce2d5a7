// The haunting starters of the home region: the ghoul's timed haunting of a
// quiet scene, the talking graves, and the places that call the ghoul in
// (a haunted grave, the locked grotto door, the way back from the grotto).
// Each one routine over a table of rows by scene:
//   startGhoulHaunting       a GhoulHaunter (it makes its own ghoul) with the
//                            row's entrance node and moon position, started
//                            and registered as "GhoulHaunter"; with the row's
//                            bird-house flash, 10 s after each appearance the
//                            thread "birdHouseGhoul" plays "birdHouseFlash".
//   startGraveGhost          a GraveGhost on the row's grave and glow with its
//                            interest dialog (particles at the row's named
//                            position), registered as "Grave"; while the gold
//                            pedestal burns (goldActive of the branch
//                            "summittowercaves") it is talkable with the row's
//                            line scale, dialog and talk node (the grove's own
//                            grave is made talkable by its pedestals), and
//                            every start of its story raises onTalkedToGrave. A grave with
//                            the haunter link stops (no interest, particles or
//                            talk) when the ghoul is called in.
//   startHauntedGrave        stage 0 waits for the talk (its end, or with
//                            countAtStart its start), 1 for the hero's arrival
//                            at the trigger node, 2 done: the real one calls
//                            the ghoul in (appear) and switched the timed
//                            haunting off at the talk; the fake one plays
//                            "FakeGhoulAppear" on the thread "HauntedGrave"
//                            with her control taken and the zoom restored.
//   startHauntedDoor         stage 0 waits for a try of the locked door (the
//                            hero's onTryDoor: the timed haunting goes off),
//                            1 for the arrival at the trigger node, 2 the
//                            ghoul called in. Asks only that a "Door" stands.
//   startGrottoExitHaunting  the timed haunting off and the ghoul's chase aimed
//                            at the doorway; at the first arrival at the
//                            trigger node the haunting is on again and the
//                            ghoul called in.
//
// The haunter may be missing: the quests withhold the haunting in some visits
// where they still set a grave or its haunting up. The grave and the haunted
// grave of a row with the haunter link therefore look it up may-fail once the
// set-up has run (a zero-second timeout) and link only to one that stands;
// without one the grave never stops for the ghoul and no ghoul comes at the
// trigger node. The door and the grotto exit ask for it (retried until it is
// registered), as they are set up only beside the haunting.
//
// Everything lives for one scene visit; the haunter keeps its countdown and
// haunted-room record across scenes itself.
#pragma once

#include <string>
#include <vector>

namespace lyrecast {

class GameRegistry;
class Runtime;

namespace haunting {

struct HaunterRow {
    const char* scene;
    int entrance;
    const char* moon;       // a named position of the scene; none: the fixed closing action
    bool birdHouseFlash;
};
const std::vector<HaunterRow>& haunterRows();

struct GraveRow {
    const char* scene;
    const char* grave;
    const char* glow;
    const char* interest;
    double lineScale;
    const char* talkDialog;  // none: the scene itself makes it talkable
    int talkNode;
    bool haunterLink;
    const char* particles = "graveParticles";  // the named position of its spume
    double lineOffsetX = 2;
    // The talk's dialog chosen at the set-up (none: talkDialog).
    std::string (*chooseDialog)(Runtime&) = nullptr;
};
const std::vector<GraveRow>& graveRows();
// The hollow tree's grave: at the dark (blue) or bright (pink) moon the
// colour's trigon won, else its five gourds, else neither; any other night
// the ghost's own dialog.
std::string hollowTreeGraveDialog(Runtime& rt);

struct HauntedGraveRow {
    const char* scene;
    int trigger;
    bool fake;  // the fake apparition, counted at the story's start
};
const std::vector<HauntedGraveRow>& hauntedGraveRows();

struct DoorRow {
    const char* scene;
    int trigger;
};
const std::vector<DoorRow>& hauntedDoorRows();

struct GrottoExitRow {
    const char* scene;
    int trigger;
    int chaseTo;
};
const std::vector<GrottoExitRow>& grottoExitRows();

inline constexpr double kBirdHouseDelay = 10;
inline constexpr const char* kBirdHouseThread = "birdHouseGhoul";
inline constexpr const char* kBirdHouseFlash = "birdHouseFlash";
inline constexpr const char* kFakeThread = "HauntedGrave";
inline constexpr const char* kFakeAction = "FakeGhoulAppear";
inline constexpr const char* kDoorThread = "HauntedDoor";

}  // namespace haunting

void registerHauntingStarters(GameRegistry& registry, const std::string& scene);

}  // namespace lyrecast
