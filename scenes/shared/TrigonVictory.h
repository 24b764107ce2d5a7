// What the trigon scenes share: the list of exits their trigon starters
// block (registered as "Exits"), and the victory every trigon is won by, one
// sequence on the song clock with each scene's values given as data.
//
// The victory (playTrigonVictory), after the scene has laid out its solved
// scenery:
//   set-up   crop bars; the threads "<thread>" and "<camera thread>"; the
//            hero's maximum health; the hero snapped to the battle node with
//            the sword drawn and held at once (quickStart); the focus at the
//            battle camera position in cinema mode; the collect lights at
//            base alpha 0, pulsing; the trigon shown small at its pickup
//            place with a TriangleHeartBeat; the scene's own dressing
//            (values.dress).
//   stage 0  sword up. Sheathing it (the sword's callback with false) starts
//            the song clock T: music stopped, volume 1, "songState" 0, cue
//            "triangleVictory"; the hero's control taken; the focus follows
//            the trigon in cinema mode, user zoom off; crop bars to level 1;
//            stage 1. (A scene whose music goes on keeps it playing.)
//   T 2      stage 2, she walks to the node before the trigon.
//   T 4      the trigon flies (collectTriangle, camera collectCamera, heart
//            beat lift-off); 2.5 s later she walks under it.
//   T 9      she holds up the megatome (holdUpMegatome); when it ends the
//            flash (holdUpMegatomeFlash) and the rising light
//            (collectIlluminationUp) play, once.
//   T 16.5   at the earliest, and not before the flight has ended: the
//            absorb (absorbTriangle, heartbeat shrinks, a ripple in the
//            trigon's colour), the statistics (the third trigon adds the
//            quest "Concert"), the logbook entry, the progress id and the
//            platform achievement; 1 s later the hold
//            pose with collectIlluminationDown.
//   absorb+2 postCollectTriangle; the hero's action-end slot is cleared.
//   T 28.5   the sword flashes (swordupposeholdflashing, collectZoomInSword).
//   T 29.5   crop bars off, the collect screen with the dialog and colour;
//            when it is done, a black fade to the next scene.
// Sheathing late delays the whole clock (T counts from the sheathing).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace lyrecast {

class QuestManager;
class Runtime;
class TransitionNode;

// The exits a trigon scene's starters block: registered as "Exits".
struct SceneExits {
    std::vector<std::shared_ptr<TransitionNode>> exits;
    void block(bool closed);
};

struct TrigonVictoryValues {
    std::string scene;                // statistics scene
    std::string trigon;               // the trigon entity
    std::string colourName;           // statistics colour ("gold")
    zorv::Colour colour;              // the absorb ripple's colour
    int battleNode = 0, beforeNode = 0, underNode = 0;
    std::vector<int> openNodes;       // given lock group 0 at the set-up
    std::string focus = "IntroFocus";
    std::string cameraPosition = "battleCamera";
    std::string pickupPosition = "trianglePickup";
    double trigonScale = 0.08;
    std::vector<std::string> illuminations;
    int maxHealth = 4;
    std::string thread, cameraThread;
    std::string book, entry, progressId, achievement;  // an empty entry writes none at the absorb
    bool stopMusicFirst = true;       // else the playing music stays, at volume 1
    std::string dialog;               // the collect screen's
    zorv::Colour screenColour;
    std::string nextScene;
    std::function<void(Runtime&)> dress;  // the scene's own dressing at the set-up
};

// The song times of the victory's steps.
namespace victory {
inline constexpr double kWalkBefore = 2, kFly = 4, kWalkUnderDelay = 2.5, kHoldUp = 9, kAbsorb = 16.5,
                        kHoldPoseDelay = 1, kPostCollectDelay = 2, kSwordFlash = 28.5, kScreen = 29.5;
inline constexpr const char* kCue = "triangleVictory";
}  // namespace victory

// Builds the victory of the values in the running scene (see the top).
// Stages: 0 sword up, 1 walking, 2 the trigon flying, 3 waiting for the absorb.
struct TrigonVictory;
std::shared_ptr<TrigonVictory> playTrigonVictory(Runtime& rt, QuestManager& manager, TrigonVictoryValues values);

// The victory's records (the absorb's): the statistics' trigon, the progress
// id, the platform achievement and, with the third trigon, the quest
// "Concert"; each only when missing, so a second call records nothing.
void recordVictory(Runtime& rt, QuestManager& manager, const TrigonVictoryValues& values);

struct TrigonVictoryState {
    int stage = 0;
    bool flightDone = false;
    bool absorbed = false;
    int flashes = 0;
    double startTime = -1;  // the sheathing's game clock; -1 before it
};
const TrigonVictoryState& victoryState(const TrigonVictory& v);

}  // namespace lyrecast
