// The stages a duel family fights its cycle with, shared by every family
// whose opponent taunts, walks down, strikes from the side and charges a top
// strike (the bear, the bone soldier): each is a template over the family's
// arena A, its table of states F (MeleeStates.h) and its pattern P, one row of
// names and numbers per family (MeleePattern below). A fourth foe of this kind
// is a fourth table and a fourth row.
//
// MeleePatternStage, what every stage of the cycle does:
//   - it installs the family's rules on itself: P.canAttack, P.canDefend and
//     P.canHit (the family's RezuzeCanAttack, RezuzeCanDefend and
//     <Foe>CanHitRezuze);
//   - the swing rule (onRezuzeAttack): nothing unless the opponent is "down";
//     a swing that wounds (P.didHit) stops the pending action and wounds it
//     (P.hit); any other goes to P.parry, told whether the stage glances.
//
// MeleeChainStage, a chain of chainCount side strikes (stages 1 to 3):
//   "taunt" 0.8 s after the start: a taunt of chainCount times, and
//   "walkDown" walkDownAfter + walkDownPerStrike * chainCount s later; at the
//   end of the walk down the first side strike, each one released
//   firstStrikeAfter s (the first) or nextStrikeAfter s (the others) after it
//   began, then the next or, after the last, the walk back up, whose start
//   sets "taunt" 1 s later. A release that finds no side strike walks back at
//   once when walkBackWithoutStrike. A blocked strike bounces; a blocked last
//   one dazes (P.dazed next, "recover" dazedFor s later, the strike's recovery
//   cut short when dazedEarlyExit). "recover": a dazed opponent recovers into
//   the walk back, any other walks back at once. The stage glances.
//
// MeleeChargeStage, a charged top strike (stage 4): "startChargedAttack"
//   0.8 s after the start: the charged strike, and "chargedAttack" 3 s later:
//   it strikes, then walks back up (with rechargeAfter, its start sets
//   "startChargedAttack" that long later). A dodged strike: "recover" 4 s
//   later, the strike or the daze recovers into the walk back, anything else
//   walks back at once.
//
// MeleeChainChargeStage, two side strikes and a charge (stage 5): the chain
//   of 2, its walk down chargeChainWalkDownAfter s after the taunt; a blocked
//   second strike sends the opponent up at once by a walk that ends no
//   pattern, charging as it arrives ("chargedAttack" 3 s later). Its
//   "chargedAttack" and "recover" act on the charged strike as in stage 4
//   (a daze is not recovered: it walks back at once) and end in the chain's
//   walk back. A dodged strike: "recover" 4 s later. The stage glances not.
//
// Once a stage is gone (a later stage replaced it) the opponent still takes
// the states the stage had set for it next, without the stage's timers.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/Callback.h"
#include "game/combat/Combat.h"
#include "game/combat/MeleeArena.h"
#include "game/combat/MeleeStage.h"
#include "game/combat/MeleeStates.h"

namespace lyrecast {

// One family's row for the shared stages (see the top of this file).
template <class A>
struct MeleePattern {
    using Rule = void (*)(MeleeStage& stage, A& arena);
    Rule canAttack, canDefend, canHit;
    bool (*didHit)(Combat_Combatant& opponent, const std::string& direction);
    void (*hit)(A& arena);
    // A swing at the opponent "down" that does not wound it.
    void (*parry)(A& arena, Combat_Combatant& opponent, const std::string& direction, bool glances);
    // The state a blocked last side strike leaves the opponent in.
    CombatStatePtr (*dazed)();
    double walkDownAfter, walkDownPerStrike, chargeChainWalkDownAfter;
    double firstStrikeAfter, nextStrikeAfter;
    double dazedFor;
    bool dazedEarlyExit, walkBackWithoutStrike;
    std::optional<double> rechargeAfter;
};

template <class A, const MeleeFamily& F, const MeleePattern<A>& P>
class MeleePatternStage : public FamilyStage<A> {
public:
    explicit MeleePatternStage(A& arena) : FamilyStage<A>(arena) {
        P.canAttack(*this, arena);
        P.canDefend(*this, arena);
        P.canHit(*this, arena);
        walkBackMaker_ = this->template whileAlive<WalkUp>([this] { return walkBack(); });
    }

    void onRezuzeAttack(Combat_Combatant& hero, const std::string& direction) override {
        (void)hero;
        Combat_Combatant& opponent = this->opponent();
        if (!isDown(F, opponent)) return;
        if (P.didHit(opponent, direction)) {
            this->actions.stop();
            P.hit(this->arena_);
            return;
        }
        P.parry(this->arena_, opponent, direction, glances());
    }

protected:
    using WalkDown = FamilyState<MeleeWalkDown, F>;
    using WalkUp = FamilyState<MeleeWalkUp, F>;
    using SideStrike = FamilyState<MeleeSideStrike, F>;
    using ChargedStrike = FamilyState<MeleeChargedStrike, F>;

    virtual bool glances() const { return false; }
    // The walk back up that ends the pattern (walkBackMaker_ makes it).
    virtual CombatStatePtr walkBack() { return std::make_shared<WalkUp>(); }

    // The charged strike's actions: "chargedAttack" strikes, "recover" ends
    // its open pause (and, with dazed, a daze), each into the walk back; an
    // opponent in any other state walks back at once. False for any other
    // action.
    bool strikeAction(const std::string& action, bool dazed) {
        Combat_Combatant& opponent = this->opponent();
        auto* strike = stateAs<MeleeChargedStrike>(opponent, "attack");
        if (action == "chargedAttack") {
            if (strike) {
                strike->attack(false);
                strike->nextState = NextState(walkBackMaker_);
            }
            return true;
        }
        if (action != "recover") return false;
        if (strike) {
            strike->recover();
            strike->nextState = NextState(walkBackMaker_);
        } else if (auto* open = dazed ? stateAs<MeleeDazed>(opponent, "vulnerable") : nullptr) {
            open->recover();
            open->nextState = NextState(walkBackMaker_);
        } else {
            opponent.changeState(walkBack());
        }
        return true;
    }

    CombatStateMaker walkBackMaker_;
};

template <class A, const MeleeFamily& F, const MeleePattern<A>& P>
class MeleeChainStage : public MeleePatternStage<A, F, P> {
    using Base = MeleePatternStage<A, F, P>;

public:
    MeleeChainStage(A& arena, int count) : Base(arena), chainCount(count) {
        strikeMaker_ = this->template whileAlive<typename Base::SideStrike>([this] { return strike(); });
        release_ = lifeline_.bind([this] { release(); });
    }

    void doAction(const std::string& action) override {
        Combat_Combatant& opponent = this->opponent();
        if (action == "taunt") {
            this->actions.setNextAction("walkDown", walkDownAfter());
            opponent.changeState(std::make_shared<FamilyState<MeleeTaunt, F>>(chainCount));
        } else if (action == "walkDown") {
            attackIndex = 1;
            auto walk = std::make_shared<typename Base::WalkDown>();
            walk->nextState = NextState(strikeMaker_);
            opponent.changeState(walk);
        } else if (action == "recover") {
            if (auto* dazed = stateAs<MeleeDazed>(opponent, "vulnerable")) {
                dazed->recover();
                dazed->nextState = NextState(this->walkBackMaker_);
            } else {
                opponent.changeState(walkBack());
            }
        }
    }

    void onAttackBlocked(const std::string& direction) override {
        (void)direction;
        auto* strike = stateAs<MeleeSideStrike>(this->opponent(), "attackLR");
        if (!strike) return;
        strike->shouldBounce(true);
        if (attackIndex - 1 != chainCount) return;
        this->actions.setNextAction("recover", P.dazedFor);
        if (P.dazedEarlyExit) strike->doEarlyExit();
        strike->nextState = NextState(P.dazed());
    }

    int chainCount;
    int attackIndex = 0;

protected:
    void start() override { this->actions.setNextAction("taunt", 0.8); }
    bool glances() const override { return true; }
    // The seconds between the taunt and the walk down.
    virtual double walkDownAfter() const { return P.walkDownAfter + P.walkDownPerStrike * chainCount; }
    CombatStatePtr walkBack() override {
        this->actions.setNextAction("taunt", 1.0);
        return std::make_shared<typename Base::WalkUp>();
    }

private:
    CombatStatePtr strike() {
        this->stageTimeout(release_, attackIndex <= 1 ? P.firstStrikeAfter : P.nextStrikeAfter);
        return std::make_shared<typename Base::SideStrike>();
    }

    void release() {
        Combat_Combatant& opponent = this->opponent();
        if (auto* strike = stateAs<MeleeSideStrike>(opponent, "attackLR")) {
            strike->attack();
            strike->nextState = NextState(attackIndex < chainCount ? strikeMaker_ : this->walkBackMaker_);
        } else if (P.walkBackWithoutStrike) {
            opponent.changeState(walkBack());
        }
        ++attackIndex;
    }

    CombatStateMaker strikeMaker_;
    TimerRoutine release_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

template <class A, const MeleeFamily& F, const MeleePattern<A>& P>
class MeleeChargeStage : public MeleePatternStage<A, F, P> {
    using Base = MeleePatternStage<A, F, P>;

public:
    using Base::Base;

    void doAction(const std::string& action) override {
        if (action == "startChargedAttack") {
            this->actions.setNextAction("chargedAttack", 3.0);
            this->opponent().changeState(std::make_shared<typename Base::ChargedStrike>());
        } else {
            this->strikeAction(action, true);
        }
    }
    void onDodgedChargeAttack() override { this->actions.setNextAction("recover", 4.0); }

protected:
    void start() override { this->actions.setNextAction("startChargedAttack", 0.8); }
    CombatStatePtr walkBack() override {
        if (P.rechargeAfter) this->actions.setNextAction("startChargedAttack", *P.rechargeAfter);
        return std::make_shared<typename Base::WalkUp>();
    }
};

template <class A, const MeleeFamily& F, const MeleePattern<A>& P>
class MeleeChainChargeStage : public MeleeChainStage<A, F, P> {
    using Chain = MeleeChainStage<A, F, P>;

public:
    explicit MeleeChainChargeStage(A& arena) : Chain(arena, 2) {}

    void doAction(const std::string& action) override {
        if (!this->strikeAction(action, false)) Chain::doAction(action);
    }

    void onAttackBlocked(const std::string& direction) override {
        (void)direction;
        auto* strike = stateAs<MeleeSideStrike>(this->opponent(), "attackLR");
        if (!strike) return;
        strike->shouldBounce(true);
        if (this->attackIndex - 1 != this->chainCount) return;
        using ChargedStrike = typename Chain::ChargedStrike;
        auto up = std::make_shared<typename Chain::WalkUp>();
        up->endPattern = false;
        up->nextState = NextState(this->template whileAlive<ChargedStrike>([this]() -> CombatStatePtr {
            this->actions.setNextAction("chargedAttack", 3.0);
            return std::make_shared<ChargedStrike>();
        }));
        strike->nextState = NextState(CombatStatePtr(up));
    }

    void onDodgedChargeAttack() override { this->actions.setNextAction("recover", 4.0); }

protected:
    bool glances() const override { return false; }
    double walkDownAfter() const override { return P.chargeChainWalkDownAfter; }
};

}  // namespace lyrecast
