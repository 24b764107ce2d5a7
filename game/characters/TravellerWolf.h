// The wolf mother of the upslope woods and the summit head: one walker of the
// scene (its name is given), switched by the scenes between named states.
//
//   "GuardState"()                          "Guard"     plays "travellingSW"
//   "TravelState"(instructions)             "Travel"    a director of its own walks the list;
//                                                       arrivals go to it, ranges do not
//   "ThreatenState"(talkNode, redirectNodes) "Threaten" idles, growls (goToIdle, goToGrowl);
//                                                       with both arguments the hero's walks
//                                                       to a redirect node go to the talk node
//   "StalkState"(entrance, destination, howl) unnamed   snaps to the entrance, walks to the
//                                                       destination, howls there (default) and
//                                                       loops "idle3hearts"
//   "DeadState"()                           unnamed     plays "TravellerWolf_Dead"
//   "RunState"(exit node)                   unnamed     walks to the exit node and hides
//                                                       there (no node: hides at once)
//
// start() routes the walker's onArrivedAt (as onNode), onInRange and
// onOutOfRange to the current state and then to the wolf's slots of those
// names; takes the key "battleResult" out of the save's common branch
// ("killed": DeadState, "run": RunState to exitNode, anything else:
// GuardState); hooks its own reactions on the walker (direction: walk or
// stand frames; speed: recorded in the walker's field "speed", 0 stops the
// walk loop, any other starts it or moves it to the wolf; slow-to-stop: the
// loop stops); and shows it. A guarding wolf then stands in the looping "idle3Hearts" of the sheet
// "wolfmother", set while the walker is muted. stop() stops the loop and the
// state and unhooks all of it.
//
// The threaten redirect is put into the hero's doAutowalkToNode chain by the
// first ThreatenState given both arguments and stays there for the scene; it
// acts only while such a state is current and passes every request on
// unchanged otherwise (so wrappers others added meanwhile keep working). A
// redirected request goes on to the talk node without its interest line,
// which is aimed at the wolf instead (offset (-2, 11, -5), select sound).
//
// Scene content: the walker; the package "TravellerWolf" brings the actions
// "TravellerWolf_anim" (one animation whose state is set for each play),
// "TravellerWolf_idle", "TravellerWolf_growl" and "TravellerWolf_Dead", all
// played on the thread "TW_anim<walker>" with the walker as its subject.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Callback.h"
#include "engine/Walker.h"
#include "engine/Math.h"
#include "engine/Value.h"
#include "game/characters/CharacterRouter.h"
#include "game/hero/TravellerBase.h"

namespace zorv {
class CutsceneThread;
}

namespace lyrecast {

class GameRegistry;
class Runtime;
class TravelCamera;
class TravellerRezuze;

class TravellerWolf : public TravellerBase, public CharacterSlots {
public:
    static constexpr const char* kPackage = "TravellerWolf";
    static constexpr const char* kView = "Wolfmother";
    static constexpr const char* kSheet = "wolfmother";
    static constexpr const char* kThreadPrefix = "TW_anim";
    static constexpr const char* kWalkSound = "QOV/Wolfmother/travelling";
    static constexpr const char* kAnimAction = "TravellerWolf_anim";
    static constexpr const char* kIdleAction = "TravellerWolf_idle";
    static constexpr const char* kGrowlAction = "TravellerWolf_growl";
    static constexpr const char* kDeadAction = "TravellerWolf_Dead";
    static constexpr const char* kBattleResultKey = "battleResult";
    static inline const zorv::Vector3 kLineOffset{-2, 11, -5};

    class ThreatenState;

    // The hero may be null where the wolf only walks and animates; the
    // threaten state and a "waitPassRight" list need her. The camera is kept
    // for the callers' sake and not used.
    TravellerWolf(Runtime& runtime, const std::string& walker, TravellerRezuze* hero, TravelCamera* camera);
    ~TravellerWolf() override;

    void start();
    void stop();

    void snapToNode(int node);
    void moveToNode(int node);
    zorv::Walker& getEntity() const override { return walker_; }
    zorv::CutsceneThread& getThread() const { return thread_; }

    void setStateWithName(const std::string& key, const zorv::ScriptArgs& args = {});
    void setState(StatePtr state);
    std::optional<std::string> getStateName() const { return router_.getStateName(); }
    const StatePtr& currentState() const { return router_.currentState(); }
    // The current state as the threaten state (nullptr in any other state).
    ThreatenState* threatenState() const;

    void startWalkSound();
    void stopWalkSound();
    // Plays the animation through "TravellerWolf_anim" on the wolf's thread
    // and clears the thread's end slot.
    void playAnimation(const std::string& state);

    WalkLoop walkLoop;  // its path is the walk loop event
    // Where a wolf that ran from its battle ("run") goes to hide; none: it
    // hides where it stands.
    std::optional<int> exitNode;

private:
    struct Redirect;
    class TravelState;
    class StalkState;
    class RunState;
    void installRedirect();

    Runtime& runtime_;
    TravellerRezuze* hero_;
    zorv::Walker& walker_;
    zorv::CutsceneThread& thread_;
    CharacterRouter router_;
    std::shared_ptr<Redirect> redirect_;
    bool redirectInstalled_ = false;
    bool started_ = false;
    zorv::Fn<void(const std::string&)> direction_;
    zorv::Fn<void(double)> speed_;
    zorv::Fn<void()> slowToStop_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// The threaten state's operations the scenes call as the hero's node changes.
class TravellerWolf::ThreatenState : public State {
public:
    ThreatenState(TravellerWolf& wolf, std::optional<int> talkNode, std::optional<std::vector<int>> redirectNodes);
    void start() override;
    void stop(const zorv::ScriptArgs& args) override;
    // Only when it growls: plays the idle. Only when it idles: plays the growl.
    void goToIdle();
    void goToGrowl();
    bool growling() const { return growling_; }
    bool redirects() const { return talkNode_ && redirectNodes_; }

private:
    TravellerWolf& wolf_;
    std::optional<int> talkNode_;
    std::optional<std::vector<int>> redirectNodes_;
    bool growling_ = true;
};

// Registers "TravellerWolf" (std::string walker, TravellerRezuze* hero, TravelCamera* camera).
void registerTravellerWolf(GameRegistry& registry);

}  // namespace lyrecast
