/*
 * Runs the grove's two companions as state machines driven by other objects' events. Each starter
 * builds one object, hands it to the runtime to keep, calls begin() and returns the table through
 * which the object reports. begin() places the companion for the state it was given or has saved
 * and hooks the hero, the warp and whatever else it follows; from there on hooks and timers drive
 * it. The dog's state goes out to the caller through its table, while Dedaruva's stage is written
 * to the scene's own store.
 */
#include "scenes/summittowercaves/GroveCompanions.h"

#include <memory>
#include <optional>
#include <string>

#include "engine/Engine.h"
#include "engine/Persistence.h"
#include "game/characters/GraveGhost.h"
#include "game/characters/TravellerDedaruva.h"
#include "game/characters/TravellerDog.h"
#include "game/hero/AdventureSword.h"
#include "game/hero/TravellerRezuze.h"
#include "game/quests/StarterTable.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Statistics.h"
#include "game/runtime/Timer.h"
#include "game/story/HeroStories.h"
#include "game/story/LogbookDatabase.h"
#include "scenes/shared/LyrecastStone.h"
#include "scenes/shared/WalkLists.h"
#include "scenes/summittowercaves/TrigonGrove.h"

namespace lyrecast {

namespace {
namespace companions {

using CB = std::shared_ptr<StarterCallbacks>;
using zorv::Value;

constexpr const char* kGrove = "summittowercaves";
constexpr const char* kDedaruvaStageKey = "ascentDedaruva";

// ------------------------------------------------------------------ the dog

enum DogState { kComingIn = 0, kAtGold = 1, kWaiting = 3, kAtPink = 4, kAtBlue = 5, kAtWarp = 6 };
constexpr int kDogSeat = 36, kBarkAfterGold = 17, kWarpBark = 22;
constexpr double kDogDelay = 1, kBarkAfterGoldSeconds = 4;

// One visit's dog: its state, its moves and what it listens to.
class GroveDog {
public:
    GroveDog(Runtime& rt, QuestManager& manager, int state)
        : rt_(rt),
          stones_(*manager.get<Stones>("Stones")),
          warp_(*manager.get<StarterCallbacks>("WarpEvents")),
          sword_(*manager.get<AdventureSword>("AdvSword")),
          hero_(*manager.getRezuze()),
          callbacks_(makeStarterCallbacks(kGrove, "startLeadingDog")),
          state_(state) {
        manager.get<GraveGhost>("Grave");
        // Its thoughts are told as the hero's own story when she pets it.
        HeroStories::of(rt, hero_, manager.getCamera());
        dog_ = rt.loadObject<TravellerDog>(TravellerDog::kPackage, &hero_);
        setThoughts();
    }

    // A dog entering in 1, 3 or 6 is put in its place at once, while 0, 4 and 5 wait for the
    // delayed comeIn(). begin() makes no state change of its own, so the caller can still attach
    // to the returned table before the delayed entrance reports one.
    void begin() {
        TravellerDog& d = *dog_;
        switch (state_) {
            case kAtGold:
                place(12);
                d.setStateWithName("BarkState", {Value("W")});
                break;
            case kWaiting:
                place(kDogSeat);
                d.setStateWithName("SitState", {Value("W")});
                break;
            case kAtWarp:
                // wander() opens with a walk to node 22, so the dog is first given a node to walk
                // from.
                place(kDogSeat);
                wander();
                break;
            default:
                // Coming in, or back to the pedestal it barked at when she left.
                comeIn_ = lifeline_.bind([this] { comeIn(); });
                rt_.timer().setTimeout(comeIn_, kDogDelay);
                break;
        }
        // Sheathing counts only in state 1 with gold lit: a sword put away before the lighting
        // changes nothing, and afterGold() leaves state 1 at once, so later sheathings are
        // ignored.
        hookFunction(&sword_, &AdventureSword::callback, lifeline_.bind<void(bool)>([this](bool opened) {
                         if (!opened && state_ == kAtGold && stones_.gold().awake()) afterGold();
                     }));
        CallbackSlot& opened = warp_.slot("onActivated");
        // The slot is taken by reference and the hooked function assigned back into it; working on
        // a copy would leave the warp's table unchanged.
        opened = hookFunction(opened, lifeline_.bind<void(const CallbackArgs&)>([this](const CallbackArgs&) {
                                  dog_->hideGlow();
                                  wander();
                                  set(kAtWarp);
                              }));
        // The thoughts are chosen again here because the triangle statistics may have moved on
        // since the constructor chose them.
        hookFunction(&stones_, &Stones::showDogGlow, lifeline_.bind([this] {
                         dog_->showGlow();
                         setThoughts();
                     }));
        // Petting works only on a seated dog. petted_ is set before getUp(), so the onStand hook
        // below can tell this rising from one that belongs to a walk. state_ stays as it is
        // throughout.
        hookFunction(&hero_, &TravellerRezuze::onDogThoughtsStoryStart, lifeline_.bind([this] {
                         if (dog_->getStateName() != std::optional<std::string>("Sit")) return;
                         petted_ = true;
                         dog_->getUp();
                     }));
        // Without the flag, each onStand would put the dog into barking, even when it rises for
        // another reason.
        hookFunction(dog_.get(), &TravellerDog::onStand, lifeline_.bind([this] {
                         if (petted_) dog_->setStateWithName("BarkState");
                     }));
        // A story that began while the dog was not sitting never set petted_, so its end neither
        // seats the dog nor adds the logbook entry.
        hookFunction(&hero_, &TravellerRezuze::onDogThoughtsStoryDone, lifeline_.bind([this] {
                         if (!petted_) return;
                         petted_ = false;
                         dog_->setStateWithName("SitState", {Value("W")});
                         addLogBookEntry(rt_.engine(), "DUVOZIDI", "DUVOZIDI_TRUTHBOMB");
                     }));
        // Second half of afterGold(): arriving at node 17 starts the wait before the seat. The
        // flag is cleared first, so passing node 17 again does not start another timer.
        hookFunction(dog_.get(), &TravellerDog::onNode, lifeline_.bind<void(int, int)>([this](int node, int) {
                         if (node != kBarkAfterGold || !goingToSeat_) return;
                         goingToSeat_ = false;
                         rt_.timer().setTimeout(seat_, kBarkAfterGoldSeconds);
                     }));
        // The hook above reads seat_ only when the dog arrives, and goingToSeat_ is set only by
        // afterGold(), so binding it at the end of begin() is early enough.
        seat_ = lifeline_.bind([this] { travel(kDogSeat, "SitState", "W"); });
    }

    const CB& callbacks() const { return callbacks_; }
    const std::shared_ptr<TravellerDog>& dog() const { return dog_; }

private:
    // Reports real changes only. A dog entering in 4, for example, ends comeIn() with set(4),
    // which returns here without raising anything. state_ is updated before the event goes out, so
    // a listener finds the dog already in the new state.
    void set(int state) {
        if (state == state_) return;
        state_ = state;
        callbacks_->raise("onStateChanged", {Value(state)});
    }

    void place(int node) {
        dog_->start();
        dog_->snapToNode(node);
    }

    // The list holds the node to reach and then the state to take up there: travel(12,
    // "BarkState", "W") walks to node 12 and barks facing "W".
    void travel(int node, const char* endState, const char* direction) {
        dog_->setStateWithName("TravelState",
                               {walk::list({Value(node), walk::state(endState, {Value(direction)})})});
    }

    void wander() {
        dog_->setStateWithName(
            "TravelState",
            {walk::list({Value(kWarpBark), walk::state("BarkWanderState", {walk::nodes({kWarpBark, kDogSeat}),
                                                                           Value("N")})})});
    }

    // The state-0 route: to the first pedestal asleep (for an entry in 4 or
    // 5, the one it barked at), listening for its lighting.
    void comeIn() {
        place(0);
        int to = state_;
        // Only state 0 searches for a pedestal. An entry in 4 or 5 keeps its own number as the
        // target, and set(to) at the end then changes nothing.
        if (state_ == kComingIn) {
            if (stones_.gold().asleep()) to = kAtGold;
            else if (stones_.pink().asleep()) to = kAtPink;
            else if (stones_.blue().asleep()) to = kAtBlue;
            else return;  // nothing waits: it stays at node 0
        }
        // Gold gets no lighting hook here: the sword hook in begin() moves the dog on, and only
        // once the sword is sheathed.
        if (to == kAtGold) {
            travel(12, "BarkState", "W");
        } else {
            LyrecastStone& pedestal = to == kAtPink ? stones_.pink() : stones_.blue();
            travel(to == kAtPink ? 6 : 20, "BarkState", to == kAtPink ? "W" : "E");
            // The state is checked when the stone lights, not when the hook is made. If the warp
            // has already sent the dog to 6, this must not call it back to the seat.
            hookFunction(&pedestal, &LyrecastStone::onActivated, lifeline_.bind([this] {
                             if (state_ != kAtPink && state_ != kAtBlue) return;
                             travel(kDogSeat, "SitState", "W");
                             set(kWaiting);
                         }));
        }
        set(to);
    }

    // State 3 is set before the walk begins, so a later entry in that state finds the dog seated
    // even if this visit ended while it was still barking at node 17. goingToSeat_ must be set
    // before the arrival it is meant to catch.
    void afterGold() {
        set(kWaiting);
        goingToSeat_ = true;
        travel(kBarkAfterGold, "BarkState", "W");
    }

    // The order decides. All three complete would also pass the blue test, so it is asked first,
    // and blue is asked before pink. A percentage of 1 is a full triangle: pink at 1 with blue at
    // 0.5 gives the "DUVOZIDI_GETDARKTRIGON" thought, and with neither full the thoughts are
    // cleared.
    void setThoughts() {
        auto stats = getStats(rt_);
        if (stats->allTrianglesComplete()) dog_->thoughts = "DUVOZIDI_THREETRIGONS";
        else if (stats->getTrianglePercentage("blue") >= 1) dog_->thoughts = "DUVOZIDI_GETBRIGHTTRIGON";
        else if (stats->getTrianglePercentage("pink") >= 1) dog_->thoughts = "DUVOZIDI_GETDARKTRIGON";
        else dog_->thoughts.reset();
    }

    Runtime& rt_;
    Stones& stones_;
    StarterCallbacks& warp_;
    AdventureSword& sword_;
    TravellerRezuze& hero_;
    CB callbacks_;
    std::shared_ptr<TravellerDog> dog_;
    int state_;
    // petted_ lasts from the petting to the end of its story, goingToSeat_ from the sheathing to
    // the arrival at node 17.
    bool petted_ = false, goingToSeat_ = false;
    zorv::Fn<void()> comeIn_, seat_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

CB startLeadingDog(Runtime& rt, QuestManager& manager, int state) {
    auto dog = std::make_shared<GroveDog>(rt, manager, state);
    // The runtime's share keeps the dog alive after this function returns; the caller receives
    // only the table.
    rt.keep(dog);
    dog->begin();
    return dog->callbacks();
}

// ------------------------------------------------------------------ Dedaruva

enum Stage { kNotIn = 0, kStanding = 1, kSeated = 2, kUpset = 3, kLooking = 4 };
constexpr int kCallNode = 3, kStandNode = 11, kSeat = 10, kSeatTalkNode = 34;
constexpr double kSpeedScale = 0.7, kTurnDelay = 0.5;

// The stages only move forward during a visit. Each event checks for the one stage it may leave,
// so an event that comes too early or a second time is dropped, not kept for later: a charge at
// stage 1 does nothing.
class GroveDedaruva {
public:
    GroveDedaruva(Runtime& rt, QuestManager& manager)
        : rt_(rt),
          warp_(*manager.get<StarterCallbacks>("WarpEvents")),
          hero_(*manager.getRezuze()),
          callbacks_(makeStarterCallbacks(kGrove, "startAscentDedaruva")) {
        woodcutter_ = rt.loadObject<TravellerDedaruva>(TravellerDedaruva::kPackage, &hero_, manager.getCamera(),
                                                       std::optional<zorv::Colour>());
        const Value saved = rt.engine().persistence().scene().get(kDedaruvaStageKey);
        // With no number saved, as on a first visit, he starts outside the scene.
        stage_ = saved.isNumber() ? static_cast<int>(saved.asNumber()) : kNotIn;
        // begin() has placements for stages 1 and 2 only. A saved 3 or 4 would leave him out of
        // the scene, so he is seated again and can react to another charge.
        if (stage_ > kSeated) set(kSeated);
        woodcutter_->setHasBackpack(false);
        woodcutter_->setStandingFrame("E");
        manager.set("Dedaruva", woodcutter_);
    }

    // At stage 0 he is neither started nor placed; that waits for the hero's node hook below.
    void begin() {
        TravellerDedaruva& w = *woodcutter_;
        if (stage_ == kStanding) {
            enter(kStandNode);
            w.setStandingFrame("NE");
            talkStanding();
        } else if (stage_ == kSeated) {
            enter(kSeat);
            // SitState is given no dialogue key, unlike StandingTalkState, so the dialogue has to
            // be set separately.
            w.setDialog("DEDARUVA_TRIFECTATIPS");
            w.setStateWithName("SitState", {Value(false), walk::nodes({kSeatTalkNode})});
        }
        // Leaving stage 0 first makes this happen once, however often the hero crosses node 3.
        // "onEnter" goes out before he is started and placed at node 0.
        hookFunction(&hero_, &TravellerRezuze::onNode, lifeline_.bind<void(int, int)>([this](int node, int) {
                         if (node != kCallNode || stage_ != kNotIn) return;
                         set(kStanding);
                         callbacks_->raise("onEnter");
                         enter(0);
                         woodcutter_->setStateWithName(
                             "TravelState",
                             {walk::list({Value(kStandNode), walk::state("StandingTalkState",
                                                                         {Value("DEDARUVA_TRIGONGROVETIPS"),
                                                                          Value(false), walk::nodes({kCallNode})})})});
                     }));
        hook("onActivated", [this] {
            if (stage_ != kStanding) return;
            set(kSeated);
            callbacks_->raise("onGoingToSit");
            woodcutter_->setDialog("DEDARUVA_TRIFECTATIPS");
            woodcutter_->setStateWithName(
                "TravelState",
                {walk::list({Value(kSeat), walk::state("SitState", {Value(false), walk::nodes({kSeatTalkNode})})})});
            woodcutter_->setHasBackpack(false);
        });
        // He is seated, so the reaction takes two steps: stand() here, and the upset state from
        // the onStand hook. The stage is set before stand(), so that hook passes even if it runs
        // during the call.
        hook("onSwordCharge", [this] {
            if (stage_ != kSeated) return;
            set(kUpset);
            woodcutter_->stand();
        });
        // Any other rising, such as leaving the seat for another reason, keeps its own state.
        hookFunction(woodcutter_.get(), &TravellerDedaruva::onStand, lifeline_.bind([this] {
                         if (stage_ == kUpset) woodcutter_->setStateWithName("UpsetState");
                     }));
        hook("onWarpOut", [this] {
            if (stage_ != kUpset) return;
            set(kLooking);
            woodcutter_->setStateWithName("StandState", {Value(), Value("E")});
            rt_.timer().setTimeout(turn_, kTurnDelay);
        });
        turn_ = lifeline_.bind([this] { woodcutter_->setStateWithName("StandState", {Value(), Value("NE")}); });
    }

    const CB& callbacks() const { return callbacks_; }

private:
    // Adapts a routine without arguments to a slot of the warp's table. The routine is copied into
    // the bound function, so the temporary passed by the caller may go, and the slot reference
    // makes the assignment reach the table itself.
    void hook(const char* event, zorv::Fn<void()> then) {
        CallbackSlot& slot = warp_.slot(event);
        slot = hookFunction(slot, lifeline_.bind<void(const CallbackArgs&)>([then](const CallbackArgs&) { then(); }));
    }

    // The stage and its stored copy change together, so a reload at any moment resumes from the
    // stage last reached.
    void set(int stage) {
        stage_ = stage;
        rt_.engine().persistence().scene().set(kDedaruvaStageKey, stage);
    }

    // Runs once per visit at most: begin() calls it for stages 1 and 2, the node hook only for
    // stage 0, and no stage returns to 0. The speed scale is therefore applied a single time.
    void enter(int node) {
        woodcutter_->start();
        woodcutter_->scaleTravelSpeed(kSpeedScale);
        woodcutter_->snapToNode(node);
    }

    // Used when a visit begins at stage 1. The walk in from node 0 ends in the same state with the
    // same arguments, so a change to one belongs in both.
    void talkStanding() {
        woodcutter_->setStateWithName("StandingTalkState",
                                      {Value("DEDARUVA_TRIGONGROVETIPS"), Value(false), walk::nodes({kCallNode})});
    }

    Runtime& rt_;
    StarterCallbacks& warp_;
    TravellerRezuze& hero_;
    CB callbacks_;
    std::shared_ptr<TravellerDedaruva> woodcutter_;
    int stage_ = kNotIn;
    zorv::Fn<void()> turn_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

CB startAscentDedaruva(Runtime& rt, QuestManager& manager) {
    auto woodcutter = std::make_shared<GroveDedaruva>(rt, manager);
    rt.keep(woodcutter);
    woodcutter->begin();
    return woodcutter->callbacks();
}

}  // namespace companions
}  // namespace

void registerGroveCompanions(GameRegistry& registry) {
    using companions::CB;
    // The extra int is the dog's state, passed in by the calling quest; Dedaruva's starter needs
    // none because he reads his own stage.
    registry.addStarter<CB, int>(companions::kGrove, "startLeadingDog", companions::startLeadingDog);
    registry.addStarter<CB>(companions::kGrove, "startAscentDedaruva", companions::startAscentDedaruva);
}

}  // namespace lyrecast
