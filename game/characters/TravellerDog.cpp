/*
 * Runs a companion dog in the scene as a set of interchangeable states. The dog's constructor
 * gives router_ one factory per state key; a switch builds a fresh state object from the script
 * arguments, and that object drives the shared walker, animation thread and runtime timer through
 * the dog's methods. What must outlast a switch, such as currentNode, direction, shouldFetch and
 * leadDestination, lives on the dog, while counters and flags start anew with the state object.
 * Delayed and hooked routines are bound to a lifeline. Node arrivals are recorded from
 * construction on, but turning and speed reactions are hooked by the first start().
 */
#include "game/characters/TravellerDog.h"

#include <utility>
#include <vector>

#include "engine/Cutscene.h"
#include "engine/Errors.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Walker.h"
#include "game/hero/TravellerRezuze.h"
#include "game/hero/TravellerRezuze_Effects.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/story/DialogStarter.h"

namespace lyrecast {

namespace {

// Spaces Fetch's barks by timer. BarkBurst needs no such period, because there a bark starts when
// the one before it has ended.
constexpr double kFetchBarkPeriod = 0.3;
constexpr double kFirstBarkMin = 1, kFirstBarkMax = 2;
// Shared by Fetch and BarkBurst, so a change here also alters the pauses of Bark and BarkWander.
constexpr double kNextBurstMin = 3, kNextBurstMax = 15;
constexpr double kRewalkDelay = 2;
constexpr double kLeadFetchDelay = 4;
constexpr int kLeadCheckEvery = 5;
constexpr double kDefaultWanderInterval = 4;

// A missing, nil or non-number argument gives nullopt, which leaves the fallback to the caller. A
// fraction is cut toward zero, so 7.9 becomes node 7.
std::optional<int> nodeArg(const zorv::ScriptArgs& args, std::size_t i) {
    if (i >= args.size() || !args[i].isNumber()) return std::nullopt;
    return static_cast<int>(args[i].asNumber());
}

std::optional<std::string> stringArg(const zorv::ScriptArgs& args, std::size_t i) {
    if (i >= args.size() || !args[i].isString()) return std::nullopt;
    return args[i].asString();
}

using RangeHandler = zorv::Fn<void(const std::string&, const zorv::Vector3&)>;

}  // namespace

// ------------------------------------------------------------------ petting

// The petting offer of a state: a talk starter on the dog, made when the
// state is built, whose story start pets the dog instead of telling a story.
class TravellerDog::Petting {
public:
    Petting(TravellerDog& dog, const zorv::Vector3& lineOffset, bool petAnimation)
        : dog_(dog), petAnimation_(petAnimation) {
        DialogStarterSetup setup;
        setup.dialogId = dog.thoughts;
        setup.talker = kEntity;
        setup.hero = &dog.hero_;
        setup.talkNodes = {dog.currentNode};
        starter_ = dog.runtime_.loadObject<DialogStarter>(DialogStarter::kPackage, std::move(setup));
        starter_->lineSettings = DialogStarter::LineSettings{0.5, lineOffset, std::nullopt, std::nullopt};
        pet_ = lifeline_.bind<bool()>([this] {
            // She arrives before her walker reports her stopped, and the stop
            // clears her animation thread: a pet begun then would be wiped
            // (and its thoughts never told), so it waits for the next pass.
            if (dog_.hero_.currentSpeed != 0)
                dog_.runtime_.timer().setTimeout(petLater_, 0);
            else
                pet();
            return false;  // the dog tells no story itself
        });
        petLater_ = lifeline_.bind<void()>([this] { pet(); });
    }
    // end() returns early when no offer is running, so the timer is cleared here as well.
    ~Petting() {
        end();
        dog_.runtime_.timer().clearTimer(petLater_);
    }
    Petting(const Petting&) = delete;
    Petting& operator=(const Petting&) = delete;

    // At the state's start, reading isPettable then. The state's stop ends
    // what its start began, whatever isPettable says by then (the starter
    // lives on with the scene, and a running offer would outlast its state).
    void begin() {
        if (!dog_.isPettable) return;
        begun_ = true;
        starter_->start();
        starter_->onStoryStart = pet_;
    }
    // May be called twice, by the state's stop and again by the destructor: begun_ lets the second
    // call pass without touching the starter.
    void end() {
        if (!begun_) return;
        begun_ = false;
        // Clears the slot only while it still holds this object's routine; a routine that someone
        // else has put there since stays in place.
        if (starter_->onStoryStart == zorv::Slot<bool()>(pet_)) starter_->onStoryStart.clear();
        starter_->stop();
        dog_.runtime_.timer().clearTimer(petLater_);
    }
    DialogStarter& starter() const { return *starter_; }

private:
    void pet() {
        TravellerRezuze_Effects::of(dog_.runtime_, dog_.hero_)->petDog(dog_.thoughts);
        if (petAnimation_) dog_.doPetDogAnimation();
        dog_.hideGlow();
    }

    TravellerDog& dog_;
    bool petAnimation_;
    bool begun_ = false;
    std::shared_ptr<DialogStarter> starter_;
    zorv::Fn<bool()> pet_;
    zorv::Fn<void()> petLater_;
    // Last: every routine handed out does nothing once this object is gone.
    zorv::Lifeline lifeline_;
};

// ------------------------------------------------------------------- states

namespace {

// A dog state: its start first empties the thread's end handler, so nothing a
// state left behind runs in the next.
class DogState : public State {
public:
    DogState(TravellerDog& dog, const char* name) : State(name), dogThread_(dog.getThread()) {}
    // Final, so that a state puts its own work into begin() and cannot skip the clearing of the
    // end handler.
    void start() final {
        dogThread_.onDead.clear();
        begin();
    }

protected:
    virtual void begin() = 0;

private:
    zorv::CutsceneThread& dogThread_;
};

}  // namespace

// Fetch: run to the hero, bark until she comes close, then lead.
class TravellerDog::FetchState : public DogState {
public:
    explicit FetchState(TravellerDog& dog) : DogState(dog, "Fetch"), dog_(dog), petting_(dog, {0, 3, -5}, true) {
        rewalk_ = lifeline_.bind([this] { walkToHero(); });
        burst_ = lifeline_.bind([this] { beginBurst(); });
        bark_ = lifeline_.bind([this] { barkTick(); });
        heroArrived_ = lifeline_.bind<void(int, int)>([this](int, int) {
            if (!close_) walkToHero();
        });
        on<const std::string&, const zorv::Vector3&>("onInRange", RangeHandler([this](const std::string& r, const zorv::Vector3&) { entered(r); }));
        on<const std::string&, const zorv::Vector3&>("onOutOfRange", RangeHandler([this](const std::string& r, const zorv::Vector3&) { left(r); }));
    }

    void begin() override {
        // moving_ is set here, before renotify(), so a range event raised by that call meets a dog
        // already on its way: "wait" halts it and "fetch" does not yet switch to Lead.
        walkToHero();
        hookFunction(&dog_.hero_, &TravellerRezuze::onNode, heroArrived_);
        dog_.walker_.renotify();
        petting_.begin();
    }
    void stop(const zorv::ScriptArgs&) override {
        // The hero outlives this state, so the hook on her has to be taken back by hand.
        unhookFunction(&dog_.hero_, &TravellerRezuze::onNode, heroArrived_);
        Timer& t = dog_.runtime_.timer();
        t.clearTimer(rewalk_);
        t.clearTimer(burst_);
        t.clearTimer(bark_);
        petting_.end();
    }
    Petting& petting() { return petting_; }
    // Stays true from the order to walk until she enters "wait"; reaching the ordered node does
    // not reset it.
    bool movingToHero() const { return moving_; }

private:
    // Toward her node, unless she stands on none yet.
    void walkToHero() {
        // Returning here leaves moving_ and any pending burst as they were. Her next node arrival
        // tries again, as long as she is outside "wait".
        if (dog_.hero_.currentNode == -1) return;
        // Without this a burst timed while the dog stood would go off during the walk, and
        // beginBurst() would cancel the path.
        cancelBurst();
        dog_.moveToNode(dog_.hero_.currentNode);
        moving_ = true;
    }
    // moving_ decides what a range means. While the dog walks, "fetch" is ignored and "wait" halts
    // it; once it stands, "fetch" hands over to Lead, which takes its destination from
    // leadDestination because no argument is passed.
    void entered(const std::string& range) {
        if (range == kWaitRange) {
            close_ = true;
            // A dog that already stands keeps its running burst or pause, so stepping out of
            // "wait" and back in does not restart the barking.
            if (!moving_) return;
            moving_ = false;
            dog_.cancelPathing();
            dog_.runtime_.timer().clearTimer(rewalk_);
            cancelBurst();
            dog_.runtime_.timer().setTimeout(burst_, dog_.runtime_.random().randFloat(kFirstBarkMin, kFirstBarkMax));
        } else if (range == kFetchRange && !moving_) {
            dog_.setStateWithName("LeadState");
        }
    }
    void left(const std::string& range) {
        if (range != kWaitRange) return;
        close_ = false;
        // A standing dog needs no timer: close_ is now false, so her next node arrival sends it
        // after her.
        if (moving_) dog_.runtime_.timer().setTimeout(rewalk_, kRewalkDelay);
    }
    void cancelBurst() {
        dog_.runtime_.timer().clearTimer(burst_);
        dog_.runtime_.timer().clearTimer(bark_);
    }
    void beginBurst() {
        // A real number, counted down by 1 per bark, so fractions round the count up: 2.4 gives
        // barks at 2.4, 1.4 and 0.4, three in all, and the fourth tick finds -0.6 and ends the
        // burst.
        barks_ = dog_.runtime_.random().randFloat(1, 4);
        dog_.cancelPathing();
        dog_.runtime_.timer().setTimer(bark_, kFetchBarkPeriod);
    }
    // The closing tick plays nothing. It stops the repeating timer and starts the pause, which
    // therefore counts from one period after the last bark began.
    void barkTick() {
        if (barks_ > 0) {
            dog_.playAnimation("bark" + dog_.direction);
            barks_ -= 1;
            return;
        }
        Timer& t = dog_.runtime_.timer();
        t.clearTimer(bark_);
        t.setTimeout(burst_, dog_.runtime_.random().randFloat(kNextBurstMin, kNextBurstMax));
    }

    TravellerDog& dog_;
    Petting petting_;
    bool moving_ = false, close_ = false;
    double barks_ = 0;
    zorv::Fn<void()> rewalk_, burst_, bark_;
    zorv::Fn<void(int, int)> heroArrived_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// Lead: walk to the destination, waiting for a lagging hero at every fifth arrival.
class TravellerDog::LeadState : public DogState {
public:
    LeadState(TravellerDog& dog, std::optional<int> destination)
        : DogState(dog, "Lead"), dog_(dog), destination_(destination) {
        // shouldFetch is read when the delay runs out, not when it is set. If it is false by then,
        // the dog stays halted with waiting_ true until she enters "wait".
        fetch_ = lifeline_.bind([this] {
            if (dog_.shouldFetch) dog_.setStateWithName("FetchState");
        });
        on<int, int>("onNode", [this](int node, int) { arrived(node); });
        on<const std::string&, const zorv::Vector3&>("onInRange", RangeHandler([this](const std::string& r, const zorv::Vector3&) {
            if (r != kWaitRange) return;
            close_ = true;
            // A dog that is not waiting is still under way and needs no second order to walk.
            if (waiting_) walkOn();
        }));
        on<const std::string&, const zorv::Vector3&>("onOutOfRange", RangeHandler([this](const std::string& r, const zorv::Vector3&) {
            if (r == kWaitRange) close_ = false;
        }));
    }

    // A destination given as an argument wins and is stored on the dog, so a later Lead without
    // one resumes it: LeadState(12), then Fetch, then LeadState() leads to 12 again. With neither
    // set, the else branch copies empty to empty and the check below throws.
    void begin() override {
        if (!destination_ && dog_.leadDestination)
            destination_ = dog_.leadDestination;
        else
            dog_.leadDestination = destination_;
        if (!destination_) throw zorv::GameError("the dog's Lead state has no destination (and leadDestination is unset)");
        // close_ starts false even when she stands beside the dog, and a "wait" entry event is
        // what sets it. waiting_ is still false here, so such an event does not order the walk
        // early.
        dog_.walker_.renotify();
        walkOn();
    }
    void stop(const zorv::ScriptArgs&) override {
        dog_.cancelPathing();
        dog_.runtime_.timer().clearTimer(fetch_);
    }
    int destination() const { return destination_.value_or(-1); }
    bool waiting() const { return waiting_; }

private:
    // Used for the first order and for going on after a halt. Clearing fetch_ is what calls off
    // the fetch when she comes back in time.
    void walkOn() {
        waiting_ = false;
        dog_.moveToNode(*destination_);
        dog_.runtime_.timer().clearTimer(fetch_);
    }
    void arrived(int node) {
        // The count restarts at the fifth arrival whether or not she is close, so the checks fall
        // on arrivals 5, 10, 15 and so on.
        if (++arrivals_ >= kLeadCheckEvery) {
            arrivals_ = 0;
            if (!close_) {
                dog_.cancelPathing();
                waiting_ = true;
                dog_.runtime_.timer().setTimeout(fetch_, kLeadFetchDelay);
            }
        }
        // Tested even when the same arrival has just halted the dog. In that case fetch_ is
        // already timed, but shouldFetch turns false here, so the timer fires without effect.
        if (node == *destination_) {
            dog_.shouldFetch = false;
            // Comes last, since a handler may switch the state and nothing of this one should run
            // after that.
            safeCall(dog_.onDone);
        }
    }

    TravellerDog& dog_;
    std::optional<int> destination_;
    int arrivals_ = 0;
    bool waiting_ = false, close_ = false;
    zorv::Fn<void()> fetch_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// Travel: the shared director walks the list; at its end the dog stands.
class TravellerDog::TravelState : public DogState {
public:
    TravelState(TravellerDog& dog, InstructionList list) : DogState(dog, "Travel"), dog_(dog), list_(std::move(list)) {
        ended_ = lifeline_.bind([this] { ended(); });
        // Recorded first, so that a state the list switches to knows where it stands.
        on<int, int>("onNode", [this](int node, int from) {
            dog_.currentNode = node;
            dog_.director_->onNode(node, from);
        });
        on<const std::string&, const zorv::Vector3&>("onInRange", RangeHandler([this](const std::string& r, const zorv::Vector3& d) {
            dog_.director_->onInRange(r, d);
        }));
        on<const std::string&, const zorv::Vector3&>("onOutOfRange", RangeHandler([this](const std::string& r, const zorv::Vector3& d) {
            dog_.director_->onOutOfRange(r, d);
        }));
    }

    void begin() override {
        // Set before start(), so the routine is in place even if the list runs out within that
        // call.
        dog_.director_->onOutOfInstructions = ended_;
        // The list is moved out, so one TravelState object can be started once; another trip needs
        // a new object.
        dog_.director_->start(std::move(list_));
    }
    void stop(const zorv::ScriptArgs&) override {
        dog_.unsetRedundantTravelFlag();
        // The director is shared by successive Travel states, so a routine that is not this
        // state's own is left alone.
        if (dog_.director_->onOutOfInstructions == zorv::Slot<void()>(ended_)) dog_.director_->onOutOfInstructions.clear();
        dog_.director_->stop();
    }

private:
    // The nil node makes Stand stay where the dog is instead of snapping. onDone is raised after
    // the switch, so a state chosen by its handler is not replaced by Stand.
    void ended() {
        TravellerDog& dog = dog_;  // this state goes with the switch
        dog.setStateWithName("StandState", {zorv::Value(), zorv::Value(dog.getTravelDirection())});
        safeCall(dog.onDone);
    }

    TravellerDog& dog_;
    InstructionList list_;
    zorv::Fn<void()> ended_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// Sit: sits down facing west or east; getUp stands it again.
class TravellerDog::SitState : public DogState {
public:
    // West is tested and east is the fallback, so "SW" sits toward "W" and "N" toward "E".
    SitState(TravellerDog& dog, const std::string& direction)
        : DogState(dog, "Sit"), dog_(dog), side_(directionHas(direction, 'W') ? "W" : "E"), petting_(dog, {0, 3, -5}, false) {
        dog_.direction = side_;
    }
    void begin() override {
        // The end routine captures the dog and a copy of the side, not this state, which may have
        // been replaced by the time the animation ends. For "W" it plays
        // "travelStandingWtoSittingW" and then holds "SittingW".
        TravellerDog* dog = &dog_;
        const std::string side = side_;
        dog_.playAnimation("travelStanding" + side + "toSitting" + side, zorv::Fn<void()>([dog, side] {
                               dog->walker_.setAnimation(kView, "Sitting" + side);
                               safeCall(dog->onSit);
                           }));
        petting_.begin();
    }
    void stop(const zorv::ScriptArgs&) override { petting_.end(); }
    // Plays the rising animation and leaves the state as it is: the dog remains in Sit, with its
    // petting offer, until someone switches it, for instance from onStand.
    void getUp() {
        TravellerDog* dog = &dog_;
        dog_.playAnimation("Sitting" + side_ + "totravelStanding" + side_, zorv::Fn<void()>([dog] {
                               safeCall(dog->onStand);
                           }));
    }
    const std::string& side() const { return side_; }

private:
    TravellerDog& dog_;
    std::string side_;
    Petting petting_;
};

namespace {

// Bursts of 1 to 4 barks toward a side, one after another, every 3 to 15 s.
// BarkWander's bursts are the same, toward its bark direction.
class BarkBurst {
public:
    using Turn = zorv::Fn<std::string()>;  // the direction of the next bark

    // turn is asked anew before each bark, so the direction may change in the middle of a burst.
    BarkBurst(TravellerDog& dog, Turn turn) : dog_(dog), turn_(std::move(turn)) {
        begin_ = lifeline_.bind<void()>([this] { begin(); });
        next_ = lifeline_.bind<void()>([this] { bark(); });
    }
    ~BarkBurst() { cancel(); }
    BarkBurst(const BarkBurst&) = delete;
    BarkBurst& operator=(const BarkBurst&) = delete;

    // Draws the count and barks at once; the pause comes after a burst, not before the first one.
    void begin() {
        active_ = true;
        left_ = static_cast<int>(dog_.runtime().random().randInt(1, 4));
        bark();
    }
    // Clearing the timer ends a pause, but a bark already playing runs on. Its end still calls
    // next_, and the active_ test in bark() breaks the chain there.
    void cancel() {
        active_ = false;
        dog_.runtime().timer().clearTimer(begin_);
    }

private:
    // Calls itself through the end of each animation. With left_ at 2 it barks, leaving 1, barks
    // again, leaving 0, and the third call starts the pause instead.
    void bark() {
        if (!active_) return;
        if (left_ <= 0) {
            dog_.runtime().timer().setTimeout(begin_, dog_.runtime().random().randFloat(kNextBurstMin, kNextBurstMax));
            return;
        }
        --left_;
        dog_.playAnimation("bark" + turn_(), next_);
    }

    TravellerDog& dog_;
    Turn turn_;
    bool active_ = false;
    int left_ = 0;
    zorv::Fn<void()> begin_, next_;
    // Last: every routine handed out does nothing once this object is gone.
    zorv::Lifeline lifeline_;
};

}  // namespace

// Barks toward one side in bursts until the state stops, and offers petting meanwhile.
class TravellerDog::BarkState : public DogState {
public:
    // Here east is tested and west is the fallback, the reverse of Sit: "N" barks toward "W".
    // side_ is declared before burst_, whose routine reads it.
    BarkState(TravellerDog& dog, const std::string& direction)
        : DogState(dog, "Bark"),
          side_(directionHas(direction, 'E') ? "E" : "W"),
          petting_(dog, {1, 8, -5}, true),
          burst_(dog, BarkBurst::Turn([this] { return side_; })) {
        // doPetDogAnimation() picks its side from direction, so this keeps the petting turned the
        // same way as the barks.
        dog.direction = side_;
    }
    void begin() override {
        burst_.begin();
        petting_.begin();
    }
    void stop(const zorv::ScriptArgs&) override {
        burst_.cancel();
        petting_.end();
    }
    const std::string& side() const { return side_; }

private:
    std::string side_;
    Petting petting_;
    BarkBurst burst_;
};

// Goes round a list of nodes by timer and barks where it arrives. destinationNode links the two
// halves: pass() sets it, and the arrival handler compares against it.
class TravellerDog::BarkWanderState : public DogState {
public:
    // An entry without a direction keeps the bark direction in force from earlier entries or from
    // the state's argument.
    struct Entry {
        int node;
        std::optional<std::string> direction;
    };

    BarkWanderState(TravellerDog& dog, std::vector<Entry> entries, std::string barkDirection, double interval)
        : DogState(dog, "BarkWander"),
          dog_(dog),
          entries_(std::move(entries)),
          barkDirection_(std::move(barkDirection)),
          interval_(interval),
          burst_(dog, BarkBurst::Turn([this] {
              // Walking overwrites direction through turned_, so each bark puts the bark direction
              // back.
              dog_.direction = barkDirection_;
              return barkDirection_;
          })) {
        pass_ = lifeline_.bind([this] { pass(); });
        on<int, int>("onNode", [this](int node, int) {
            // Nodes crossed on the way do not match and start no barking. The reset below keeps a
            // repeated arrival at the same node from starting a second burst.
            if (dog_.destinationNode != node) return;
            dog_.destinationNode.reset();
            burst_.begin();
        });
    }
    void begin() override {
        // The first walk starts at once; without this call the dog would idle for a whole
        // interval.
        pass();
        dog_.runtime_.timer().setTimer(pass_, interval_);
    }
    void stop(const zorv::ScriptArgs&) override {
        dog_.runtime_.timer().clearTimer(pass_);
        burst_.cancel();
    }

private:
    // One pass: the next entry naming another node than the dog's; at most
    // one round of the list.
    void pass() {
        // index_ is kept between passes, so the round goes on where it left off. With nodes 3 and
        // 5 and the dog at 3, this pass skips 3, walks to 5 and leaves index_ at 0, so the next
        // one starts with 3.
        for (std::size_t tried = 0; tried < entries_.size(); ++tried) {
            const Entry& e = entries_[index_];
            index_ = (index_ + 1) % entries_.size();
            // Applied before the node test, so an entry that names the dog's own node still
            // changes the bark direction though it causes no walk.
            if (e.direction) barkDirection_ = *e.direction;
            if (e.node != dog_.currentNode) {
                dog_.moveToNode(e.node);
                dog_.destinationNode = e.node;
                return;
            }
        }
    }

    TravellerDog& dog_;
    std::vector<Entry> entries_;
    std::size_t index_ = 0;
    std::string barkDirection_;
    double interval_;
    BarkBurst burst_;
    zorv::Fn<void()> pass_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// Holds the dog in a standing frame, after a jump to a node when one was given.
class TravellerDog::StandState : public DogState {
public:
    StandState(TravellerDog& dog, std::optional<int> node, std::string direction)
        : DogState(dog, "Stand"), dog_(dog), node_(node), direction_(std::move(direction)), petting_(dog, {0, 3, -5}, true) {}
    void begin() override {
        if (node_) dog_.snapToNode(*node_);
        dog_.setStandingFrame(direction_);
        petting_.begin();
    }
    void stop(const zorv::ScriptArgs&) override { petting_.end(); }

private:
    TravellerDog& dog_;
    std::optional<int> node_;
    std::string direction_;
    Petting petting_;
};

// -------------------------------------------------------------------- dog

TravellerDog::TravellerDog(Runtime& runtime, TravellerRezuze& hero)
    : TravellerBase(runtime, kView, runtime.scene().cutscenes().createThread(kThread, kEntity),
                    &runtime.scene().getAs<zorv::Walker>(kEntity)),
      walkSound(runtime, "QOV/Dog/travelling"),
      runtime_(runtime),
      hero_(hero),
      walker_(runtime.scene().getAs<zorv::Walker>(kEntity)),
      thread_(animationThread()),
      glowThread_(runtime.scene().cutscenes().createThread(kGlowThread, kEntity)),
      router_(runtime, "TravellerDog", kEntity, *this) {
    runtime.loadPackage(kPackage);
    runtime.loadPackage(DialogStarter::kPackage);
    runtime.loadPackage("Storyteller");
    // The director moves the dog through these routines alone. setCurrentNode just records a node,
    // while snapToNode also places the walker there; setStateWithName lets a list item replace the
    // Travel state while the list is running.
    DirectedCharacter me;
    me.moveToNode = [this](int node) { moveToNode(node); };
    me.snapToNode = [this](int node) { snapToNode(node); };
    me.getEntity = [this]() -> zorv::Entity* { return &walker_; };
    me.setCurrentNode = [this](int node) { currentNode = node; };
    me.cancelTravelAnimation = [this] { cancelTravelAnimation(); };
    me.setStateWithName = [this](const std::string& key, const zorv::ScriptArgs& args) { setStateWithName(key, args); };
    // One director serves each Travel state in turn. It begins with an empty list and gets the
    // real one from TravelState's begin().
    director_ = std::make_unique<TravellerDirector>(
        runtime, std::move(me), [this]() -> zorv::Entity* { return &hero_.getEntity(); }, InstructionList{}, &thread_);

    router_.addState("FetchState", [this](const zorv::ScriptArgs&) -> StatePtr { return std::make_shared<FetchState>(*this); });
    router_.addState("TravelState", [this](const zorv::ScriptArgs& a) -> StatePtr {
        // A missing or nil list counts as an empty one and is not an error.
        return std::make_shared<TravelState>(*this, a.empty() || a[0].isNil() ? InstructionList{} : instructionsFromValue(a[0]));
    });
    router_.addState("LeadState",
                     [this](const zorv::ScriptArgs& a) -> StatePtr { return std::make_shared<LeadState>(*this, nodeArg(a, 0)); });
    router_.addState("SitState", [this](const zorv::ScriptArgs& a) -> StatePtr {
        return std::make_shared<SitState>(*this, stringArg(a, 0).value_or("W"));
    });
    router_.addState("BarkState", [this](const zorv::ScriptArgs& a) -> StatePtr {
        // The fallback is the dog's direction at the time of the switch, not at registration.
        return std::make_shared<BarkState>(*this, stringArg(a, 0).value_or(direction));
    });
    router_.addState("BarkWanderState", [this](const zorv::ScriptArgs& a) -> StatePtr {
        std::vector<BarkWanderState::Entry> entries;
        if (!a.empty() && a[0].isTable()) {
            const zorv::Value& list = a[0];
            // Script tables count from 1, hence the bounds. The list {4, {7, "E"}} becomes node 4
            // without a direction and node 7 with "E".
            for (std::size_t i = 1; i <= list.asTable().size(); ++i) {
                const zorv::Value e = list.get(i);
                if (e.isNumber()) {
                    entries.push_back({static_cast<int>(e.asNumber()), std::nullopt});
                } else if (e.isTable() && e.get(1).isNumber()) {
                    // A second element that is not a string is taken as no direction, whereas an
                    // entry without a usable node throws.
                    const zorv::Value d = e.get(2);
                    entries.push_back({static_cast<int>(e.get(1).asNumber()),
                                       d.isString() ? std::optional<std::string>(d.asString()) : std::nullopt});
                } else {
                    throw zorv::GameError("BarkWanderState of the dog: entry " + std::to_string(i) +
                                          " is neither a node nor a {node, direction} pair");
                }
            }
        }
        // Also catches a first argument that is no table. pass() takes its index modulo the list's
        // size and relies on every state having at least one entry.
        zorv::check(!entries.empty(), "BarkWanderState of the dog needs a list of nodes");
        const double interval = a.size() > 2 && a[2].isNumber() ? a[2].asNumber() : kDefaultWanderInterval;
        // A third argument that is not a number has already become the default, so this rejects
        // numbers such as 0 or -1, and NaN too, as it compares false.
        zorv::check(interval > 0, "BarkWanderState of the dog needs an interval above 0");
        return std::make_shared<BarkWanderState>(*this, std::move(entries), stringArg(a, 1).value_or(direction), interval);
    });
    router_.addState("StandState", [this](const zorv::ScriptArgs& a) -> StatePtr {
        return std::make_shared<StandState>(*this, nodeArg(a, 0), stringArg(a, 1).value_or(direction));
    });

    recordNode_ = lifeline_.bind<void(int, int)>([this](int node, int) { currentNode = node; });
    hookFunction(this, &TravellerDog::onNode, recordNode_);
    turned_ = lifeline_.bind<void(const std::string&)>([this](const std::string& d) {
        // direction still holds the old heading during this call and takes the new one afterwards.
        updateTravelAnimation(d);
        direction = d;
    });
    sped_ = lifeline_.bind<void(double)>([this](double speed) {
        recordSpeed(walker_, speed);
        walkSound.follow(speed, getPosition());
    });
}

TravellerDog::~TravellerDog() {
    // The state goes first, while the director, the timer and the hero it may have hooked can
    // still be reached by its stop.
    router_.setState(nullptr);
    router_.stop();
    walkSound.stop();
}

void TravellerDog::start() {
    router_.start();
    // stop() leaves these hooks in place, so the flag keeps a later start() from hooking them a
    // second time.
    if (!reactionsHooked_) {
        reactionsHooked_ = true;
        hookFunction(this, &TravellerDog::onDirection, turned_);
        hookFunction(this, &TravellerDog::onSpeed, sped_);
    }
    walker_.setAlpha(1);
}

// Drops the state and silences the footsteps but does not stop the router, which is left to the
// destructor; start() may follow.
void TravellerDog::stop() {
    router_.setState(nullptr);
    walkSound.stop();
    walker_.setAnimationLoop(false);
}

void TravellerDog::setStateWithName(const std::string& key, const zorv::ScriptArgs& args) {
    router_.setStateWithName(key, args);
}

void TravellerDog::snapToNode(int node) {
    // Recorded at once, before the walker is placed. moveToNode(), by contrast, leaves currentNode
    // alone until an arrival reaches recordNode_.
    currentNode = node;
    walker_.snapToNode(node);
}

void TravellerDog::moveToNode(int node) { walker_.moveToNode(node); }

void TravellerDog::setTravelSpeed(double speed) { walker_.setTravelSpeed(speed); }

void TravellerDog::cancelPathing() {
    cancelTravelAnimation();
    walker_.cancelPathing();
}

const std::string& TravellerDog::getName() const { return walker_.name(); }

zorv::Vector3 TravellerDog::getPosition() const { return walker_.getPosition(); }

void TravellerDog::darken() { walker_.setColour(CharacterRouter::kCompanionDarkened, true); }

// The glow has a thread of its own, so fading it in or out does not replace the animation the dog
// is playing.
void TravellerDog::showGlow() { glowThread_.setCurrent(kGlowIn); }

void TravellerDog::hideGlow() { glowThread_.setCurrent(kGlowOut); }

// There are two pet animations, and a direction without west gets the eastern one: "N" plays
// "petdogSE".
void TravellerDog::doPetDogAnimation() { playAnimation(directionHas(direction, 'W') ? "petdogSW" : "petdogSE"); }

void TravellerDog::startWalkSound() { walkSound.start(getPosition()); }

void TravellerDog::getUp() {
    if (auto* sit = router_.currentAs<SitState>()) sit->getUp();
}

void TravellerDog::playAnimation(const std::string& animation, const zorv::Fn<void()>& then) {
    playCharacterAnimation(thread_, kAnimAction, kAnimElement, kEntity, animation, then, kView, &animationEnd_);
}

void registerTravellerDog(GameRegistry& registry) {
    registry.addPackage<TravellerDog, TravellerRezuze*>(TravellerDog::kPackage, [](Runtime& rt, TravellerRezuze* hero) {
        // Checked before the pointer is dereferenced. The dog keeps a reference, not ownership, so
        // the hero must outlive it.
        zorv::check(hero != nullptr, "TravellerDog needs the hero");
        return std::make_shared<TravellerDog>(rt, *hero);
    });
}

}  // namespace lyrecast
