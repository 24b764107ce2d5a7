// The ghoul's haunting record and its reset hooks.
//
// The haunting of quiet scenes remembers across scenes and launches where the
// ghoul last appeared; other parts (a gourd's catch, scene set-ups) clear that
// memory and restart the haunting countdown without knowing whether the
// running scene has a haunter. This file holds what they call; the haunter
// itself builds on it.
//
// Where its state lives:
//   - the haunting record: the save key "GhoulHaunter_persist" of the common
//     branch, a table { hauntedRooms = [scene name, ...] }, made empty by the
//     first routine that needs it. A record (or a list) that is not a table in
//     the save is a DataError naming the key; the save is left as it was;
//   - the reset hook: GhoulHaunterHooks, one object per scene (a scene object
//     of the runtime, so it goes with the scene and the next scene starts
//     with the empty hook again).
//
//   GhoulHaunter_clearHauntedRooms(rt)  hauntedRooms becomes an empty list;
//                                       works in any scene
//   GhoulHaunter_resetTimer(rt)         calls the scene's reset hook: nothing
//                                       until a haunter has put its own
//                                       countdown restart in place (the last
//                                       one put in wins)
//
// Package "GhoulHaunter": its constructor "GhoulHaunter_hooks" () returns the
// scene's hooks as the gourds see them (GourdHaunting, game/songmagic/Gourd.h),
// and "GhoulHaunter" (ghoul, hero, camera, entranceNode, moonPosition) the
// haunter below.
//
// GhoulHaunter: the haunting of a quiet scene.
//   Countdown: the persistent timer "GhoulHaunter" (launch only). start()
//   arms it when shouldHaunt: in a scene not on the record with no music, the
//   apparition falls due waitTime after the timer's start (at once when that
//   has passed); with music, a poll every 5 s, and the first silent poll
//   restarts the timer and arms a full waitTime; in a haunted scene the tint
//   "GhoulHaunter_overlay" gets base alpha 0.25 and the ghoul comes 15 s
//   after the start. When it falls due the timer is cleared and the haunter
//   waits for a calm moment: under control and standing at once; without
//   control, 2 s after control comes back; moving, 5 s after she stops.
//   Apparition (appear): nothing while music plays; else the ghoul rises as
//   mist at the entrance node and chases her to the cue "Knots" (begun at
//   every chase start); the record then holds this scene only (haunt) or
//   nothing.
//   Capture (the ghoul's onKill): drawing the sword before 6 s sends her to
//   the bone-soldier battle 2 s later (already drawn: at 4.2 s); not drawn,
//   she is killed at 6 s and taken to the cabin (or this scene is loaded
//   again, killRezuzeAndReloadScene) 2 s later. The sword listener is taken
//   out as soon as the kill or the battle begins, so only one of them runs.
//   stop() and the reset (GhoulHaunter_resetTimer) cancel the 2 s and 5 s
//   waits that are running, not only their marks, so no apparition follows.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Callback.h"
#include "engine/Math.h"
#include "game/hero/RezuzeKiller.h"
#include "game/runtime/PersistentTimer.h"
#include "game/songmagic/Gourd.h"

namespace zorv {
class CutsceneThread;
class Entity;
}  // namespace zorv

namespace lyrecast {

class AdventureSword;
class BattleNode;
class Emitter;
class GameRegistry;
class Runtime;
class TravelCamera;
class TravellerGhoul;
class TravellerRezuze;

class GhoulHaunterHooks : public GourdHaunting {
public:
    static constexpr const char* kPackage = "GhoulHaunter";
    static constexpr const char* kHooksConstructor = "GhoulHaunter_hooks";
    static constexpr const char* kRecordKey = "GhoulHaunter_persist";
    static constexpr const char* kRoomsKey = "hauntedRooms";

    // The scene's hooks, made on the first request of the scene.
    static std::shared_ptr<GhoulHaunterHooks> of(Runtime& runtime);

    explicit GhoulHaunterHooks(Runtime& runtime) : runtime_(runtime) {}

    void clearHauntedRooms() override;
    void resetTimer() override { resetHook(); }

    // The reset routine of the scene: empty (does nothing) until a haunter
    // replaces it with its own countdown restart.
    zorv::Replaceable<void()> resetHook;

private:
    Runtime& runtime_;
};

void GhoulHaunter_clearHauntedRooms(Runtime& runtime);
void GhoulHaunter_resetTimer(Runtime& runtime);
// The scenes on the record (empty when there is none).
std::vector<std::string> GhoulHaunter_hauntedRooms(Runtime& runtime);

class GhoulHaunter {
public:
    static constexpr const char* kPackage = GhoulHaunterHooks::kPackage;
    static constexpr const char* kTimerName = "GhoulHaunter";
    static constexpr const char* kThread = "GhoulHaunter";
    static constexpr const char* kTiltThread = "GhoulHaunter_tilt";
    static constexpr const char* kOverlay = "GhoulHaunter_overlay";
    static constexpr const char* kFocus = "GhoulHaunter_focus";
    static constexpr const char* kBone = "GhoulHaunter_Bone";
    static constexpr const char* kMoon = "GhoulHaunter_moon";
    static constexpr const char* kBG = "GhoulHaunter_BG";
    static constexpr const char* kEvilGlow = "GhoulHaunter_evilglow";
    static constexpr const char* kEvilGround = "GhoulHaunter_evilground";
    static constexpr const char* kKnots = "Knots";
    static constexpr const char* kSpawnPoint = "onSpawnGhoul";
    static constexpr double kWaitTime = 180, kSideBShortWait = 150, kSideBLongWait = 300;
    static constexpr double kHauntedDelay = 15, kHauntedTint = 0.25, kMusicPoll = 5;
    static constexpr double kControlWait = 2, kStandWait = 5;
    static constexpr double kDrawnCheck = 4.2, kKillAt = 6, kBattleAfterDraw = 2, kLeaveAfterKill = 2;

    // ghoul null: the haunter builds its own (with no quest manager).
    GhoulHaunter(Runtime& runtime, std::shared_ptr<TravellerGhoul> ghoul, TravellerRezuze& hero, TravelCamera* camera,
                 int entranceNode, std::optional<zorv::Vector3> moonPosition);
    ~GhoulHaunter();
    GhoulHaunter(const GhoulHaunter&) = delete;
    GhoulHaunter& operator=(const GhoulHaunter&) = delete;

    void start();
    void stop();
    TravellerGhoul& getGhoul() const { return *ghoul_; }
    void appear(bool haunt = true);
    void spawnGhoul();
    bool isHauntedRoom() const;
    void restoreFromCombat(int node);
    void setBattleElementPositions();
    void killRezuze();
    void onCaught();
    // The countdown restart this haunter puts in the scene's reset hook.
    void resetTimer();

    bool shouldHaunt = true;
    bool shouldRestoreFromCombat = true;
    bool killRezuzeAndReloadScene = false;
    bool doTiltHint = false;
    double waitTime = kWaitTime;
    zorv::Slot<void()> onAppear;

    // What is armed now, for those who watch the haunting.
    bool apparitionDue() const;
    bool waiting() const;  // a 2 s or 5 s wait runs

    int entranceNode() const { return entrance_; }
    PersistentTimer& persistentTimer() { return timer_; }
    RezuzeKiller& killer() { return killer_; }

private:
    AdventureSword* sword() const;
    void armDue(double delay);
    void fallDue();
    void calm();
    void listenControl();
    void listenSpeed();
    void unlisten();
    void cancelWaits();
    void timedAppear();
    void startBattle();
    void dropSwordListener();
    void clearRecordedScene();

    Runtime& runtime_;
    TravellerRezuze& hero_;
    TravelCamera* camera_;
    std::shared_ptr<TravellerGhoul> ghoul_;
    int entrance_;
    std::optional<zorv::Vector3> moon_;
    RezuzeKiller killer_;
    PersistentTimer timer_;
    zorv::CutsceneThread& thread_;
    zorv::CutsceneThread& tiltThread_;
    std::shared_ptr<BattleNode> marker_;
    std::shared_ptr<GhoulHaunter*> self_;
    bool wait2Mark_ = false, wait5Mark_ = false;
    bool controlHooked_ = false, speedHooked_ = false, chaseHooked_ = false, swordHooked_ = false;
    zorv::Fn<void()> due_, poll_, wait2_, wait5_, control_, unhookControl_, chase_, spawn_;
    zorv::Fn<void(double)> speed_;
    zorv::Fn<void()> caughtBg_, caughtBattleIn_, caughtLine_, drawnCheck_, kill_, battle_, leave_, sparksEnd_;
    zorv::Fn<void()> depthBack_;
    zorv::Fn<void(bool)> swordDrawn_, firstSheath_;
    std::shared_ptr<Emitter> smashSparks_, smashSpikes_;
    double heroDepth_ = 0;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// Registers the package "GhoulHaunter": the hooks' constructor and the
// haunter's (TravellerGhoul* or null, TravellerRezuze*, TravelCamera*, int,
// std::optional<zorv::Vector3>).
void registerGhoulHaunter(GameRegistry& registry);

}  // namespace lyrecast
