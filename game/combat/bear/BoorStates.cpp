/*
 * Supplies what is particular to the bear among the shared melee states: its table of names and
 * numbers, its animations and its shield. The shared templates read kBoor for the walks, taunts
 * and strikes, so those need no code here. The shield is a small state machine moved on by the end
 * of each animation, and the stages steer it by setting nextState or calling block().
 */
#include "game/combat/bear/BoorStates.h"

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Errors.h"
#include "game/runtime/Runtime.h"

namespace lyrecast::bear {

namespace {

// The count picks animations, not repeats: 3 plays "challenge1" and then "challenge2", while 2
// plays "challenge2" alone. A count of 0 or 4 throws.
std::vector<std::string> tauntAnimations(int times) {
    switch (times) {
        case 1: return {"challenge1"};
        case 2: return {"challenge2"};
        case 3: return {"challenge1", "challenge2"};
        default: throw zorv::AssertionFailure("a bear taunt of " + std::to_string(times) + " (1 to 3)");
    }
}

}  // namespace

const MeleeFamily kBoor{
    .opponent = "Boor", .sheet = kSheet, .health = 5, .positionField = "BoorPosition",
    .walkDown = "walkingSW", .walkThread = "boorMove", .moveDown = "BoorMoveDown", .moveUp = "BoorMoveUp",
    .upSpot = "BoorCombatUp", .upAfterHandOver = true, .strikeThread = "BoorAttackMove",
    .moveDownFast = "BoorMoveDownFast", .idle = &newState<BoorIdleState>, .walkBack = &newState<BoorWalkUp>,
    .taunts = &tauntAnimations, .phantoms = {"BoorPhantom"}, .cue = "TheBoorCombat", .stopMusic = true,
};

// -------------------------------------------------------------------- idle

BoorIdleState::BoorIdleState() : Combat_LoopAnimController("idle", {AnimEntry::pair(kSheet, "idle3Hearts")}) {}

// A health of 0 counts as unset: the bear never idles at 0 hearts (it has
// collapsed and grovels), so only a bear at 1 or 2 hearts looks worn.
void BoorIdleState::start() {
    // The look is chosen here and not in the constructor because the health is read through
    // parent, which the constructor is not given.
    if (parent->health >= 1 && parent->health <= 2) animations_.front() = AnimEntry::pair(kSheet, "idle3hearts2");
    onAnimationDone();
}

// ------------------------------------------------------------------ shield

BoorDefendState::BoorDefendState(bool setup) : Combat_CombatantState("defend") {
    if (!setup) stage_ = Stage::Ready;
}

void BoorDefendState::start() { onAnimationDone(); }

// Each call means that the current animation has finished. A full run goes None, Raise, Ready,
// then Ready again for as long as no next state is set, then Lower and out. A next state set
// during a block is therefore noticed only when the block animation ends.
void BoorDefendState::onAnimationDone() {
    switch (stage_) {
        case Stage::None:
            stage_ = Stage::Raise;
            setAnimation(kSheet, "gotoshieldM");
            break;
        case Stage::Raise:
        case Stage::Ready:
        case Stage::Blocking:
            if (nextState) {
                stage_ = Stage::Lower;
                setAnimation(kSheet, "shieldMcancel");
            } else {
                stage_ = Stage::Ready;
                setAnimation(kSheet, "shieldreadyM");
            }
            break;
        case Stage::Lower:
            goOn();
            break;
    }
}

bool BoorDefendState::block(const std::string& direction) {
    // A new swing during a block is accepted and restarts the animation for its own direction.
    if (stage_ != Stage::Ready && stage_ != Stage::Blocking) return false;
    const char* animation = direction == "L"   ? "shieldblockMLR"
                            : direction == "R" ? "shieldblockMRL"
                            : direction == "T" ? "shieldblockMTB"
                                               : nullptr;
    // The check comes before stage_ changes, so an unknown direction does not put the shield into
    // Blocking.
    zorv::check(animation != nullptr, "the bear's shield blocks no direction '" + direction + "'");
    stage_ = Stage::Blocking;
    setAnimation(kSheet, animation);
    return true;
}

void BoorDefendState::goOn() {
    // A state that has already been replaced must not change the combatant's state again.
    if (!isCurrent()) return;
    // Both an unset next state and one that resolves to null lead to a new idle.
    CombatStatePtr next = nextState ? nextState.resolve() : nullptr;
    parent->changeState(next ? next : std::make_shared<BoorIdleState>());
}

// ------------------------------------------------------------------ wounds

BoorRecoverHitState::BoorRecoverHitState() : FamilyState(std::vector<std::string>{"downto2Hearts"}) {}

BoorCollapseFromHitState::BoorCollapseFromHitState() : FamilyState("collapse", {"downto0Hearts"}) {}

// The cry waits for the fall to finish and sounds before goOn() hands over to the next state,
// which stage 6 has set by then.
void BoorCollapseFromHitState::onAllAnimationsPlayed() {
    runtime().engine().audio().playEvent(kCrySound);
    goOn();
}

// The argument is ignored; it is there so that the pattern's maker can pass one. Both animations
// play either way.
BoorVulnerable::BoorVulnerable(bool)
    : FamilyState(std::vector<std::string>{"hitNormalZonked", "hitNormalZonkedWake"}) {}

BoorGrovel::BoorGrovel() : Combat_LoopAnimController("grovel", {AnimEntry::pair(kSheet, "onkneesGrovel")}) {}

}  // namespace lyrecast::bear
