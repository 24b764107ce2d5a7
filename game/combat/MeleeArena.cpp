/*
 * Runs a melee between the hero and one opponent as a sequence of stages, one at a time. setState
 * unwires and ends the old stage, begins the new one, and then connects it to the button input,
 * both fighters' attack callbacks and, if it wants them, the rhythm events. The wiring_ handles
 * record what is connected, so unwire can remove exactly that. The remaining methods are the steps
 * stages share: wounds, blood marks, camera shakes, music and the death fade.
 */
#include "game/combat/MeleeArena.h"

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Errors.h"
#include "engine/Persistence.h"
#include "engine/Entity.h"
#include "engine/Scene.h"
#include "game/combat/BattleHud.h"
#include "game/hero/RezuzeHealth.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

MeleeArena::MeleeArena(Runtime& rt, const std::string& hero, const std::string& opponent)
    : Rezuze(std::make_shared<Combat_Combatant>(rt, hero, hero)),
      Opponent(std::make_shared<Combat_Combatant>(rt, opponent, opponent)),
      input(std::make_shared<Combat_UserInput>(rt)),
      rt_(rt) {}

// The combatants are shared and may outlive the arena, so the listeners that capture it are taken
// off. The setState listeners exist only if hookCombatants ran.
MeleeArena::~MeleeArena() {
    unwire();
    if (heroListener_) unhookFunction(Rezuze.get(), &Combat_Combatant::setState, heroListener_);
    if (opponentListener_) unhookFunction(Opponent.get(), &Combat_Combatant::setState, opponentListener_);
}

// Meant to run once: the handles are kept for the destructor, and a second call would overwrite
// them, leaving the first pair hooked.
void MeleeArena::hookCombatants() {
    heroListener_ = lifeline_.bind<void(Combat_Combatant&, const CombatStatePtr&)>(
        [this](Combat_Combatant& c, const CombatStatePtr& s) { onRezuzeState(c, s); });
    opponentListener_ = lifeline_.bind<void(Combat_Combatant&, const CombatStatePtr&)>(
        [this](Combat_Combatant& c, const CombatStatePtr& s) { onOpponentState(c, s); });
    hookFunction(Rezuze.get(), &Combat_Combatant::setState, heroListener_);
    hookFunction(Opponent.get(), &Combat_Combatant::setState, opponentListener_);
}

void MeleeArena::startHeroHearts() {
    rezuzeHealth = rt_.setupObject<RezuzeHealth>(RezuzeHealth::kPackage);
    rezuzeHealth->setOrientation("v");
    rezuzeHealth->show();
    // A plain pointer, so rezuzeHealth has to stay in place while the hero can use it. The shield
    // state heals through it.
    Rezuze->healthHud = rezuzeHealth.get();
    Rezuze->health = rezuzeHealth->getHealth();
}

// Lowers the combatant's health and the hearts separately, so both have to start equal, as
// startHeroHearts arranges. Returns true when the hit was fatal: from 1 heart it goes to 0 and
// reports true. The phantom may be null, but rezuzeHealth must exist.
bool MeleeArena::woundHero(battlehud::Phantom* phantom) {
    Combat_Combatant& hero = *Rezuze;
    hero.health -= 1;
    rezuzeHealth->hurt();
    if (phantom) phantom->setHealth(hero.health);
    rt_.scene().getAs<zorv::Camera>("MainCamera").doIncreasedShake(3, 0.6);
    return hero.health <= 0;
}

// Unlike woundHero it reports nothing, so the caller has to read Opponent->health to notice a
// defeat.
void MeleeArena::woundOpponent(battlehud::HealthHud& stars, battlehud::Phantom& phantom) {
    Combat_Combatant& opponent = *Opponent;
    opponent.health -= 1;
    stars.setHealth(opponent.health);
    phantom.setHealth(opponent.health);
}

void MeleeArena::bloodMark(const char* sheet) {
    // The same number picks entity and animation: at 2, "BloodFX2" plays "bloodHit2". It also goes
    // up when the entity is missing, so once the marks run out further calls show nothing.
    const std::string n = std::to_string(bloodIndex);
    if (zorv::Entity* mark = rt_.scene().find("BloodFX" + n)) mark->setAnimation(sheet, "bloodHit" + n);
    ++bloodIndex;
}

void MeleeArena::shakeIfShielded() {
    // The shield state is recognised by its name, so renaming "defend" there would silently end
    // this shake.
    if (Rezuze->stateName() == "defend") rt_.scene().getAs<zorv::Camera>("MainCamera").doIncreasedShake(3, 0.6);
}

// Only the addresses are kept; the icons must live as long as buttons can arrive.
void MeleeArena::useIcons(battlehud::AttackIcon& attack, battlehud::DefendIcon& defend) {
    attackIcon_ = &attack;
    defendIcon_ = &defend;
}

void MeleeArena::setAttackPattern(const MeleeFamily& family) {
    rt_.engine().audio().setMusicParam("attackPattern", melee::attackPatternFor(Opponent->health, family.opponent));
}

// The pattern is set before the cue begins, so the cue starts with the value for the opponent's
// current health.
void MeleeArena::beginFamilyMusic(const MeleeFamily& family) {
    setAttackPattern(family);
    if (family.stopMusic) rt_.engine().audio().stopMusic();
    rt_.engine().audio().beginMusicCue(family.cue);
}

void MeleeArena::placeButtons() { Combat_ButtonPositions(rt_).start(); }

void MeleeArena::onButton(Button button) {
    // Presses do nothing to the icons until useIcons has supplied both.
    if (!attackIcon_ || !defendIcon_) return;
    switch (button) {
        case Button::StartAttack: attackIcon_->onClick(); break;
        case Button::StopAttack: attackIcon_->onClickUp(); break;
        case Button::StartDefend: defendIcon_->onClick(); break;
        case Button::StopDefend: defendIcon_->onClickUp(); break;
    }
}

void MeleeArena::setState(const std::shared_ptr<MeleeStage>& stage) {
    // Once a final stage is set, later requests are ignored, including one for no stage.
    if (finalStageSet()) return;
    if (stage_) {
        const std::shared_ptr<MeleeStage> old = stage_;
        // Unwiring comes before end(), so the old stage gets no more input or attack calls while
        // it closes. It also drops the callbacks that share ownership of the stage, which is why
        // the local copy is needed.
        unwire();
        old->end();
        // The switch may come from the old stage's own step: the runtime
        // keeps the stage to the next pass.
        rt_.retire(old);
    }
    stage_ = stage;
    if (!stage) return;
    // Runs before the wiring, so input or attacks that occur inside begin() do not reach the
    // stage.
    stage->begin();
    // The stage's start may have set another stage already; wire only the
    // stage that is current now.
    if (stage_ == stage) wire(stage);
}

// Connects one stage. Each callback holds a shared pointer to it, so the stage lives at least
// until unwire. Callbacks that also capture the arena are bound through lifeline_; those that need
// only the stage are plain functions.
void MeleeArena::wire(const std::shared_ptr<MeleeStage>& stage) {
    MeleeStage* s = stage.get();
    auto press = [this, stage](Button b, void (MeleeStage::*handler)()) {
        return lifeline_.bind([this, stage, b, handler] {
            // The icon reacts first, since the stage's handler may switch to another stage.
            onButton(b);
            ((*stage).*handler)();
        });
    };
    wiring_.startAttack = press(Button::StartAttack, &MeleeStage::onUserStartAttack);
    wiring_.stopAttack = press(Button::StopAttack, &MeleeStage::onUserStopAttack);
    wiring_.startDefend = press(Button::StartDefend, &MeleeStage::onUserStartDefend);
    wiring_.stopDefend = press(Button::StopDefend, &MeleeStage::onUserStopDefend);
    hookFunction(input.get(), &Combat_UserInput::onStartAttack, wiring_.startAttack);
    hookFunction(input.get(), &Combat_UserInput::onStopAttack, wiring_.stopAttack);
    hookFunction(input.get(), &Combat_UserInput::onStartDefend, wiring_.startDefend);
    hookFunction(input.get(), &Combat_UserInput::onStopDefend, wiring_.stopDefend);

    Rezuze->onChargeAttack = zorv::Fn<void()>([stage] { stage->onRezuzeChargeAttack(); });
    Rezuze->onAttack = zorv::Fn<void(Combat_Combatant&, const std::string&)>(
        [stage](Combat_Combatant& hero, const std::string& direction) { stage->onRezuzeAttack(hero, direction); });
    Opponent->onAttack = lifeline_.bind<void(Combat_Combatant&, const std::string&)>(
        [this, stage](Combat_Combatant& opponent, const std::string& direction) {
            // The arena's own reaction to a strike comes before the stage's.
            onOpponentStrike(opponent, direction);
            stage->onOpponentAttack(opponent, direction);
        });

    if (s->hasMusicListeners()) {
        wiring_.beat = zorv::Fn<void(int, int)>([stage](int bar, int beat) { stage->onBeat(bar, beat); });
        wiring_.segmentStart = zorv::Fn<void(int)>([stage](int id) { stage->onSegmentStart(id); });
        wiring_.segmentEnd = zorv::Fn<void(int)>([stage](int id) { stage->onSegmentEnd(id); });
        rt_.rhythm().addListener(wiring_.beat, "onBeat");
        rt_.rhythm().addListener(wiring_.segmentStart, "onSegmentStart");
        rt_.rhythm().addListener(wiring_.segmentEnd, "onSegmentEnd");
    }
}

// Music listeners first, then the input listeners (the order of the unwiring).
void MeleeArena::unwire() {
    // The three music listeners are added together, so testing one handle covers all of them; the
    // same goes for the four input listeners below.
    if (wiring_.beat) {
        rt_.rhythm().removeListener(wiring_.beat, "onBeat");
        rt_.rhythm().removeListener(wiring_.segmentStart, "onSegmentStart");
        rt_.rhythm().removeListener(wiring_.segmentEnd, "onSegmentEnd");
    }
    if (wiring_.startAttack) {
        unhookFunction(input.get(), &Combat_UserInput::onStartAttack, wiring_.startAttack);
        unhookFunction(input.get(), &Combat_UserInput::onStopAttack, wiring_.stopAttack);
        unhookFunction(input.get(), &Combat_UserInput::onStartDefend, wiring_.startDefend);
        unhookFunction(input.get(), &Combat_UserInput::onStopDefend, wiring_.stopDefend);
    }
    // Empty handles make a repeated call skip the removals, as when the destructor follows a
    // switch to no stage.
    wiring_ = {};
    Rezuze->onChargeAttack.clear();
    Rezuze->onAttack.clear();
    Opponent->onAttack.clear();
}

namespace melee {

// Falling health raises the pattern: 5 gives 1, 1 gives 5 and 0 gives 6. Health below 0 or above 5
// throws, and name serves only for that message.
int attackPatternFor(int health, const char* name) {
    if (health < 0 || health > 5) throw zorv::GameError(std::string("Invalid ") + name + " health");
    return 6 - health;
}

void writeResult(Runtime& rt, const char* result) { rt.engine().persistence().root().set("battleResult", result); }

// Sound events stop at once, while the music fades out alongside the overlay.
void deathFade(Runtime& rt) {
    rt.scene().cutscenes().createThread("DeathFade").setCurrent("fadeInDeathOverlay");
    rt.engine().audio().stopAllEvents();
    rt.engine().audio().fadeOutMusic();
}

}  // namespace melee

}  // namespace lyrecast
