/*
 * Plays a character who stands, sits, kneels or walks, one state at a time. A router builds the
 * state from a key and script arguments and passes the walker's events to it. The two talking
 * states each own a dialog starter, made from the dialog, camera and hero she has when the state
 * is built, while the walking state runs a director. All of them refer back to her for animations,
 * which run on her one thread, and for the slots her owners listen to, so a state must not outlive
 * her.
 */
#include "game/characters/TravellerVododAzuz.h"

#include <memory>
#include <utility>

#include "engine/Cutscene.h"
#include "engine/Scene.h"
#include "engine/Walker.h"
#include "game/characters/CharacterStates.h"
#include "game/hero/TravellerDirector.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/story/Storyteller.h"

namespace lyrecast {

// ------------------------------------------------------------ talk states

TravellerVododAzuz::TalkState::TalkState(TravellerVododAzuz& girl, std::string name, std::string direction,
                                         std::vector<int> talkNodes)
    : State(std::move(name)), girl_(girl), direction_(std::move(direction)) {
    // Returning here leaves starter_ null, which start(), stop() and dialogChanged() all test for;
    // the state then only strikes its pose.
    if (!girl.dialog_) return;
    DialogStarterSetup setup;
    setup.dialogId = girl.dialog_;
    setup.talker = kEntity;
    setup.camera = girl.camera_;
    setup.hero = girl.hero_;
    setup.talkNodes = std::move(talkNodes);
    starter_ = girl.runtime_.loadObject<DialogStarter>(DialogStarter::kPackage, std::move(setup));
    // The settings are handed over once, at build time; nothing here passes on a later change to
    // girl.lineSettings.
    starter_->lineSettings = girl.lineSettings;
}

// The starter is shared and may live longer than this state. Its handlers, set by SitState, refer
// to the girl, so they are removed here.
TravellerVododAzuz::TalkState::~TalkState() {
    if (!starter_) return;
    starter_->onStoryStart.clear();
    starter_->onStoryDone.clear();
}

// With the dialog set to none, the starter keeps the one it already has.
void TravellerVododAzuz::TalkState::dialogChanged() {
    if (starter_ && girl_.dialog_) starter_->setDialog(*girl_.dialog_);
}

// With direction "E" this loops "travelStandingE". SitState replaces this method without calling
// it, so it plays its own pose and starts the starter itself.
void TravellerVododAzuz::TalkState::start() {
    if (name() && *name() == "Stand") girl_.playLoop("travelStanding" + direction_);
    if (starter_) starter_->start();
}

void TravellerVododAzuz::TalkState::stop(const zorv::ScriptArgs&) {
    if (starter_) starter_->stop();
}

TravellerVododAzuz::SitState::SitState(TravellerVododAzuz& girl, std::string direction, std::vector<int> talkNodes,
                                       bool alreadySitting, bool kneelWhileTalking)
    : TalkState(girl, "Sit", std::move(direction), std::move(talkNodes)),
      alreadySitting_(alreadySitting),
      kneel_(kneelWhileTalking) {}

// The callbacks capture the girl and copies of the direction and flag, never this state, because
// an animation may end after the state has been replaced. For "E", not yet sitting, she plays
// "standingEtosittingE" once and then loops "sittingE".
void TravellerVododAzuz::SitState::start() {
    TravellerVododAzuz& girl = girl_;
    const std::string d = direction_;
    if (alreadySitting_)
        girl.playLoop("sitting" + d);
    else
        girl.playOnce("standing" + d + "tositting" + d, [&girl, d] { girl.playLoop("sitting" + d); });
    if (!starter_) return;
    starter_->onStoryDoneDelay = 0;
    const bool kneel = kneel_;
    // Her own slot is raised before the kneeling begins, so a listener's work comes first. For "E"
    // the chain is "standingEtokneeling", then "kneelingE".
    starter_->onStoryStart = zorv::Fn<bool()>([&girl, d, kneel] {
        safeCall(girl.onStoryStart);
        if (kneel) girl.playOnce("standing" + d + "tokneeling", [&girl, d] { girl.playOnce("kneeling" + d); });
        return true;
    });
    // After kneeling she ends on "travelStandingE" and is not seated again here. Without kneeling
    // no animation is started, so this handler leaves her pose alone.
    starter_->onStoryDone = zorv::Fn<void()>([&girl, d, kneel] {
        safeCall(girl.onStoryDone);
        if (kneel)
            girl.playOnce("kneelingtotravelStanding" + d, [&girl, d] { girl.playOnce("travelStanding" + d); });
    });
    starter_->start();
}

// onStand is raised from the animation's end callback. A listener may switch state there, so the
// callback holds only the girl and touches nothing of this state.
void TravellerVododAzuz::SitState::stand() {
    TravellerVododAzuz& girl = girl_;
    girl.playOnce("sitting" + direction_ + "tostanding" + direction_, [&girl] { safeCall(girl.onStand); });
}

TravellerVododAzuz::KneelState::KneelState(TravellerVododAzuz& girl, std::string direction)
    : State("KneelState"), girl_(girl), direction_(std::move(direction)) {}

void TravellerVododAzuz::KneelState::start() { girl_.playOnce("kneeling" + direction_); }

// Only the end of the name carries the direction: for "W" it is "kneelingtotravelStandingW". As in
// SitState, the callback holds just the girl.
void TravellerVododAzuz::KneelState::stand() {
    TravellerVododAzuz& girl = girl_;
    girl.playOnce("kneelingtotravelStanding" + direction_, [&girl] { safeCall(girl.onStand); });
}

// Travel: her own director; walking and standing frames by the direction she
// last took, the speed recorded; ranges are not passed on.
class TravellerVododAzuz::TravelState : public CharacterTravelState {
public:
    // The base is built before girl_ is set, so everything passed up to it, including the lambda
    // that records the node, uses the parameter girl.
    TravelState(TravellerVododAzuz& girl, InstructionList list)
        : CharacterTravelState(girl.runtime_, directedCharacter(girl), heroEntityOf(girl.hero_), std::move(list),
                               girl.thread_, &girl, [&girl](int node) { girl.currentNode = node; }),
          girl_(girl) {
        // The direction is stored because the speed event does not carry one. If she turns "W" and
        // her speed then drops to 0, the handler below shows the standing frame for "W".
        on<const std::string&>("onDirection", [this](const std::string& d) {
            girl_.updateTravelAnimation(d);
            direction_ = d;
        });
        on<double>("onSpeed", [this](double speed) {
            recordSpeed(girl_.walker_, speed);
            if (speed == 0) girl_.setStandingFrame(direction_);
        });
    }

private:
    TravellerVododAzuz& girl_;
    std::string direction_ = "E";
};

// ------------------------------------------------------------------ the girl

TravellerVododAzuz::TravellerVododAzuz(Runtime& runtime, TravellerRezuze* hero, TravelCamera* camera)
    : TravellerBase(runtime, kView,
                    (runtime.loadPackage(kPackage), runtime.loadPackage(kStorytellerPackage),
                     runtime.scene().cutscenes().createThread(kThread, kEntity)),
                    &runtime.scene().getAs<zorv::Walker>(kEntity)),
      runtime_(runtime),
      hero_(hero),
      camera_(camera),
      walker_(runtime.scene().getAs<zorv::Walker>(kEntity)),
      thread_(animationThread()),
      router_(runtime, "TravellerVododAzuz", kEntity, *this) {
    // Each maker builds a new state from the arguments of that call, so setting the same key again
    // also picks up the dialog she has by then.
    const std::string owner = "TravellerVododAzuz";
    router_.addState("StandState", [this, owner](const zorv::ScriptArgs& args) -> StatePtr {
        const std::string what = owner + " StandState";
        return std::make_shared<TalkState>(*this, "Stand", optionalText(args, 0, what).value_or(std::string()),
                                           optionalNodes(args, 1, what).value_or(std::vector<int>{}));
    });
    router_.addState("SitState", [this, owner](const zorv::ScriptArgs& args) -> StatePtr {
        const std::string what = owner + " SitState";
        // Missing arguments fall back one by one: given only "E", she is already sitting, uses the
        // default talk nodes and does not kneel.
        return std::make_shared<SitState>(*this, optionalText(args, 0, what).value_or(std::string()),
                                          optionalNodes(args, 1, what).value_or(kDefaultSitTalkNodes),
                                          optionalFlag(args, 2, what).value_or(true),
                                          optionalFlag(args, 3, what).value_or(false));
    });
    router_.addState("KneelState", [this, owner](const zorv::ScriptArgs& args) -> StatePtr {
        return std::make_shared<KneelState>(*this,
                                            optionalText(args, 0, owner + " KneelState").value_or(std::string()));
    });
    router_.addState("TravelState", [this](const zorv::ScriptArgs& args) -> StatePtr {
        return std::make_shared<TravelState>(*this, instructionsArg(args, 0));
    });
}

// The state is dropped first, while all her members still exist, because it holds a reference to
// her and its destructor may still clear handlers.
TravellerVododAzuz::~TravellerVododAzuz() {
    router_.setState(nullptr);
    router_.stop();
}

// Alpha is set to 1 at every start, even if she was hidden before; stop() does not hide her again.
void TravellerVododAzuz::start() {
    router_.start();
    walker_.setAlpha(1);
}

void TravellerVododAzuz::stop() {
    unsetRedundantTravelFlag();
    router_.stop();
}

void TravellerVododAzuz::setStateWithName(const std::string& key, const zorv::ScriptArgs& args) {
    router_.setStateWithName(key, args);
}

void TravellerVododAzuz::setState(StatePtr state) { router_.setState(std::move(state)); }

// The dialog must be stored before dialogChanged(), which reads it from her. While she kneels or
// travels there is no talk state to tell, and the next Stand or Sit state picks the dialog up when
// it is built.
void TravellerVododAzuz::setDialog(std::optional<std::string> dialog) {
    dialog_ = std::move(dialog);
    if (auto* talk = currentAs<TalkState>()) talk->dialogChanged();
}

void TravellerVododAzuz::snapToNode(int node) { walker_.snapToNode(node); }
void TravellerVododAzuz::moveToNode(int node) { walker_.moveToNode(node); }
zorv::Vector3 TravellerVododAzuz::getPosition() const { return walker_.worldPosition(); }
void TravellerVododAzuz::darken() { walker_.setColour(kDarkened, true); }

// Both play methods use the same thread and differ in the action; a loop has no end to wait for,
// so playLoop takes no `then`.
void TravellerVododAzuz::playOnce(const std::string& animation, const zorv::Fn<void()>& then) {
    playCharacterAnimation(thread_, kOnceAction, "anim", kEntity, animation, then);
}

void TravellerVododAzuz::playLoop(const std::string& animation) {
    playCharacterAnimation(thread_, kLoopAction, "anim", kEntity, animation);
}

void registerTravellerVododAzuz(GameRegistry& registry) {
    registry.addPackage<TravellerVododAzuz, TravellerRezuze*, TravelCamera*>(
        TravellerVododAzuz::kPackage, [](Runtime& rt, TravellerRezuze* hero, TravelCamera* camera) {
            // The hero and camera go through unchecked because she keeps them as pointers and
            // accepts null for either.
            return std::make_shared<TravellerVododAzuz>(rt, hero, camera);
        });
}

}  // namespace lyrecast
