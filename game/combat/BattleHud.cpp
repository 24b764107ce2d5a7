/*
 * Drives the battle display by playing named scene actions on cutscene threads and by setting
 * entity looks directly. The two buttons pass requests through a command memory so that repeats do
 * not restart an action. Sequences continue in three ways: through a thread's end slot (flashing,
 * heal text), through links between actions (blood pulse) or through a timer (the phantom's fade).
 * Pieces whose slots or timer call back into them clear these in their destructors.
 */
#include "game/combat/BattleHud.h"

#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Gadgets.h"
#include "engine/Scene.h"
#include "game/combat/Combat.h"
#include "game/runtime/Runtime.h"

namespace lyrecast::battlehud {

namespace {

zorv::CutsceneThread& thread(Runtime& runtime, const std::string& name) {
    return runtime.scene().cutscenes().createThread(name);
}

}  // namespace

// Only the directly preceding command counts, compared by its text. "dodge", "dodge", "click",
// "dodge" gives true, false, true, true, so any other command in between lets the same one through
// again.
bool CommandMemory::perform(const char* command) {
    if (last_ == command) return false;
    last_ = command;
    return true;
}

// The action name is kept as a bare pointer, so it must outlive the flasher; the icons here pass
// string literals.
Flasher::Flasher(Runtime& runtime, const char* threadName, const char* action)
    : thread_(&thread(runtime, threadName)), action_(action) {}

// The thread is not owned here and may go on playing, so its end slot must not keep this object's
// routine.
Flasher::~Flasher() { thread_->onDead.clear(); }

// Each end of the action asks the flag whether to play again. unflash() only lowers the flag, so
// the routine stays in the slot and does nothing at the next end.
void Flasher::flash() {
    flashing = true;
    thread_->setCurrent(action_);
    thread_->onDead = zorv::Slot<void()>(lifeline_.bind([this] {
        if (flashing) thread_->setCurrent(action_);
    }));
}

// ------------------------------------------------------------- sword button

AttackIcon::AttackIcon(Runtime& runtime, const std::string& entity, AttackIconOptions options)
    : runtime_(runtime), entity_(entity) {
    // The result is dropped on purpose: the lookup makes a missing entity fail at construction
    // instead of at the first click.
    runtime_.scene().get(entity_);
    thread(runtime_, "AttackIconAlpha");
    thread(runtime_, "AttackIconMove");
    if (options.flashes) flasher_.emplace(runtime_, "AttackIconFlash", "FlashAttackIcon");
}

zorv::Entity& AttackIcon::entity() const { return runtime_.scene().get(entity_); }

void AttackIcon::onClick() {
    if (commands_.perform("click")) entity().pressed();
}

void AttackIcon::onClickUp() {
    if (commands_.perform("clickUp")) entity().unpressed();
}

// Without the flashes option there is no flasher, and both calls do nothing.
void AttackIcon::flash() {
    if (flasher_) flasher_->flash();
}

void AttackIcon::unflash() {
    if (flasher_) flasher_->unflash();
}

// ------------------------------------------------------------ shield button

DefendIcon::DefendIcon(Runtime& runtime, const std::string& entity, DefendIconOptions options)
    : runtime_(runtime), options_(options) {
    runtime_.scene().get(entity);
    if (options_.dodgePulse) thread(runtime_, "DefendIconPulse").setCurrent("dodgePulse1");
    colour_ = &thread(runtime_, "DefendIconColour");
    alpha_ = &thread(runtime_, "DefendIconAlpha");
    move_ = &thread(runtime_, "DefendIconMove");
    if (options_.subjectThreads) {
        alpha_->setDefaultSubject(entity);
        move_->setDefaultSubject(entity);
    }
    if (options_.flashes) flasher_.emplace(runtime_, "DefendIconFlash", "FlashDefendIcon");
}

// The dodge routine captures this icon while the colour thread is only borrowed, so both slots are
// emptied before the icon goes.
DefendIcon::~DefendIcon() {
    colour_->point("startDodgeable").clear();
    colour_->onDead.clear();
}

// The end slot is emptied before the new action starts, so a follow-up left by an earlier pair,
// such as "healTextIn", cannot play after an unrelated action.
void DefendIcon::playColour(const char* first, const char* then) {
    colour_->onDead.clear();
    colour_->setCurrent(first);
    if (!then) return;
    zorv::CutsceneThread* colour = colour_;
    colour_->onDead = zorv::Slot<void()>(zorv::Fn<void()>([colour, then] {
        // Emptied before the second action starts; otherwise the end of that action would call
        // this routine again and replay it without end.
        colour->onDead.clear();
        colour->setCurrent(then);
    }));
}

void DefendIcon::show() {
    if (commands_.perform("show")) alpha_->setCurrent("ShowDefendIcon");
}

void DefendIcon::hide() {
    if (commands_.perform("hide")) alpha_->setCurrent("HideDefendIcon");
}

void DefendIcon::onClick() {
    if (commands_.perform("click")) move_->setCurrent("ClickDefendIcon");
}

void DefendIcon::onClickUp() {
    if (commands_.perform("clickUp")) move_->setCurrent("ClickUpDefendIcon");
}

// A repeated dodge neither replays the action nor closes a window already open, but it does set
// the slot again. After a performed dodge canDodge stays false until the action reaches its point.
void DefendIcon::dodge() {
    if (commands_.perform("dodge")) {
        canDodge = false;
        playColour("DodgeDefendIcon");
    }
    colour_->point("startDodgeable") = zorv::Slot<void()>(lifeline_.bind([this] { canDodge = true; }));
}

void DefendIcon::undodge() {
    if (!commands_.perform("undodge")) return;
    canDodge = false;
    playColour("UndodgeDefendIcon");
}

void DefendIcon::flash() {
    if (flasher_) flasher_->flash();
}

void DefendIcon::unflash() {
    if (flasher_) flasher_->unflash();
}

// The dodge action is borrowed for its look only. Its point would open the dodge window through a
// routine left by an earlier dodge(), hence the clearing; canDodge itself is not changed.
void DefendIcon::indicateHeal() {
    if (!options_.healIndicator || !commands_.perform("indicateHeal")) return;
    playColour("DodgeDefendIcon", "healTextIn");
    colour_->point("startDodgeable").clear();
}

void DefendIcon::unindicateHeal() {
    if (!options_.healIndicator) return;
    // The answer is ignored, so every call plays the pair. Recording the command still matters: it
    // lets the next indicateHeal() through.
    commands_.perform("unindicateHeal");
    playColour("UndodgeDefendIcon", "healTextOut");
}

// ------------------------------------------------------------- health stars

HealthHud::HealthHud(Runtime& runtime, std::string ownerName, int initial, HealthHudOptions options)
    : runtime_(runtime), owner_(std::move(ownerName)), options_(options) {
    // With initial 3 of 5 stars, stars 4 and 5 become transparent. setHealth(3) then gives them
    // the empty look too, but leaves their opacity at 0.
    if (options_.hideAboveInitial)
        for (int k = initial + 1; k <= options_.stars; ++k)
            if (zorv::Entity* s = star(k)) s->setAlpha(0);
    setHealth(initial);
}

std::string HealthHud::starName(int k) const { return owner_ + "Health" + std::to_string(k); }

// Null is possible only with skipMissing, which is why callers test the pointer.
zorv::Entity* HealthHud::star(int k) const {
    if (options_.skipMissing) return runtime_.scene().find(starName(k));
    return &runtime_.scene().get(starName(k));  // GameError naming a missing star
}

// Star k is empty unless health is at least k: health 2 of 5 empties stars 3, 4 and 5, and zero or
// less empties them all. A rise in health does not bring the full look back, because only opacity
// is set for full stars.
void HealthHud::setHealth(int health) {
    for (int k = 1; k <= options_.stars; ++k) {
        zorv::Entity* s = star(k);
        if (!s) continue;
        if (health <= k - 1)
            s->setAnimation(s->getAnimationSheet(), options_.emptyLook);
        else if (options_.fillFull)
            s->setAlpha(1);
    }
}

// ------------------------------------------------------------------ phantom

Phantom::Phantom(Runtime& runtime, std::vector<std::string> entities, int initial, PhantomOptions options)
    : runtime_(runtime), entities_(std::move(entities)), options_(options), fadeTimer_([this] { fadeOut(); }) {
    // Looks each entity up as a phantom so that a wrong name fails here. An inactive phantom skips
    // this and needs no such entities.
    if (options_.active)
        for (const auto& e : entities_) runtime_.scene().getAs<zorv::Phantom>(e);
    setHealth(initial);
}

// The timer routine captures this object, so a pending fade must be cancelled before it goes.
Phantom::~Phantom() { runtime_.timer().clearTimer(fadeTimer_); }

// Each update sets the timeout anew, even with unchanged health: updates at 0 s and 2 s lead to
// one fade at 5 s. The constructor's own call means the initial display fades as well.
void Phantom::setHealth(int health) {
    if (!options_.active) return;
    for (const auto& e : entities_) runtime_.scene().getAs<zorv::Phantom>(e).setHealth(health);
    runtime_.timer().setTimeout(fadeTimer_, kFadeDelay);
}

// Each entity adds its own run of the shared action, with the subject given as an override, so
// several fades run side by side without rewriting the action.
void Phantom::fadeOut() {
    zorv::CutsceneThread& fade = thread(runtime_, kThread);
    for (const auto& e : entities_) {
        zorv::Value overrides = zorv::Value::table();
        overrides.set("subject", e);
        fade.addCurrent("FadeOutPhantom", overrides);
    }
}

// ------------------------------------------------------------------- shadow

CombatShadow::CombatShadow(Runtime& runtime, std::string entity, const std::string& threadName)
    : runtime_(runtime), entity_(std::move(entity)), thread_(&thread(runtime, threadName)) {
    // Only an opacity of exactly 0 counts as hidden; a half transparent shadow starts as shown.
    hidden = runtime_.scene().get(entity_).getAlpha() == 0;
}

// Several shadows share these actions, so the subject is written just before each play.
void CombatShadow::play(const char* action) {
    runtime_.scene().cutscenes().action(action).subject = entity_;
    thread_->setCurrent(action);
}

// The flag records the last request, not the progress of the fade, so show() during a running
// "HideShadow" takes effect at once.
void CombatShadow::hide() {
    if (hidden) return;
    hidden = true;
    play("HideShadow");
}

void CombatShadow::show() {
    if (!hidden) return;
    hidden = false;
    play("ShowShadow");
}

// ------------------------------------------------------------ blood overlay

BloodOverlay::BloodOverlay(Runtime& runtime, const std::string& entity, const std::string& threadName)
    : thread_(&thread(runtime, threadName)) {
    runtime.scene().get(entity);
    zorv::CutsceneManager& cutscenes = runtime.scene().cutscenes();
    // The two links form a ring within the scene's actions, so the pulse needs no end slot;
    // nothing plays until pulse() enters the ring.
    cutscenes.action("BloodOverlayPulse1").after = "BloodOverlayPulse2";
    cutscenes.action("BloodOverlayPulse2").after = "BloodOverlayPulse1";
}

void BloodOverlay::pulse() { thread_->setCurrent("BloodOverlayPulse2"); }

void BloodOverlay::stopPulse() { thread_->setCurrent("BloodOverlayStopPulse"); }

// -------------------------------------------------------------- status star

BoorStatusIcon::BoorStatusIcon(Runtime& runtime, std::string entity, const std::string& threadName)
    : runtime_(runtime), entity_(std::move(entity)), thread_(&thread(runtime, threadName)) {
    runtime_.scene().get(entity_);
    thread_->setDefaultSubject(entity_);
}

void BoorStatusIcon::setState(const Combat_Combatant& bear, const std::string& stateName) {
    zorv::Entity& star = runtime_.scene().get(entity_);
    const bool shown = bear.fields.get("BoorPosition").stringOr("") == "down" &&
                       (stateName == "idle" || stateName == "attackLR");
    if (shown) {
        if (star.getAlpha() != 0) return;
        star.setAnimation("AdventureUI", "healthStar");
        thread_->setCurrent("StarFadeIn");
    } else if (star.getAlpha() == 1) {
        thread_->setCurrent("StarFadeOut");
    }
}

}  // namespace lyrecast::battlehud
