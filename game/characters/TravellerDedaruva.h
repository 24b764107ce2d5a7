// The woodcutter Dedaruva: the companion who chops wood and talks, guides the
// hero along instruction lists, works doors, sits by the fire, kneels and
// cheers. One walker of the scene, "DedAruva_fella", driven by a machine of
// named states (CharacterRouter, the six companion events); he has no
// reactions of his own outside the states.
//
// States (key for setStateWithName -> getStateName):
//   "ChoppingState"(talk nodes)           -> "Chopping"   chops; looks up when she is near
//   "GetReadyState"()                     -> "GetReady"   onGetReady, then onGotReady
//   "TravelState"(list = empty)           -> "Travel"     his own director walks it
//   "DoorState"(door entity, open?)       -> "Door"       unlock, open, hold; closeDoor()
//   "DropBackpackState"()                 -> "DropBackpack"  onDropPack
//   "SitState"(sitting = false, nodes?)   -> "Sit"        by the fire; stand(); talkable with nodes
//   "UpsetState"(nodes?)                  -> "Upset"      kneels to talk
//   "CheerTalkState"(nodes)               -> "CheerTalk"  its story's end sits him down (Sit)
//   "KneelState"(cheer at once)           -> "Kneel"      celebrate(), stand()
//   "StandingTalkState"(dialog, _, nodes?) -> "standingTalk"  talks standing (nodes: his node)
//   "WaitAndExitState"(triggers, exit list) -> "WaitAndExit"  Travel once she reaches a trigger
//   "StandState"(node?, direction)        -> "Stand"
// Building Sit, Upset or CheerTalk takes his backpack off; starting
// standingTalk puts it on. The backpack picks the base's walk and stand
// types: "travelling"/"travelStanding" with it, "nb_travelling"/
// "nb_travelStanding" without.
//
// Chopping: "Dedaruva_chopLoop" plays on his thread and plays again whenever
// it ends with nothing set to follow it; while she is inside "near" the end of
// the chop plays "Dedaruva_notice" instead (he finishes the chop, then looks
// up); when she leaves, chopping goes on at once when the thread is empty,
// else after the notice ends.
//
// Selection walk: once started (with a hero) he replaces her
// doAutowalkToCursor for the rest of the scene. While he is active,
// selectableWhenStopped, standing still (his entity's recorded `speed` is 0:
// a woodcutter who has not walked yet has none) and the cursor lies less than
// 40 from him (x and y), her interest line targets him and she walks to his
// currentNode; every other request passes on unchanged.
//
// Talk states (Chopping, Sit, Upset, CheerTalk, standingTalk) make a talk
// starter with his dialog (setDialog; standingTalk's own), his entity, the
// camera, the hero and the talk nodes, his lineSettings and story-done delay 0.
// setDialog tells the current state, whose starter then takes the dialog.
//
// Scene content: the walker "DedAruva_fella" with the range "near" on the
// hero. Package "TravellerDedaruva": "Dedaruva_animation" (element `a`),
// "Dedaruva_chopLoop", "Dedaruva_notice", "Dedaruva_sitNoticeLoop" and
// "DedAruvaGetReady"; his thread is "DedAruva". He is the tour guide's
// TourGuideCharacter (he offers no petting; the tour's flag is only kept).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Callback.h"
#include "engine/Math.h"
#include "engine/Value.h"
#include "engine/Walker.h"
#include "game/characters/CharacterRouter.h"
#include "game/hero/TravellerBase.h"
#include "game/hero/TravellerDirector.h"
#include "game/story/DialogStarter.h"

namespace zorv {
class CutsceneThread;
}

namespace lyrecast {

class GameRegistry;
class Runtime;
class TravelCamera;
class TravellerRezuze;
class TravellerRezuze_Line;

class TravellerDedaruva : public TravellerBase, public CharacterSlots, public TourGuideCharacter {
public:
    static constexpr const char* kPackage = "TravellerDedaruva";
    static constexpr const char* kEntity = "DedAruva_fella";
    static constexpr const char* kView = "Dedaruva";
    static constexpr const char* kThread = "DedAruva";
    static constexpr const char* kAnimAction = "Dedaruva_animation";
    static constexpr const char* kAnimElement = "a";
    static constexpr const char* kChopLoop = "Dedaruva_chopLoop";
    static constexpr const char* kNotice = "Dedaruva_notice";
    static constexpr const char* kSitNotice = "Dedaruva_sitNoticeLoop";
    static constexpr const char* kGetReady = "DedAruvaGetReady";
    static constexpr const char* kNearRange = "near";
    static constexpr double kSelectDistance = 40;

    // hero may be null (a scene shows him without her); colour, when given,
    // tints his entity at once (not its children).
    TravellerDedaruva(Runtime& runtime, TravellerRezuze* hero, TravelCamera* camera,
                      std::optional<zorv::Colour> colour = std::nullopt);
    ~TravellerDedaruva() override;

    void start();
    void stop();

    void setStateWithName(const std::string& key, const zorv::ScriptArgs& args) override;
    void setStateWithName(const std::string& key) { setStateWithName(key, {}); }
    void setState(StatePtr state) { router_.setState(std::move(state)); }
    std::optional<std::string> getStateName() const { return router_.getStateName(); }
    const StatePtr& currentState() const { return router_.currentState(); }
    void setPettable(bool pettable) override { isPettable = pettable; }

    // A dialog: his from now on, and the current state's starter's. None: nothing.
    void setDialog(const std::optional<std::string>& dialog);
    const std::optional<std::string>& dialog() const { return dialog_; }
    void setHasBackpack(bool has);
    // Multiplies the travel speed; a scale above 3 or below 0.2 counts as 1.
    void scaleTravelSpeed(double scale);
    double getTravelSpeed() const;
    void snapToNode(int node);
    void moveToNode(int node);
    void addLock(int group);
    void removeLock(int group);
    void darken();
    zorv::Walker& getEntity() const override { return walker_; }
    zorv::CutsceneThread& getThread() const { return thread_; }
    void startWalkSound();
    void stopWalkSound() { walkSound.stop(); }

    // Operations of the current state (nothing in a state without them).
    void stand();                       // Sit, Kneel
    void notice();                      // Sit: he looks up and waves ("Dedaruva_sitNoticeLoop")
    void closeDoor();                   // Door
    std::vector<int> getTalkNodes() const;  // Sit
    DialogStarter* getDialog() const;   // CheerTalk's starter

    // Plays "Dedaruva_animation" with the animation, then the routine when it ends.
    void playAnimation(const std::string& animation, const zorv::Fn<void()>& then = {});

    bool isActive = false;
    std::optional<int> currentNode;
    bool hasBackpack = true;
    bool selectableWhenStopped = false;
    bool isPettable = true;
    DialogStarter::LineSettings lineSettings{0.5, {1, 12, -5}, std::nullopt, std::string("QOV/Dedaruva/notice")};
    // The footstep loop: its event (`path`, "QOV/Dedaruva/travelling") and handle.
    WalkLoop walkSound;

    zorv::Slot<bool()> onStoryStart;
    zorv::Slot<void()> onStoryDone, onGetReady, onGotReady, onOpenedDoor, onClosedDoor, onDropPack, onStand;

    TravellerRezuze* hero() const { return hero_; }
    Runtime& runtime() const { return runtime_; }

private:
    class WoodcutterState;
    class ChoppingState;
    class GetReadyState;
    class TravelState;
    class DoorState;
    class SitState;
    class UpsetState;
    class CheerTalkState;
    class KneelState;
    class StandingTalkState;
    class WaitAndExitState;
    class StandState;

    // What the selection routine in the hero's chain reaches; cleared when he goes.
    struct Link {
        TravellerDedaruva* woodcutter = nullptr;
    };

    std::shared_ptr<DialogStarter> makeTalk(const std::optional<std::string>& dialog, std::vector<int> nodes);
    // A talk starter whose story start and end raise his onStoryStart and onStoryDone.
    void raiseStoriesOf(DialogStarter& starter);
    bool selects() const;

    Runtime& runtime_;
    TravellerRezuze* hero_;
    TravelCamera* camera_;
    zorv::Walker& walker_;
    zorv::CutsceneThread& thread_;
    AnimationEnd animationEnd_;  // the end handler its animations leave on thread_
    CharacterRouter router_;
    std::optional<std::string> dialog_;
    std::shared_ptr<Link> link_ = std::make_shared<Link>();
    bool selectionInstalled_ = false;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// Registers "TravellerDedaruva" (TravellerRezuze* hero, TravelCamera* camera,
// std::optional<zorv::Colour> colour).
void registerTravellerDedaruva(GameRegistry& registry);

}  // namespace lyrecast
