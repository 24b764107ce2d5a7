/*
 * Gives the gourd quests their shared checks and small actions: hiding a scene's gourd, asking how
 * far a colour has come, judging a battle from the scene it returns to, and adding narrator
 * entries. Progress is read from the statistics at every call, and battle results and other
 * quests' records from the save, so nothing is cached here. The hearts come from the live hero
 * first and from the save only without one.
 */
#include "game/quests/GourdKit.h"

#include <cmath>

#include "engine/Persistence.h"
#include "game/hero/MushroomController.h"
#include "game/hero/RezuzeHealth.h"
#include "game/hero/TravellerRezuze.h"
#include "game/quests/QuestKit.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Statistics.h"
#include "game/songmagic/Gourd.h"
#include "game/story/LogbookDatabase.h"

namespace lyrecast {

Gourd* hideGourd(QuestManager& manager, const std::string& scene) {
    if (gourdCollected(manager, scene)) return nullptr;
    // Must run before the lookup at the end, since this starter is what registers the gourd under
    // kGourdObject.
    startScene(manager, "startHidingGourd");
    Runtime* rt = &manager.runtime();
    nextFrame(manager, [rt] {
        if (MushroomController* mushrooms = MushroomController::find(*rt)) mushrooms->gourdAvailable = true;
    });
    return manager.get<Gourd>(kGourdObject);
}

void claimMoonGourd(SetupSlots& slots, QuestManager& manager, const std::string& scene, int moon) {
    QuestManager* m = &manager;
    // The slot is claimed whatever the moon is; under another moon it runs and hides nothing.
    // Scene and moon are captured by value because the slot runs after this function has returned.
    claim(slots, "gourd", [m, scene, moon] {
        if (moonSegment(*m) == moon) hideGourd(*m, scene);
    });
}

bool sceneAmong(const std::string& scene, std::initializer_list<std::string_view> scenes) {
    for (std::string_view s : scenes)
        if (scene == s) return true;
    return false;
}

int moonSegment(QuestManager& manager) { return manager.runtime().engine().moonSegment(); }

bool gourdsComplete(QuestManager& manager, const std::string& colour) {
    return getStats(manager.runtime())->getGourdPercentage(colour) >= 1;
}

bool trigonNotCollected(QuestManager& manager, const std::string& colour) {
    return getStats(manager.runtime())->getTrianglePercentage(colour) <= 0;
}

bool trigonComplete(QuestManager& manager, const std::string& colour) {
    return getStats(manager.runtime())->getTrianglePercentage(colour) >= 1;
}

bool gourdCollected(QuestManager& manager, const std::string& scene) {
    return getStats(manager.runtime())->isGourdCompleted(scene);
}

bool trigonCollected(QuestManager& manager, const std::string& scene) {
    return getStats(manager.runtime())->isTriangleCompleted(scene);
}

int persistedHearts(QuestManager& manager) {
    if (TravellerRezuze* hero = manager.getRezuze(true); hero && hero->health) return hero->health->getHealth();
    const zorv::Value saved = manager.runtime().engine().persistence().common().get(RezuzeHealth::kHealthKey);
    // Saved hearts are rounded, so 0.4 reads as 0, a lost battle, and 0.6 as 1. With no number
    // saved the hero counts as having kStars hearts, so a missing entry is not taken for a defeat.
    return saved.isNumber() ? static_cast<int>(std::lround(saved.asNumber())) : RezuzeHealth::kStars;
}

zorv::Value battleResult(QuestManager& manager, const std::string& combatScene) {
    return manager.runtime().engine().persistence().sceneBranch(combatScene).get("battleResult");
}

bool survivedWolfBattle(QuestManager& manager, const std::string& combatScene) {
    const zorv::Value result = battleResult(manager, combatScene);
    // The branch's own result is tested before the hearts, which may have been refilled since the
    // battle.
    if (result == zorv::Value("leave") || result == zorv::Value("murdered")) return true;
    if (result == zorv::Value("won")) return false;
    return persistedHearts(manager) > 0;
}

zorv::Value peekQuestData(QuestManager& manager, const std::string& quest) {
    return manager.runtime().engine().persistence().common().get(kQuestDataKey).get(quest);
}

void addTrigonHint(QuestManager& manager, int lossCount, std::initializer_list<const char*> hints) {
    // Keeps the index below inside the list: with two hints, loss 2 picks index 1, while losses 0
    // and 3 add nothing.
    if (lossCount < 1 || lossCount > static_cast<int>(hints.size())) return;
    addLogbook(manager, kArchetypeBook, *(hints.begin() + (lossCount - 1)));
}

void addLogbook(QuestManager& manager, const std::string& book, const std::string& entry, bool notify) {
    addLogBookEntry(manager.runtime().engine(), book, entry, notify);
}

}  // namespace lyrecast
