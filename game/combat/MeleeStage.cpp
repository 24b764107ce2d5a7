/*
 * Runs a stage's timed work so that none of it acts once the stage has ended. Actions and timeouts
 * reach the Timer as wrappers that check a shared flag first, because clearing a timer cannot take
 * back a call the running pass already holds. Hence end() lowers the flag as well as clearing the
 * timers.
 */
#include "game/combat/MeleeStage.h"

#include <utility>

namespace lyrecast {

ActionManager::ActionManager(Timer& timer, DoAction doAction) : timer_(timer), doAction_(std::move(doAction)) {
    std::weak_ptr<bool> armed = armed_;
    fire_ = lifeline_.bind([this, armed] {
        const auto a = armed.lock();
        if (!a || !*a) return;
        *a = false;
        // The flag is lowered before the handler runs, so an action the handler sets through
        // setNextAction() stays armed.
        if (doAction_) doAction_(next_);
    });
}

ActionManager::~ActionManager() { timer_.clearTimer(fire_); }

void ActionManager::stop() {
    *armed_ = false;
    timer_.clearTimer(fire_);
}

void ActionManager::retire() {
    retired_ = true;
    stop();
}

void ActionManager::setNextAction(const std::string& name, double delay) {
    if (retired_) return;
    next_ = name;
    *armed_ = true;
    timer_.setTimeout(fire_, delay);
}

MeleeStage::MeleeStage(Timer& timer)
    : actions(timer, ActionManager::DoAction([this](const std::string& a) { doAction(a); })), timer_(timer) {}

MeleeStage::~MeleeStage() {
    *live_ = false;
    for (const auto& t : timeouts_) timer_.clearTimer(t.call);
}

namespace {
void run(const zorv::Fn<void()>& rule) {
    if (rule) rule();
}
}  // namespace

void MeleeStage::onUserStartAttack() { run(installed.startAttack); }
void MeleeStage::onUserStopAttack() { run(installed.stopAttack); }
void MeleeStage::onUserStartDefend() { run(installed.startDefend); }
void MeleeStage::onUserStopDefend() { run(installed.stopDefend); }

void MeleeStage::onOpponentAttack(Combat_Combatant& opponent, const std::string& direction) {
    if (installed.opponentAttack) installed.opponentAttack(opponent, direction);
}

void MeleeStage::end() {
    if (ended_) return;
    // Set first, so that end() or stageTimeout() called from within stop() returns at once.
    ended_ = true;
    *live_ = false;
    actions.retire();
    for (const auto& t : timeouts_) timer_.clearTimer(t.call);
    timeouts_.clear();
    stop();
}

void MeleeStage::stageTimeout(const TimerRoutine& routine, double delay) {
    if (ended_ || !routine) return;
    // Entries stay listed after firing, so a routine set again reuses its wrapper: 2 s, then 5 s,
    // leaves one pending call, due in 5 s.
    for (const auto& t : timeouts_) {
        if (t.routine == routine) {
            timer_.setTimeout(t.call, delay);
            return;
        }
    }
    std::weak_ptr<bool> live = live_;
    TimerRoutine call([live, routine] {
        const auto l = live.lock();
        if (l && *l) routine();
    });
    timeouts_.push_back({routine, call});
    timer_.setTimeout(call, delay);
}

}  // namespace lyrecast
