#include "game/combat/bear/BoorStates.h"

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Errors.h"
#include "engine/Scene.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Runtime.h"

namespace lyrecast::bear {

namespace {

zorv::CutsceneManager& cutscenes(Combat_Combatant& c) { return c.runtime().scene().cutscenes(); }

}  // namespace

std::string boorPosition(const Combat_Combatant& bear) {
    return bear.fields.get(kPositionField).stringOr("up");
}

void setBoorPosition(Combat_Combatant& bear, const std::string& position) {
    bear.fields.set(kPositionField, position);
}

bool boorIsDown(const Combat_Combatant& bear) { return boorPosition(bear) == "down"; }

// ----------------------------------------------------------- queued states

namespace {
CombatStatePtr newIdle() { return std::make_shared<BoorIdleState>(); }
}  // namespace

BoorQueuedState::BoorQueuedState(std::string stateName, const std::vector<std::string>& animations)
    : MeleeQueuedState(std::move(stateName), kSheet, animations, &newIdle) {}

// -------------------------------------------------------------------- idle

BoorIdleState::BoorIdleState() : Combat_LoopAnimController("idle", {AnimEntry::pair(kSheet, "idle3Hearts")}) {}

// A health of 0 counts as unset: the bear never idles at 0 hearts (it has
// collapsed and grovels), so only a bear at 1 or 2 hearts looks worn.
void BoorIdleState::start() {
    if (parent->health >= 1 && parent->health <= 2) animations_.front() = AnimEntry::pair(kSheet, "idle3hearts2");
    onAnimationDone();
}

// ------------------------------------------------------------------- taunt

namespace {

std::vector<std::string> tauntAnimations(int times) {
    switch (times) {
        case 1: return {"challenge1"};
        case 2: return {"challenge2"};
        case 3: return {"challenge1", "challenge2"};
        default: throw zorv::AssertionFailure("a bear taunt of " + std::to_string(times) + " (1 to 3)");
    }
}

}  // namespace

BoorTaunt::BoorTaunt(int times) : BoorQueuedState("taunt", tauntAnimations(times)) {}

// ------------------------------------------------------------------- walks

namespace {
constexpr const char* kWalkThread = "boorMove";
}

BoorWalkDown::BoorWalkDown() : BoorQueuedState("walkDown", {"walkingSW"}) {}

void BoorWalkDown::start() {
    cutscenes(*parent).createThread(kWalkThread).setCurrent("BoorMoveDown");
    onAnimationDone();
    setBoorPosition(*parent, "down");
}

void BoorWalkDown::stop() { cutscenes(*parent).destroyThread(kWalkThread); }

BoorWalkUp::BoorWalkUp(bool instant) : BoorQueuedState("walkUp", {"reversewalkNE"}), instant_(instant) {}

void BoorWalkUp::start() {
    if (instant_) {
        Combat_Combatant& bear = *parent;
        bear.setPosition(bear.runtime().scene().position("BoorCombatUp"));
        // The hand-over comes first: the arena hears the next state while the
        // bear is still "down", then this walk-up with the bear "up".
        goOn();
        setBoorPosition(bear, "up");
        return;
    }
    cutscenes(*parent).createThread(kWalkThread).setCurrent("BoorMoveUp");
    onAnimationDone();
    setBoorPosition(*parent, "up");
}

void BoorWalkUp::stop() {
    if (!instant_) cutscenes(*parent).destroyThread(kWalkThread);
}

// --------------------------------------------------------- sideways strike

BoorLRAttackState::BoorLRAttackState()
    : BoorQueuedState("attackLR", {"gotochargeL", "chargingL", "attackLR", "attackLRrecover"}) {}

void BoorLRAttackState::attack(bool) { attackAsked_ = true; }

void BoorLRAttackState::shouldBounce(bool bounce) {
    animations_[3] = AnimEntry::pair(kSheet, bounce ? "attackLRrecoverknocked" : "attackLRrecover");
}

int BoorLRAttackState::queueAnimationHook(int index) {
    if (index != 3) return index;
    if (!attackAsked_) return 2;  // charging until the strike is asked for
    Combat_Combatant& bear = *parent;
    const auto keep = shared_from_this();
    safeCall(bear.onAttack, bear, std::string("L"));
    return isCurrent() ? 3 : 5;  // a strike reaction that replaced the state ends this one
}

// ---------------------------------------------------------- charged strike

BoorAttackState::BoorAttackState()
    : MeleeChargedStrike({kSheet, kPositionField, kMoveThread, "BoorMoveUp", "BoorMoveDownFast"}, &newIdle) {}

// ------------------------------------------------------------------ shield

BoorDefendState::BoorDefendState(bool setup) : Combat_CombatantState("defend") {
    if (!setup) stage_ = Stage::Ready;
}

void BoorDefendState::start() { onAnimationDone(); }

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
    if (stage_ != Stage::Ready && stage_ != Stage::Blocking) return false;
    const char* animation = direction == "L"   ? "shieldblockMLR"
                            : direction == "R" ? "shieldblockMRL"
                            : direction == "T" ? "shieldblockMTB"
                                               : nullptr;
    zorv::check(animation != nullptr, "the bear's shield blocks no direction '" + direction + "'");
    stage_ = Stage::Blocking;
    setAnimation(kSheet, animation);
    return true;
}

void BoorDefendState::goOn() {
    if (!isCurrent()) return;
    CombatStatePtr next = nextState ? nextState.resolve() : nullptr;
    parent->changeState(next ? next : std::make_shared<BoorIdleState>());
}

// ------------------------------------------------------------------ wounds

BoorRecoverHitState::BoorRecoverHitState() : BoorQueuedState("minorRecover", {"downto2Hearts"}) {}

CombatStatePtr BoorRecoverHitState::defaultNext() const { return std::make_shared<BoorWalkUp>(); }

BoorCollapseFromHitState::BoorCollapseFromHitState() : BoorQueuedState("collapse", {"downto0Hearts"}) {}

void BoorCollapseFromHitState::onAllAnimationsPlayed() {
    runtime().engine().audio().playEvent(kCrySound);
    goOn();
}

BoorVulnerable::BoorVulnerable(bool) : BoorQueuedState("vulnerable", {"hitNormalZonked", "hitNormalZonkedWake"}) {}

BoorGrovel::BoorGrovel() : Combat_LoopAnimController("grovel", {AnimEntry::pair(kSheet, "onkneesGrovel")}) {}

}  // namespace lyrecast::bear
