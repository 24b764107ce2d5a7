// The ghoul that hunts the hero: it waits in ambush or off scene, comes in at
// a scene entrance (solid, or as mist rising from the ground), chases her over
// the node graph, follows her from scene to scene, kills her when it reaches
// her and can be turned to stone for a few seconds by a tap in song mode.
//
// One object drives the entities the package "TravellerGhoul" brings into the
// scene: the walker "TG_Ghoul" (a "ghoulwalker" gadget with its Offscene
// table and the ranges "close", "suck" and "antiLyrecastField"), the head
// "TG_Head", the stone "TG_Stone", the mist cloak "TG_mistCloak", the points
// "TG_hands", "TG_chest", "TG_rezuzeChest", the camera point "TG_camera" (a
// "ghoulcamera" gadget) and the spotlight "TG_spotlight"; the threads
// "TG_thread", "TG_cloakThread", "TG_spotlight" and, in the death sequence,
// "TG_caught".
//
// States (setStateWithName key, getStateName name):
//   "AmbushState"(ambushNode, entranceNode)  "Ambush"      the hero reaching ambushNode
//                                                          brings AppearState 1 s later
//   "OffsceneState"(delay, entranceNode)     "Offscene"    resumes a saved chase of this
//                                                          scene at once, else appears
//                                                          after the delay (none: the
//                                                          Offscene row for TG_distance)
//   "AppearState"(entranceNode)              "Appear"      fades in solid, then chases
//   "MistAppearState"(entranceNode)          "MistAppear"  rises as mist, then chases
//   "ChaseState"()                           "Chase"       the chase
//   "EncompassState"()                       "Encompass"   plays "TG_encompass"
//   "PausedState"()                          "Paused"      song-mode pause, stone, break-out
// An entrance of nothing is the hero's entry node of this scene (common
// "enterNode"); a saved entry this scene lacks is said on the log and the
// hero's own node is taken.
//
// Saved in common: TG_scene (the scene of the last chase start), TG_node (the
// walker's last node in a chase; removed at every chase start), TG_distance
// (walker to hero at that node). TravellerGhoul_resetPosition removes the
// first two, so the next off-scene ghoul waits its delay.
//
// A caught hero (her entering "close" in a chase): `onKill` when set, else the
// built-in death: the quest "ReturnMegatome" and the bag item "megatomeItem"
// are removed and the death sequence ends in "megatomb".
//
// The song-mode field forbids song mode while the hero is in it; a chase that
// stops while she is in it gives song mode back.
//
// The camera point takes the camera (cinema on "TG_camera") while the ghoul is
// within its far range; stopping it gives the camera back to the player only
// while the point still holds it, so a capture or the death sequence that has
// framed the hero first keeps its framing.
//
// Off-scene rows: the first row whose Distance is at most the saved distance
// gives the delay. Where none applies (no rows, or every Distance above it)
// the error is logged ("invalid off scene Ghoul data", channel "log") and the
// last row's delay is taken, or 0 without rows, so the scene still starts.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/Callback.h"
#include "engine/GhoulGadgets.h"
#include "engine/Math.h"
#include "engine/Value.h"
#include "game/characters/CharacterRouter.h"
#include "game/hero/TravellerBase.h"

namespace zorv {
class CutsceneThread;
class Entity;
}  // namespace zorv

namespace lyrecast {

class GameRegistry;
class LyrecastMode;
class QuestManager;
class Runtime;
class TravelCamera;
class TravellerRezuze;
class Emitter;

class TravellerGhoul : public TravellerBase, public CharacterSlots {
public:
    static constexpr const char* kPackage = "TravellerGhoul";
    static constexpr const char* kView = "Ghoul";
    static constexpr const char* kWalker = "TG_Ghoul";
    static constexpr const char* kHead = "TG_Head";
    static constexpr const char* kStone = "TG_Stone";
    static constexpr const char* kMistCloak = "TG_mistCloak";
    static constexpr const char* kHands = "TG_hands";
    static constexpr const char* kCameraPoint = "TG_camera";
    static constexpr const char* kChest = "TG_chest";
    static constexpr const char* kRezuzeChest = "TG_rezuzeChest";
    static constexpr const char* kSpotlight = "TG_spotlight";
    static constexpr const char* kThread = "TG_thread";
    static constexpr const char* kCloakThread = "TG_cloakThread";
    static constexpr const char* kSpotlightThread = "TG_spotlight";
    static constexpr const char* kCaughtThread = "TG_caught";
    static constexpr const char* kSceneKey = "TG_scene";
    static constexpr const char* kNodeKey = "TG_node";
    static constexpr const char* kDistanceKey = "TG_distance";
    static constexpr const char* kCloseRange = "close";
    static constexpr const char* kSuckRange = "suck";
    static constexpr const char* kFieldRange = "antiLyrecastField";
    static constexpr const char* kDeathScene = "megatomb";
    static constexpr const char* kReturnQuest = "ReturnMegatome";
    static constexpr const char* kMegatomeItem = "megatomeItem";
    static constexpr const char* kOffsceneError = "invalid off scene Ghoul data";
    static constexpr double kAmbushDelay = 1;
    static constexpr double kMistRiseDelay = 2;
    static constexpr double kStoneSeconds = 5;

    class ChaseState;

    // quests: used only by the built-in death; an owner passing none sets onKill.
    TravellerGhoul(Runtime& runtime, TravellerRezuze& hero, TravelCamera* camera, QuestManager* quests);
    ~TravellerGhoul() override;

    // Wires the events and starts the current state, when one is set; a
    // second start while started does nothing (stop, then start, restarts
    // the state).
    void start();
    void stop();
    bool started() const { return started_; }

    void setStateWithName(const std::string& key, const zorv::ScriptArgs& args = {});
    std::optional<std::string> getStateName() const { return router_.getStateName(); }
    const StatePtr& currentState() const { return router_.currentState(); }
    // The current state as the chase (nullptr in any other state).
    ChaseState* chaseState() const;

    zorv::GhoulWalker& getEntity() const override { return walker_; }
    zorv::CutsceneThread& getThread() const { return thread_; }
    void snapToNode(int node);
    // "TG_Head", "TG_Ghoul" and "TG_mistCloak" at alpha 1.
    void setOpaque();
    void scream();
    void doDeathSequence(const std::string& nextScene);
    // The ghoul's own capture (what a capture does with no onKill set).
    void builtInDeath();

    // The Offscene delay for a distance (see the top for the fallback).
    double offsceneDelay(double distance);

    int currentNode = 0;
    double currentSpeed = 0;
    bool mistMode = false;
    bool cloakVisible = true;
    bool useGhoulCamera = true;
    std::optional<int> chaseToNode;
    zorv::Slot<void()> onKill;
    zorv::Slot<void()> onChase;

    TravellerRezuze& hero() const { return hero_; }
    TravelCamera* camera() const { return camera_; }
    Runtime& runtime() const { return runtime_; }

private:
    class OffsceneState;
    class AmbushState;
    class AppearState;
    class MistAppearState;
    class PausedState;
    friend class ChaseState;
    friend class PausedState;
    friend class MistAppearState;

    void caught();
    int entranceOr(const std::optional<int>& entrance) const;
    void startGroundShadows();
    void stopGroundShadows();

    Runtime& runtime_;
    TravellerRezuze& hero_;
    TravelCamera* camera_;
    QuestManager* quests_;
    zorv::GhoulWalker& walker_;
    zorv::Entity& head_;
    zorv::GhoulCamera& cameraPoint_;
    zorv::CutsceneThread& thread_;
    zorv::CutsceneThread& cloakThread_;
    zorv::CutsceneThread& spotlightThread_;
    std::shared_ptr<LyrecastMode> mode_;
    CharacterRouter router_;
    bool started_ = false;
    zorv::Fn<void()> bubbleStart_, bubbleStop_;
    zorv::Fn<void(double)> speedRecord_;
    zorv::Fn<void()> deathFade_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// The chase, and what owners call on it while it runs.
class TravellerGhoul::ChaseState : public State {
public:
    explicit ChaseState(TravellerGhoul& ghoul);
    ~ChaseState() override;
    void start() override;
    void stop(const zorv::ScriptArgs& args) override;

    void turnToMist();
    void turnToSolid();
    void enableGhoulCamera();
    void disableGhoulCamera();
    void stopSuckParticles();
    zorv::Rect getRezuzeBox() const;
    zorv::Rect getGhoulBox() const;
    // Sends the walker by the follow rule.
    void follow();

private:
    void arrived(int node);
    void movingTo(int node);
    void entered(const std::string& range);
    void left(const std::string& range);
    void fadeCloak(bool in);

    TravellerGhoul& ghoul_;
    std::shared_ptr<Emitter> ground_, smoke_, suck_;
    zorv::Fn<void()> scream_;
    zorv::Fn<void(int)> follow_;
    zorv::Fn<void()> cameraStart_, cameraStop_;
    zorv::Fn<void()> solidShadows_;
    bool running_ = false;
    bool inField_ = false;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// Removes TG_scene and TG_node from the save (TG_distance stays).
void TravellerGhoul_resetPosition(Runtime& runtime);

// Registers "TravellerGhoul" (TravellerRezuze* hero, TravelCamera* camera,
// QuestManager* quests) and its package routine.
void registerTravellerGhoul(GameRegistry& registry);

}  // namespace lyrecast
