/*
 * Claims set-up routines on the way from the narrator's stage to the megatomb and hands the flight
 * home over to ReturnMegatome. Collection only fills slots; the routines run afterwards and read
 * the shared data table at that moment, so what an earlier visit stored decides what happens.
 * gotMegatomeCount and gotCaught link the two megatomb routines: the first taking sets both, and a
 * later set-up recognises the return by them.
 */
#include "game/quests/ChaseOldBones.h"

#include "game/quests/QuestKit.h"
#include "game/quests/ReturnMegatome.h"

namespace lyrecast {

namespace {

constexpr const char* kMegatombScene = "megatomb";
constexpr const char* kGotMegatome = "GOT_MEGATOME";

void giveChaseDefaults(QuestManager& manager, const zorv::Value& data) {
    giveDefaults(data, {{"boneScene", kMegatombScene}, {"gotMegatomeCount", 0}, {"gotCaught", false}});
    const zorv::Value test = manager.getTestValue(kChaseOldBonesQuest);
    // Applied after the defaults, so a test value wins even over a saved boneScene.
    if (test.isTable() && !test.get("boneScene").isNil()) data.set("boneScene", test.get("boneScene"));
}

void countTaking(const zorv::Value& data) { data.set("gotMegatomeCount", intField(data, "gotMegatomeCount") + 1); }

void claimMegatomb(SetupSlots& slots, QuestManager* qm, const zorv::Value& data) {
    // Decided at collection: with another boneScene this quest offers no megatome here, yet still
    // claims the Rezuze slot.
    if (data.get("boneScene").stringOr("") == kMegatombScene) {
        claim(slots, "megatome", [qm, data] {
            auto callbacks = startSceneWithCallbacks(*qm, "startMegaTome", data.get("gotCaught").truthy());
            callbacks->set("onGotMegatome", [qm, data](const CallbackArgs&) {
                countTaking(data);
                data.set("gotCaught", true);
                unlockProgress(*qm, kGotMegatome);
                nextFrame(*qm, [qm] { qm->addQuest(kReturnMegatomeQuest); });
            });
        });
    }
    // The return after a capture: the megatome was handed over inside
    // startMegaTome, so the taking is counted here, once.
    claim(slots, "Rezuze", [qm, data] {
        // On a first visit the count is 0 and the routine stops; the callback then makes it 1 and
        // sets gotCaught. The next set-up that reaches this slot passes both tests and makes the
        // count 2.
        if (intField(data, "gotMegatomeCount") <= 0 || !data.get("gotCaught").truthy()) return;
        startScene(*qm, "startGrabMegatomeRezuze");
        countTaking(data);
        qm->addQuest(kReturnMegatomeQuest);
        unlockProgress(*qm, kGotMegatome);
    });
}

}  // namespace

void Quest_ChaseOldBones(const std::string& scene, SetupSlots& slots, QuestManager& manager) {
    const zorv::Value data = manager.getData(kChaseOldBonesQuest);
    giveChaseDefaults(manager, data);
    QuestManager* qm = &manager;

    if (scene == "archetype") {
        claim(slots, "archetype", [qm] { startScene(*qm, "startGameIntro"); });
    } else if (scene == "lowridgeline") {
        claim(slots, "music", [qm] {
            startScene(*qm, "startPreMegatombMusic");
            startScene(*qm, "startCaveGlow");
        });
    } else if (scene == "lowridgelineback") {
        claim(slots, "statue", [qm] {
            if (qm->hasQuest(kReturnMegatomeQuest)) startScene(*qm, "startNoticeStatue");
        });
        claim(slots, "ghoul", [qm] {
            if (qm->hasQuest(kReturnMegatomeQuest)) startScene(*qm, "startChasingGhoul");
        });
        claim(slots, "music", [qm] { startScene(*qm, "startPreMegatombMusic"); });
    } else if (scene == kMegatombScene) {
        claimMegatomb(slots, qm, data);
    }
}

}  // namespace lyrecast
