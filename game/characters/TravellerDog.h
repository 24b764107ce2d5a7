// The dog: the companion that fetches the hero, leads her on, sits, barks and
// wanders, and lets her pet it. One walker of the scene, "TD_Dog", driven by
// a machine of named states (CharacterRouter, the six companion events).
//
// States (key for setStateWithName -> getStateName; * offers petting):
//   "FetchState"()                      -> "Fetch" *
//   "TravelState"(instruction list)     -> "Travel"
//   "LeadState"(destination?)           -> "Lead"
//   "SitState"(direction = "W")         -> "Sit"   * (no pet animation of its own)
//   "BarkState"(direction = facing)     -> "Bark"  *
//   "BarkWanderState"(list, bark direction, interval = 4) -> "BarkWander"
//   "StandState"(node?, direction)      -> "Stand" *
//
//   Fetch --hero enters "fetch" while the dog stands--> Lead
//   Lead  --hero lags at a fifth arrival, 4 s later, while shouldFetch--> Fetch
//   Travel --list ran out--> Stand (facing the last walk direction), onDone
// Every other switch is the owner's (or a "setState" item of a Travel list).
//
// Fetch: walks to the hero's node (again at each node she reaches while
// outside "wait"); her entering "wait" stops it, and 1 to 2 s later a burst of
// barks begins (the count a real drawn from 1 to 4, one bark each 0.3 s while
// it stays above 0), then another burst 3 to 15 s after each. Her leaving
// "wait" while it still walks to her sends it on 2 s later.
// Lead: walks to the destination (or leadDestination), counting arrivals; at
// every fifth one, when she is not inside "wait", it halts and fetches her 4 s
// later unless she comes back into "wait" first. At the destination
// shouldFetch becomes false and onDone is raised.
// Bark: bursts of 1 to 4 barks (a whole number), bark after bark, every 3 to
// 15 s. BarkWander: every interval it walks to the next entry of its list
// (a node, or {node, direction}) that is not where it stands, and barks there;
// when a whole round of the list names only its own node, the pass ends.
//
// Petting: a pettable state makes, when built, a talk starter on the dog
// (dialog `thoughts`, talk node: the dog's node at that moment). Offered from
// the state's start when isPettable holds then, until the state stops: the
// hero's double tap near the dog walks her there and, once she stands, she
// pets it (her petDog, with the thoughts story when `thoughts` is set), the
// dog plays its pet animation (not when sitting) and its glow goes out; the
// starter never tells a story of its own.
//
// Its own reactions (hooked at start): a direction change plays the walk or
// stand frame and becomes `direction`; a speed change is recorded in the
// entity's field `speed` and starts, moves or stops the footstep loop
// "QOV/Dog/travelling". Every arrival sets currentNode.
//
// Scene content: the walker "TD_Dog" with the ranges "wait" and "fetch" on
// the hero. Package "TravellerDog": the action "TD_anim" (element `a`), the
// glow "TD_DogGlow" (a child of the dog) and its actions "TD_glowIn" and
// "TD_glowOut"; its threads are "TD_animThread" and "TD_glow".
// The dog is the tour guide's TourGuideCharacter.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/Callback.h"
#include "engine/Value.h"
#include "engine/Walker.h"
#include "game/characters/CharacterRouter.h"
#include "game/hero/TravellerBase.h"
#include "game/hero/TravellerDirector.h"

namespace zorv {
class CutsceneThread;
}

namespace lyrecast {

class GameRegistry;
class Runtime;
class TravellerRezuze;
class TravellerRezuze_Effects;

class TravellerDog : public TravellerBase, public CharacterSlots, public TourGuideCharacter {
public:
    static constexpr const char* kPackage = "TravellerDog";
    static constexpr const char* kEntity = "TD_Dog";
    static constexpr const char* kView = "Dog";
    static constexpr const char* kThread = "TD_animThread";
    static constexpr const char* kGlowThread = "TD_glow";
    static constexpr const char* kAnimAction = "TD_anim";
    static constexpr const char* kAnimElement = "a";
    static constexpr const char* kGlowIn = "TD_glowIn";
    static constexpr const char* kGlowOut = "TD_glowOut";
    static constexpr const char* kWaitRange = "wait";
    static constexpr const char* kFetchRange = "fetch";

    TravellerDog(Runtime& runtime, TravellerRezuze& hero);
    ~TravellerDog() override;

    void start();
    void stop();

    void setStateWithName(const std::string& key, const zorv::ScriptArgs& args) override;
    void setStateWithName(const std::string& key) { setStateWithName(key, {}); }
    void setState(StatePtr state) { router_.setState(std::move(state)); }
    std::optional<std::string> getStateName() const { return router_.getStateName(); }
    const StatePtr& currentState() const { return router_.currentState(); }
    void setPettable(bool pettable) override { isPettable = pettable; }

    void snapToNode(int node);
    void moveToNode(int node);
    void setTravelSpeed(double speed) override;
    void cancelPathing();
    zorv::Walker& getEntity() const override { return walker_; }
    const std::string& getName() const;
    zorv::Vector3 getPosition() const;
    void darken();
    void showGlow();
    void hideGlow();
    void doPetDogAnimation();
    void startWalkSound();
    void stopWalkSound() { walkSound.stop(); }
    // getUp() of the current Sit state (nothing in any other state).
    void getUp();

    // Plays "TD_anim" with the animation, then the routine when it ends.
    void playAnimation(const std::string& animation, const zorv::Fn<void()>& then = {});

    int currentNode = 0;
    std::string direction = "w";
    bool shouldFetch = true;
    std::optional<int> leadDestination;
    std::optional<std::string> thoughts;
    bool isPettable = true;
    std::optional<int> destinationNode;
    // The footstep loop: its event (`path`, "QOV/Dog/travelling") and handle.
    WalkLoop walkSound;

    zorv::Slot<void()> onDone, onSit, onStand;

    TravellerRezuze& hero() const { return hero_; }
    Runtime& runtime() const { return runtime_; }
    zorv::CutsceneThread& getThread() const { return thread_; }
    TravellerDirector& director() const { return *director_; }

private:
    class Petting;
    class FetchState;
    class LeadState;
    class TravelState;
    class SitState;
    class BarkState;
    class BarkWanderState;
    class StandState;
    friend class Petting;

    Runtime& runtime_;
    TravellerRezuze& hero_;
    zorv::Walker& walker_;
    zorv::CutsceneThread& thread_;
    AnimationEnd animationEnd_;  // the end handler its animations leave on thread_
    zorv::CutsceneThread& glowThread_;
    std::unique_ptr<TravellerDirector> director_;
    CharacterRouter router_;
    bool reactionsHooked_ = false;
    zorv::Fn<void(int, int)> recordNode_;
    zorv::Fn<void(const std::string&)> turned_;
    zorv::Fn<void(double)> sped_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// Registers "TravellerDog" (TravellerRezuze* hero).
void registerTravellerDog(GameRegistry& registry);

}  // namespace lyrecast
