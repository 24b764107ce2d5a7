// One duel family's table of names and numbers (MeleeFamily) and the opponent
// states every family (the bear, the bone soldier, the wolf) builds on it:
// FamilyState<State, table> is the shared State over a family's table, so a
// fourth foe is a fourth table. stateAs: a combatant's state by its name.
//
// Queued state (MeleeQueuedState): start() plays the first animation of its
// list; the end of the last goes on: to the next state when one is set (a
// routine is called for it; when the routine has handed the combatant over
// itself, nothing more happens), else to the family's default (a new idle).
// Nothing happens when the state is no longer the combatant's current one.
//
// Taunt ("taunt", MeleeTaunt): the family's taunt animations for the number
// of times, once.
//
// Walks ("walkDown", "walkUp"): the family's walk animation ("reversewalkNE"
// up) while its walk thread plays its move down or up; the position field
// becomes "down" or "up". An instant walk up places the opponent at the
// family's upper spot and goes on from its start: the next state is told
// before the field becomes "up" when the family says so (the bear's star
// learns the next state while the bear is still "down"), else after. A walk
// up whose endPattern is set ends the stage's pattern (the arena's reaction).
//
// Side strike ("attackLR"): "gotochargeL", "chargingL" again and again until
// attack(); at the next end the combatant's onAttack is raised with "L" (a
// reaction that replaces the state ends it) and "attackLR" plays, then
// "attackLRrecover" ("attackLRrecoverknocked" after shouldBounce(true)).
// doEarlyExit(): with a next state set, it goes on one timer pass after
// "attackLR" has begun, without its recovery.
//
// Charged strike ("attack", MeleeChargedStrike), with the family's sheet, its
// position field and its strike thread:
//   "gotochargeT", then "chargingT" again and again until attack(); at the
//   first end of "chargingT" after it: the position field becomes "down", the
//   strike thread plays the fast move down, the combatant's onAttack is raised
//   with "T" (a reaction that replaces the state ends it) and "chargeAttackTB"
//   plays; then "chargeattackTBvulnerable" again and again until recover() (or
//   once, after attack(true)); then "chargeAttackTBrecover", and it goes on.
//   isVulnerable() from the start of "chargeAttackTB" until the recovery
//   starts. start() makes the strike thread anew and plays the move up on it;
//   stop() destroys it.
//
// Wound ("minorRecover", MeleeRecoverHit): its animations once; without a
// next state the family's walk back follows.
//
// Dazed ("vulnerable", MeleeDazed): its animations once; with a loop, the
// animation at that place (counted from 1) again and again until recover().
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "game/combat/Combat.h"

namespace lyrecast {

// The combatant's current state as a State when it bears the name, else
// nullptr.
template <class State>
State* stateAs(Combat_Combatant& c, const char* name) {
    return c.stateName() == name ? static_cast<State*>(c.state().get()) : nullptr;
}

// The entries of the animations, each of the sheet.
std::vector<AnimEntry> sheetEntries(const char* sheet, const std::vector<std::string>& animations);

// A duel family's names and numbers; what a family has no use for stays
// empty (the wolf walks and leaps in states of its own).
//   opponent        its entity and thread, its HUD owner name, the name in
//                   the error of a health without an attack pattern
//   positionField   "up" or "down" (none when nullptr)
//   walkDown ...    the walk down's animation, the walk thread and its moves,
//   upSpot          the spot of an instant walk up; upAfterHandOver above
//   strikeThread    the charged strike's thread and its lunge (its step back
//                   is moveUp)
//   idle, walkBack  the new idle, and the walk back a wound goes on to
//   taunts          the animations of a taunt of that many times
//   phantoms ...    what the arena shows and plays (MeleeArena.h): the
//                   phantom entities, the last wound's state, the sheet of
//                   the blood marks (none when nullptr), the cue (the music
//                   playing stopped first when stopMusic); whether every
//                   strike closes the dodge window (else only a "T" strike)
struct MeleeFamily {
    using Maker = CombatStatePtr (*)();
    const char* opponent;
    const char* sheet;
    int health;
    const char* positionField = nullptr;
    const char *walkDown = nullptr, *walkThread = nullptr, *moveDown = nullptr, *moveUp = nullptr;
    const char* upSpot = nullptr;
    bool upAfterHandOver = false;
    const char *strikeThread = nullptr, *moveDownFast = nullptr;
    Maker idle = nullptr, walkBack = nullptr;
    std::vector<std::string> (*taunts)(int times) = nullptr;
    std::vector<std::string> phantoms;
    const char* lastWound = "collapse";
    const char* bloodSheet = nullptr;
    const char* cue = nullptr;
    bool stopMusic = false;
    bool undodgeEveryStrike = false;
};

// "up" or "down" in the family's position field; "up" when never set.
std::string positionOf(const MeleeFamily& family, const Combat_Combatant& opponent);
void setPositionOf(const MeleeFamily& family, Combat_Combatant& opponent, const std::string& position);
bool isDown(const MeleeFamily& family, const Combat_Combatant& opponent);

// A new S made with the arguments, for a family's tables: &newState<S, true>.
template <class S, auto... args>
CombatStatePtr newState() {
    return std::make_shared<S>(args...);
}

// The shared State over the family F: FamilyState<MeleeWalkUp, kBoor>(true)
// is the bear's instant walk up.
template <class State, const MeleeFamily& F>
class FamilyState : public State {
public:
    template <class... Args>
    explicit FamilyState(Args&&... args) : State(F, std::forward<Args>(args)...) {}
    // A queued state's name and animations, the list written in braces.
    FamilyState(std::string name, const std::vector<std::string>& animations)
        requires std::is_constructible_v<State, const MeleeFamily&, std::string, const std::vector<std::string>&>
        : State(F, std::move(name), animations) {}
};

class MeleeQueuedState : public Combat_QueuedAnimController {
public:
    MeleeQueuedState(const MeleeFamily& family, std::string stateName, const std::vector<std::string>& animations);
    void start() override { onAnimationDone(); }
    bool hasAllAnimationsPlayed() const override { return true; }
    void onAllAnimationsPlayed() override { goOn(); }

protected:
    // The state that follows without a next state: by default the new idle.
    virtual CombatStatePtr defaultNext() const { return family_.idle(); }
    void goOn();
    Runtime& runtime() const { return parent->runtime(); }
    const MeleeFamily& family() const { return family_; }

private:
    const MeleeFamily& family_;
};

class MeleeTaunt : public MeleeQueuedState {
public:
    MeleeTaunt(const MeleeFamily& family, int times) : MeleeQueuedState(family, "taunt", family.taunts(times)) {}
};

class MeleeWalkDown : public MeleeQueuedState {
public:
    explicit MeleeWalkDown(const MeleeFamily& family);
    void start() override;
    void stop() override;
};

class MeleeWalkUp : public MeleeQueuedState {
public:
    explicit MeleeWalkUp(const MeleeFamily& family, bool instant = false);
    void start() override;
    void stop() override;
    bool instant() const { return instant_; }

    // True unless the stage says otherwise: the arena moves to the next stage
    // when the opponent takes this walk.
    bool endPattern = true;

private:
    bool instant_;
};

class MeleeSideStrike : public MeleeQueuedState {
public:
    explicit MeleeSideStrike(const MeleeFamily& family);
    // Asks for the strike (the argument has no effect).
    void attack(bool bounce = false);
    // The recover animation: knocked back (true) or plain.
    void shouldBounce(bool bounce);
    void doEarlyExit() { earlyExit = true; }
    bool isVulnerable() const { return false; }
    int queueAnimationHook(int index) override;

    bool earlyExit = false;

private:
    bool attackAsked_ = false;
    bool exited_ = false;
};

class MeleeChargedStrike : public MeleeQueuedState {
public:
    explicit MeleeChargedStrike(const MeleeFamily& family);
    void start() override;
    void stop() override;
    // Asks for the strike; with true also for the recovery.
    void attack(bool recoverImmediate = false);
    // Asks for the recovery from the open loop.
    void recover() { recoverAsked_ = true; }
    bool isVulnerable() const;
    int queueAnimationHook(int index) override;

private:
    bool attackAsked_ = false;
    bool recoverAsked_ = false;
};

class MeleeDazed : public MeleeQueuedState {
public:
    // loop: the place of the animation played until recover(); none when 0.
    MeleeDazed(const MeleeFamily& family, const std::vector<std::string>& animations, int loop = 0);
    void recover() { recoverAsked_ = true; }
    int queueAnimationHook(int index) override;

private:
    int loop_;
    bool recoverAsked_ = false;
};

class MeleeRecoverHit : public MeleeQueuedState {
public:
    MeleeRecoverHit(const MeleeFamily& family, const std::vector<std::string>& animations);

protected:
    CombatStatePtr defaultNext() const override { return family().walkBack(); }
};

}  // namespace lyrecast
