/*
 * Fills in the table that sets up the shared melee states for the soldier and defines the states
 * that need code of their own. Random picks depend on a draw passed in by the caller, so nothing
 * here draws for itself.
 */
#include "game/combat/bonesoldier/BoneStates.h"

#include <array>

#include "engine/Errors.h"
#include "game/runtime/Callbacks.h"

namespace lyrecast::bone {

namespace {

std::vector<std::string> taunts(int times) {
    zorv::check(times >= 1, "a bone-soldier taunt of " + std::to_string(times) + " (at least 1)");
    return std::vector<std::string>(static_cast<std::size_t>(times), "challenge1");
}

}  // namespace

const MeleeFamily kBone{
    .opponent = "Bone", .sheet = kSheet, .health = 3, .positionField = "bonePosition",
    .walkDown = "walkSW", .walkThread = "boneMove", .moveDown = "BoneMoveDown", .moveUp = "BoneMoveUp",
    .upSpot = "BoneCombatUp", .upAfterHandOver = false, .strikeThread = "BoneAttackMove",
    .moveDownFast = "BoneMoveDownFast", .idle = &newState<BoneIdleState>, .walkBack = &newState<BoneWalkUp>, .taunts = &taunts,
    .phantoms = {"BonePhantom1", "BonePhantom2"}, .bloodSheet = kSheet, .cue = "TheBoneCombat",
    .undodgeEveryStrike = true,
};


// Both comparisons are strict: 0.66 itself gives 1, and 0.33 gives 2.
std::size_t pickOfThree(double r) { return r > 0.66 ? 0 : r > 0.33 ? 1 : 2; }

// start() calls this too, so a next state set before the idle begins is taken at once, without a
// loop first.
void BoneIdleState::onAnimationDone() {
    if (nextState && isCurrent()) {
        // changeState replaces this state, so the extra reference keeps it alive until the
        // function returns.
        const auto keep = shared_from_this();
        CombatStatePtr next = nextState.resolve();
        if (next) {
            parent->changeState(next);
            return;
        }
    }
    setAnimation(kSheet, "idle3Hearts");
}


// -------------------------------------------------------------------- dazed

namespace {
std::vector<std::string> dazedAnimations(bool opening) {
    if (opening) return {"chargeLtovulnerable", "vulnerableShield", "vulnerableShieldWakeUp"};
    return {"vulnerableShield", "vulnerableShieldWakeUp"};
}
}  // namespace

// The number is the zero-based position of "vulnerableShieldWakeUp" in the list, 2 with the
// opening and 1 without, so it must change with the list.
BoneVulnerable::BoneVulnerable(bool setup, bool withShield)
    : FamilyState(dazedAnimations(setup && withShield), setup && withShield ? 2 : 1) {}

// ------------------------------------------------------------------- wounds

namespace {
std::vector<std::string> oneOf(double r, const std::array<const char*, 3>& names) {
    return {names[pickOfThree(r)]};
}
}  // namespace

BoneRecoverHitState::BoneRecoverHitState(double r)
    : FamilyState(oneOf(r, {"downto2Heartsalt1", "downto2Heartsalt2", "downto2Hearts"})) {}

BoneCollapseFromHitState::BoneCollapseFromHitState(double r)
    : FamilyState("collapse", oneOf(r, {"downto0Heartsalt1", "downto0Heartsalt2", "downto0Hearts"})) {}

void BoneVictoryState::onAnimationDone() {
    if (done_) return;
    // Set before the callback, so a further animation end cannot run onDone twice.
    done_ = true;
    const auto keep = shared_from_this();
    safeCall(onDone);
}

}  // namespace lyrecast::bone
