// The shore exits of the lake's two banks, "lakeshorelake" and
// "brisklywalking": one exit each that crosses the lake, registered as
// "ShoreNode" before the quests run, and the two starters over it, one code
// over the banks' differences (ShoreRow). Each bank's exit table holds the
// crossing as two rows of one exit: "shore", the way to the other bank, and
// "shorePedestal", the same exit's way to the lake pedestal:
//
//                      lakeshorelake            brisklywalking
//   "shore"            14, 3, 4 ->              32, 28, 29 ->
//                      "brisklywalking" 32      "lakeshorelake" 14
//   "shorePedestal"    "lakecrosspedestal" 0    "lakecrosspedestal" 37
//   startBelieve       the departure            the arrival
//
// getShoreDestination: on moon segment 4 with the pink gourd share at least
// 1, the pedestal row's scene and entry node; otherwise the other bank's.
// It is read when the hero leaves, never when the scene loads.
//
// startShoreExit: the exit's doExit is wrapped; the wrapper sets the exit's
// next scene and entry node from getShoreDestination, then runs the routine
// it kept (the usual exit).
//
// startBelieve, the departure (returns the callbacks with onBelieve): the
// thread "words" and the crop bars (out of view); the exit's doExit is
// replaced (the old one dropped). When the exit fires: the cue
// "pinkDawnLake" begins on any moon but the dark and the bright one, and on
// those only while no music plays; control off and the walk to node 5 on the
// water; the bars in the mode "Rezuze"; the camera's zooms stopped; the thread
// "ZoomOutCamera" plays "believe"; onBelieve; 8 s later the destination is
// stored as the entry node and the scene fades to white into it. The words:
// the first arrival at node 10 plays "showWords" on "words", after it the
// first arrival at node 4 plays "hideWords"; once each per load. The exit's
// own node listener, hooked when the scene started, runs before the words'.
//
// startBelieve, the arrival (returns nothing): the thread "believe" plays
// "doColourOverlay", then "fadeOutColourOverlay" while the hero walks to the
// walk node (28); she is snapped to the enter node (32) with control off at
// once, and gets it back at her first arrival at 28; the exits' entrance
// walk is off for the rest of the scene.
#pragma once

#include <memory>
#include <string>

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;
class QuestManager;
class Runtime;
class StarterCallbacks;
class TransitionNode;
class TravellerRezuze;

struct ShoreRow {
    const ExitRow& crossing;  // "shore"
    const ExitRow& pedestal;  // "shorePedestal"
    bool departure;           // startBelieve: the walk on the water leaves from here
};

inline constexpr const char* kShoreNodeKey = "ShoreNode";
inline constexpr const char* kLakePedestalScene = "lakecrosspedestal";
inline constexpr const char* kBelieveCue = "pinkDawnLake";
inline constexpr int kBelieveWaterNode = 5;
inline constexpr int kWordsShowNode = 10, kWordsHideNode = 4;
inline constexpr double kBelieveFadeDelay = 8;

inline constexpr const char* kShoreExit = "shore";
inline constexpr const char* kShorePedestalExit = "shorePedestal";

// The bank's rows of its exit table; a GameError when one is missing.
ShoreRow shoreRow(const ExitTable& exits, bool departure);

struct ShoreDestination {
    std::string scene;
    int entryNode;
};
ShoreDestination getShoreDestination(Runtime& rt, const ShoreRow& row);

// The bank's shore exit, made and started.
std::shared_ptr<TransitionNode> setupShoreNode(Runtime& rt, TravellerRezuze& hero, const ShoreRow& row);

// Registers startShoreExit and startBelieve for the bank's scene.
void registerShoreStarters(GameRegistry& registry, const std::string& scene, const ShoreRow& row);

}  // namespace lyrecast
