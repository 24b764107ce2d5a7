/*
 * Runs the bear duel from the arena's start to the switch of scene. Stages 1 to 5 are shared
 * templates driven by kBoorPattern, whose function pointers lead back to the swing and strike
 * rules here, while stage 6 is written out by hand. The arena hears of the bear's states and hands
 * over to stage 6 when it collapses; that stage hooks onto the collapse, walks the hero up, moves
 * the camera and then releases itself. From there the runtime's timer carries the ending, because
 * the stage no longer exists.
 */
#include "game/combat/bear/BearBattle.h"

#include <array>
#include <utility>

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Errors.h"
#include "engine/Persistence.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "game/combat/Combat_RezuzeStates.h"
#include "game/combat/bear/BoorStates.h"
#include "game/hero/RezuzeHealth.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Fades.h"
#include "game/runtime/Runtime.h"

namespace lyrecast::bear {

namespace {

zorv::Camera& mainCamera(Runtime& rt) { return rt.scene().getAs<zorv::Camera>("MainCamera"); }

}  // namespace

// ------------------------------------------------------------------- arena

Arena::Arena(Runtime& rt) : MeleeFamilyArena(rt, kBoor) {}

void Arena::start() {
    Runtime& rt = runtime();
    input->start();
    Rezuze->start(std::make_shared<Combat_RezuzeIntroState>(rt));
    // The bear's health is in place before its idle chooses its look.
    startOpponent(std::make_shared<BoorIdleState>());
    // onOpponentState reaches through star, so the icon has to exist by the time a state of the
    // bear is reported to it.
    star = std::make_unique<bear::BoorStatusIcon>(rt, "Star", "BoorStar");
    star->start();
    startHero();
    startPieces();
    startMusic();
}

// Works on the index alone: 5 becomes 6 and wraps to 1, and 2 becomes 3 or, on a draw such as
// 0.05, 4. The draw is made only when the index has just reached 3, so other steps use up no
// random number. Stage 6 is never chosen here; onOpponentState sets it without touching
// stateIndex.
void Arena::setNextState() {
    ++stateIndex;
    if (stateIndex == 3 && runtime().random().unit() < 0.1) stateIndex = 4;
    if (stateIndex > 5) stateIndex = 1;
    setState(makeStage("BattleStage" + std::to_string(stateIndex), *this));
}

std::shared_ptr<MeleeStage> Arena::deathStage() { return std::make_shared<RezuzeDeathStage>(*this); }

// The collapse is built without a next state, so stage 6 is set on its report, in time to supply
// one before the animation ends.
void Arena::onOpponentState(Combat_Combatant& bear, const CombatStatePtr& state) {
    const std::string& name = state->name;
    star->setState(bear, name);
    if (name == "collapse") setState(std::make_shared<BattleStage6>(*this));
    reactToPattern(state);
}

// ------------------------------------------------------------- stage rules

void RezuzeCanAttack(MeleeStage& stage, Arena& arena) { melee::canAttack(stage, arena); }
void RezuzeCanDefend(MeleeStage& stage, Arena& arena) { melee::canDefend(stage, arena); }

// Each strike gets its own set of hooks, which refer to the stage and the bear passed in with that
// strike. The shared strikeHero decides the outcome and calls back the hook that fits.
void BoorCanHitRezuze(MeleeStage& stage, Arena& arena) {
    melee::installStrikeRule(stage, arena, [](MeleeStage& s, Arena& a, Combat_Combatant& bear, const std::string& d) {
        melee::StrikeHooks hooks;
        hooks.onBlocked = zorv::Fn<void(const std::string&)>([&s](const std::string& dir) { s.onAttackBlocked(dir); });
        hooks.onDodgedCharge = zorv::Fn<void()>([&s] { s.onDodgedChargeAttack(); });
        hooks.onChargeLanded = zorv::Fn<void()>([&bear] {
            // The bear may have left its charged strike already; stateAs then gives null and there
            // is nothing to recover.
            if (auto* attack = stateAs<BoorAttackState>(bear, "attack")) attack->recover();
        });
        melee::strikeHero(a.runtime(), *a.Rezuze, *a.rules, *a.DefendIcon, d, hooks);
    });
}

// The order of tests matters, as block() is also an action: it plays the block and returns true,
// which makes the swing a miss. While the shield is still being raised or lowered block() returns
// false, so the same swing counts as a hit.
bool didHitBoor(Combat_Combatant& bear, const std::string& direction) {
    if (!isDown(kBoor, bear)) return false;
    if (auto* defend = stateAs<BoorDefendState>(bear, "defend")) return !defend->block(direction);
    if (auto* attack = stateAs<BoorAttackState>(bear, "attack")) return attack->isVulnerable();
    return bear.stateName() == "vulnerable";
}

void hitBoor(Arena& arena) {
    Combat_Combatant& bear = *arena.Opponent;
    melee::smashSparks(arena.runtime(), bear.getPosition() + zorv::Vector3{5, 10, -1});
    // Health is read before this wound and is not lowered here. At 2 the bear still takes a minor
    // wound; at 1 it goes straight to the collapse.
    if (bear.health > 1) {
        auto wound = std::make_shared<BoorRecoverHitState>();
        // The walk-up is built when the wound ends, not now, and its argument true makes it close
        // the stage.
        wound->nextState = NextState(CombatStateMaker([] { return std::make_shared<BoorWalkUp>(true); }));
        bear.changeState(wound);
    } else {
        bear.changeState(std::make_shared<BoorCollapseFromHitState>());
    }
}

// ------------------------------------------------------- the cycle's stages

namespace {

// Answers a swing that did not wound. The bear's raised-shield state is entered first and told to
// block second: its start() plays the ready animation, which would replace the block if the order
// were turned round. The argument false matters too, since a shield that still had to be raised
// would refuse the block.
void parry(Arena& arena, Combat_Combatant& bear, const std::string& direction, bool glances) {
    if (bear.stateName() == "idle") {
        auto defend = std::make_shared<BoorDefendState>(false);
        bear.changeState(defend);
        defend->block(direction);
        return;
    }
    if (!glances) return;
    Runtime& rt = arena.runtime();
    sceneEmitters(rt).setup("Sprite", {rt.scene().position("blockFX"), std::string(kSheet), std::string("blockedFX")});
}

}  // namespace

// The shared stages take this row as a template argument and call the rules through its pointers.
// walkDownPerStrike is zero, so a chain of three strikes waits the same 1.8 s before the walk down
// as a chain of one.
const MeleePattern<Arena> kBoorPattern{
    .canAttack = &RezuzeCanAttack, .canDefend = &RezuzeCanDefend, .canHit = &BoorCanHitRezuze,
    .didHit = &didHitBoor, .hit = &hitBoor, .parry = &parry, .dazed = &newState<BoorVulnerable, true>,
    .walkDownAfter = 1.8, .walkDownPerStrike = 0.0, .chargeChainWalkDownAfter = 1.8,
    .firstStrikeAfter = 0.5, .nextStrikeAfter = 0.5, .dazedFor = 1.0,
    .dazedEarlyExit = false, .walkBackWithoutStrike = true, .rechargeAfter = 2.0,
};

using ChainAttackStage = MeleeChainStage<Arena, kBoor, kBoorPattern>;

std::shared_ptr<MeleeStage> BattleStage1(Arena& arena) { return std::make_shared<ChainAttackStage>(arena, 1); }
std::shared_ptr<MeleeStage> BattleStage2(Arena& arena) { return std::make_shared<ChainAttackStage>(arena, 2); }
std::shared_ptr<MeleeStage> BattleStage3(Arena& arena) { return std::make_shared<ChainAttackStage>(arena, 3); }

// ---------------------------------------------------------- stage 6: kill

void BattleStage6::start() {
    Combat_Combatant& bear = *arena_.Opponent;
    // An idle bear has no ending to wait for, so it grovels and the walk begins at once. In
    // another state, such as the collapse, both wait until that state goes on.
    if (bear.stateName() == "idle") {
        bear.changeState(std::make_shared<BoorGrovel>());
        killWalk();
        return;
    }
    if (!bear.state()) return;
    // This replaces any next state set earlier. The life token covers a stage released in the
    // meantime: the bear still grovels, but killWalk() is not called on a dead stage.
    bear.state()->nextState = NextState(CombatStateMaker([this, life = lifeToken()]() -> CombatStatePtr {
        if (life.lock()) killWalk();
        return std::make_shared<BoorGrovel>();
    }));
}

void BattleStage6::killWalk() {
    Runtime& rt = arena_.runtime();
    arena_.Rezuze->changeState(std::make_shared<Combat_RezuzeWalkUpState>(rt, zorv::Value("RezuzeCombatUp")));
    // The camera's own control is halted before the cutscene thread starts to move it.
    mainCamera(rt).stop();
    arena_.updateMusicParam();
    zorv::CutsceneThread& move = rt.scene().cutscenes().createThread("CameraMove");
    move.setCurrent("MoveCameraForTheKill");
    Runtime* r = &rt;
    move.onDead = zorv::Slot<void()>(lifeline_.bind([this, r] {
        // Clearing the slot first makes the ending run once, even if the thread were to die again.
        if (zorv::CutsceneThread* t = r->scene().cutscenes().thread("CameraMove")) t->onDead.clear();
        endScene();
        zorv::Camera& camera = mainCamera(*r);
        // endScene() has just stopped the camera, so it is started again here, without user
        // control or rubberband, for the wait and the fade.
        camera.start();
        camera.stopUserControl();
        camera.stopRubberband();
    }));
}

// The stage is released by the arena half-way through; only locals are used
// after that.
void BattleStage6::endScene() {
    Arena& arena = arena_;
    Runtime& rt = arena.runtime();
    rt.engine().audio().stopMusic();
    arena.setState(nullptr);
    arena.Rezuze->stop();
    mainCamera(rt).stop();
    Runtime* r = &rt;
    // The runtime's timer is used because a timer of the stage would have been cancelled with it.
    // The result is written before the fade that leads out of the scene.
    rt.timer().setTimeout(TimerRoutine([r] {
                              r->engine().persistence().root().set(kResultKey, "defeated");
                              fadeToScene(*r, kNextScene, "White");
                          }),
                          1.5);
}

// -------------------------------------------------------------- the fall

void Arena::leaveAfterFall() {
    // The screenshot comes before the switch so that it is requested while the duel is still the
    // current scene.
    runtime().engine().takeScreenshotForSave();
    runtime().engine().switchScene(kNextScene);
}

// ------------------------------------------------------------ constructors

std::shared_ptr<MeleeStage> makeStage(const std::string& name, Arena& arena) {
    using Make = std::shared_ptr<MeleeStage> (*)(Arena&);
    struct Row {
        const char* name;
        Make make;
    };
    // Captureless lambdas convert to plain function pointers, so they can share the table with the
    // named functions. The table is built on the first call and kept.
    static const std::array<Row, 6> rows = {{
        {"BattleStage1", &BattleStage1},
        {"BattleStage2", &BattleStage2},
        {"BattleStage3", &BattleStage3},
        {"BattleStage4", [](Arena& a) -> std::shared_ptr<MeleeStage> { return std::make_shared<BattleStage4>(a); }},
        {"BattleStage5", [](Arena& a) -> std::shared_ptr<MeleeStage> { return std::make_shared<BattleStage5>(a); }},
        {"BattleStage6", [](Arena& a) -> std::shared_ptr<MeleeStage> { return std::make_shared<BattleStage6>(a); }},
    }};
    // The comparison is by text and must match in full: "BattleStage3" finds its row, while
    // "BattleStage7" or an empty name falls through to the error.
    for (const auto& row : rows)
        if (name == row.name) return row.make(arena);
    throw zorv::MissingRoutineError(name);
}

}  // namespace lyrecast::bear
