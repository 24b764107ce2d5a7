/*
 * Applies the stored result of the duel to boorState once, at collection, and then claims the
 * boor, grave, Rezuze and key slots of the hollow tree from that state. Because the state is
 * settled before a routine runs, the slots agree with each other in whatever order they run. The
 * callbacks of the begging scene and of the key write the choices back for later entries.
 */
#include "game/quests/DefeatTheBoor.h"

#include "engine/Engine.h"
#include "engine/Persistence.h"
#include "game/quests/QuestKit.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace {

constexpr const char* kHollowTree = "secret3_hollowtree";
constexpr const char* kBattleScene = "bearbattle";
constexpr const char* kResultKey = "battleResult";

// These numbers are stored in the save data, so renumbering them would change the meaning of
// existing saves.
enum BoorState { kReady = 0, kBegging = 1, kKilled = 2, kSpared = 3 };

// The boor machine (slot "boor").
void boorMachine(QuestManager* m, const zorv::Value& data, bool boorAway) {
    switch (intField(data, "boorState")) {
        case kReady:
            if (!boorAway) startSceneWithCallbacks(*m, "startFightingBoor");
            break;
        case kBegging: {
            auto callbacks = startSceneWithCallbacks(*m, "startBeggingBoor");
            // Whichever of the two callbacks fires settles the ending, since no case of this
            // machine leads out of kKilled or kSpared.
            callbacks->set("onBoorKilled", [data](const CallbackArgs&) { data.set("boorState", kKilled); });
            callbacks->set("onBoorSpared", [data](const CallbackArgs&) { data.set("boorState", kSpared); });
            break;
        }
        case kKilled: startScene(*m, "startMurderedBoor"); break;
        case kSpared: startScene(*m, "startBoorGear"); break;
        default: break;
    }
}

}  // namespace

void Quest_DefeatTheBoor(const std::string& scene, SetupSlots& slots, QuestManager& manager) {
    const zorv::Value data = manager.getData(kDefeatTheBoorQuest);
    giveDefaults(data, {{"boorState", kReady}, {"pickedUpKey", false}});
    // The defaults are given before this return, so the fields exist after a collection in other
    // scenes as well.
    if (scene != kHollowTree) return;
    QuestManager* m = &manager;
    zorv::Engine& engine = manager.runtime().engine();
    const int moon = engine.moonSegment();
    const bool boorAway = moon == 0 || moon == 4;
    // A "defeated" found while the boor is away stays stored: under moon 4 boorState remains 0,
    // and a later entry under moon 2 still turns it to 1.
    const zorv::Value saved = engine.persistence().sceneBranch(kBattleScene).get(kResultKey);
    std::string result = saved.stringOr("");
    // A value that is not a string gives an empty result without being nil, so a stored number is
    // caught here too.
    if (!saved.isNil() && result != "defeated" && result != "won") {
        // Neither outcome of the duel: read as no result and cleared; the encounter stays as it was.
        manager.runtime().log().write("quest", "DefeatTheBoor: battleResult " + saved.toString() + " of " +
                                                   kBattleScene + " is no outcome of the duel, cleared");
        engine.persistence().setScene(kBattleScene).set(kResultKey, zorv::Value());
        result.clear();
    }

    // A beaten boor begs from this start on, so his key is set up with him.
    if (intField(data, "boorState") == kReady && result == "defeated" && !boorAway) data.set("boorState", kBegging);

    claim(slots, "boor", [m, data, boorAway] { boorMachine(m, data, boorAway); });
    if (intField(data, "boorState") != kReady || result == "defeated" || boorAway)
        claim(slots, "grave", [m] { startSceneWithCallbacks(*m, "startGraveGhost"); });
    // The outcome is captured at collection. A loss is cleared only when this routine runs, after
    // its starter, so it is answered once.
    claim(slots, "Rezuze", [m, won = result == "won", e = &engine] {
        if (!won) return;
        startScene(*m, "startRezuzeReadyForBattle");
        e->persistence().setScene(kBattleScene).set(kResultKey, zorv::Value());
    });
    claim(slots, "key", [m, data] {
        // States 1, 2 and 3 all offer the key until it is taken, so neither killing nor sparing
        // the boor loses it.
        if (data.get("pickedUpKey").truthy() || intField(data, "boorState") == kReady) return;
        startSceneWithCallbacks(*m, "startKey")->set("onPickedUpKey", [data](const CallbackArgs&) {
            data.set("pickedUpKey", true);
        });
    });
}

}  // namespace lyrecast
