// The meadow's yellow trigon: the miracle that reveals it, the hand-over to
// its battle, the lost battle, the victory and the recovery the visit after.
// The gold quest calls the starters by its trigon state (0 hidden: the
// puzzle; 2 in battle: the victory when the battle scene saved "defeated",
// else the defeat; 3 won: the recovery).
//
// startGoldMasterPuzzle  song mode on a node of the list moveableCliff makes
//   the sun and both cliffs moveable. The sun dragged onto its pole snaps
//   (the hero can no longer leave song mode) and locks; 3 s later the cliffs
//   wake (eyes, rocks, ambiance "QOV/env/envForestDusk", the music out). A
//   finger on one eye shows its spotlight and, a second later, a ripple at
//   the other eye; two fingers (one multi-touch on "PC") pull both cliffs
//   apart. With the left at its maximum and the right at its minimum the
//   trigon is revealed (onRevealed): rumble, "triangleState" 1, the exits
//   blocked, the cliffs led to their places, the waterfall, the action
//   goldMasterAppears (its points end song mode and put the hero on node 22
//   with a battle node on 52). The sword drawn on 52: the battle camera,
//   onBattle, a white fade into "combatyellowgoldmaster".
// startGoldMasterDefeat  the solved layout with the trigon, the hero
//   unconscious on node 18, the battle node armed again.
// startGoldMasterVictory  the solved layout and the shared trigon victory
//   (scenes/shared/TrigonVictory) with the meadow's values; ends in
//   "archetype".
// startGoldMasterRecover  the hero wakes on node 51 (a tap starts the getting
//   up), is sick, hears Dedaruva ("DEDARUVA_YELLOWTRIGONCOLLECTED") who then
//   leaves for node 31; at node 19 after that the trigon lights up on the
//   gate (doorTriangleIn, point onTriangleIn) and the gate starts.
// startPedestalBeams  the three pedestal beams by the summit caves' flags.
//
// Sub-states of the recovery: 0 unconscious, 1 getting up, 2 being sick,
// 3 talking to Dedaruva, 4 Dedaruva leaves, 5 the trigon lights the gate.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Callback.h"
#include "scenes/mountainmeadow/RockEmitter.h"
#include "scenes/mountainmeadow/Sun.h"
#include "scenes/shared/PinchPoint.h"
#include "scenes/shared/PullHalf.h"

namespace zorv {
class CutsceneThread;
}

namespace lyrecast {

class BattleNode;
class GameRegistry;
class PuzzleBase;
class QuestManager;
class Runtime;
class StarterCallbacks;
class TravellerDedaruva;

// Registers the meadow's trigon starters for "mountainmeadow".
void registerYellowMiracle(GameRegistry& registry);
// The same starters for a scene of another name (a test fixture with the
// meadow's entities); their callbacks tables are the meadow's rows.
void registerYellowMiracle(GameRegistry& registry, const std::string& scene);

// The puzzle of one visit (a scene object).
struct YellowMiracle {
    std::shared_ptr<PuzzleBase> puzzle;
    std::unique_ptr<Sun> sun;
    std::unique_ptr<PinchPoint> pinchLeft, pinchRight;
    std::unique_ptr<PullHalf> left, right;
    std::vector<std::unique_ptr<RockEmitter>> rocks;
    std::shared_ptr<StarterCallbacks> callbacks;
    std::shared_ptr<BattleNode> battle;
    zorv::CutsceneThread* thread = nullptr;
    zorv::CutsceneThread* storm = nullptr;
    bool signalFlag = false;
    int overlay = 0;  // 0 dark, 1 bright
    bool leftInPlace = false, rightInPlace = false;
    bool revealed = false;
    bool shimmered = false;
    bool battleBegun = false;
    zorv::Fn<void()> signalTimer, hint;
};

// The recovery of one visit (a scene object).
struct YellowRecover {
    int subState = 0;
    bool triangleIn = false;
    std::shared_ptr<TravellerDedaruva> dedaruva;
};

const YellowMiracle* yellowMiracleOf(Runtime& rt);
const YellowRecover* yellowRecoverOf(Runtime& rt);

}  // namespace lyrecast
