/*
 * Claims one slot in each of two scenes: the tongue bridge, or a tutorial shown once. The work is
 * done when a claimed slot runs, and the bridge's own callback records `extended`, which decides
 * the starter for the next visit.
 */
#include "game/quests/ExtendTongue.h"

#include "game/quests/QuestKit.h"
#include "game/runtime/QuestManager.h"

namespace lyrecast {

void Quest_ExtendTongue(const std::string& scene, SetupSlots& slots, QuestManager& manager) {
    const zorv::Value data = manager.getData(kExtendTongueQuest);
    giveDefaults(data, {{"moveTutorial", 0}});
    QuestManager* mp = &manager;
    if (scene == "upslopewoods4") {
        claim(slots, "tongue", [mp, data] {
            if (data.get("extended").truthy()) {
                startScene(*mp, "startExtendedTongue");
                return;
            }
            auto cb = startSceneWithCallbacks(*mp, "startExtendableTongue");
            cb->set("onTongueExtended", CallbackRoutine([mp, data](const CallbackArgs&) {
                        mp->addQuest("ChaseOldBones");
                        data.set("extended", true);
                        unlockProgress(*mp, "ACTIVATE_RAINBOW_BRIDGE");
                    }));
        });
    } else if (scene == "mountainpassback" && intField(data, "moveTutorial") == 0) {
        // `moveTutorial` is tested at collection but written only when the slot runs, so a claim
        // that never runs leaves the tutorial for a later visit.
        claim(slots, "tutorial", [mp, data] {
            startScene(*mp, "startDragMoveTutorial");
            data.set("moveTutorial", 1);
        });
    }
}

}  // namespace lyrecast
