// The meadow's song gate, the curious dog around it and the gold gourd hidden
// behind the sheep, with the small starters that hide the sheep and start the
// gold gourds' exodus. The gold quests switch them on from visit to visit.
//
// startGate(locked, showTriangle): the gate exit (47, 19, 46 to
// "summittemple2", node 0; inert until the gate opens) under a
// SimpleLyrecastGate on "gatebars" (tap target "gateEntranceHelper", line
// scale 0.5, offset (0, 0, -5)); the stories on the trigon symbol "hint1"
// ("TriangleInterest") and on the bars ("GateInterest"). With the trigon shown
// the stories become the active ones, "hint1" and "hint1A" light up and the
// gate is active: pressing the symbol in song mode lifts it (with the ripple
// "trigonGateOutlineRipple"), letting go drops it unless it is open. Unlocked
// and shown, it stands open at once, its exit live, and "Dark Flute 2" begins
// over "Trifecta_Fade" or silence. Once unlocked the gate tells no more story.
// Registers "Gate", "TriangleInterest" and "GateInterest".
//
// startCuriousGateDog(state): the dog (a TravellerDog) placed for its state,
// driven by CuriousGateDog below ("CuriousDog"):
//   state  meaning                       placed on  entering it
//   1      wandering in front of the gate  41       every 8 s the wander step
//   2      barking                       21         bark "E" at 21 (travel there
//                                                   first), then every 8 s the
//                                                   bark step
//   3      wanting to go through         51         bark "E" at 47 (travel first)
//   4      coming in from the cabin      29         travel to 21, then state 2
//   5      sitting in the meadow         21         sit "E" at 21 (travel first)
// Wander step: at 41, to 21 turning "SW", "SE", "E"; elsewhere to 41 turning
// "SE", "SW", "W". Bark step: 47 -> 51 barking "W", 51 -> 21 barking "E",
// 21 -> 47 barking "E"; elsewhere nothing. The gate's onUnlocked sends it to 3.
//
// startHidingGourd: the sheep-pair puzzle (pairs 1-5, 2-8, 6-4, 3-7; the sheep
// sing "QOV/Lyrecast/LyrecastYellowSequence" + their note 1 2 4 3 1 3 4 2) and
// the gold gourd "gourd" ("Gourd") that it reveals; the one-time gourd
// tutorial at node 44 (saved as the meadow's "showedGourdTutorial") and the
// sheep hint "TAP_QUESTION" 7 s into song mode until the first sheep tap.
// Leaving song mode drops a hint still pending, so no hint shows outside it.
//
// startHideSheep deletes all eight sheep, startHideSomeSheep all but 2, 4, 7;
// startGourdExodus makes the gold gourds' exodus.
#pragma once

#include <array>
#include <string>

#include "engine/Callback.h"

namespace lyrecast {

class GameRegistry;
class Runtime;
class TravellerDog;

inline constexpr int kMeadowSheepCount = 8;
inline constexpr std::array<const char*, kMeadowSheepCount> kMeadowSheepFacing = {"W", "W", "E", "W",
                                                                                  "W", "W", "E", "E"};
inline constexpr std::array<int, kMeadowSheepCount> kMeadowSheepNotes = {1, 2, 4, 3, 1, 3, 4, 2};
inline constexpr const char* kMeadowSheepNote = "QOV/Lyrecast/LyrecastYellowSequence";
std::string meadowSheepName(int number);  // "sheep1" .. "sheep8"

// The gate dog's controller, registered as "CuriousDog".
class CuriousGateDog {
public:
    static constexpr double kStepPeriod = 8;

    CuriousGateDog(Runtime& runtime, TravellerDog& dog);
    ~CuriousGateDog();
    CuriousGateDog(const CuriousGateDog&) = delete;
    CuriousGateDog& operator=(const CuriousGateDog&) = delete;

    // Places the dog on its state's node (the table above).
    void place(int state);
    // Enters the state; the state it is in already changes nothing.
    void setState(int state);
    int state() const { return state_; }
    TravellerDog& dog() const { return dog_; }

private:
    bool at(int node) const;
    // Walks the dog to the node; `then` runs when it has arrived.
    void travelThen(int node, zorv::Fn<void()> then);
    void travelTurning(int node, std::initializer_list<const char*> turns);
    void bark(const char* direction);
    void wanderStep();
    void barkStep();

    Runtime& runtime_;
    TravellerDog& dog_;
    int state_ = 0;
    zorv::Fn<void()> then_;
    zorv::Fn<void()> arrived_, wander_, barkStep_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

void registerMeadowGate(GameRegistry& registry);

}  // namespace lyrecast
