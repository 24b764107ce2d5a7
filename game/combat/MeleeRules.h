// The rules every melee stage shares: what the hero's presses do, how the
// opponent's strikes meet her, and the sparks of a blow. A family's stages
// call them from their handlers and add their departures around them (the
// bone soldier's attack press that hits a dazed opponent first, the bear's
// reaction to a blocked strike, ...).
//
// Attack press (attackPress):
//   hero "idle"    a swing from the right with wind-up;
//   hero "attack"  followupAttack();
//   otherwise      buffered (below).
// Shield press (defendPress):
//   hero "idle", "attack" or "defend": with the dodge window open a sidestep
//   held until the strike lands, else a new shield; a swing in progress is cut
//   off at once; otherwise buffered.
// Shield release (defendRelease): with her shield up (heroShield) her next state becomes the idle
// and she unblocks; then a buffered shield is dropped, so a shield pressed
// and released while she could not raise it is not raised afterwards.
//
// Buffering: the press becomes the current state's nextState, which she
// follows when that state ends by itself; the last press wins.
//   hero state                    press                    next state
//   "attackT", "recover"          attack                   swing "L" with wind-up
//   "defend", "dodge"             attack                   swing "R" without wind-up
//   "attackT", "recover", "dodge" shield, window closed    the shield
//   "attackT", "recover"          shield, window open      a sidestep "L" without hold
//   "dodge"                       shield, window open      nothing
//   "intro", "exhausted", "walkUp" (and any other)  any    nothing: the press is lost
//
// Strike rules (strikeHero), the opponent's strike in a direction, first match:
//   1. hero "defend", strike not "T": she blocks; sparks; her next state the
//      idle; the shield button springs back; the stage's onBlocked(direction);
//   2. hero "dodge": her hold ends (she steps back, the strike misses); for a
//      "T" strike the stage's onDodgedCharge() follows;
//   3. "T": unless she is invincible the hit reaction at her health, sparks;
//      in every case the opponent's onChargeLanded() (the bear recovers);
//   4. a side strike: unless she is invincible the hit reaction and sparks.
//
// Sparks (smashSparks): the emitters "SmashSparks" and "SmashSpikes" at a
// point, each stopped 0.5 s later by a timer of its own.
#pragma once

#include <string>

#include "engine/Callback.h"
#include "engine/Math.h"
#include "game/combat/Combat.h"

namespace lyrecast {

class Runtime;
class Combat_RezuzeDefendState;

namespace battlehud {
class DefendIcon;
}

namespace melee {

enum class Press { Attack, Shield };

// The hero's raised shield: her current state when it is the shield state
// (Combat_RezuzeDefendState), else nullptr.
Combat_RezuzeDefendState* heroShield(Combat_Combatant& hero);

// What a press the rules cannot carry out at once leaves as the next state.
enum class Buffered { Nothing, WindUpSwingLeft, SwingRight, Shield, SidestepLeft };
Buffered bufferedPress(const std::string& heroState, Press press, bool dodgeWindowOpen);

// The hero's press and release rules, with the routines a buffered press
// leaves behind (kept so that a buffered shield can be recognised).
class HeroPressRules {
public:
    HeroPressRules(Runtime& rt, Combat_Combatant& hero);
    void attackPress();
    void defendPress(bool dodgeWindowOpen);
    void defendRelease();
    // True when the hero's current state holds the buffered shield.
    bool shieldBuffered() const;

    const CombatStateMaker& idleMaker() const { return idle_; }

    // Whether a sidestep taken at the dodge window holds until the strike
    // lands (the bear's) or is a step of fixed length (the bone soldier's).
    bool holdDodge = true;

private:
    void buffer(Press press, bool dodgeWindowOpen);

    Runtime& rt_;
    Combat_Combatant& hero_;
    CombatStateMaker idle_, shield_, sidestep_;
};

struct StrikeHooks {
    zorv::Fn<void(const std::string&)> onBlocked;  // the stage's reaction to a blocked side strike
    zorv::Fn<void()> onDodgedCharge;               // a "T" strike met a sidestep
    zorv::Fn<void()> onChargeLanded;               // a "T" strike that was not dodged
};

// The strike rules above; the shield button springs back on a block. The
// hero's idle for the block's end comes from the press rules.
void strikeHero(Runtime& rt, Combat_Combatant& hero, const HeroPressRules& rules, battlehud::DefendIcon& shield,
                const std::string& direction, const StrikeHooks& hooks);

// The sparks of a blow at the point.
void smashSparks(Runtime& rt, const zorv::Vector3& at);

}  // namespace melee

}  // namespace lyrecast
