#include "game/combat/MeleeStates.h"

#include "engine/Cutscene.h"
#include "engine/Scene.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

std::vector<AnimEntry> sheetEntries(const char* sheet, const std::vector<std::string>& animations) {
    std::vector<AnimEntry> out;
    out.reserve(animations.size());
    for (const auto& a : animations) out.push_back(AnimEntry::pair(sheet, a));
    return out;
}

// ----------------------------------------------------------- queued states

MeleeQueuedState::MeleeQueuedState(std::string stateName, const char* sheet,
                                   const std::vector<std::string>& animations, IdleMaker idle)
    : Combat_QueuedAnimController(std::move(stateName), sheetEntries(sheet, animations)), idle_(idle) {}

void MeleeQueuedState::goOn() {
    if (!isCurrent()) return;
    const auto keep = shared_from_this();
    CombatStatePtr next = nextState ? nextState.resolve() : nullptr;
    // The routine may have handed the combatant over already.
    if (!isCurrent()) return;
    if (!next) next = defaultNext();
    parent->changeState(next);
}

// ---------------------------------------------------------- charged strike

MeleeChargedStrike::MeleeChargedStrike(const ChargedStrikeLook& look, IdleMaker idle)
    : MeleeQueuedState("attack", look.sheet,
                       {"gotochargeT", "chargingT", "chargeAttackTB", "chargeattackTBvulnerable",
                        "chargeAttackTBrecover"},
                       idle),
      look_(look) {}

void MeleeChargedStrike::start() {
    zorv::CutsceneManager& cm = parent->runtime().scene().cutscenes();
    cm.destroyThread(look_.moveThread);
    cm.createThread(look_.moveThread).setCurrent(look_.stepBack);
    onAnimationDone();
}

void MeleeChargedStrike::stop() { parent->runtime().scene().cutscenes().destroyThread(look_.moveThread); }

void MeleeChargedStrike::attack(bool recoverImmediate) {
    attackAsked_ = true;
    if (recoverImmediate) recoverAsked_ = true;
}

bool MeleeChargedStrike::isVulnerable() const {
    const int i = getCurrentAnimationIndex();
    return i == 4 || i == 5;
}

int MeleeChargedStrike::queueAnimationHook(int index) {
    if (index == 3) {
        if (!attackAsked_) return 2;  // charging until the strike is asked for
        Combat_Combatant& who = *parent;
        const auto keep = shared_from_this();
        who.fields.set(look_.positionField, std::string("down"));
        if (zorv::CutsceneThread* move = who.runtime().scene().cutscenes().thread(look_.moveThread))
            move->setCurrent(look_.lunge);
        safeCall(who.onAttack, who, std::string("T"));
        return isCurrent() ? 3 : 6;  // a strike reaction that replaced the state ends this one
    }
    if (index == 5 && !recoverAsked_) return 4;  // open until the recovery is asked for
    return index;
}

}  // namespace lyrecast
