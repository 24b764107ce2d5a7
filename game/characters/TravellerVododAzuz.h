// The story girl: one walker of the scene, "TSG_VododAzuz", who stands and
// talks, sits and talks (kneeling while she talks, if asked), kneels, or walks
// an instruction list. Starters give her a dialog, place her and switch her by
// state key; owners usually move on when she raises onStand.
//
//   key          name          arguments
//   StandState   "Stand"       direction, talk nodes
//   SitState     "Sit"         direction, talk nodes (3 and 8), already sitting (true),
//                              kneel while talking (false)
//   KneelState   "KneelState"  direction
//   TravelState  "Travel"      instruction list (empty)
//
// Talking. Stand and Sit make a talk starter when they are built, and only if
// she has a dialog then (a state built without one cannot be talked to, even
// after setDialog); the state starts it with itself and stops it with itself,
// and setDialog hands the new dialog to the running one. Stand's starter keeps
// its own story-done delay and raises none of her slots; Sit's has delay 0 and
// raises onStoryStart and onStoryDone (kneeling to talk and standing after it
// when asked). Her line settings: scale 0.5, offset (1, 12, -5).
//
// Sit: already sitting, she loops "sitting"+D; else "standing"+D+"tositting"+D
// plays first. stand() (Sit and KneelState) plays the stand-up and raises
// onStand at its end; the state stays as it is.
//
// Travel: a director of her own (with the hero), walking and standing frames
// by direction (remembered, "E" at first), the speed recorded in the
// entity's field "speed", every arrival recorded in currentNode before her
// onNode. Ranges are not passed to the director. snapToNode leaves currentNode
// alone.
//
// start() routes onClick, onInRange, onOutOfRange, onArrivedAt (as onNode),
// onTravelDirectionChanged (as onDirection) and onTravelSpeedChanged (as
// onSpeed) to the current state and then to her slots, and shows her.
//
// Package "TravellerVododAzuz" (loading it also loads "Storyteller"): the
// actions "TSG_animation" (one-off) and "TSG_loop" (looping), each with an
// element `anim` that is given the animation, played on the thread
// "TravellerVododAzuz"; the sheet "Vododazuz".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/Callback.h"
#include "engine/Walker.h"
#include "engine/Math.h"
#include "engine/Value.h"
#include "game/characters/CharacterRouter.h"
#include "game/hero/TravellerBase.h"
#include "game/story/DialogStarter.h"

namespace zorv {
class CutsceneThread;
}

namespace lyrecast {

class GameRegistry;
class Runtime;
class TravelCamera;
class TravellerRezuze;

class TravellerVododAzuz : public TravellerBase, public CharacterSlots {
public:
    static constexpr const char* kPackage = "TravellerVododAzuz";
    static constexpr const char* kEntity = "TSG_VododAzuz";
    static constexpr const char* kThread = "TravellerVododAzuz";
    static constexpr const char* kView = "Vododazuz";
    static constexpr const char* kOnceAction = "TSG_animation";
    static constexpr const char* kLoopAction = "TSG_loop";
    static inline const zorv::Colour kDarkened{175, 175, 175, 0};
    static inline const std::vector<int> kDefaultSitTalkNodes{3, 8};

    class TalkState;
    class SitState;
    class KneelState;

    // Both may be null: without the hero her talk starters answer taps only.
    TravellerVododAzuz(Runtime& runtime, TravellerRezuze* hero, TravelCamera* camera);
    ~TravellerVododAzuz() override;

    void start();
    void stop();

    void setStateWithName(const std::string& key, const zorv::ScriptArgs& args = {});
    void setState(StatePtr state);
    std::optional<std::string> getStateName() const { return router_.getStateName(); }
    const StatePtr& currentState() const { return router_.currentState(); }
    template <class S>
    S* currentAs() const {
        return router_.currentAs<S>();
    }

    // Her dialog (or none); the running state's talk starter takes it.
    void setDialog(std::optional<std::string> dialog);
    const std::optional<std::string>& dialog() const { return dialog_; }

    void snapToNode(int node);
    void moveToNode(int node);
    zorv::Walker& getEntity() const override { return walker_; }
    zorv::Vector3 getPosition() const;
    zorv::CutsceneThread& getThread() const { return thread_; }
    void darken();

    // Plays the animation once (then runs `then`, when given) or loops it.
    void playOnce(const std::string& animation, const zorv::Fn<void()>& then = {});
    void playLoop(const std::string& animation);

    std::optional<int> currentNode;
    DialogStarter::LineSettings lineSettings{0.5, {1, 12, -5}, std::nullopt, std::nullopt};

    zorv::Slot<void()> onStoryStart, onStoryDone, onStand;

private:
    class TravelState;

    Runtime& runtime_;
    TravellerRezuze* hero_;
    TravelCamera* camera_;
    zorv::Walker& walker_;
    zorv::CutsceneThread& thread_;
    CharacterRouter router_;
    std::optional<std::string> dialog_;
};

// A state she can be talked to in: its starter, made when the state is built
// if she had a dialog then.
class TravellerVododAzuz::TalkState : public State {
public:
    TalkState(TravellerVododAzuz& girl, std::string name, std::string direction, std::vector<int> talkNodes);
    ~TalkState() override;
    // The starter (nullptr when the state was built without a dialog).
    DialogStarter* talkStarter() const { return starter_.get(); }
    const std::string& direction() const { return direction_; }
    void dialogChanged();
    void start() override;
    void stop(const zorv::ScriptArgs& args) override;

protected:
    TravellerVododAzuz& girl_;
    std::string direction_;
    std::shared_ptr<DialogStarter> starter_;
};

class TravellerVododAzuz::SitState : public TalkState {
public:
    SitState(TravellerVododAzuz& girl, std::string direction, std::vector<int> talkNodes, bool alreadySitting,
             bool kneelWhileTalking);
    void start() override;
    // Plays the stand-up; onStand follows its end.
    void stand();
    bool kneelsWhileTalking() const { return kneel_; }

private:
    bool alreadySitting_, kneel_;
};

class TravellerVododAzuz::KneelState : public State {
public:
    KneelState(TravellerVododAzuz& girl, std::string direction);
    void start() override;
    void stand();

private:
    TravellerVododAzuz& girl_;
    std::string direction_;
};

// Registers "TravellerVododAzuz" (TravellerRezuze* hero, TravelCamera* camera).
void registerTravellerVododAzuz(GameRegistry& registry);

}  // namespace lyrecast
