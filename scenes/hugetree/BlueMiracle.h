// The huge tree's blue trigon: the split of the tree by song magic, the
// hand-over to its battle, and the defeat, victory, recovery and solved
// layout the trigon family (scenes/shared/TrigonFamily) gives with the
// tree's rows. The blue gourd quest calls the starters by its trigon state.
//
// startGoldMasterPuzzle, by stage (not saved):
//   0  the closed tree. In song mode the shake hint shows after 10 s
//      ("hintIn" on "shakeHint") and hides 8 s later; leaving song mode
//      hides it and gives the camera its gentle shake back. A shake ending in
//      song mode (the "shakeListener" gadget) strikes the lightning.
//   1  "lightningTree" on "goldmasterPuzzle" (points startPulse, stopPulse,
//      startEyesGlow, startParticles, stopParticles); at its end
//   2  the halves answer: one finger on a half in song mode highlights it
//      (glow thread "<mover>Glow", spotlight); a finger on each half (on a
//      PC any multi-finger report) pulls both along their pinch points at
//      follow speed 4 within their x limits. A finger lifted (on touch
//      devices also a lost pinch) springs both back with a hard camera
//      shake. The left half at its lower limit and the right at its upper,
//      together, rip the tree:
//   3  both stop at their places, "QOV/miracles/treeSplinters_auto", a
//      shake of 10 for 5 s, "treeRip" (point splinterParticles); then
//   4  the descent: "triangleState" 1 for the music, resetMusic, the
//      trigon's action "goldMasterAppears" (points maxMusicVolume,
//      outOfLyrecast, startIlluminationPulse), the battle marker on 35,
//      node 36 closed, the hollow tree shut, onRevealed, the exits blocked;
//      at its end the camera and control back and "MIRACLE3_HUGETREE" in
//      "REZUZE", 3 s later the eyes fade. The first arrival at 35 fades the
//      tree glows; the sword drawn on 35 is the family's first hand-over.
// The split-tree layout (startPostGoldMaster, first step of the others): the
// hollow tree shut, the movers without constraints following their leaders
// at "leftTreeFinal" and "rightTreeFinal", "insideshadow" hidden.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/Callback.h"
#include "engine/Math.h"
#include "scenes/shared/PullHalf.h"

namespace zorv {
class CutsceneThread;
class Entity;
class WorldMover;
}  // namespace zorv

namespace lyrecast {

class GameRegistry;
class PinchPoint;
class PuzzleBase;
class Runtime;
class StarterCallbacks;
class BattleNode;

// The puzzle of one load (a scene object).
struct TreeSplit {
    int stage = 0;
    bool leftAtLimit = false, rightAtLimit = false;
    bool glowsFaded = false;
    std::shared_ptr<PuzzleBase> base;
    std::unique_ptr<PinchPoint> pinchLeft, pinchRight;
    std::unique_ptr<PullHalf> left, right;  // the halves, kTreeHalf
    std::shared_ptr<StarterCallbacks> callbacks;
    std::shared_ptr<BattleNode> marker;
    zorv::CutsceneThread* thread = nullptr;
    zorv::CutsceneThread* hint = nullptr;
    zorv::Fn<void()> hintIn, hintOut, eyesOut;
    bool hintShown = false;
};
const TreeSplit* treeSplitOf(Runtime& rt);

namespace bluemiracle {
inline constexpr double kHintDelay = 10, kHintShown = 8, kEyesDelay = 3;
inline constexpr double kRipShake = 10, kRipShakeSeconds = 5;
inline constexpr int kBattleNode = 35, kClosedNode = 36;
inline constexpr const char* kSplinters = "QOV/miracles/treeSplinters";
inline constexpr const char* kSplintersAuto = "QOV/miracles/treeSplinters_auto";
}  // namespace bluemiracle

// The tree's trigon starters for "hugetree".
void registerBlueMiracle(GameRegistry& registry);

}  // namespace lyrecast
