// The dog starters of the home region: every member that places and scripts
// the dog (TravellerDog) in the cabin, the estate, the homecoming, the meadow
// and upslopewoods1, one routine per starter name, registered for one scene
// (registerDogStarters(registry, scene)) so only the loaded scene's members exist.
//
// A member creates the dog (setupObject starts it at once; a member that says
// the dog is "loaded" makes it with loadObject and starts it itself, which
// also shows it), puts it on a node, gives it a state by name and, where the
// scene needs it, a small stage machine driven by the hero's arrivals, the
// dog's own arrivals and stand-ups, the gourd's events or the woodcutter's
// readiness. A member that reads the woodcutter ("Dedaruva") or the gourd
// ("Gourd") asks for it before it makes anything, so a retried slot finds
// nothing half done.
//
// The seated members (seats()) only sit the dog on a node facing a way and
// register it. The others, by scene:
//   cabin       startMeetDog, startWaitingDog (register "Duvozidi"),
//               startLeadGateDog(stage), startPuzzleFetchDog(stage),
//               startKeyDog, startTutorialDuvozidi, startUpslope1Duvozidi
//   meadow      startPuzzleFetchDog (the dog comes with the collected gourd)
//   upslopewoods1  startPuzzleFetchDog (registers "Duvozidi"),
//               startKeyDog(doorIsOpened)
//   homecoming  startBrightMoonDog
//   secret3_hollowtree  startBrightMoonDog (asks for "Grave"): below stage 5
//               from node 2 to the grave's node 13, barking (stage 4); at 5
//               sitting there; the grave's story told raises a lower stage
//               to 5 and sits the dog
//
// Saved: the cabin's own root key "tutorialDogStage" (0 walk in and sit,
// 1 sitting, 2 running about barking, 3 sitting after the gourd) and the
// shared "brightDogStage" (persistence.common; the homecoming's dog raises it
// to 4). Every other stage lives for the scene.
//
// The bright-moon dog of the moon-phase world (startBrightMoonDog,
// brightRows()): the stage (common "brightDogStage"; a value outside 0 to 6
// reads as 0) picks the row's first case that holds it; the case's dog is
// placed on its node, at once or shown after its delay, and travels to a
// node or fetches the hero to its lead destination; a case with a tour makes
// a TourGuide of its pairs (the dog unpettable for the visit). Then the
// stage becomes the row's stageAfter unless it stands at 5 (the dog at the
// grave) or 6 (gone): those are never lowered. A stage no case holds shows
// no dog. (The homecoming's member keeps its own reading: it raises a stage
// below 5 to 4 and leaves any other as it is.)
//
// dogWalkWhenDedaruvaGetsReady: when the woodcutter has got ready, a sitting
// dog gets up and, at its first stand only, walks to node 31 (the cabin's way
// to the woods); a dog in any other state (still leading, fetching) sets off
// for node 31 at once, since only the sit state can get up.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lyrecast {

class GameRegistry;
class TravellerDedaruva;
class TravellerDog;

namespace dogs {

// A member that sits the dog on a node and registers it.
struct Seat {
    const char* scene;
    const char* starter;
    int node;
    const char* direction;  // the sit state's direction
    const char* registers;  // the quest manager's name for the dog
    bool darkened = false;
};

const std::vector<Seat>& seats();

// One case of a scene's bright-moon dog, for the stages from to to.
struct BrightCase {
    int fromStage, toStage;
    double delay = 0;                // seconds before the dog is shown
    int node;                        // where it is placed
    std::optional<int> lead = {};    // its lead destination
    std::optional<int> travelTo = {};
    bool fetch = false;              // FetchState once placed (no travel)
    std::vector<std::pair<int, int>> tour = {};
};

struct BrightRow {
    const char* scene;
    std::vector<BrightCase> cases;
    int stageAfter;
};

const std::vector<BrightRow>& brightRows();

inline constexpr int kBrightStageAtGrave = 5;
inline constexpr int kBrightStageGone = 6;

// The node running about draws from, never the dog's own.
inline constexpr int kRunAboutNodes[] = {12, 11, 9};
inline constexpr int kCabinWoodsExit = 31;
inline constexpr int kMeadowCabinExit = 31;

}  // namespace dogs

void dogWalkWhenDedaruvaGetsReady(TravellerDog& dog, TravellerDedaruva& dedaruva);

// Registers the dog members of the scene (none when it has none).
void registerDogStarters(GameRegistry& registry, const std::string& scene);

}  // namespace lyrecast
