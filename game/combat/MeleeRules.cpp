/*
 * Turns the hero's presses and the opponent's strikes into state changes on her combatant. A press
 * either changes her state at once or goes through buffer(), which writes what bufferedPress()
 * picks into her current state's nextState. The makers built in the HeroPressRules constructor tie
 * the parts together: defendRelease() finds a waiting shield by comparing makers, and strikeHero()
 * takes the idle that ends a block from the same object. Both of these first copy the shared
 * pointer to her state, so that state outlives calls that may replace it.
 */
#include "game/combat/MeleeRules.h"

#include <array>
#include <memory>
#include <vector>

#include "game/combat/BattleHud.h"
#include "game/combat/Combat_RezuzeStates.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Runtime.h"

namespace lyrecast::melee {

namespace {

enum class Window { Any, Open, Closed };

struct BufferRow {
    std::vector<const char*> states;
    Press press;
    Window window;
    Buffered result;
};

// The buffering table (see the header); rows are tried in order.
const std::array<BufferRow, 5>& bufferRows() {
    // Built on the first call and kept. No two rows fit the same state, press and window, so their
    // order decides nothing today; a new row that overlaps another would make it matter.
    static const std::array<BufferRow, 5> rows = {{
        {{"attackT", "recover"}, Press::Attack, Window::Any, Buffered::WindUpSwingLeft},
        {{"defend", "dodge"}, Press::Attack, Window::Any, Buffered::SwingRight},
        {{"attackT", "recover", "dodge"}, Press::Shield, Window::Closed, Buffered::Shield},
        {{"attackT", "recover"}, Press::Shield, Window::Open, Buffered::SidestepLeft},
        {{"dodge"}, Press::Shield, Window::Open, Buffered::Nothing},
    }};
    return rows;
}

// A Closed row matches when both sides are false: with open false, (Closed == Open) is false and
// equals open.
bool windowMatches(Window w, bool open) { return w == Window::Any || (w == Window::Open) == open; }

bool isOneOf(const std::string& name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

}  // namespace

// Goes by the state's type, not its name, and also gives nullptr when she has no state.
Combat_RezuzeDefendState* heroShield(Combat_Combatant& hero) {
    return dynamic_cast<Combat_RezuzeDefendState*>(hero.state().get());
}

// Example: "recover", Shield, window open. The first two rows fail on the press, the third on the
// window, and the fourth gives SidestepLeft.
Buffered bufferedPress(const std::string& heroState, Press press, bool dodgeWindowOpen) {
    for (const auto& row : bufferRows()) {
        if (row.press != press || !windowMatches(row.window, dodgeWindowOpen)) continue;
        for (const char* s : row.states)
            if (heroState == s) return row.result;
    }
    return Buffered::Nothing;
}

// ------------------------------------------------------------- press rules

HeroPressRules::HeroPressRules(Runtime& rt, Combat_Combatant& hero) : rt_(rt), hero_(hero) {
    // The makers capture the runtime, not this object, so calling one needs only the runtime to be
    // alive.
    Runtime* r = &rt;
    idle_ = CombatStateMaker([r] { return std::make_shared<Combat_RezuzeIdleState>(*r); });
    shield_ = CombatStateMaker([r] { return std::make_shared<Combat_RezuzeDefendState>(*r); });
    sidestep_ = CombatStateMaker([r] { return std::make_shared<Combat_RezuzeDodgeState>(*r, "L"); });
}

void HeroPressRules::attackPress() {
    const std::string& state = hero_.stateName();
    if (state == "idle") {
        hero_.changeState(std::make_shared<Combat_RezuzeAttackState>(rt_, "R", true));
    } else if (state == "attack") {
        // The cast is unchecked: it relies on the hero's "attack" state being a
        // Combat_RezuzeAttackState.
        static_cast<Combat_RezuzeAttackState&>(*hero_.state()).followupAttack();
    } else {
        // The false has no effect, since the attack rows hold for any window.
        buffer(Press::Attack, false);
    }
}

void HeroPressRules::defendPress(bool dodgeWindowOpen) {
    if (isOneOf(hero_.stateName(), {"idle", "attack", "defend"})) {
        if (dodgeWindowOpen) {
            auto dodge = std::make_shared<Combat_RezuzeDodgeState>(rt_, "L");
            dodge->hold = holdDodge;
            hero_.changeState(dodge);
        } else {
            hero_.changeState(std::make_shared<Combat_RezuzeDefendState>(rt_));
        }
        return;
    }
    buffer(Press::Shield, dodgeWindowOpen);
}

void HeroPressRules::defendRelease() {
    if (Combat_RezuzeDefendState* shield = heroShield(hero_)) {
        // Keeps the shield state alive should unblock() replace it. The idle is set before
        // unblock(), so it is in place if she goes on at once.
        const CombatStatePtr keep = hero_.state();
        shield->nextState = NextState(idle_);
        shield->unblock();
    }
    // Reads her state afresh, because unblock() may have changed it.
    if (shieldBuffered()) hero_.state()->nextState = NextState();
}

bool HeroPressRules::shieldBuffered() const {
    const CombatStatePtr& s = hero_.state();
    // Only the maker tells a buffered shield from a buffered sidestep; a ready-made state, as the
    // swings are stored, never counts.
    return s && !s->nextState.state && s->nextState.make == shield_;
}

void HeroPressRules::buffer(Press press, bool dodgeWindowOpen) {
    const CombatStatePtr& s = hero_.state();
    if (!s) return;
    // Nothing leaves an earlier buffered press in place: in "dodge", an attack press stores the
    // right swing, and a shield press with the window open then keeps it.
    switch (bufferedPress(s->name, press, dodgeWindowOpen)) {
        case Buffered::Nothing:
            return;
        case Buffered::WindUpSwingLeft:
            s->nextState = NextState(CombatStatePtr(std::make_shared<Combat_RezuzeAttackState>(rt_, "L", true)));
            return;
        case Buffered::SwingRight:
            s->nextState = NextState(CombatStatePtr(std::make_shared<Combat_RezuzeAttackState>(rt_, "R", false)));
            return;
        case Buffered::Shield:
            s->nextState = NextState(shield_);
            return;
        case Buffered::SidestepLeft:
            s->nextState = NextState(sidestep_);
            return;
    }
}

// ------------------------------------------------------------ strike rules

void strikeHero(Runtime& rt, Combat_Combatant& hero, const HeroPressRules& rules, battlehud::DefendIcon& shield,
                const std::string& direction, const StrikeHooks& hooks) {
    // A copy, because block() or a hook may replace her state; nextState below must still land on
    // the state that was struck.
    const CombatStatePtr state = hero.state();
    const std::string name = state ? state->name : std::string();
    const zorv::Vector3 sparksAt = hero.getPosition() + zorv::Vector3{2, 15, 0};
    Combat_RezuzeDefendState* raised = heroShield(hero);
    // A "T" strike goes through a raised shield: it skips this branch and the dodge branch and
    // reaches the hit below.
    if (raised && direction != "T") {
        raised->block(direction);
        smashSparks(rt, sparksAt);
        state->nextState = NextState(rules.idleMaker());
        shield.onClickUp();
        safeCall(hooks.onBlocked, direction);
        return;
    }
    if (name == "dodge") {
        // A dodge returns before the hit, so a dodged "T" raises onDodgedCharge and never
        // onChargeLanded.
        static_cast<Combat_RezuzeDodgeState&>(*state).hold = false;
        if (direction == "T") safeCall(hooks.onDodgedCharge);
        return;
    }
    if (!hero.invincible) {
        hero.changeState(std::make_shared<Combat_RezuzeHitRecoverState>(rt, hero.health));
        smashSparks(rt, sparksAt);
    }
    if (direction == "T") safeCall(hooks.onChargeLanded);
}

void smashSparks(Runtime& rt, const zorv::Vector3& at) {
    ParticleEmitters& emitters = sceneEmitters(rt);
    for (const char* name : {"SmashSparks", "SmashSpikes"}) {
        EmitterPtr e = emitters.setup(name, {at});
        // The routine holds its own copy of the emitter pointer, as the local one is gone when the
        // timer fires.
        rt.timer().setTimeout(TimerRoutine([e] { e->stop(); }), 0.5);
    }
}

}  // namespace lyrecast::melee
