/*
 * Runs one companion character as a set of named states over a single walker and a single
 * animation thread. A script names a state with loose arguments, the router builds it through the
 * factories of the constructor, and the state's begin plays animations whose end handlers lead to
 * the next step or raise a slot on the woodcutter. States share his dialog, current node and
 * backpack flag, and most build a talk starter through makeTalk. Because the thread is shared,
 * each state drops the previous end handler before it plays anything. Start also hooks the hero's
 * walk request, and that hook outlasts stop.
 */
#include "game/characters/TravellerDedaruva.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Errors.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/Walker.h"
#include "game/characters/CharacterStates.h"
#include "game/hero/InterestLine.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Timer.h"

namespace lyrecast {

namespace {

constexpr double kMinSpeedScale = 0.2, kMaxSpeedScale = 3;
// Passed to the timer when UpsetState begins; a story that starts sooner suppresses the upset
// animation.
constexpr double kUpsetDelay = 1;

// Talk nodes from a state argument: a list of numbers, a single number, or nothing.
std::vector<int> nodesOf(const zorv::ScriptArgs& args, std::size_t i) {
    std::vector<int> nodes;
    // A missing argument gives an empty list, which Sit and Upset take as no talk and standingTalk
    // replaces by his current node.
    if (i >= args.size()) return nodes;
    const zorv::Value& a = args[i];
    if (a.isNumber()) nodes.push_back(static_cast<int>(a.asNumber()));
    // Script tables count from 1, so k runs from 1 up to and including the size: a table of 4 and
    // 7 gives the nodes 4 and 7. The cast drops fractions, so 3.9 becomes 3.
    if (a.isTable())
        for (std::size_t k = 1; k <= a.asTable().size(); ++k) nodes.push_back(static_cast<int>(a.get(k).asNumber()));
    return nodes;
}

// Only a real boolean true counts; a number, a string or a missing argument reads as false.
bool flagOf(const zorv::ScriptArgs& args, std::size_t i) { return i < args.size() && args[i].isBool() && args[i].asBool(); }

InstructionList listOf(const zorv::ScriptArgs& args, std::size_t i) {
    // Missing and nil both mean an empty list, so the conversion below is never handed nil.
    if (i >= args.size() || args[i].isNil()) return {};
    return instructionsFromValue(args[i]);
}

using RangeHandler = zorv::Fn<void(const std::string&, const zorv::Vector3&)>;

}  // namespace

// ------------------------------------------------------------------- states

// A woodcutter state: its start first empties his thread's end handler (so
// nothing a state left behind runs in the next). A talk state keeps its talk
// starter in talk_, which setDialog reaches.
class TravellerDedaruva::WoodcutterState : public State {
public:
    // The state keeps a plain reference to the woodcutter, so it must not be used once he is gone.
    WoodcutterState(TravellerDedaruva& w, const char* name) : State(name), w_(w) {}
    // Final, so that a derived state puts its work in begin and cannot skip the clearing. The
    // clearing has to come first, because begin may set a new end handler through playAnimation.
    void start() final {
        w_.thread_.onDead.clear();
        begin();
    }
    // Does nothing while the state has no talk or he has no dialog. It reads the dialog from the
    // woodcutter, who must have stored it before this call.
    void onSetDialog() {
        if (talk_ && w_.dialog_) talk_->setDialog(*w_.dialog_);
    }
    // Null until the state has made a talk; the pointer is borrowed and goes with the state.
    DialogStarter* starter() const { return talk_.get(); }

protected:
    virtual void begin() = 0;
    // Accepts a missing talk, for the states that make one only when they were given nodes.
    void stopTalk() {
        if (talk_) talk_->stop();
    }
    TravellerDedaruva& w_;
    std::shared_ptr<DialogStarter> talk_;
};

// Chopping: chops in a loop and looks up at the hero when she is near.
class TravellerDedaruva::ChoppingState : public WoodcutterState {
public:
    ChoppingState(TravellerDedaruva& w, std::vector<int> nodes)
        : WoodcutterState(w, "Chopping") {
        talk_ = w.makeTalk(w.dialog_, std::move(nodes));
        // Kept as a member because stop must unhook the same function that begin hooked.
        actionEnd_ = lifeline_.bind<void(const std::string&)>([this](const std::string& action) { ended(action); });
        notice_ = lifeline_.bind([this] { w_.thread_.setCurrent(kNotice); });
        chop_ = lifeline_.bind([this] { w_.thread_.setCurrent(kChopLoop); });
        // Her arrival does not cut the chop short: it only changes what ended picks next. If she
        // comes halfway through a chop, that chop plays out, and its end then starts the notice.
        on<const std::string&, const zorv::Vector3&>("onInRange", RangeHandler([this](const std::string& r, const zorv::Vector3&) {
            if (r == kNearRange) afterChop_ = notice_;
        }));
        // Her leaving drops the pending notice. An empty thread has no action end to wait for, so
        // the chop must be started directly; otherwise it is queued behind the notice.
        on<const std::string&, const zorv::Vector3&>("onOutOfRange", RangeHandler([this](const std::string& r, const zorv::Vector3&) {
            if (r != kNearRange) return;
            afterChop_ = {};
            if (!w_.thread_.isPlaying())
                chop_();
            else
                afterNotice_ = chop_;
        }));
    }
    void begin() override {
        // The story slots are wired before the talk starts, and the end hook is set before the
        // first chop, so neither an early story nor the first chop's end is missed.
        w_.raiseStoriesOf(*talk_);
        talk_->start();
        hookFunction(&w_.thread_, &zorv::CutsceneThread::onActionEnd, actionEnd_);
        // A follow-up left from an earlier run of this same state object must not carry over.
        afterNotice_ = {};
        w_.thread_.setCurrent(kChopLoop);
    }
    void stop(const zorv::ScriptArgs&) override {
        // Unhooked first: an action end reaching ended after the switch would put a chop on the
        // thread that the next state uses.
        unhookFunction(&w_.thread_, &zorv::CutsceneThread::onActionEnd, actionEnd_);
        talk_->stop();
        talk_->onStoryDone.clear();
    }

private:
    // The chop plays again unless something is set to follow it; the notice
    // is followed only by what is set.
    void ended(const std::string& action) {
        if (action == kChopLoop) {
            (afterChop_ ? afterChop_ : chop_)();
        } else if (action == kNotice && afterNotice_) {
            // Copied before the call, so the routine that runs stays whole even if the member
            // changes meanwhile.
            const zorv::Fn<void()> next = afterNotice_;
            next();
        }
    }

    zorv::Fn<void(const std::string&)> actionEnd_;
    // notice_ and chop_ are fixed routines set once; afterChop_ and afterNotice_ are the current
    // choice of follow-up, where empty means the default for that action.
    zorv::Fn<void()> notice_, chop_, afterChop_, afterNotice_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// Raises onGetReady as the action begins and onGotReady when the thread's action ends. The end
// handler captures the woodcutter, not the state, since nothing in it needs the state.
class TravellerDedaruva::GetReadyState : public WoodcutterState {
public:
    explicit GetReadyState(TravellerDedaruva& w) : WoodcutterState(w, "GetReady") {}
    void begin() override {
        TravellerDedaruva* w = &w_;
        w_.thread_.setCurrent(kGetReady);
        w_.thread_.onDead = zorv::Fn<void()>([w] {
            // Cleared before onGotReady is raised, so a handler that a listener sets there, for
            // instance by switching state, is not wiped afterwards.
            w->thread_.onDead.clear();
            safeCall(w->onGotReady);
        });
        // Raised last: a listener may switch state, and nothing here touches the state after it.
        safeCall(w_.onGetReady);
    }
};

// Travel: his own director walks the list; he stays in the state at its end.
// Walking and standing frames by the direction he last took, his steps'
// sound while he moves; range events named "near" reach the director.
class TravellerDedaruva::TravelState : public CharacterTravelState {
public:
    TravelState(TravellerDedaruva& w, InstructionList list)
        : CharacterTravelState(w.runtime_, directedBy(w), heroEntityOf(w.hero_), std::move(list), w.thread_, &w,
                               [&w](int node) { w.currentNode = node; }),
          w_(w) {
        // The direction is remembered for the standing frame. After "NW", a speed of 0 shows
        // "travelStandingNW" with the backpack and "nb_travelStandingNW" without it.
        on<const std::string&>("onDirection", [this](const std::string& d) {
            w_.updateTravelAnimation(d);
            direction_ = d;
        });
        on<double>("onSpeed", [this](double speed) {
            // This record is what selects reads later; without it he would never count as standing
            // still and could not be selected.
            recordSpeed(w_.walker_, speed);
            if (speed == 0) {
                w_.walker_.setAnimation(kView, (w_.hasBackpack ? "travelStanding" : "nb_travelStanding") + direction_);
                w_.walkSound.stop();
            } else {
                w_.walkSound.start(w_.walker_.getPosition());
            }
        });
        on<const std::string&, const zorv::Vector3&>("onInRange", RangeHandler([this](const std::string& r, const zorv::Vector3& d) {
            if (r == kNearRange) director().onInRange(r, d);
        }));
        on<const std::string&, const zorv::Vector3&>("onOutOfRange", RangeHandler([this](const std::string& r, const zorv::Vector3& d) {
            if (r == kNearRange) director().onOutOfRange(r, d);
        }));
    }
    // As every state of his, it first drops what his thread was to do when
    // its action ended.
    void start() override {
        // This class does not descend from WoodcutterState, so it repeats the clearing itself,
        // before the base start can set handlers of its own. For the same reason setDialog during
        // travel only stores the dialog for later talks.
        w_.thread_.onDead.clear();
        CharacterTravelState::start();
    }

private:
    // The director's hold on him; a node it snaps him to is his current node.
    static DirectedCharacter directedBy(TravellerDedaruva& w) {
        // Static, because it is called while the base is still being constructed. Replacing
        // setCurrentNode keeps his currentNode in step with the director, which the selection walk
        // and standingTalk depend on.
        DirectedCharacter me = directedCharacter(w);
        me.setCurrentNode = [&w](int node) { w.currentNode = node; };
        return me;
    }

    TravellerDedaruva& w_;
    // The facing used if he stops before any direction was reported.
    std::string direction_ = "E";
};

// Door: 0 unlocking, 1 opening, 2 holding the door.
class TravellerDedaruva::DoorState : public WoodcutterState {
public:
    DoorState(TravellerDedaruva& w, std::string door, bool open) : WoodcutterState(w, "Door"), door_(std::move(door)), open_(open) {
        w.runtime_.scene().get(door_);  // a door the scene lacks is an error at once
    }
    void begin() override {
        TravellerDedaruva* w = &w_;
        // An open door skips the unlocking: the door takes its held frame at once and the state
        // counts as 2, while onOpenedDoor still waits for the end of his own animation.
        if (open_) {
            mini_ = 2;
            door().setAnimation("DoorOpenHold");
            w_.playAnimation("dr_OpenDoorNE", zorv::Fn<void()>([w] { safeCall(w->onOpenedDoor); }));
            return;
        }
        // A closed door runs 0, 1, 2: 0 while he reaches for it, 1 once that animation ends and
        // the door starts to open along with his second one, 2 when that ends too.
        mini_ = 0;
        w_.playAnimation("dr_StandingNEtoOpenDoorNE", lifeline_.bind([this, w] {
                             door().setAnimation("DoorOpen");
                             mini_ = 1;
                             w->playAnimation("dr_OpenDoorNE", lifeline_.bind([this, w] {
                                                  // Set before the slot is raised, so a listener that
                                                  // asks for mini sees 2, and one that switches state
                                                  // leaves nothing to be written afterwards.
                                                  mini_ = 2;
                                                  safeCall(w->onOpenedDoor);
                                              }));
                         }));
    }
    // The door starts closing together with his first animation, and onClosedDoor comes only after
    // his second. He stays in the Door state; leaving it is up to whoever listens.
    void closeDoor() {
        TravellerDedaruva* w = &w_;
        door().setAnimation("DoorOpentoDoorClose");
        w_.playAnimation("dr_DoorCloseNE", zorv::Fn<void()>([w] {
                             w->playAnimation("dr_standingNEtoOpenDoorNE",
                                              zorv::Fn<void()>([w] { safeCall(w->onClosedDoor); }));
                         }));
    }
    int mini() const { return mini_; }

private:
    // Looked up by name on each use, so the state holds no reference to the entity between calls.
    zorv::Entity& door() const { return w_.runtime_.scene().get(door_); }
    std::string door_;
    bool open_;
    int mini_ = 0;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// Moves through "sitting", "sit", "standing" and "stand". Without the sitting flag he sits down
// first and reaches "sit" when that animation ends; with it he takes the held frame and is in
// "sit" at once. The range "near" switches between the notice and the idle frame, without changing
// that step.
class TravellerDedaruva::SitState : public WoodcutterState {
public:
    SitState(TravellerDedaruva& w, bool sitting, std::vector<int> nodes)
        : WoodcutterState(w, "Sit"), sitting_(sitting), nodes_(std::move(nodes)) {
        w.setHasBackpack(false);
        on<const std::string&, const zorv::Vector3&>("onInRange", RangeHandler([this](const std::string& r, const zorv::Vector3&) {
            if (r != kNearRange) return;
            notice();
        }));
        on<const std::string&, const zorv::Vector3&>("onOutOfRange", RangeHandler([this](const std::string& r, const zorv::Vector3&) {
            if (r != kNearRange) return;
            // The thread is emptied before the idle frame is set, so the notice action no longer
            // plays over it.
            w_.thread_.clear();
            idle();
        }));
    }
    void begin() override {
        if (!sitting_) {
            mini_ = "sitting";
            w_.playAnimation("si_StandingtoSittingbyFire", lifeline_.bind([this] {
                                 idle();
                                 mini_ = "sit";
                             }));
        } else {
            w_.walker_.setAnimation(kView, "si_SittingbyFireEHold");
            mini_ = "sit";
            w_.walker_.renotify();
        }
        // Without nodes he sits but cannot be talked to. With nodes the talk starts right away,
        // even while he is still sitting down.
        if (!nodes_.empty()) {
            talk_ = w_.makeTalk(w_.dialog_, nodes_);
            w_.raiseStoriesOf(*talk_);
            talk_->start();
        }
    }
    void stop(const zorv::ScriptArgs&) override { stopTalk(); }
    void notice() {
        // idle turns looping on for the held frame, so it is turned off again before another
        // animation takes over.
        w_.walker_.setAnimationLoop(false);
        w_.thread_.setCurrent(kSitNotice);
    }
    void stand() {
        // Accepted only when fully seated. A call while he is still sitting down is dropped, not
        // queued, and a second call while he rises is ignored, so onStand is raised once.
        if (mini_ != "sit") return;
        mini_ = "standing";
        w_.walker_.setAnimationLoop(false);
        w_.playAnimation("si_sittingatFireEtoStandingE", lifeline_.bind([this] {
                             mini_ = "stand";
                             safeCall(w_.onStand);
                         }));
    }
    const std::vector<int>& talkNodes() const { return nodes_; }
    const std::string& mini() const { return mini_; }

private:
    void idle() {
        w_.walker_.setAnimation(kView, "si_SittingbyFireEHold");
        w_.walker_.setAnimationLoop(true);
    }

    bool sitting_;
    std::vector<int> nodes_;
    std::string mini_ = "stand";
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// He stands, and after kUpsetDelay turns to the upset animation unless a story has begun. A story
// makes him kneel at its start and rise at its end.
class TravellerDedaruva::UpsetState : public WoodcutterState {
public:
    UpsetState(TravellerDedaruva& w, std::vector<int> nodes) : WoodcutterState(w, "Upset"), nodes_(std::move(nodes)) {
        w.setHasBackpack(false);
        // Kept as a member so that stop can clear the timer with the same function begin gave it.
        upset_ = lifeline_.bind([this] {
            // Without this test, a story that starts before the delay is over would have its
            // kneeling animation replaced by the upset one.
            if (!talking_) w_.playAnimation("nb_travelStandingSEupset");
        });
    }
    void begin() override {
        if (!nodes_.empty()) {
            talk_ = w_.makeTalk(w_.dialog_, nodes_);
            // Wired by hand instead of through raiseStoriesOf, because the animations belong to
            // the story's start and end. It answers true without raising his onStoryStart, so a
            // listener there cannot refuse this story.
            talk_->onStoryStart = lifeline_.bind<bool()>([this] {
                w_.playAnimation("nb_travelStandingEtoKneelingE");
                talking_ = true;
                return true;
            });
            talk_->onStoryDone = lifeline_.bind([this] {
                w_.playAnimation("nb_KneelingEtoStandingE");
                talking_ = false;
                // Raised after the state has finished its own work, as a listener may switch state
                // here.
                safeCall(w_.onStoryDone);
            });
            talk_->start();
        }
        w_.playAnimation("nb_travelStandingSE");
        w_.runtime_.timer().setTimeout(upset_, kUpsetDelay);
    }
    void stop(const zorv::ScriptArgs&) override {
        // A timeout still pending would otherwise play the upset animation over the next state.
        w_.runtime_.timer().clearTimer(upset_);
        stopTalk();
    }

private:
    std::vector<int> nodes_;
    bool talking_ = false;
    zorv::Fn<void()> upset_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// A story makes him kneel and then cheer; when it is done he stands up and goes on to SitState
// with the same nodes, so he can be talked to again by the fire. Neither his onStoryStart nor his
// onStoryDone is raised from here.
class TravellerDedaruva::CheerTalkState : public WoodcutterState {
public:
    CheerTalkState(TravellerDedaruva& w, std::vector<int> nodes) : WoodcutterState(w, "CheerTalk"), nodes_(std::move(nodes)) {
        w.setHasBackpack(false);
    }
    void begin() override {
        // Without nodes nothing plays and no talk is made, so he stays as he was and getDialog
        // returns null.
        if (nodes_.empty()) return;
        talk_ = w_.makeTalk(w_.dialog_, nodes_);
        TravellerDedaruva* w = &w_;
        talk_->onStoryStart = zorv::Fn<bool()>([w] {
            w->playAnimation("nb_travelStandingEtoKneelingE",
                             zorv::Fn<void()>([w] { w->playAnimation("rb_KneelSuspenseCheerKneelingE"); }));
            return true;
        });
        // Copied into the routine because the switch to SitState replaces this state, and nodes_
        // with it, while the list is still needed.
        const std::vector<int> nodes = nodes_;
        talk_->onStoryDone = zorv::Fn<void()>([w, nodes] {
            w->playAnimation("nb_KneelingEtoStandingE", zorv::Fn<void()>([w, nodes] {
                                 // Rebuilds the argument list that nodesOf reads: nodes 12 and 15
                                 // become the arguments false and a table of 12 and 15, so he sits
                                 // down first and then has both talk nodes.
                                 zorv::Value list = zorv::Value::table();
                                 for (int n : nodes) list.asTable().push(n);
                                 w->setStateWithName("SitState", {zorv::Value(false), list});
                             }));
        });
        talk_->start();
    }
    void stop(const zorv::ScriptArgs&) override { stopTalk(); }

private:
    std::vector<int> nodes_;
};

// Moves through "kneeling", "kneel", optionally "celebrate", then "standing" and "stand". The
// cheer leads into standing up by itself, so with the flag set onStand comes without any call to
// stand.
class TravellerDedaruva::KneelState : public WoodcutterState {
public:
    KneelState(TravellerDedaruva& w, bool cheer) : WoodcutterState(w, "Kneel"), cheer_(cheer) {}
    void begin() override {
        mini_ = "kneeling";
        w_.playAnimation("nb_travelStandingEtoKneelingE", lifeline_.bind([this] {
                             mini_ = "kneel";
                             if (cheer_) celebrate();
                         }));
    }
    void celebrate() {
        // A repeated call during the cheer would start its animation over.
        if (mini_ == "celebrate") return;
        mini_ = "celebrate";
        w_.playAnimation("rb_KneelSuspenseCheerKneelingE", lifeline_.bind([this] { stand(); }));
    }
    void stand() {
        // Unlike Sit, this is accepted at any step before the rise, even while he is still
        // kneeling down or cheering. Once he is rising or up, further calls are ignored, so
        // onStand is not raised again.
        if (mini_ == "stand" || mini_ == "standing") return;
        mini_ = "standing";
        w_.playAnimation("nb_KneelingEtoStandingE", lifeline_.bind([this] {
                             mini_ = "stand";
                             safeCall(w_.onStand);
                         }));
    }
    const std::string& mini() const { return mini_; }

private:
    bool cheer_;
    std::string mini_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// Talks on his feet with a dialog of its own. The talk is made as the state is built, while the
// backpack goes on only when it starts.
class TravellerDedaruva::StandingTalkState : public WoodcutterState {
public:
    StandingTalkState(TravellerDedaruva& w, const std::optional<std::string>& dialog, std::vector<int> nodes)
        : WoodcutterState(w, "standingTalk") {
        // With no nodes given, the node he is on at this moment is used: an empty list and a
        // currentNode of 7 give a talk at 7. Walking later does not change it.
        if (nodes.empty() && w.currentNode) nodes.push_back(*w.currentNode);
        talk_ = w.makeTalk(dialog, std::move(nodes));
        // Makes the given dialog his for later talks too. None is ignored by setDialog, so an
        // earlier dialog of his stays stored.
        w.setDialog(dialog);
    }
    void begin() override {
        w_.setHasBackpack(true);
        w_.raiseStoriesOf(*talk_);
        talk_->start();
    }
    void stop(const zorv::ScriptArgs&) override {
        // Cleared before the talk is stopped, so an ending caused by the stop itself could not
        // reach his onStoryDone.
        talk_->onStoryDone.clear();
        talk_->stop();
    }
};

// Watches the hero's nodes and hands the stored exit list to TravelState as soon as she is on one
// of the triggers.
class TravellerDedaruva::WaitAndExitState : public WoodcutterState {
public:
    WaitAndExitState(TravellerDedaruva& w, std::vector<int> triggers, zorv::Value exitList)
        : WoodcutterState(w, "WaitAndExit"), triggers_(std::move(triggers)), exit_(std::move(exitList)) {
        // Checked while building, so a scene without her fails at the request for the state and
        // not at the first use of hero_.
        zorv::check(w.hero_ != nullptr, "the woodcutter's WaitAndExit state needs the hero");
        arrived_ = lifeline_.bind<void(int, int)>([this](int node, int) {
            if (isTrigger(node)) leave();
        });
    }
    void begin() override {
        // She may already be standing on a trigger; waiting for onNode alone would miss that until
        // she reached one again.
        if (isTrigger(w_.hero_->currentNode)) {
            leave();
            return;
        }
        hookFunction(w_.hero_, &TravellerRezuze::onNode, arrived_);
    }
    void stop(const zorv::ScriptArgs&) override { unhookFunction(w_.hero_, &TravellerRezuze::onNode, arrived_); }

private:
    bool isTrigger(int node) const { return std::find(triggers_.begin(), triggers_.end(), node) != triggers_.end(); }
    void leave() {
        TravellerDedaruva& w = w_;  // this state goes with the switch
        const zorv::Value list = exit_;
        w.setStateWithName("TravelState", {list});
    }

    std::vector<int> triggers_;
    // Kept as the raw script value; it becomes instructions only when TravelState is built.
    zorv::Value exit_;
    zorv::Fn<void(int, int)> arrived_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

class TravellerDedaruva::StandState : public WoodcutterState {
public:
    StandState(TravellerDedaruva& w, std::optional<int> node, std::string direction)
        : WoodcutterState(w, "Stand"), node_(node), direction_(std::move(direction)) {}
    void begin() override {
        // The snap also updates currentNode. The frame is set after it, so the requested direction
        // is what remains; without a node he just turns where he stands.
        if (node_) w_.snapToNode(*node_);
        w_.setStandingFrame(direction_);
    }

private:
    std::optional<int> node_;
    std::string direction_;
};

// ------------------------------------------------------------- woodcutter

TravellerDedaruva::TravellerDedaruva(Runtime& runtime, TravellerRezuze* hero, TravelCamera* camera,
                                     std::optional<zorv::Colour> colour)
    : TravellerBase(runtime, kView, runtime.scene().cutscenes().createThread(kThread, kEntity)),
      walkSound(runtime, "QOV/Dedaruva/travelling"),
      runtime_(runtime),
      hero_(hero),
      camera_(camera),
      walker_(runtime.scene().getAs<zorv::Walker>(kEntity)),
      thread_(animationThread()),
      router_(runtime, "TravellerDedaruva", kEntity, *this) {
    // Both packages are loaded before any state can be built, since the states play this package's
    // actions and create talk starters from the other.
    runtime.loadPackage(kPackage);
    runtime.loadPackage(DialogStarter::kPackage);
    if (colour) walker_.setColour(*colour);
    link_->woodcutter = this;

    // Each entry is a factory: every request by name builds a new state from its arguments, so
    // nothing carries over from an earlier visit except what he holds himself.
    router_.addState("ChoppingState",
                     [this](const zorv::ScriptArgs& a) -> StatePtr { return std::make_shared<ChoppingState>(*this, nodesOf(a, 0)); });
    router_.addState("GetReadyState", [this](const zorv::ScriptArgs&) -> StatePtr { return std::make_shared<GetReadyState>(*this); });
    router_.addState("TravelState",
                     [this](const zorv::ScriptArgs& a) -> StatePtr { return std::make_shared<TravelState>(*this, listOf(a, 0)); });
    router_.addState("DoorState", [this](const zorv::ScriptArgs& a) -> StatePtr {
        zorv::check(!a.empty() && a[0].isString(), "the woodcutter's DoorState needs the door entity's name");
        return std::make_shared<DoorState>(*this, a[0].asString(), flagOf(a, 1));
    });
    // A plain State without a class of its own, so it has to empty the end handler itself.
    // hasBackpack stays as it is here.
    router_.addState("DropBackpackState", [this](const zorv::ScriptArgs&) -> StatePtr {
        auto s = std::make_shared<State>("DropBackpack");
        s->whenStarted = lifeline_.bind([this] {
            thread_.onDead.clear();
            playAnimation("nb_DropBackPacktoStandingW", lifeline_.bind([this] { safeCall(onDropPack); }));
        });
        return s;
    });
    router_.addState("SitState", [this](const zorv::ScriptArgs& a) -> StatePtr {
        return std::make_shared<SitState>(*this, flagOf(a, 0), nodesOf(a, 1));
    });
    router_.addState("UpsetState",
                     [this](const zorv::ScriptArgs& a) -> StatePtr { return std::make_shared<UpsetState>(*this, nodesOf(a, 0)); });
    router_.addState("CheerTalkState",
                     [this](const zorv::ScriptArgs& a) -> StatePtr { return std::make_shared<CheerTalkState>(*this, nodesOf(a, 0)); });
    router_.addState("KneelState",
                     [this](const zorv::ScriptArgs& a) -> StatePtr { return std::make_shared<KneelState>(*this, flagOf(a, 0)); });
    router_.addState("StandingTalkState", [this](const zorv::ScriptArgs& a) -> StatePtr {
        std::optional<std::string> d;
        if (!a.empty() && a[0].isString()) d = a[0].asString();
        // The nodes are the third argument; the second is not read.
        return std::make_shared<StandingTalkState>(*this, d, nodesOf(a, 2));
    });
    router_.addState("WaitAndExitState", [this](const zorv::ScriptArgs& a) -> StatePtr {
        // A missing exit list becomes an empty table, which gives TravelState no instructions.
        return std::make_shared<WaitAndExitState>(*this, nodesOf(a, 0), a.size() > 1 ? a[1] : zorv::Value::table());
    });
    router_.addState("StandState", [this](const zorv::ScriptArgs& a) -> StatePtr {
        std::optional<int> node;
        if (!a.empty() && a[0].isNumber()) node = static_cast<int>(a[0].asNumber());
        // With no arguments he stays in place facing "E"; with 12 and "W" he is put on node 12
        // facing "W".
        const std::string direction = a.size() > 1 && a[1].isString() ? a[1].asString() : "E";
        return std::make_shared<StandState>(*this, node, direction);
    });
}

TravellerDedaruva::~TravellerDedaruva() {
    // The hero's replaced function may outlive him, so the link is cut first and her requests then
    // pass straight to the previous function. The current state is dropped next, while the members
    // it refers to still exist.
    link_->woodcutter = nullptr;
    router_.setState(nullptr);
    router_.stop();
    walkSound.stop();
}

void TravellerDedaruva::start() {
    if (isActive) return;
    isActive = true;
    walker_.setAlpha(1);
    // Installed once only: a start after a stop must not wrap her function a second time.
    if (hero_ && !selectionInstalled_) {
        selectionInstalled_ = true;
        auto link = link_;
        // Allocated before the replacement because the new function has to capture a place for the
        // old one, which is known only once replaceFunction returns. The routine shares ownership
        // of this and of the link, so both last as long as it does.
        auto previous = std::make_shared<zorv::Fn<void(TravellerRezuze_Line*)>>();
        TravellerRezuze* hero = hero_;
        *previous = replaceFunction(hero_->doAutowalkToCursor,
                                    zorv::Fn<void(TravellerRezuze_Line*)>([link, previous, hero](TravellerRezuze_Line* line) {
                                        TravellerDedaruva* w = link->woodcutter;
                                        if (w && w->selects()) {
                                            const DialogStarter::LineSettings& s = w->lineSettings;
                                            // A request may come without a line; she walks to him
                                            // all the same.
                                            if (line)
                                                line->targetInteractable(
                                                    w->walker_, s.scale, s.offset,
                                                    s.duration.value_or(TravellerRezuze_Line::kDefaultDuration),
                                                    TravellerRezuze_Line::Sound::givenOrStandard(s.sound));
                                            // Reading currentNode is allowed here because selects
                                            // has just confirmed that it is set.
                                            hero->doAutowalkToNode(*w->currentNode, nullptr);
                                            return;
                                        }
                                        if (*previous) (*previous)(line);
                                    }));
    }
    router_.start();
}

// The hero's function stays replaced, but with isActive false selects refuses and her requests
// pass through.
void TravellerDedaruva::stop() {
    if (!isActive) return;
    isActive = false;
    walkSound.stop();
    router_.stop();
}

bool TravellerDedaruva::selects() const {
    if (!isActive || !selectableWhenStopped || !currentNode) return false;
    const std::optional<double> speed = recordedSpeed(walker_);
    if (!speed || *speed != 0) return false;
    const zorv::Vector3 cursor = runtime_.engine().input().getCursorInWorldSpace(0);
    const zorv::Vector3 at = walker_.getPosition();
    // Height is ignored and the limit is exclusive: offsets of 24 and 32 give exactly 40 and do
    // not select him, while 24 and 31 give about 39.2 and do.
    return std::hypot(cursor.x - at.x, cursor.y - at.y) < kSelectDistance;
}

void TravellerDedaruva::setStateWithName(const std::string& key, const zorv::ScriptArgs& args) {
    router_.setStateWithName(key, args);
}

void TravellerDedaruva::setDialog(const std::optional<std::string>& dialog) {
    if (!dialog) return;
    // Stored before the state is told, because onSetDialog reads it from here.
    dialog_ = dialog;
    if (auto* s = router_.currentAs<WoodcutterState>()) s->onSetDialog();
}

void TravellerDedaruva::setHasBackpack(bool has) {
    // The flag and the base's animation types must change together, as TravelState reads the flag
    // for its standing frame. Use this method rather than writing the public field.
    hasBackpack = has;
    setWalkingAnimationType(has ? "travelling" : "nb_travelling");
    setStandingAnimationType(has ? "travelStanding" : "nb_travelStanding");
}

void TravellerDedaruva::scaleTravelSpeed(double scale) {
    // Out of range means no change, not the nearest limit: 5 leaves the speed alone, while 3
    // itself is accepted. The result is written back to the walker, so calls add up: 2 and then 2
    // again gives four times the speed.
    if (scale > kMaxSpeedScale || scale < kMinSpeedScale) scale = 1;
    walker_.setTravelSpeed(walker_.getTravelSpeed() * scale);
}

double TravellerDedaruva::getTravelSpeed() const { return walker_.getTravelSpeed(); }

void TravellerDedaruva::snapToNode(int node) {
    currentNode = node;
    walker_.snapToNode(node);
}

// Unlike snapToNode, this leaves currentNode untouched.
void TravellerDedaruva::moveToNode(int node) { walker_.moveToNode(node); }
void TravellerDedaruva::addLock(int group) { walker_.addLock(group); }
void TravellerDedaruva::removeLock(int group) { walker_.removeLock(group); }
void TravellerDedaruva::darken() { walker_.setColour(CharacterRouter::kCompanionDarkened, true); }
void TravellerDedaruva::startWalkSound() { walkSound.start(walker_.getPosition()); }

void TravellerDedaruva::stand() {
    if (auto* sit = router_.currentAs<SitState>()) sit->stand();
    if (auto* kneel = router_.currentAs<KneelState>()) kneel->stand();
}

void TravellerDedaruva::notice() {
    if (auto* sit = router_.currentAs<SitState>()) sit->notice();
}

void TravellerDedaruva::closeDoor() {
    if (auto* door = router_.currentAs<DoorState>()) door->closeDoor();
}

std::vector<int> TravellerDedaruva::getTalkNodes() const {
    if (auto* sit = router_.currentAs<SitState>()) return sit->talkNodes();
    return {};
}

DialogStarter* TravellerDedaruva::getDialog() const {
    if (auto* cheer = router_.currentAs<CheerTalkState>()) return cheer->starter();
    return nullptr;
}

void TravellerDedaruva::playAnimation(const std::string& animation, const zorv::Fn<void()>& then) {
    playCharacterAnimation(thread_, kAnimAction, kAnimElement, kEntity, animation, then, kView, &animationEnd_);
}

std::shared_ptr<DialogStarter> TravellerDedaruva::makeTalk(const std::optional<std::string>& dialog,
                                                           std::vector<int> nodes) {
    DialogStarterSetup setup;
    setup.dialogId = dialog;
    setup.talker = kEntity;
    setup.camera = camera_;
    setup.hero = hero_;
    setup.talkNodes = std::move(nodes);
    auto starter = runtime_.loadObject<DialogStarter>(DialogStarter::kPackage, std::move(setup));
    // Handed over as the starter is made, so a later change to his lineSettings reaches only new
    // starters, while the selection walk reads them afresh on each request.
    starter->lineSettings = lineSettings;
    starter->onStoryDoneDelay = 0;
    return starter;
}

// Bound to his own lifeline and not the state's, since the routines touch only his slots. They
// replace whatever handlers the starter had, so call this before the talk starts.
void TravellerDedaruva::raiseStoriesOf(DialogStarter& starter) {
    starter.onStoryStart = lifeline_.bind<bool()>([this] {
        const std::optional<bool> allowed = onStoryStart();
        // No answer, as when nothing listens, allows the story; only an explicit false refuses it.
        return !allowed || *allowed;
    });
    starter.onStoryDone = lifeline_.bind([this] { safeCall(onStoryDone); });
}

void registerTravellerDedaruva(GameRegistry& registry) {
    registry.addPackage<TravellerDedaruva, TravellerRezuze*, TravelCamera*, std::optional<zorv::Colour>>(
        TravellerDedaruva::kPackage,
        [](Runtime& rt, TravellerRezuze* hero, TravelCamera* camera, std::optional<zorv::Colour> colour) {
            return std::make_shared<TravellerDedaruva>(rt, hero, camera, colour);
        });
}

}  // namespace lyrecast
