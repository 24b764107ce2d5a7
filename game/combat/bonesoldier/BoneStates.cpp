#include "game/combat/bonesoldier/BoneStates.h"

#include <array>

#include "engine/Cutscene.h"
#include "engine/Errors.h"
#include "engine/Scene.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Runtime.h"

namespace lyrecast::bone {

namespace {

constexpr const char* kWalkThread = "boneMove";

zorv::CutsceneManager& cutscenes(Combat_Combatant& c) { return c.runtime().scene().cutscenes(); }

std::vector<std::string> taunts(int times) {
    zorv::check(times >= 1, "a bone-soldier taunt of " + std::to_string(times) + " (at least 1)");
    return std::vector<std::string>(static_cast<std::size_t>(times), "challenge1");
}

}  // namespace

std::string bonePosition(const Combat_Combatant& bone) { return bone.fields.get(kPositionField).stringOr("up"); }
void setBonePosition(Combat_Combatant& bone, const std::string& position) { bone.fields.set(kPositionField, position); }
bool boneIsDown(const Combat_Combatant& bone) { return bonePosition(bone) == "down"; }

std::size_t pickOfThree(double r) { return r > 0.66 ? 0 : r > 0.33 ? 1 : 2; }

namespace {
CombatStatePtr newIdle() { return std::make_shared<BoneIdleState>(); }
}  // namespace

BoneQueuedState::BoneQueuedState(std::string stateName, const std::vector<std::string>& animations)
    : MeleeQueuedState(std::move(stateName), kSheet, animations, &newIdle) {}

void BoneIdleState::onAnimationDone() {
    if (nextState && isCurrent()) {
        const auto keep = shared_from_this();
        CombatStatePtr next = nextState.resolve();
        if (next) {
            parent->changeState(next);
            return;
        }
    }
    setAnimation(kSheet, "idle3Hearts");
}

BoneTaunt::BoneTaunt(int times) : BoneQueuedState("taunt", taunts(times)) {}

BoneWalkDown::BoneWalkDown() : BoneQueuedState("walkDown", {"walkSW"}) {}

void BoneWalkDown::start() {
    setBonePosition(*parent, "down");
    cutscenes(*parent).createThread(kWalkThread).setCurrent("BoneMoveDown");
    onAnimationDone();
}

void BoneWalkDown::stop() { cutscenes(*parent).destroyThread(kWalkThread); }

BoneWalkUp::BoneWalkUp(bool instant) : BoneQueuedState("walkUp", {"reversewalkNE"}), instant_(instant) {}

void BoneWalkUp::start() {
    Combat_Combatant& bone = *parent;
    setBonePosition(bone, "up");
    if (instant_) {
        bone.setPosition(bone.runtime().scene().position("BoneCombatUp"));
        // The next state starts from here, so the arena hears it before it
        // hears this walk-up.
        goOn();
        return;
    }
    cutscenes(bone).createThread(kWalkThread).setCurrent("BoneMoveUp");
    onAnimationDone();
}

void BoneWalkUp::stop() {
    if (!instant_) cutscenes(*parent).destroyThread(kWalkThread);
}

// --------------------------------------------------------------- side swing

BoneLRAttackState::BoneLRAttackState()
    : BoneQueuedState("attackLR", {"gotochargeL", "chargingL", "attackLR", "attackLRrecover"}) {}

void BoneLRAttackState::shouldBounce(bool bounce) {
    animations_[3] = AnimEntry::pair(kSheet, bounce ? "attackLRrecoverknocked" : "attackLRrecover");
}

int BoneLRAttackState::queueAnimationHook(int index) {
    if (index == 3) {
        if (!attackAsked_) return 2;  // charging until the swing is asked for
        Combat_Combatant& bone = *parent;
        const auto keep = shared_from_this();
        safeCall(bone.onAttack, bone, std::string("L"));
        return isCurrent() ? 3 : 5;
    }
    if (index == 4 && earlyExit && nextState && !exited_) {
        exited_ = true;
        const std::weak_ptr<Combat_CombatantState> self = weak_from_this();
        runtime().timer().setTimeout(TimerRoutine([self] {
                                         const auto s = self.lock();
                                         if (s) static_cast<BoneLRAttackState&>(*s).goOn();
                                     }),
                                     0);
    }
    return index;
}

// ----------------------------------------------------------- charged strike

BoneAttackState::BoneAttackState()
    : MeleeChargedStrike({kSheet, kPositionField, kMoveThread, "BoneMoveUp", "BoneMoveDownFast"}, &newIdle) {}

// -------------------------------------------------------------------- dazed

namespace {
std::vector<std::string> dazedAnimations(bool opening) {
    if (opening) return {"chargeLtovulnerable", "vulnerableShield", "vulnerableShieldWakeUp"};
    return {"vulnerableShield", "vulnerableShieldWakeUp"};
}
}  // namespace

BoneVulnerable::BoneVulnerable(bool setup, bool withShield)
    : BoneQueuedState("vulnerable", dazedAnimations(setup && withShield)), loopIndex_(setup && withShield ? 2 : 1) {}

int BoneVulnerable::queueAnimationHook(int index) {
    if (index == loopIndex_ + 1 && !recoverAsked_) return loopIndex_;
    return index;
}

// ------------------------------------------------------------------- wounds

namespace {
std::vector<std::string> oneOf(double r, const std::array<const char*, 3>& names) {
    return {names[pickOfThree(r)]};
}
}  // namespace

BoneRecoverHitState::BoneRecoverHitState(double r)
    : BoneQueuedState("minorRecover", oneOf(r, {"downto2Heartsalt1", "downto2Heartsalt2", "downto2Hearts"})) {}

CombatStatePtr BoneRecoverHitState::defaultNext() const { return std::make_shared<BoneWalkUp>(); }

BoneCollapseFromHitState::BoneCollapseFromHitState(double r)
    : BoneQueuedState("collapse", oneOf(r, {"downto0Heartsalt1", "downto0Heartsalt2", "downto0Hearts"})) {}

void BoneVictoryState::onAnimationDone() {
    if (done_) return;
    done_ = true;
    const auto keep = shared_from_this();
    safeCall(onDone);
}

}  // namespace lyrecast::bone
